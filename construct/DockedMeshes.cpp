/*
 * Joins docked meshes into one. Every mesh corner is merged into a shared point, and the number of
 * corners at each point and each cell's corner counts are checked against one strip or one
 * rectangular grid. The meshes are then ordered into a plan of two-mesh sewings. After Init,
 * FillPoints, CheckPoints, CheckCells and Add must run in that order, since each fills the
 * per-mesh vectors the next one reads. Add picks the strip walk or the grid walk, and RunPlan
 * carries out the plan and disposes of every mesh it made along the way. The sources are disposed
 * of only after the joined mesh stands.
 */
#include "DockedMeshes.h"

#include <algorithm>

#include "../mesh/ColorOpacity.h"
#include "../mesh/MeshLine.h"
#include "../mesh/PointIndex.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"
#include "DockedPaths.h"
#include "SewMeshes.h"

using namespace qx::s;

namespace {

// Two corners within this distance are one point.
const AIReal kDockTolerance = AIReal(0.5);

// Corner counts of the six cell types, in table order.
const int kCellTypes[6][4] = {{1, 1, 1, 1}, {1, 1, 2, 2}, {1, 2, 4, 2},
                              {2, 2, 2, 2}, {2, 2, 4, 4}, {4, 4, 4, 4}};

// The corner that sides x and y (neighbours) share.
int SharedCorner(int x, int y) { return y == (x + 1) % 4 ? y : x; }

}  // namespace

CManyMeshAdd::CManyMeshAdd()
    : opacity(1.0), blendingMode(0), blendingRead(0), meshes(nullptr), count(0), mode(0), result(nullptr),
      vertex(nullptr), startCell(-1), pointsOf1(0), pointsOf2(0), pointsOf4(0), stripEnds(0), gridCorners(0),
      stripMiddles(0), gridSides(0), innerCells(0), parentGroup(nullptr), joined(nullptr) {}

CManyMeshAdd::~CManyMeshAdd() { ReleaseVertex(); }

void CManyMeshAdd::ReleaseVertex() {
    if (vertex) sMeshVertexIterator->Release(vertex);
    vertex = nullptr;
}

void CManyMeshAdd::Init(ArtObject** meshList, int meshCount, int sewMode, ArtObject** resultSlot) {
    meshes = meshList;
    // A null list or a negative count gives zero meshes, so every later loop runs over empty
    // vectors.
    count = meshes ? std::max(meshCount, 0) : 0;
    mode = sewMode;
    result = resultSlot;
    pointsOf1 = pointsOf2 = pointsOf4 = 0;
    stripEnds = gridCorners = stripMiddles = gridSides = innerCells = 0;
    startCell = -1;
    const size_t n = size_t(count);
    // Every per-mesh vector is resized and refilled here, with 4 entries per mesh for corners and
    // sides and 2 for directions and sizes; -1 marks an entry not yet known.
    cornerPoints.assign(4 * n, -1);
    neighbours.assign(4 * n, -1);
    used.assign(n, 0);
    cellTypes.assign(n, -1);
    dirs.assign(2 * n, -1);
    sizes.assign(2 * n, 0);
    // Both read meshes[0], the topmost selected mesh, whose group and look the joined mesh takes
    // over.
    GetParentGroup();
    GetFirstMeshBlending();
}

void CManyMeshAdd::GetParentGroup() {
    parentGroup = nullptr;
    if (count <= 0) return;
    ArtObject* parent = nullptr;
    AIBoolean isLayer = 0;
    ai::int16 type = 0;
    // Only a plain group counts. A missing parent, a layer, another art type or any failed query
    // leaves parentGroup null, and DelGroupIfNeed then does nothing.
    if (sArt->GetArtParent(meshes[0], &parent) != kNoErr || !parent) return;
    if (sArt->IsArtLayerGroup(parent, &isLayer) != kNoErr || isLayer) return;
    if (sArt->GetArtType(parent, &type) != kNoErr || type != kGroupArt) return;
    parentGroup = parent;
}

