#include "Split.h"

// Arrives with its own work; until then it changes nothing and answers success.
int MeshCutter() { return 0; }
