// The mesh model: making a grid, the walks, the edits, the invariant checker
// and the document's hooks (copy, selection, bounds).
#include "host/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/mesh/MeshEval.h"

namespace qxh {

namespace {

// A vertex whose line position lies this close to an inserted line's becomes
// that line's node instead of a new one.
constexpr double kOnLine = 1e-9;

Pt lerp(const Pt& a, const Pt& b, double w) { return Pt{a.h + (b.h - a.h) * w, a.v + (b.v - a.v) * w}; }
Pt third(const Pt& a, const Pt& b) { return Pt{(2 * a.h + b.h) / 3, (2 * a.v + b.v) / 3}; }  // a third from a

GridAxis otherAxis(GridAxis a) { return a == kAlongI ? kAlongJ : kAlongI; }

// Node (k along `along`, c across it): along I that is node (k, c).
VertexId nodeOn(const Mesh& m, GridAxis along, int k, int c) {
    return along == kAlongI ? nodeAt(m, k, c) : nodeAt(m, c, k);
}

// Makes pts the straight cubic from a to b with handles at thirds.
void setStraight(PointRun& pts, const Pt& a, const Pt& b) {
    pts.resize(4);
    pts[0] = a;
    pts[1] = third(a, b);
    pts[2] = third(b, a);
    pts[3] = b;
}

// ---- the vertex walk's links -------------------------------------------------
WalkKey keyOf(const Mesh& m, VertexId x) {
    const MeshVertex& vx = m.verts[size_t(x)];
    if (vx.walkGroup == kWalkOnILines) return WalkKey{kWalkOnILines, vx.u, vx.v, x};
    return WalkKey{vx.walkGroup, vx.v, vx.u, x};
}

// The table of last vertices a vertex between nodes of `group` belongs to,
// and its place there: its line's index.
std::vector<VertexId>& lineLasts(Mesh& m, int group) { return m.walkLineLast[group == kWalkOnJLines ? 0 : 1]; }
// Every line without vertices between nodes in the walk.
void clearLineLasts(Mesh& m) {
    lineLasts(m, kWalkOnJLines).assign(m.v.size(), kNone);
    lineLasts(m, kWalkOnILines).assign(m.u.size(), kNone);
}
size_t walkLine(const Mesh& m, const MeshVertex& x) {
    return x.walkGroup == kWalkOnJLines ? size_t(lineIndex(m.v, x.v)) : size_t(lineIndex(m.u, x.u));
}
bool sameWalkLine(const MeshVertex& a, const MeshVertex& b) {
    return a.walkGroup == b.walkGroup && (a.walkGroup == kWalkOnJLines ? a.v == b.v : a.u == b.u);
}

void linkAfter(Mesh& m, VertexId x, VertexId prev) {
    const VertexId next = prev == kNone ? m.walkFirst : m.verts[size_t(prev)].walkNext;
    MeshVertex& vx = m.verts[size_t(x)];
    vx.walkPrev = prev;
    vx.walkNext = next;
    if (prev == kNone) m.walkFirst = x;
    else m.verts[size_t(prev)].walkNext = x;
    if (next == kNone) m.walkLast = x;
    else m.verts[size_t(next)].walkPrev = x;
}

// The vertex a key goes after, found by stepping from `from` (a vertex in
// the walk, or kNone for its end) along the links.
VertexId placeFrom(const Mesh& m, const WalkKey& key, VertexId from) {
    VertexId prev = from == kNone ? m.walkLast : from;
    while (prev != kNone && key < keyOf(m, prev)) prev = m.verts[size_t(prev)].walkPrev;
    for (;;) {
        const VertexId next = prev == kNone ? m.walkFirst : m.verts[size_t(prev)].walkNext;
        if (next == kNone || key < keyOf(m, next)) return prev;
        prev = next;
    }
}

// Puts a live vertex into the walk. A node needs `hint`, a vertex of the
// walk near its place; a vertex between nodes starts from its line's last
// one, or from the last one of the nearest line before it (the lines are
// scanned, so the first vertex of a line costs at most the lines before it).
void walkInsert(Mesh& m, VertexId x, VertexId hint = kNone) {
    const MeshVertex& vx = m.verts[size_t(x)];
    const WalkKey key = keyOf(m, x);
    if (vx.walkGroup == kWalkNodes) {
        linkAfter(m, x, placeFrom(m, key, hint));
        return;
    }
    std::vector<VertexId>& lasts = lineLasts(m, vx.walkGroup);
    const size_t line = walkLine(m, vx);
    VertexId& last = lasts[line];
    VertexId prev;
    if (last != kNone) {
        prev = placeFrom(m, key, last);
    } else {
        prev = kNone;
        for (size_t l = line; l-- > 0 && prev == kNone;) prev = lasts[l];
        if (prev == kNone && vx.walkGroup == kWalkOnILines) {
            const std::vector<VertexId>& on = lineLasts(m, kWalkOnJLines);
            for (size_t l = on.size(); l-- > 0 && prev == kNone;) prev = on[l];
        }
        if (prev == kNone) prev = nodeAt(m, m.I, m.J);  // the nodes' last
    }
    linkAfter(m, x, prev);
    if (last == kNone || keyOf(m, last) < key) last = x;
}

// Takes a vertex out of the walk; its key fields must still be those it was
// inserted with. Its own links stay as they were.
void walkErase(Mesh& m, VertexId x) {
    const MeshVertex& vx = m.verts[size_t(x)];
    if (vx.walkGroup != kWalkNodes) {
        VertexId& last = lineLasts(m, vx.walkGroup)[walkLine(m, vx)];
        if (last == x) {
            const VertexId p = vx.walkPrev;
            last = p != kNone && sameWalkLine(m.verts[size_t(p)], vx) ? p : kNone;
        }
    }
    if (vx.walkPrev == kNone) m.walkFirst = vx.walkNext;
    else m.verts[size_t(vx.walkPrev)].walkNext = vx.walkNext;
    if (vx.walkNext == kNone) m.walkLast = vx.walkPrev;
    else m.verts[size_t(vx.walkNext)].walkPrev = vx.walkPrev;
}

void killVertex(Mesh& m, VertexId x) {
    walkErase(m, x);
    MeshVertex& vx = m.verts[size_t(x)];
    if (vx.selected) --m.selectedVertices;
    vx.selected = false;
    vx.alive = false;
    vx.seg = {{kNone, kNone, kNone, kNone}};
    --m.liveVertices;
}

VertexId newVertex(Mesh& m, const MeshVertex& proto) {
    m.verts.push_back(proto);
    ++m.liveVertices;
    if (proto.selected) ++m.selectedVertices;
    return VertexId(m.verts.size() - 1);
}

SegmentId newSegment(Mesh& m, MeshSegment s) {
    m.segs.push_back(std::move(s));
    return SegmentId(m.segs.size() - 1);
}

// de Casteljau at t of piece `piece` of a stored segment: the curve keeps its
// shape and gains a knot there. Answers the new knot's stored number.
// The points a subdivision at t of piece `piece` stores in place of the
// piece's two controls: a, d, k (the knot), e, c in stored order.
struct Subdivision {
    Pt pts[5];
    bool finite() const {
        for (const Pt& p : pts)
            if (!std::isfinite(p.h) || !std::isfinite(p.v)) return false;
        return true;
    }
};
Subdivision subdivision(const MeshSegment& s, int piece, double t) {
    const size_t q = size_t(piece) * 3;
    const Pt p0 = s.pts[q], p1 = s.pts[q + 1], p2 = s.pts[q + 2], p3 = s.pts[q + 3];
    const Pt a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
    const Pt d = lerp(a, b, t), e = lerp(b, c, t), k = lerp(d, e, t);
    return Subdivision{{a, d, k, e, c}};
}
int subdivide(MeshSegment& s, int piece, const Subdivision& sub) {
    const size_t q = size_t(piece) * 3;
    s.pts[q + 1] = sub.pts[0];
    s.pts[q + 2] = sub.pts[4];
    s.pts.insert(s.pts.begin() + std::ptrdiff_t(q + 2), {sub.pts[1], sub.pts[2], sub.pts[3]});
    return piece;
}

int componentCount(std::int32_t kind) {
    return kind == kHostGrayColor ? 1 : kind == kHostFourColor ? 4 : 3;
}

// A slot for a new line at number `at` of the I lines (iLine) or the J lines:
// a removed line's, else a new one; a new I slot past the table's stride
// doubles the stride (amortised, one copy of the table per doubling).
std::int32_t addLineSlot(Mesh& m, bool iLine, int at) {
    std::vector<std::int32_t>& slots = iLine ? m.iSlot : m.jSlot;
    std::vector<std::int32_t>& free = m.freeSlots[iLine ? 0 : 1];
    std::int32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else if (iLine) {
        slot = std::int32_t(slots.size());
        if (size_t(slot) == m.stride) {
            const size_t rows = m.nodes.size() / m.stride, stride = m.stride * 2;
            std::vector<VertexId> table(rows * stride, kNone);
            for (size_t r = 0; r < rows; ++r)
                std::copy_n(m.nodes.begin() + std::ptrdiff_t(r * m.stride), m.stride,
                            table.begin() + std::ptrdiff_t(r * stride));
            m.nodes = std::move(table);
            m.stride = stride;
        }
    } else {
        slot = std::int32_t(m.nodes.size() / m.stride);
        m.nodes.resize(m.nodes.size() + m.stride, kNone);
    }
    slots.insert(slots.begin() + at, slot);
    return slot;
}

void removeLineSlot(Mesh& m, bool iLine, int at) {
    std::vector<std::int32_t>& slots = iLine ? m.iSlot : m.jSlot;
    m.freeSlots[iLine ? 0 : 1].push_back(slots[size_t(at)]);
    slots.erase(slots.begin() + at);
}

}  // namespace

bool WalkKey::operator<(const WalkKey& o) const {
    if (group != o.group) return group < o.group;
    if (first != o.first) return first < o.first;
    if (second != o.second) return second < o.second;
    return id < o.id;
}

// ---- copy and the document's hooks ---------------------------------------------
std::unique_ptr<Mesh> copyMesh(const Mesh& m) { return std::make_unique<Mesh>(m); }

void MeshDeleter::operator()(Mesh* m) const { delete m; }

void selectAllVertices(Mesh& m, bool on) {
    for (MeshVertex& x : m.verts)
        if (x.alive) x.selected = on;
    m.selectedVertices = on ? m.liveVertices : 0;
}

bool meshBounds(const Mesh& m, double& left, double& top, double& right, double& bottom) {
    if (!hasGrid(m)) return false;
    CurveBox box;
    for (const MeshSegment& s : m.segs)
        if (s.alive) addSegmentBounds(box, s);
    left = box.l;
    top = box.t;
    right = box.r;
    bottom = box.b;
    return true;
}

// ---- access ---------------------------------------------------------------------
int lineIndex(const std::vector<double>& positions, double at) {
    const auto it = std::lower_bound(positions.begin(), positions.end(), at);
    return it != positions.end() && *it == at ? int(it - positions.begin()) : -1;
}

bool nodeIndices(const Mesh& m, VertexId x, int& i, int& j) {
    const MeshVertex& vx = m.verts[size_t(x)];
    if (!vx.node) return false;
    i = lineIndex(m.u, vx.u);
    j = lineIndex(m.v, vx.v);
    return i >= 0 && j >= 0;
}

int segmentCount(const MeshVertex& x) {
    int n = 0;
    for (SegmentId s : x.seg)
        if (s != kNone) ++n;
    return n;
}

int segmentIndex(const MeshVertex& x, Dir d) {
    if (x.seg[size_t(d)] == kNone) return -1;
    int n = 0;
    for (int e = 0; e < int(d); ++e)
        if (x.seg[size_t(e)] != kNone) ++n;
    return n;
}

bool segmentDir(const MeshVertex& x, int k, Dir& d) {
    if (k < 0) return false;
    for (int e = 0; e < 4; ++e) {
        if (x.seg[size_t(e)] == kNone) continue;
        if (k-- == 0) {
            d = Dir(e);
            return true;
        }
    }
    return false;
}

int handleIndex(const Mesh& m, VertexId x, Dir d) {
    const MeshSegment& s = m.segs[size_t(m.verts[size_t(x)].seg[size_t(d)])];
    return x == s.a ? 1 : int(s.pts.size()) - 2;
}

Pt handle(const Mesh& m, VertexId x, Dir d) {
    return m.segs[size_t(m.verts[size_t(x)].seg[size_t(d)])].pts[size_t(handleIndex(m, x, d))];
}

Pt cubicPoint(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double t) {
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return Pt{a * p0.h + b * p1.h + c * p2.h + d * p3.h, a * p0.v + b * p1.v + c * p2.v + d * p3.v};
}

void cubicTurns(double q0, double q1, double q2, double q3, double* ts, int& n) {
    const double a = -q0 + 3 * q1 - 3 * q2 + q3, b = 2 * (q0 - 2 * q1 + q2), c = q1 - q0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) ts[n++] = t;
    };
    if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c) + 1e-300)) {
        if (b != 0) keep(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double r = std::sqrt(disc);
    keep((-b + r) / (2 * a));
    keep((-b - r) / (2 * a));
}

void addSegmentBounds(CurveBox& box, const MeshSegment& s) {
    box.add(s.pts.front());
    for (size_t q = 0; q + 3 < s.pts.size(); q += 3) {
        const Pt* p = &s.pts[q];
        box.add(p[3]);
        double ts[4];
        int n = 0;
        cubicTurns(p[0].h, p[1].h, p[2].h, p[3].h, ts, n);
        cubicTurns(p[0].v, p[1].v, p[2].v, p[3].v, ts, n);
        for (int k = 0; k < n; ++k) box.add(cubicPoint(p[0], p[1], p[2], p[3], ts[k]));
    }
}

void threeColor(const Color& c, double rgb[3]) {
    switch (c.kind) {
    case kHostGrayColor: rgb[0] = rgb[1] = rgb[2] = 1 - c.c[0]; break;
    case kHostFourColor:
        for (int k = 0; k < 3; ++k) rgb[k] = 1 - std::min(1.0, c.c[size_t(k)] + c.c[3]);
        break;
    case kHostThreeColor:
        for (int k = 0; k < 3; ++k) rgb[k] = c.c[size_t(k)];
        break;
    default: rgb[0] = rgb[1] = rgb[2] = 0; break;  // not a host colour: black
    }
}

Color mixColors(const Color* colors, const double* weights, int n) {
    Color out;
    if (n <= 0) return out;
    bool same = true;
    for (int k = 1; k < n; ++k) same = same && colors[k].kind == colors[0].kind;
    out.kind = same ? colors[0].kind : kHostThreeColor;
    const int comps = componentCount(out.kind);
    for (int k = 0; k < n; ++k) {
        double rgb[3];
        if (!same) threeColor(colors[k], rgb);
        const double* c = same ? colors[k].c.data() : rgb;
        for (int q = 0; q < comps; ++q) out.c[size_t(q)] += weights[k] * c[q];
    }
    for (int q = 0; q < comps; ++q) out.c[size_t(q)] = clamp01(out.c[size_t(q)]);
    return out;
}

// ---- chains and walks ---------------------------------------------------------------
void chainSegments(const Mesh& m, GridAxis along, int line, int k, std::vector<SegmentId>& out) {
    out.clear();
    const Dir up = dirOf(along, true);
    VertexId x = nodeOn(m, along, k, line);
    do {
        SegmentId s = m.verts[size_t(x)].seg[size_t(up)];
        out.push_back(s);
        x = m.segs[size_t(s)].b;
    } while (!m.verts[size_t(x)].node);
}

ChainSpot locateOnChain(const Mesh& m, GridAxis along, int line, int k, double x) {
    const Dir up = dirOf(along, true);
    VertexId at = nodeOn(m, along, k, line);
    ChainSpot spot;
    for (;;) {
        const SegmentId s = m.verts[size_t(at)].seg[size_t(up)];
        const MeshSegment& seg = m.segs[size_t(s)];
        const double pa = lineParam(m.verts[size_t(seg.a)], along), pb = lineParam(m.verts[size_t(seg.b)], along);
        if (x <= pb || m.verts[size_t(seg.b)].node) {
            const int knots = knotCount(seg);
            spot.seg = s;
            spot.share = pb > pa ? clamp01((x - pa) / (pb - pa)) : 0;
            const double scaled = spot.share * (knots + 1);
            spot.piece = std::min(int(std::floor(scaled)), knots);
            spot.t = clamp01(scaled - spot.piece);
            return spot;
        }
        at = seg.b;
    }
}

Pt chainPoint(const Mesh& m, GridAxis along, int line, int k, double x) {
    const ChainSpot spot = locateOnChain(m, along, line, k, x);
    const auto& p = m.segs[size_t(spot.seg)].pts;
    const size_t q = size_t(spot.piece) * 3;
    return cubicPoint(p[q], p[q + 1], p[q + 2], p[q + 3], spot.t);
}

Color chainColor(const Mesh& m, GridAxis along, int line, int k, double x) {
    const ChainSpot spot = locateOnChain(m, along, line, k, x);
    const MeshSegment& s = m.segs[size_t(spot.seg)];
    const Color cs[2] = {m.verts[size_t(s.a)].color, m.verts[size_t(s.b)].color};
    const double ws[2] = {1 - spot.share, spot.share};
    return mixColors(cs, ws, 2);
}

double chainOpacity(const Mesh& m, GridAxis along, int line, int k, double x) {
    const ChainSpot spot = locateOnChain(m, along, line, k, x);
    const MeshSegment& s = m.segs[size_t(spot.seg)];
    return clamp01(m.verts[size_t(s.a)].opacity * (1 - spot.share) + m.verts[size_t(s.b)].opacity * spot.share);
}

VertexId firstVertex(const Mesh& m) { return m.walkFirst; }

VertexId nextVertex(const Mesh& m, VertexId x) {
    const MeshVertex& vx = m.verts[size_t(x)];
    if (vx.alive) return vx.walkNext;
    // The first live vertex after where it stood: its old successors lead
    // past it (skipping those gone since), and any vertex that came in
    // before them since lies between.
    const WalkKey key = keyOf(m, x);
    VertexId y = vx.walkNext;
    while (y != kNone && (!m.verts[size_t(y)].alive || !(key < keyOf(m, y)))) y = m.verts[size_t(y)].walkNext;
    VertexId back = y == kNone ? m.walkLast : m.verts[size_t(y)].walkPrev;
    while (back != kNone && key < keyOf(m, back)) {
        y = back;
        back = m.verts[size_t(back)].walkPrev;
    }
    return y;
}

SegmentId firstSegment(const Mesh& m) { return hasGrid(m) ? m.verts[size_t(nodeAt(m, 0, 0))].seg[kIPlus] : kNone; }

SegmentId nextSegment(const Mesh& m, SegmentId s) {
    while (!m.segs[size_t(s)].alive) {
        s = m.segs[size_t(s)].mergedInto;
        if (s == kNone) return kNone;  // gone with a removed line
    }
    const MeshSegment& seg = m.segs[size_t(s)];
    const MeshVertex& end = m.verts[size_t(seg.b)];
    const SegmentId on = end.seg[size_t(dirOf(seg.along, true))];
    if (on != kNone) {
        // The step after this one reads this segment's end vertex and most
        // likely the segment as far on in the store as this step went (a
        // column of a grid is stored at a fixed stride): ask for both now, so
        // that a walk up a column does not wait for them then.
        __builtin_prefetch(&m.verts[size_t(m.segs[size_t(on)].b)]);
        const std::ptrdiff_t guess = std::ptrdiff_t(on) * 2 - s;
        if (guess >= 0 && size_t(guess) < m.segs.size()) __builtin_prefetch(&m.segs[size_t(guess)]);
        return on;
    }
    // `end` is the last node of its line.
    // (A model whose line positions were changed behind its back ends the walk
    // here rather than start it again.)
    if (seg.along == kAlongI) {
        const int j = lineIndex(m.v, end.v);
        if (j < 0) return kNone;
        return j < m.J ? m.verts[size_t(nodeAt(m, 0, j + 1))].seg[kIPlus] : m.verts[size_t(nodeAt(m, 0, 0))].seg[kJPlus];
    }
    const int i = lineIndex(m.u, end.u);
    if (i < 0) return kNone;
    return i < m.I ? m.verts[size_t(nodeAt(m, i + 1, 0))].seg[kJPlus] : kNone;
}

void rebuildWalk(Mesh& m) {
    std::vector<WalkKey> keys;
    keys.reserve(size_t(m.liveVertices));
    for (size_t x = 0; x < m.verts.size(); ++x)
        if (m.verts[x].alive) keys.push_back(keyOf(m, VertexId(x)));
    if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
    m.walkFirst = keys.empty() ? kNone : keys.front().id;
    m.walkLast = keys.empty() ? kNone : keys.back().id;
    clearLineLasts(m);
    for (size_t k = 0; k < keys.size(); ++k) {
        MeshVertex& vx = m.verts[size_t(keys[k].id)];
        vx.walkPrev = k ? keys[k - 1].id : kNone;
        vx.walkNext = k + 1 < keys.size() ? keys[k + 1].id : kNone;
        if (vx.walkGroup != kWalkNodes) lineLasts(m, vx.walkGroup)[walkLine(m, vx)] = keys[k].id;
    }
}

// ---- edits -------------------------------------------------------------------------
void newNodeTable(Mesh& m, int I, int J) {
    m.stride = size_t(I) + 1;
    m.iSlot.resize(size_t(I) + 1);
    m.jSlot.resize(size_t(J) + 1);
    for (size_t k = 0; k < m.iSlot.size(); ++k) m.iSlot[k] = std::int32_t(k);
    for (size_t k = 0; k < m.jSlot.size(); ++k) m.jSlot[k] = std::int32_t(k);
    m.freeSlots[0].clear();
    m.freeSlots[1].clear();
    m.nodes.assign(m.stride * (size_t(J) + 1), kNone);
}

bool makeGrid(Mesh& m, int I, int J) {
    shapeChanged(m);
    if (I < 1 || J < 1) return false;
    const std::uint32_t epoch = m.epoch + 1;
    m = Mesh{};
    m.epoch = epoch;
    m.I = I;
    m.J = J;
    const size_t nodeCount = size_t(I + 1) * size_t(J + 1);
    // Vertices and segments get room for half as many again, so that the
    // first splits and inserted lines add to the stores without moving them.
    const size_t segCount = size_t(I) * size_t(J + 1) + size_t(J) * size_t(I + 1);
    m.verts.reserve(nodeCount + nodeCount / 2);
    m.segs.reserve(segCount + segCount / 2);
    for (int k = 0; k <= I; ++k) m.u.push_back(k == I ? 1.0 : double(k) / I);
    for (int k = 0; k <= J; ++k) m.v.push_back(k == J ? 1.0 : double(k) / J);
    newNodeTable(m, I, J);
    for (int j = 0; j <= J; ++j)
        for (int i = 0; i <= I; ++i) {
            MeshVertex x;
            x.p = Pt{double(i), double(j)};
            x.u = m.u[size_t(i)];
            x.v = m.v[size_t(j)];
            x.node = true;
            nodeRef(m, i, j) = newVertex(m, x);
        }
    auto link = [&](VertexId a, VertexId b, GridAxis along) {
        MeshSegment s;
        s.a = a;
        s.b = b;
        s.along = along;
        setStraight(s.pts, m.verts[size_t(a)].p, m.verts[size_t(b)].p);
        const SegmentId id = newSegment(m, std::move(s));
        m.verts[size_t(a)].seg[size_t(dirOf(along, true))] = id;
        m.verts[size_t(b)].seg[size_t(dirOf(along, false))] = id;
    };
    // Each node's two increasing segments are stored next to each other, row
    // by row, so that a walk over the vertices reads the segments in the
    // order they are stored.
    for (int j = 0; j <= J; ++j)
        for (int i = 0; i <= I; ++i) {
            if (i < I) link(nodeAt(m, i, j), nodeAt(m, i + 1, j), kAlongI);
            if (j < J) link(nodeAt(m, i, j), nodeAt(m, i, j + 1), kAlongJ);
        }
    // The walk goes row by row (a new table holds the nodes in that order).
    for (size_t k = 0; k < nodeCount; ++k) {
        MeshVertex& x = m.verts[size_t(m.nodes[k])];
        x.walkPrev = k ? m.nodes[k - 1] : kNone;
        x.walkNext = k + 1 < nodeCount ? m.nodes[k + 1] : kNone;
    }
    m.walkFirst = m.nodes.front();
    m.walkLast = m.nodes.back();
    clearLineLasts(m);
    return true;
}

bool setVertexPoint(Mesh& m, VertexId x, const Pt& p) {
    shapeChanged(m);
    MeshVertex& vx = m.verts[size_t(x)];
    vx.p = p;
    for (SegmentId s : vx.seg) {
        if (s == kNone) continue;
        MeshSegment& seg = m.segs[size_t(s)];
        (x == seg.a ? seg.pts.front() : seg.pts.back()) = p;
    }
    return true;
}

bool setHandle(Mesh& m, VertexId x, Dir d, const Pt& h) {
    shapeChanged(m);
    const SegmentId s = m.verts[size_t(x)].seg[size_t(d)];
    if (s == kNone) return false;
    m.segs[size_t(s)].pts[size_t(handleIndex(m, x, d))] = h;
    return true;
}

bool setSegmentPoint(Mesh& m, SegmentId s, VertexId from, int n, const Pt& p) {
    shapeChanged(m);
    MeshSegment& seg = m.segs[size_t(s)];
    const int last = int(seg.pts.size()) - 1;
    if (n < 0 || n > last) return false;
    const int q = orientedIndex(seg, from, n);
    if (q == 0) return setVertexPoint(m, seg.a, p);
    if (q == last) return setVertexPoint(m, seg.b, p);
    seg.pts[size_t(q)] = p;
    return true;
}

void setVertexSelected(Mesh& m, VertexId x, bool on) {
    MeshVertex& vx = m.verts[size_t(x)];
    if (vx.selected == on) return;
    vx.selected = on;
    m.selectedVertices += on ? 1 : -1;
}

bool insertKnots(Mesh& m, SegmentId s, VertexId from, int at, int count) {
    shapeChanged(m);
    MeshSegment& seg = m.segs[size_t(s)];
    const int knots = knotCount(seg);
    if (count < 0) return false;
    if (count == 0) return true;
    if (at < 0 || at > knots) return false;
    // Piece `at` counted from `from`; the new knots' places are symmetric in t,
    // so stored order needs only the piece's stored number.
    const int piece = from == seg.a ? at : knots - at;
    const size_t q = size_t(piece) * 3;
    const Pt p0 = seg.pts[q], p1 = seg.pts[q + 1], p2 = seg.pts[q + 2], p3 = seg.pts[q + 3];
    std::vector<Pt> added;
    added.reserve(size_t(count) * 3);
    for (int k = 1; k <= count; ++k) {
        const double t = double(k) / (count + 1);
        const Pt a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        const Pt d = lerp(a, b, t), e = lerp(b, c, t);
        added.insert(added.end(), {d, lerp(d, e, t), e});
    }
    seg.pts.insert(seg.pts.begin() + std::ptrdiff_t(q + 2), added.begin(), added.end());
    return true;
}

bool deleteKnots(Mesh& m, SegmentId s, VertexId from, int at, int count) {
    shapeChanged(m);
    MeshSegment& seg = m.segs[size_t(s)];
    const int knots = knotCount(seg);
    if (count < 0) return false;
    if (count == 0) return true;
    if (at < 0 || at + count > knots) return false;
    const int first = from == seg.a ? at : knots - at - count;  // stored number of the first to go
    const size_t q = size_t(first) * 3;  // the anchor before them
    seg.pts.erase(seg.pts.begin() + std::ptrdiff_t(q + 2), seg.pts.begin() + std::ptrdiff_t(q + 2 + size_t(count) * 3));
    const Pt a = seg.pts[q], b = seg.pts[q + 3];
    seg.pts[q + 1] = third(a, b);
    seg.pts[q + 2] = third(b, a);
    return true;
}

namespace {

// A split; `joinWalk` false leaves the new vertex out of the walk, for the
// caller to place (a new grid line's node).
VertexId splitAt(Mesh& m, SegmentId s, VertexId from, int knot, SegmentId* second, bool joinWalk) {
    shapeChanged(m);
    const int knots = knotCount(m.segs[size_t(s)]);
    if (knot < 0 || knot >= knots) return kNone;
    const bool fromA = from == m.segs[size_t(s)].a;
    const int k = fromA ? knot : knots - 1 - knot;  // stored number
    const size_t q = size_t(k) * 3 + 3;
    const double share = double(k + 1) / (knots + 1);  // along the stored sense
    const GridAxis along = m.segs[size_t(s)].along;
    const VertexId a = m.segs[size_t(s)].a, b = m.segs[size_t(s)].b;

    MeshVertex x;
    {
        const MeshVertex &va = m.verts[size_t(a)], &vb = m.verts[size_t(b)];
        x.p = m.segs[size_t(s)].pts[q];
        const Color cs[2] = {va.color, vb.color};
        const double ws[2] = {1 - share, share};
        x.color = mixColors(cs, ws, 2);
        x.opacity = clamp01(va.opacity * (1 - share) + vb.opacity * share);
        x.u = va.u + share * (vb.u - va.u);
        x.v = va.v + share * (vb.v - va.v);
        x.walkGroup = along == kAlongI ? kWalkOnJLines : kWalkOnILines;
    }
    const VertexId id = newVertex(m, x);

    MeshSegment lower, upper;
    {
        MeshSegment& old = m.segs[size_t(s)];
        lower.along = upper.along = along;
        lower.a = a;
        lower.b = id;
        upper.a = id;
        upper.b = b;
        lower.pts.assign(old.pts.begin(), old.pts.begin() + std::ptrdiff_t(q + 1));
        upper.pts.assign(old.pts.begin() + std::ptrdiff_t(q), old.pts.end());
        lower.version = upper.version = old.version + 1;
    }
    // The part next to `from` keeps the id.
    SegmentId lowerId, upperId;
    if (fromA) {
        m.segs[size_t(s)] = std::move(lower);
        lowerId = s;
        upperId = newSegment(m, std::move(upper));
    } else {
        m.segs[size_t(s)] = std::move(upper);
        upperId = s;
        lowerId = newSegment(m, std::move(lower));
    }
    m.verts[size_t(a)].seg[size_t(dirOf(along, true))] = lowerId;
    m.verts[size_t(b)].seg[size_t(dirOf(along, false))] = upperId;
    m.verts[size_t(id)].seg[size_t(dirOf(along, false))] = lowerId;
    m.verts[size_t(id)].seg[size_t(dirOf(along, true))] = upperId;
    if (joinWalk) walkInsert(m, id);
    if (second) *second = fromA ? upperId : lowerId;
    return id;
}

}  // namespace

VertexId splitSegment(Mesh& m, SegmentId s, VertexId from, int knot, SegmentId* second) {
    return splitAt(m, s, from, knot, second, true);
}

bool joinSegment(Mesh& m, SegmentId s, VertexId from, int* knot) {
    shapeChanged(m);
    MeshSegment& seg = m.segs[size_t(s)];
    const bool fromA = from == seg.a;
    const VertexId x = fromA ? seg.b : seg.a;
    const MeshVertex& vx = m.verts[size_t(x)];
    if (vx.node || !vx.alive) return false;
    const SegmentId o = vx.seg[size_t(dirOf(seg.along, fromA))];
    if (o == kNone) return false;
    const int at = knotCount(seg);
    MeshSegment& other = m.segs[size_t(o)];
    if (fromA) {
        seg.pts.insert(seg.pts.end(), other.pts.begin() + 1, other.pts.end());
        seg.b = other.b;
        m.verts[size_t(seg.b)].seg[size_t(dirOf(seg.along, false))] = s;
    } else {
        PointRun pts(other.pts.begin(), other.pts.end() - 1);
        pts.insert(pts.end(), seg.pts.begin(), seg.pts.end());
        seg.pts = std::move(pts);
        seg.a = other.a;
        m.verts[size_t(seg.a)].seg[size_t(dirOf(seg.along, true))] = s;
    }
    ++seg.version;
    other.alive = false;
    other.mergedInto = s;
    ++other.version;
    other.pts.clear();
    killVertex(m, x);
    if (knot) *knot = at;
    return true;
}

bool insertGridLine(Mesh& m, GridAxis runsAlong, double x, int* newIndex) {
    shapeChanged(m);
    if (!hasGrid(m) || !std::isfinite(x)) return false;
    const GridAxis cut = otherAxis(runsAlong);  // the chains the new line crosses
    std::vector<double>& pos = cut == kAlongI ? m.u : m.v;      // positions along the cut chains
    const std::vector<double>& across = cut == kAlongI ? m.v : m.u;
    const int cells = cut == kAlongI ? m.I : m.J;
    const int lines = cut == kAlongI ? m.J + 1 : m.I + 1;  // chains to cut, one per crossing line
    const double kf = std::floor(x);
    if (x <= 0 || x >= cells || kf == x) return false;
    const int k = int(kf);
    const double at = pos[size_t(k)] + (x - kf) * (pos[size_t(k) + 1] - pos[size_t(k)]);
    if (!(at > pos[size_t(k)] && at < pos[size_t(k) + 1])) return false;  // the cell is too narrow to cut

    // Everything the new nodes and segments take from the mesh as it is,
    // worked out before anything changes: a line whose points would not all
    // be finite (a mesh spanning more than the largest double) is refused.
    struct Cut {
        VertexId onLine = kNone;  // a vertex already at the new position
        ChainSpot spot;           // else where the chain is cut,
        int knot = -1;            // at this existing knot (stored number),
        Subdivision sub;          // or at a knot made on the curve
        Color color;
        double opacity = 1;
        Pt node;                  // the new node's position
        Pt c1, c2;  // the new segment's controls towards the next crossing line
    };
    std::vector<Cut> cuts(static_cast<size_t>(lines));
    auto uvAt = [&](double a, double c, double& uu, double& vv) {
        uu = cut == kAlongI ? a : c;
        vv = cut == kAlongI ? c : a;
    };
    auto finite = [](const Pt& p) { return std::isfinite(p.h) && std::isfinite(p.v); };
    std::vector<bool> iso(static_cast<size_t>(lines), false);
    MeshCell kept;  // a crossing line's colour, opacity and controls all fall in one cell
    for (int c = 0; c < lines; ++c) {
        Cut& ct = cuts[size_t(c)];
        VertexId y = nodeOn(m, cut, k, c);
        for (;;) {
            y = m.segs[size_t(m.verts[size_t(y)].seg[size_t(dirOf(cut, true))])].b;
            const MeshVertex& vy = m.verts[size_t(y)];
            if (vy.node) break;
            if (std::fabs(lineParam(vy, cut) - at) <= kOnLine) {
                ct.onLine = y;
                break;
            }
        }
        double uu, vv;
        uvAt(at, across[size_t(c)], uu, vv);
        if (ct.onLine == kNone) {
            if (!evalColor(m, uu, vv, ct.color, &kept)) ct.color = chainColor(m, cut, c, k, at);
            if (!evalOpacity(m, uu, vv, ct.opacity, &kept)) ct.opacity = chainOpacity(m, cut, c, k, at);
            ct.spot = locateOnChain(m, cut, c, k, at);
            const MeshSegment& seg = m.segs[size_t(ct.spot.seg)];
            const int knots = knotCount(seg);
            const double pa = lineParam(m.verts[size_t(seg.a)], cut), pb = lineParam(m.verts[size_t(seg.b)], cut);
            // An existing knot at the new position is cut there; otherwise a
            // knot is made on the curve.
            for (int q = std::max(0, ct.spot.piece - 1); q <= std::min(knots - 1, ct.spot.piece); ++q)
                if (std::fabs(pa + (pb - pa) * (q + 1) / (knots + 1) - at) <= kOnLine) ct.knot = q;
            if (ct.knot >= 0) {
                ct.node = seg.pts[size_t(ct.knot) * 3 + 3];
            } else {
                ct.sub = subdivision(seg, ct.spot.piece, ct.spot.t);
                if (!ct.sub.finite()) return false;
                ct.node = ct.sub.pts[2];
            }
        } else {
            ct.node = m.verts[size_t(ct.onLine)].p;
        }
        if (c + 1 < lines) {
            const double c0 = across[size_t(c)], c1 = across[size_t(c) + 1];
            double u1, v1, u2, v2;
            uvAt(at, c0 + (c1 - c0) / 3, u1, v1);
            uvAt(at, c0 + 2 * (c1 - c0) / 3, u2, v2);
            iso[size_t(c)] = evalPoint(m, u1, v1, ct.c1, &kept) && evalPoint(m, u2, v2, ct.c2, &kept);
        }
    }
    // The new line's segments: cubics through the cells' iso-curves.
    for (int c = 0; c + 1 < lines; ++c) {
        Cut& ct = cuts[size_t(c)];
        const Pt p0 = ct.node, p3 = cuts[size_t(c) + 1].node;
        if (iso[size_t(c)]) {
            // B(1/3) = (8 p0 + 12 p1 + 6 p2 + p3) / 27, B(2/3) = (p0 + 6 p1 + 12 p2 + 8 p3) / 27.
            const double ah = 27 * ct.c1.h - 8 * p0.h - p3.h, av = 27 * ct.c1.v - 8 * p0.v - p3.v;
            const double bh = 27 * ct.c2.h - p0.h - 8 * p3.h, bv = 27 * ct.c2.v - p0.v - 8 * p3.v;
            ct.c1 = Pt{(2 * ah - bh) / 18, (2 * av - bv) / 18};
            ct.c2 = Pt{(2 * bh - ah) / 18, (2 * bv - av) / 18};
        } else {
            ct.c1 = third(p0, p3);
            ct.c2 = third(p3, p0);
        }
        if (!finite(ct.c1) || !finite(ct.c2)) return false;
    }

    // Cut every chain; the vertex at the cut becomes the node.
    std::vector<VertexId> made(static_cast<size_t>(lines), kNone);
    for (int c = 0; c < lines; ++c) {
        const Cut& ct = cuts[size_t(c)];
        VertexId n = ct.onLine;
        if (n != kNone) {
            walkErase(m, n);
        } else {
            MeshSegment& seg = m.segs[size_t(ct.spot.seg)];
            const int knot = ct.knot >= 0 ? ct.knot : subdivide(seg, ct.spot.piece, ct.sub);
            n = splitAt(m, ct.spot.seg, seg.a, knot, nullptr, false);
            MeshVertex& vn = m.verts[size_t(n)];
            vn.color = ct.color;
            vn.opacity = ct.opacity;
        }
        MeshVertex& vn = m.verts[size_t(n)];
        vn.node = true;
        uvAt(at, across[size_t(c)], vn.u, vn.v);
        vn.walkGroup = kWalkNodes;
        // Its place in the walk is next to the node before it on its line
        // (a new I line), or after the new node before it (a new J line).
        walkInsert(m, n, cut == kAlongI || c == 0 ? nodeOn(m, cut, k, c) : made[size_t(c) - 1]);
        made[size_t(c)] = n;
    }
    for (int c = 0; c + 1 < lines; ++c) {
        const Cut& ct = cuts[size_t(c)];
        MeshSegment s;
        s.a = made[size_t(c)];
        s.b = made[size_t(c) + 1];
        s.along = runsAlong;
        s.pts.assign({m.verts[size_t(s.a)].p, ct.c1, ct.c2, m.verts[size_t(s.b)].p});
        const SegmentId id = newSegment(m, std::move(s));
        m.verts[size_t(made[size_t(c)])].seg[size_t(dirOf(runsAlong, true))] = id;
        m.verts[size_t(made[size_t(c) + 1])].seg[size_t(dirOf(runsAlong, false))] = id;
    }

    // Number the grid anew: the new line is k + 1, later ones move up.
    pos.insert(pos.begin() + k + 1, at);
    std::vector<VertexId>& lasts = lineLasts(m, cut == kAlongI ? kWalkOnILines : kWalkOnJLines);
    lasts.insert(lasts.begin() + k + 1, kNone);
    // The new line's slot, and its nodes in their column or row.
    if (cut == kAlongI) {
        const size_t slot = size_t(addLineSlot(m, true, k + 1));
        for (int j = 0; j <= m.J; ++j) m.nodes[size_t(m.jSlot[size_t(j)]) * m.stride + slot] = made[size_t(j)];
        ++m.I;
    } else {
        const size_t row = size_t(addLineSlot(m, false, k + 1)) * m.stride;
        for (int i = 0; i <= m.I; ++i) m.nodes[row + size_t(m.iSlot[size_t(i)])] = made[size_t(i)];
        ++m.J;
    }
    if (newIndex) *newIndex = k + 1;
    return true;
}

bool removeGridLine(Mesh& m, double u, double v) {
    shapeChanged(m);
    if (!hasGrid(m) || !std::isfinite(u) || !std::isfinite(v)) return false;
    auto isLine = [](double x, int n) { return x == std::floor(x) && x >= 1 && x <= n - 1; };
    auto inside = [](double x, int n) { return x != std::floor(x) && x > 0 && x < n; };
    GridAxis runs;  // the removed line runs along this axis
    int n;
    if (isLine(u, m.I) && inside(v, m.J)) {
        runs = kAlongJ;
        n = int(u);
    } else if (isLine(v, m.J) && inside(u, m.I)) {
        runs = kAlongI;
        n = int(v);
    } else {
        return false;
    }
    const int chains = runs == kAlongJ ? m.J : m.I;
    const Dir up = dirOf(runs, true), down = dirOf(runs, false);
    // The line's own segments and vertices go.
    for (int c = 0; c < chains; ++c) {
        SegmentId s = m.verts[size_t(runs == kAlongJ ? nodeAt(m, n, c) : nodeAt(m, c, n))].seg[size_t(up)];
        for (;;) {
            MeshSegment& seg = m.segs[size_t(s)];
            seg.alive = false;
            ++seg.version;
            seg.pts.clear();
            const VertexId next = seg.b;
            if (m.verts[size_t(next)].node) break;
            s = m.verts[size_t(next)].seg[size_t(up)];
            killVertex(m, next);
        }
    }
    // Its nodes stay as vertices between nodes of the crossing lines.
    for (int c = 0; c <= chains; ++c) {
        MeshVertex& vx = m.verts[size_t(runs == kAlongJ ? nodeAt(m, n, c) : nodeAt(m, c, n))];
        vx.node = false;
        vx.seg[size_t(up)] = vx.seg[size_t(down)] = kNone;
        vx.smooth[size_t(up)] = vx.smooth[size_t(down)] = false;
    }
    std::vector<double>& pos = runs == kAlongJ ? m.u : m.v;
    pos.erase(pos.begin() + n);
    std::vector<VertexId>& lasts = lineLasts(m, runs == kAlongJ ? kWalkOnILines : kWalkOnJLines);
    lasts.erase(lasts.begin() + n);
    removeLineSlot(m, runs == kAlongJ, n);
    if (runs == kAlongJ)
        --m.I;
    else
        --m.J;
    return true;
}

// ---- invariants ------------------------------------------------------------------------
bool checkMeshInvariants(const Mesh& m, std::string* why) {
    // The place a failure names, spelled out only then.
    enum { kNowhere, kAtNode, kOnChain } at = kNowhere;
    int p0 = 0, p1 = 0, p2 = 0;
    auto place = [&]() -> std::string {
        if (at == kAtNode) return "node (" + std::to_string(p0) + ", " + std::to_string(p1) + ") ";
        if (at == kOnChain)
            return std::string(p0 == kAlongI ? "J line " : "I line ") + std::to_string(p1) + " chain " +
                   std::to_string(p2) + ": ";
        return "";
    };
    auto fail = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (!hasGrid(m)) {
        if (m.I || m.J || m.liveVertices || m.walkFirst != kNone) return fail("no grid but vertices or a size");
        return true;
    }
    auto positions = [&](const std::vector<double>& p, int n, const char* name) -> bool {
        if (int(p.size()) != n + 1) return fail(std::string(name) + ": wrong number of line positions");
        if (p.front() != 0 || p.back() != 1) return fail(std::string(name) + ": lines must run from 0 to 1");
        for (int k = 0; k < n; ++k)
            if (!(p[size_t(k)] < p[size_t(k) + 1])) return fail(std::string(name) + ": positions not increasing");
        return true;
    };
    if (!positions(m.u, m.I, "u") || !positions(m.v, m.J, "v")) return false;
    if (m.iSlot.size() != size_t(m.I) + 1 || m.jSlot.size() != size_t(m.J) + 1 || m.stride == 0 ||
        m.nodes.size() % m.stride)
        return fail("node table size");
    for (std::int32_t slot : m.iSlot)
        if (slot < 0 || size_t(slot) >= m.stride) return fail("node table: I line slot out of range");
    for (std::int32_t slot : m.jSlot)
        if (slot < 0 || size_t(slot) >= m.nodes.size() / m.stride) return fail("node table: J line slot out of range");

    for (int j = 0; j <= m.J; ++j)
        for (int i = 0; i <= m.I; ++i) {
            const VertexId id = nodeAt(m, i, j);
            at = kAtNode;
            p0 = i;
            p1 = j;
            if (id < 0 || size_t(id) >= m.verts.size()) return fail(place() + "id out of range");
            const MeshVertex& x = m.verts[size_t(id)];
            int xi, xj;
            if (!x.alive || !x.node || !nodeIndices(m, id, xi, xj) || xi != i || xj != j)
                return fail(place() + "not a live node with its indices");
            if (x.u != m.u[size_t(i)] || x.v != m.v[size_t(j)]) return fail(place() + "(u, v) is not its lines'");
            const bool want[4] = {i > 0, j > 0, i < m.I, j < m.J};
            for (int d = 0; d < 4; ++d)
                if ((x.seg[size_t(d)] != kNone) != want[d]) return fail(place() + "wrong set of directions");
        }

    int vertsSeen = (m.I + 1) * (m.J + 1), segsSeen = 0, selected = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const GridAxis along = pass == 0 ? kAlongI : kAlongJ;
        const int lines = along == kAlongI ? m.J + 1 : m.I + 1, chains = along == kAlongI ? m.I : m.J;
        const Dir up = dirOf(along, true), down = dirOf(along, false);
        const Dir side[2] = {dirOf(otherAxis(along), false), dirOf(otherAxis(along), true)};
        for (int line = 0; line < lines; ++line) {
            const double cross = along == kAlongI ? m.v[size_t(line)] : m.u[size_t(line)];
            for (int k = 0; k < chains; ++k) {
                at = kOnChain;
                p0 = along;
                p1 = line;
                p2 = k;
                VertexId x = nodeOn(m, along, k, line);
                const VertexId goal = nodeOn(m, along, k + 1, line);
                for (size_t steps = 0;; ++steps) {
                    if (steps > m.segs.size()) return fail(place() + "does not reach the next node");
                    const SegmentId s = m.verts[size_t(x)].seg[size_t(up)];
                    if (s < 0 || size_t(s) >= m.segs.size()) return fail(place() + "broken segment link");
                    const MeshSegment& seg = m.segs[size_t(s)];
                    if (!seg.alive || seg.along != along || seg.a != x) return fail(place() + "segment orientation");
                    if (seg.pts.size() < 4 || (seg.pts.size() - 4) % 3) return fail(place() + "point count not 3m + 4");
                    const MeshVertex& a = m.verts[size_t(seg.a)];
                    if (seg.b < 0 || size_t(seg.b) >= m.verts.size()) return fail(place() + "broken vertex link");
                    const MeshVertex& b = m.verts[size_t(seg.b)];
                    if (b.seg[size_t(down)] != s) return fail(place() + "end vertex does not link back");
                    if (seg.pts.front() != a.p || seg.pts.back() != b.p) return fail(place() + "end points are not the vertices");
                    if (!(lineParam(a, along) < lineParam(b, along))) return fail(place() + "parameters not increasing");
                    ++segsSeen;
                    x = seg.b;
                    if (b.node) break;
                    if (!b.alive) return fail(place() + "dead vertex in a chain");
                    if (b.seg[size_t(side[0])] != kNone || b.seg[size_t(side[1])] != kNone || b.seg[size_t(up)] == kNone)
                        return fail(place() + "a vertex between nodes needs exactly its two segments along the line");
                    if ((along == kAlongI ? b.v : b.u) != cross) return fail(place() + "vertex off its line");
                    ++vertsSeen;
                }
                if (x != goal) return fail(place() + "chain ends at the wrong node");
            }
        }
    }
    int live = 0, liveSegs = 0;
    for (const MeshVertex& x : m.verts) {
        if (!x.alive) continue;
        ++live;
        if (x.selected) ++selected;
        if (x.u < 0 || x.u > 1 || x.v < 0 || x.v > 1) return fail("(u, v) outside 0..1");
        if (x.walkGroup < kWalkNodes || x.walkGroup > kWalkOnILines) return fail("bad walk group");
        if (x.node && x.walkGroup != kWalkNodes) return fail("node outside the nodes' walk group");
    }
    for (const MeshSegment& s : m.segs)
        if (s.alive) ++liveSegs;
    if (live != vertsSeen || live != m.liveVertices) return fail("live vertices not all on the grid, or miscounted");
    if (liveSegs != segsSeen) return fail("live segments not all on the grid");
    if (selected != m.selectedVertices) return fail("selected count");
    // The walk: every live vertex once, in strictly increasing key order,
    // with links both ways and each line's last vertex between nodes known.
    std::vector<VertexId> lasts[2] = {std::vector<VertexId>(m.v.size(), kNone), std::vector<VertexId>(m.u.size(), kNone)};
    int walked = 0;
    VertexId prev = kNone;
    for (VertexId x = m.walkFirst; x != kNone; x = m.verts[size_t(x)].walkNext) {
        if (x < 0 || size_t(x) >= m.verts.size() || ++walked > live) return fail("walk links");
        const MeshVertex& vx = m.verts[size_t(x)];
        if (!vx.alive) return fail("dead vertex in the walk");
        if (vx.walkPrev != prev) return fail("walk links");
        if (prev != kNone && !(keyOf(m, prev) < keyOf(m, x))) return fail("walk out of order");
        if (vx.walkGroup != kWalkNodes) {
            const size_t line = walkLine(m, vx);
            if (line >= lasts[vx.walkGroup - 1].size()) return fail("vertex between nodes off its walk line");
            lasts[vx.walkGroup - 1][line] = x;
        }
        prev = x;
    }
    if (walked != live) return fail("walk misses live vertices");
    if (m.walkLast != prev) return fail("walk tail");
    if (lasts[0] != m.walkLineLast[0] || lasts[1] != m.walkLineLast[1]) return fail("walk's last vertex of a line");
    return true;
}

}  // namespace qxh
