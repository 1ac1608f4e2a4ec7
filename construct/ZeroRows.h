// Adding and deleting zero-width rows at mesh sides.
#pragma once

#include "../sdk/AITypes.h"

// 1 when the row of cells along `side` (0 j = 0, 1 i = I, 2 j = J, 3 i = 0)
// has zero width: every cross chain from the side's nodes inwards to the
// next line is shorter than 1e-7. 0 when it is not, or when the test could
// not be made (a failed host step, a side number that names no side).
int IsSideHas0Row(ArtObject* mesh, int side);
// The same test for work that changes the mesh by its answer: a test that
// could not be made is thrown, so that the mesh is left alone.
bool ZF_SideIsZeroRow(ArtObject* mesh, int side);
// The older test: 1 when every node of the side lies exactly on the node one
// line inwards; 1 for a side number that names no side. Unused.
int IsSideHas0Row_old(ArtObject* mesh, int side);

int AddZeroRow();
// The last MakeMeshPart's result, 0 when none ran, 1 when a mesh failed.
int DelZeroRow(int any);
