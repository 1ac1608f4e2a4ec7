#include "ColorMove.h"

namespace qx {
namespace color {

// These arrive with their own work; until then they change nothing and answer
// success.
int Shift(AIMeshAxis, AIMeshAxisSense) { return 0; }
int Flip(AIMeshAxis) { return 0; }
int Rotate(long) { return 0; }
int Copy(int, int) { return 0; }
int Spread(AIMeshAxis, AIMeshAxisSense) { return 0; }
int Pattern(int, int) { return 0; }

}  // namespace color
}  // namespace qx
