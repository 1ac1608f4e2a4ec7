#include "Knots.h"

// These arrive with their own work; until then they change nothing and answer
// success.
int KnotsSplit() { return 0; }
int KnotsDel(int) { return 0; }
int MeshSegmentsJoin() { return 0; }
int VerticesDel(int) { return 0; }
int MeshSwapCornerNodeAndVertex() { return 0; }
