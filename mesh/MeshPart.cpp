#include "MeshPart.h"

#include <cstdint>
#include <initializer_list>

#include "ColorOpacity.h"
#include "Helpers.h"
#include "MeshLine.h"
#include "Suites.h"

using namespace qx::s;

namespace {

// How one direction of the part runs in a mesh: along which axis, and in
// which sense the part's index grows.
struct PartDir {
    AIMeshAxis axis;
    AIMeshAxisSense sense;
};

const PartDir kAsTheMeshRuns[2] = {{kAIMeshIAxis, kAIMeshAxisIncreasing},
                                   {kAIMeshJAxis, kAIMeshAxisIncreasing}};

AIMeshAxisSense Opposite(AIMeshAxisSense s) {
    return s == kAIMeshAxisIncreasing ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing;
}

// The node rule in 64 bits, so that a record's extents can be tested
// before any index is trusted.
void MapNode(const ZS_RestoreMeshData& map, std::int64_t i, std::int64_t j, std::int64_t& mi,
             std::int64_t& mj) {
    const std::int64_t sI = map.senseI == 1 ? -1 : 1;
    const std::int64_t sJ = map.senseJ == 1 ? -1 : 1;
    if (map.axisOfI == 0) {
        mi = map.i0 + sI * i;
        mj = map.j0 + sJ * j;
    } else if (map.axisOfI == 1) {
        mi = map.i0 + sJ * j;
        mj = map.j0 + sI * i;
    } else {
        mi = map.i0;
        mj = map.j0;
    }
}

bool IsZeroOrOne(ai::int32 x) { return x == 0 || x == 1; }

// Whether a record can be walked in a mesh of I x J cells: known axes and
// senses, one axis each, sizes not negative, origin on the mesh.
bool RecordValid(const ZS_RestoreMeshData& map, ai::int32 cellsI, ai::int32 cellsJ) {
    return map.i0 >= 0 && map.i0 <= cellsI && map.j0 >= 0 && map.j0 <= cellsJ &&
           IsZeroOrOne(map.axisOfI) && IsZeroOrOne(map.axisOfJ) && map.axisOfI != map.axisOfJ &&
           IsZeroOrOne(map.senseI) && IsZeroOrOne(map.senseJ) && map.sizeI >= 0 && map.sizeJ >= 0;
}

// Whether every part node 0..lastI x 0..lastJ lies on the mesh. The node
// rule is affine, so the four corners of the part decide.
bool PartInside(const ZS_RestoreMeshData& map, std::int64_t lastI, std::int64_t lastJ,
                ai::int32 cellsI, ai::int32 cellsJ) {
    const std::int64_t corners[4][2] = {{0, 0}, {lastI, 0}, {0, lastJ}, {lastI, lastJ}};
    for (const auto& c : corners) {
        std::int64_t mi = 0, mj = 0;
        MapNode(map, c[0], c[1], mi, mj);
        if (mi < 0 || mi > cellsI || mj < 0 || mj > cellsJ) return false;
    }
    return true;
}

// Colour and opacity both, whatever the panel's check boxes say.
void CopyLook(AIMeshVertexIterator to, AIMeshVertexIterator from) {
    CUseAllScope all;
    CColorOpacity point;
    // A look that could not be read or written would pass off a wrong
    // colour as the user's.
    if (!point.Read(from) || !point.Write(to)) throw ASErr(kBadParameterErr);
}

ai::int32 SegmentOf(AIMeshVertexIterator node, const PartDir& dir) {
    return sMeshVertexIterator->GetSegmentIndex(node, dir.axis, dir.sense);
}

bool HasPair(AIMeshVertexIterator node, AIMeshAxis axis) {
    return sMeshVertexIterator->GetSegmentIndex(node, axis, kAIMeshAxisIncreasing) >= 0 &&
           sMeshVertexIterator->GetSegmentIndex(node, axis, kAIMeshAxisDecreasing) >= 0;
}

// The smooth flags of node `to` from node `from`, part direction d running
// along toDir[d] in the target and fromDir[d] in the source. A pair is
// recorded on its increasing segment, so where both nodes have the pair it
// lands increasing on increasing whatever the mapping's sense. Every other
// segment (a border node's lone one, a corner's two) describes its own
// handle and takes the flag of the source segment the mapping leads it to.
void CopyNodeFlags(AIMeshVertexIterator to, const PartDir toDir[2], AIMeshVertexIterator from,
                   const PartDir fromDir[2]) {
    for (int d = 0; d < 2; ++d) {
        const bool pairs = HasPair(to, toDir[d].axis) && HasPair(from, fromDir[d].axis);
        for (AIMeshAxisSense sense : {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing}) {
            const ai::int32 t = sMeshVertexIterator->GetSegmentIndex(to, toDir[d].axis, sense);
            if (t < 0) continue;
            const AIMeshAxisSense fromSense =
                pairs ? sense : sense == toDir[d].sense ? fromDir[d].sense : Opposite(fromDir[d].sense);
            const ai::int32 f = sMeshVertexIterator->GetSegmentIndex(from, fromDir[d].axis, fromSense);
            if (f < 0) continue;
            Check(sMeshVertexIterator->SetSmooth(to, t, sMeshVertexIterator->GetSmooth(from, f)));
        }
    }
}

// Whether the target is still a plain grid on this segment: no knots, and a
// node at its far end.
bool PlainSegment(AIMeshVertexIterator node, ai::int32 k) {
    CSegmentHold segment;
    CVertexHold end;
    segment.FromVertex(node, k);
    if (sMeshSegmentIterator->CountKnots(segment.s) != 0) return false;
    Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
    return sMeshVertexIterator->IsNode(end.v) != 0;
}

// Selects, along the target chain, every vertex whose source vertex is
// selected; the two chains have the same vertices since the copy.
void CopyChainSelection(AIMeshSelection toSelection, AIMeshVertexIterator to, ai::int32 toSegment,
                        AIMeshSelection fromSelection, AIMeshVertexIterator from,
                        ai::int32 fromSegment) {
    CSegmentHold t, s;
    t.FromVertex(to, toSegment);
    s.FromVertex(from, fromSegment);
    for (;;) {
        CVertexHold te, se;
        Check(sMeshSegmentIterator->GetEnd(t.s, &te.v));
        Check(sMeshSegmentIterator->GetEnd(s.s, &se.v));
        const bool sourceNode = sMeshVertexIterator->IsNode(se.v) != 0;
        if (sourceNode != (sMeshVertexIterator->IsNode(te.v) != 0)) throw ASErr(kBadParameterErr);
        if (sourceNode) return;
        if (sMeshSelection->ContainsVertex(fromSelection, se.v))
            Check(sMeshSelection->SelectVertex(toSelection, te.v, true));
        Check(sMeshSegmentIterator->NextOnAxis(t.s));
        Check(sMeshSegmentIterator->NextOnAxis(s.s));
    }
}

}  // namespace

