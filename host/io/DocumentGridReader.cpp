// The document file's meshes: a "grid" member, in the full form or the short
// form, read into a description of the grid and built from it into the model.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/io/DocumentArtReader.h"
#include "host/mesh/Mesh.h"

namespace qxh::docfile {

namespace {

// A grid as a file gives it, before it becomes the model: the full form reads
// into it directly, the short form is worked out into it, and one builder
// makes the model from it.
struct VertexDesc {
    Pt p;
    Color color;  // gray 0 (white)
    double opacity = 1;
    bool selected = false;
    double u = 0, v = 0;
    bool formerNode = false;  // a vertex between nodes that walks with the nodes
};

struct SegmentDesc {
    std::vector<Pt> inner;           // points 1 .. last - 1, from the start vertex's handle to the end's
    bool smooth[2] = {false, false};  // the start vertex's flag and the end vertex's
};

struct ChainDesc {
    std::vector<SegmentDesc> segs;
    std::vector<VertexDesc> verts;  // between the segments
};

struct GridDesc {
    int I = 0, J = 0;
    std::vector<double> u, v;
    std::vector<VertexDesc> nodes;  // (i, j) at j * (I + 1) + i
    // By GridAxis: along I, J line j's chain i at j * I + i; along J, I line
    // i's chain j at i * J + j.
    std::vector<ChainDesc> chains[2];
    const ChainDesc& chain(GridAxis along, int line, int k) const {
        return chains[along][size_t(line) * size_t(along == kAlongI ? I : J) + size_t(k)];
    }
};


// Straight handles at thirds, as the model makes them.
Pt thirdOf(const Pt& a, const Pt& b) { return Pt{(2 * a.h + b.h) / 3, (2 * a.v + b.v) / 3}; }

std::unique_ptr<Mesh, MeshDeleter> buildMesh(const GridDesc& g) {
    std::unique_ptr<Mesh, MeshDeleter> owner(new Mesh);
    Mesh& m = *owner;
    m.I = g.I;
    m.J = g.J;
    m.u = g.u;
    m.v = g.v;
    // The stores are made to size from the counts, so that none grows (and
    // holds its old block beside the new one) while the mesh is built.
    size_t vertexCount = g.nodes.size(), segmentCount = 0;
    for (const auto& chains : g.chains)
        for (const ChainDesc& c : chains) {
            vertexCount += c.verts.size();
            segmentCount += c.segs.size();
        }
    m.verts.reserve(vertexCount);
    m.segs.reserve(segmentCount);
    newNodeTable(m, g.I, g.J);
    auto addVertex = [&](const VertexDesc& d, int walkGroup) {
        MeshVertex x;
        x.p = d.p;
        x.color = d.color;
        x.opacity = d.opacity;
        x.u = d.u;
        x.v = d.v;
        x.selected = d.selected;
        x.walkGroup = walkGroup;
        m.verts.push_back(x);
        ++m.liveVertices;
        if (d.selected) ++m.selectedVertices;
        return VertexId(m.verts.size() - 1);
    };
    for (int j = 0; j <= g.J; ++j)
        for (int i = 0; i <= g.I; ++i) {
            VertexId id = addVertex(g.nodes[size_t(j) * size_t(g.I + 1) + size_t(i)], kWalkNodes);
            MeshVertex& x = m.verts[size_t(id)];
            x.node = true;
            x.u = g.u[size_t(i)];
            x.v = g.v[size_t(j)];
            nodeRef(m, i, j) = id;
        }
    // Chains are made node by node, row by row (the one along I from the
    // node, then the one along J), as a new grid stores its segments, so that
    // a walk over the vertices reads the segments in stored order.
    auto makeChain = [&](GridAxis along, int line, int k) {
        const Dir up = dirOf(along, true), down = dirOf(along, false);
        const int group = along == kAlongI ? kWalkOnJLines : kWalkOnILines;
        const ChainDesc& c = g.chain(along, line, k);
        VertexId a = along == kAlongI ? nodeAt(m, k, line) : nodeAt(m, line, k);
        for (size_t s = 0; s < c.segs.size(); ++s) {
            VertexId b;
            if (s + 1 < c.segs.size())
                b = addVertex(c.verts[s], c.verts[s].formerNode ? int(kWalkNodes) : group);
            else
                b = along == kAlongI ? nodeAt(m, k + 1, line) : nodeAt(m, line, k + 1);
            const SegmentDesc& d = c.segs[s];
            MeshSegment seg;
            seg.a = a;
            seg.b = b;
            seg.along = along;
            seg.pts.push_back(m.verts[size_t(a)].p);
            seg.pts.insert(seg.pts.end(), d.inner.begin(), d.inner.end());
            seg.pts.push_back(m.verts[size_t(b)].p);
            m.segs.push_back(std::move(seg));
            SegmentId id = SegmentId(m.segs.size() - 1);
            m.verts[size_t(a)].seg[size_t(up)] = id;
            m.verts[size_t(a)].smooth[size_t(up)] = d.smooth[0];
            m.verts[size_t(b)].seg[size_t(down)] = id;
            m.verts[size_t(b)].smooth[size_t(down)] = d.smooth[1];
            a = b;
        }
    };
    for (int j = 0; j <= g.J; ++j)
        for (int i = 0; i <= g.I; ++i) {
            if (i < g.I) makeChain(kAlongI, j, i);
            if (j < g.J) makeChain(kAlongJ, i, j);
        }
    rebuildWalk(m);
    return owner;
}

// Line positions: n + 1 numbers from 0 to 1, strictly increasing.
std::vector<double> readPositions(const json& v, const std::string& at, int n, const char* what) {
    if (!v.is_array() || v.size() != size_t(n) + 1)
        fail(at, "expected " + std::to_string(n + 1) + " line positions (" + what + ")");
    std::vector<double> p;
    for (size_t k = 0; k < v.size(); ++k) {
        double x = readNumber(v[k], member(at, k));
        if ((k == 0 && x != 0) || (k == size_t(n) && x != 1))
            fail(member(at, k), std::string("the ") + (k == 0 ? "first" : "last") + " line position must be " +
                                    (k == 0 ? "0" : "1"));
        if (k > 0 && !(x > p.back()))
            fail(member(at, k), "line positions must increase (" + num(x) + " after " + num(p.back()) + ")");
        p.push_back(x);
    }
    return p;
}

// [i, j] of a node of an I x J grid.
void readNodeIndex(const json& v, const std::string& at, int I, int J, int& i, int& j) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        fail(at, "expected [i, j] integers");
    i = int(readInt(v[0], member(at, 0), 0, I));
    j = int(readInt(v[1], member(at, 1), 0, J));
}

// The members a vertex has in the full form: a node takes its (u, v) from its
// lines; a vertex between nodes states it.
VertexDesc readVertex(const json& v, const std::string& at, bool node) {
    std::vector<const char*> allowed = {"p", "color", "opacity", "selected"};
    if (!node) {
        allowed.push_back("uv");
        allowed.push_back("formerNode");
    }
    Obj o(v, at, allowed, node ? "a node" : "a vertex between nodes");
    VertexDesc d;
    d.p = readPoint(o.need("p"), o.at("p"));
    if (auto c = o.get("color")) d.color = readColor(*c, o.at("color"));
    if (auto c = o.get("opacity")) {
        d.opacity = readNumber(*c, o.at("opacity"));
        checkUnit(d.opacity, o.at("opacity"));
    }
    if (auto c = o.get("selected")) d.selected = readBool(*c, o.at("selected"));
    if (!node) {
        Pt uv = readPoint(o.need("uv"), o.at("uv"));
        d.u = uv.h;
        d.v = uv.v;
        if (auto c = o.get("formerNode")) d.formerNode = readBool(*c, o.at("formerNode"));
    }
    return d;
}

// A chain of the full form on `line` from node k to node k + 1. Its vertices'
// parameters must increase strictly between the nodes' and their other
// coordinate be the line's position.
ChainDesc readChain(const json& v, const std::string& at, const GridDesc& g, GridAxis along, int line, int k) {
    Obj o(v, at, {"segments", "vertices"}, "a chain");
    ChainDesc c;
    const json& segs = o.need("segments");
    if (!segs.is_array() || segs.empty()) fail(o.at("segments"), "expected an array of one or more segments");
    for (size_t s = 0; s < segs.size(); ++s) {
        std::string sat = member(o.at("segments"), s);
        Obj so(segs[s], sat, {"points", "smooth"}, "a segment");
        SegmentDesc d;
        const json& pts = so.need("points");
        if (!pts.is_array() || pts.size() < 2 || (pts.size() - 2) % 3 != 0)
            fail(so.at("points"), "expected 3m + 2 points (the start vertex's handle, m knots each with its two "
                                  "controls, the end vertex's handle)");
        for (size_t q = 0; q < pts.size(); ++q) d.inner.push_back(readPoint(pts[q], member(so.at("points"), q)));
        if (auto f = so.get("smooth")) {
            if (!f->is_array() || f->size() != 2) fail(so.at("smooth"), "expected [start, end] booleans");
            for (size_t e = 0; e < 2; ++e) d.smooth[e] = readBool((*f)[e], member(so.at("smooth"), e));
        }
        c.segs.push_back(std::move(d));
    }
    const json* verts = o.get("vertices");
    size_t want = c.segs.size() - 1;
    if (want > 0 && !verts) fail(at, "missing member \"vertices\" (" + std::to_string(want) + " between the segments)");
    if (verts && (!verts->is_array() || verts->size() != want))
        fail(o.at("vertices"), "expected " + std::to_string(want) + " vertices, one between each two segments");
    const std::vector<double>& pos = along == kAlongI ? g.u : g.v;
    const double cross = along == kAlongI ? g.v[size_t(line)] : g.u[size_t(line)];
    const char* lineName = along == kAlongI ? "J line " : "I line ";
    double last = pos[size_t(k)];
    for (size_t q = 0; q < want; ++q) {
        std::string vat = member(o.at("vertices"), q);
        VertexDesc d = readVertex((*verts)[q], vat, false);
        std::string uvAt = member(vat, "uv");
        double x = along == kAlongI ? d.u : d.v, y = along == kAlongI ? d.v : d.u;
        if (y != cross)
            fail(member(uvAt, along == kAlongI ? 1 : 0), std::string("a vertex on ") + lineName +
                                                             std::to_string(line) + " has " +
                                                             (along == kAlongI ? "v" : "u") + " = " + num(cross));
        if (!(x > last && x < pos[size_t(k) + 1]))
            fail(member(uvAt, along == kAlongI ? 0 : 1),
                 std::string(along == kAlongI ? "u" : "v") + " must increase along the chain, strictly between " +
                     num(last) + " and " + num(pos[size_t(k) + 1]));
        last = x;
        c.verts.push_back(d);
    }
    return c;
}

GridDesc readFullGrid(const Obj& o) {
    GridDesc g;
    g.I = int(readInt(o.need("I"), o.at("I"), 1, INT32_MAX - 1));
    g.J = int(readInt(o.need("J"), o.at("J"), 1, INT32_MAX - 1));
    // The node list bounds the grid before anything is made for it.
    const json& nodes = o.need("nodes");
    const std::uint64_t count = std::uint64_t(g.I + 1) * std::uint64_t(g.J + 1);
    if (!nodes.is_array() || nodes.size() != count)
        fail(o.at("nodes"), "expected " + std::to_string(count) + " nodes, row by row ((I + 1) x (J + 1))");
    g.u = o.get("u") ? readPositions(*o.get("u"), o.at("u"), g.I, "I lines 0..I") : evenPositions(g.I);
    g.v = o.get("v") ? readPositions(*o.get("v"), o.at("v"), g.J, "J lines 0..J") : evenPositions(g.J);
    g.nodes.reserve(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) g.nodes.push_back(readVertex(nodes[k], member(o.at("nodes"), k), true));
    g.chains[kAlongI].reserve(size_t(g.J + 1) * size_t(g.I));
    g.chains[kAlongJ].reserve(size_t(g.I + 1) * size_t(g.J));
    for (GridAxis along : {kAlongI, kAlongJ}) {
        const char* name = along == kAlongI ? "jLines" : "iLines";
        const int lines = along == kAlongI ? g.J + 1 : g.I + 1, chains = along == kAlongI ? g.I : g.J;
        const json& v = o.need(name);
        if (!v.is_array() || v.size() != size_t(lines))
            fail(o.at(name), "expected " + std::to_string(lines) + (along == kAlongI ? " J lines" : " I lines") +
                                 ", each an array of " + std::to_string(chains) + " chains");
        for (int line = 0; line < lines; ++line) {
            std::string lat = member(o.at(name), size_t(line));
            const json& l = v[size_t(line)];
            if (!l.is_array() || l.size() != size_t(chains))
                fail(lat, "expected an array of " + std::to_string(chains) + " chains");
            for (int k = 0; k < chains; ++k)
                g.chains[along].push_back(readChain(l[size_t(k)], member(lat, size_t(k)), g, along, line, k));
        }
    }
    return g;
}

// The short form: a straight grid with what differs from it.
constexpr std::int64_t kMaxShortFormCells = 1 << 20;

GridDesc readShortGrid(const Obj& o) {
    GridDesc g;
    g.I = int(readInt(o.need("I"), o.at("I"), 1, kMaxShortFormCells));
    g.J = int(readInt(o.need("J"), o.at("J"), 1, kMaxShortFormCells));
    if (std::int64_t(g.I) * g.J > kMaxShortFormCells)
        fail(o.at(), "a short-form grid has at most " + std::to_string(kMaxShortFormCells) + " cells");
    const Pt origin = readPoint(o.need("origin"), o.at("origin"));
    const Pt cell = readPoint(o.need("cell"), o.at("cell"));
    g.u = evenPositions(g.I);
    g.v = evenPositions(g.J);
    g.nodes.reserve(size_t(g.I + 1) * size_t(g.J + 1));
    g.chains[kAlongI].reserve(size_t(g.J + 1) * size_t(g.I));
    g.chains[kAlongJ].reserve(size_t(g.I + 1) * size_t(g.J));
    for (int j = 0; j <= g.J; ++j)
        for (int i = 0; i <= g.I; ++i) {
            VertexDesc d;
            d.p = Pt{origin.h + i * cell.h, origin.v + j * cell.v};
            checkFinite(d.p.h, o.at("cell"));
            checkFinite(d.p.v, o.at("cell"));
            g.nodes.push_back(d);
        }
    if (auto nodes = o.get("nodes")) {
        if (!nodes->is_array()) fail(o.at("nodes"), "expected an array of node changes");
        std::vector<size_t> changedAt(g.nodes.size(), SIZE_MAX);  // node -> its change's index
        for (size_t k = 0; k < nodes->size(); ++k) {
            std::string nat = member(o.at("nodes"), k);
            Obj no((*nodes)[k], nat, {"node", "p", "color", "opacity", "selected"}, "a node change");
            int i, j;
            readNodeIndex(no.need("node"), no.at("node"), g.I, g.J, i, j);
            const size_t node = size_t(j) * size_t(g.I + 1) + size_t(i);
            if (changedAt[node] != SIZE_MAX)
                fail(no.at("node"), "node [" + std::to_string(i) + ", " + std::to_string(j) + "] is already changed at " +
                                        member(o.at("nodes"), changedAt[node]));
            changedAt[node] = k;
            VertexDesc& d = g.nodes[node];
            if (auto c = no.get("p")) d.p = readPoint(*c, no.at("p"));
            if (auto c = no.get("color")) d.color = readColor(*c, no.at("color"));
            if (auto c = no.get("opacity")) {
                d.opacity = readNumber(*c, no.at("opacity"));
                checkUnit(d.opacity, no.at("opacity"));
            }
            if (auto c = no.get("selected")) d.selected = readBool(*c, no.at("selected"));
        }
    }
    // Chains: vertex shares and knot counts; every other chain is one straight segment.
    struct ChainChange {
        std::vector<double> at;
        std::vector<const json*> vertex;
        std::vector<std::string> vertexAt;
        std::vector<int> knots;
    };
    // Chains numbered along I first (line j, chain i), then along J (line i,
    // chain j); each to the index of its change in the file and in `changes`.
    const size_t alongICount = size_t(g.J + 1) * size_t(g.I);
    auto chainNumber = [&](GridAxis along, int line, int k) {
        return along == kAlongI ? size_t(line) * size_t(g.I) + size_t(k)
                                : alongICount + size_t(line) * size_t(g.J) + size_t(k);
    };
    std::vector<size_t> changeOf(alongICount + size_t(g.I + 1) * size_t(g.J), SIZE_MAX);
    std::vector<size_t> changeAt;  // index in the file of each change
    std::vector<ChainChange> changes;
    if (auto chains = o.get("chains")) {
        if (!chains->is_array()) fail(o.at("chains"), "expected an array of chain changes");
        for (size_t n = 0; n < chains->size(); ++n) {
            std::string cat = member(o.at("chains"), n);
            Obj co((*chains)[n], cat, {"from", "to", "vertices", "knots"}, "a chain change");
            int i0, j0, i1, j1;
            readNodeIndex(co.need("from"), co.at("from"), g.I, g.J, i0, j0);
            readNodeIndex(co.need("to"), co.at("to"), g.I, g.J, i1, j1);
            GridAxis along;
            if (i1 == i0 + 1 && j1 == j0)
                along = kAlongI;
            else if (i1 == i0 && j1 == j0 + 1)
                along = kAlongJ;
            else
                fail(co.at("to"), "expected the next node along I or J from [" + std::to_string(i0) + ", " +
                                      std::to_string(j0) + "]: [" + std::to_string(i0 + 1) + ", " + std::to_string(j0) +
                                      "] or [" + std::to_string(i0) + ", " + std::to_string(j0 + 1) + "]");
            const size_t number = along == kAlongI ? chainNumber(along, j0, i0) : chainNumber(along, i0, j0);
            if (changeOf[number] != SIZE_MAX)
                fail(cat, "this chain is already changed at " + member(o.at("chains"), changeAt[changeOf[number]]));
            changeOf[number] = changes.size();
            changeAt.push_back(n);
            ChainChange& ch = changes.emplace_back();
            if (auto vs = co.get("vertices")) {
                if (!vs->is_array()) fail(co.at("vertices"), "expected an array of vertices between the nodes");
                for (size_t q = 0; q < vs->size(); ++q) {
                    std::string vat = member(co.at("vertices"), q);
                    Obj vo((*vs)[q], vat, {"at", "color", "opacity", "selected"}, "a vertex between nodes");
                    double share = readNumber(vo.need("at"), vo.at("at"));
                    if (!(share > 0 && share < 1) || (!ch.at.empty() && !(share > ch.at.back())))
                        fail(vo.at("at"), "shares along the chain must increase strictly within (0, 1)");
                    ch.at.push_back(share);
                    ch.vertex.push_back(&(*vs)[q]);
                    ch.vertexAt.push_back(vat);
                }
            }
            ch.knots.assign(ch.at.size() + 1, 0);
            if (auto ks = co.get("knots")) {
                if (!ks->is_array() || ks->size() != ch.at.size() + 1)
                    fail(co.at("knots"), "expected " + std::to_string(ch.at.size() + 1) +
                                             " knot counts, one per segment of the chain");
                for (size_t q = 0; q < ks->size(); ++q)
                    ch.knots[q] = int(readInt((*ks)[q], member(co.at("knots"), q), 0, 1000));
            }
        }
    }
    for (GridAxis along : {kAlongI, kAlongJ}) {
        const int lines = along == kAlongI ? g.J + 1 : g.I + 1, chains = along == kAlongI ? g.I : g.J;
        const std::vector<double>& pos = along == kAlongI ? g.u : g.v;
        for (int line = 0; line < lines; ++line)
            for (int k = 0; k < chains; ++k) {
                const int ia = along == kAlongI ? k : line, ja = along == kAlongI ? line : k;
                const int ib = along == kAlongI ? k + 1 : line, jb = along == kAlongI ? line : k + 1;
                const VertexDesc& na = g.nodes[size_t(ja) * size_t(g.I + 1) + size_t(ia)];
                const VertexDesc& nb = g.nodes[size_t(jb) * size_t(g.I + 1) + size_t(ib)];
                ChainDesc c;
                const size_t changeIndex = changeOf[chainNumber(along, line, k)];
                const ChainChange* change = changeIndex != SIZE_MAX ? &changes[changeIndex] : nullptr;
                std::vector<Pt> stops = {na.p};
                if (change) {
                    const ChainChange& ch = *change;
                    double last = pos[size_t(k)];
                    for (size_t q = 0; q < ch.at.size(); ++q) {
                        const double s = ch.at[q];
                        VertexDesc d;
                        d.p = Pt{na.p.h + (nb.p.h - na.p.h) * s, na.p.v + (nb.p.v - na.p.v) * s};
                        const double x = pos[size_t(k)] + s * (pos[size_t(k) + 1] - pos[size_t(k)]);
                        if (!(x > last && x < pos[size_t(k) + 1]))
                            fail(member(ch.vertexAt[q], "at"), "too close to its neighbour to have a parameter of its own");
                        last = x;
                        d.u = along == kAlongI ? x : g.u[size_t(line)];
                        d.v = along == kAlongI ? g.v[size_t(line)] : x;
                        // As a split makes it, unless the file says otherwise.
                        const Color cs[2] = {na.color, nb.color};
                        const double ws[2] = {1 - s, s};
                        d.color = mixColors(cs, ws, 2);
                        d.opacity = clamp01(na.opacity * (1 - s) + nb.opacity * s);
                        Obj vo(*ch.vertex[q], ch.vertexAt[q], {"at", "color", "opacity", "selected"});
                        if (auto v = vo.get("color")) d.color = readColor(*v, vo.at("color"));
                        if (auto v = vo.get("opacity")) {
                            d.opacity = readNumber(*v, vo.at("opacity"));
                            checkUnit(d.opacity, vo.at("opacity"));
                        }
                        if (auto v = vo.get("selected")) d.selected = readBool(*v, vo.at("selected"));
                        stops.push_back(d.p);
                        c.verts.push_back(d);
                    }
                }
                stops.push_back(nb.p);
                // Each segment straight: its knots evenly spaced, every piece
                // with handles at its thirds.
                for (size_t s = 0; s + 1 < stops.size(); ++s) {
                    const int knots = change ? change->knots[s] : 0;
                    const Pt a = stops[s], b = stops[s + 1];
                    std::vector<Pt> anchors = {a};
                    for (int q = 1; q <= knots; ++q) {
                        const double w = double(q) / (knots + 1);
                        anchors.push_back(Pt{a.h + (b.h - a.h) * w, a.v + (b.v - a.v) * w});
                    }
                    anchors.push_back(b);
                    SegmentDesc d;
                    for (size_t q = 0; q + 1 < anchors.size(); ++q) {
                        if (q > 0) d.inner.push_back(anchors[q]);
                        d.inner.push_back(thirdOf(anchors[q], anchors[q + 1]));
                        d.inner.push_back(thirdOf(anchors[q + 1], anchors[q]));
                    }
                    c.segs.push_back(std::move(d));
                }
                g.chains[along].push_back(std::move(c));
            }
    }
    return g;
}

}  // namespace

