// Copying a rectangular part of one mesh into another under an index mapping.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "../sdk/AITypes.h"

// How a part (i, j from 0) lies in one mesh. The identity of an I x J mesh
// is {0, 0, 0, 1, 0, 0, I, J}.
struct ZS_RestoreMeshData {
    ai::int32 i0;       // mesh node index in I of part index (0, 0)
    ai::int32 j0;       // mesh node index in J of part index (0, 0)
    ai::int32 axisOfI;  // mesh axis the part's i runs along: 0 I, 1 J
    ai::int32 axisOfJ;  // mesh axis the part's j runs along
    ai::int32 senseI;   // 1 when the part's i runs towards lower mesh indices
    ai::int32 senseJ;   // the same for j
    ai::int32 sizeI;    // extent in cells along the mesh's own I
    ai::int32 sizeJ;    // extent in cells along the mesh's own J
};

// A new mesh directly above `art` holding nodes i0..i1 x j0..j1 of it, with
// their chains, colours, smooth flags and selection, and the opacity and
// blending mode of `art`. 0, or 1 when the range is refused or the copy
// failed: nothing is left in the document then and *part is not written.
int MakeMeshPart(ArtObject* art, ArtObject** part, int i0, int i1, int j0, int j1);

// Copies part node (i, j) of `from` under fromMap to part node (i, j) of `to`
// under toMap, with the chains between nodes; the part's extent is toMap's
// (its sizes swapped when its i runs along the mesh's J). 0, or 1 when a
// record is refused (nothing copied: an axis or sense that is not 0 or 1, both
// axes alike, a negative size, or a part node that would lie outside either
// mesh) or the copy failed (`to` is then as far as it got).
int RestoreMeshPart(ArtObject* from, ArtObject* to, ZS_RestoreMeshData* fromMap,
                    ZS_RestoreMeshData* toMap);

// The host's code of asking for the vertex at part node (i, j) under `map`.
ASErr GetNodeCorr(ArtObject* art, int i, int j, _AIMeshVertexIterator** vertex,
                  ZS_RestoreMeshData* map);

// Gives the chain that leaves target node `to` by its segment `toSegment` the
// shape of the chain that leaves source node `from` by `fromSegment`, up to
// the next node: the target segment (one plain segment up to its next node)
// is cut into as many segments as the source chain has, and each gets the
// source piece's knots and every Bezier point, so anchors, controls and the
// vertices at both ends land where the source has them. Each vertex between
// the nodes gets the source vertex's colour, opacity and both smooth flags;
// the nodes' own flags and colours are the caller's. 0, or the code of the
// first host step that failed (the target chain is then as far as it got).
ASErr ZF_MeshChainCopy(_AIMeshVertexIterator* to, ai::int32 toSegment,
                       _AIMeshVertexIterator* from, ai::int32 fromSegment);

// The mesh node (mi, mj) of part node (i, j) under `map`: the rule that
// every transfer follows, for callers that plan where a part's corners land.
void ZF_PartNodeOf(const ZS_RestoreMeshData& map, long long i, long long j, long long& mi,
                   long long& mj);
