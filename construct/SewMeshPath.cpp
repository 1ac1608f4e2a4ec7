#include "SewMeshPath.h"

// Arrives with its own work; until then it changes nothing and answers success.
int AddRowFromPath(long, int) { return 0; }
