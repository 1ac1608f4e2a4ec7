// Walking one grid line of a mesh vertex by vertex, holding the host's
// vertex and segment iterators and mesh selections so that every path out of
// a piece of work releases them, and recording a mesh's vertex selection to
// select it again or put it back after a failure.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include <cmath>
#include <vector>

#include "Suites.h"

namespace qx {
namespace s {

// A host answer the work depends on: anything but success is thrown as the
// host's code, for the worker's catch to turn into its failure answer.
inline void Check(ASErr e) {
    if (e != kNoErr) throw e;
}

// The most knots one mesh segment can hold: the host keeps a segment to
// 32767 pieces, as a path to 32767 segments, and refuses an insertion that
// would pass it.
constexpr ai::int32 kMaxKnotsPerSegment = 32766;

// Whether the host's real type can carry the point (in the 32-bit float
// build a value past the largest float reads back as infinite), so that
// writing it back cannot be refused.
inline bool Representable(const AIRealPoint& p) {
    return std::isfinite(p.h) && std::isfinite(p.v);
}

// The mesh's cell counts; a failed query or a negative count is thrown.
inline void ReadMeshSize(ArtObject* mesh, ai::int32& cellsI, ai::int32& cellsJ) {
    Check(sMesh->GetSize(mesh, &cellsI, &cellsJ));
    if (cellsI < 0 || cellsJ < 0) throw ASErr(kBadParameterErr);
}

// The index of the vertex's segment in (axis, sense); a vertex without one
// that way is thrown.
inline ai::int32 SegmentIndexOf(AIMeshVertexIterator vertex, AIMeshAxis axis, AIMeshAxisSense sense) {
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(vertex, axis, sense);
    if (k < 0) throw ASErr(kBadParameterErr);
    return k;
}

}  // namespace s
}  // namespace qx

// One vertex iterator of the host, released when the holder goes.
class CVertexHold {
public:
    AIMeshVertexIterator v = nullptr;

    CVertexHold() = default;
    ~CVertexHold() { Release(); }
    CVertexHold(const CVertexHold&) = delete;
    CVertexHold& operator=(const CVertexHold&) = delete;

    void Release() {
        if (v) qx::s::sMeshVertexIterator->Release(v);
        v = nullptr;
    }
};

// One segment iterator of the host, released when the holder goes.
class CSegmentHold {
public:
    AIMeshSegmentIterator s = nullptr;

    CSegmentHold() = default;
    ~CSegmentHold() { Release(); }
    CSegmentHold(const CSegmentHold&) = delete;
    CSegmentHold& operator=(const CSegmentHold&) = delete;

    void Release() {
        if (s) qx::s::sMeshSegmentIterator->Release(s);
        s = nullptr;
    }
    // Takes segment k of a vertex in place of the held one; the host's code
    // is thrown when it has none to give.
    void FromVertex(AIMeshVertexIterator vertex, ai::int32 k) {
        Release();
        if (ASErr e = qx::s::sMeshVertexIterator->GetSegment(vertex, k, &s)) throw e;
    }
    // Takes the segment of node (i, j) in (axis, sense); a node the host
    // refuses, or one without a segment that way, is thrown.
    void FromNode(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, AIMeshAxisSense sense) {
        CVertexHold node;
        qx::s::Check(qx::s::sMesh->GetNode(mesh, i, j, &node.v));
        FromVertex(node.v, qx::s::SegmentIndexOf(node.v, axis, sense));
    }
};

// Vertex iterators collected for later work (copies of the ones handed in),
// released together when the holder goes.
class CVertexList {
public:
    std::vector<AIMeshVertexIterator> v;

    CVertexList() = default;
    ~CVertexList() {
        for (AIMeshVertexIterator x : v) qx::s::sMeshVertexIterator->Release(x);
    }
    CVertexList(const CVertexList&) = delete;
    CVertexList& operator=(const CVertexList&) = delete;

    void Add(AIMeshVertexIterator vertex) {
        AIMeshVertexIterator copy = nullptr;
        qx::s::Check(qx::s::sMeshVertexIterator->Copy(vertex, &copy));
        v.push_back(copy);
    }
};

// One mesh selection of the host, released when the holder goes.
class CSelectionHold {
public:
    AIMeshSelection s = nullptr;

    CSelectionHold() = default;
    ~CSelectionHold() { Release(); }
    CSelectionHold(const CSelectionHold&) = delete;
    CSelectionHold& operator=(const CSelectionHold&) = delete;

    // Takes the mesh's selection in place of the held one; the host's code
    // is thrown when it has none to give.
    void Get(ArtObject* mesh) {
        Release();
        if (ASErr e = qx::s::sMesh->GetSelection(mesh, &s)) throw e;
    }
    void Release() {
        if (s) qx::s::sMeshSelection->Release(s);
        s = nullptr;
    }
};

