// The host suites the operations use to reach the document. Each is held for
// one command. Calls answer a host error code (0 for success) unless their
// comment names a direct answer; a call that answers non-zero writes none of
// its out parameters. Lists, iterators and selections that a call hands out
// belong to the caller, who releases them on every path.
#pragma once

#include "AITypes.h"
#include "AIWrappers.h"

#define kAIRealMathSuite "AI Real Math Suite"
#define kAIArtSuite "AI Art Suite"
#define kAIPathSuite "AI Path Suite"
#define kAIPathStyleSuite "AI Path Style Suite"
#define kAIArtStyleSuite "AI Art Style Suite"
#define kAIBlendStyleSuite "AI Blend Style Suite"
#define kAIMeshSuite "AI Mesh Suite"
#define kAIMeshHitSuite "AI Mesh Hit Suite"
#define kAIMeshSelectionSuite "AI Mesh Selection Suite"
#define kAIMeshPatchIteratorSuite "AI Mesh Patch Suite"
#define kAIMeshVertexIteratorSuite "AI Mesh Vertex Suite"
#define kAIMeshSegmentIteratorSuite "AI Mesh Segment Suite"
#define kAIRealBezierSuite "AI Real Bezier Suite"
#define kAIRandomSuite "AI Random Suite"
#define kAIRasterSuite "AI Raster Suite"
#define kAIPlacedSuite "AI Placed Suite"
#define kAIMdMemorySuite "AI MdMemory Suite"
#define kAIMatchingArtSuite "AI Matching Art Suite"

// A cubic Bezier piece: start, its control, the end's control, end.
struct AIRealBezier {
    AIRealPoint p0, p1, p2, p3;
};

// "AI Real Math Suite". Pure functions; the host computes in double and
// rounds once into AIReal.
struct AIRealMathSuite {
    // Direct answers.
    AIBoolean (*AIRealPointEqual)(const AIRealPoint* a, const AIRealPoint* b);  // exact
    AIBoolean (*AIRealPointClose)(const AIRealPoint* a, const AIRealPoint* b, AIReal tol);  // distance <= tol
    AIBoolean (*AIRealClose)(AIReal a, AIReal b, AIReal tol);  // |a - b| <= tol
    // Angle from a to b in (-pi, pi]; 0 for equal points.
    AIReal (*AIRealPointAngle)(const AIRealPoint* a, const AIRealPoint* b);
    AIReal (*AIRealPointLength)(const AIRealPoint* a, const AIRealPoint* b);  // distance
    // out = a*w + b*(1 - w): the weight goes with the FIRST point.
    void (*AIRealPointInterpolate)(const AIRealPoint* a, const AIRealPoint* b, AIReal w,
                                   AIRealPoint* out);
    AIReal (*AIRealInterpolate)(AIReal a, AIReal b, AIReal w);  // a*w + b*(1 - w)
    void (*AIRealPointAdd)(const AIRealPoint* a, const AIRealPoint* b, AIRealPoint* out);
    void (*AIRealPointSubtract)(const AIRealPoint* a, const AIRealPoint* b, AIRealPoint* out);  // a - b
    void (*AIRealPointLengthAngle)(AIReal length, AIReal angle, AIRealPoint* out);
    // Round to a multiple of `step`: round != 0 to the nearest (halves away
    // from zero), round == 0 truncates toward zero.
    AIReal (*AIRealMultiple)(AIReal value, AIReal step, AIBoolean round);
    void (*AIRealMatrixSetIdentity)(AIRealMatrix* m);
    ai::int16 (*AIRealMatrixIsSingular)(const AIRealMatrix* m);  // a*d - b*c == 0 exactly
    AIErr (*AIRealMatrixInvert)(AIRealMatrix* m);                // in place; singular: non-zero
    void (*AIRealMatrixConcat)(const AIRealMatrix* a, const AIRealMatrix* b, AIRealMatrix* out);  // a then b
    void (*AIRealMatrixXformPoint)(const AIRealMatrix* m, const AIRealPoint* p, AIRealPoint* out);
};

