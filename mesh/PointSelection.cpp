/*
 * Holds the mesh's selection for the caller and tells whether it names any points.
 */
#include "PointSelection.h"

using namespace qx::s;

bool ZF_TakePointSelection(ArtObject* mesh, CSelectionHold& selection) {
    selection.Get(mesh);
    const bool whole = sMeshSelection->IsFull(selection.s) != 0;
    const bool empty = sMeshSelection->IsEmpty(selection.s) != 0;
    return whole || !empty;
}
