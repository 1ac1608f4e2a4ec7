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

// ---- writing -------------------------------------------------------------------
template <class J>
class Writer {
public:
    J document() {
        Document& doc = qxh::document();
        collectIds(doc);
        J root = J::object();
        root["version"] = 1;
        if (!doc.styles.empty()) {
            J styles = J::array();
            for (size_t i = 0; i < doc.styles.size(); ++i) {
                const GraphicStyle& gs = *doc.styles[i];
                std::string at = member(member("", "styles"), i);
                if (gs.name.empty()) fail(member(at, "name"), "a graphic style needs a name");
                if (!styleNames_.insert(gs.name).second)
                    fail(member(at, "name"), "graphic style " + inQuotes(gs.name) + " is defined twice");
                J s = J::object();
                s["name"] = text(gs.name, member(at, "name"));
                J style = styleJson(gs.style, PathStyle{}, member(at, "style"));
                if (!style.empty()) s["style"] = style;
                styles.push_back(s);
            }
            root["styles"] = styles;
        }
        if (doc.keyArt && ids_.count(doc.keyArt)) root["key"] = ids_[doc.keyArt];
        J layers = J::array();
        for (size_t i = 0; i < doc.layers.size(); ++i)
            layers.push_back(art(*doc.layers[i], member(member("", "layers"), i), true));
        root["layers"] = layers;
        return root;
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

    static double real(double x, const std::string& at) {
        checkFinite(x, at);
        return x;
    }

    static std::string text(const std::string& s, const std::string& at) {
        if (!validUtf8(s)) fail(at, "not valid UTF-8 text");
        return s;
    }

    static J point(const Pt& p, const std::string& at) { return J::array({real(p.h, at), real(p.v, at)}); }

    static J color(const Color& c, const std::string& at) {
        checkColor(c, at);
        int n = colorComponents(c.kind);
        for (int k = n; k < 4; ++k)
            if (!same(c.c[k], 0.0)) n = 4;  // keep what sits in the unused places too
        J values = J::array();
        for (int k = 0; k < n; ++k) values.push_back(c.c[k]);
        J j = J::object();
        for (const auto& k : kColorKinds)
            if (k.kind == c.kind) j["kind"] = k.name;
        j["values"] = values;
        return j;
    }

    static J styleJson(const PathStyle& s, const PathStyle& base, const std::string& at) {
        checkStyle(s, at);
        J j = J::object();
        if (s.fill != base.fill) j["fill"] = s.fill;
        if (!same(s.fillColor, base.fillColor)) j["fillColor"] = color(s.fillColor, member(at, "fillColor"));
        if (s.stroke != base.stroke) j["stroke"] = s.stroke;
        if (!same(s.strokeColor, base.strokeColor)) j["strokeColor"] = color(s.strokeColor, member(at, "strokeColor"));
        if (!same(s.strokeWidth, base.strokeWidth)) j["width"] = s.strokeWidth;
        if (s.lineCap != base.lineCap) j["cap"] = s.lineCap;
        return j;
    }

    static J image(const Image& img, const std::string& at) {
        checkImage(img, at);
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
    static J vertex(const MeshVertex& x, const std::string& at) {
        J j = J::object();
        j["p"] = point(x.p, member(at, "p"));
        if (!x.node) j["uv"] = point(Pt{x.u, x.v}, member(at, "uv"));
        if (!same(x.color, Color{})) j["color"] = color(x.color, member(at, "color"));
        checkUnit(x.opacity, member(at, "opacity"));
        if (!same(x.opacity, 1.0)) j["opacity"] = x.opacity;
        if (x.selected) j["selected"] = true;
        if (!x.node && x.walkGroup == kWalkNodes) j["formerNode"] = true;
        return j;
    }

    // The full form, always: every node, and every chain with its segments'
    // points and the vertices between them.
    static J grid(const Mesh& m, const std::string& at) {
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
            J list = J::array();
            for (size_t k = 0; k < pos.size(); ++k) list.push_back(real(pos[k], member(member(at, name), k)));
            g[name] = list;
        }
        J nodes = J::array();
        for (size_t k = 0; k < m.nodes.size(); ++k)
            nodes.push_back(vertex(m.verts[size_t(m.nodes[k])], member(member(at, "nodes"), k)));
        g["nodes"] = nodes;
        std::vector<SegmentId> segs;
        for (GridAxis along : {kAlongI, kAlongJ}) {
            const char* name = along == kAlongI ? "jLines" : "iLines";
            const int lines = along == kAlongI ? m.J + 1 : m.I + 1, chains = along == kAlongI ? m.I : m.J;
            const Dir up = dirOf(along, true), down = dirOf(along, false);
            J lineList = J::array();
            for (int line = 0; line < lines; ++line) {
                J chainList = J::array();
                for (int k = 0; k < chains; ++k) {
                    std::string cat = member(member(member(at, name), size_t(line)), size_t(k));
                    chainSegments(m, along, line, k, segs);
                    J segList = J::array(), vertList = J::array();
                    for (size_t q = 0; q < segs.size(); ++q) {
                        const MeshSegment& seg = m.segs[size_t(segs[q])];
                        std::string sat = member(member(cat, "segments"), q);
                        J pts = J::array();
                        for (size_t n = 1; n + 1 < seg.pts.size(); ++n)
                            pts.push_back(point(seg.pts[n], member(member(sat, "points"), n - 1)));
                        J sj = J::object();
                        sj["points"] = pts;
                        const bool sa = m.verts[size_t(seg.a)].smooth[size_t(up)];
                        const bool sb = m.verts[size_t(seg.b)].smooth[size_t(down)];
                        if (sa || sb) sj["smooth"] = J::array({sa, sb});
                        segList.push_back(sj);
                        if (q + 1 < segs.size())
                            vertList.push_back(vertex(m.verts[size_t(seg.b)], member(member(cat, "vertices"), q)));
                    }
                    J c = J::object();
                    c["segments"] = segList;
                    if (!vertList.empty()) c["vertices"] = vertList;
                    chainList.push_back(c);
                }
                lineList.push_back(chainList);
            }
            g[name] = lineList;
        }
        return g;
    }

    J art(const ArtObject& a, const std::string& at, bool layer) {
        const char* type = typeName(a.type);
        if (!type) fail(at, "unknown art type " + std::to_string(a.type));
        checkCommon(a, at, styleNames_);
        J j = J::object();
        if (!layer) j["type"] = type;
        auto id = ids_.find(&a);
        if (id != ids_.end()) j["id"] = id->second;
        if (!a.name.empty()) j["name"] = text(a.name, member(at, "name"));
        if (a.selected) j["selected"] = true;
        if (a.hidden) j["hidden"] = true;
        if (!a.pixelPerfect) j["pixelPerfect"] = false;
        if (!same(a.opacity, 1.0)) j["opacity"] = a.opacity;
        if (a.blendMode != 0) j["blendMode"] = a.blendMode;
        if (!a.graphicStyle.empty()) j["graphicStyle"] = text(a.graphicStyle, member(at, "graphicStyle"));
        J style = styleJson(a.style, defaultStyle(a.type), member(at, "style"));
        if (!style.empty()) j["style"] = style;

        switch (a.type) {
        case kPathArt: {
            if (a.closed) j["closed"] = true;
            if (a.segments.empty()) break;
            J segs = J::array();
            for (size_t i = 0; i < a.segments.size(); ++i) {
                const PathSegment& s = a.segments[i];
                std::string sat = member(member(at, "segments"), i);
                J sj = J::object();
                sj["p"] = point(s.p, member(sat, "p"));
                if (!same(s.in, s.p)) sj["in"] = point(s.in, member(sat, "in"));
                if (!same(s.out, s.p)) sj["out"] = point(s.out, member(sat, "out"));
                if (s.corner) sj["corner"] = true;
                if (s.selected) sj["selected"] = true;
                segs.push_back(sj);
            }
            j["segments"] = segs;
            break;
        }
        case kPlacedArt:
            if (a.placedKind != kPlacedImage) j["kind"] = a.placedKind;
            [[fallthrough]];
        case kRasterArt:
            if (!emptyImage(a.image)) j["image"] = image(a.image, member(at, "image"));
            break;
        case kMeshArt:
            if (a.mesh && hasGrid(*a.mesh)) j["grid"] = grid(*a.mesh, member(at, "grid"));
            break;
        default: break;
        }
        if (!a.children.empty()) {
            J children = J::array();
            for (size_t i = 0; i < a.children.size(); ++i)
                children.push_back(art(*a.children[i], member(member(at, "children"), i), false));
            j["children"] = children;
        }
        return j;
    }
};

// ---- file text -----------------------------------------------------------------
std::string compact(const ojson& v) {
    if (v.is_object()) {
        std::string s = "{";
        for (auto it = v.begin(); it != v.end(); ++it)
            s += (it == v.begin() ? "" : ", ") + ojson(it.key()).dump() + ": " + compact(it.value());
        return s + "}";
    }
    if (v.is_array()) {
        std::string s = "[";
        for (size_t k = 0; k < v.size(); ++k) s += (k ? ", " : "") + compact(v[k]);
        return s + "]";
    }
    return v.dump();
}

// Objects and arrays on one line while they fit in 100 columns, else one
// member per line.
void pretty(const ojson& v, size_t indent, size_t lead, std::string& out) {
    std::string flat = compact(v);
    if (!v.is_structured() || v.empty() || indent + lead + flat.size() <= 100) {
        out += flat;
        return;
    }
    std::string pad(indent + 2, ' ');
    bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    size_t k = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++k) {
        out += pad;
        size_t keyLead = 0;
        if (object) {
            std::string key = ojson(it.key()).dump() + ": ";
            out += key;
            keyLead = key.size();
        }
        pretty(it.value(), indent + 2, keyLead, out);
        out += k + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (object ? "}" : "]");
}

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
    pretty(j, 0, 0, out);
    return out + "\n";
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
