// What a mesh built from a path takes from it: its segments, its place in
// the document, and the colour and opacity of its nodes.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include <vector>

#include "ColorOpacity.h"

// One third as the host's single-precision real: handles placed a third of
// the way along a piece.
constexpr AIReal kOneThirdReal = AIReal(0.3333333432674408);

// The colour of nodes that cannot take one from a path: three-colour grey
// 0.8 in single precision.
HostColor ZF_DefaultNodeColor();

// The path's paint as a node colour when CColorOpacity::sm_bUseColor is set:
// its stroke colour when stroked, else its fill colour when filled (or fill
// first when strokeFirst is 0), else the default. With the flag off, or a
// paint of a kind nodes cannot hold, the default. A failed style read is
// thrown as the host's code.
HostColor ZF_PathNodeColor(ArtObject* path, int strokeFirst);

// The record a path gives its nodes: ZF_PathNodeColor and the path's opacity.
CColorOpacity ZF_PathNodeRecord(ArtObject* path, int strokeFirst);

// Writes the record into node (i, j): the colour always, the opacity when
// CColorOpacity::sm_bUseOpacity or sm_bUseAll is set. A failing step is
// thrown as the host's code.
void ZF_WriteNodeRecord(ArtObject* mesh, ai::int32 i, ai::int32 j, const CColorOpacity& record);

// Every segment of the path; a count below `least` anchors or a failed read
// is thrown as the host's code.
std::vector<AIPathSegment> ZF_ReadPathSegments(ArtObject* path, int least);

// The art a mesh made from the path is placed directly above: the compound
// path the path belongs to, else the path itself. A failed query is thrown.
ArtObject* ZF_MeshPlaceReference(ArtObject* path);
