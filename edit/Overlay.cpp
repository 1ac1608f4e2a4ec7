#include "Overlay.h"

// These arrive with their own work; until then they change nothing and answer
// success.
int MakeMeshGrid(int, int) { return 0; }
int MakeMeshCornerNodesAndCoords(int) { return 0; }
