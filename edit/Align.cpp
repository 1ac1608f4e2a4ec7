#include "Align.h"

namespace qx {
namespace align {

// These arrive with their own work; until then they change nothing and answer
// success.
int NodesAlign(long, long) { return 0; }
int Turn180() { return 0; }

}  // namespace align
}  // namespace qx
