// Moving node colours among the nodes of a mesh, or from one mesh to others.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace color {

// By one node.
int Shift(AIMeshAxis axis, AIMeshAxisSense sense);
// Reflects.
int Flip(AIMeshAxis axis);
// Turns by 90 or 180 degrees.
int Rotate(long clockwise);
// Clones from one mesh to the others.
int Copy(int fromBottom, int swapIJ);
// Spreads the region's colours.
int Spread(AIMeshAxis axis, AIMeshAxisSense sense);
// Repeats the region as a tile.
int Pattern(int onlyI, int onlyJ);

}  // namespace color
}  // namespace qx
