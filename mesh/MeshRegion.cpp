#include "MeshRegion.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "MeshLine.h"
#include "Suites.h"

using namespace qx::s;

namespace {

// The box grown one point at a time; it starts inverted, {I, 0, J, 0}.
struct Box {
    ai::int32 i0, i1, j0, j1;
    void TakeI(ai::int32 i) {
        i0 = std::min(i0, i);
        i1 = std::max(i1, i);
    }
    void TakeJ(ai::int32 j) {
        j0 = std::min(j0, j);
        j1 = std::max(j1, j);
    }
};

}  // namespace

int CMeshRegion::GetMeshReg(ArtObject* mesh) {
    try {
        CSelectionHold selection;
        selection.Get(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        Box box{cellsI, 0, cellsJ, 0};
        if (sMeshSelection->IsFull(selection.s)) {
            box = Box{0, cellsI, 0, cellsJ};
        } else {
            for (ai::int32 i = 0; i <= cellsI; ++i) {
                for (ai::int32 j = 0; j <= cellsJ; ++j) {
                    CVertexHold node;
                    if (ASErr e = sMesh->GetNode(mesh, i, j, &node.v)) throw e;
                    if (sMeshSelection->ContainsVertex(selection.s, node.v)) {
                        box.TakeI(i);
                        box.TakeJ(j);
                    }
                }
            }
        }
        i0 = box.i0;
        i1 = box.i1;
        j0 = box.j0;
        j1 = box.j1;
    } catch (...) {
        return 1;
    }
    return 0;
}

int CMeshRegion::GetMeshRegIncVert(ArtObject* mesh, int nodesOnly, int* iLineFlags,
                                   int* jLineFlags) {
    try {
        CSelectionHold selection;
        selection.Get(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        ReadMeshSize(mesh, cellsI, cellsJ);
        // Kept apart until the walk is complete: a failed call writes nothing.
        std::vector<int> iFlags(cellsI + 1, 0), jFlags(cellsJ + 1, 0);
        Box box{cellsI, 0, cellsJ, 0};
        if (sMeshSelection->IsFull(selection.s)) {
            box = Box{0, cellsI, 0, cellsJ};
            std::fill(iFlags.begin(), iFlags.end(), 1);
            std::fill(jFlags.begin(), jFlags.end(), 1);
        } else {
            // One whole line, of constant index `line` (j when it runs along
            // I, i when along J), whose last node has index `last` along it;
            // k is the index of the node at or last before the current
            // vertex. The walk starts on a node; a line that does not end on
            // its last node was not read whole.
            auto readLine = [&](bool alongI, ai::int32 line, ai::int32 last) {
                std::vector<int>& ownFlags = alongI ? jFlags : iFlags;  // the entry of this line
                auto takeNode = [&](ai::int32 along) {
                    const ai::int32 i = alongI ? along : line, j = alongI ? line : along;
                    box.TakeI(i);
                    box.TakeJ(j);
                    return std::make_pair(i, j);
                };
                ai::int32 k = -1;
                auto visit = [&](AIMeshVertexIterator v) {
                    const bool node = k < 0 || sMeshVertexIterator->IsNode(v);
                    if (node && ++k > last) throw ASErr(kCantHappenErr);
                    if (!sMeshSelection->ContainsVertex(selection.s, v)) return;
                    if (node) {
                        const auto at = takeNode(k);
                        iFlags[at.first] = jFlags[at.second] = 1;
                    } else if (!nodesOnly) {
                        // Between nodes k and k + 1: both count, only this line is marked.
                        if (k >= last) throw ASErr(kCantHappenErr);
                        takeNode(k);
                        takeNode(k + 1);
                        ownFlags[line] = 1;
                    }
                };
                const bool whole = alongI ? ZF_MeshLineWalk(mesh, 0, line, last, line, visit)
                                          : ZF_MeshLineWalk(mesh, line, 0, line, last, visit);
                if (!whole || k != last) throw ASErr(kCantHappenErr);
            };
            for (ai::int32 i = 0; i <= cellsI; ++i) readLine(false, i, cellsJ);
            for (ai::int32 j = 0; j <= cellsJ; ++j) readLine(true, j, cellsI);
        }
        i0 = box.i0;
        i1 = box.i1;
        j0 = box.j0;
        j1 = box.j1;
        for (ai::int32 i = 0; i <= cellsI; ++i)
            if (iLineFlags && iFlags[i]) iLineFlags[i] = 1;
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            if (jLineFlags && jFlags[j]) jLineFlags[j] = 1;
    } catch (...) {
        return 1;
    }
    return 0;
}