void CManyMeshAdd::GetFirstMeshBlending() {
    if (!meshes || count == 0) return;
    opacity = sBlendStyle->GetOpacity(meshes[0]);
    blendingMode = sBlendStyle->GetBlendingMode(meshes[0]);
    // The flag lets RunPlan skip setting the look when it was never read, as with an empty list.
    blendingRead = 1;
}

void CManyMeshAdd::Destoy() {}

int CManyMeshAdd::FillPoints() {
    CPointIndex places(kDockTolerance);  // in step with `points`
    try {
        for (int m = 0; m < count; ++m) {
            ai::int32 cellsI = 0, cellsJ = 0;
            ReadMeshSize(meshes[m], cellsI, cellsJ);
            sizes[size_t(2 * m)] = cellsI;
            sizes[size_t(2 * m + 1)] = cellsJ;
            // Corners are taken in ring order, so corners k and (k+1)%4 are the two ends of side
            // k, which FillNeibors, FillDirs and Mx1 rely on. For a 3 by 2 mesh they are nodes
            // (0,0), (3,0), (3,2) and (0,2).
            const ai::int32 at[4][2] = {{0, 0}, {cellsI, 0}, {cellsI, cellsJ}, {0, cellsJ}};
            for (int k = 0; k < 4; ++k) {
                // The iterator is released before and after each read, so a throw from any step
                // reaches the catch holding at most this one.
                ReleaseVertex();
                Check(sMesh->GetNode(meshes[m], at[k][0], at[k][1], &vertex));
                AIRealPoint pos{0, 0};
                Check(sMeshVertexIterator->GetPoint(vertex, &pos));
                ReleaseVertex();
                // Find gives the index of an earlier point within tolerance; places and points are
                // appended together, so that index is also the index into points.
                const int at = places.Find(pos);
                if (at < 0) {
                    ZS_POINTS4 p{};
                    p.pt = pos;
                    p.count = 1;
                    p.corners[0] = {m, k};
                    points.push_back(p);
                    places.Add(pos);
                    continue;
                }
                ZS_POINTS4* found = &points[size_t(at)];
                // A fifth corner at one point, or a second corner of the same mesh there, cannot
                // occur in a strip or a grid, so the whole join stops.
                if (found->count >= 4) return 1;
                for (int c = 0; c < found->count; ++c)
                    if (found->corners[c].mesh == m) return 1;
                found->corners[found->count++] = {m, k};
            }
        }
    } catch (...) {
        ReleaseVertex();
        return 1;
    }
    return 0;
}

int CManyMeshAdd::CheckPoints() {
    pointsOf1 = pointsOf2 = pointsOf4 = 0;
    for (const ZS_POINTS4& p : points) {
        if (p.count == 1) ++pointsOf1;
        else if (p.count == 2) ++pointsOf2;
        else if (p.count == 4) ++pointsOf4;
        else return 1;
    }
    // With P points and n meshes, extra is P - n. A 2 by 2 grid has 9 points: 4 single, 4 double
    // and 1 quadruple, so extra 5 equals 4 - 1 + 2 and 4 / 2 + 3. A strip of 3 has 8 points, 4
    // single and 4 double, and extra 5 equals 3 - 0 + 2 and 2 + 3.
    const int extra = int(points.size()) - count;
    if (pointsOf1 != 4 || pointsOf2 % 2 != 0 || extra != count - pointsOf4 + 2 || extra != pointsOf2 / 2 + 3)
        return 1;
    return 0;
}

