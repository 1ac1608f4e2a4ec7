// Painting mesh nodes from an image or from a mesh underneath. Only the
// selected nodes of the selected meshes are painted; a selected node that
// takes no colour is deselected. Each operation and each worker answers 0,
// or 1 when a host call failed. A painted mesh whose work failed has every
// node that work changed back, colour, opacity and selection; an operation
// goes on with the next mesh.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace color {

// From the topmost selected raster or placed image. edgeCorrection samples
// border nodes slightly inside the mesh.
int CatchFromRaster(int edgeCorrection);
int _CatchFromRaster(ArtObject* raster, ArtObject* mesh, int edgeCorrection);
// From the bottommost selected mesh, into each of the others.
int CatchFromMeshSurface(int edgeCorrection);
int _CatchFromMeshSurface(ArtObject* surface, ArtObject* mesh, int edgeCorrection);

}  // namespace color
}  // namespace qx
