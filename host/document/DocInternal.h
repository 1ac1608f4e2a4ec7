// What the document side's source files share: the suite tables they define,
// the session hooks, and the checks and conversions every suite function uses.
#pragma once

#include "sdk/DocSuites.h"
#include "host/document/Document.h"
#include "host/HostCore.h"

namespace qxh {

// The suite tables, one per file that defines them.
extern const AIRealMathSuite kRealMathSuite;
extern const AIRealBezierSuite kRealBezierSuite;
extern const AIRandomSuite kRandomSuite;
extern const AIArtSuite kArtSuite;
extern const AIPathSuite kPathSuite;
extern const AIPathStyleSuite kPathStyleSuite;
extern const AIArtStyleSuite kArtStyleSuite;
extern const AIBlendStyleSuite kBlendStyleSuite;
extern const AIMatchingArtSuite kMatchingArtSuite;
extern const AIMdMemorySuite kMdMemorySuite;
extern const AIRasterSuite kRasterSuite;
extern const AIPlacedSuite kPlacedSuite;
extern const AIMeshSuite kMeshSuite;
extern const AIMeshHitSuite kMeshHitSuite;
extern const AIMeshSelectionSuite kMeshSelectionSuite;
extern const AIMeshPatchIteratorSuite kMeshPatchSuite;
extern const AIMeshVertexIteratorSuite kMeshVertexSuite;
extern const AIMeshSegmentIteratorSuite kMeshSegmentSuite;

// Session hooks: the art store (frees everything made so far and starts an
// empty document), the matching lists, the random generator.
void resetArtStore();
void resetLists();
void resetRandom();

// Whether art of `type` may go by paint `order` against `ref` (placeArt's
// test, for suites that must refuse before they make or move anything).
// `moving` is the art itself when it is already in the tree (reorder);
// `below` the levels of art under the placed art (its subtree's height, 0 for
// new art), which with the place's own level may not pass kMaxArtDepth.
bool canPlace(std::int16_t type, std::int16_t order, const ArtObject* ref, const ArtObject* moving, int below = 0);
// Levels of art under `art`: 0 for art without children.
int levelsBelow(const ArtObject* art);

// A null handle is a plain refusal; a handle that is not live art (disposed,
// or never made in this session) is misuse.
ASErr checkArt(const char* fn, AIArtHandle art);
// checkArt, then the art must be of `type`.
ASErr checkArtOfType(const char* fn, AIArtHandle art, std::int16_t type);

inline Pt fromAI(const AIRealPoint& p) { return Pt{double(p.h), double(p.v)}; }
inline AIRealPoint toAI(const Pt& p) { return AIRealPoint{toReal(p.h), toReal(p.v)}; }
Color fromAI(const HostColor& c);
HostColor toAI(const Color& c);
inline bool validColorKind(std::int32_t kind) {
    return kind == kHostGrayColor || kind == kHostFourColor || kind == kHostThreeColor;
}

}  // namespace qxh
