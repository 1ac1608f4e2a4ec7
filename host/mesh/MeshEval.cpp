// Coons patches of the mesh's cells: points, colours, opacities, and the
// search for the (u, v) of a point.
#include "host/mesh/MeshEval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "host/HostCore.h"

namespace qxh {

// The search's index: every cell's curve bounds, and a uniform grid of bins
// over the mesh's bounds, each bin listing the cells whose bounds (widened by
// the tolerance) reach into it, in walk order (j outer, i inner). A point then
// costs the cells of its bin instead of the whole mesh.
struct UVIndex {
    double tol = 0;             // 1e-9 x the mesh's larger side
    CurveBox bounds;            // of the whole mesh
    std::vector<CurveBox> box;  // by cell, j * I + i
    int nh = 1, nv = 1;         // bins across and up
    double bh = 0, bv = 0;      // bin size; 0 when the mesh has no extent that way
    std::vector<std::int32_t> first;  // bin k's cells: cells[first[k] .. first[k + 1])
    std::vector<std::int32_t> cells;
    // The cell loaded last, by the search or an evaluation: the evaluations
    // that follow a search (colour, opacity) mostly ask for the same cell.
    // Valid while the index lives, since every change to a cell's chains
    // drops the index.
    mutable MeshCell last;
    mutable bool hasLast = false;

