#include "SewMeshes.h"

#include <algorithm>
#include <initializer_list>

#include "../mesh/ColorOpacity.h"
#include "../mesh/Helpers.h"
#include "../mesh/MeshLine.h"
#include "../mesh/NodeHandles.h"
#include "../mesh/SelectedArt.h"
#include "../mesh/Suites.h"

using namespace qx::s;

namespace {

// The side joining corner a (row) and corner b (column); -1 for the same or
// opposite corners.
const int kSideOf[4][4] = {{-1, 0, -1, 3}, {0, -1, 1, -1}, {-1, 1, -1, 2}, {3, -1, 2, -1}};
// 0 when going from corner a to corner b along their side runs towards higher
// node indices, 1 towards lower; -1 where there is no side.
const int kDirOf[4][4] = {{-1, 0, -1, 0}, {1, -1, 0, -1}, {-1, 1, -1, 1}, {1, -1, 0, -1}};

// A value n*cn + p*cp + q*cq + r*cr of the seam measures.
struct Measure {
    int cn, cp, cq, cr;
    int Of(int n, int p, int q, int r) const { return cn * n + cp * p + cq * q + cr * r; }
};
const Measure k0{0, 0, 0, 0}, kN{1, 0, 0, 0}, kQ{0, 0, 1, 0}, kPR{0, 1, 0, 1}, kPQR{0, 1, 1, 1};

// Where mesh 2's part starts in the sewn mesh and which way it runs.
struct Placement {
    Measure i0, j0;
    int senseI, senseJ;
};

// By side of mesh 1, side of mesh 2, and whether both sides run alike
// (d1 = d2, first) or against each other (second). Mesh 2 lies beyond the
// seam (beyond the new row in add-row mode), a2 on the node of a1 and b2 on
// that of b1.
const Placement kPlaceMesh2[4][4][2] = {
    {{{k0, kQ, 0, 1}, {kN, kQ, 1, 1}},
     {{k0, k0, 0, 0}, {kN, k0, 0, 1}},
     {{k0, k0, 0, 0}, {kN, k0, 1, 0}},
     {{k0, kQ, 1, 0}, {kN, kQ, 1, 1}}},
    {{{kPR, k0, 0, 0}, {kPR, kN, 1, 0}},
     {{kPQR, k0, 1, 0}, {kPQR, kN, 1, 1}},
     {{kPQR, k0, 0, 1}, {kPQR, kN, 1, 1}},
     {{kPR, k0, 0, 0}, {kPR, kN, 0, 1}}},
    {{{k0, kPR, 0, 0}, {kN, kPR, 1, 0}},
     {{k0, kPQR, 1, 0}, {kN, kPQR, 1, 1}},
     {{k0, kPQR, 0, 1}, {kN, kPQR, 1, 1}},
     {{k0, kPR, 0, 0}, {kN, kPR, 0, 1}}},
    {{{kQ, k0, 0, 1}, {kQ, kN, 1, 1}},
     {{k0, k0, 0, 0}, {k0, kN, 0, 1}},
     {{k0, k0, 0, 0}, {k0, kN, 1, 0}},
     {{kQ, k0, 1, 0}, {kQ, kN, 1, 1}}},
};

bool IsCorner(int k) { return k >= 0 && k <= 3; }
bool AlongI(int side) { return side % 2 == 0; }

// Node indices of corner k of an I x J mesh.
void CornerNode(int k, ai::int32 cellsI, ai::int32 cellsJ, ai::int32& i, ai::int32& j) {
    i = (k == 1 || k == 2) ? cellsI : 0;
    j = (k == 2 || k == 3) ? cellsJ : 0;
}

ai::int32 SegmentIndex(AIMeshVertexIterator v, AIMeshAxis axis, AIMeshAxisSense sense) {
    const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(v, axis, sense);
    if (k < 0) throw ASErr(kBadParameterErr);
    return k;
}

AIRealPoint PointOf(AIMeshVertexIterator v) {
    AIRealPoint at{0, 0};
    Check(sMeshVertexIterator->GetPoint(v, &at));
    return at;
}

// ---- colours at a seam ----------------------------------------------------

int Components(ai::int32 kind) {
    switch (kind) {
    case kHostGrayColor: return 1;
    case kHostFourColor: return 4;
    case kHostThreeColor: return 3;
    default: return 0;
    }
}

// Gray g as the other kind: (0, 0, 0, g) beside four-colour, (1 - g) in
// every light beside three-colour.
HostColor GrayAs(const HostColor& gray, ai::int32 kind) {
    const AIReal g = gray.c[0];
    HostColor out{HostColorKind(kind), {0, 0, 0, 0}};
    if (kind == kHostFourColor) out.c[3] = g;
    if (kind == kHostThreeColor) out.c[0] = out.c[1] = out.c[2] = AIReal(1) - g;
    return out;
}

// The mean of two seam colours; false (nothing written) for kinds that are
// not mixed: four-colour with three-colour, or any kind but these and gray.
bool MeanColor(HostColor a, HostColor b, HostColor& mean) {
    if (!Components(a.kind) || !Components(b.kind)) return false;
    if (a.kind != b.kind) {
        if (a.kind == kHostGrayColor)
            a = GrayAs(a, b.kind);
        else if (b.kind == kHostGrayColor)
            b = GrayAs(b, a.kind);
        else
            return false;
    }
    mean = HostColor{a.kind, {0, 0, 0, 0}};
    for (int k = 0; k < Components(a.kind); ++k) mean.c[k] = (a.c[k] + b.c[k]) * AIReal(0.5);
    return true;
}

// Moves the node's handles across its seam by `by`.
void ShiftCrossHandles(AIMeshVertexIterator node, int seamAxis, const AIRealPoint& by) {
    const AIMeshAxis across = seamAxis == 0 ? kAIMeshJAxis : kAIMeshIAxis;
    for (AIMeshAxisSense sense : {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing}) {
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, across, sense);
        if (k < 0) continue;
        AIRealPoint h{0, 0};
        Check(sMeshVertexIterator->GetTangent(node, k, &h));
        h.h += by.h;
        h.v += by.v;
        Check(sMeshVertexIterator->SetTangent(node, k, &h));
    }
}

