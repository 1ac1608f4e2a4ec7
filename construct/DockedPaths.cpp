#include "DockedPaths.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/PointIndex.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"

using namespace qx::s;

namespace {

// Two path ends within this distance meet.
const AIReal kEndTolerance = AIReal(0.5);

// The node colour of the new mesh: three-colour grey of single-precision 0.8.
const AIReal kGrey = static_cast<float>(0.8);

// Codes of this builder beyond those of its steps.
const int kUnreadablePath = 30;  // a path's closed flag or anchors could not be read
const int kMeshNotBuilt = 60;    // the host's grid did not take the paths one for one

// Bounds of the walks up and through the art tree.
const int kMostGroupDepth = 4096;
const int kMostGroupChildren = 1 << 24;

// For a path whose two ends are one node, the answer is that same node.
CPANode* OtherEnd(const CPAPath* p, const CPANode* n) { return p->start == n ? p->end : p->start; }

// A directed path leaves n when it runs away from n in its direction.
bool Leaves(const CPAPath* p, const CPANode* n) {
    // reversed 0 means the path runs from start to end, and reversed 1 from end to start.
    return p->dir != 0 && ((!p->reversed && p->start == n) || (p->reversed && p->end == n));
}

// A loop, whose far end is n itself, never counts as arriving.
bool Arrives(const CPAPath* p, const CPANode* n) { return Leaves(p, OtherEnd(p, n)) && OtherEnd(p, n) != n; }

// The first path of n's list with direction `dir` that leaves n; null for none.
CPAPath* Leaving(const CPANode* n, int dir) {
    if (!n) return nullptr;
    for (CPAPath* p : n->paths)
        if (p->dir == dir && Leaves(p, n)) return p;
    return nullptr;
}

// The node reached from n by its leaving path of direction `dir`; null for none.
CPANode* Next(const CPANode* n, int dir) {
    const CPAPath* p = Leaving(n, dir);
    return p ? OtherEnd(p, n) : nullptr;
}

int Undirected(const CPANode* n) {
    int k = 0;
    for (const CPAPath* p : n->paths) k += p->dir == 0;
    return k;
}

CPAPath* FirstUndirected(const CPANode* n) {
    for (CPAPath* p : n->paths)
        if (p->dir == 0) return p;
    return nullptr;
}

// Whether the first path of n's list with direction `dir` arrives at n.
bool FirstOfDirArrives(const CPANode* n, int dir) {
    for (const CPAPath* p : n->paths)
        if (p->dir == dir) return Arrives(p, n);
    return false;
}

void Direct(CPAPath* p, const CPANode* from, int dir, int base) {
    p->dir = dir;
    // base 0 makes the path run away from `from` and base 1 makes it run towards it; a path
    // starting at from gets reversed = base.
    p->reversed = p->start == from ? base : 1 - base;
}

}  // namespace

CManyPathesToMesh::CManyPathesToMesh()
    : pathCount(0), result(nullptr), cells(0), cellsI(0), cellsJ(0), corners(0), sides(0), inners(0),
      cornerLinks(0), usedCount(0) {}

// Frees every path and node record it made; the art objects those records refer to are not
// disposed of here.
CManyPathesToMesh::~CManyPathesToMesh() {
    for (CPAPath* p : paths) delete p;
    for (CPANode* n : nodes) delete n;
}

void CManyPathesToMesh::Destoy() {}

void CManyPathesToMesh::Init(ArtObject** arts, int count, ArtObject** resultSlot) {
    pathCount = count;
    result = resultSlot;
    cells = corners = sides = inners = cornerLinks = 0;
    for (int k = 0; arts && k < count; ++k) {
        AIBoolean closed = 0;
        ai::int16 anchors = 0;
        if (sPath->GetPathClosed(arts[k], &closed) != kNoErr ||
            sPath->GetPathSegmentCount(arts[k], &anchors) != kNoErr) {
            // A failed read is remembered, and Go then stops with kUnreadablePath before any other
            // step runs.
            readFailed_ = 1;
            continue;
        }
        if (closed || anchors < 1) continue;  // not part of the set; left as it is
        paths.push_back(new CPAPath{1, arts[k], nullptr, nullptr, 0, 0});
    }
    // usedCount starts as the number of kept paths and is recounted once loose paths are set
    // aside.
    usedCount = int(paths.size());
}

