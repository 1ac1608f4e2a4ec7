/*
 * Holds the host suite pointers that the mesh operations call through, and fills and empties them
 * as one nested bracket. AcquireSuites walks sSuiteList and asks the host for each suite by name
 * and version, writing it into that row's global slot. ReleaseSuites walks the same list and gives
 * back every slot that is filled. Both share sAcquireCount, so only the outermost pair reaches the
 * host and inner calls only count.
 */
#include "Suites.h"

#include "../shell/Shell.h"

namespace qx {
namespace s {

AIRealMathSuite* sMath = nullptr;
AIArtSuite* sArt = nullptr;
AIPathSuite* sPath = nullptr;
AIPathStyleSuite* sPathStyle = nullptr;
AIArtStyleSuite* sArtStyle = nullptr;
AIBlendStyleSuite* sBlendStyle = nullptr;
AIMeshSuite* sMesh = nullptr;
AIMeshHitSuite* sMeshHit = nullptr;
AIMeshSelectionSuite* sMeshSelection = nullptr;
AIMeshPatchIteratorSuite* sMeshPatchIterator = nullptr;
AIMeshVertexIteratorSuite* sMeshVertexIterator = nullptr;
AIMeshSegmentIteratorSuite* sMeshSegmentIterator = nullptr;
AIRealBezierSuite* sBezier = nullptr;
AIRandomSuite* sRandom = nullptr;
AIRasterSuite* sRaster = nullptr;
AIPlacedSuite* sPlaced = nullptr;
AIMdMemorySuite* sMdMemory = nullptr;
AIMatchingArtSuite* sAIMatchingArt = nullptr;

ai::int32 sAcquireCount = 0;

namespace {
// CS6 hosts offer each of these suites one version below CC 17.0; the later
// hosts offer the CC 17.0 versions.
constexpr ai::int32 V(ai::int32 cc17) { return QX_BUILD == QX_BUILD_CS6 ? cc17 - 1 : cc17; }
}  // namespace

// Versions come through V: on a CS6 build V(17) gives 16 for the art suite, and on any other build
// it gives 17.
const SSuiteInit sSuiteList[] = {
    {kAIRealMathSuite, V(3), &sMath},
    {kAIArtSuite, V(17), &sArt},
    {kAIPathSuite, V(11), &sPath},
    {kAIPathStyleSuite, V(13), &sPathStyle},
    {kAIArtStyleSuite, V(7), &sArtStyle},
    {kAIBlendStyleSuite, V(5), &sBlendStyle},
    {kAIMeshSuite, V(6), &sMesh},
    {kAIMeshHitSuite, V(3), &sMeshHit},
    {kAIMeshSelectionSuite, V(3), &sMeshSelection},
    {kAIMeshPatchIteratorSuite, V(3), &sMeshPatchIterator},
    {kAIMeshVertexIteratorSuite, V(4), &sMeshVertexIterator},
    {kAIMeshSegmentIteratorSuite, V(3), &sMeshSegmentIterator},
    {kAIRealBezierSuite, V(4), &sBezier},
    {kAIRandomSuite, V(5), &sRandom},
    {kAIRasterSuite, V(10), &sRaster},
    {kAIPlacedSuite, V(8), &sPlaced},
    {kAIMdMemorySuite, V(3), &sMdMemory},
    {kAIMatchingArtSuite, V(7), &sAIMatchingArt},
};
const unsigned int sSuiteCount = sizeof(sSuiteList) / sizeof(sSuiteList[0]);

ASErr AcquireSuites() {
    // An inner opening only adds one and touches no suite, even when the outermost opening failed
    // part-way.
    if (sAcquireCount != 0) {
        ++sAcquireCount;
        return kNoErr;
    }
    sAcquireCount = 1;
    // The count is already 1 here, so this error still has to be closed by ReleaseSuites.
    if (!gsSPBasic) return kCantHappenErr;
    for (unsigned int k = 0; k < sSuiteCount; ++k) {
        const SSuiteInit& row = sSuiteList[k];
        ASErr e = gsSPBasic->AcquireSuite(row.name, row.version, SuiteSlot(row));
        // The first refusal ends the walk: the suites before it stay held and the later slots stay
        // null, which the release walk relies on.
        if (e != kNoErr) return e;
    }
    return kNoErr;
}

ASErr ReleaseSuites() {
    // A close without an open changes nothing.
    if (sAcquireCount <= 0) return kNoErr;
    if (sAcquireCount != 1) {
        --sAcquireCount;
        return kNoErr;
    }
    ASErr e = kNoErr;
    // The walk stops at the first refused release and returns that error, yet the count below
    // still drops to zero.
    for (unsigned int k = 0; k < sSuiteCount && e == kNoErr; ++k) {
        const SSuiteInit& row = sSuiteList[k];
        // A slot left null by a failed acquisition is skipped, so a partial opening gives back
        // only what it got.
        if (!*SuiteSlot(row)) continue;
        if (!gsSPBasic) {
            e = kCantHappenErr;
            break;
        }
        e = gsSPBasic->ReleaseSuite(row.name, row.version);
        // A slot is cleared only when the host accepted the release.
        if (e == kNoErr) *SuiteSlot(row) = nullptr;
    }
    --sAcquireCount;
    return e;
}

}  // namespace s
}  // namespace qx
