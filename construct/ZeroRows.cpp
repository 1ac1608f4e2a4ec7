#include "ZeroRows.h"

#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/ColorOpacity.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshPart.h"
#include "../mesh/SelectedArt.h"
#include "SewMeshPath.h"

using namespace qx::s;

namespace {

// Shorter than this (the single-precision 1e-7), a cross chain has no width.
constexpr AIReal kZeroWidth = AIReal(1.0000000116860974e-7);
// The host's flatness for Bezier lengths (the single-precision 0.001).
constexpr AIReal kFlatness = AIReal(0.0010000000474974513);

bool IsSide(int side) { return side >= 0 && side <= 3; }

// The inward direction of each side: the way from its nodes into the mesh.
const struct {
    AIMeshAxis axis;
    AIMeshAxisSense sense;
} kInward[4] = {{kAIMeshJAxis, kAIMeshAxisIncreasing},
                {kAIMeshIAxis, kAIMeshAxisDecreasing},
                {kAIMeshJAxis, kAIMeshAxisDecreasing},
                {kAIMeshIAxis, kAIMeshAxisIncreasing}};

// Cells along the side: its nodes less one.
ai::int32 SideCells(int side, ai::int32 cellsI, ai::int32 cellsJ) {
    return side % 2 == 0 ? cellsI : cellsJ;
}
// The node one line inwards of the side's node (i, j).
void InnerNode(int side, ai::int32& i, ai::int32& j) {
    switch (side) {
    case 0: ++j; break;
    case 1: --i; break;
    case 2: --j; break;
    default: ++i; break;
    }
}

// Runs `test` on each node (i, j) of the side in increasing index; answers
// false as soon as one test does, true when all passed.
template <class Test>
bool ForEachSideNode(ArtObject* mesh, int side, Test test) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    const ai::int32 last = SideCells(side, cellsI, cellsJ);
    for (ai::int32 n = 0; n <= last; ++n) {
        ai::int32 i = 0, j = 0;
        ZF_SideNode(side, cellsI, cellsJ, n, i, j);
        if (!test(i, j)) return false;
    }
    return true;
}

// The length of the chain that leaves the node inwards of `side`, up to the
// next node, piece by piece (knots included); the walk stops early once the
// length reaches `enough`, and at a failed step, which is thrown.
AIReal InwardChainLength(AIMeshVertexIterator node, int side, AIReal enough) {
    CSegmentHold segment;
    segment.FromVertex(node, SegmentIndexOf(node, kInward[side].axis, kInward[side].sense));
    AIReal sum = 0;
    for (;;) {
        const ai::int32 knots = sMeshSegmentIterator->CountKnots(segment.s);
        if (knots < 0 || knots > kMaxKnotsPerSegment) throw ASErr(kBadParameterErr);
        AIRealBezier piece{};
        Check(sMeshSegmentIterator->GetPoints(segment.s, 0, &piece.p0));
        for (ai::int32 p = 0; p <= knots; ++p) {
            Check(sMeshSegmentIterator->GetPoints(segment.s, 3 * p + 1, &piece.p1));
            Check(sMeshSegmentIterator->GetPoints(segment.s, 3 * p + 2, &piece.p2));
            Check(sMeshSegmentIterator->GetPoints(segment.s, 3 * p + 3, &piece.p3));
            sum += sBezier->AIRealBezierLength(&piece, kFlatness);
            piece.p0 = piece.p3;
        }
        if (sum >= enough) return sum;
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment.s, &end.v));
        if (sMeshVertexIterator->IsNode(end.v)) return sum;
        // A line that ends before a node stops the walk with a throw.
        Check(sMeshSegmentIterator->NextOnAxis(segment.s));
        if (sMeshSegmentIterator->AtEnd(segment.s)) throw ASErr(kBadParameterErr);
    }
}

}  // namespace

bool ZF_SideIsZeroRow(ArtObject* mesh, int side) {
    if (!IsSide(side)) throw ASErr(kBadParameterErr);  // no inward direction
    return ForEachSideNode(mesh, side, [&](ai::int32 i, ai::int32 j) {
        CVertexHold node;
        Check(sMesh->GetNode(mesh, i, j, &node.v));
        return InwardChainLength(node.v, side, kZeroWidth) < kZeroWidth;
    });
}

