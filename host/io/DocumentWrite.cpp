// The document file's writer: the document to JSON, host defaults left out,
// and the file's text.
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

// ---- places -------------------------------------------------------------------
// A place in the document being written, chained on the stack through its
// parents and spelled out as a JSON pointer only for a refusal, so that
// writing builds no string per number.
struct Place {
    const Place* up;
    const char* key;  // a member, or null for
    size_t index;     // an element
    Place() : up(nullptr), key(nullptr), index(0) {}
    Place(const Place& parent, const char* name) : up(&parent), key(name), index(0) {}
    Place(const Place& parent, size_t k) : up(&parent), key(nullptr), index(k) {}

    std::string str() const {
        std::vector<const Place*> way;
        for (const Place* p = this; p->up; p = p->up) way.push_back(p);
        std::string at;
        for (auto it = way.rbegin(); it != way.rend(); ++it)
            at = (*it)->key ? member(at, (*it)->key) : member(at, (*it)->index);
        return at;
    }
};

[[noreturn]] void fail(const Place& at, const std::string& why) { docfile::fail(at.str(), why); }

// Runs a check shared with the reader, which names places below its own
// root; a refusal is moved to where the value stands in the document.
template <class Check>
void within(const Place& at, Check check) {
    try {
        check();
    } catch (const Failure& f) {
        throw Failure(at.str() + f.at, f.why);
    }
}

// ---- writing -------------------------------------------------------------------
// Every subtree is built once and moved into its parent.
template <class J>
class Writer {
public:
    J document() {
        Document& doc = qxh::document();
        collectIds(doc);
        const Place root;
        J out = J::object();
        out["version"] = 1;
        if (!doc.styles.empty()) {
            const Place stylesAt(root, "styles");
            J styles = J::array();
            for (size_t i = 0; i < doc.styles.size(); ++i) {
                const GraphicStyle& gs = *doc.styles[i];
                const Place at(stylesAt, i), nameAt(at, "name");
                if (gs.name.empty()) fail(nameAt, "a graphic style needs a name");
                if (!styleNames_.insert(gs.name).second)
                    fail(nameAt, "graphic style " + inQuotes(gs.name) + " is defined twice");
                J s = J::object();
                s["name"] = text(gs.name, nameAt);
                J style = styleJson(gs.style, PathStyle{}, Place(at, "style"));
                if (!style.empty()) s["style"] = std::move(style);
                styles.push_back(std::move(s));
            }
            out["styles"] = std::move(styles);
        }
        if (doc.keyArt && ids_.count(doc.keyArt)) out["key"] = ids_[doc.keyArt];
        const Place layersAt(root, "layers");
        J layers = J::array();
        for (size_t i = 0; i < doc.layers.size(); ++i) layers.push_back(art(*doc.layers[i], Place(layersAt, i), true));
        out["layers"] = std::move(layers);
        return out;
    }

private:
    std::map<const ArtObject*, std::string> ids_;
    std::set<std::string> styleNames_;

    void collectIds(const Document& doc) {
        std::set<std::string> used;
        bool keyInTree = false;
        forEachArt([&](ArtObject* a) {
            auto it = idTable().byArt.find(a);
            if (it != idTable().byArt.end()) {
                ids_[a] = it->second;
                used.insert(it->second);
            }
            keyInTree = keyInTree || a == doc.keyArt;
        });
        // forEachArt may or may not visit the layers' own groups.
        for (ArtObject* l : doc.layers) {
            auto it = idTable().byArt.find(l);
            if (it != idTable().byArt.end()) {
                ids_[l] = it->second;
                used.insert(it->second);
            }
            keyInTree = keyInTree || l == doc.keyArt;
        }
        // The key object needs an id to be named by.
        if (keyInTree && !ids_.count(doc.keyArt)) {
            std::string id = "key";
            for (int n = 2; used.count(id); ++n) id = "key" + std::to_string(n);
            ids_[doc.keyArt] = id;
        }
    }

    static double real(double x, const Place& at) {
        if (!std::isfinite(x)) within(at, [&] { checkFinite(x, ""); });
        return x;
    }

    static const std::string& text(const std::string& s, const Place& at) {
        if (!validUtf8(s)) fail(at, "not valid UTF-8 text");
        return s;
    }

