// Laying a run of mesh nodes along a selected path.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace align {

// Lays the run of selected nodes of the one selected mesh along the one
// selected path, which is used up: reverse puts the path's first anchor at
// the other end of the run, withHandles sets the cross handles, changeSide
// turns them over afterwards. 0 when laid, or when the selection is not
// one path and one mesh; 1 when it stopped, the mesh and path as they were.
int NodesSpreadAlongPath(long reverse, long withHandles, int changeSide);

// Lays the whole mesh side from corner fromCorner to the adjacent corner
// toCorner (0 (0,0), 1 (I,0), 2 (I,J), 3 (0,J)) along the path, starting at
// toCorner when flip is 1. flip equal to noFlip does nothing and answers 1.
// The worker's answer otherwise.
int _NodesSpreadAlongPathForAddRowFromPath(ArtObject* mesh, ArtObject* path, long reverse,
                                           int fromCorner, int toCorner, int flip, int noFlip);

// The worker: the run of `count` nodes along I on the line j = fixJ (dirI
// +1 starts at i0, -1 at i1) or along J on the line i = fixI (dirJ), inside
// the box i0..i1 x j0..j1. Everything it needs is read and checked before
// the first change; 0, or 1 when it stopped (then, unless a host call failed
// in the middle of the work, nothing has changed). The path is not changed.
int _NodesSpreadAlongPath(ArtObject* mesh, ArtObject* path, long reverse, long withHandles,
                          int i0, int i1, int j0, int j1, int dirI, int dirJ, int fixI, int fixJ,
                          int count);

// 1 when the vertex's J direction is turned clockwise from its I direction
// (the angle from I to J, wrapped into (-pi, pi], is negative), else 0.
int _IsVertexJClockwiseFromI(_AIMeshVertexIterator* vertex);

}  // namespace align
}  // namespace qx
