// Knots and vertices of mesh segments, and moving a corner node. None of
// these moves the mesh's outline: they change what the anchors on its grid
// lines are.
#pragma once

#include "../sdk/AITypes.h"

// Turns the first knot of every segment whose two ends are selected (every
// knot when the whole mesh is selected) into a vertex. Returns 0.
int KnotsSplit();
// Deletes the knots of those segments; keepHandles keeps the segment's two
// end controls, otherwise the host's deletion places them. Returns 0.
int KnotsDel(int keepHandles);
// Turns every selected vertex between nodes into a knot. Returns 0.
int MeshSegmentsJoin();
// Deletes the selected vertices between nodes; `correct` makes each run of
// them one cubic that keeps the controls of the anchors around it. Returns 0.
int VerticesDel(int correct);
// Moves the selected corner node onto the selected vertex of one of its two
// sides; the outline, the other anchors and every colour stay. 0, or 1 when
// the selection does not allow it or it failed (a copy made before the work
// then takes the mesh's place, as it was).
int MeshSwapCornerNodeAndVertex();

// The workers, one mesh each: 0, or 1 when a failure was caught. They change
// the mesh itself; a failure after the first change puts a copy made before
// it in the mesh's place, as the mesh was.
int _KnotsDel(ArtObject* mesh, int keepHandles);
int _KnotsSplit(ArtObject* mesh);
int _VerticesDel(ArtObject* mesh);
int _VerticesDelCorr(ArtObject* mesh);

// Makes the segment one cubic between its end anchors that keeps both end
// controls. Returns 0; a failed host step is thrown as its code.
int __SegControlsToPoints(_AIMeshSegmentIterator* segment);
