// The host suites every operation reaches the document through, held for
// the length of one command by the dispatcher.
#pragma once

#include "../sdk/DocSuites.h"
#include "../shell/SuiteTable.h"

namespace qx {
namespace s {

extern AIRealMathSuite* sMath;
extern AIArtSuite* sArt;
extern AIPathSuite* sPath;
extern AIPathStyleSuite* sPathStyle;
extern AIArtStyleSuite* sArtStyle;
extern AIBlendStyleSuite* sBlendStyle;
extern AIMeshSuite* sMesh;
extern AIMeshHitSuite* sMeshHit;  // held, never called
extern AIMeshSelectionSuite* sMeshSelection;
extern AIMeshPatchIteratorSuite* sMeshPatchIterator;  // held, never called
extern AIMeshVertexIteratorSuite* sMeshVertexIterator;
extern AIMeshSegmentIteratorSuite* sMeshSegmentIterator;
extern AIRealBezierSuite* sBezier;
extern AIRandomSuite* sRandom;  // held, never called
extern AIRasterSuite* sRaster;
extern AIPlacedSuite* sPlaced;
extern AIMdMemorySuite* sMdMemory;
extern AIMatchingArtSuite* sAIMatchingArt;

extern const SSuiteInit sSuiteList[];
extern const unsigned int sSuiteCount;  // 18
extern ai::int32 sAcquireCount;         // nesting depth of the bracket

// Opens the bracket; only the outermost opening reaches the host. The count
// is raised even on failure, so every call is closed by ReleaseSuites.
ASErr AcquireSuites();
// Closes it; the outermost closing releases every held suite.
ASErr ReleaseSuites();

}  // namespace s
}  // namespace qx
