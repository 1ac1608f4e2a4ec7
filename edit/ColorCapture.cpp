#include "ColorCapture.h"

namespace qx {
namespace color {

// These arrive with their own work; until then they change nothing and answer
// success.
int CatchFromRaster(int) { return 0; }
int CatchFromMeshSurface(int) { return 0; }

}  // namespace color
}  // namespace qx
