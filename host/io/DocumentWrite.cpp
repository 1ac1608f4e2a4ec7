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

// ---- the file's text ----------------------------------------------------------
// The writer emits the document once, value by value; the text is laid out as
// it comes. A value goes on one line when its one-line text fits in 100
// columns from where it starts, else (objects and arrays) one member per
// line. Only the outermost object or array not yet known to be too long is
// held back, as one-line text with where each of its values starts and ends:
// as soon as it grows past its line, it is opened up, its finished members
// are laid out from that record, and its open member is held back in turn.
// So the text is made in one pass, and what is held back stays about a line
// long, however large the document.
class JsonText {
public:
    explicit JsonText(TextSink& sink)
        : sink_(sink), out_(sink.text), scalars_(nlohmann::detail::output_adapter<char, std::string>(held_), ' ') {}

    void beginObject() { open(kObject); }
    void beginArray() { open(kArray); }
    void end() {
        const Open o = open_.back();
        if (o.opened) {
            out_ += '\n';
            out_.append(o.indent, ' ');
            out_ += o.kind == kObject ? '}' : ']';
            open_.pop_back();
            sink_.spill();
            return;
        }
        Value& v = values_[o.value];
        held_ += v.kind == kObject ? '}' : ']';
        v.length = held_.size() - v.start;
        v.count = values_.size() - o.value;
        const bool front = open_.size() - 1 == front_;
        open_.pop_back();
        if (front) {
            // The held-back value is whole: lay it out from its record.
            layOut(0, o.indent, o.lead, out_);
            held_.clear();
            values_.clear();
            front_ = kNone;
            sink_.spill();
        } else {
            openUpWhileTooLong();
        }
    }
    // The next value is the member `name` of the open object.
    JsonText& key(const char* name) {
        key_ = name;  // member names are plain words
        return *this;
    }
    void value(double x) { scalar(json(x)); }
    void value(std::int64_t x) { scalar(json(x)); }
    void value(int x) { scalar(json(x)); }
    void value(bool x) { scalar(json(x)); }
    void value(const std::string& s) { scalar(json(s)); }
    void point(double h, double v) {
        beginArray();
        value(h);
        value(v);
        end();
    }

    // Ends the text with a newline.
    void finish() {
        out_ += '\n';
        sink_.flush();
    }

private:
    enum Kind : std::uint8_t { kScalar, kObject, kArray };
    static constexpr size_t kNone = SIZE_MAX;
    static constexpr size_t kWidth = 100;

    // A value in held_: its one-line text and, before it, its "name": .
    struct Value {
        size_t start, length;
        size_t count;      // values in its subtree, itself included
        size_t keyLength;  // 0 for an element of an array
        Kind kind;
    };
    // An object or array not yet ended: opened up (one member per line, in
    // out_) or held back (its record in values_).
    struct Open {
        Kind kind;
        bool opened;
        size_t indent, lead;  // where its first line starts, and what stands before it there
        size_t value;         // held back: its record
        size_t members;       // opened up: members so far
    };

    TextSink& sink_;
    std::string& out_;  // the sink's text: only ever appended to
    std::string held_;
    std::vector<Value> values_;
    std::vector<Open> open_;
    size_t front_ = kNone;        // open_ index of the outermost held-back value
    const char* key_ = nullptr;  // the member name given for the next value
    nlohmann::detail::serializer<json> scalars_;  // writes into held_ as dump() would

    // Starts a value: in held_ when its parent is held back, else on a new
    // line of its opened-up parent (or as the document itself).
    size_t begin(Kind kind, size_t* indent, size_t* lead) {
        const char* name = key_;
        key_ = nullptr;
        if (front_ == kNone) {
            *indent = 0;
            *lead = 0;
            if (!open_.empty()) {
                Open& parent = open_.back();
                if (parent.members++ > 0) out_ += ",\n";
                *indent = parent.indent + 2;
                out_.append(*indent, ' ');
                if (name) {
                    const size_t from = out_.size();
                    out_ += '"';
                    out_ += name;
                    out_ += "\": ";
                    *lead = out_.size() - from;
                }
            }
            held_.clear();
            values_.clear();
        } else if (values_.size() > open_.back().value + 1) {
            held_ += ", ";
        }
        size_t keyLength = 0;
        if (name && front_ != kNone) {
            const size_t from = held_.size();
            held_ += '"';
            held_ += name;
            held_ += "\": ";
            keyLength = held_.size() - from;
        }
        values_.push_back(Value{held_.size(), 0, 1, keyLength, kind});
        return values_.size() - 1;
    }