// "AI Art Suite".
struct AIArtSuite {
    // New art of `type` placed by `paintOrder` against `prep` (null with order 5).
    AIErr (*NewArt)(ai::int16 type, ai::int16 paintOrder, AIArtHandle prep, AIArtHandle* newArt);
    AIErr (*DisposeArt)(AIArtHandle art);  // with its subtree
    AIErr (*ReorderArt)(AIArtHandle art, ai::int16 paintOrder, AIArtHandle prep);
    // Deep, independent copy, unselected.
    AIErr (*DuplicateArt)(AIArtHandle art, ai::int16 paintOrder, AIArtHandle prep,
                          AIArtHandle* newArt);
    AIErr (*GetArtType)(AIArtHandle art, ai::int16* type);
    AIErr (*GetArtUserAttr)(AIArtHandle art, ai::int32 whichAttr, ai::int32* attr);
    AIErr (*SetArtUserAttr)(AIArtHandle art, ai::int32 whichAttr, ai::int32 attr);
    AIErr (*GetArtParent)(AIArtHandle art, AIArtHandle* parent);
    AIErr (*GetArtFirstChild)(AIArtHandle art, AIArtHandle* child);  // null when none
    AIErr (*GetArtSibling)(AIArtHandle art, AIArtHandle* sibling);   // the next one below; null at the end
    AIErr (*GetArtBounds)(AIArtHandle art, AIRealRect* bounds);     // tight curve box
    AIErr (*GetKeyArt)(AIArtHandle* art);                           // null when there is none
    AIErr (*SetArtName)(AIArtHandle art, const ai::UnicodeString& name);
    AIErr (*SetArtPixelPerfect)(AIArtHandle art, AIBoolean on);
    // The yes/no group query: *isLayer = 1 for a layer's root group.
    AIErr (*IsArtLayerGroup)(AIArtHandle art, AIBoolean* isLayer);
};

// "AI Path Suite".
struct AIPathSuite {
    AIErr (*GetPathSegmentCount)(AIArtHandle path, ai::int16* count);
    AIErr (*SetPathSegmentCount)(AIArtHandle path, ai::int16 count);
    AIErr (*GetPathSegments)(AIArtHandle path, ai::int16 first, ai::int16 count,
                             AIPathSegment* segments);
    AIErr (*SetPathSegments)(AIArtHandle path, ai::int16 first, ai::int16 count,
                             const AIPathSegment* segments);
    // The records become segments at+1 .. at+count, unselected.
    AIErr (*InsertPathSegments)(AIArtHandle path, ai::int16 at, ai::int16 count,
                                const AIPathSegment* segments);
    AIErr (*GetPathClosed)(AIArtHandle path, AIBoolean* closed);
    AIErr (*SetPathClosed)(AIArtHandle path, AIBoolean closed);
    // *selected is exactly 1 or 0.
    AIErr (*GetPathSegmentSelected)(AIArtHandle path, ai::int16 index, ai::int16* selected);
    // Piece s: anchor s, out s, in s+1, anchor s+1 (s = n-1 only on a closed path).
    AIErr (*GetPathBezier)(AIArtHandle path, ai::int16 piece, AIRealBezier* bezier);
};

// "AI Path Style Suite". Also serves rasters (their fill).
struct AIPathStyleSuite {
    AIErr (*GetPathStyle)(AIArtHandle art, HostPathStyle* style);
    AIErr (*SetPathStyle)(AIArtHandle art, const HostPathStyle* style);
};

// "AI Art Style Suite": the document's graphic styles, looked up by name.
struct AIArtStyleSuite {
    // *style stays as it was when no style has that name; `flags` must be 0.
    AIErr (*GetArtStyleByName)(AIArtStyleHandle* style, const ai::UnicodeString& name,
                               ai::int32 flags);
    AIErr (*SetArtStyle)(AIArtHandle art, AIArtStyleHandle style);
};

// "AI Blend Style Suite". The getters answer directly.
struct AIBlendStyleSuite {
    AIReal (*GetOpacity)(AIArtHandle art);
    AIErr (*SetOpacity)(AIArtHandle art, AIReal opacity);
    ai::int32 (*GetBlendingMode)(AIArtHandle art);
    AIErr (*SetBlendingMode)(AIArtHandle art, ai::int32 mode);
};

