#include "SewPaths.h"

// Arrives with its own work; until then it changes nothing and answers success.
int SewPathesNew() { return 0; }
