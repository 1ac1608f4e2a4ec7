// Resetting grid-line positions and rotating or reflecting the grid direction.
// Both rebuild each selected mesh as a new object.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace uv {

// Line positions from the lines' relative arc lengths ("Smart reset").
int ResetRelative();
// Evenly spaced line positions ("Dumb reset").
int ResetLinear();

}  // namespace uv

namespace dir {

// Turns the grid direction by 90 degrees; clockwise 1 or 0.
int Rotate(int clockwise);
// Reverses the grid along one axis.
int Flip(AIMeshAxis axis);

}  // namespace dir
}  // namespace qx