// "AI Mesh Suite". (u, v) are line positions in 0..1; insertion and removal
// take index space k + f.
struct AIMeshSuite {
    AIErr (*InitCartesian)(AIArtHandle mesh, ai::int32 i, ai::int32 j);  // make an I x J grid
    AIErr (*GetSize)(AIArtHandle mesh, ai::int32* i, ai::int32* j);
    AIErr (*GetSelection)(AIArtHandle mesh, AIMeshSelection* selection);
    AIErr (*GetNode)(AIArtHandle mesh, ai::int32 i, ai::int32 j, AIMeshVertexIterator* vertex);
    AIErr (*GetStartVertex)(AIArtHandle mesh, AIMeshVertexIterator* vertex);
    AIErr (*GetStartSegment)(AIArtHandle mesh, AIMeshSegmentIterator* segment);
    // Direct answer: 1 when the point lies on the mesh (u, v written), else 0.
    AIBoolean (*FindUV)(AIArtHandle mesh, AIRealPoint point, AIReal* u, AIReal* v);
    AIErr (*EvalPoint)(AIArtHandle mesh, AIReal u, AIReal v, AIRealPoint* point);
    AIErr (*EvalColor)(AIArtHandle mesh, AIReal u, AIReal v, HostColor* color);
    AIErr (*EvalOpacity)(AIArtHandle mesh, AIReal u, AIReal v, AIReal* opacity);
    AIErr (*InsertU)(AIArtHandle mesh, AIReal u, ai::int32* newIndex);
    AIErr (*InsertV)(AIArtHandle mesh, AIReal v, ai::int32* newIndex);
    AIErr (*DeleteGridLine)(AIArtHandle mesh, AIReal u, AIReal v);
    AIErr (*GetU)(AIArtHandle mesh, ai::int32 n, AIReal* u);  // position of I line n
    AIErr (*GetV)(AIArtHandle mesh, ai::int32 n, AIReal* v);  // position of J line n
};

// "AI Mesh Hit Suite", "AI Mesh Patch Suite", "AI Random Suite": held for
// every command, none of their functions is called.
struct AIMeshHitSuite {
    AIErr (*GetHitData)(void* hit, void* data);
};
struct AIMeshPatchIteratorSuite {
    AIErr (*Release)(AIMeshPatchIterator patch);
};
struct AIRandomSuite {
    AIReal (*FloatRnd)();
    void (*SetRndSeed)(ai::int32 seed);
};

// "AI Mesh Selection Suite". A selection is a live view of the mesh's
// selected vertices.
struct AIMeshSelectionSuite {
    AIErr (*Release)(AIMeshSelection selection);
    AIBoolean (*IsEmpty)(AIMeshSelection selection);  // direct
    AIBoolean (*IsFull)(AIMeshSelection selection);   // direct: every vertex selected
    AIBoolean (*ContainsVertex)(AIMeshSelection selection, AIMeshVertexIterator vertex);  // direct
    AIErr (*SelectVertex)(AIMeshSelection selection, AIMeshVertexIterator vertex, AIBoolean select);
};

// "AI Mesh Vertex Suite". Segment k of a vertex follows the order I-, J-, I+,
// J+ without the missing directions.
struct AIMeshVertexIteratorSuite {
    AIErr (*Release)(AIMeshVertexIterator vertex);
    AIErr (*Copy)(AIMeshVertexIterator vertex, AIMeshVertexIterator* clone);
    AIBoolean (*IsEqual)(AIMeshVertexIterator a, AIMeshVertexIterator b);  // direct
    AIBoolean (*AtEnd)(AIMeshVertexIterator vertex);                       // direct
    AIErr (*Next)(AIMeshVertexIterator vertex);
    AIErr (*NextI)(AIMeshVertexIterator vertex);  // neighbour along I, increasing
    AIErr (*NextJ)(AIMeshVertexIterator vertex);  // neighbour along J, increasing
    ai::int32 (*CountSegments)(AIMeshVertexIterator vertex);  // direct
    AIBoolean (*IsNode)(AIMeshVertexIterator vertex);          // direct
    // Direct: the segment index in that direction, -1 for none.
    ai::int32 (*GetSegmentIndex)(AIMeshVertexIterator vertex, AIMeshAxis axis, AIMeshAxisSense sense);
    AIErr (*GetSegment)(AIMeshVertexIterator vertex, ai::int32 k, AIMeshSegmentIterator* segment);
    AIErr (*GetPoint)(AIMeshVertexIterator vertex, AIRealPoint* point);
    AIErr (*SetPoint)(AIMeshVertexIterator vertex, const AIRealPoint* point);  // handles stay
    AIErr (*GetColor)(AIMeshVertexIterator vertex, HostColor* color);
    AIErr (*SetColor)(AIMeshVertexIterator vertex, const HostColor* color);
    AIErr (*GetOpacity)(AIMeshVertexIterator vertex, AIReal* opacity);
    AIErr (*SetOpacity)(AIMeshVertexIterator vertex, AIReal opacity);
    AIErr (*GetTangent)(AIMeshVertexIterator vertex, ai::int32 k, AIRealPoint* handle);
    AIErr (*SetTangent)(AIMeshVertexIterator vertex, ai::int32 k, const AIRealPoint* handle);
    AIBoolean (*GetSmooth)(AIMeshVertexIterator vertex, ai::int32 k);  // direct
    AIErr (*SetSmooth)(AIMeshVertexIterator vertex, ai::int32 k, AIBoolean smooth);
    AIErr (*GetUV)(AIMeshVertexIterator vertex, AIReal* u, AIReal* v);
};

