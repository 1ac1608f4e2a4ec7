// The canonical text dump of the document, for comparisons.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

// ---- dump ----------------------------------------------------------------------
std::string dumpString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20 || ch == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

std::string dumpColor(const Color& c) {
    const char* name = nullptr;
    int n = 4;
    for (const auto& k : kColorKinds)
        if (k.kind == c.kind) {
            name = k.name;
            n = k.components;
        }
    std::string s = name ? name : "kind" + std::to_string(c.kind);
    s += "(";
    for (int k = 0; k < n; ++k) s += (k ? " " : "") + num(c.c[k]);
    s += ")";
    bool extra = false;
    for (int k = n; k < 4; ++k) extra = extra || !same(c.c[k], 0.0);
    if (extra) {
        s += "+(";
        for (int k = n; k < 4; ++k) s += (k > n ? " " : "") + num(c.c[k]);
        s += ")";
    }
    return s;
}

std::string dumpStyle(const PathStyle& s) {
    return "fill " + std::to_string(int(s.fill)) + " " + dumpColor(s.fillColor) + " stroke " +
           std::to_string(int(s.stroke)) + " " + dumpColor(s.strokeColor) + " width " + num(s.strokeWidth) + " cap " +
           std::to_string(s.lineCap);
}

std::string dumpPoint(const Pt& p) { return num(p.h) + " " + num(p.v); }

void dumpImage(const Image& img, const std::string& pad, std::string& out) {
    const Matrix& m = img.matrix;
    out += pad + "image " + std::to_string(img.width) + " x " + std::to_string(img.height) + " colorSpace " +
           std::to_string(img.colorSpace) + " matrix " + num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) +
           " " + num(m.tx) + " " + num(m.ty) + " bytes " + std::to_string(img.pixels.size()) + "\n";
    // One line per row when the bytes make whole rows, else one line of all.
    size_t rowBytes = img.width > 0 && img.height > 0 ? img.pixels.size() / size_t(img.height) : 0;
    if (rowBytes > 0 && rowBytes * size_t(img.height) == img.pixels.size()) {
        for (int r = 0; r < img.height; ++r) {
            auto first = img.pixels.begin() + std::ptrdiff_t(size_t(r) * rowBytes);
            out += pad + "row " + std::to_string(r) + " " + toHex({first, first + std::ptrdiff_t(rowBytes)}) + "\n";
        }
    } else if (!img.pixels.empty()) {
        out += pad + "pixels " + toHex(img.pixels) + "\n";
    }
}

// The grid: line positions, the vertices in walk order (numbered by it), then
// the segments in walk order with every point.
void dumpGrid(const Mesh& m, const std::string& pad, std::string& out) {
    std::vector<int> number(m.verts.size(), -1);
    int vertices = 0, segments = 0;
    for (VertexId x = firstVertex(m); x != kNone; x = nextVertex(m, x)) number[size_t(x)] = vertices++;
    for (SegmentId s = firstSegment(m); s != kNone; s = nextSegment(m, s)) ++segments;
    out += pad + "grid " + std::to_string(m.I) + " x " + std::to_string(m.J) + " vertices " + std::to_string(vertices) +
           " segments " + std::to_string(segments) + " selected " + std::to_string(m.selectedVertices) + "\n";
    for (const char* name : {"u", "v"}) {
        out += pad + name;
        for (double x : name[0] == 'u' ? m.u : m.v) out += " " + num(x);
        out += "\n";
    }
    for (VertexId id = firstVertex(m); id != kNone; id = nextVertex(m, id)) {
        const MeshVertex& x = m.verts[size_t(id)];
        std::string where;
        if (x.node) {
            int i = -1, j = -1;
            nodeIndices(m, id, i, j);
            where = "node " + std::to_string(i) + " " + std::to_string(j);
        } else {
            const bool onJLine = x.seg[kIMinus] != kNone;  // runs along I
            const std::vector<double>& pos = onJLine ? m.v : m.u;
            const double at = onJLine ? x.v : x.u;
            const size_t line = size_t(std::lower_bound(pos.begin(), pos.end(), at) - pos.begin());
            where = std::string(onJLine ? "on J line " : "on I line ") +
                    (line < pos.size() && pos[line] == at ? std::to_string(line) : "?");
        }
        std::string smooth;
        Dir d;
        for (int k = 0; segmentDir(x, k, d); ++k) smooth += " " + std::to_string(int(x.smooth[size_t(d)]));
        out += pad + "vertex " + std::to_string(number[size_t(id)]) + " " + where + " p " + dumpPoint(x.p) + " uv " +
               num(x.u) + " " + num(x.v) + " color " + dumpColor(x.color) + " opacity " + num(x.opacity) +
               " selected " + std::to_string(int(x.selected)) + " smooth" + smooth + "\n";
    }
    int n = 0;
    for (SegmentId id = firstSegment(m); id != kNone; id = nextSegment(m, id), ++n) {
        const MeshSegment& s = m.segs[size_t(id)];
        std::string points;
        for (const Pt& p : s.pts) points += (points.empty() ? "" : ", ") + dumpPoint(p);
        out += pad + "segment " + std::to_string(n) + " along " + (s.along == kAlongI ? "I" : "J") + " from " +
               std::to_string(number[size_t(s.a)]) + " to " + std::to_string(number[size_t(s.b)]) + " knots " +
               std::to_string(knotCount(s)) + " points " + points + "\n";
    }
}

