// Copying a rectangular part of one mesh into another under an index mapping.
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

// A new mesh directly above `art` holding nodes i0..i1 x j0..j1 of it. 0, or
// 1 when the range is refused (nothing made, *part untouched).
int MakeMeshPart(ArtObject* art, ArtObject** part, int i0, int i1, int j0, int j1);

// Copies part node (i, j) of `from` under fromMap to part node (i, j) of `to`
// under toMap, with the chains between nodes. 0, or 1 when it failed.
int RestoreMeshPart(ArtObject* from, ArtObject* to, ZS_RestoreMeshData* fromMap,
                    ZS_RestoreMeshData* toMap);

// The host's code of asking for the vertex at part node (i, j) under `map`.
ASErr GetNodeCorr(ArtObject* art, int i, int j, _AIMeshVertexIterator** vertex,
                  ZS_RestoreMeshData* map);