// The selection state of every vertex of the mesh, in the host's vertex
// order; a failed step is thrown.
inline std::vector<char> ZF_ReadVertexSelection(ArtObject* mesh, AIMeshSelection selection) {
    using namespace qx::s;
    std::vector<char> selected;
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        selected.push_back(sMeshSelection->ContainsVertex(selection, vertex.v) ? 1 : 0);
        Check(sMeshVertexIterator->Next(vertex.v));
    }
    return selected;
}

// Selects, in the host's vertex order, every vertex recorded as selected and,
// unless selectOnly, deselects the others. The vertices and their order must
// be those of the record; a failed step is thrown.
inline void ZF_WriteVertexSelection(ArtObject* mesh, AIMeshSelection selection,
                                    const std::vector<char>& selected, bool selectOnly) {
    using namespace qx::s;
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    for (size_t k = 0; k < selected.size() && !sMeshVertexIterator->AtEnd(vertex.v); ++k) {
        if (selected[k] || !selectOnly)
            Check(sMeshSelection->SelectVertex(selection, vertex.v, selected[k] != 0));
        Check(sMeshVertexIterator->Next(vertex.v));
    }
}

// Raises the mesh's selected flag and leaves its vertex selection as it is
// (the selected attribute would select every vertex): selecting a vertex
// raises the flag and deselecting it again keeps it. A failed step is thrown.
inline void ZF_RaiseSelectedFlag(ArtObject* mesh, AIMeshSelection selection) {
    using namespace qx::s;
    CVertexHold first;
    Check(sMesh->GetStartVertex(mesh, &first.v));
    if (sMeshSelection->ContainsVertex(selection, first.v)) return;
    Check(sMeshSelection->SelectVertex(selection, first.v, true));
    Check(sMeshSelection->SelectVertex(selection, first.v, false));
}

// What a mesh has selected, recorded before work that clears the selection
// and selects anew; unless the work says it is done, the holder puts the
// recorded selection back when it goes, so that a failure half-way leaves the
// user's selection as it was. The art's own selected flag comes back too,
// also when no vertex was selected.
class CSelectionKeep {
public:
    CSelectionKeep() = default;
    ~CSelectionKeep() {
        if (!fMesh || fDone) return;
        try {
            Restore();
        } catch (...) {
        }
    }
    CSelectionKeep(const CSelectionKeep&) = delete;
    CSelectionKeep& operator=(const CSelectionKeep&) = delete;

    // Records the selection; a failed step is thrown and nothing is kept.
    void Record(ArtObject* mesh, AIMeshSelection selection) {
        using namespace qx::s;
        ai::int32 flag = 0;
        Check(sArt->GetArtUserAttr(mesh, kArtSelected, &flag));
        fSelected = ZF_ReadVertexSelection(mesh, selection);
        fFlag = (flag & kArtSelected) != 0;
        fMesh = mesh;
    }
    void Done() { fDone = true; }

    // Writes the recorded selection on `mesh`: the recorded mesh, or a
    // duplicate of it, which has the same vertex walk. A failed step is
    // thrown.
    void PutBack(ArtObject* mesh) const {
        using namespace qx::s;
        CSelectionHold selection;
        selection.Get(mesh);
        ZF_WriteVertexSelection(mesh, selection.s, fSelected, false);
        bool any = false;
        for (char c : fSelected) any = any || c;
        if (fFlag && !any) ZF_RaiseSelectedFlag(mesh, selection.s);
    }
    // Puts the recorded selection back now, and then nothing more when the
    // holder goes; a failed step is thrown.
    void Restore() {
        fDone = true;
        PutBack(fMesh);
    }

private:
    ArtObject* fMesh = nullptr;  // null until a selection is recorded
    std::vector<char> fSelected;
    bool fFlag = false;
    bool fDone = false;
};

// Visits the vertices of the grid line from node (fromI, fromJ) to node
// (toI, toJ), both included, in order: nodes and the vertices between them.
// The two nodes share i (the walk goes along J) or j (along I), and the
// second lies at or after the first. The walk stops at the target node, at
// the end of the line or where a step fails, so a host that hands out a
// broken line cannot make it loop; answers whether it reached the target.
// A node that the host refuses to hand out is thrown as the host's code.
template <class Visit>
bool ZF_MeshLineWalk(ArtObject* mesh, ai::int32 fromI, ai::int32 fromJ, ai::int32 toI,
                     ai::int32 toJ, Visit visit) {
    using qx::s::sMesh;
    using qx::s::sMeshVertexIterator;
    CVertexHold walker, target;
    if (ASErr e = sMesh->GetNode(mesh, fromI, fromJ, &walker.v)) throw e;
    if (ASErr e = sMesh->GetNode(mesh, toI, toJ, &target.v)) throw e;
    const bool alongI = fromJ == toJ && fromI != toI;
    for (;;) {
        visit(walker.v);
        if (sMeshVertexIterator->IsEqual(walker.v, target.v)) return true;
        const ASErr step = alongI ? sMeshVertexIterator->NextI(walker.v)
                                  : sMeshVertexIterator->NextJ(walker.v);
        if (step != kNoErr || sMeshVertexIterator->AtEnd(walker.v)) return false;
    }
}
