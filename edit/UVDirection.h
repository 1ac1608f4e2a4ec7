// Resetting grid-line positions and rotating or reflecting the grid direction.
// Both rebuild each selected mesh as a new object in the old one's place.
#pragma once

#include <vector>

#include "../sdk/AITypes.h"

namespace qx {
namespace uv {

// Line positions from the averaged relative arc length of the cell sides
// ("Smart reset").
int ResetRelative();
// The positions of a freshly made grid ("Dumb reset").
int ResetLinear();

// Appends the n target positions p0 = 0 < p1 < ... < p(n-1) < 1 of the n
// cells of one direction (0 I, any other J), each cell's share being its
// sides' length relative to their lines, averaged over the lines. 0, or 1
// when the mesh could not be measured (nothing appended then).
int CalcRelativeLinePositions(ArtObject* mesh, int direction, std::vector<AIReal>& positions);

}  // namespace uv

namespace dir {

// Turns the grid direction by 90 degrees; clockwise 1 or 0.
int Rotate(int clockwise);
// Reverses the grid along one axis.
int Flip(AIMeshAxis axis);

}  // namespace dir
}  // namespace qx

// Rebuild one mesh with the grid reversed along `axis`, or turned; 0 when
// done, 1 when the mesh was left as it was.
int _MeshDirectionFlip(ArtObject* mesh, AIMeshAxis axis);
int _MeshDirectionRotate(ArtObject* mesh, int clockwise);