void dumpArt(const ArtObject& a, int depth, std::string& out) {
    std::string pad(size_t(depth) * 2, ' ');
    const char* type = typeName(a.type);
    out += pad +
           (a.isLayer ? std::string("layer")
            : type    ? std::string(type)
                      : "type" + std::to_string(a.type)) +
           " " + dumpString(a.name) + " selected " + std::to_string(int(a.selected)) + " hidden " +
           std::to_string(int(a.hidden)) + " pixelPerfect " + std::to_string(int(a.pixelPerfect)) + " opacity " +
           num(a.opacity) + " blendMode " + std::to_string(a.blendMode) + " graphicStyle " +
           dumpString(a.graphicStyle) + "\n";
    std::string inner = pad + "  ";
    out += inner + "style " + dumpStyle(a.style) + "\n";
    switch (a.type) {
    case kPathArt:
        out +=
            inner + "closed " + std::to_string(int(a.closed)) + " segments " + std::to_string(a.segments.size()) + "\n";
        for (size_t i = 0; i < a.segments.size(); ++i) {
            const PathSegment& s = a.segments[i];
            out += inner + "segment " + std::to_string(i) + " p " + dumpPoint(s.p) + " in " + dumpPoint(s.in) +
                   " out " + dumpPoint(s.out) + " corner " + std::to_string(int(s.corner)) + " selected " +
                   std::to_string(int(s.selected)) + "\n";
        }
        break;
    case kPlacedArt:
        out += inner + "kind " + std::to_string(a.placedKind) + "\n";
        dumpImage(a.image, inner, out);
        break;
    case kRasterArt: dumpImage(a.image, inner, out); break;
    case kMeshArt:
        if (a.mesh && hasGrid(*a.mesh))
            dumpGrid(*a.mesh, inner, out);
        else
            out += inner + "grid none\n";
        break;
    default: break;
    }
    for (const ArtObject* c : a.children) dumpArt(*c, depth + 1, out);
}

// "/layer/child/..." of art in the tree, or empty when it is not there.
std::string placeOf(const ArtObject* art) {
    const Document& doc = document();
    std::vector<size_t> way;
    for (const ArtObject* a = art; a; a = a->parent) {
        const std::vector<ArtObject*>& siblings = a->parent ? a->parent->children : doc.layers;
        size_t k = 0;
        while (k < siblings.size() && siblings[k] != a) ++k;
        if (k == siblings.size()) return "";
        way.push_back(k);
        if (!a->parent && !a->isLayer) return "";
    }
    std::string s;
    for (auto it = way.rbegin(); it != way.rend(); ++it) s += "/" + std::to_string(*it);
    return s;
}

}  // namespace

std::string dumpDocument() {
    const Document& doc = document();
    std::string out = "styles " + std::to_string(doc.styles.size()) + "\n";
    for (const auto& gs : doc.styles) out += "  style " + dumpString(gs->name) + " " + dumpStyle(gs->style) + "\n";
    std::string key = doc.keyArt ? placeOf(doc.keyArt) : "";
    out += "key " + (key.empty() ? std::string(doc.keyArt ? "(not in the document)" : "none") : key) + "\n";
    for (const ArtObject* layer : doc.layers) dumpArt(*layer, 0, out);
    return out;
}

}  // namespace qxh