int CManyPathesToMesh::FillPoints() {
    CPointIndex places(kEndTolerance);  // in step with `nodes`
    for (CPAPath* p : paths) {
        ai::int16 anchors = 0;
        AIPathSegment first{}, last{};
        // Only the first and last anchors are read, since they are the path's two ends.
        if (sPath->GetPathSegmentCount(p->path, &anchors) != kNoErr || anchors < 1 ||
            sPath->GetPathSegments(p->path, 0, 1, &first) != kNoErr ||
            sPath->GetPathSegments(p->path, ai::int16(anchors - 1), 1, &last) != kNoErr)
            return kUnreadablePath;
        for (int end = 0; end < 2; ++end) {
            const AIRealPoint& at = end ? last.p : first.p;
            const int found = places.Find(at);
            // Find's index points straight into nodes because places and nodes are appended
            // together.
            CPANode* node = found >= 0 ? nodes[size_t(found)] : nullptr;
            if (!node) {
                node = new CPANode{0, at, {}, -1, -1};
                nodes.push_back(node);
                places.Add(at);
            }
            // A path whose two ends lie within tolerance of each other gets the same node for both
            // ends and is listed there twice; FindUnusedPathesAndNodes then drops it.
            node->paths.push_back(p);
            (end ? p->end : p->start) = node;
        }
    }
    return 0;
}

int CManyPathesToMesh::FindUnusedPathesAndNodes() {
    for (CPAPath* p : paths) {
        // A path with an end that no other path touches, or with both ends at one node, cannot be
        // a mesh segment. Its links are cleared before the node lists are pruned.
        if (p->start->paths.size() == 1 || p->end->paths.size() == 1 || p->start == p->end) {
            p->start = p->end = nullptr;
            p->used = 0;
        }
    }
    for (CPANode* n : nodes)
        n->paths.erase(std::remove_if(n->paths.begin(), n->paths.end(), [](CPAPath* p) { return !p->used; }),
                       n->paths.end());
    // Nodes left with no path are freed as they are removed, so no node record outlives its list.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [](CPANode* n) {
                                   if (!n->paths.empty()) return false;
                                   delete n;
                                   return true;
                               }),
                nodes.end());
    usedCount = 0;
    for (const CPAPath* p : paths) usedCount += p->used;
    return 0;
}

int CManyPathesToMesh::DeleteUnused() {
    // The art of each set-aside path is disposed of before its record is freed.
    for (size_t k = paths.size(); k-- > 0;)
        if (!paths[k]->used) sArt->DisposeArt(paths[k]->path);
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](CPAPath* p) {
                                   if (p->used) return false;
                                   delete p;
                                   return true;
                               }),
                paths.end());
    return 0;
}

int CManyPathesToMesh::Check() {
    corners = sides = inners = 0;
    // Degree 2 is a corner, 3 a node on an outer side, and 4 an inner node; any other degree
    // fails.
    for (const CPANode* n : nodes) {
        switch (n->paths.size()) {
        case 2: ++corners; break;
        case 3: ++sides; break;
        case 4: ++inners; break;
        default: return 1;
        }
    }
    if (corners != 4) return 2;
    if (sides % 2) return 3;
    const int b = inners + usedCount - 1;
    if (b % 3) return 5;
    cells = b / 3;
    if (cells != usedCount - int(nodes.size()) + 1) return 6;
    cornerLinks = 0;
    // cornerLinks counts paths that join two corners. It is 0 for a grid of at least 2 by 2, 2 for
    // a strip of two or more cells (its end rungs), and 4 for a single cell. A corner linked
    // straight to an inner node fits none of these.
    for (const CPAPath* p : paths) {
        if (!p->used) continue;
        const size_t d1 = p->start->paths.size(), d2 = p->end->paths.size();
        if ((d1 == 2 && d2 == 4) || (d1 == 4 && d2 == 2)) return 7;
        if (d1 == 2 && d2 == 2) ++cornerLinks;
    }
    if (cornerLinks != 0 && cornerLinks != 2 && cornerLinks != 4) return 8;
    if (cornerLinks == 0) return 0;
    if (inners > 0) return 9;
    if (cornerLinks == 4 && sides > 0) return 10;
    // A strip of N cells has 2(N - 1) side nodes, so with 6 side nodes there must be 4 cells.
    if (cells != sides / 2 + 1) return 11;
    return 0;
}

