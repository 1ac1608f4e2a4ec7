// Laying a run of mesh nodes along a selected path.
#pragma once

namespace qx {
namespace align {

int NodesSpreadAlongPath(long reverse, long withHandles, int changeSide);

}  // namespace align
}  // namespace qx
