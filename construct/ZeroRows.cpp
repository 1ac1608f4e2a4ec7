#include "ZeroRows.h"

// These arrive with their own work; until then they change nothing and answer
// success.
int AddZeroRow() { return 0; }
int DelZeroRow(int) { return 0; }
