// Moving node colours among the nodes of a mesh, or from one mesh to others,
// inside the node box around each mesh's selected nodes. Each operation
// works on the selected meshes, each worker on one mesh (or one pair); both
// answer 0, or 1 when a host call failed. A mesh (a clone target) whose work
// failed has every node that work changed back, colour, opacity and
// selection; an operation goes on with the next mesh.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace color {

// Shifts by one node, with wrap-around, along each line that holds a
// selected node.
int Shift(AIMeshAxis axis, AIMeshAxisSense sense);
int _Shift(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense);
// Reflects each line about the region's middle.
int Flip(AIMeshAxis axis);
int _Flip(ArtObject* mesh, AIMeshAxis axis);
// Turns a square region by 90 degrees (clockwise 1 or 0), any other by 180.
int Rotate(long clockwise);
int _Rotate(ArtObject* mesh, long clockwise);
// Clones the source's region block into every other selected mesh; the
// source is the key object when it is a selected mesh, else the bottommost
// or topmost. swapIJ exchanges the block's axes.
int Copy(int fromBottom, int swapIJ);
int _Copy(ArtObject* source, ArtObject* target, int swapIJ, int exactlyTwo);
// Spreads one node's colour along its line.
int Spread(AIMeshAxis axis, AIMeshAxisSense sense);
int _Spread(ArtObject* mesh, AIMeshAxis axis, AIMeshAxisSense sense);
// Repeats the region as a tile over the mesh, along I only, J only, or both
// ways when neither is set.
int Pattern(int onlyI, int onlyJ);

}  // namespace color
}  // namespace qx
