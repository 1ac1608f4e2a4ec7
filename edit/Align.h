// Aligning selected nodes, and turning the handles of a line through 180 degrees.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace align {

// Moves every selected point of every selected mesh onto one line: coord 1
// gives them one vertical coordinate, 0 one horizontal; mode 0 the middle of
// the extremes, 1 the upper/right extreme, 2 the lower/left one. 0, or 1
// when it stopped (no mesh selected, or a host failure, after which no
// point of any mesh has moved).
int NodesAlign(long coord, long mode);
// Sets the chosen coordinate of every selected vertex of one mesh to
// `value`, its handles moving with it. 0; a host failure is thrown after
// the mesh's points and handles are written back.
int _NodesAlign(ArtObject* mesh, long coord, double value);

// Reflects, through each selected node, the handles that leave the line
// the selected nodes lie on, on every selected mesh whose selected nodes
// lie on one grid line. 0.
int Turn180();
// Turn180's work on one mesh: nothing when its selected nodes do not lie on
// one grid line; a failing host call is thrown as the host's code, after
// the handles turned so far are written back.
void Turn180OnMesh(ArtObject* mesh);
// Reflects the handles of every selected node of one mesh through the
// node: only the I ones (doI alone), only the J ones (doJ alone), or all.
// 0, or 1 when a host failure ended it (the handles written back).
int _Nodes180(ArtObject* mesh, long doI, long doJ);

}  // namespace align
}  // namespace qx
