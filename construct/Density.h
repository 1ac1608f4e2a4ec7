// Doubling or halving the grid lines inside the selected region.
#pragma once

namespace qx {
namespace dens {

int Mul(int alongI, int alongJ);
int Div(int alongI, int alongJ);

}  // namespace dens
}  // namespace qx
