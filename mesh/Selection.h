// Changing which points of the selected meshes are selected.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace sel {

// 0 keep selected nodes only, 1 keep selected other vertices only, 2 invert.
int Nodes(long mode);
// Selects every point inside the box of each mesh's selection.
int Full(bool nodesOnly);
// The same on one mesh: 0, or 1 when it failed (the mesh is unchanged when
// its selection or the box could not be had).
int _Full(ArtObject* mesh, bool nodesOnly);
// Selects the border of the box: lines along I (alongI), along J (alongJ).
int Perim(long alongI, long alongJ, long nodesOnly);
// Selects whole grid lines through the selected points.
int Cross(long alongI, long alongJ, long nodesOnly);
// Shifts the node selection by one node; di, dj each 1, -1 or 0.
int Shift(long di, long dj);

}  // namespace sel
}  // namespace qx