// Returns the first node of degree 2 in node order. FillSegsDirs, Check2 and CreateMesh all start
// here, so they share one origin.
CPANode* CManyPathesToMesh::FindFirstNode() {
    for (CPANode* n : nodes)
        if (n->paths.size() == 2) return n;
    return nullptr;
}

void CManyPathesToMesh::SaveAllUndirSegsCount() {
    for (CPANode* n : nodes) n->count = Undirected(n);
}

int CManyPathesToMesh::IsAllPathesWithDirs() {
    for (const CPAPath* p : paths)
        if (p->used && p->dir == 0) return 0;
    return 1;
}

int CManyPathesToMesh::FillSegsDirs() {
    CPANode* start = FindFirstNode();
    if (!start) return 1;
    cellsI = cellsJ = 0;
    // A strip is filled in one pass as cells by 1.
    if (cornerLinks != 0) {
        cellsJ = 1;
        cellsI = cells;
        return Fill_1xN(start, 0, cells);
    }
    if (int code = FillPerimeter(start, &cellsI, &cellsJ)) return code;
    if (cellsI * cellsJ != cells) return 10;
    CPANode* ring = start;
    for (int r = (std::min(cellsI, cellsJ) - 2) / 2; r > 0; --r) {
        CPANode* n2 = Next(ring, 1);
        if (!n2) return 20;
        ring = Next(n2, 2);
        if (!ring) return 21;
        if (int code = FillPerimeter(ring, nullptr, nullptr)) return code;
    }
    const int b = cellsI, c = cellsJ;
    // An even square has nothing left in the centre after its rings.
    if (b == c && b % 2 == 0) return 0;
    // An odd shorter side leaves a strip of cells in the middle, and an even one leaves a single
    // line of paths. With 3 by 5 cells no further ring is walked, and Fill_1xN directs the central
    // strip of 5 - 3 + 1 = 3 cells along J. With 4 by 6 cells, a line of 6 - 4 = 2 paths along J
    // remains.
    const bool strip = (b <= c ? b : c) % 2 != 0;
    CPANode* n2 = Next(ring, 1);
    if (!n2) return strip ? 50 : 40;
    CPANode* n3 = Next(n2, 2);
    if (!n3) return strip ? 51 : 41;
    if (b == c) return Fill_1xN(n3, 0, 1);
    if (b < c) return strip ? Fill_1xN(n3, 2, c - b + 1) : Fill_0xN(n3, 2, c - b);
    return strip ? Fill_1xN(n3, 1, b - c + 1) : Fill_0xN(n3, 1, b - c);
}

int CManyPathesToMesh::FillPerimeter(CPANode* corner, int* cellsAlongI, int* cellsAlongJ) {
    if (!corner) return 1;
    // The undirected counts as they stood when the walk began, whatever it
    // directs on the way: worked out for the nodes the walk looks at, not
    // refreshed over every node for every ring.
    const int walk = ++walk_;
    auto countOf = [walk](const CPANode* n) {
        return Undirected(n) + (n->walk == walk ? n->directedInWalk : 0);
    };
    // Records each directed path at both of its ends, so countOf keeps giving those nodes the
    // count they had before the walk.
    auto direct = [walk](CPAPath* p, const CPANode* from, int dir, int base) {
        Direct(p, from, dir, base);
        for (CPANode* end : {p->start, p->end}) {
            if (end->walk != walk) {
                end->walk = walk;
                end->directedInWalk = 0;
            }
            ++end->directedInWalk;
        }
    };
    static const struct {
        int alongDir, alongBase, inDir, inBase;
    } kSide[4] = {{1, 0, 2, 0}, {2, 0, 1, 1}, {1, 1, 2, 1}, {2, 1, 1, 0}};
    int counter[4] = {0, 0, 0, 0};
    CPANode* node = corner;
    // Every step directs a path, so the walk cannot outlast them.
    int budget = int(paths.size()) + 1;
    for (int side = 0; side < 4; ++side) {
        for (int step = 0;; ++step) {
            if (--budget < 0) return 2 + side;
            CPAPath* along = nullptr;
            CPAPath* inwards = nullptr;
            for (CPAPath* p : node->paths) {
                if (p->dir != 0) continue;
                CPANode* far = OtherEnd(p, node);
                // The path along the side leads to a node on this ring, one counted 3 or less. On
                // the very first step, a far node whose first direction-1 path arrives is passed
                // over.
                if (!along && countOf(far) <= 3 && !(side == 0 && step == 0 && FirstOfDirArrives(far, 1))) {
                    direct(p, node, kSide[side].alongDir, kSide[side].alongBase);
                    along = p;
                    ++counter[side];
                    continue;
                }
                // From the second step on, each node sends one path inwards to a node counted 4; a
                // corner has no such path.
                if (step > 0 && !inwards && countOf(far) == 4) {
                    direct(p, node, kSide[side].inDir, kSide[side].inBase);
                    inwards = p;
                }
            }
            // A missing path along the side, or a side node with no inward path, gives 2 plus the
            // side.
            if (!along || (step > 0 && !inwards)) return 2 + side;
            node = OtherEnd(along, node);
            // Reaching a node counted 2 means reaching the next corner, so the walk turns to the
            // next side.
            if (countOf(node) == 2) break;
        }
    }
    if (counter[0] != counter[2]) return 10;
    if (counter[1] != counter[3]) return 11;
    if (cellsAlongI) *cellsAlongI = counter[0];
    if (cellsAlongJ) *cellsAlongJ = counter[1];
    return 0;
}