// "AI Mesh Segment Suite". An iterator is oriented from the vertex it was
// taken from: point 0 is that vertex, the last point the far one.
struct AIMeshSegmentIteratorSuite {
    AIErr (*Release)(AIMeshSegmentIterator segment);
    AIErr (*Copy)(AIMeshSegmentIterator segment, AIMeshSegmentIterator* clone);
    AIBoolean (*AtEnd)(AIMeshSegmentIterator segment);  // direct
    AIErr (*Next)(AIMeshSegmentIterator segment);        // mesh-wide walk
    AIErr (*NextOnAxis)(AIMeshSegmentIterator segment);  // same line, same direction
    AIErr (*Reverse)(AIMeshSegmentIterator segment);
    ai::int32 (*CountKnots)(AIMeshSegmentIterator segment);   // direct
    AIErr (*InsertKnots)(AIMeshSegmentIterator segment, ai::int32 at, ai::int32 count);
    AIErr (*DeleteKnots)(AIMeshSegmentIterator segment, ai::int32 at, ai::int32 count);
    ai::int32 (*CountPoints)(AIMeshSegmentIterator segment);  // direct: 3 * knots + 4
    AIErr (*GetPoints)(AIMeshSegmentIterator segment, ai::int32 n, AIRealPoint* point);
    AIErr (*SetPoints)(AIMeshSegmentIterator segment, ai::int32 n, const AIRealPoint* point);
    AIErr (*GetStart)(AIMeshSegmentIterator segment, AIMeshVertexIterator* vertex);
    AIErr (*GetEnd)(AIMeshSegmentIterator segment, AIMeshVertexIterator* vertex);
    AIErr (*Split)(AIMeshSegmentIterator segment, ai::int32 knot);
    AIErr (*Join)(AIMeshSegmentIterator segment, ai::int32* knot);
    AIErr (*GetStartControl)(AIMeshSegmentIterator segment, AIRealPoint* control);
    // Sets point 1; `start` is the start vertex's position.
    AIErr (*SetStartControl)(AIMeshSegmentIterator segment, const AIRealPoint* start,
                             const AIRealPoint* control);
};

// "AI Real Bezier Suite".
struct AIRealBezierSuite {
    // de Casteljau at t; the halves share the split point.
    void (*AIRealBezierDivide)(const AIRealBezier* b, AIReal t, AIRealBezier* first,
                               AIRealBezier* second);
    AIReal (*AIRealBezierLength)(const AIRealBezier* b, AIReal flatness);  // direct
};

// "AI Raster Suite".
struct AIRasterSuite {
    AIErr (*GetRasterInfo)(AIArtHandle raster, AIRasterRecord* info);
    AIErr (*GetRasterMatrix)(AIArtHandle raster, AIRealMatrix* matrix);
    // Copies the pixels of `artSlice` into `tile` at `tileSlice`.
    AIErr (*GetRasterTile)(AIArtHandle raster, const AISlice* artSlice, AITile* tile,
                           const AISlice* tileSlice);
};

// "AI Placed Suite".
struct AIPlacedSuite {
    AIErr (*GetPlacedType)(AIArtHandle placed, ai::int16* kind);
    // Replaces an image by a raster in its place; `options` must be 0.
    AIErr (*ConvertToRaster)(AIArtHandle placed, AIArtHandle* raster, ai::int32 options);
};

// "AI MdMemory Suite".
struct AIMdMemorySuite {
    AIErr (*MdMemoryDisposeHandle)(void* handle);
};

// "AI Matching Art Suite".
struct AIMatchingArtSuite {
    // A snapshot list of the matching art in paint order, topmost first;
    // dispose of *matches through the MdMemory suite.
    AIErr (*GetMatchingArt)(const AIMatchingArtSpec* specs, ai::int16 numSpecs,
                            AIArtHandle*** matches, ai::int32* numMatches);
};