int CManyMeshAdd::GetCellType(int count0, int count1, int count2, int count3) {
    const int c[4] = {count0, count1, count2, count3};
    // Each table row is tried in all four rotations of the corners but never reflected. Counts (2,
    // 1, 1, 2) match row 1 at rotation 1, since c[1], c[2], c[3], c[0] read 1, 1, 2, 2. Row 0, a
    // cell with no shared corner, is returned like the others and rejected by CheckCells.
    for (int type = 0; type < 6; ++type)
        for (int rot = 0; rot < 4; ++rot) {
            bool same = true;
            for (int k = 0; k < 4 && same; ++k) same = c[(k + rot) % 4] == kCellTypes[type][k];
            if (same) return type;
        }
    return -1;
}

int CManyMeshAdd::CheckCells() {
    // Inverts the point list into each mesh's four corner points; a corner left at -1 was never
    // recorded and fails below.
    for (size_t p = 0; p < points.size(); ++p)
        for (int c = 0; c < points[p].count; ++c)
            cornerPoints[size_t(4 * points[p].corners[c].mesh + points[p].corners[c].corner)] = int(p);
    // The array is indexed by cell type; type 0 has no counter because it is rejected before the
    // increment.
    int* counters[6] = {nullptr, &stripEnds, &gridCorners, &stripMiddles, &gridSides, &innerCells};
    for (int m = 0; m < count; ++m) {
        int c[4];
        for (int k = 0; k < 4; ++k) {
            const int p = cornerPoints[size_t(4 * m + k)];
            if (p < 0) return 1;
            c[k] = points[size_t(p)].count;
        }
        const int type = GetCellType(c[0], c[1], c[2], c[3]);
        cellTypes[size_t(m)] = type;
        if (type <= 0) return 1;
        ++*counters[type];
        // The last strip end or grid corner found becomes the cell the join starts from.
        if (type == 1 || type == 2) startCell = m;
    }
    // A strip has exactly two end cells and no cell of a grid kind. Otherwise a grid needs four
    // corner cells, no strip middles, and every non-inner cell a corner or a side: a 2 by 3 grid
    // has 4 corners, 2 sides and 0 inner, and 2 + 4 equals 6 - 0.
    if (stripEnds == 2) return (gridCorners == 4 || gridSides > 0 || innerCells > 0) ? 1 : 0;
    return (gridCorners == 4 && stripMiddles == 0 && gridSides + 4 == count - innerCells) ? 0 : 1;
}

int CManyMeshAdd::FindNeibor(int mesh, int pointA, int pointB) {
    if (pointA < 0 || pointB < 0 || size_t(pointA) >= points.size()) return -1;
    const ZS_POINTS4& a = points[size_t(pointA)];
    // The mesh across a side is another mesh with a corner at pointA that also has a corner at
    // pointB; the first in pointA's corner order is returned.
    for (int c = 0; c < a.count; ++c) {
        const int other = a.corners[c].mesh;
        if (other == mesh) continue;
        for (int k = 0; k < 4; ++k)
            if (cornerPoints[size_t(4 * other + k)] == pointB) return other;
    }
    return -1;
}

int CManyMeshAdd::FillNeibors() {
    for (int m = 0; m < count; ++m)
        for (int s = 0; s < 4; ++s) {
            const int a = cornerPoints[size_t(4 * m + s)], b = cornerPoints[size_t(4 * m + (s + 1) % 4)];
            // Only a side whose two ends are both shared points can have a mesh across it; outline
            // sides keep -1.
            if (points[size_t(a)].count > 1 && points[size_t(b)].count > 1)
                neighbours[size_t(4 * m + s)] = FindNeibor(m, a, b);
        }
    return 0;
}

