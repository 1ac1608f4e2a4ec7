/*
 * Lists the panel's two host suites, at version 1 on the CS6 build and 2 otherwise, and reports
 * the table and its length.
 */
#include "PanelSuites.h"

#include "../shell/Shell.h"

const SSuiteInit gPanelSuites[] = {
    {kAIPanelSuite, QX_BUILD == QX_BUILD_CS6 ? 1 : 2, &sAIPanel},
    {kAIUIThemeSuite, QX_BUILD == QX_BUILD_CS6 ? 1 : 2, &sAIUITheme},
};

void PanelGetSuites(const SSuiteInit** table, unsigned int* count) {
    if (table) *table = gPanelSuites;
    if (count) *count = sizeof(gPanelSuites) / sizeof(gPanelSuites[0]);
}
