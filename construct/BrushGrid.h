// The brush mesh grid: a mesh as plain paths, and back.
#pragma once

// Keep 0 disposes of the mesh.
int MakeMeshGridForBrush(int keep);
// Keep 0 disposes of the grid.
int MakeMeshFromBrushGrid(int keep);