int CManyPathesToMesh::Fill_1xN(CPANode* corner, int direction, int cellCount) {
    if (!corner || corner->paths.empty() || Undirected(corner) != 2) return 1;
    const int rungDir = direction == 2 ? 1 : 2;
    const int railDir = direction == 0 ? 1 : direction;
    CPANode* n = corner;
    CPANode* m = nullptr;
    CPAPath* rung = nullptr;
    // The first rung goes to the neighbouring corner, a far node with exactly two undirected
    // paths.
    for (CPAPath* p : n->paths) {
        if (p->dir != 0) continue;
        CPANode* far = OtherEnd(p, n);
        if (Undirected(far) != 2) continue;
        if (direction == 0 && FirstOfDirArrives(far, 2)) continue;
        rung = p;
        m = far;
        break;
    }
    if (!rung) return 2;
    Direct(rung, n, rungDir, 0);
    // Each cell directs one rail from each end of the last rung, then the rung that joins their
    // far nodes. cellCount cells thus take 3 * cellCount + 1 paths.
    for (int k = 0; k < cellCount; ++k) {
        // Each rung end must then have exactly one path left, which is its rail.
        if (Undirected(n) != 1 || Undirected(m) != 1) return 3;
        CPAPath* railN = FirstUndirected(n);
        Direct(railN, n, railDir, 0);
        n = OtherEnd(railN, n);
        CPAPath* railM = FirstUndirected(m);
        Direct(railM, m, railDir, 0);
        m = OtherEnd(railM, m);
        rung = nullptr;
        for (CPAPath* p : n->paths)
            if (p->dir == 0 && OtherEnd(p, n) == m) {
                rung = p;
                break;
            }
        if (!rung) return 4;
        Direct(rung, n, rungDir, 0);
    }
    return 0;
}

int CManyPathesToMesh::Fill_0xN(CPANode* node, int direction, int pathCount) {
    for (int k = 0; k < pathCount; ++k) {
        // After the first path, each node on the line must have exactly one undirected path left.
        if (k > 0 && Undirected(node) != 1) return 1;
        CPAPath* p = FirstUndirected(node);
        if (!p) return 1;
        Direct(p, node, direction, 0);
        node = OtherEnd(p, node);
    }
    return 0;
}

