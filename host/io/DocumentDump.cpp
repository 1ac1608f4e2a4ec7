// The canonical text dump of the document, for comparisons.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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
#include <type_traits>
#include <vector>

#include "host/HostCore.h"
#include "host/io/DocumentFile.h"
#include "host/io/DocumentIO.h"
#include "host/mesh/Mesh.h"

namespace qxh {

using namespace docfile;

namespace {

// ---- dump ----------------------------------------------------------------------
// The dump is made by appending to the sink's text: numbers formatted in
// place, no string per value.
struct Num {
    // The wrapper sends a double through appendNum's formatting rather than any other operator<<.
    double x;
};

// Each Line appends straight into its sink's text. Several Lines on one sink write into the same
// string, in the order they are used.
class Line {
public:
    explicit Line(TextSink& sink) : out_(sink.text) {}
    Line& operator<<(const char* s) {
        out_ += s;
        return *this;
    }
    Line& operator<<(const std::string& s) {
        out_ += s;
        return *this;
    }
    Line& operator<<(char c) {
        out_ += c;
        return *this;
    }
    Line& operator<<(Num n) {
        appendNum(out_, n.x);
        return *this;
    }
    // 24 characters hold any 64-bit integer with its sign. std::to_chars has no bool overload,
    // which is why flags are written as int(...).
    template <class Int, class = std::enable_if_t<std::is_integral<Int>::value>>
    Line& operator<<(Int k) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, k);
        out_.append(buf, r.ptr);
        return *this;
    }
    Line& pad(size_t n) {
        out_.append(n, ' ');
        return *this;
    }
    std::string& text() { return out_; }

private:
    std::string& out_;
};

// Quotes and backslashes get a backslash before them. Bytes below 0x20 and 0x7f become \x and two
// lowercase hex digits, so a tab is \x09. Bytes from 0x80 up are copied unchanged.
void dumpString(Line& out, const std::string& s) {
    out << '"';
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out << '\\' << char(ch);
        } else if (ch < 0x20 || ch == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out << buf;
        } else {
            out << char(ch);
        }
    }
    out << '"';
}

// The name and component count come from kColorKinds. An unknown kind prints "kind" with its
// number and all 4 components.
void dumpColor(Line& out, const Color& c) {
    const char* name = nullptr;
    int n = 4;
    for (const auto& k : kColorKinds)
        if (k.kind == c.kind) {
            name = k.name;
            n = k.components;
        }
    if (name)
        out << name;
    else
        out << "kind" << c.kind;
    out << '(';
    for (int k = 0; k < n; ++k) out << (k ? " " : "") << Num{c.c[k]};
    out << ')';
    // Components past the kind's count are shown only when one differs from 0. For example, a
    // 3-component colour with c[3] = 0.5 prints its three values and then "+(0.5)".
    bool extra = false;
    for (int k = n; k < 4; ++k) extra = extra || !same(c.c[k], 0.0);
    if (extra) {
        out << "+(";
        for (int k = n; k < 4; ++k) out << (k > n ? " " : "") << Num{c.c[k]};
        out << ')';
    }
}

void dumpStyle(Line& out, const PathStyle& s) {
    out << "fill " << int(s.fill) << ' ';
    dumpColor(out, s.fillColor);
    out << " stroke " << int(s.stroke) << ' ';
    dumpColor(out, s.strokeColor);
    out << " width " << Num{s.strokeWidth} << " cap " << s.lineCap;
}

void dumpPoint(Line& out, const Pt& p) { out << Num{p.h} << ' ' << Num{p.v}; }

