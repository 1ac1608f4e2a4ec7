// Diagnostic overlays: paths along the grid lines, the axes and the corner nodes.
#pragma once

// Paths along the selected grid lines.
int MakeMeshGrid(int breakAtNodes, int breakAfterEachSegment);
// 0 axes and corner nodes, 1 corner nodes, 2 axes.
int MakeMeshCornerNodesAndCoords(int mode);