    static J point(const Pt& p, const Place& at) { return J::array({real(p.h, at), real(p.v, at)}); }

    static J color(const Color& c, const Place& at) {
        within(at, [&] { checkColor(c, ""); });
        int n = colorComponents(c.kind);
        for (int k = n; k < 4; ++k)
            if (!same(c.c[k], 0.0)) n = 4;  // keep what sits in the unused places too
        J values = J::array();
        for (int k = 0; k < n; ++k) values.push_back(c.c[k]);
        J j = J::object();
        for (const auto& k : kColorKinds)
            if (k.kind == c.kind) j["kind"] = k.name;
        j["values"] = std::move(values);
        return j;
    }

    static J styleJson(const PathStyle& s, const PathStyle& base, const Place& at) {
        within(at, [&] { checkStyle(s, ""); });
        J j = J::object();
        if (s.fill != base.fill) j["fill"] = s.fill;
        if (!same(s.fillColor, base.fillColor)) j["fillColor"] = color(s.fillColor, Place(at, "fillColor"));
        if (s.stroke != base.stroke) j["stroke"] = s.stroke;
        if (!same(s.strokeColor, base.strokeColor)) j["strokeColor"] = color(s.strokeColor, Place(at, "strokeColor"));
        if (!same(s.strokeWidth, base.strokeWidth)) j["width"] = s.strokeWidth;
        if (s.lineCap != base.lineCap) j["cap"] = s.lineCap;
        return j;
    }

    static J image(const Image& img, const Place& at) {
        within(at, [&] { checkImage(img, ""); });
        J j = J::object();
        j["width"] = img.width;
        j["height"] = img.height;
        j["colorSpace"] = img.colorSpace;
        j["pixels"] = toHex(img.pixels);
        if (!same(img.matrix, Matrix{})) {
            const Matrix& m = img.matrix;
            j["matrix"] = J::array({m.a, m.b, m.c, m.d, m.tx, m.ty});
        }
        return j;
    }

    // A vertex as the full form holds it; a node's (u, v) is its lines'.
    static J vertex(const MeshVertex& x, const Place& at) {
        J j = J::object();
        j["p"] = point(x.p, Place(at, "p"));
        if (!x.node) j["uv"] = point(Pt{x.u, x.v}, Place(at, "uv"));
        if (!same(x.color, Color{})) j["color"] = color(x.color, Place(at, "color"));
        if (!(x.opacity >= 0 && x.opacity <= 1)) within(Place(at, "opacity"), [&] { checkUnit(x.opacity, ""); });
        if (!same(x.opacity, 1.0)) j["opacity"] = x.opacity;
        if (x.selected) j["selected"] = true;
        if (!x.node && x.walkGroup == kWalkNodes) j["formerNode"] = true;
        return j;
    }

