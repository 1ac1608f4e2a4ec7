// The node-index box around what is selected in one mesh.
#pragma once

#include "../sdk/AITypes.h"

class CMeshRegion {
public:
    // Inclusive node indices; a successful call writes all four, a failed one
    // none. Nothing selected gives the inverted box {I, 0, J, 0}.
    ai::int32 i0 = 0;
    ai::int32 i1 = 0;
    ai::int32 j0 = 0;
    ai::int32 j1 = 0;

    // Nodes only. 0, or 1 when a host failure was caught.
    int GetMeshReg(ArtObject* mesh);
    // Also takes in selected vertices between nodes (unless nodesOnly) and
    // sets the entries of the lines that hold selected points (the caller
    // zeroes them; either may be null). The same results.
    int GetMeshRegIncVert(ArtObject* mesh, int nodesOnly, int* iLineFlags, int* jLineFlags);
};
