// Knots and vertices of mesh segments, and moving a corner node.
#pragma once

// Knots become vertices.
int KnotsSplit();
// Deletes knots; keepHandles corrects the handles.
int KnotsDel(int keepHandles);
// Vertices become knots.
int MeshSegmentsJoin();
// Deletes vertices; correct corrects the handles.
int VerticesDel(int correct);
// Moves a corner node onto a selected vertex of its side.
int MeshSwapCornerNodeAndVertex();
