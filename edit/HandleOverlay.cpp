#include "HandleOverlay.h"

// Arrives with its own work; until then it changes nothing and answers success.
int MakeMeshDotsGroup() { return 0; }
