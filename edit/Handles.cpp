#include "Handles.h"

namespace qx {
namespace handles {

// These arrive with their own work; until then they change nothing and answer
// success.
int SmoothNodes(int, int, int) { return 0; }
int Nodes13or0(int, int, int, int) { return 0; }
int Angle90Deg(int, int) { return 0; }

}  // namespace handles
}  // namespace qx