// `spent`, when given, is the tree's own grid (v itself), emptied once the
// grid's description is read so that the tree and the new mesh are not
// both held whole.
std::unique_ptr<Mesh, MeshDeleter> readGrid(const json& v, const std::string& at, json* spent) {
    if (!v.is_object()) fail(at, "expected an object");
    const bool shortForm = v.contains("origin") || v.contains("cell");
    GridDesc g = shortForm ? readShortGrid(Obj(v, at, {"I", "J", "origin", "cell", "nodes", "chains"},
                                               "a short-form grid"))
                           : readFullGrid(Obj(v, at, {"I", "J", "u", "v", "nodes", "jLines", "iLines"}, "a grid"));
    if (spent) *spent = json();  // v is gone from here on
    auto mesh = buildMesh(g);
    g = GridDesc();  // its room goes before the mesh is checked
    // Straight grids are worked out in double and might overflow.
    for (const MeshSegment& s : mesh->segs)
        for (const Pt& p : s.pts)
            if (!std::isfinite(p.h) || !std::isfinite(p.v)) fail(at, "a point of the grid is not a finite number");
    std::string why;
    if (!checkMeshInvariants(*mesh, &why)) fail(at, "not a grid the host can hold: " + why);
    return mesh;
}

}  // namespace qxh::docfile
