// Adding and deleting zero-width rows at mesh sides.
#pragma once

int AddZeroRow();
// The last MakeMeshPart's result, 0 when none ran.
int DelZeroRow(int any);