int CManyMeshAdd::FillDirs() {
    if (startCell < 0) return 1;
    int free = -1;
    for (int k = 0; k < 4; ++k)
        if (points[size_t(cornerPoints[size_t(4 * startCell + k)])].count == 1) free = k;
    if (free < 0) return 1;
    sideA_.assign(size_t(count), -1);
    sideB_.assign(size_t(count), -1);
    // Sides free+1 and free+2 run from corner free+1 through free+2 to free+3, so they are the two
    // sides that do not touch the free corner and they face the start's neighbours. With free 0, A
    // is side 1 and B is side 2.
    sideA_[size_t(startCell)] = (free + 1) % 4;
    sideB_[size_t(startCell)] = (free + 2) % 4;
    // The side of mesh d whose corner points are a and b; -1 for none.
    auto sideWith = [&](int d, int a, int b) {
        for (int s = 0; s < 4; ++s) {
            const int x = cornerPoints[size_t(4 * d + s)], y = cornerPoints[size_t(4 * d + (s + 1) % 4)];
            if ((x == a && y == b) || (x == b && y == a)) return s;
        }
        return -1;
    };
    // Every cell is reached from the start going on in A or in B; a cell
    // reached twice must be reached with the same orientation.
    std::vector<int> queue{startCell};
    for (size_t next = 0; next < queue.size(); ++next) {
        const int c = queue[next];
        const int sides[2] = {sideA_[size_t(c)], sideB_[size_t(c)]};
        // The point shared by this cell's A and B sides lies on both of them, so it also lies on
        // the side through which the neighbour is entered.
        const int meet = cornerPoints[size_t(4 * c + SharedCorner(sides[0], sides[1]))];
        for (int d = 0; d < 2; ++d) {
            const int s = sides[d];
            const int to = neighbours[size_t(4 * c + s)];
            dirs[size_t(2 * c + d)] = to >= 0 ? s : -1;
            if (to < 0) continue;
            const int entry = sideWith(to, cornerPoints[size_t(4 * c + s)], cornerPoints[size_t(4 * c + (s + 1) % 4)]);
            if (entry < 0) return 1;
            // The other side through the corner where this cell's A and B meet.
            int cross = -1;
            for (int k = 0; k < 4; ++k) {
                if (cornerPoints[size_t(4 * to + k)] != meet) continue;
                // Corner k of the neighbour touches sides k and (k+3)%4, and cross is whichever of
                // the two is not the entry side.
                if (entry == k) cross = (k + 3) % 4;
                if (entry == (k + 3) % 4) cross = k;
            }
            if (cross < 0) return 1;
            // Going on means leaving through the side opposite the entry. A step in A keeps that
            // side as A and takes cross as B; a step in B does the reverse.
            const int along = (entry + 2) % 4;
            const int a = d == 0 ? along : cross, b = d == 0 ? cross : along;
            if (sideA_[size_t(to)] >= 0) {
                if (sideA_[size_t(to)] != a || sideB_[size_t(to)] != b) return 1;
                continue;
            }
            sideA_[size_t(to)] = a;
            sideB_[size_t(to)] = b;
            queue.push_back(to);
        }
    }
    // Any cell not reached from the start means the meshes do not form one connected lattice.
    return int(queue.size()) == count ? 0 : 1;
}

int CManyMeshAdd::PlanSewing(int first, int second) {
    // The side the two share: the two corner points they have in common.
    int shared1[2], shared2[2], found = 0;
    for (int k1 = 0; k1 < 4; ++k1)
        for (int k2 = 0; k2 < 4; ++k2) {
            if (slotCorners_[size_t(4 * first + k1)] != slotCorners_[size_t(4 * second + k2)]) continue;
            // A third common corner point means the two slots share more than one side, which one
            // sewing cannot handle.
            if (found == 2) return -1;
            shared1[found] = k1;
            shared2[found] = k2;
            ++found;
        }
    if (found != 2) return -1;
    Sewing sew{first, second, shared1[0], shared2[0], shared1[1], shared2[1], 0, 0};
    ZS_SewLayout lay{};
    // The layout is worked out from sizes and shared corners alone, before any art is made, so a
    // plan that cannot be laid out stops the join with the document untouched.
    if (ZF_SewLayout(slotSizes_[size_t(2 * first)], slotSizes_[size_t(2 * first + 1)],
                     slotSizes_[size_t(2 * second)], slotSizes_[size_t(2 * second + 1)], sew.a1, sew.a2, sew.b1,
                     sew.b2, mode, &lay))
        return -1;
    sew.cellsI = lay.cellsI;
    sew.cellsJ = lay.cellsJ;
    plan_.push_back(sew);
    slotSizes_.push_back(lay.cellsI);
    slotSizes_.push_back(lay.cellsJ);
    // Each corner of the new mesh is a corner of one of the two, in add-row
    // mode as well: the row lies between the sewn sides, the far corners stay.
    const int inputs[2] = {first, second};
    for (int c = 0; c < 4; ++c) {
        const int from = lay.cornerFrom[c];
        // cornerFrom values 0 to 3 name a corner of first and 4 to 7 a corner of second, so from /
        // 4 picks the input and from % 4 the corner.
        slotCorners_.push_back(slotCorners_[size_t(4 * inputs[from / 4] + from % 4)]);
    }
    // This is the index of the new slot: with 3 meshes, the first sewing leaves 8 size entries,
    // which makes it slot 3.
    return int(slotSizes_.size() / 2) - 1;
}

