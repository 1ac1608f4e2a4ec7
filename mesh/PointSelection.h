// The selected points of one mesh: whether there are any, and a walk over
// them.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "MeshLine.h"

// Takes the mesh's selection into `selection`; answers whether the mesh has
// points to work on (its selection is whole or not empty). A selection the
// host will not give is thrown as its code.
bool ZF_TakePointSelection(ArtObject* mesh, CSelectionHold& selection);

// `work` on every selected vertex of the mesh, in the host's vertex order.
// A failed step is thrown.
template <class Work>
void ZF_ForEachSelectedVertex(ArtObject* mesh, AIMeshSelection selection, Work work) {
    CVertexHold vertex;
    qx::s::Check(qx::s::sMesh->GetStartVertex(mesh, &vertex.v));
    while (!qx::s::sMeshVertexIterator->AtEnd(vertex.v)) {
        if (qx::s::sMeshSelection->ContainsVertex(selection, vertex.v)) work(vertex.v);
        qx::s::Check(qx::s::sMeshVertexIterator->Next(vertex.v));
    }
}