ASErr ZF_MeshChainCopy(_AIMeshVertexIterator* to, ai::int32 toSegment, _AIMeshVertexIterator* from,
                       ai::int32 fromSegment) {
    try {
        // The source chain's length: segments up to the next node.
        ai::int32 n = 1;
        {
            CSegmentHold s;
            s.FromVertex(from, fromSegment);
            for (;;) {
                CVertexHold end;
                Check(sMeshSegmentIterator->GetEnd(s.s, &end.v));
                if (sMeshVertexIterator->IsNode(end.v)) break;
                Check(sMeshSegmentIterator->NextOnAxis(s.s));  // a line that ends here stops the walk
                ++n;
            }
        }
        // Cut the target segment into n: knots split from the back, so that
        // the iterator keeps the first part each time.
        if (n > 1) {
            CSegmentHold t;
            t.FromVertex(to, toSegment);
            Check(sMeshSegmentIterator->InsertKnots(t.s, 0, n - 1));
            for (ai::int32 k = n - 2; k >= 0; --k) Check(sMeshSegmentIterator->Split(t.s, k));
        }
        // Piece by piece: the knots, then every Bezier point.
        CSegmentHold t, s;
        t.FromVertex(to, toSegment);
        s.FromVertex(from, fromSegment);
        for (ai::int32 k = 0;; ++k) {
            const ai::int32 knots = sMeshSegmentIterator->CountKnots(s.s);
            if (knots > 0) Check(sMeshSegmentIterator->InsertKnots(t.s, 0, knots));
            const ai::int32 points = sMeshSegmentIterator->CountPoints(s.s);
            if (points != 3 * knots + 4 || sMeshSegmentIterator->CountPoints(t.s) != points)
                throw ASErr(kBadParameterErr);
            for (ai::int32 p = 0; p < points; ++p) {
                AIRealPoint at{0, 0};
                Check(sMeshSegmentIterator->GetPoints(s.s, p, &at));
                Check(sMeshSegmentIterator->SetPoints(t.s, p, &at));
            }
            CVertexHold se, te;
            Check(sMeshSegmentIterator->GetEnd(s.s, &se.v));
            const bool last = sMeshVertexIterator->IsNode(se.v) != 0;
            if (last != (k == n - 1)) throw ASErr(kBadParameterErr);  // the chain changed under us
            if (last) break;
            // The vertex between nodes: its pair flag (segment 1, increasing)
            // and the other one, and its colour and opacity.
            Check(sMeshSegmentIterator->GetEnd(t.s, &te.v));
            for (ai::int32 f = 0; f < 2; ++f)
                Check(sMeshVertexIterator->SetSmooth(te.v, f, sMeshVertexIterator->GetSmooth(se.v, f)));
            CopyLook(te.v, se.v);
            Check(sMeshSegmentIterator->NextOnAxis(t.s));
            Check(sMeshSegmentIterator->NextOnAxis(s.s));
        }
    } catch (ASErr e) {
        return e;
    } catch (...) {
        return kCantHappenErr;
    }
    return kNoErr;
}