    // The full form, always: every node, and every chain with its segments'
    // points and the vertices between them.
    static J grid(const Mesh& m, const Place& at) {
        std::string why;
        if (!checkMeshInvariants(m, &why)) fail(at, "not a grid the host can hold: " + why);
        J g = J::object();
        g["I"] = m.I;
        g["J"] = m.J;
        for (const char* name : {"u", "v"}) {
            const std::vector<double>& pos = name[0] == 'u' ? m.u : m.v;
            const std::vector<double> even = evenPositions(name[0] == 'u' ? m.I : m.J);
            bool differs = false;
            for (size_t k = 0; k < pos.size(); ++k) differs = differs || !same(pos[k], even[k]);
            if (!differs) continue;
            const Place listAt(at, name);
            J list = J::array();
            for (size_t k = 0; k < pos.size(); ++k) list.push_back(real(pos[k], Place(listAt, k)));
            g[name] = std::move(list);
        }
        const Place nodesAt(at, "nodes");
        J nodes = J::array();
        for (size_t k = 0; k < m.nodes.size(); ++k)
            nodes.push_back(vertex(m.verts[size_t(m.nodes[k])], Place(nodesAt, k)));
        g["nodes"] = std::move(nodes);
        std::vector<SegmentId> segs;
        for (GridAxis along : {kAlongI, kAlongJ}) {
            const char* name = along == kAlongI ? "jLines" : "iLines";
            const int lines = along == kAlongI ? m.J + 1 : m.I + 1, chains = along == kAlongI ? m.I : m.J;
            const Dir up = dirOf(along, true), down = dirOf(along, false);
            const Place linesAt(at, name);
            J lineList = J::array();
            for (int line = 0; line < lines; ++line) {
                const Place lineAt(linesAt, size_t(line));
                J chainList = J::array();
                for (int k = 0; k < chains; ++k) {
                    const Place chainAt(lineAt, size_t(k)), segsAt(chainAt, "segments"),
                        vertsAt(chainAt, "vertices");
                    chainSegments(m, along, line, k, segs);
                    J segList = J::array(), vertList = J::array();
                    for (size_t q = 0; q < segs.size(); ++q) {
                        const MeshSegment& seg = m.segs[size_t(segs[q])];
                        const Place segAt(segsAt, q), pointsAt(segAt, "points");
                        J pts = J::array();
                        for (size_t n = 1; n + 1 < seg.pts.size(); ++n)
                            pts.push_back(point(seg.pts[n], Place(pointsAt, n - 1)));
                        J sj = J::object();
                        sj["points"] = std::move(pts);
                        const bool sa = m.verts[size_t(seg.a)].smooth[size_t(up)];
                        const bool sb = m.verts[size_t(seg.b)].smooth[size_t(down)];
                        if (sa || sb) sj["smooth"] = J::array({sa, sb});
                        segList.push_back(std::move(sj));
                        if (q + 1 < segs.size()) vertList.push_back(vertex(m.verts[size_t(seg.b)], Place(vertsAt, q)));
                    }
                    J c = J::object();
                    c["segments"] = std::move(segList);
                    if (!vertList.empty()) c["vertices"] = std::move(vertList);
                    chainList.push_back(std::move(c));
                }
                lineList.push_back(std::move(chainList));
            }
            g[name] = std::move(lineList);
        }
        return g;
    }

    J art(const ArtObject& a, const Place& at, bool layer) {
        const char* type = typeName(a.type);
        if (!type) fail(at, "unknown art type " + std::to_string(a.type));
        within(at, [&] { checkCommon(a, "", styleNames_); });
        J j = J::object();
        if (!layer) j["type"] = type;
        auto id = ids_.find(&a);
        if (id != ids_.end()) j["id"] = id->second;
        if (!a.name.empty()) j["name"] = text(a.name, Place(at, "name"));
        if (a.selected) j["selected"] = true;
        if (a.hidden) j["hidden"] = true;
        if (!a.pixelPerfect) j["pixelPerfect"] = false;
        if (!same(a.opacity, 1.0)) j["opacity"] = a.opacity;
        if (a.blendMode != 0) j["blendMode"] = a.blendMode;
        if (!a.graphicStyle.empty()) j["graphicStyle"] = text(a.graphicStyle, Place(at, "graphicStyle"));
        J style = styleJson(a.style, defaultStyle(a.type), Place(at, "style"));
        if (!style.empty()) j["style"] = std::move(style);

        switch (a.type) {
        case kPathArt: {
            if (a.closed) j["closed"] = true;
            if (a.segments.empty()) break;
            const Place segsAt(at, "segments");
            J segs = J::array();
            for (size_t i = 0; i < a.segments.size(); ++i) {
                const PathSegment& s = a.segments[i];
                const Place sat(segsAt, i);
                J sj = J::object();
                sj["p"] = point(s.p, Place(sat, "p"));
                if (!same(s.in, s.p)) sj["in"] = point(s.in, Place(sat, "in"));
                if (!same(s.out, s.p)) sj["out"] = point(s.out, Place(sat, "out"));
                if (s.corner) sj["corner"] = true;
                if (s.selected) sj["selected"] = true;
                segs.push_back(std::move(sj));
            }
            j["segments"] = std::move(segs);
            break;
        }
        case kPlacedArt:
            if (a.placedKind != kPlacedImage) j["kind"] = a.placedKind;
            [[fallthrough]];
        case kRasterArt:
            if (!emptyImage(a.image)) j["image"] = image(a.image, Place(at, "image"));
            break;
        case kMeshArt:
            if (a.mesh && hasGrid(*a.mesh)) j["grid"] = grid(*a.mesh, Place(at, "grid"));
            break;
        default: break;
        }
        if (!a.children.empty()) {
            const Place childrenAt(at, "children");
            J children = J::array();
            for (size_t i = 0; i < a.children.size(); ++i)
                children.push_back(art(*a.children[i], Place(childrenAt, i), false));
            j["children"] = std::move(children);
        }
        return j;
    }
};