void dumpImage(TextSink& sink, const Image& img, size_t pad) {
    Line out(sink);
    const Matrix& m = img.matrix;
    out.pad(pad) << "image " << img.width << " x " << img.height << " colorSpace " << img.colorSpace << " matrix "
                 << Num{m.a} << ' ' << Num{m.b} << ' ' << Num{m.c} << ' ' << Num{m.d} << ' ' << Num{m.tx} << ' '
                 << Num{m.ty} << " bytes " << img.pixels.size() << '\n';
    // One line per row when the bytes make whole rows, else one line of all.
    size_t rowBytes = img.width > 0 && img.height > 0 ? img.pixels.size() / size_t(img.height) : 0;
    // For example, a 3 x 2 image with 18 bytes has rowBytes 9 and 9 * 2 = 18, so it prints two
    // rows. With 17 bytes, 17 / 2 = 8 and 8 * 2 is not 17, so it prints one "pixels" line. An
    // image with no bytes prints nothing after its header.
    if (rowBytes > 0 && rowBytes * size_t(img.height) == img.pixels.size()) {
        for (int r = 0; r < img.height; ++r) {
            out.pad(pad) << "row " << r << ' ';
            appendHex(out.text(), img.pixels.data() + size_t(r) * rowBytes, rowBytes);
            out << '\n';
            sink.spill();
        }
    } else if (!img.pixels.empty()) {
        out.pad(pad) << "pixels ";
        appendHex(out.text(), img.pixels.data(), img.pixels.size());
        out << '\n';
    }
}

// The grid: line positions, the vertices in walk order (numbered by it), then
// the segments in walk order with every point.
void dumpGrid(TextSink& sink, const Mesh& m, size_t pad) {
    Line out(sink);
    // Vertices are numbered in walk order, not by their ids, so the dump does not depend on
    // storage positions. Ids the walk never reaches stay -1.
    std::vector<int> number(m.verts.size(), -1);
    int vertices = 0, segments = 0;
    for (VertexId x = firstVertex(m); x != kNone; x = nextVertex(m, x)) number[size_t(x)] = vertices++;
    for (SegmentId s = firstSegment(m); s != kNone; s = nextSegment(m, s)) ++segments;
    out.pad(pad) << "grid " << m.I << " x " << m.J << " vertices " << vertices << " segments " << segments
                 << " selected " << m.selectedVertices << '\n';
    for (const char* name : {"u", "v"}) {
        out.pad(pad) << name;
        for (double x : name[0] == 'u' ? m.u : m.v) out << ' ' << Num{x};
        out << '\n';
    }
    for (VertexId id = firstVertex(m); id != kNone; id = nextVertex(m, id)) {
        const MeshVertex& x = m.verts[size_t(id)];
        out.pad(pad) << "vertex " << number[size_t(id)] << ' ';
        if (x.node) {
            int i = -1, j = -1;
            nodeIndices(m, id, i, j);
            out << "node " << i << ' ' << j;
        } else {
            const bool onJLine = x.seg[kIMinus] != kNone;  // runs along I
            const std::vector<double>& pos = onJLine ? m.v : m.u;
            const double at = onJLine ? x.v : x.u;
            const size_t line = size_t(std::lower_bound(pos.begin(), pos.end(), at) - pos.begin());
            out << (onJLine ? "on J line " : "on I line ");
            if (line < pos.size() && pos[line] == at)
                out << line;
            else
                out << '?';
        }
        out << " p ";
        dumpPoint(out, x.p);
        out << " uv " << Num{x.u} << ' ' << Num{x.v} << " color ";
        dumpColor(out, x.color);
        out << " opacity " << Num{x.opacity} << " selected " << int(x.selected) << " smooth";
        Dir d;
        // One smooth flag is printed for each direction segmentDir yields, in its order.
        for (int k = 0; segmentDir(x, k, d); ++k) out << ' ' << int(x.smooth[size_t(d)]);
        out << '\n';
        sink.spill();
    }
    int n = 0;
    // Segments are numbered by their walk. Their ends are shown by the vertices' walk numbers, so
    // they match the vertex lines above.
    for (SegmentId id = firstSegment(m); id != kNone; id = nextSegment(m, id), ++n) {
        const MeshSegment& s = m.segs[size_t(id)];
        out.pad(pad) << "segment " << n << " along " << (s.along == kAlongI ? "I" : "J") << " from "
                     << number[size_t(s.a)] << " to " << number[size_t(s.b)] << " knots " << knotCount(s)
                     << " points ";
        for (size_t k = 0; k < s.pts.size(); ++k) {
            if (k) out << ", ";
            dumpPoint(out, s.pts[k]);
        }
        out << '\n';
        sink.spill();
    }
}

