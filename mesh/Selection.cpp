#include "Selection.h"

namespace qx {
namespace sel {

// The selection operations arrive with their own work; until then they
// change nothing.
int Nodes(long) { return 0; }
int Full(bool) { return 0; }
int Perim(long, long, long) { return 0; }
int Cross(long, long, long) { return 0; }
int Shift(long, long) { return 0; }

}  // namespace sel
}  // namespace qx
