// Splitting meshes along a marked grid line, or bridging a one-cell-wide
// mesh with a new grid line through two selected vertices.
#pragma once

#include "../sdk/AITypes.h"

// Splits or bridges each selected mesh. 0, or 1 when the work on a mesh
// failed (that mesh is then as it was) or the selection could not be read.
int MeshCutter();
// 0 when the selected non-corner side nodes mark exactly one grid line: its
// index in *cutI (a line of constant i) or *cutJ (constant j), the other 0.
// 1 otherwise, nothing written.
int GetCutPos(ArtObject* mesh, int* cutI, int* cutJ);
// On a mesh one cell wide, a new grid line across the first cell whose two
// long sides each hold a selected vertex between their nodes, through those
// two vertices; both sides keep their shape. 0 when the line was inserted,
// 1 otherwise (the mesh then as it was). After a failure half-way a copy
// made beforehand stands in the mesh's place, and *mesh names it.
int BridgeTool(ArtObject** mesh);