void dumpArt(TextSink& sink, const ArtObject& a, int depth) {
    Line out(sink);
    // Each level of depth indents by 2 spaces, and an art's own detail lines by 2 more. Children
    // follow their parent at depth + 1.
    const size_t pad = size_t(depth) * 2, inner = pad + 2;
    const char* type = typeName(a.type);
    out.pad(pad);
    if (a.isLayer)
        out << "layer";
    else if (type)
        out << type;
    else
        out << "type" << a.type;
    out << ' ';
    dumpString(out, a.name);
    // A group's or compound path's own flag is never read back: the suites
    // answer from its leaves, and so does the dump.
    out << " selected " << int(isSelected(&a)) << " hidden " << int(a.hidden) << " pixelPerfect " << int(a.pixelPerfect)
        << " opacity " << Num{a.opacity} << " blendMode " << a.blendMode << " graphicStyle ";
    dumpString(out, a.graphicStyle);
    out << '\n';
    out.pad(inner) << "style ";
    dumpStyle(out, a.style);
    out << '\n';
    switch (a.type) {
    case kPathArt:
        out.pad(inner) << "closed " << int(a.closed) << " segments " << a.segments.size() << '\n';
        for (size_t i = 0; i < a.segments.size(); ++i) {
            const PathSegment& s = a.segments[i];
            out.pad(inner) << "segment " << i << " p ";
            dumpPoint(out, s.p);
            out << " in ";
            dumpPoint(out, s.in);
            out << " out ";
            dumpPoint(out, s.out);
            out << " corner " << int(s.corner) << " selected " << int(s.selected) << '\n';
            sink.spill();
        }
        break;
    case kPlacedArt:
        out.pad(inner) << "kind " << a.placedKind << '\n';
        dumpImage(sink, a.image, inner);
        break;
    case kRasterArt: dumpImage(sink, a.image, inner); break;
    case kMeshArt:
        // A mesh that is null or has no grid prints "grid none".
        if (a.mesh && hasGrid(*a.mesh))
            dumpGrid(sink, *a.mesh, inner);
        else
            out.pad(inner) << "grid none\n";
        break;
    default: break;
    }
    sink.spill();
    for (const ArtObject* c : a.children) dumpArt(sink, *c, depth + 1);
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

void dumpDocument(TextSink& sink) {
    const Document& doc = document();
    Line out(sink);
    out << "styles " << doc.styles.size() << '\n';
    for (const auto& gs : doc.styles) {
        out << "  style ";
        dumpString(out, gs->name);
        out << ' ';
        dumpStyle(out, gs->style);
        out << '\n';
    }
    std::string key = doc.keyArt ? placeOf(doc.keyArt) : "";
    // The key line shows the path of the key art, "(not in the document)" when it is set but
    // cannot be reached, or "none" when it is not set.
    out << "key " << (key.empty() ? std::string(doc.keyArt ? "(not in the document)" : "none") : key) << '\n';
    for (const ArtObject* layer : doc.layers) dumpArt(sink, *layer, 0);
}

std::string dumpDocument() {
    TextSink sink;
    dumpDocument(sink);
    return std::move(sink.text);
}

bool writeDumpFile(const std::string& path, std::string* error) {
    // The dump is written by writeFileAtomically, and its result is returned as it is.
    return writeFileAtomically(path, [](TextSink& sink) { dumpDocument(sink); }, error);
}

}  // namespace qxh