// ---- the seam chains of move mode ------------------------------------------

// Joins the segment with the ones after it until it ends at a node, so that
// one segment runs from node to node with the vertices between as knots.
void JoinUpToNode(AIMeshSegmentIterator segment) {
    for (;;) {
        CVertexHold end;
        Check(sMeshSegmentIterator->GetEnd(segment, &end.v));
        if (sMeshVertexIterator->IsNode(end.v)) return;
        end.Release();
        const ai::int32 before = sMeshSegmentIterator->CountKnots(segment);
        ai::int32 knot = 0;
        Check(sMeshSegmentIterator->Join(segment, &knot));
        // Each join adds a knot; one that does not would loop for ever.
        if (sMeshSegmentIterator->CountKnots(segment) <= before) throw ASErr(kBadParameterErr);
    }
}

// Gives the segment with fewer knots as many as the other, cutting its
// pieces (V over W) without changing its curve.
void EqualKnots(AIMeshSegmentIterator one, AIMeshSegmentIterator other) {
    const ai::int32 k1 = sMeshSegmentIterator->CountKnots(one);
    const ai::int32 k2 = sMeshSegmentIterator->CountKnots(other);
    if (k1 == k2) return;
    const AIMeshSegmentIterator fewer = k1 < k2 ? one : other;
    const int w = std::min(k1, k2) + 1, v = std::max(k1, k2) + 1;
    const std::vector<int> cnt = ZF_SpreadOver(v, w);
    for (int c = w - 1; c >= 0; --c) {
        for (int m = cnt[size_t(c)]; m >= 2; --m) {
            AIRealBezier piece{};
            AIRealPoint* at[4] = {&piece.p0, &piece.p1, &piece.p2, &piece.p3};
            for (int k = 0; k < 4; ++k) Check(sMeshSegmentIterator->GetPoints(fewer, 3 * c + k, at[k]));
            AIRealBezier first{}, second{};
            sBezier->AIRealBezierDivide(&piece, AIReal(double(m - 1) / m), &first, &second);
            Check(sMeshSegmentIterator->InsertKnots(fewer, c, 1));
            const AIRealPoint put[5] = {first.p1, first.p2, first.p3, second.p1, second.p2};
            for (int k = 0; k < 5; ++k) Check(sMeshSegmentIterator->SetPoints(fewer, 3 * c + 1 + k, &put[k]));
        }
    }
    if (sMeshSegmentIterator->CountKnots(one) != sMeshSegmentIterator->CountKnots(other))
        throw ASErr(kBadParameterErr);
}