    void open(Kind kind) {
        size_t indent = 0, lead = 0;
        const bool front = front_ == kNone;
        const size_t k = begin(kind, &indent, &lead);
        held_ += kind == kObject ? '{' : '[';
        open_.push_back(Open{kind, false, indent, lead, k, 0});
        if (front) front_ = open_.size() - 1;
        openUpWhileTooLong();
    }

    void scalar(const json& j) {
        size_t indent = 0, lead = 0;
        const bool front = front_ == kNone;
        const size_t k = begin(kScalar, &indent, &lead);
        scalars_.dump(j, false, false, 0);
        values_[k].length = held_.size() - values_[k].start;
        if (front) {
            out_ += held_;  // a member of an opened-up object or array
            held_.clear();
            values_.clear();
            sink_.spill();
        } else {
            openUpWhileTooLong();
        }
    }

    // Opens up the held-back value while it is too long for its line and has
    // a member: its finished members are laid out, and its open member, if
    // any, is held back in its place.
    void openUpWhileTooLong() {
        while (front_ != kNone) {
            Open& o = open_[front_];
            const Value& v = values_[o.value];
            const size_t length = held_.size() - v.start;
            if (values_.size() == o.value + 1 || o.indent + o.lead + length <= kWidth) return;
            out_ += o.kind == kObject ? "{\n" : "[\n";
            const size_t openMember = front_ + 1 < open_.size() ? open_[front_ + 1].value : kNone;
            size_t c = o.value + 1;
            for (; c < values_.size() && c != openMember; c += values_[c].count) {
                if (o.members++ > 0) out_ += ",\n";
                out_.append(o.indent + 2, ' ');
                out_.append(held_, values_[c].start - values_[c].keyLength, values_[c].keyLength);
                layOut(c, o.indent + 2, values_[c].keyLength, out_);
            }
            o.opened = true;
            if (openMember == kNone) {
                front_ = kNone;
                held_.clear();
                values_.clear();
                return;
            }
            // The open member is held back on its own line.
            if (o.members++ > 0) out_ += ",\n";
            out_.append(o.indent + 2, ' ');
            const size_t cut = values_[openMember].start, keyLength = values_[openMember].keyLength;
            out_.append(held_, cut - keyLength, keyLength);
            held_.erase(0, cut);
            values_.erase(values_.begin(), values_.begin() + std::ptrdiff_t(openMember));
            for (Value& x : values_) x.start -= cut;
            values_[0].keyLength = 0;
            ++front_;
            for (size_t s = front_; s < open_.size(); ++s) open_[s].value -= openMember;
            open_[front_].indent = o.indent + 2;
            open_[front_].lead = keyLength;
        }
    }

    void layOut(size_t k, size_t indent, size_t lead, std::string& out) const {
        const Value& v = values_[k];
        if (v.kind == kScalar || v.count == 1 || indent + lead + v.length <= kWidth) {
            out.append(held_, v.start, v.length);
            return;
        }
        const bool object = v.kind == kObject;
        out += object ? "{\n" : "[\n";
        for (size_t c = k + 1; c < k + v.count; c += values_[c].count) {
            const Value& child = values_[c];
            out.append(indent + 2, ' ');
            out.append(held_, child.start - child.keyLength, child.keyLength);
            layOut(c, indent + 2, child.keyLength, out);
            out += c + child.count < k + v.count ? ",\n" : "\n";
        }
        out.append(indent, ' ');
        out += object ? '}' : ']';
    }
};

// ---- writing -------------------------------------------------------------------
class Writer {
public:
    explicit Writer(TextSink& sink) : out_(sink) {}

