// Aligning selected nodes, and turning the handles of a line through 180 degrees.
#pragma once

namespace qx {
namespace align {

// Coord 1 vertical, 0 horizontal; mode 0 centre, 1 upper/right, 2 lower/left.
int NodesAlign(long coord, long mode);
// Reflects the cross handles of a one-line selection.
int Turn180();

}  // namespace align
}  // namespace qx