// The seam walk of each mesh: from which node, along which axis, which way.
struct SeamWalk {
    ai::int32 i, j;
    AIMeshAxis axis;
    AIMeshAxisSense sense;
};

SeamWalk WalkOf(int side, ai::int32 cellsI, ai::int32 cellsJ, bool fromLowEnd) {
    SeamWalk w{0, 0, AlongI(side) ? kAIMeshIAxis : kAIMeshJAxis,
               fromLowEnd ? kAIMeshAxisIncreasing : kAIMeshAxisDecreasing};
    if (fromLowEnd) {
        if (side == 1) w.i = cellsI;
        if (side == 2) w.j = cellsJ;
    } else {
        if (side == 0 || side == 1 || side == 2) w.i = cellsI;
        if (side == 1 || side == 2 || side == 3) w.j = cellsJ;
    }
    return w;
}

void SeamStart(ArtObject* mesh, const SeamWalk& w, CVertexHold& node, CSegmentHold& segment) {
    node.Release();
    Check(sMesh->GetNode(mesh, w.i, w.j, &node.v));
    segment.FromVertex(node.v, SegmentIndex(node.v, w.axis, w.sense));
}

// Move mode: both seams get node-to-node segments with equal knot counts,
// then their nodes, handles, knots, colours and opacities are averaged pair
// by pair, so that the two seams are one and the same line.
void AlignSeams(ArtObject* mesh1, ArtObject* mesh2, const ZS_SewLayout& lay) {
    const SeamWalk w1 = WalkOf(lay.s1, lay.cellsI1, lay.cellsJ1, true);
    const SeamWalk w2 = WalkOf(lay.s2, lay.cellsI2, lay.cellsJ2, lay.sameDirection != 0);
    CVertexHold n1, n2;
    CSegmentHold g1, g2;
    SeamStart(mesh1, w1, n1, g1);
    SeamStart(mesh2, w2, n2, g2);
    for (int step = 0; step < lay.n; ++step) {
        JoinUpToNode(g1.s);
        JoinUpToNode(g2.s);
        EqualKnots(g1.s, g2.s);
        if (step + 1 < lay.n) {
            Check(sMeshSegmentIterator->NextOnAxis(g1.s));
            Check(sMeshSegmentIterator->NextOnAxis(g2.s));
        }
    }
    SeamStart(mesh1, w1, n1, g1);
    SeamStart(mesh2, w2, n2, g2);
    Align2NodesPosTanAndColors(n1.v, n2.v, int(w1.axis), int(w2.axis));
    for (int step = 0; step < lay.n; ++step) {
        {
            CVertexHold e1, e2;
            Check(sMeshSegmentIterator->GetEnd(g1.s, &e1.v));
            Check(sMeshSegmentIterator->GetEnd(g2.s, &e2.v));
            if (!sMeshVertexIterator->IsNode(e1.v) || !sMeshVertexIterator->IsNode(e2.v))
                throw ASErr(kBadParameterErr);
            Align2NodesPosTanAndColors(e1.v, e2.v, int(w1.axis), int(w2.axis));
        }
        const ai::int32 count = sMeshSegmentIterator->CountPoints(g1.s);
        if (count < 4 || sMeshSegmentIterator->CountPoints(g2.s) != count) throw ASErr(kBadParameterErr);
        for (ai::int32 k = 1; k + 1 < count; ++k) {
            AIRealPoint a{0, 0}, b{0, 0}, mid{0, 0};
            Check(sMeshSegmentIterator->GetPoints(g1.s, k, &a));
            Check(sMeshSegmentIterator->GetPoints(g2.s, k, &b));
            sMath->AIRealPointInterpolate(&a, &b, AIReal(0.5), &mid);
            Check(sMeshSegmentIterator->SetPoints(g1.s, k, &mid));
            Check(sMeshSegmentIterator->SetPoints(g2.s, k, &mid));
        }
        if (step + 1 < lay.n) {
            Check(sMeshSegmentIterator->NextOnAxis(g1.s));
            Check(sMeshSegmentIterator->NextOnAxis(g2.s));
        }
    }
}

// ---- the sewn mesh ---------------------------------------------------------