    void document() {
        Document& doc = qxh::document();
        collectIds(doc);
        const Place root;
        out_.beginObject();
        out_.key("version").value(1);
        if (!doc.styles.empty()) {
            const Place stylesAt(root, "styles");
            out_.key("styles").beginArray();
            for (size_t i = 0; i < doc.styles.size(); ++i) {
                const GraphicStyle& gs = *doc.styles[i];
                const Place at(stylesAt, i), nameAt(at, "name");
                if (gs.name.empty()) fail(nameAt, "a graphic style needs a name");
                if (!styleNames_.insert(gs.name).second)
                    fail(nameAt, "graphic style " + inQuotes(gs.name) + " is defined twice");
                out_.beginObject();
                out_.key("name").value(text(gs.name, nameAt));
                style("style", gs.style, PathStyle{}, Place(at, "style"));
                out_.end();
            }
            out_.end();
        }
        if (doc.keyArt && ids_.count(doc.keyArt)) out_.key("key").value(ids_[doc.keyArt]);
        const Place layersAt(root, "layers");
        out_.key("layers").beginArray();
        for (size_t i = 0; i < doc.layers.size(); ++i) art(*doc.layers[i], Place(layersAt, i), 0);
        out_.end();
        out_.end();
        out_.finish();
    }

private:
    JsonText out_;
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

    void point(const char* name, const Pt& p, const Place& at) {
        out_.key(name);
        point(p, at);
    }
    void point(const Pt& p, const Place& at) { out_.point(real(p.h, at), real(p.v, at)); }

    void color(const char* name, const Color& c, const Place& at) {
        within(at, [&] { checkColor(c, ""); });
        int n = colorComponents(c.kind);
        for (int k = n; k < 4; ++k)
            if (!same(c.c[k], 0.0)) n = 4;  // keep what sits in the unused places too
        out_.key(name).beginObject();
        for (const auto& k : kColorKinds)
            if (k.kind == c.kind) out_.key("kind").value(std::string(k.name));
        out_.key("values").beginArray();
        for (int k = 0; k < n; ++k) out_.value(c.c[k]);
        out_.end();
        out_.end();
    }

    // The members of `s` that differ from `base`; none at all when none do.
    void style(const char* name, const PathStyle& s, const PathStyle& base, const Place& at) {
        within(at, [&] { checkStyle(s, ""); });
        const bool fill = s.fill != base.fill, fillColor = !same(s.fillColor, base.fillColor),
                   stroke = s.stroke != base.stroke, strokeColor = !same(s.strokeColor, base.strokeColor),
                   width = !same(s.strokeWidth, base.strokeWidth), cap = s.lineCap != base.lineCap;
        if (!(fill || fillColor || stroke || strokeColor || width || cap)) return;
        out_.key(name).beginObject();
        if (fill) out_.key("fill").value(s.fill);
        if (fillColor) color("fillColor", s.fillColor, Place(at, "fillColor"));
        if (stroke) out_.key("stroke").value(s.stroke);
        if (strokeColor) color("strokeColor", s.strokeColor, Place(at, "strokeColor"));
        if (width) out_.key("width").value(s.strokeWidth);
        if (cap) out_.key("cap").value(int(s.lineCap));
        out_.end();
    }

    void image(const Image& img, const Place& at) {
        within(at, [&] { checkImage(img, ""); });
        out_.key("image").beginObject();
        out_.key("width").value(std::int64_t(img.width));
        out_.key("height").value(std::int64_t(img.height));
        out_.key("colorSpace").value(std::int64_t(img.colorSpace));
        out_.key("pixels").value(toHex(img.pixels));
        if (!same(img.matrix, Matrix{})) {
            const Matrix& m = img.matrix;
            out_.key("matrix").beginArray();
            for (double x : {m.a, m.b, m.c, m.d, m.tx, m.ty}) out_.value(x);
            out_.end();
        }
        out_.end();
    }

    // A vertex as the full form holds it; a node's (u, v) is its lines'.
    void vertex(const MeshVertex& x, const Place& at) {
        out_.beginObject();
        point("p", x.p, Place(at, "p"));
        if (!x.node) point("uv", Pt{x.u, x.v}, Place(at, "uv"));
        if (!same(x.color, Color{})) color("color", x.color, Place(at, "color"));
        if (!(x.opacity >= 0 && x.opacity <= 1)) within(Place(at, "opacity"), [&] { checkUnit(x.opacity, ""); });
        if (!same(x.opacity, 1.0)) out_.key("opacity").value(x.opacity);
        if (x.selected) out_.key("selected").value(true);
        if (!x.node && x.walkGroup == kWalkNodes) out_.key("formerNode").value(true);
        out_.end();
    }

