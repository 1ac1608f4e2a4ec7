#include "SpreadAlongPath.h"

namespace qx {
namespace align {

// Arrives with its own work; until then it changes nothing and answers success.
int NodesSpreadAlongPath(long, long, int) { return 0; }

}  // namespace align
}  // namespace qx