// Every node of one grid line of the mesh: the line of constant i = line
// (alongJ) or of constant j = line.
template <class Visit>
void ForEachNodeOfLine(ArtObject* mesh, bool constantI, ai::int32 line, Visit visit) {
    ai::int32 cellsI = 0, cellsJ = 0;
    ReadMeshSize(mesh, cellsI, cellsJ);
    const ai::int32 last = constantI ? cellsJ : cellsI;
    for (ai::int32 k = 0; k <= last; ++k) {
        CVertexHold node;
        Check(sMesh->GetNode(mesh, constantI ? line : k, constantI ? k : line, &node.v));
        visit(node.v);
    }
}

// The direction, pointing across the new row, of node `node`'s handle along
// `across` continued through the node. Only the user's geometry counts: the
// handle on the row's side is what the new grid left there, so it is taken
// for absent, and a retracted handle into the node's own part takes the
// direction towards its segment's far vertex.
AIReal ContinuedAngle(AIMeshVertexIterator node, AIMeshAxis across, AIMeshAxisSense rowSide) {
    SNodeHandles n;
    ZF_ReadNodeHandles(node, n);
    const bool doI = across == kAIMeshIAxis;
    n.k[(doI ? kIPlus : kJPlus) + (rowSide == kAIMeshAxisIncreasing ? 0 : 1)] = -1;
    const AIReal increasing = ZF_AxisAngle(node, n, doI);
    return rowSide == kAIMeshAxisIncreasing ? increasing : AIReal(increasing + kQxPi);
}

AIRealPoint Offset(const AIRealPoint& from, AIReal length, AIReal angle) {
    AIRealPoint step{0, 0};
    sMath->AIRealPointLengthAngle(length, angle, &step);
    return AIRealPoint{from.h + step.h, from.v + step.v};
}

// Add-row mode: the handles across the new row continue, in a straight line,
// the handles that lead into each side, a third of the row's width long.
void CrossHandles(ArtObject* made, const ZS_SewLayout& lay) {
    const bool constantI = !AlongI(lay.s1);
    const AIMeshAxis across = constantI ? kAIMeshIAxis : kAIMeshJAxis;
    const ai::int32 line = (lay.s1 == 1 || lay.s1 == 2) ? lay.p : lay.q;
    ForEachNodeOfLine(made, constantI, line, [&](AIMeshVertexIterator p) {
        const ai::int32 pUp = SegmentIndex(p, across, kAIMeshAxisIncreasing);
        CSegmentHold row;
        CVertexHold q;
        row.FromVertex(p, pUp);
        Check(sMeshSegmentIterator->GetEnd(row.s, &q.v));
        if (!sMeshVertexIterator->IsNode(q.v)) throw ASErr(kBadParameterErr);
        const ai::int32 qDown = SegmentIndex(q.v, across, kAIMeshAxisDecreasing);
        const AIRealPoint atP = PointOf(p), atQ = PointOf(q.v);
        const AIReal third = sMath->AIRealPointLength(&atP, &atQ) / AIReal(3.0);
        const AIRealPoint hp = Offset(atP, third, ContinuedAngle(p, across, kAIMeshAxisIncreasing));
        const AIRealPoint hq = Offset(atQ, third, ContinuedAngle(q.v, across, kAIMeshAxisDecreasing));
        Check(sMeshVertexIterator->SetTangent(p, pUp, &hp));
        Check(sMeshVertexIterator->SetTangent(q.v, qDown, &hq));
    });
}

// Move mode: the shared line's nodes take smooth flags from their handles.
void SmoothSeam(ArtObject* made, const ZS_SewLayout& lay) {
    const bool constantI = !AlongI(lay.s1);
    const ai::int32 line = (lay.s1 == 1 || lay.s1 == 2) ? lay.p : lay.q;
    ForEachNodeOfLine(made, constantI, line,
                      [](AIMeshVertexIterator node) { Check(ZF_MeshVertex_CheckSmooth(node, 1, 1)); });
}

void Dispose(ArtObject*& art) {
    if (art) sArt->DisposeArt(art);
    art = nullptr;
}

}  // namespace

std::vector<int> ZF_SpreadOver(int v, int w) {
    if (w <= 0) return {};
    std::vector<int> cnt(size_t(w), v / w);
    const int rest = v % w;
    for (int k = 1; k <= rest; ++k) ++cnt[size_t(k * w / (rest + 1))];
    return cnt;
}

int ZF_SideOfCorners(int a, int b) { return IsCorner(a) && IsCorner(b) ? kSideOf[a][b] : -1; }