int CManyMeshAdd::Mx1() {
    if (startCell < 0) return 1;
    auto pointOf = [&](int m, int k) { return cornerPoints[size_t(4 * m + k % 4)]; };
    int open = -1;
    // The open side of the start cell is the one whose two ends are both shared by two meshes,
    // which is the side towards the next cell of the strip.
    for (int s = 0; s < 4; ++s)
        if (points[size_t(pointOf(startCell, s))].count == 2 && points[size_t(pointOf(startCell, s + 1))].count == 2)
            open = s;
    if (open < 0) return 1;
    // l and m are the two points of the side still to be sewn across, and each pass moves them to
    // the far side of the cell just added.
    int l = pointOf(startCell, open), m = pointOf(startCell, open + 1);
    used[size_t(startCell)] = 1;
    int acc = startCell, joinedCells = 1;
    // The loop runs at most count passes, so a chain that never reaches an end cannot loop
    // forever.
    for (int pass = 0; pass < count; ++pass) {
        int next = -1, cl = -1, cm = -1;
        // Only the meshes with a corner at l can go on from side l-m.
        const ZS_POINTS4& at = points[size_t(l)];
        for (int c = 0; c < at.count && next < 0; ++c) {
            const int j = at.corners[c].mesh;
            if (used[size_t(j)]) continue;
            for (int s = 0; s < 4; ++s) {
                const int x = pointOf(j, s), y = pointOf(j, s + 1);
                if ((x == l && y == m) || (x == m && y == l)) {
                    next = j;
                    cl = x == l ? s : (s + 1) % 4;
                    cm = x == l ? (s + 1) % 4 : s;
                    break;
                }
            }
        }
        if (next < 0) return 1;  // the strip breaks off
        acc = PlanSewing(acc, next);
        if (acc < 0) return 1;
        used[size_t(next)] = 1;
        ++joinedCells;
        // Corner cl has two neighbouring corners, cm and the far one, which is cl+1 unless that is
        // cm, in which case it is cl+3. With cl 1 and cm 2, l becomes the point of corner 0 and m
        // that of corner 3.
        l = pointOf(next, (cl + 1) % 4 == cm ? cl + 3 : cl + 1);
        m = pointOf(next, (cm + 1) % 4 == cl ? cm + 3 : cm + 1);
        // An end cell has two adjacent single corners, so exactly one of its opposite corners 0
        // and 2 is single, while a middle cell has none; this test finds the strip's other end.
        if (points[size_t(pointOf(next, 0))].count == 1 || points[size_t(pointOf(next, 2))].count == 1)
            return joinedCells == count ? RunPlan() : 1;
    }
    return 1;
}

