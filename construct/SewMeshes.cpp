#include "SewMeshes.h"

// Arrives with its own work; until then it changes nothing and answers success.
int MeshAddTwo(int, int, int) { return 0; }