    // The full form, always: every node, and every chain with its segments'
    // points and the vertices between them.
    void grid(const Mesh& m, const Place& at) {
        std::string why;
        if (!checkMeshInvariants(m, &why)) fail(at, "not a grid the host can hold: " + why);
        out_.key("grid").beginObject();
        out_.key("I").value(m.I);
        out_.key("J").value(m.J);
        for (const char* name : {"u", "v"}) {
            const std::vector<double>& pos = name[0] == 'u' ? m.u : m.v;
            const std::vector<double> even = evenPositions(name[0] == 'u' ? m.I : m.J);
            bool differs = false;
            for (size_t k = 0; k < pos.size(); ++k) differs = differs || !same(pos[k], even[k]);
            if (!differs) continue;
            const Place listAt(at, name);
            out_.key(name).beginArray();
            for (size_t k = 0; k < pos.size(); ++k) out_.value(real(pos[k], Place(listAt, k)));
            out_.end();
        }
        const Place nodesAt(at, "nodes");
        out_.key("nodes").beginArray();
        size_t k = 0;
        for (int j = 0; j <= m.J; ++j)
            for (int i = 0; i <= m.I; ++i, ++k) vertex(m.verts[size_t(nodeAt(m, i, j))], Place(nodesAt, k));
        out_.end();
        std::vector<SegmentId> segs;
        for (GridAxis along : {kAlongI, kAlongJ}) {
            const char* name = along == kAlongI ? "jLines" : "iLines";
            const int lines = along == kAlongI ? m.J + 1 : m.I + 1, chains = along == kAlongI ? m.I : m.J;
            const Dir up = dirOf(along, true), down = dirOf(along, false);
            const Place linesAt(at, name);
            out_.key(name).beginArray();
            for (int line = 0; line < lines; ++line) {
                const Place lineAt(linesAt, size_t(line));
                out_.beginArray();
                for (int k = 0; k < chains; ++k) {
                    const Place chainAt(lineAt, size_t(k)), segsAt(chainAt, "segments"),
                        vertsAt(chainAt, "vertices");
                    chainSegments(m, along, line, k, segs);
                    out_.beginObject();
                    out_.key("segments").beginArray();
                    for (size_t q = 0; q < segs.size(); ++q) {
                        const MeshSegment& seg = m.segs[size_t(segs[q])];
                        const Place segAt(segsAt, q), pointsAt(segAt, "points");
                        out_.beginObject();
                        out_.key("points").beginArray();
                        for (size_t n = 1; n + 1 < seg.pts.size(); ++n) point(seg.pts[n], Place(pointsAt, n - 1));
                        out_.end();
                        const bool sa = m.verts[size_t(seg.a)].smooth[size_t(up)];
                        const bool sb = m.verts[size_t(seg.b)].smooth[size_t(down)];
                        if (sa || sb) {
                            out_.key("smooth").beginArray();
                            out_.value(sa);
                            out_.value(sb);
                            out_.end();
                        }
                        out_.end();
                    }
                    out_.end();
                    if (segs.size() > 1) {
                        out_.key("vertices").beginArray();
                        for (size_t q = 0; q + 1 < segs.size(); ++q)
                            vertex(m.verts[size_t(m.segs[size_t(segs[q])].b)], Place(vertsAt, q));
                        out_.end();
                    }
                    out_.end();
                }
                out_.end();
            }
            out_.end();
        }
        out_.end();
    }