int CManyMeshAdd::MxN() {
    if (FillNeibors() || FillDirs()) return 1;
    // Walks along A or B from a cell; bounded by the number of cells.
    auto walk = [&](int from, int d, std::vector<int>& cells) {
        cells.clear();
        // The walk stops at the edge or after count + 1 cells, so a lattice that loops back cannot
        // run forever, and the extra length fails the size check.
        for (int c = from; c >= 0 && int(cells.size()) <= count;) {
            cells.push_back(c);
            const int side = dirs[size_t(2 * c + d)];
            c = side < 0 ? -1 : neighbours[size_t(4 * c + side)];
        }
    };
    std::vector<int> column, line;
    walk(startCell, 0, column);
    const int rows = int(column.size());
    walk(startCell, 1, line);
    const int cols = int(line.size());
    // The number of cells down A from the start times the number along B must cover every mesh; a
    // 2 by 3 grid walks 2 and 3, giving 6.
    if (rows < 2 || cols < 2 || rows * cols != count) return 1;
    // The lattice: every line as long as the first, every cell in one line.
    std::vector<int> seen(size_t(count), 0);
    std::vector<int> lineResults;
    // Before any sewing is planned, this checks that each row has cols cells and that no cell lies
    // in two rows.
    for (int r : column) {
        walk(r, 1, line);
        if (int(line.size()) != cols) return 1;
        for (int c : line)
            if (seen[size_t(c)]++) return 1;
    }
    // Each row is sewn in B order into one slot, and the row slots are then sewn in A order, so
    // the plan holds rows * (cols - 1) + rows - 1 = count - 1 sewings.
    for (int r : column) {
        walk(r, 1, line);
        int acc = line[0];
        for (size_t k = 1; k < line.size(); ++k)
            if ((acc = PlanSewing(acc, line[k])) < 0) return 1;
        lineResults.push_back(acc);
    }
    int acc = lineResults[0];
    for (size_t k = 1; k < lineResults.size(); ++k)
        if ((acc = PlanSewing(acc, lineResults[k])) < 0) return 1;
    return RunPlan();
}

int CManyMeshAdd::Add() {
    plan_.clear();
    // Slots 0 to count - 1 start as copies of the meshes' sizes and corner points, so PlanSewing
    // treats source meshes and made meshes alike.
    slotSizes_.assign(sizes.begin(), sizes.end());
    slotCorners_.assign(cornerPoints.begin(), cornerPoints.end());
    return stripEnds == 2 ? Mx1() : MxN();
}

int CManyMeshAdd::RunPlan() {
    if (plan_.empty()) return 1;
    std::vector<ArtObject*> made(plan_.size(), nullptr);
    // Slots below count are source meshes, which RunPlan never disposes of; higher slots are
    // meshes it made.
    auto slot = [&](int s) { return s < count ? meshes[s] : made[size_t(s - count)]; };
    auto disposeMade = [&] {
        for (ArtObject*& m : made)
            if (m) sArt->DisposeArt(m);
        std::fill(made.begin(), made.end(), nullptr);
    };
    for (size_t k = 0; k < plan_.size(); ++k) {
        const Sewing& sew = plan_[k];
        ArtObject* first = slot(sew.first);
        ArtObject* second = slot(sew.second);
        ArtObject* out = nullptr;
        ai::int32 cellsI = 0, cellsJ = 0;
        // A sewing must succeed and give exactly the planned size. Any mismatch disposes of the
        // new mesh and of every mesh made so far, leaving only the sources.
        if (!first || !second || _MeshAdd(&first, &second, sew.a1, sew.a2, sew.b1, sew.b2, mode, &out) || !out ||
            sMesh->GetSize(out, &cellsI, &cellsJ) != kNoErr || cellsI != sew.cellsI || cellsJ != sew.cellsJ) {
            if (out) sArt->DisposeArt(out);
            disposeMade();
            return 1;
        }
        made[k] = out;
        // A made mesh that has been sewn on is no longer needed; one the host
        // would not dispose of yet is tried again below.
        for (int s : {sew.first, sew.second})
            if (s >= count && made[size_t(s - count)] && sArt->DisposeArt(made[size_t(s - count)]) == kNoErr)
                made[size_t(s - count)] = nullptr;
    }
    // The last sewing made the joined mesh. Every earlier made mesh is disposed of here, and if
    // one still cannot be, the joined mesh is given up as well.
    ArtObject* last = made.back();
    for (size_t k = 0; k + 1 < made.size(); ++k)
        if (made[k] && sArt->DisposeArt(made[k]) != kNoErr) {
            disposeMade();
            return 1;
        } else {
            made[k] = nullptr;
        }
    // Selection and the first mesh's opacity and blending mode are set last, and a failure here
    // also disposes of the joined mesh.
    if (sArt->SetArtUserAttr(last, kArtSelected, kArtSelected) != kNoErr ||
        (blendingRead && (sBlendStyle->SetOpacity(last, opacity) != kNoErr ||
                          sBlendStyle->SetBlendingMode(last, blendingMode) != kNoErr))) {
        disposeMade();
        return 1;
    }
    joined = last;
    return 0;
}

