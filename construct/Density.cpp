#include "Density.h"

namespace qx {
namespace dens {

// These arrive with their own work; until then they change nothing and answer
// success.
int Mul(int, int) { return 0; }
int Div(int, int) { return 0; }

}  // namespace dens
}  // namespace qx
