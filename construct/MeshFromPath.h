// A one-cell mesh from each selected path.
#pragma once

#include "../sdk/AITypes.h"

// Replaces each selected path that qualifies by a one-cell mesh on its four
// sharpest selected anchors (nodesOpacity: the nodes take the path's
// opacity, else the mesh does). The last worker's result, 0 when there was
// no path.
int MakeMeshFromPath(int nodesOpacity);

// Builds the mesh for *path directly above it (above its compound path when
// it belongs to one) and selects it; the caller disposes of the path. 0 when
// the mesh was made; 1 when the path does not qualify or a step failed (no
// mesh is left then and the path is as it was).
int _MakeMeshFromPath(ArtObject** path, int nodesOpacity);
