// The nodes of one mesh as the colour operations see them: the mesh's
// selection, its size, the node box around its selected nodes, and one node
// at a time. Every colour or selection change goes through here, recorded
// first, so that one failure in a mesh's work puts back every node that work
// changed (CColorEdit), and the command goes on with the next mesh
// (RunCommand). Runs inside a command (qx::s).
#pragma once

#include <deque>

#include "../mesh/ColorOpacity.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshRegion.h"
#include "../mesh/VertexUndo.h"

namespace qx {
namespace color {

class CMeshNodes {
public:
    ArtObject* const mesh;
    CSelectionHold selection;
    ai::int32 I = 0, J = 0;  // cells
    CMeshRegion reg;         // inclusive node indices

    // `undo` takes every change made through this mesh's nodes.
    CMeshNodes(ArtObject* art, CVertexUndo& undo) : mesh(art), fUndo(undo) {}
    CMeshNodes(const CMeshNodes&) = delete;
    CMeshNodes& operator=(const CMeshNodes&) = delete;

    // The three queries every colour operation depends on; a failure is
    // thrown, before anything of the mesh has changed.
    void TakeSelection() { selection.Get(mesh); }
    void ReadSize() { qx::s::ReadMeshSize(mesh, I, J); }
    void ReadRegion() {
        if (reg.GetMeshReg(mesh) != 0) throw ASErr(kCantHappenErr);
    }
    // All three, in that order.
    void Open() {
        TakeSelection();
        ReadSize();
        ReadRegion();
    }

    // No node selected: the box is inverted and every walk over it is empty.
    bool Inverted() const { return reg.i0 > reg.i1 || reg.j0 > reg.j1; }
    ai::int32 W() const { return reg.i1 - reg.i0; }
    ai::int32 H() const { return reg.j1 - reg.j0; }

    // Node (i, j) in place of what `node` held; a node the host does not hand
    // out is thrown.
    void Node(ai::int32 i, ai::int32 j, CVertexHold& node) const {
        node.Release();
        qx::s::Check(qx::s::sMesh->GetNode(mesh, i, j, &node.v));
        if (!node.v) throw ASErr(kCantHappenErr);
    }
    bool Selected(AIMeshVertexIterator node) const {
        return qx::s::sMeshSelection->ContainsVertex(selection.s, node) != 0;
    }
    // Selects or deselects the node, its state recorded first; a refused
    // call is thrown.
    void Select(AIMeshVertexIterator node, bool on) {
        fUndo.RecordSelection(node, selection.s);
        qx::s::Check(qx::s::sMeshSelection->SelectVertex(selection.s, node, on));
    }
    // Writes the record into the node under the flags, its colour and
    // opacity recorded first; a refused write is thrown.
    void Write(AIMeshVertexIterator node, const CColorOpacity& record) {
        fUndo.RecordColor(node);
        if (!record.Write(node)) throw ASErr(kCantHappenErr);
    }

private:
    CVertexUndo& fUndo;
};

// A node's record, read fresh (opacity 1.0 first) under the flags; a read
// the host does not give whole is thrown, so nothing is written from it.
inline CColorOpacity ReadNode(AIMeshVertexIterator node) {
    CColorOpacity record;
    if (!record.Read(node)) throw ASErr(kCantHappenErr);
    return record;
}

// The work on one mesh (for a clone, one target with its source): the
// meshes it opened and one record of every node it changed in them. Unless
// the work says it is done, the record goes back when the edit goes, so a
// failure half-way gives those meshes their colours and selection back.
class CColorEdit {
public:
    CColorEdit() = default;
    CColorEdit(const CColorEdit&) = delete;
    CColorEdit& operator=(const CColorEdit&) = delete;

    // A mesh to work on; it keeps its selection for as long as the record
    // may need it.
    CMeshNodes& Mesh(ArtObject* art) {
        fMeshes.emplace_back(art, fUndo);
        return fMeshes.back();
    }
    void Done() { fUndo.Done(); }

private:
    std::deque<CMeshNodes> fMeshes;  // before the record: their selections outlive it
    CVertexUndo fUndo;
};

// Runs `work` (given the edit) as one mesh's edit: 0 when it ends whole, 1
// when something was thrown, and then every node it changed is as it was.
template <class Work>
int RunEdit(Work work) {
    try {
        CColorEdit edit;
        work(edit);
        edit.Done();
    } catch (...) {
        return 1;
    }
    return 0;
}

// Runs a command over several meshes. `command` is given `each`, which runs
// one mesh's work as its own edit (RunEdit): a mesh that fails is given back
// and the command goes on with the next. What `command` throws itself
// concerns the whole command (the selected art, the key object), is found
// before any mesh is touched, and stops it. Answers 1 when anything failed.
template <class Command>
int RunCommand(Command command) {
    bool failed = false;
    const auto each = [&failed](auto work) { failed |= RunEdit(work) != 0; };
    try {
        command(each);
    } catch (...) {
        return 1;
    }
    return failed ? 1 : 0;
}

}  // namespace color
}  // namespace qx