    int binH(double x) const { return bh > 0 ? std::max(0, std::min(nh - 1, int((x - bounds.l) / bh))) : 0; }
    int binV(double y) const { return bv > 0 ? std::max(0, std::min(nv - 1, int((y - bounds.b) / bv))) : 0; }
};

namespace {

// ---- host reals ---------------------------------------------------------------
// A parameter that rounds to the same host real as a stored one is that one
// (a no-op where host reals are doubles).
double snap(double x, double stored) { return toReal(x) == toReal(stored) ? stored : x; }

double snapToLines(double x, const std::vector<double>& pos) {
    auto it = std::lower_bound(pos.begin(), pos.end(), x);
    if (it != pos.end()) x = snap(x, *it);
    if (it != pos.begin()) x = snap(x, *(it - 1));
    return x;
}

double snapToChain(double x, const std::vector<ChainPart>& parts) {
    for (const ChainPart& p : parts) x = snap(snap(x, p.xa), p.xb);
    return x;
}

// ---- chains ---------------------------------------------------------------------
// The place of parameter x on a chain, as locateOnChain (Mesh.h) finds it: the
// first segment whose end parameter is not below x, the share of x in its
// range, and the piece and t within it. Beyond the chain's ends the share and
// t run on outside 0..1, continuing the end pieces.
struct Place {
    const ChainPart* part;
    const MeshSegment* seg;
    double share;  // in the segment's range
    int piece;
    double t;      // in the piece
    double pieces;  // m + 1
};

Place place(const Mesh& m, const std::vector<ChainPart>& parts, double x) {
    size_t k = 0;
    while (k + 1 < parts.size() && !(x <= parts[k].xb)) ++k;
    Place p;
    p.part = &parts[k];
    p.seg = &m.segs[size_t(p.part->seg)];
    const int knots = knotCount(*p.seg);
    p.pieces = knots + 1;
    p.share = (x - p.part->xa) / (p.part->xb - p.part->xa);
    const double scaled = p.share * p.pieces;
    p.piece = std::max(0, std::min(int(std::floor(scaled)), knots));
    p.t = scaled - p.piece;
    return p;
}

// Point of a chain at x, exact at its vertices, and its derivative by x.
Pt chainAt(const Mesh& m, const std::vector<ChainPart>& parts, double x, Pt* dx) {
    const Place p = place(m, parts, x);
    const Pt* q = &p.seg->pts[size_t(p.piece) * 3];
    if (dx) {
        const double t = p.t, s = 1 - t, f = 3 * p.pieces / (p.part->xb - p.part->xa);
        const double a = s * s, b = 2 * s * t, c = t * t;
        dx->h = f * (a * (q[1].h - q[0].h) + b * (q[2].h - q[1].h) + c * (q[3].h - q[2].h));
        dx->v = f * (a * (q[1].v - q[0].v) + b * (q[2].v - q[1].v) + c * (q[3].v - q[2].v));
    }
    if (x == p.part->xa) return p.seg->pts.front();
    if (x == p.part->xb) return p.seg->pts.back();
    return cubicPoint(q[0], q[1], q[2], q[3], p.t);
}

// The vertices on either side of x on a chain and the weight of the later one.
void chainTerms(const Mesh& m, const std::vector<ChainPart>& parts, double x, VertexId& a, VertexId& b, double& wb) {
    const Place p = place(m, parts, x);
    a = p.seg->a;
    b = p.seg->b;
    wb = clamp01(p.share);
}

// ---- the patch ------------------------------------------------------------------
// Coons blend of four side values and four corner values at (s, t).
template <class T, class Mul, class Add>
T coons(const T side[4], const T corner[4], double s, double t, Mul mul, Add add) {
    T sum = add(add(mul(side[kSideBottom], 1 - t), mul(side[kSideTop], t)),
                add(mul(side[kSideLeft], 1 - s), mul(side[kSideRight], s)));
    T bilinear = add(add(mul(corner[0], (1 - s) * (1 - t)), mul(corner[1], s * (1 - t))),
                     add(mul(corner[2], (1 - s) * t), mul(corner[3], s * t)));
    return add(sum, mul(bilinear, -1));
}

Pt mulPt(const Pt& p, double w) { return Pt{p.h * w, p.v * w}; }
Pt addPt(const Pt& a, const Pt& b) { return Pt{a.h + b.h, a.v + b.v}; }

// The patch at (s, t) from its sides' points there (bottom and top at the
// line position of s, left and right at that of t) and its corners. On the
// cell's border the side's own chain gives the point, so that vertices come
// out exactly.
Pt patchFrom(const Pt side[4], const Pt corner[4], double s, double t) {
    if (t == 0) return side[kSideBottom];
    if (t == 1) return side[kSideTop];
    if (s == 0) return side[kSideLeft];
    if (s == 1) return side[kSideRight];
    return coons(side, corner, s, t, mulPt, addPt);
}

void cornerPoints(const Mesh& m, const MeshCell& c, Pt corner[4]) {
    for (int k = 0; k < 4; ++k) corner[k] = m.verts[size_t(c.corner[k])].p;
}

// The patch at (s, t), whose line positions are x along I and y along J.
Pt patchPoint(const Mesh& m, const MeshCell& c, double s, double t, double x, double y, Pt* ds, Pt* dt) {
    Pt side[4], dside[4];
    const bool derivatives = ds || dt;  // the sides' derivatives only when asked for
    for (CellSide k : {kSideBottom, kSideTop})
        side[k] = chainAt(m, c.side[k], x, derivatives ? &dside[k] : nullptr);
    for (CellSide k : {kSideLeft, kSideRight})
        side[k] = chainAt(m, c.side[k], y, derivatives ? &dside[k] : nullptr);
    Pt corner[4];
    cornerPoints(m, c, corner);
    if (ds) {
        // d/ds: the bottom and top chains run with x = u0 + s (u1 - u0).
        const double du = c.u1 - c.u0;
        for (double Pt::*f : {&Pt::h, &Pt::v})
            ds->*f = du * ((1 - t) * (dside[kSideBottom].*f) + t * (dside[kSideTop].*f)) - side[kSideLeft].*f +
                     side[kSideRight].*f -
                     ((1 - t) * (corner[1].*f - corner[0].*f) + t * (corner[3].*f - corner[2].*f));
    }
    if (dt) {
        const double dv = c.v1 - c.v0;
        for (double Pt::*f : {&Pt::h, &Pt::v})
            dt->*f = dv * ((1 - s) * (dside[kSideLeft].*f) + s * (dside[kSideRight].*f)) - side[kSideBottom].*f +
                     side[kSideTop].*f - ((1 - s) * (corner[2].*f - corner[0].*f) + s * (corner[3].*f - corner[1].*f));
    }
    return patchFrom(side, corner, s, t);
}

// Colour or opacity terms of the blend: each side's two vertices and the
// four corners, with their weights; terms of weight 0 are left out, so that
// they do not take part in the choice of the mixing kind.
struct Terms {
    VertexId vertex[12];
    double weight[12];
    int n = 0;
    void add(VertexId x, double w) {
        if (w == 0) return;
        vertex[n] = x;
        weight[n] = w;
        ++n;
    }
};

// On the border: the side's two vertices (one of them, at a vertex). Inside:
// the whole blend.
Terms blendTerms(const Mesh& m, const MeshCell& c, double s, double t, double x, double y) {
    Terms terms;
    auto sideTerms = [&](CellSide k, double along, double w) {
        VertexId a, b;
        double wb;
        chainTerms(m, c.side[k], along, a, b, wb);
        terms.add(a, w * (1 - wb));
        terms.add(b, w * wb);
    };
    if (t == 0 || t == 1) {
        sideTerms(t == 0 ? kSideBottom : kSideTop, x, 1);
    } else if (s == 0 || s == 1) {
        sideTerms(s == 0 ? kSideLeft : kSideRight, y, 1);
    } else {
        sideTerms(kSideBottom, x, 1 - t);
        sideTerms(kSideTop, x, t);
        sideTerms(kSideLeft, y, 1 - s);
        sideTerms(kSideRight, y, s);
        terms.add(c.corner[0], -(1 - s) * (1 - t));
        terms.add(c.corner[1], -s * (1 - t));
        terms.add(c.corner[2], -(1 - s) * t);
        terms.add(c.corner[3], -s * t);
    }
    return terms;
}

Color blendColor(const Mesh& m, const Terms& terms) {
    // A lone contributor with its whole weight is its own colour, as stored.
    if (terms.n == 1 && terms.weight[0] == 1) return m.verts[size_t(terms.vertex[0])].color;
    Color colors[12];
    for (int k = 0; k < terms.n; ++k) colors[k] = m.verts[size_t(terms.vertex[k])].color;
    return mixColors(colors, terms.weight, terms.n);
}

double blendOpacity(const Mesh& m, const Terms& terms) {
    if (terms.n == 1 && terms.weight[0] == 1) return m.verts[size_t(terms.vertex[0])].opacity;
    double o = 0;
    for (int k = 0; k < terms.n; ++k) o += terms.weight[k] * m.verts[size_t(terms.vertex[k])].opacity;
    return clamp01(o);
}

// ---- finding the cell of (u, v) ----------------------------------------------------
// Cell (i, j): the index's last cell when it is that one, else loaded (into
// the index's slot while there is an index, else into `scratch`).
const MeshCell& cellOf(const Mesh& m, int i, int j, MeshCell& scratch) {
    const UVIndex* x = m.uvIndex.get();
    MeshCell& cell = x ? x->last : scratch;
    if (!x || !x->hasLast || cell.i != i || cell.j != j) {
        loadCell(m, i, j, cell);
        if (x) x->hasLast = true;
    }
    return cell;
}

struct Where {
    const MeshCell* cell = nullptr;
    MeshCell own;  // the cell when the mesh keeps no index
    double u, v, s, t;
};

// `kept`, when given, is a cell an earlier call of the same caller loaded,
// still valid (the mesh has not changed since); it is used when the point
// falls in it and replaced otherwise.
bool locate(const Mesh& m, double u, double v, Where& w, MeshCell* kept = nullptr) {
    if (!hasGrid(m) || !(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
    u = snapToLines(u, m.u);
    v = snapToLines(v, m.v);
    const int i = std::min(int(std::upper_bound(m.u.begin(), m.u.end(), u) - m.u.begin()) - 1, m.I - 1);
    const int j = std::min(int(std::upper_bound(m.v.begin(), m.v.end(), v) - m.v.begin()) - 1, m.J - 1);
    if (kept) {
        if (!kept->loaded || kept->i != i || kept->j != j) loadCell(m, i, j, *kept);
        w.cell = kept;
    } else {
        w.cell = &cellOf(m, i, j, w.own);
    }
    const MeshCell& c = *w.cell;
    u = snapToChain(snapToChain(u, c.side[kSideBottom]), c.side[kSideTop]);
    v = snapToChain(snapToChain(v, c.side[kSideLeft]), c.side[kSideRight]);
    w.u = u;
    w.v = v;
    w.s = (u - c.u0) / (c.u1 - c.u0);
    w.t = (v - c.v0) / (c.v1 - c.v0);
    return true;
}

// Line position of local s in [u0, u1], exact at both ends.
double along(double s, double x0, double x1) { return s == 1 ? x1 : x0 + s * (x1 - x0); }

// Curve bounds of every chain: J lines (j * I + i) first, then I lines
// (i * J + j).
std::vector<CurveBox> chainBoxes(const Mesh& m) {
    std::vector<CurveBox> boxes;
    boxes.reserve(size_t(m.J + 1) * size_t(m.I) + size_t(m.I + 1) * size_t(m.J));
    std::vector<SegmentId> segs;
    for (int pass = 0; pass < 2; ++pass) {
        const GridAxis ax = pass == 0 ? kAlongI : kAlongJ;
        const int lines = ax == kAlongI ? m.J + 1 : m.I + 1, chains = ax == kAlongI ? m.I : m.J;
        for (int line = 0; line < lines; ++line)
            for (int k = 0; k < chains; ++k) {
                chainSegments(m, ax, line, k, segs);
                CurveBox box;
                for (SegmentId s : segs) addSegmentBounds(box, m.segs[size_t(s)]);
                boxes.push_back(box);
            }
    }
    return boxes;
}

}  // namespace

// ---- cells -------------------------------------------------------------------------

void loadCell(const Mesh& m, int i, int j, MeshCell& c) {
    c.i = i;
    c.j = j;
    c.loaded = true;
    c.u0 = m.u[size_t(i)];
    c.u1 = m.u[size_t(i) + 1];
    c.v0 = m.v[size_t(j)];
    c.v1 = m.v[size_t(j) + 1];
    c.corner[0] = nodeAt(m, i, j);
    c.corner[1] = nodeAt(m, i + 1, j);
    c.corner[2] = nodeAt(m, i, j + 1);
    c.corner[3] = nodeAt(m, i + 1, j + 1);
    static thread_local std::vector<SegmentId> segs;
    auto load = [&](CellSide k, GridAxis ax, int line, int at) {
        chainSegments(m, ax, line, at, segs);
        std::vector<ChainPart>& parts = c.side[k];
        parts.clear();
        for (SegmentId s : segs) {
            const MeshSegment& seg = m.segs[size_t(s)];
            parts.push_back(ChainPart{s, lineParam(m.verts[size_t(seg.a)], ax), lineParam(m.verts[size_t(seg.b)], ax)});
        }
    };
    load(kSideBottom, kAlongI, j, i);
    load(kSideTop, kAlongI, j + 1, i);
    load(kSideLeft, kAlongJ, i, j);
    load(kSideRight, kAlongJ, i + 1, j);
}

Pt cellPoint(const Mesh& m, const MeshCell& c, double s, double t, Pt* ds, Pt* dt) {
    return patchPoint(m, c, s, t, along(s, c.u0, c.u1), along(t, c.v0, c.v1), ds, dt);
}

void cellPoints(const Mesh& m, const MeshCell& c, const std::vector<double>& s, const std::vector<double>& t,
                std::vector<Pt>& out) {
    const size_t ns = s.size(), nt = t.size();
    std::vector<Pt> across(2 * ns), up(2 * nt);  // bottom and top at each s; left and right at each t
    for (size_t a = 0; a < ns; ++a) {
        const double x = along(s[a], c.u0, c.u1);
        across[2 * a] = chainAt(m, c.side[kSideBottom], x, nullptr);
        across[2 * a + 1] = chainAt(m, c.side[kSideTop], x, nullptr);
    }
    for (size_t b = 0; b < nt; ++b) {
        const double y = along(t[b], c.v0, c.v1);
        up[2 * b] = chainAt(m, c.side[kSideLeft], y, nullptr);
        up[2 * b + 1] = chainAt(m, c.side[kSideRight], y, nullptr);
    }
    Pt corner[4];
    cornerPoints(m, c, corner);
    out.resize(ns * nt);
    Pt side[4];
    for (size_t b = 0; b < nt; ++b) {
        side[kSideLeft] = up[2 * b], side[kSideRight] = up[2 * b + 1];
        for (size_t a = 0; a < ns; ++a) {
            side[kSideBottom] = across[2 * a], side[kSideTop] = across[2 * a + 1];
            out[b * ns + a] = patchFrom(side, corner, s[a], t[b]);
        }
    }
}

Color cellColor(const Mesh& m, const MeshCell& c, double s, double t) {
    s = clamp01(s);
    t = clamp01(t);
    return blendColor(m, blendTerms(m, c, s, t, along(s, c.u0, c.u1), along(t, c.v0, c.v1)));
}

double cellOpacity(const Mesh& m, const MeshCell& c, double s, double t) {
    s = clamp01(s);
    t = clamp01(t);
    return blendOpacity(m, blendTerms(m, c, s, t, along(s, c.u0, c.u1), along(t, c.v0, c.v1)));
}

bool plainCell(const Mesh& m, const MeshCell& c) {
    for (const auto& parts : c.side)
        if (parts.size() != 1 || knotCount(m.segs[size_t(parts[0].seg)]) != 0) return false;
    return true;
}

// ---- evaluation ------------------------------------------------------------------------

bool evalPoint(const Mesh& m, double u, double v, Pt& out, MeshCell* kept) {
    Where w;
    if (!locate(m, u, v, w, kept)) return false;
    out = patchPoint(m, *w.cell, w.s, w.t, w.u, w.v, nullptr, nullptr);
    return true;
}

bool evalColor(const Mesh& m, double u, double v, Color& out, MeshCell* kept) {
    Where w;
    if (!locate(m, u, v, w, kept)) return false;
    out = blendColor(m, blendTerms(m, *w.cell, w.s, w.t, w.u, w.v));
    return true;
}

bool evalOpacity(const Mesh& m, double u, double v, double& out, MeshCell* kept) {
    Where w;
    if (!locate(m, u, v, w, kept)) return false;
    out = blendOpacity(m, blendTerms(m, *w.cell, w.s, w.t, w.u, w.v));
    return true;
}

namespace {

// Newton iteration in cell (i, j) for the point p: the (u, v) where the cell
// reaches p within tol, with local s and t in [-1e-9, 1 + 1e-9]; false when
// it does not converge there.
bool solveInCell(const Mesh& m, int i, int j, const Pt& p, double tol, double& u, double& v) {
    MeshCell scratch;
    const MeshCell& cell = cellOf(m, i, j, scratch);
    // Once converged, up to two more steps (within the 50) polish s and t, so
    // that a point on the cell's border is not lost to the distance test's
    // slack; the closest iterate counts.
    double s = 0.5, t = 0.5, best = INFINITY, bestS = s, bestT = t;
    int polish = -1;
    for (int step = 0;; ++step) {
        Pt ds, dt;
        const Pt q = cellPoint(m, cell, s, t, &ds, &dt);
        const double eh = p.h - q.h, ev = p.v - q.v, dist = std::hypot(eh, ev);
        if (dist <= tol) {
            if (polish < 0) polish = 2;
            if (dist < best) {
                best = dist;
                bestS = s;
                bestT = t;
            }
        }
        if (polish == 0 || step == 50) break;
        if (polish > 0) --polish;
        const double det = ds.h * dt.v - dt.h * ds.v;
        if (!(det != 0) || !std::isfinite(det)) break;
        const double ns = s + (eh * dt.v - dt.h * ev) / det, nt = t + (ds.h * ev - eh * ds.v) / det;
        if (!std::isfinite(ns) || !std::isfinite(nt)) break;
        s = ns;
        t = nt;
    }
    const double lo = -1e-9, hi = 1 + 1e-9;
    if (!(best <= tol && bestS >= lo && bestS <= hi && bestT >= lo && bestT <= hi)) return false;
    u = along(clamp01(bestS), cell.u0, cell.u1);
    v = along(clamp01(bestT), cell.v0, cell.v1);
    return true;
}

std::shared_ptr<const UVIndex> buildIndex(const Mesh& m) {
    auto index = std::make_shared<UVIndex>();
    UVIndex& x = *index;
    const std::vector<CurveBox> chains = chainBoxes(m);
    const size_t jLines = size_t(m.J + 1) * size_t(m.I);
    x.box.resize(size_t(m.I) * size_t(m.J));
    for (int j = 0; j < m.J; ++j)
        for (int i = 0; i < m.I; ++i) {
            CurveBox& b = x.box[size_t(j) * size_t(m.I) + size_t(i)];
            b = chains[size_t(j) * size_t(m.I) + size_t(i)];
            b.add(chains[size_t(j + 1) * size_t(m.I) + size_t(i)]);
            b.add(chains[jLines + size_t(i) * size_t(m.J) + size_t(j)]);
            b.add(chains[jLines + size_t(i + 1) * size_t(m.J) + size_t(j)]);
            x.bounds.add(b);
        }
    const double width = x.bounds.r - x.bounds.l, height = x.bounds.t - x.bounds.b;
    x.tol = 1e-9 * std::max(width, height);
    // About one bin per cell, shaped like the mesh's bounds.
    const double cellCount = double(m.I) * double(m.J);
    if (width > 0 && height > 0) {
        const double aspect = width / height;
        x.nh = int(std::max(1.0, std::min(4096.0, std::round(std::sqrt(cellCount * aspect)))));
        x.nv = int(std::max(1.0, std::min(4096.0, std::round(std::sqrt(cellCount / aspect)))));
    } else if (width > 0) {
        x.nh = int(std::min(4096.0, cellCount));
    } else if (height > 0) {
        x.nv = int(std::min(4096.0, cellCount));
    }
    x.bh = width > 0 ? width / x.nh : 0;
    x.bv = height > 0 ? height / x.nv : 0;
    // Two passes: count each bin's cells, then place them.
    const size_t bins = size_t(x.nh) * size_t(x.nv);
    x.first.assign(bins + 1, 0);
    auto eachBin = [&](const CurveBox& b, auto f) {
        if (!(b.l <= b.r && b.b <= b.t)) return;
        const int h0 = x.binH(b.l - x.tol), h1 = x.binH(b.r + x.tol);
        const int v0 = x.binV(b.b - x.tol), v1 = x.binV(b.t + x.tol);
        for (int bv = v0; bv <= v1; ++bv)
            for (int bh = h0; bh <= h1; ++bh) f(size_t(bv) * size_t(x.nh) + size_t(bh));
    };
    for (const CurveBox& b : x.box) eachBin(b, [&](size_t k) { ++x.first[k + 1]; });
    for (size_t k = 0; k < bins; ++k) x.first[k + 1] += x.first[k];
    x.cells.resize(size_t(x.first[bins]));
    std::vector<std::int32_t> fill(x.first.begin(), x.first.end() - 1);
    for (size_t c = 0; c < x.box.size(); ++c)
        eachBin(x.box[c], [&](size_t k) { x.cells[size_t(fill[k]++)] = std::int32_t(c); });
    return index;
}

}  // namespace

bool findUV(const Mesh& m, const Pt& p, double& u, double& v) {
    if (!hasGrid(m) || !std::isfinite(p.h) || !std::isfinite(p.v)) return false;
    if (!m.uvIndex) m.uvIndex = buildIndex(m);
    const UVIndex& x = *m.uvIndex;
    if (!x.bounds.holds(p, x.tol)) return false;
    const size_t bin = size_t(x.binV(p.v)) * size_t(x.nh) + size_t(x.binH(p.h));
    for (std::int32_t k = x.first[bin]; k < x.first[bin + 1]; ++k) {
        const std::int32_t c = x.cells[size_t(k)];
        if (!x.box[size_t(c)].holds(p, x.tol)) continue;
        if (solveInCell(m, int(c % m.I), int(c / m.I), p, x.tol, u, v)) return true;
    }
    return false;
}

}  // namespace qxh
