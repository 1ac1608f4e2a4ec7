// Sewing the two topmost selected meshes into one.
#pragma once

// 0 when the new mesh was made.
int MeshAddTwo(int reverseOrder, int secondPair, int addRow);
