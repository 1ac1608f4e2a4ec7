// Doubling or halving the grid lines inside the selected region.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace dens {

// Each runs on every selected mesh and answers 0. The work is done on the
// mesh itself, so that its art object stays; a copy made before it takes the
// mesh's place when the work fails half-way.
int Mul(int alongI, int alongJ);
// One mesh of Mul: 0, or 1 when it stopped (no workable region, a failed
// step); the mesh is then as it was.
int _Mul(ArtObject* mesh, int alongI, int alongJ);
int Div(int alongI, int alongJ);

}  // namespace dens
}  // namespace qx