int IsSideHas0Row(ArtObject* mesh, int side) {
    try {
        return ZF_SideIsZeroRow(mesh, side) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int IsSideHas0Row_old(ArtObject* mesh, int side) {
    if (!IsSide(side)) return 1;  // every node compared with itself
    try {
        return ForEachSideNode(mesh, side, [&](ai::int32 i, ai::int32 j) {
            CVertexHold outer, inner;
            Check(sMesh->GetNode(mesh, i, j, &outer.v));
            InnerNode(side, i, j);
            Check(sMesh->GetNode(mesh, i, j, &inner.v));
            AIRealPoint a{0, 0}, b{0, 0};
            Check(sMeshVertexIterator->GetPoint(outer.v, &a));
            Check(sMeshVertexIterator->GetPoint(inner.v, &b));
            return sMath->AIRealPointEqual(&a, &b) != 0;
        }) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

namespace {

// The side's nodes take the colour and opacity of the nodes one line inwards
// again. What the side had is recorded first and written back when a step
// fails, so a refresh is done whole or not at all.
void RefreshRow(ArtObject* mesh, int side) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    const ai::int32 last = SideCells(side, cellsI, cellsJ);
    CUseAllScope all;
    std::vector<CColorOpacity> before(size_t(last) + 1);
    auto node = [&](ai::int32 n, bool inner, CVertexHold& v) {
        ai::int32 i = 0, j = 0;
        ZF_SideNode(side, cellsI, cellsJ, n, i, j);
        if (inner) InnerNode(side, i, j);
        Check(sMesh->GetNode(mesh, i, j, &v.v));
    };
    for (ai::int32 n = 0; n <= last; ++n) {
        CVertexHold outer;
        node(n, false, outer);
        if (!before[size_t(n)].Read(outer.v)) throw ASErr(kBadParameterErr);
    }
    ai::int32 n = 0;
    try {
        for (; n <= last; ++n) {
            CVertexHold outer, inner;
            node(n, false, outer);
            node(n, true, inner);
            CColorOpacity look;
            if (!look.Read(inner.v) || !look.Write(outer.v)) throw ASErr(kBadParameterErr);
        }
    } catch (...) {
        for (ai::int32 m = 0; m <= n && m <= last; ++m) {
            try {
                CVertexHold outer;
                node(m, false, outer);
                before[size_t(m)].Write(outer.v);
            } catch (...) {
            }
        }
        throw;
    }
}

// A copy of the mesh with a zero-width row at the side, in the mesh's place;
// the mesh itself goes only when the copy is complete. Answers the mesh
// that now stands for the user's.
ArtObject* AddRow(ArtObject* mesh, int side) {
    CNewArtHold copy;
    Check(sArt->DuplicateArt(mesh, kPlaceAbove, mesh, &copy.art));
    PrepareGrownCopy(copy.art, side, 0);
    Check(_CopyMeshIntoGrownMesh(copy.art, mesh, side, 1));
    Check(sArt->SetArtUserAttr(copy.art, kArtSelected, 0));
    Check(sArt->SetArtUserAttr(copy.art, kArtSelected, kArtSelected));
    Check(sArt->DisposeArt(mesh));
    return copy.Keep();
}

}  // namespace

int AddZeroRow() {
    int result = 0;
    CSelectedArt meshes(kMeshArt);
    for (ai::int32 m = 0; m < meshes.Count(); ++m) {
        ArtObject* mesh = meshes[m];
        int sides[4] = {0, 0, 0, 0};
        if (ZF_GetSelSidesAndNodes(mesh, sides, nullptr)) {
            result = 1;
            continue;
        }
        for (int s = 0; s < 4; ++s) {
            if (!sides[s]) continue;
            // A side that fails keeps the mesh as it was; the next side and
            // the next mesh are still handled.
            try {
                if (ZF_SideIsZeroRow(mesh, s))
                    RefreshRow(mesh, s);
                else
                    mesh = AddRow(mesh, s);
            } catch (...) {
                result = 1;
            }
        }
    }
    return result;
}

int DelZeroRow(int any) {
    int result = 0;
    CSelectedArt meshes(kMeshArt);
    for (ai::int32 m = 0; m < meshes.Count(); ++m) {
        ArtObject* mesh = meshes[m];
        try {
            int sides[4] = {0, 0, 0, 0};
            if (ZF_GetSelSidesAndNodes(mesh, sides, nullptr)) throw 1;
            ai::int32 cellsI = 0, cellsJ = 0;
            ReadMeshSize(mesh, cellsI, cellsJ);
            ai::int32 i0 = 0, i1 = cellsI, j0 = 0, j1 = cellsJ;
            bool changed = false;
            auto drop = [&](int side) {
                const bool go = sides[side] && (any || ZF_SideIsZeroRow(mesh, side));
                changed = changed || go;
                return go;
            };
            if (drop(0)) j0 = 1;
            if (drop(1)) i1 = cellsI - 1;
            if (drop(2)) j1 = cellsJ - 1;
            if (drop(3)) i0 = 1;
            if (!changed || i0 >= i1 || j0 >= j1) continue;
            CNewArtHold part;
            result = MakeMeshPart(mesh, &part.art, i0, i1, j0, j1);
            if (result) continue;
            // The part stands for the mesh as a whole, also when only the
            // removed side's points were selected.
            {
                CSelectionHold partSelection;
                partSelection.Get(part.art);
                ZF_RaiseSelectedFlag(part.art, partSelection.s);
            }
            // Disposing of the mesh takes its selection with it; clearing
            // its selected attribute first would, on a refused disposal,
            // leave it with every vertex deselected.
            Check(sArt->DisposeArt(mesh));
            part.Keep();
        } catch (...) {
            // That mesh stays as it was; the others are still handled.
            result = 1;
        }
    }
    return result;
}
