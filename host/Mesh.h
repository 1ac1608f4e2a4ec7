// The host's mesh model as the document side sees it. The model itself (grid,
// vertices, segments, selection, evaluation) comes with the meshes work; until
// then a mesh art never gets a grid and these hooks have nothing to do.
#pragma once

#include <memory>

#include "Document.h"

namespace qxh {

struct Mesh {
    int I = 0, J = 0;  // cells along I and J
};

// Selects or deselects every vertex (the art-level flag is the caller's).
void selectAllVertices(Mesh& m, bool on);
// Tight curve box of the mesh's grid; false while there is nothing to bound.
bool meshBounds(const Mesh& m, double& left, double& top, double& right, double& bottom);

}  // namespace qxh
