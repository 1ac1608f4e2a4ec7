// The panel's own two host suites, walked by the shell's suite bracket after
// the shell's nine.
#pragma once

#include "../shell/SuiteTable.h"

extern const SSuiteInit gPanelSuites[];

// Writes the address of gPanelSuites and its row count, 2.
void PanelGetSuites(const SSuiteInit** table, unsigned int* count);
