// Small helpers the operations share: new marks, path handles and corner
// flags, smooth flags of mesh points, and the selected sides of a mesh.
// They use the operations' suites (qx::s), so they run inside a command.
#pragma once

#include "../sdk/AITypes.h"

// Gives `to` the opacity and blending mode of `from`, so that art made in
// place of another looks through as it did. A refused write is thrown as the
// host's code.
void ZF_TakeOpacityAndBlending(ArtObject* to, ArtObject* from);

// Sets the art's pixel-perfect flag; the host's code.
ASErr ZF_SetPixelPerfect(ArtObject** art, int on);

// Wherever two neighbouring anchors both have their facing handles retracted,
// puts each handle one third of the way towards the other anchor. `closed`
// treats the closing pair (last anchor, anchor 0) the same way.
void ZF_AIPathSegment_0h_to_0p33h(AIPathSegment* segments, int count, int closed);

// Writes each anchor's corner flag: 0 where its two handles point the same
// way (within 2^-16 rad), 1 elsewhere.
void ZF_AIPathSegment_check_smooth(AIPathSegment* segments, int count);

// Lays an open path along a mesh segment: its anchors become the segment's
// end vertices and knots, its handles the controls, facing handles that are
// both retracted coming in at one third. With `reversed` the path's last
// anchor goes to the segment's start. 0, or 1 when the path has fewer than
// two anchors or a step failed (the segment may then hold part of it).
int ZF_PathIntoMeshSegment(ArtObject* path, _AIMeshSegmentIterator* segment, int reversed);

// Sets the smooth flag of the vertex's I+ segment (doI) and J+ segment (doJ)
// from whether the pair's handles point the same way (within 1.5e-4 rad).
// A pair with a missing direction keeps its flag. Returns 0, or the host's
// code when a call failed: the work stops there, so a construction can tell
// a finished mesh from one whose flags were left half set.
int ZF_MeshVertex_CheckSmooth(_AIMeshVertexIterator* vertex, int doI, int doJ);

// The same for both pairs of every node of the mesh; 0, or the code of the
// first failed call: a size or node the host will not hand out ends the walk
// with the host's code too, since the flags are then left unset.
int ZF_MeshNodes_CheckSmooth(ArtObject* mesh);

// sides[s] = 1 when side s holds a selected vertex strictly between its two
// corners (or, on a one-cell side, both corners are selected); nodes[k] = 1
// when corner node k is selected. Either pointer may be null. 0, or 1 when it
// failed (nothing written then).
int ZF_GetSelSidesAndNodes(ArtObject* mesh, int* sides, int* nodes);

// Node k of side `side` (0 j = 0, 1 i = I, 2 j = J, any other i = 0) of a
// mesh of cellsI x cellsJ cells, counted in increasing index along the side.
inline void ZF_SideNode(int side, ai::int32 cellsI, ai::int32 cellsJ, ai::int32 k, ai::int32& i,
                        ai::int32& j) {
    switch (side) {
        case 0: i = k, j = 0; break;
        case 1: i = cellsI, j = k; break;
        case 2: i = k, j = cellsJ; break;
        default: i = 0, j = k; break;
    }
}
