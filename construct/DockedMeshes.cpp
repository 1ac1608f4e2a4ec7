#include "DockedMeshes.h"

// Arrives with its own work; until then it changes nothing and answers success.
int MeshAddMany(int) { return 0; }
