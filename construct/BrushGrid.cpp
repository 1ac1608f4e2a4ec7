#include "BrushGrid.h"

// These arrive with their own work; until then they change nothing and answer
// success.
int MakeMeshGridForBrush(int) { return 0; }
int MakeMeshFromBrushGrid(int) { return 0; }