int CManyMeshAdd::DelGroupIfNeed() {
    // The codes in order: 1 no group, 2 and 4 a failed query, 3 an empty group, 5 more than one
    // child, 6 a child other than the joined mesh or a failed move.
    if (!parentGroup) return 1;
    ArtObject* child = nullptr;
    if (sArt->GetArtFirstChild(parentGroup, &child) != kNoErr) return 2;
    if (!child) return 3;
    ArtObject* sibling = nullptr;
    if (sArt->GetArtSibling(child, &sibling) != kNoErr) return 4;
    if (sibling) return 5;
    if (!joined || child != joined) return 6;
    return sArt->ReorderArt(child, kPlaceAbove, parentGroup) == kNoErr ? 0 : 6;
}

int _ManyMeshAdd(ArtObject** meshes, int count, int mode, ArtObject** result) {
    CManyMeshAdd join;
    join.Init(meshes, count, mode, result);
    // Each step runs only when every step before it gave 0, and none of these steps disposes of a
    // source mesh.
    int code = join.FillPoints();
    if (code == 0) code = join.CheckPoints();
    if (code == 0) code = join.CheckCells();
    if (code == 0) code = join.Add();
    if (code != 0) return code;
    // The joined mesh stands: the sources go, then a group left holding
    // only the joined mesh gives it up.
    for (int m = 0; m < count; ++m) {
        sArt->SetArtUserAttr(meshes[m], kArtSelected, 0);
        sArt->DisposeArt(meshes[m]);
    }
    // Its code is not passed on because the join has already succeeded.
    join.DelGroupIfNeed();
    return 0;
}

int _ManyPathesAdd(ArtObject** paths, int count, ArtObject** result) {
    CManyPathesToMesh build;
    build.Init(paths, count, result);
    build.Go();
    return 0;
}

int MeshAddMany(int mode) {
    CUseAllScope all;
    try {
        CSelectedArt paths(kPathArt);
        CSelectedArt meshes(kMeshArt);
        // Two or more selected meshes take precedence, and the paths are used only when fewer
        // meshes are selected.
        if (meshes.Count() >= 2) {
            std::vector<ArtObject*> list;
            // The meshes are copied out of the selection into a plain list before the join
            // disposes of any art.
            for (ai::int32 k = 0; k < meshes.Count(); ++k) list.push_back(meshes[k]);
            ArtObject* joined = nullptr;
            return _ManyMeshAdd(list.data(), int(list.size()), mode, &joined) ? 1 : 0;
        }
        if (paths.Count() >= 4) {
            std::vector<ArtObject*> list;
            for (ai::int32 k = 0; k < paths.Count(); ++k) list.push_back(paths[k]);
            ArtObject* made = nullptr;
            _ManyPathesAdd(list.data(), int(list.size()), &made);
        }
    } catch (...) {
        return 1;
    }
    return 0;
}
