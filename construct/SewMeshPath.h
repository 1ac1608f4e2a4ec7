// Growing a mesh by one row of cells laid along a path.
#pragma once

#include "../sdk/AITypes.h"

// Grows the one selected mesh by a row along the side nearest the selected
// path and lays the new outer side along the path (reverse: the path the
// other way round; changeSide: the outer side's cross handles turned over).
// With two or more paths and no mesh, sews the first two paths instead. The
// mesh and the path are replaced only when the grown mesh is complete.
// 0, or 1 when a step failed (the document then as before).
int AddRowFromPath(long reverse, int changeSide);

// Readies `copy`, a duplicate of a mesh, for _CopyMeshIntoGrownMesh: the
// chains across side `side` made plain, a grid line inserted half a cell
// inside that side, and the new line's own segments made plain; with
// plainSide the side's own segments too (a side that keeps its shape leaves
// them). A failing step is thrown (the copy is then as far as it got).
void PrepareGrownCopy(ArtObject* copy, int side, int plainSide);

// Writes `old` into `grown`, a copy of it with one more grid line half a
// cell inside side `side` (0 j = 0, 1 i = I, 2 j = J, 3 i = 0), whose chains
// across and along that line are plain single cubics: the cells behind the
// new line take the old geometry back, and the new line becomes an exact
// copy of the old side with its colours, opacities and smooth flags, so that
// the row between it and the outer side has zero width. With zeroRow the two
// handles spanning the new row are retracted. 0; 1 when the sizes do not
// fit the side (nothing written); the host's code of a failing step (grown
// is then as far as it got).
int _CopyMeshIntoGrownMesh(ArtObject* grown, ArtObject* old, int side, int zeroRow);

// Paints the side line (any other side value: every node) with the path's
// colour, stroke first, and opacity under the colour flags. 0, or the host's
// code of a failing step.
int _SetRowColorFromPath(ArtObject* mesh, ArtObject* path, int side);