int CManyPathesToMesh::Check2() {
    // Every used path must have been given a direction.
    for (const CPAPath* p : paths)
        if (p->used && p->dir == 0) return 1;
    CPANode* start = FindFirstNode();
    if (!start) return 2;
    CPANode* rowStart = start;
    for (int j = 0; j <= cellsJ; ++j) {
        CPANode* n = rowStart;
        for (int i = 0; i <= cellsI; ++i) {
            n->i = i;
            n->j = j;
            if (i < cellsI && !(n = Next(n, 1))) return 3;
        }
        if (j < cellsJ && !(rowStart = Next(rowStart, 2))) return 2;
    }
    // Then walks the columns along J and checks that each node carries the numbers the rows gave
    // it; a lattice that does not close up fails here.
    CPANode* columnStart = start;
    for (int i = 0; i <= cellsI; ++i) {
        CPANode* n = columnStart;
        if (n->i != i) return 6;
        if (n->j != 0) return 7;
        for (int j = 0; j <= cellsJ; ++j) {
            if (n->i != i) return 6;
            if (n->j != j) return 7;
            if (j < cellsJ && !(n = Next(n, 2))) return 5;
        }
        if (i < cellsI && !(columnStart = Next(columnStart, 1))) return 4;
    }
    return 0;
}

int CManyPathesToMesh::CopyPathIntoSegment(const CPAPath* p, AIMeshSegmentIterator segment) {
    return ZF_PathIntoMeshSegment(p->path, segment, p->reversed);
}

int CManyPathesToMesh::CreateMesh() {
    CPANode* start = FindFirstNode();
    const CPAPath* top = nullptr;
    for (const CPAPath* p : paths)
        if (p->used) {
            top = p;
            break;
        }
    // The new mesh is placed directly above the first used path, and a grid needs at least one
    // cell each way.
    if (!start || !top || cellsI < 1 || cellsJ < 1) return kMeshNotBuilt;
    // The paths in the order the host walks a fresh grid's segments: along I
    // row by row from j = 0, then along J column by column from i = 0.
    std::vector<const CPAPath*> order;
    for (int axis = 1; axis <= 2; ++axis) {
        const int other = 3 - axis;
        const int lines = axis == 1 ? cellsJ : cellsI, length = axis == 1 ? cellsI : cellsJ;
        CPANode* lineStart = start;
        for (int line = 0; line <= lines; ++line) {
            CPANode* n = lineStart;
            for (int k = 0; k < length; ++k) {
                const CPAPath* p = Leaving(n, axis);
                if (!p) return kMeshNotBuilt;
                order.push_back(p);
                n = OtherEnd(p, n);
            }
            if (line < lines && !(lineStart = Next(lineStart, other))) return kMeshNotBuilt;
        }
    }
    // Every used path exactly once.
    const std::set<const CPAPath*> distinct(order.begin(), order.end());
    // For 2 by 1 cells the order holds 2 rows of 2 and 3 columns of 1, which is 7 paths; this must
    // equal usedCount with no path listed twice.
    if (int(order.size()) != usedCount || int(distinct.size()) != usedCount) return kMeshNotBuilt;

    try {
        // Every failing step from here on ends in the catch below, which disposes of the
        // half-built mesh.
        qx::s::Check(sArt->NewArt(kMeshArt, kPlaceAbove, top->path, &made_));
        qx::s::Check(sMesh->InitCartesian(made_, cellsI, cellsJ));
        {
            CSegmentHold segment;
            qx::s::Check(sMesh->GetStartSegment(made_, &segment.s));
            for (const CPAPath* p : order) {
                if (sMeshSegmentIterator->AtEnd(segment.s)) throw 1;
                // Each path goes into its segment reversed or not according to its flag, so it
                // runs in the segment's direction.
                if (CopyPathIntoSegment(p, segment.s)) throw 1;
                qx::s::Check(sMeshSegmentIterator->Next(segment.s));
            }
            if (!sMeshSegmentIterator->AtEnd(segment.s)) throw 1;  // more segments than paths
        }
        const HostColor grey{kHostThreeColor, {kGrey, kGrey, kGrey, 0}};
        // Every node of the fresh grid gets the same grey.
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            for (ai::int32 i = 0; i <= cellsI; ++i) {
                CVertexHold node;
                qx::s::Check(sMesh->GetNode(made_, i, j, &node.v));
                qx::s::Check(sMeshVertexIterator->SetColor(node.v, &grey));
            }
        // Flags left half set would make a mesh unlike the one asked for.
        qx::s::Check(ZF_MeshNodes_CheckSmooth(made_));
        qx::s::Check(sArt->SetArtUserAttr(made_, kArtSelected, kArtSelected));
    } catch (...) {
        if (made_) sArt->DisposeArt(made_);
        made_ = nullptr;
        return kMeshNotBuilt;
    }
    // The caller's slot is written only on success.
    if (result) *result = made_;
    return 0;
}

