// Diagnostic overlay of the selected mesh points with their handles, their
// segments' own controls and the knots, as a tree of groups named
// "MeshPoints" directly above each selected mesh.
#pragma once

#include "../sdk/AITypes.h"

// A dot per selected point, a dot and a line per handle, and the true
// controls and knots when a selected segment has knots.
int MakeMeshDotsGroup();
// One mesh: 0 when done, 1 when it stopped (nothing of its overlay is left
// in the document then).
int _MakeMeshDotsGroup(ArtObject* mesh);
