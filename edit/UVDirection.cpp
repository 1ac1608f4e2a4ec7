#include "UVDirection.h"

namespace qx {

// These arrive with their own work; until then they change nothing and
// answer success.
namespace uv {
int ResetRelative() { return 0; }
int ResetLinear() { return 0; }
}  // namespace uv

namespace dir {
int Rotate(int) { return 0; }
int Flip(AIMeshAxis) { return 0; }
}  // namespace dir

}  // namespace qx
