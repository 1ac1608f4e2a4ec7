// Painting mesh nodes from an image or from a mesh underneath.
#pragma once

namespace qx {
namespace color {

// From the topmost selected raster or placed image.
int CatchFromRaster(int edgeCorrection);
// From the bottommost selected mesh.
int CatchFromMeshSurface(int edgeCorrection);

}  // namespace color
}  // namespace qx