int ZF_SewLayout(int cellsI1, int cellsJ1, int cellsI2, int cellsJ2, int a1, int a2, int b1, int b2,
                 int addRow, ZS_SewLayout* layout) {
    if (!layout || !IsCorner(a1) || !IsCorner(a2) || !IsCorner(b1) || !IsCorner(b2)) return 1;
    if (cellsI1 < 1 || cellsJ1 < 1 || cellsI2 < 1 || cellsJ2 < 1) return 1;
    ZS_SewLayout l{};
    l.s1 = kSideOf[a1][b1];
    l.s2 = kSideOf[a2][b2];
    if (l.s1 < 0 || l.s2 < 0) return 1;
    l.sameDirection = kDirOf[a1][b1] == kDirOf[a2][b2] ? 1 : 0;
    const int n1 = AlongI(l.s1) ? cellsI1 : cellsJ1;
    const int n2 = AlongI(l.s2) ? cellsI2 : cellsJ2;
    l.n = std::max(n1, n2);
    l.p = AlongI(l.s1) ? cellsJ1 : cellsI1;
    l.q = AlongI(l.s2) ? cellsJ2 : cellsI2;
    l.r = addRow ? 1 : 0;
    l.cellsI1 = AlongI(l.s1) ? l.n : cellsI1;
    l.cellsJ1 = AlongI(l.s1) ? cellsJ1 : l.n;
    l.cellsI2 = AlongI(l.s2) ? l.n : cellsI2;
    l.cellsJ2 = AlongI(l.s2) ? cellsJ2 : l.n;
    const int across = l.p + l.q + l.r;
    l.cellsI = AlongI(l.s1) ? l.n : across;
    l.cellsJ = AlongI(l.s1) ? across : l.n;

    l.from1 = {0, 0, 0, 1, 0, 0, l.cellsI1, l.cellsJ1};
    l.to1 = {0, 0, 0, 1, 0, 0, l.cellsI1, l.cellsJ1};
    if (l.s1 == 0) l.to1.j0 = l.q + l.r;
    if (l.s1 == 3) l.to1.i0 = l.q + l.r;
    l.from2 = {0, 0, 0, 1, 0, 0, l.cellsI2, l.cellsJ2};
    const Placement& at = kPlaceMesh2[l.s1][l.s2][l.sameDirection ? 0 : 1];
    const bool sameAxis = AlongI(l.s1) == AlongI(l.s2);
    l.to2 = {at.i0.Of(l.n, l.p, l.q, l.r), at.j0.Of(l.n, l.p, l.q, l.r), sameAxis ? 0 : 1,
             sameAxis ? 1 : 0, at.senseI, at.senseJ, sameAxis ? l.cellsI2 : l.cellsJ2,
             sameAxis ? l.cellsJ2 : l.cellsI2};

    // Which corner of either mesh lands on each corner of the sewn mesh.
    for (int& c : l.cornerFrom) c = -1;
    const ZS_RestoreMeshData* to[2] = {&l.to1, &l.to2};
    const int sizes[2][2] = {{l.cellsI1, l.cellsJ1}, {l.cellsI2, l.cellsJ2}};
    for (int m = 0; m < 2; ++m) {
        for (int k = 0; k < 4; ++k) {
            ai::int32 ci = 0, cj = 0;
            CornerNode(k, sizes[m][0], sizes[m][1], ci, cj);
            long long mi = 0, mj = 0;
            ZF_PartNodeOf(*to[m], ci, cj, mi, mj);
            for (int c = 0; c < 4; ++c) {
                ai::int32 ti = 0, tj = 0;
                CornerNode(c, l.cellsI, l.cellsJ, ti, tj);
                if (mi != ti || mj != tj) continue;
                if (l.cornerFrom[c] >= 0) return 1;  // two corners on one: no sewing of these
                l.cornerFrom[c] = 4 * m + k;
            }
        }
    }
    for (int c : l.cornerFrom)
        if (c < 0) return 1;
    *layout = l;
    return 0;
}

