// The document file's reader: JSON text to the document, every member checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "host/HostCore.h"
#include "host/io/DocumentFile.h"
#include "host/io/DocumentIO.h"
#include "host/mesh/Mesh.h"

namespace qxh {

using namespace docfile;

namespace {

// Art of an ended session may share an address with new art: forget the ids
// whenever a session starts.
void forgetIdsWithEachSession() {
    static const bool registered = [] {
        registerModule(
            "document file", [] { idTable().clear(); }, nullptr);
        return true;
    }();
    (void)registered;
}

// ---- reading -------------------------------------------------------------------

// One JSON object whose members are checked against the names it may hold.
class Obj {
public:
    Obj(const json& j, std::string at, const std::vector<const char*>& allowed, const std::string& what = "")
        : j_(j), at_(std::move(at)) {
        if (!j.is_object()) fail(at_, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) {
                std::string list;
                for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
                fail(member(at_, it.key()), "unknown member " + inQuotes(it.key()) +
                                                (what.empty() ? "" : " for " + what) + " (expected one of: " + list +
                                                ")");
            }
        }
    }
    const json* get(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    const json& need(const char* key) const {
        const json* v = get(key);
        if (!v) fail(at_, "missing member " + inQuotes(key));
        return *v;
    }
    std::string at(const char* key) const { return member(at_, key); }
    const std::string& at() const { return at_; }

private:
    const json& j_;
    std::string at_;
};

bool readBool(const json& v, const std::string& at) {
    if (!v.is_boolean()) fail(at, "expected true or false");
    return v.get<bool>();
}

double readNumber(const json& v, const std::string& at) {
    if (!v.is_number()) fail(at, "expected a number");
    double x = v.get<double>();
    checkFinite(x, at);
    return x;
}

std::int64_t readInt(const json& v, const std::string& at, std::int64_t lo, std::int64_t hi) {
    std::int64_t x;
    if (v.is_number_integer() && !v.is_number_unsigned())
        x = v.get<std::int64_t>();
    else if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        x = std::int64_t(v.get<std::uint64_t>());
    else if (v.is_number_unsigned())
        x = INT64_MAX;
    else
        fail(at, "expected an integer");
    if (x < lo || x > hi) fail(at, std::to_string(x) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return x;
}

std::string readString(const json& v, const std::string& at) {
    if (!v.is_string()) fail(at, "expected a string");
    return v.get<std::string>();
}

Pt readPoint(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail(at, "expected [h, v] numbers");
    return Pt{readNumber(v[0], member(at, 0)), readNumber(v[1], member(at, 1))};
}

Matrix readMatrix(const json& v, const std::string& at) {
    bool ok = v.is_array() && v.size() == 6;
    for (size_t k = 0; ok && k < 6; ++k) ok = v[k].is_number();
    if (!ok) fail(at, "expected [a, b, c, d, tx, ty] numbers");
    Matrix m;
    double* f[] = {&m.a, &m.b, &m.c, &m.d, &m.tx, &m.ty};
    for (size_t k = 0; k < 6; ++k) *f[k] = readNumber(v[k], member(at, k));
    return m;
}

Color readColor(const json& v, const std::string& at) {
    Obj o(v, at, {"kind", "values"});
    std::string kind = readString(o.need("kind"), o.at("kind"));
    Color c;
    int n = 0;
    for (const auto& k : kColorKinds)
        if (kind == k.name) {
            c.kind = k.kind;
            n = k.components;
        }
    if (n == 0) fail(o.at("kind"), "unknown colour kind " + inQuotes(kind) + " (expected gray, cmyk or rgb)");
    const json& values = o.need("values");
    if (!values.is_array() || (values.size() != size_t(n) && values.size() != 4))
        fail(o.at("values"),
             "expected " + std::to_string(n) + (n == 1 ? " number" : " numbers") + " for " + kind + " (or 4)");
    for (size_t k = 0; k < values.size(); ++k) c.c[k] = readNumber(values[k], member(o.at("values"), k));
    checkColor(c, at);
    return c;
}

PathStyle readStyle(const json& v, const std::string& at, PathStyle s) {
    Obj o(v, at, {"fill", "fillColor", "stroke", "strokeColor", "width", "cap"});
    if (auto m = o.get("fill")) s.fill = readBool(*m, o.at("fill"));
    if (auto m = o.get("fillColor")) s.fillColor = readColor(*m, o.at("fillColor"));
    if (auto m = o.get("stroke")) s.stroke = readBool(*m, o.at("stroke"));
    if (auto m = o.get("strokeColor")) s.strokeColor = readColor(*m, o.at("strokeColor"));
    if (auto m = o.get("width")) s.strokeWidth = readNumber(*m, o.at("width"));
    if (auto m = o.get("cap")) s.lineCap = std::int32_t(readInt(*m, o.at("cap"), INT32_MIN, INT32_MAX));
    checkStyle(s, at);
    return s;
}

Image readImage(const json& v, const std::string& at) {
    Obj o(v, at, {"width", "height", "colorSpace", "pixels", "matrix"});
    Image img;
    img.width = std::int32_t(readInt(o.need("width"), o.at("width"), INT32_MIN, INT32_MAX));
    img.height = std::int32_t(readInt(o.need("height"), o.at("height"), INT32_MIN, INT32_MAX));
    img.colorSpace = std::int16_t(readInt(o.need("colorSpace"), o.at("colorSpace"), INT16_MIN, INT16_MAX));
    if (!validColorSpace(img.colorSpace)) checkImage(img, at);  // names the colour space before the pixels
    std::string hex = readString(o.need("pixels"), o.at("pixels"));
    if (hex.size() % 2) fail(o.at("pixels"), "odd number of hex digits");
    img.pixels.resize(hex.size() / 2);
    for (size_t k = 0; k < img.pixels.size(); ++k) {
        int hi = hexDigit(hex[2 * k]), lo = hexDigit(hex[2 * k + 1]);
        if (hi < 0 || lo < 0)
            fail(o.at("pixels"), "not a hex digit at character " + std::to_string(hi < 0 ? 2 * k : 2 * k + 1));
        img.pixels[k] = std::uint8_t(hi * 16 + lo);
    }
    if (auto m = o.get("matrix")) img.matrix = readMatrix(*m, o.at("matrix"));
    checkImage(img, at);
    return img;
}

// ---- meshes --------------------------------------------------------------------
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

class Reader {
public:
    IdTable ids;
    // The tree is the reader's own (parsed for this load, not the caller's):
    // each grid's part of it goes as soon as it is read.
    bool ownsTree = false;

    void load(const json& root) {
        if (!root.is_object()) fail("", "expected the document to be a JSON object");
        Obj o = documentMembers(root);
        readHead(o);
        const json& layers = o.need("layers");
        checkLayers(layers, o.at("layers"));
        for (size_t i = 0; i < layers.size(); ++i) readLayer(layers[i], member(o.at("layers"), i), layerAt(i));
        readKey(o);
    }

    // The parts of load() for a document read as its text is parsed.
    static void checkLayers(const json& layers, const std::string& at) {
        if (!layers.is_array()) fail(at, "expected an array of layers");
        if (layers.empty()) fail(at, "a document has at least one layer");
    }
    static Obj documentMembers(const json& root) { return Obj(root, "", {"version", "styles", "layers", "key"}); }
    // What comes before the layers: the version and the graphic styles.
    void readHead(const Obj& o) {
        if (auto v = o.get("version")) {
            std::int64_t version = readInt(*v, o.at("version"), INT64_MIN, INT64_MAX);
            if (version != 1)
                fail(o.at("version"),
                     "unsupported version " + std::to_string(version) + " (this host reads version 1)");
        }
        if (auto v = o.get("styles")) readStyles(*v, o.at("styles"));
    }
    // The key object, once every art has its id.
    void readKey(const Obj& o) {
        if (auto v = o.get("key")) {
            std::string id = readString(*v, o.at("key"));
            auto it = ids.byId.find(id);
            if (it == ids.byId.end()) fail(o.at("key"), "no art with id " + inQuotes(id));
            document().keyArt = it->second;
        }
    }
    // The layer that the file's layer `i` fills: the fresh document's own one
    // for the first.
    static ArtObject* layerAt(size_t i) {
        Document& doc = document();
        return i < doc.layers.size() ? doc.layers[i] : makeLayer("");
    }

    void readLayer(const json& v, const std::string& at, ArtObject* layer) {
        Obj o = beginLayer(v, at, layer);
        readChildren(o, layer, 1);
    }
    // A layer's members but its children.
    Obj beginLayer(const json& v, const std::string& at, ArtObject* layer) {
        Obj o(v, at,
              {"id", "name", "selected", "hidden", "pixelPerfect", "opacity", "blendMode", "graphicStyle", "style",
               "children"});
        readCommon(o, layer);
        return o;
    }

    void readArt(const json& v, const std::string& at, ArtObject* parent, int depth) {
        std::int16_t type = 0;
        std::optional<Obj> o;
        ArtObject* art = beginArt(v, at, parent, depth, type, o);
        switch (type) {
        case kGroupArt:
        case kCompoundPathArt: readChildren(*o, art, depth + 1); break;
        case kPathArt: readPath(*o, art); break;
        case kPlacedArt:
            art->placedKind = kPlacedImage;
            if (auto k = o->get("kind")) art->placedKind = std::int16_t(readInt(*k, o->at("kind"), INT16_MIN, INT16_MAX));
            [[fallthrough]];
        case kRasterArt:
            art->image = Image{};
            if (auto m = o->get("image")) art->image = readImage(*m, o->at("image"));
            break;
        case kMeshArt:
            if (auto g = o->get("grid")) art->mesh = readGrid(*g, o->at("grid"), ownsTree ? const_cast<json*>(g) : nullptr);
            break;
        default: break;
        }
    }
    // An art's type and common members, checked, and the art made and placed
    // in `parent`; what its type adds is left to the caller, with its members
    // in `o`.
    ArtObject* beginArt(const json& v, const std::string& at, ArtObject* parent, int depth, std::int16_t& type,
                        std::optional<Obj>& o) {
        if (!v.is_object()) fail(at, "expected an object");
        checkArtDepth(depth, at);
        auto t = v.find("type");
        if (t == v.end()) fail(at, "missing member \"type\"");
        std::string typeText = readString(*t, member(at, "type"));
        type = 0;
        for (const auto& k : kArtTypes)
            if (typeText == k.name) type = k.type;
        if (type == 0)
            fail(member(at, "type"), "unknown art type " + inQuotes(typeText) +
                                         " (expected group, path, compoundPath, placed, raster or mesh)");

        std::vector<const char*> allowed = {"type",         "id",      "name",      "selected",     "hidden",
                                            "pixelPerfect", "opacity", "blendMode", "graphicStyle", "style"};
        switch (type) {
        case kGroupArt:
        case kCompoundPathArt: allowed.push_back("children"); break;
        case kPathArt:
            allowed.push_back("closed");
            allowed.push_back("segments");
            break;
        case kPlacedArt:
            allowed.push_back("kind");
            allowed.push_back("image");
            break;
        case kRasterArt: allowed.push_back("image"); break;
        case kMeshArt: allowed.push_back("grid"); break;
        default: break;
        }
        o.emplace(v, at, allowed, typeText);

        ArtObject* art = makeArt(type);
        if (!placeArt(art, kPlaceInsideOnBottom, parent)) {
            disposeArt(art);
            fail(at,
                 std::string("the host does not take ") + typeText + " art inside " + typeName(parent->type) + " art");
        }
        readCommon(*o, art);
        return art;
    }

private:
    std::set<std::string> styleNames_;
    std::map<std::string, std::string> idPlace_;  // id -> where it was given

    void readStyles(const json& v, const std::string& at) {
        if (!v.is_array()) fail(at, "expected an array of graphic styles");
        for (size_t i = 0; i < v.size(); ++i) {
            Obj o(v[i], member(at, i), {"name", "style"});
            auto gs = std::make_unique<GraphicStyle>();
            gs->name = readString(o.need("name"), o.at("name"));
            if (gs->name.empty()) fail(o.at("name"), "a graphic style needs a name");
            if (!styleNames_.insert(gs->name).second)
                fail(o.at("name"), "graphic style " + inQuotes(gs->name) + " is defined twice");
            if (auto s = o.get("style")) gs->style = readStyle(*s, o.at("style"), PathStyle{});
            document().styles.push_back(std::move(gs));
        }
    }

    void readCommon(const Obj& o, ArtObject* art) {
        if (auto v = o.get("id")) {
            std::string id = readString(*v, o.at("id"));
            if (id.empty()) fail(o.at("id"), "an id must not be empty");
            auto placed = idPlace_.emplace(id, o.at());
            if (!placed.second) fail(o.at("id"), "id " + inQuotes(id) + " is already given at " + placed.first->second);
            ids.byId[id] = art;
            ids.byArt[art] = id;
        }
        art->name = "";
        art->selected = false;
        art->hidden = false;
        art->pixelPerfect = true;
        art->opacity = 1.0;
        art->blendMode = 0;
        art->graphicStyle = "";
        art->style = defaultStyle(art->type);
        if (auto v = o.get("name")) art->name = readString(*v, o.at("name"));
        if (auto v = o.get("selected")) art->selected = readBool(*v, o.at("selected"));
        if (auto v = o.get("hidden")) art->hidden = readBool(*v, o.at("hidden"));
        if (auto v = o.get("pixelPerfect")) art->pixelPerfect = readBool(*v, o.at("pixelPerfect"));
        if (auto v = o.get("opacity")) art->opacity = readNumber(*v, o.at("opacity"));
        if (auto v = o.get("blendMode"))
            art->blendMode = std::int32_t(readInt(*v, o.at("blendMode"), INT32_MIN, INT32_MAX));
        if (auto v = o.get("graphicStyle")) art->graphicStyle = readString(*v, o.at("graphicStyle"));
        if (auto v = o.get("style")) art->style = readStyle(*v, o.at("style"), defaultStyle(art->type));
        checkCommon(*art, o.at(), styleNames_);
    }

    // `depth`: the level of the children, 1 for a layer's.
    void readChildren(const Obj& o, ArtObject* parent, int depth) {
        const json* v = o.get("children");
        if (!v) return;
        if (!v->is_array()) fail(o.at("children"), "expected an array of art");
        for (size_t i = 0; i < v->size(); ++i) readArt((*v)[i], member(o.at("children"), i), parent, depth);
    }

    void readPath(const Obj& o, ArtObject* art) {
        art->closed = false;
        art->segments.clear();
        if (auto v = o.get("closed")) art->closed = readBool(*v, o.at("closed"));
        const json* segs = o.get("segments");
        if (!segs) return;
        if (!segs->is_array()) fail(o.at("segments"), "expected an array of segments");
        for (size_t i = 0; i < segs->size(); ++i) {
            Obj s((*segs)[i], member(o.at("segments"), i), {"p", "in", "out", "corner", "selected"});
            PathSegment seg;
            seg.p = readPoint(s.need("p"), s.at("p"));
            seg.in = seg.out = seg.p;
            if (auto v = s.get("in")) seg.in = readPoint(*v, s.at("in"));
            if (auto v = s.get("out")) seg.out = readPoint(*v, s.at("out"));
            if (auto v = s.get("corner")) seg.corner = readBool(*v, s.at("corner"));
            if (auto v = s.get("selected")) seg.selected = readBool(*v, s.at("selected"));
            art->segments.push_back(seg);
        }
    }
};

// Reads the document from the parser's events as they come, so that the
// file's tree is never held whole. The document, its layers, groups and
// compound paths are followed member by member: when a container's "children"
// (the document's "layers") begin, its members so far are read, and its art
// comes one by one. Every other art, and a container whose "children" come
// before its "type", is gathered into a tree of its own, read by the Reader
// and let go. With `whole`, the events only gather the whole document into
// it.
//
// The refusals are the Reader's, in its order, as long as no container gives
// a member after its children, nor the document one but "key" after its
// layers (the Reader reads those first; the writer puts them first). Such a
// file is noted `reordered`, to be read again whole. After a refusal the rest
// of the text is still followed: malformed text and members given twice
// further on are named before it, and a reordered container further on sends
// the file to be read whole.
//
// Members given twice in one object are refused (the library would silently
// keep the last one). The check looks up the key in the object being
// gathered, so reading stays linear in the text; the place is worked out only
// for the refusal.
class EventReader {
public:
    EventReader(Reader* reader, json* whole) : reader_(reader), whole_(whole) {}

    // The parser's refusal: its message, and for malformed text the byte.
    std::string error;
    bool syntax = false;
    size_t byte = 0;
    std::string duplicate;    // "<pointer>: ..." for the first member given twice
    bool refused = false;     // the Reader refused the document:
    std::string refusal;      // "<pointer>: <reason>"
    bool reordered = false;   // a container gave a member after its children

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const std::string&) { return put(v); }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(json::binary_t& v) { return put(std::move(v)); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Frame& f = frames_.back();
        json::object_t& object = *f.value->get_ptr<json::object_t*>();
        auto found = object.find(k);
        if (found != object.end()) {
            if (duplicate.empty())
                duplicate = Failure(member(pointerTo(frames_.size() - 1), k), "member " + inQuotes(k) + " is given twice")
                                .what();
            skipping_ = true;
            found->second = json();
        } else {
            found = object.emplace(std::move(k), json()).first;
        }
        f.member = &found->second;
        f.key = &found->first;
        if (f.children && (f.role != Role::Document || *f.key != "key")) {
            reordered = true;
            skipping_ = true;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        error = e.what();
        if (auto* p = dynamic_cast<const json::parse_error*>(&e)) {
            syntax = true;
            byte = p->byte;
        }
        return false;
    }

private:
    enum class Role : std::uint8_t {
        Value,     // part of a gathered tree
        Skipped,   // after a refusal: only names and places are kept
        Document,  // members gathered until the layers begin
        Layers,    // the document's layers, one by one
        Layer,     // members gathered until the children begin
        Art,       // gathered whole, or a container's members until its children begin
        Children,  // a layer's or a container's art, one by one
    };
    struct Frame {
        Role role = Role::Value;
        json* value = nullptr;             // the object or array being made
        json own;                          // all but Value: the members or elements gathered
        json* member = nullptr;            // objects: the member being read
        const std::string* key = nullptr;  // and its name
        size_t count = 0;                  // arrays: the elements begun
        std::string at;                    // Document .. Children: the place
        ArtObject* art = nullptr;          // Layer, Art: the art once made; Children: the parent
        ArtObject* parent = nullptr;       // Art: where it goes
        int depth = 0;                     // Art: its level; Children: their level
        size_t index = 0;                  // Layer: its index in the layers
        bool children = false;             // Document, Layer, Art: the layers or children have begun
    };
    Reader* reader_;
    json* whole_;
    std::deque<Frame> frames_;  // a deque keeps each frame's `own` in place
    bool skipping_ = false;     // a refusal or a reordered container: nothing more is read

    Frame& push(Role role, json::value_t type, std::string at = std::string()) {
        Frame& f = frames_.emplace_back();
        f.role = role;
        f.own = json(type);
        f.value = &f.own;
        f.at = std::move(at);
        return f;
    }
    void pushValue(json* value) {
        Frame& f = frames_.emplace_back();
        f.value = value;
    }

    void refuse(const Failure& e) {
        if (!refused) {
            refused = true;
            refusal = e.what();
        }
        skipping_ = true;
    }

    // Where the next value of a gathering frame goes: the end of an array,
    // or the member whose key came last.
    template <class V>
    json* slot(Frame& f, V&& v) {
        if (f.value->is_array()) {
            json::array_t& array = *f.value->get_ptr<json::array_t*>();
            array.emplace_back(std::forward<V>(v));
            return &array.back();
        }
        *f.member = json(std::forward<V>(v));
        return f.member;
    }

    template <class V>
    bool put(V&& v) {
        if (frames_.empty()) {
            if (whole_)
                *whole_ = json(std::forward<V>(v));
            else
                refuse(Failure("", "expected the document to be a JSON object"));
            return true;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) ++f.count;
        if (skipping_ || f.role == Role::Skipped) return true;
        try {
            if (f.role == Role::Layers || f.role == Role::Children)
                readElement(f, json(std::forward<V>(v)));  // not an object: refused
            else
                slot(f, std::forward<V>(v));
        } catch (const Failure& e) {
            refuse(e);
        }
        return true;
    }

    bool open(json::value_t type) {
        const bool object = type == json::value_t::object;
        if (frames_.empty()) {
            if (whole_) {
                *whole_ = json(type);
                pushValue(whole_);
            } else if (object) {
                push(Role::Document, type);
            } else {
                refuse(Failure("", "expected the document to be a JSON object"));
                push(Role::Skipped, type);
            }
            return true;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) ++f.count;
        if (skipping_ || f.role == Role::Skipped) {
            push(Role::Skipped, type);
            return true;
        }
        try {
            switch (f.role) {
            case Role::Layers:
            case Role::Children:
                if (!object) readElement(f, json(type));  // refused
                if (f.role == Role::Layers) {
                    push(Role::Layer, type, member(f.at, f.count - 1)).index = f.count - 1;
                } else {
                    const std::string at = member(f.at, f.count - 1);
                    checkArtDepth(f.depth, at);
                    Frame& art = push(Role::Art, type, at);
                    art.parent = f.art;
                    art.depth = f.depth;
                }
                return true;
            case Role::Document:
                if (!object && *f.key == "layers") {
                    f.children = true;
                    reader_->readHead(Reader::documentMembers(f.own));
                    push(Role::Layers, type, member(f.at, "layers"));
                    return true;
                }
                break;
            case Role::Layer:
                if (!object && *f.key == "children") {
                    f.children = true;
                    f.art = Reader::layerAt(f.index);
                    reader_->beginLayer(f.own, f.at, f.art);
                    Frame& children = push(Role::Children, type, member(f.at, "children"));
                    children.art = f.art;
                    children.depth = 1;
                    return true;
                }
                break;
            case Role::Art:
                if (!object && *f.key == "children" && isContainer(f.own)) {
                    f.children = true;
                    std::int16_t artType = 0;
                    std::optional<Obj> o;
                    f.art = reader_->beginArt(f.own, f.at, f.parent, f.depth, artType, o);
                    Frame& children = push(Role::Children, type, member(f.at, "children"));
                    children.art = f.art;
                    children.depth = f.depth + 1;
                    return true;
                }
                break;
            default: break;
            }
            pushValue(slot(f, type));
        } catch (const Failure& e) {
            refuse(e);
            push(Role::Skipped, type);
        }
        return true;
    }

    bool close() {
        Frame& f = frames_.back();
        if (!skipping_) {
            try {
                switch (f.role) {
                case Role::Document:
                    if (f.children)
                        reader_->readKey(Reader::documentMembers(f.own));
                    else
                        reader_->load(f.own);
                    break;
                case Role::Layers:
                    if (f.count == 0) Reader::checkLayers(json::array(), f.at);
                    break;
                case Role::Layer:
                    if (!f.children)
                        reader_->readLayer(f.own, f.at, Reader::layerAt(f.index));
                    break;
                case Role::Art:
                    if (!f.children) reader_->readArt(f.own, f.at, f.parent, f.depth);
                    break;
                default: break;
                }
            } catch (const Failure& e) {
                refuse(e);
            }
        }
        frames_.pop_back();
        return true;
    }

    // A layer or art that is not an object, for the Reader to refuse.
    void readElement(const Frame& f, const json& v) {
        const std::string at = member(f.at, f.count - 1);
        if (f.role == Role::Layers)
            reader_->readLayer(v, at, Reader::layerAt(f.count - 1));
        else
            reader_->readArt(v, at, f.art, f.depth);
    }

    // A group or compound path: its children can be read one by one.
    static bool isContainer(const json& art) {
        auto t = art.find("type");
        return t != art.end() && t->is_string() &&
               (*t == typeName(kGroupArt) || *t == typeName(kCompoundPathArt));
    }

    // Pointer of the container at depth `depth`: the frames above it name the way.
    std::string pointerTo(size_t depth) const {
        std::string at;
        for (size_t k = 0; k < depth; ++k) {
            const Frame& f = frames_[k];
            at = f.value->is_object() ? member(at, *f.key) : member(at, f.count - 1);
        }
        return at;
    }
};

// A file's bytes for the parser, read a block at a time. A failed read ends
// them, with `error` set.
class FileBytes {
public:
    explicit FileBytes(int fd) : fd_(fd), block_(size_t(1) << 16) {}
    int error = 0;
    size_t nul = std::string::npos;  // the first NUL byte's offset, once read

    struct Iterator {
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;
        FileBytes* in;
        char operator*() const { return in->block_[in->at_]; }
        Iterator& operator++() {
            ++in->at_;
            return *this;
        }
        // Only "not at the end yet" is asked: the end iterator stands for all.
        bool operator!=(const Iterator&) const { return in->at_ < in->end_ || in->refill(); }
        bool operator==(const Iterator& other) const { return !(*this != other); }
    };
    Iterator begin() { return Iterator{this}; }
    Iterator end() { return Iterator{this}; }

private:
    int fd_;
    std::vector<char> block_;
    size_t at_ = 0, end_ = 0;
    size_t read_ = 0;  // bytes before the block
    bool ended_ = false;

    bool refill() {
        while (!ended_) {
            const ssize_t n = ::read(fd_, block_.data(), block_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) {
                ended_ = true;
                break;
            }
            at_ = 0;
            end_ = size_t(n);
            if (nul == std::string::npos)
                if (const void* p = std::memchr(block_.data(), 0, end_))
                    nul = read_ + size_t(static_cast<const char*>(p) - block_.data());
            read_ += end_;
            return true;
        }
        return false;
    }
};

// The text to read: held in memory, or a file read as it is parsed.
class Source {
public:
    explicit Source(const std::string& text) : text_(&text) {}
    explicit Source(int fd) : fd_(fd) {}

    int error = 0;  // errno of a failed read of the file
    // The parser takes a NUL byte outside a string for the end of the text:
    // where the first one is, when the parser read that far.
    size_t nul = std::string::npos;

    // Runs the parser over the whole text; false when it refused it.
    template <class Events>
    bool parse(Events& events) {
        if (text_) {
            nul = text_->find('\0');
            return json::sax_parse(*text_, &events);
        }
        if (::lseek(fd_, 0, SEEK_SET) < 0) {
            error = errno;
            return false;
        }
        FileBytes bytes(fd_);
        const bool parsed = json::sax_parse(bytes.begin(), bytes.end(), &events);
        error = bytes.error;
        nul = bytes.nul;
        return parsed;
    }

    // Line and column (1-based) of the offending byte, the parser's `byte`-th.
    void place(size_t byte, size_t& line, size_t& column) const {
        line = column = 1;
        const size_t end = byte == 0 ? 0 : byte - 1;
        auto count = [&](const char* p, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                if (p[k] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
        };
        if (text_) {
            count(text_->data(), std::min(end, text_->size()));
            return;
        }
        std::vector<char> block(size_t(1) << 16);
        for (size_t done = 0; done < end;) {
            const ssize_t n = ::pread(fd_, block.data(), std::min(block.size(), end - done), off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            count(block.data(), size_t(n));
            done += size_t(n);
        }
    }

    std::string readError() const { return std::string("cannot read the file: ") + std::strerror(error); }

private:
    const std::string* text_ = nullptr;
    int fd_ = -1;
};

std::string malformedAt(const Source& source, size_t byte, const std::string& what) {
    size_t line, column;
    source.place(byte, line, column);
    return "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

// What the parser said of text it refused.
std::string parserRefusal(const EventReader& events, const Source& source) {
    if (events.syntax) {
        std::string what = events.error;
        size_t cut = what.find(": ", what.find("parse error"));
        if (cut != std::string::npos) what = what.substr(cut + 2);
        return malformedAt(source, events.byte, what);
    }
    std::string what = events.error;
    size_t cut = what.find("] ");
    return "malformed JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2));
}

}  // namespace

// ---- public ----------------------------------------------------------------------

namespace {

std::optional<std::string> load(const json& j, bool ownsTree) {
    forgetIdsWithEachSession();
    idTable().clear();
    resetDocument();
    Reader reader;
    reader.ownsTree = ownsTree;
    try {
        reader.load(j);
    } catch (const Failure& f) {
        resetDocument();
        return std::string(f.what());
    }
    idTable() = std::move(reader.ids);
    return std::nullopt;
}

// The document from its text, built as the text is parsed. A file whose
// containers give members after their children is parsed again into one tree
// and read from it, so that it reads, or is refused, as the tree says.
std::optional<std::string> read(Source& source) {
    forgetIdsWithEachSession();
    idTable().clear();
    resetDocument();
    Reader reader;
    reader.ownsTree = true;
    // Runs the parser over the whole text: what the file, the parser or a
    // member given twice refuses, first.
    auto parse = [&source](EventReader& events) -> std::optional<std::string> {
        const bool parsed = source.parse(events);
        if (source.error) return source.readError();
        if (!parsed) return parserRefusal(events, source);
        // Text that the parser took whole ends at the first NUL byte, if any:
        // what follows it is text after the document like any other.
        if (source.nul != std::string::npos)
            return malformedAt(source, source.nul + 1,
                               "syntax error while parsing value - unexpected NUL byte; expected end of input");
        if (!events.duplicate.empty()) return events.duplicate;
        return std::nullopt;
    };
    std::optional<std::string> failure;
    bool reordered = false;
    {
        EventReader events(&reader, nullptr);
        failure = parse(events);
        if (!failure && events.reordered)
            reordered = true;
        else if (!failure && events.refused)
            failure = events.refusal;
    }
    if (reordered) {
        json j;
        EventReader events(nullptr, &j);
        failure = parse(events);
        if (!failure) return load(j, true);
    }
    if (failure) {
        idTable().clear();
        resetDocument();
        return failure;
    }
    idTable() = std::move(reader.ids);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> loadDocument(const nlohmann::json& j) { return load(j, false); }

std::optional<std::string> loadDocumentText(const std::string& text) {
    Source source(text);
    return read(source);
}

bool readDocumentFile(const std::string& path, std::string* error) {
    std::optional<std::string> failure;
    int e = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        e = errno;
    else if (fstat(fd, &st) != 0)
        e = errno;
    else if (S_ISDIR(st.st_mode))
        e = EISDIR;
    if (e == 0 && S_ISREG(st.st_mode)) {
        // Parsed as it is read: only the art is held, not the text.
        Source source(fd);
        failure = read(source);
    } else if (e == 0) {
        // A pipe or a device can be read only once: its text is held.
        std::string text;
        char buf[65536];
        while (e == 0) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) e = errno;
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
        if (e == 0) {
            Source source(text);
            failure = read(source);
        }
    }
    if (fd >= 0) ::close(fd);
    if (e != 0) {
        idTable().clear();
        resetDocument();
        failure = std::string("cannot read the file: ") + std::strerror(e);
    }
    if (failure && error) *error = *failure;
    return !failure;
}

ArtObject* findArtById(const std::string& id) {
    auto it = idTable().byId.find(id);
    return it != idTable().byId.end() && isLive(it->second) ? it->second : nullptr;
}

std::string artId(const ArtObject* art) {
    auto it = idTable().byArt.find(art);
    return it != idTable().byArt.end() && isLive(art) ? it->second : std::string();
}

}  // namespace qxh
