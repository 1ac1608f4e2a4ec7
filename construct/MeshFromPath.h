// A one-cell mesh from each selected path.
#pragma once

// The last worker's result, 0 when there was no path.
int MakeMeshFromPath(int nodesOpacity);
