#include "PointSelection.h"

using namespace qx::s;

bool ZF_TakePointSelection(ArtObject* mesh, CSelectionHold& selection) {
    selection.Get(mesh);
    const bool whole = sMeshSelection->IsFull(selection.s) != 0;
    const bool empty = sMeshSelection->IsEmpty(selection.s) != 0;
    return whole || !empty;
}

std::vector<char> ZF_VertexSelection(ArtObject* mesh, AIMeshSelection selection) {
    std::vector<char> selected;
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        selected.push_back(sMeshSelection->ContainsVertex(selection, vertex.v) ? 1 : 0);
        Check(sMeshVertexIterator->Next(vertex.v));
    }
    return selected;
}

void ZF_SelectAgain(ArtObject* mesh, AIMeshSelection selection, const std::vector<char>& selected) {
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    for (size_t k = 0; k < selected.size() && !sMeshVertexIterator->AtEnd(vertex.v); ++k) {
        if (selected[k]) Check(sMeshSelection->SelectVertex(selection, vertex.v, true));
        Check(sMeshVertexIterator->Next(vertex.v));
    }
}