int EqualizeSewSides(ArtObject** mesh1, ArtObject** mesh2, int s1, int s2) {
    if (!IsCorner(s1) || !IsCorner(s2) || !mesh1 || !mesh2) return 1;
    try {
        ai::int32 cellsI1 = 0, cellsJ1 = 0, cellsI2 = 0, cellsJ2 = 0;
        ReadMeshSize(*mesh1, cellsI1, cellsJ1);
        ReadMeshSize(*mesh2, cellsI2, cellsJ2);
        const ai::int32 n1 = AlongI(s1) ? cellsI1 : cellsJ1;
        const ai::int32 n2 = AlongI(s2) ? cellsI2 : cellsJ2;
        if (n1 == n2) return 0;
        const bool cutFirst = n1 < n2;
        ArtObject* cut = cutFirst ? *mesh1 : *mesh2;
        const bool seamAlongI = AlongI(cutFirst ? s1 : s2);
        const int w = std::min(n1, n2), v = std::max(n1, n2);
        if (w < 1) return 1;
        const ai::int32 acrossNodes = (seamAlongI ? (cutFirst ? cellsJ1 : cellsJ2)
                                                  : (cutFirst ? cellsI1 : cellsI2)) + 1;
        const std::vector<int> cnt = ZF_SpreadOver(v, w);
        // The node k of grid line `line` that cuts the seam.
        auto node = [&](ai::int32 line, ai::int32 k, CVertexHold& at) {
            at.Release();
            Check(sMesh->GetNode(cut, seamAlongI ? line : k, seamAlongI ? k : line, &at.v));
        };
        std::vector<AIReal> low(static_cast<size_t>(acrossNodes)), high(low.size());
        for (int c = w - 1; c >= 0; --c) {
            const int m0 = cnt[size_t(c)];
            if (m0 < 2) continue;
            for (ai::int32 k = 0; k < acrossNodes; ++k) {
                CVertexHold at;
                node(c, k, at);
                Check(sMeshVertexIterator->GetOpacity(at.v, &low[size_t(k)]));
                node(c + 1, k, at);
                Check(sMeshVertexIterator->GetOpacity(at.v, &high[size_t(k)]));
            }
            for (int m = m0; m >= 2; --m) {
                const AIReal x = AIReal(c + double(m - 1) / m);
                Check(seamAlongI ? sMesh->InsertU(cut, x, nullptr) : sMesh->InsertV(cut, x, nullptr));
                const AIReal share = AIReal(double(m - 1) / m0);
                for (ai::int32 k = 0; k < acrossNodes; ++k) {
                    CVertexHold at;
                    node(c + 1, k, at);
                    const AIReal o = sMath->AIRealInterpolate(high[size_t(k)], low[size_t(k)], share);
                    Check(sMeshVertexIterator->SetOpacity(at.v, o));
                }
            }
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

void Align2NodesPosTanAndColors(_AIMeshVertexIterator* node1, _AIMeshVertexIterator* node2, int axis1,
                                int axis2) {
    const AIRealPoint p1 = PointOf(node1), p2 = PointOf(node2);
    AIRealPoint mid{0, 0};
    sMath->AIRealPointInterpolate(&p1, &p2, AIReal(0.5), &mid);
    ShiftCrossHandles(node1, axis1, AIRealPoint{mid.h - p1.h, mid.v - p1.v});
    ShiftCrossHandles(node2, axis2, AIRealPoint{mid.h - p2.h, mid.v - p2.v});
    Check(sMeshVertexIterator->SetPoint(node1, &mid));
    Check(sMeshVertexIterator->SetPoint(node2, &mid));

    // Colour and opacity both, whatever the panel's check boxes say: read
    // and written directly, so a failed read cannot pass for a colour.
    CColorOpacity a, b;
    Check(sMeshVertexIterator->GetColor(node1, &a.color));
    Check(sMeshVertexIterator->GetOpacity(node1, &a.opacity));
    Check(sMeshVertexIterator->GetColor(node2, &b.color));
    Check(sMeshVertexIterator->GetOpacity(node2, &b.opacity));
    HostColor mean{};
    if (MeanColor(a.color, b.color, mean)) {
        Check(sMeshVertexIterator->SetColor(node1, &mean));
        Check(sMeshVertexIterator->SetColor(node2, &mean));
    }
    const AIReal opacity = (a.opacity + b.opacity) * AIReal(0.5);
    Check(sMeshVertexIterator->SetOpacity(node1, opacity));
    Check(sMeshVertexIterator->SetOpacity(node2, opacity));
}

int _MeshAdd(ArtObject** mesh1, ArtObject** mesh2, int a1, int a2, int b1, int b2, int addRow,
             ArtObject** newMesh) {
    if (!mesh1 || !mesh2 || !*mesh1 || !*mesh2 || !newMesh) return 1;
    ArtObject* copy1 = nullptr;
    ArtObject* copy2 = nullptr;
    ArtObject* made = nullptr;
    try {
        ai::int32 cellsI1 = 0, cellsJ1 = 0, cellsI2 = 0, cellsJ2 = 0;
        ReadMeshSize(*mesh1, cellsI1, cellsJ1);
        ReadMeshSize(*mesh2, cellsI2, cellsJ2);
        ZS_SewLayout lay{};
        if (ZF_SewLayout(cellsI1, cellsJ1, cellsI2, cellsJ2, a1, a2, b1, b2, addRow, &lay)) return 1;

        // The seams are cut and aligned on copies; the user's meshes stay as
        // they are until the caller disposes of them.
        Check(sArt->DuplicateArt(*mesh1, kPlaceAbove, *mesh1, &copy1));
        Check(sArt->DuplicateArt(*mesh2, kPlaceAbove, *mesh2, &copy2));
        if (EqualizeSewSides(&copy1, &copy2, lay.s1, lay.s2)) throw 1;
        ai::int32 ci1 = 0, cj1 = 0, ci2 = 0, cj2 = 0;
        ReadMeshSize(copy1, ci1, cj1);
        ReadMeshSize(copy2, ci2, cj2);
        if (ci1 != lay.cellsI1 || cj1 != lay.cellsJ1 || ci2 != lay.cellsI2 || cj2 != lay.cellsJ2) throw 1;
        if (!addRow) AlignSeams(copy1, copy2, lay);

        Check(sArt->NewArt(kMeshArt, kPlaceAbove, *mesh1, &made));
        Check(sMesh->InitCartesian(made, lay.cellsI, lay.cellsJ));
        if (RestoreMeshPart(copy1, made, &lay.from1, &lay.to1)) throw 1;
        if (RestoreMeshPart(copy2, made, &lay.from2, &lay.to2)) throw 1;
        if (addRow)
            CrossHandles(made, lay);
        else
            SmoothSeam(made, lay);
        ZF_TakeOpacityAndBlending(made, *mesh1);
        Check(sArt->DisposeArt(copy1));
        copy1 = nullptr;
        Check(sArt->DisposeArt(copy2));
        copy2 = nullptr;
    } catch (...) {
        Dispose(made);
        Dispose(copy1);
        Dispose(copy2);
        return 1;
    }
    *newMesh = made;
    return 0;
}

int _Analize2MeshesBeforeAdd(ArtObject** mesh1, ArtObject** mesh2, int* A1, int* A2, int* B1, int* B2,
                             int* C1, int* C2) {
    if (!mesh1 || !mesh2 || !A1 || !A2 || !B1 || !B2 || !C1 || !C2) return 1;
    ArtObject* meshes[2] = {*mesh1, *mesh2};
    AIRealPoint corner[2][4];
    int cand[2][4], sides[2][4];
    try {
        for (int m = 0; m < 2; ++m) {
            ai::int32 cellsI = 0, cellsJ = 0;
            ReadMeshSize(meshes[m], cellsI, cellsJ);
            for (int k = 0; k < 4; ++k) {
                ai::int32 i = 0, j = 0;
                CornerNode(k, cellsI, cellsJ, i, j);
                CVertexHold node;
                Check(sMesh->GetNode(meshes[m], i, j, &node.v));
                corner[m][k] = PointOf(node.v);
            }
            // Candidates from the selection: selected corners on selected
            // sides, or the corners of the selected sides.
            for (int k = 0; k < 4; ++k) cand[m][k] = sides[m][k] = 0;
            CSelectionHold selection;
            selection.Get(meshes[m]);
            const bool empty = sMeshSelection->IsEmpty(selection.s) != 0;
            const bool whole = !empty && sMeshSelection->IsFull(selection.s) != 0;
            selection.Release();
            bool anySide = false, anyCand = false;
            if (!empty) {
                if (ZF_GetSelSidesAndNodes(meshes[m], sides[m], cand[m])) throw 1;
                for (int k = 0; k < 4; ++k) anySide = anySide || sides[m][k];
                if (anySide) {
                    for (int k = 0; k < 4; ++k)
                        if (cand[m][k] && !sides[m][(k + 3) % 4] && !sides[m][k]) cand[m][k] = 0;
                    bool left = false;
                    for (int k = 0; k < 4; ++k) left = left || cand[m][k];
                    if (!left)
                        for (int s = 0; s < 4; ++s)
                            if (sides[m][s]) cand[m][s] = cand[m][(s + 1) % 4] = 1;
                }
                for (int k = 0; k < 4; ++k) anyCand = anyCand || cand[m][k];
            }
            if (empty || whole || (!anySide && !anyCand))
                for (int k = 0; k < 4; ++k) cand[m][k] = sides[m][k] = 1;
        }
    } catch (...) {
        return 1;
    }

    AIReal distance[4][4];
    for (int c1 = 0; c1 < 4; ++c1)
        for (int c2 = 0; c2 < 4; ++c2) distance[c1][c2] = sMath->AIRealPointLength(&corner[0][c1], &corner[1][c2]);
    // The nearest pair of candidates; the first in visiting order wins ties.
    auto nearest = [&](int& best1, int& best2) {
        best1 = best2 = -1;
        for (int c1 = 0; c1 < 4; ++c1)
            for (int c2 = 0; c2 < 4; ++c2) {
                if (!cand[0][c1] || !cand[1][c2]) continue;
                if (best1 < 0 || distance[c1][c2] < distance[best1][best2]) {
                    best1 = c1;
                    best2 = c2;
                }
            }
    };
    int a[2] = {-1, -1}, b[2] = {-1, -1};
    nearest(a[0], a[1]);
    if (a[0] < 0) return 1;
    for (int m = 0; m < 2; ++m) {
        const int A = a[m], prev = (A + 3) % 4, next = (A + 1) % 4;
        cand[m][A] = cand[m][(A + 2) % 4] = 0;
        sides[m][(A + 1) % 4] = sides[m][(A + 2) % 4] = 0;
        const bool sidePrev = sides[m][prev] != 0, sideNext = sides[m][A] != 0;
        if (!sidePrev && !sideNext) {
            if (!cand[m][prev] && !cand[m][next]) cand[m][prev] = cand[m][next] = 1;
        } else {
            if (!sidePrev) cand[m][prev] = 0;
            if (!sideNext) cand[m][next] = 0;
            if (!cand[m][prev] && !cand[m][next]) {
                if (sidePrev) cand[m][prev] = 1;
                if (sideNext) cand[m][next] = 1;
            }
        }
    }
    nearest(b[0], b[1]);
    if (b[0] < 0) return 1;
    int c[2];
    for (int m = 0; m < 2; ++m) c[m] = (a[m] + 1) % 4 == b[m] ? (a[m] + 3) % 4 : (a[m] + 1) % 4;
    *A1 = a[0];
    *A2 = a[1];
    *B1 = b[0];
    *B2 = b[1];
    *C1 = c[0];
    *C2 = c[1];
    return 0;
}

int MeshAddTwo(int reverseOrder, int secondPair, int addRow) {
    // Structural copies carry colour and opacity together for the whole run.
    CUseAllScope all;
    try {
        CSelectedArt meshes(kMeshArt);
        if (meshes.Count() < 2) return 1;
        ArtObject* mesh1 = meshes[0];
        ArtObject* mesh2 = meshes[1];
        int A1 = 0, A2 = 0, B1 = 0, B2 = 0, C1 = 0, C2 = 0;
        if (_Analize2MeshesBeforeAdd(&mesh1, &mesh2, &A1, &A2, &B1, &B2, &C1, &C2)) return 1;
        const int far1 = secondPair ? C1 : B1, far2 = secondPair ? C2 : B2;
        const int a2 = reverseOrder ? far2 : A2, b2 = reverseOrder ? A2 : far2;
        ArtObject* made = nullptr;
        if (_MeshAdd(&mesh1, &mesh2, A1, a2, far1, b2, addRow, &made)) return 1;
        if (sArt->SetArtUserAttr(made, kArtSelected, kArtSelected) != kNoErr) {
            sArt->DisposeArt(made);
            return 1;
        }
        // The new mesh stands checked in the document: the sources go.
        sArt->SetArtUserAttr(mesh1, kArtSelected, 0);
        sArt->SetArtUserAttr(mesh2, kArtSelected, 0);
        sArt->DisposeArt(mesh1);
        sArt->DisposeArt(mesh2);
    } catch (...) {
        return 1;
    }
    return 0;
}