void CManyPathesToMesh::DeletePathes() {
    // Works back to front, so erasing a record leaves the indices still to visit valid. It
    // disposes of every remaining path's art, including the used paths now copied into the mesh.
    for (size_t k = paths.size(); k-- > 0;) {
        sArt->DisposeArt(paths[k]->path);
        delete paths[k];
        paths.erase(paths.begin() + long(k));
    }
}

int CManyPathesToMesh::CheckGroupChildrens(ArtObject* group, ArtObject* mesh) {
    ArtObject* child = nullptr;
    if (sArt->GetArtFirstChild(group, &child) != kNoErr) return 1;
    // Passes only when the group holds the mesh and groups that nest it; any other art, or any
    // failed query, gives 1.
    for (int seen = 0; child; ++seen) {
        if (seen >= kMostGroupChildren) return 1;
        ai::int16 type = 0;
        if (sArt->GetArtType(child, &type) != kNoErr) return 1;
        if (type == kGroupArt) {
            if (CheckGroupChildrens(child, mesh)) return 1;
        } else if (type != kMeshArt || child != mesh) {
            return 1;
        }
        if (sArt->GetArtSibling(child, &child) != kNoErr) return 1;
    }
    return 0;
}

int CManyPathesToMesh::DelGroups() {
    if (!made_) return 1;
    CSelectedArt groups(kGroupArt);
    // Only selected groups are given up, so with none selected there is nothing to do.
    if (groups.Count() == 0) return 0;
    ArtObject* current = made_;
    // One step per enclosing group; a host that answered a parent chain
    // without end could not keep the walk going.
    for (int depth = 0; depth < kMostGroupDepth; ++depth) {
        ArtObject* parent = nullptr;
        AIBoolean isLayer = 0;
        ai::int16 type = 0;
        if (sArt->GetArtParent(current, &parent) != kNoErr) return 1;
        if (!parent) return 0;
        if (sArt->IsArtLayerGroup(parent, &isLayer) != kNoErr) return 1;
        if (isLayer) return 0;
        if (sArt->GetArtType(parent, &type) != kNoErr) return 1;
        if (type != kGroupArt) return 0;
        // The climb stops at the top or at the first parent that is a layer, is not a group, or is
        // not selected.
        bool selected = false;
        for (ai::int32 k = 0; k < groups.Count() && !selected; ++k) selected = groups[k] == parent;
        if (!selected) return 0;
        if (CheckGroupChildrens(parent, made_)) return 1;
        // The mesh moves above each group it was alone in, climbing one level per pass.
        if (sArt->ReorderArt(made_, kPlaceAbove, parent) != kNoErr) return 1;
        current = parent;
    }
    return 1;
}

void CManyPathesToMesh::Colorize() {
    for (const CPAPath* p : paths) {
        if (!p->used || p->dir == 0) continue;
        HostPathStyle style{};
        if (sPathStyle->GetPathStyle(p->path, &style) != kNoErr) continue;
        // Each directed path is stroked with no fill, in the first colour component for direction
        // 1 or the third for direction 2, at full strength or at half when reversed. A path whose
        // style cannot be read is left as it is.
        const AIReal shade = p->reversed ? AIReal(0.5) : AIReal(1);
        style.fillPaint = 0;
        style.strokePaint = 1;
        style.strokeColor = HostColor{kHostThreeColor, {p->dir == 1 ? shade : 0, 0, p->dir == 2 ? shade : 0, 0}};
        sPathStyle->SetPathStyle(p->path, &style);
    }
}

int CManyPathesToMesh::Go() {
    if (readFailed_) return kUnreadablePath;
    // Nothing in the document changes before CreateMesh, so any earlier non-zero code leaves it as
    // it was.
    if (int code = FillPoints()) return code;
    FindUnusedPathesAndNodes();
    if (int code = Check()) return code;
    if (int code = FillSegsDirs()) return code;
    if (int code = Check2()) return code;
    if (int code = CreateMesh()) return code;
    // The mesh stands checked: now the paths go, thrown out and used alike,
    // and the groups that held nothing else give the mesh up.
    DeleteUnused();
    DeletePathes();
    // Its code is not passed on because the mesh already stands.
    DelGroups();
    return 0;
}
