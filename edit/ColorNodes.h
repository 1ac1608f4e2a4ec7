// The nodes of one mesh as the colour operations see them: the mesh's
// selection, its size, the node box around its selected nodes, and one node
// at a time. Runs inside a command (qx::s).
#pragma once

#include "../mesh/ColorOpacity.h"
#include "../mesh/MeshLine.h"
#include "../mesh/MeshRegion.h"

namespace qx {
namespace color {

class CMeshNodes {
public:
    ArtObject* const mesh;
    CSelectionHold selection;
    ai::int32 I = 0, J = 0;  // cells
    CMeshRegion reg;         // inclusive node indices

    explicit CMeshNodes(ArtObject* art) : mesh(art) {}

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

    // Node (i, j) in place of what `node` held; false, with nothing held,
    // when the host does not hand it out (the caller leaves that node alone).
    bool Node(ai::int32 i, ai::int32 j, CVertexHold& node) const {
        node.Release();
        if (qx::s::sMesh->GetNode(mesh, i, j, &node.v) == kNoErr && node.v) return true;
        node.v = nullptr;
        return false;
    }
    bool Selected(AIMeshVertexIterator node) const {
        return qx::s::sMeshSelection->ContainsVertex(selection.s, node) != 0;
    }
    // The host's code is not looked at: a failed (de)selection leaves that
    // node as it was.
    void Select(AIMeshVertexIterator node, bool on) const {
        qx::s::sMeshSelection->SelectVertex(selection.s, node, on);
    }
};

// A node's record, read fresh (opacity 1.0 first) under the flags; false
// when the host did not give all of it, and then nothing should be written
// from it.
inline bool ReadNode(AIMeshVertexIterator node, CColorOpacity& record) {
    record = CColorOpacity();
    return record.Read(node);
}

}  // namespace color
}  // namespace qx