int MakeMeshPart(ArtObject* art, ArtObject** part, int i0, int i1, int j0, int j1) {
    ArtObject* made = nullptr;
    try {
        if (!part || i1 - i0 < 1 || j1 - j0 < 1) throw 0;
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(art, cellsI, cellsJ);
        if (i0 < 0 || j0 < 0 || i1 > cellsI || j1 > cellsJ) throw 0;

        Check(sArt->NewArt(kMeshArt, kPlaceAbove, art, &made));
        Check(sMesh->InitCartesian(made, i1 - i0, j1 - j0));

        // Nodes with their colours, the chains leaving them along I and J,
        // then their smooth flags, once every chain through them is built.
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                CVertexHold s, t;
                Check(sMesh->GetNode(art, i, j, &s.v));
                Check(sMesh->GetNode(made, i - i0, j - j0, &t.v));
                CopyLook(t.v, s.v);
                const bool forward[2] = {i < i1, j < j1};
                for (int d = 0; d < 2; ++d) {
                    if (!forward[d]) continue;  // the part's last line in that direction
                    const ai::int32 tk = SegmentOf(t.v, kAsTheMeshRuns[d]);
                    const ai::int32 sk = SegmentOf(s.v, kAsTheMeshRuns[d]);
                    if (tk < 0 || sk < 0) throw ASErr(kBadParameterErr);
                    Check(ZF_MeshChainCopy(t.v, tk, s.v, sk));
                }
                CopyNodeFlags(t.v, kAsTheMeshRuns, s.v, kAsTheMeshRuns);
            }
        }

        CSelectionHold fromSelection, toSelection;
        fromSelection.Get(art);
        toSelection.Get(made);
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                CVertexHold s, t;
                Check(sMesh->GetNode(art, i, j, &s.v));
                Check(sMesh->GetNode(made, i - i0, j - j0, &t.v));
                if (sMeshSelection->ContainsVertex(fromSelection.s, s.v))
                    Check(sMeshSelection->SelectVertex(toSelection.s, t.v, true));
                const bool forward[2] = {i < i1, j < j1};
                for (int d = 0; d < 2; ++d) {
                    if (!forward[d]) continue;
                    const ai::int32 tk = SegmentOf(t.v, kAsTheMeshRuns[d]);
                    const ai::int32 sk = SegmentOf(s.v, kAsTheMeshRuns[d]);
                    if (tk < 0 || sk < 0) throw ASErr(kBadParameterErr);
                    CopyChainSelection(toSelection.s, t.v, tk, fromSelection.s, s.v, sk);
                }
            }
        }
        toSelection.Release();
        fromSelection.Release();

        ZF_TakeOpacityAndBlending(made, art);
    } catch (...) {
        // Nothing half-made stays behind; the caller's handle keeps its value.
        if (made) sArt->DisposeArt(made);
        return 1;
    }
    *part = made;
    return 0;
}

