#include "MeshFromPath.h"

// Arrives with its own work; until then it changes nothing and answers success.
int MakeMeshFromPath(int) { return 0; }