    // `depth`: 0 for a layer, 1 for its art, and so on.
    void art(const ArtObject& a, const Place& at, int depth) {
        const bool layer = depth == 0;
        if (depth > kMaxArtDepth) within(at, [&] { checkArtDepth(depth, ""); });
        const char* type = typeName(a.type);
        if (!type) fail(at, "unknown art type " + std::to_string(a.type));
        within(at, [&] { checkCommon(a, "", styleNames_); });
        out_.beginObject();
        if (!layer) out_.key("type").value(std::string(type));
        auto id = ids_.find(&a);
        if (id != ids_.end()) out_.key("id").value(id->second);
        if (!a.name.empty()) out_.key("name").value(text(a.name, Place(at, "name")));
        if (a.selected) out_.key("selected").value(true);
        if (a.hidden) out_.key("hidden").value(true);
        if (!a.pixelPerfect) out_.key("pixelPerfect").value(false);
        if (!same(a.opacity, 1.0)) out_.key("opacity").value(a.opacity);
        if (a.blendMode != 0) out_.key("blendMode").value(std::int64_t(a.blendMode));
        if (!a.graphicStyle.empty()) out_.key("graphicStyle").value(text(a.graphicStyle, Place(at, "graphicStyle")));
        style("style", a.style, defaultStyle(a.type), Place(at, "style"));

        switch (a.type) {
        case kPathArt: {
            if (a.closed) out_.key("closed").value(true);
            if (a.segments.empty()) break;
            const Place segsAt(at, "segments");
            out_.key("segments").beginArray();
            for (size_t i = 0; i < a.segments.size(); ++i) {
                const PathSegment& s = a.segments[i];
                const Place sat(segsAt, i);
                out_.beginObject();
                point("p", s.p, Place(sat, "p"));
                if (!same(s.in, s.p)) point("in", s.in, Place(sat, "in"));
                if (!same(s.out, s.p)) point("out", s.out, Place(sat, "out"));
                if (s.corner) out_.key("corner").value(true);
                if (s.selected) out_.key("selected").value(true);
                out_.end();
            }
            out_.end();
            break;
        }
        case kPlacedArt:
            if (a.placedKind != kPlacedImage) out_.key("kind").value(std::int64_t(a.placedKind));
            [[fallthrough]];
        case kRasterArt:
            if (!emptyImage(a.image)) image(a.image, Place(at, "image"));
            break;
        case kMeshArt:
            if (a.mesh && hasGrid(*a.mesh)) grid(*a.mesh, Place(at, "grid"));
            break;
        default: break;
        }
        if (!a.children.empty()) {
            const Place childrenAt(at, "children");
            out_.key("children").beginArray();
            for (size_t i = 0; i < a.children.size(); ++i) art(*a.children[i], Place(childrenAt, i), depth + 1);
            out_.end();
        }
        out_.end();
    }
};

}  // namespace

// ---- public ----------------------------------------------------------------------

namespace {

// Writes all of `n` bytes; false with errno set when the file refuses them.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

void TextSink::flush() {
    if (fd < 0) return;
    if (error == 0 && !writeAll(fd, text.data(), text.size())) error = errno;
    text.clear();
}

bool writeFileAtomically(const std::string& path, const std::function<void(TextSink&)>& make, std::string* error) {
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    TextSink sink;
    sink.fd = mkstemp(name.data());
    if (sink.fd < 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string refusal;
    try {
        make(sink);
        sink.flush();
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    int writeErrno = sink.error;
    bool ok = refusal.empty() && writeErrno == 0;
    fchmod(sink.fd, 0644);
    if (::close(sink.fd) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        if (error)
            *error = "cannot write " + path + ": " +
                     (!refusal.empty() ? refusal : std::string(std::strerror(writeErrno ? writeErrno : EIO)));
    }
    return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    return writeFileAtomically(
        path,
        [&](TextSink& sink) {
            if (sink.error == 0 && !writeAll(sink.fd, bytes.data(), bytes.size())) sink.error = errno;
        },
        error);
}

void saveDocumentText(TextSink& out) {
    try {
        Writer(out).document();
    } catch (const Failure& f) {
        throw std::runtime_error(f.what());
    }
}

std::string saveDocumentText() {
    TextSink sink;
    saveDocumentText(sink);
    return std::move(sink.text);
}

// The written text read back: the same values, with no second writer to keep
// in step with the first.
nlohmann::json saveDocument() { return json::parse(saveDocumentText()); }

bool writeDocumentFile(const std::string& path, std::string* error) {
    return writeFileAtomically(path, [](TextSink& sink) { saveDocumentText(sink); }, error);
}

}  // namespace qxh