int RestoreMeshPart(ArtObject* from, ArtObject* to, ZS_RestoreMeshData* fromMap,
                    ZS_RestoreMeshData* toMap) {
    try {
        if (!fromMap || !toMap) throw 1;
        ai::int32 fromI = 0, fromJ = 0, toI = 0, toJ = 0;
        ReadMeshSize(from, fromI, fromJ);
        ReadMeshSize(to, toI, toJ);
        if (!RecordValid(*fromMap, fromI, fromJ) || !RecordValid(*toMap, toI, toJ)) throw 1;
        // The part's extent is the target record's; its i runs along the
        // target's J when that record says so.
        const ai::int32 lastI = toMap->axisOfI == 1 ? toMap->sizeJ : toMap->sizeI;
        const ai::int32 lastJ = toMap->axisOfI == 1 ? toMap->sizeI : toMap->sizeJ;
        if (!PartInside(*fromMap, lastI, lastJ, fromI, fromJ) ||
            !PartInside(*toMap, lastI, lastJ, toI, toJ))
            throw 1;

        const PartDir fromDir[2] = {
            {AIMeshAxis(fromMap->axisOfI), AIMeshAxisSense(fromMap->senseI)},
            {AIMeshAxis(fromMap->axisOfJ), AIMeshAxisSense(fromMap->senseJ)}};
        const PartDir toDir[2] = {{AIMeshAxis(toMap->axisOfI), AIMeshAxisSense(toMap->senseI)},
                                  {AIMeshAxis(toMap->axisOfJ), AIMeshAxisSense(toMap->senseJ)}};
        for (ai::int32 i = 0; i <= lastI; ++i) {
            for (ai::int32 j = 0; j <= lastJ; ++j) {
                CVertexHold f, t;
                Check(GetNodeCorr(from, i, j, &f.v, fromMap));
                Check(GetNodeCorr(to, i, j, &t.v, toMap));
                CopyLook(t.v, f.v);
                const bool forward[2] = {i < lastI, j < lastJ};
                for (int d = 0; d < 2; ++d) {
                    if (!forward[d]) continue;
                    const ai::int32 tk = SegmentOf(t.v, toDir[d]);
                    const ai::int32 fk = SegmentOf(f.v, fromDir[d]);
                    if (tk < 0 || fk < 0) throw ASErr(kBadParameterErr);
                    // A segment that already has knots or vertices keeps its shape.
                    if (PlainSegment(t.v, tk)) Check(ZF_MeshChainCopy(t.v, tk, f.v, fk));
                }
                CopyNodeFlags(t.v, toDir, f.v, fromDir);
            }
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

ASErr GetNodeCorr(ArtObject* art, int i, int j, _AIMeshVertexIterator** vertex,
                  ZS_RestoreMeshData* map) {
    if (!map) return kBadParameterErr;
    std::int64_t mi = 0, mj = 0;
    MapNode(*map, i, j, mi, mj);
    if (mi < INT32_MIN || mi > INT32_MAX || mj < INT32_MIN || mj > INT32_MAX) return kBadParameterErr;
    return sMesh->GetNode(art, ai::int32(mi), ai::int32(mj), vertex);
}

void ZF_PartNodeOf(const ZS_RestoreMeshData& map, long long i, long long j, long long& mi,
                   long long& mj) {
    std::int64_t a = 0, b = 0;
    MapNode(map, i, j, a, b);
    mi = a;
    mj = b;
}