// ---- file text -----------------------------------------------------------------
// The text in one pass over the tree: each object or array is tried on one
// line, and the try stops as soon as the line is too long, so no subtree is
// serialised more than once at full length. Scalars and keys are written by
// the JSON library's own serialiser, as dump() writes them.
class TextWriter {
public:
    explicit TextWriter(std::string& out)
        : out_(out), scalars_(nlohmann::detail::output_adapter<char, std::string>(out), ' ') {}

    // Objects and arrays on one line while they fit in 100 columns, else one
    // member per line.
    void pretty(const ojson& v, size_t indent, size_t lead) {
        const size_t start = out_.size();
        if (!v.is_structured() || v.empty()) {
            flat(v, start, SIZE_MAX);
            return;
        }
        if (indent + lead <= kWidth && flat(v, start, kWidth - indent - lead)) return;
        const std::string pad(indent + 2, ' ');
        const bool object = v.is_object();
        out_ += object ? "{\n" : "[\n";
        size_t k = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++k) {
            out_ += pad;
            size_t keyLead = 0;
            if (object) {
                const size_t keyStart = out_.size();
                key(it.key());
                out_ += ": ";
                keyLead = out_.size() - keyStart;
            }
            pretty(it.value(), indent + 2, keyLead);
            out_ += k + 1 < v.size() ? ",\n" : "\n";
        }
        out_.append(indent, ' ');
        out_ += object ? "}" : "]";
    }

private:
    static constexpr size_t kWidth = 100;
    std::string& out_;
    nlohmann::detail::serializer<ojson> scalars_;

    // Appends v on one line; false, with the text cut back to `start`, as
    // soon as the line passes `limit` characters from `start`.
    bool flat(const ojson& v, size_t start, size_t limit) {
        if (out_.size() - start > limit) return cutBack(start);
        if (v.is_object()) {
            out_ += "{";
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it != v.begin()) out_ += ", ";
                key(it.key());
                out_ += ": ";
                if (!flat(it.value(), start, limit)) return false;
            }
            out_ += "}";
        } else if (v.is_array()) {
            out_ += "[";
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it != v.begin()) out_ += ", ";
                if (!flat(*it, start, limit)) return false;
            }
            out_ += "]";
        } else {
            scalars_.dump(v, false, false, 0);
        }
        return out_.size() - start <= limit || cutBack(start);
    }

    bool cutBack(size_t start) {
        out_.resize(start);
        return false;
    }

    // Member names are plain words; anything else is escaped as dump() does.
    void key(const std::string& k) {
        bool plain = true;
        for (unsigned char ch : k) plain = plain && ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\';
        if (plain) {
            out_ += '"';
            out_ += k;
            out_ += '"';
        } else {
            scalars_.dump(ojson(k), false, false, 0);
        }
    }
};

}  // namespace

// ---- public ----------------------------------------------------------------------

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= size_t(n);
        }
    }
    int writeErrno = ok ? 0 : errno;
    fchmod(fd, 0644);
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        if (error) *error = "cannot write " + path + ": " + std::strerror(writeErrno ? writeErrno : EIO);
    }
    return ok;
}

nlohmann::json saveDocument() {
    try {
        return Writer<json>().document();
    } catch (const Failure& f) {
        throw std::runtime_error(f.what());
    }
}

std::string saveDocumentText() {
    ojson j;
    try {
        j = Writer<ojson>().document();
    } catch (const Failure& f) {
        throw std::runtime_error(f.what());
    }
    std::string out;
    TextWriter(out).pretty(j, 0, 0);
    out += "\n";
    return out;
}

bool writeDocumentFile(const std::string& path, std::string* error) {
    std::string text;
    try {
        text = saveDocumentText();
    } catch (const std::exception& e) {
        if (error) *error = "cannot write " + path + ": " + e.what();
        return false;
    }
    return writeFileAtomically(path, text, error);
}

}  // namespace qxh
