// The document file's art: the document, its layers and art read from JSON
// values, every member checked and every refusal naming its place.
#include "host/io/DocumentArtReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostCore.h"

namespace qxh::docfile {

// ---- the order of containers -------------------------------------------------

const ContainerOrder& orderOf(Level level) {
    // The table is indexed by the Level value, so its rows must stay in the enum's order:
    // Document, Layer, Art. Only the document's row requires its list, names a member read after
    // it ("key") and has an empty-list refusal. The layer and art rows are the same: an optional
    // "children" list of art one level deeper.
    static const ContainerOrder orders[] = {
        // the document: its version and styles, its layers, then the key
        // object, which names art that the layers make
        {"layers", true, "key", Level::Layer, false, "expected the document to be a JSON object",
         "expected an array of layers", "a document has at least one layer"},
        // a layer: its own members, then its art at level 1
        {"children", false, nullptr, Level::Art, true, "expected an object", "expected an array of art", nullptr},
        // a group or a compound path: its type and own members, then its art
        // one level deeper
        {"children", false, nullptr, Level::Art, true, "expected an object", "expected an array of art", nullptr},
    };
    // A Level outside the three enumerators would index past the table.
    return orders[size_t(level)];
}

// The list's pointer is the container's pointer plus the list's name, and its art goes into `art`.
// Depth rises only for a row marked deeper. For example, a layer at depth 0 gives its children
// depth 1, and a group at depth 1 gives its children depth 2. The document's layers stay at depth
// 0.
Place listPlace(Level level, const Place& p, ArtObject* art) {
    const ContainerOrder& order = orderOf(level);
    Place list;
    list.at = member(p.at, order.list);
    list.parent = art;
    list.depth = order.deeper ? p.depth + 1 : p.depth;
    return list;
}

// The element's pointer is the list's pointer plus `i`. Every element keeps the list's parent and
// depth. The index matters for layers, where layerAt uses it to choose the layer to fill.
Place elementPlace(const Place& list, size_t i) {
    Place p;
    p.at = member(list.at, i);
    p.parent = list.parent;
    p.index = i;
    p.depth = list.depth;
    return p;
}

// ---- values ------------------------------------------------------------------

Obj::Obj(const json& j, std::string at, const std::vector<const char*>& allowed, const std::string& what)
    : j_(j), at_(std::move(at)) {
    // Only an object is checked member by member; anything else is refused at the object's own
    // pointer. The Obj keeps a reference to `j`, so the JSON value must outlive it.
    if (!j.is_object()) fail(at_, "expected an object");
    // The first member whose name is not in `allowed` stops the read. Its refusal points at that
    // member and lists every allowed name in order. For example, a colour holding "alpha" is
    // refused with "(expected one of: kind, values)".
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            fail(member(at_, it.key()), "unknown member " + inQuotes(it.key()) + (what.empty() ? "" : " for " + what) +
                                            " (expected one of: " + list + ")");
        }
    }
}

// A missing member is refused at the object's pointer, since the member has no pointer of its own.
const json& Obj::need(const char* key) const {
    const json* v = get(key);
    if (!v) fail(at_, "missing member " + inQuotes(key));
    return *v;
}

bool readBool(const json& v, const std::string& at) {
    if (!v.is_boolean()) fail(at, "expected true or false");
    return v.get<bool>();
}

// Integers and floats are both accepted and read as a double; then checkFinite rejects what is not
// finite.
double readNumber(const json& v, const std::string& at) {
    if (!v.is_number()) fail(at, "expected a number");
    double x = v.get<double>();
    checkFinite(x, at);
    return x;
}

// A float such as 2.0 is not an integer and is refused. An unsigned value above INT64_MAX is taken
// as INT64_MAX, so the range check below refuses it for any smaller `hi`.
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
    // Both bounds are inclusive. For example, 3000000000 read with the int32 range gives
    // "3000000000 is outside -2147483648..2147483647".
    if (x < lo || x > hi) fail(at, std::to_string(x) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return x;
}

namespace {

std::string readString(const json& v, const std::string& at) {
    if (!v.is_string()) fail(at, "expected a string");
    return v.get<std::string>();
}

}  // namespace

// The shape is checked first, so a wrong array is refused as a whole. Each coordinate is then read
// through readNumber at its own pointer (/0 or /1), so a non-finite value names its element.
Pt readPoint(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail(at, "expected [h, v] numbers");
    return Pt{readNumber(v[0], member(at, 0)), readNumber(v[1], member(at, 1))};
}

namespace {

// The same two steps as readPoint, for six numbers. `f` maps positions 0 to 5 onto a, b, c, d, tx
// and ty in that order.
Matrix readMatrix(const json& v, const std::string& at) {
    bool ok = v.is_array() && v.size() == 6;
    for (size_t k = 0; ok && k < 6; ++k) ok = v[k].is_number();
    if (!ok) fail(at, "expected [a, b, c, d, tx, ty] numbers");
    Matrix m;
    double* f[] = {&m.a, &m.b, &m.c, &m.d, &m.tx, &m.ty};
    for (size_t k = 0; k < 6; ++k) *f[k] = readNumber(v[k], member(at, k));
    return m;
}

}  // namespace

// `n` comes from the entry of kColorKinds whose name matches, and stays 0 when none does. Either
// `n` values or exactly 4 are accepted. For example, a kind with 3 components takes 3 or 4
// numbers, and unlisted components keep Color's defaults.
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
    // Every given value is stored, which is at most 4, since longer arrays were refused above.
    for (size_t k = 0; k < values.size(); ++k) c.c[k] = readNumber(values[k], member(o.at("values"), k));
    checkColor(c, at);
    return c;
}

namespace {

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

// Width, height and colour space are required and matrix is optional. Width and height only need
// to fit int32 here; checkImage at the end judges the whole image.
Image readImage(const json& v, const std::string& at) {
    Obj o(v, at, {"width", "height", "colorSpace", "pixels", "matrix"});
    Image img;
    img.width = std::int32_t(readInt(o.need("width"), o.at("width"), INT32_MIN, INT32_MAX));
    img.height = std::int32_t(readInt(o.need("height"), o.at("height"), INT32_MIN, INT32_MAX));
    img.colorSpace = std::int16_t(readInt(o.need("colorSpace"), o.at("colorSpace"), INT16_MIN, INT16_MAX));
    // With a valid colour space, checkImage runs once, only after the pixels are decoded.
    if (!validColorSpace(img.colorSpace)) checkImage(img, at);  // names the colour space before the pixels
    std::string hex = readString(o.need("pixels"), o.at("pixels"));
    // Each byte takes two hex digits, so an odd count can never decode fully.
    if (hex.size() % 2) fail(o.at("pixels"), "odd number of hex digits");
    img.pixels.resize(hex.size() / 2);
    for (size_t k = 0; k < img.pixels.size(); ++k) {
        // Byte k comes from characters 2k and 2k+1, as hi*16+lo. For example, "12" gives 1*16+2 =
        // 18 when hexDigit answers 1 and 2.
        int hi = hexDigit(hex[2 * k]), lo = hexDigit(hex[2 * k + 1]);
        // The refusal names the bad character itself. The first of the pair is named when both are
        // bad. For example, a bad second digit of byte 3 is character 7.
        if (hi < 0 || lo < 0)
            fail(o.at("pixels"), "not a hex digit at character " + std::to_string(hi < 0 ? 2 * k : 2 * k + 1));
        img.pixels[k] = std::uint8_t(hi * 16 + lo);
    }
    if (auto m = o.get("matrix")) img.matrix = readMatrix(*m, o.at("matrix"));
    checkImage(img, at);
    return img;
}

}  // namespace

// ---- containers and art --------------------------------------------------------

namespace {

// Only groups and compound paths hold a "children" list. Every other type is read as a leaf.
bool isContainerType(std::int16_t type) { return type == kGroupArt || type == kCompoundPathArt; }

// The art type a file names, 0 for none.
std::int16_t artTypeNamed(const std::string& name) {
    for (const auto& k : kArtTypes)
        if (name == k.name) return k.type;
    return 0;
}

const std::vector<const char*> kDocumentMembers = {"version", "styles", "layers", "key"};
// A layer takes the same common members as art, without "type" and with an optional "children".
const std::vector<const char*> kLayerMembers = {"id",           "name",      "selected",     "hidden", "pixelPerfect",
                                                "opacity",      "blendMode", "graphicStyle", "style",  "children"};

// The layer that the file's layer `i` fills: the fresh document's own one for
// the first.
ArtObject* layerAt(size_t i) {
    // Any index at or past the document's current layer count makes a new layer with an empty
    // name.
    Document& doc = document();
    return i < doc.layers.size() ? doc.layers[i] : makeLayer("");
}

}  // namespace

// The Failure is returned, not thrown, so each caller throws it in its own place.
Failure ArtReader::notAnObject(Level level, const std::string& at) { return Failure(at, orderOf(level).notAnObject); }

// Only the document's row has an empty-list message, so only an empty "layers" is refused, with "a
// document has at least one layer". A layer or group may have no children.
void ArtReader::checkList(Level level, bool isArray, size_t count, const std::string& at) {
    const ContainerOrder& order = orderOf(level);
    if (!isArray) fail(at, order.notAList);
    if (count == 0 && order.empty) fail(at, order.empty);
}

// Members can come in any order. An art whose "type" has not arrived yet, or is not a string, is
// not streamed, and neither is any leaf type.
bool ArtReader::streams(Level level, const json& members) {
    if (level != Level::Art) return true;
    auto t = members.find("type");
    return t != members.end() && t->is_string() && isContainerType(artTypeNamed(t->get_ref<const std::string&>()));
}

// A leaf is read in full by readLeaf and returns without close, since only the document has a
// member after its list. A container reads its list element by element and then calls close. For
// the document, close reads the key after every id is known.
void ArtReader::read(Level level, const json& v, const Place& p) {
    std::optional<Obj> o;
    ArtObject* art = open(level, v, p, o);
    if (level == Level::Art && !isContainerType(art->type)) {
        readLeaf(*o, art);
        return;
    }
    const ContainerOrder& order = orderOf(level);
    // The document's "layers" must be present; a layer's or a container art's "children" may be
    // absent.
    if (const json* list = order.required ? &o->need(order.list) : o->get(order.list)) {
        const Place at = listPlace(level, p, art);
        // A non-array is passed as size 0, but checkList refuses it before the loop could index
        // it.
        checkList(level, list->is_array(), list->is_array() ? list->size() : 0, at.at);
        // Each element gets its own place, so depth and parent follow from the list's place. The
        // depth limit is enforced in openArt.
        for (size_t i = 0; i < list->size(); ++i) read(order.elements, (*list)[i], elementPlace(at, i));
    }
    close(level, *o);
}

// The Obj built by open is dropped here. Only containers are streamed, so nothing of a leaf is
// left to read from it.
ArtObject* ArtReader::begin(Level level, const json& members, const Place& p) {
    std::optional<Obj> o;
    return open(level, members, p, o);
}

// Only the document has a member after its list. Its members are checked again against
// kDocumentMembers, and close reads "key". Layers and art have nothing after their list, so end
// does nothing for them.
void ArtReader::end(Level level, const json& members, const Place& p) {
    if (level == Level::Document) close(level, Obj(members, p.at, kDocumentMembers));
}

// The document makes no art and answers null. A layer is taken from layerAt rather than made and
// placed, so it gets no parent.
ArtObject* ArtReader::open(Level level, const json& v, const Place& p, std::optional<Obj>& o) {
    if (!v.is_object()) throw notAnObject(level, p.at);
    switch (level) {
    case Level::Document:
        o.emplace(v, p.at, kDocumentMembers);
        readHead(*o);
        return nullptr;
    case Level::Layer: {
        o.emplace(v, p.at, kLayerMembers);
        ArtObject* layer = layerAt(p.index);
        readCommon(*o, layer);
        return layer;
    }
    case Level::Art: break;
    }
    return openArt(v, p, o);
}

// An art's type and common members, checked, and the art made and placed in
// its parent; what its type adds is read from `o` later.
ArtObject* ArtReader::openArt(const json& v, const Place& p, std::optional<Obj>& o) {
    const std::string& at = p.at;
    // The depth is refused before anything of the art is read or made.
    checkArtDepth(p.depth, at);
    // "type" is read before the Obj check, because the allowed members depend on it. For example,
    // "children" on a path is refused as an unknown member "for path".
    auto t = v.find("type");
    if (t == v.end()) fail(at, "missing member \"type\"");
    std::string typeText = readString(*t, member(at, "type"));
    const std::int16_t type = artTypeNamed(typeText);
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
    // Art the parent refuses is disposed before the failure, so no unplaced art is left behind.
    if (!placeArt(art, kPlaceInsideOnBottom, p.parent)) {
        disposeArt(art);
        fail(at, std::string("the host does not take ") + typeText + " art inside " + typeName(p.parent->type) +
                     " art");
    }
    // The common members are read only once the art sits in its parent.
    readCommon(*o, art);
    return art;
}

void ArtReader::close(Level level, const Obj& o) {
    if (level == Level::Document) readKey(o);
}

// What comes before the layers: the version and the graphic styles.
void ArtReader::readHead(const Obj& o) {
    if (auto v = o.get("version")) {
        // Any integer is read so that its value can be named, but only version 1 is accepted. A
        // missing version is taken without a check.
        std::int64_t version = readInt(*v, o.at("version"), INT64_MIN, INT64_MAX);
        if (version != 1)
            fail(o.at("version"), "unsupported version " + std::to_string(version) + " (this host reads version 1)");
    }
    // open reads the head before any layer. That way styleNames_ holds every graphic style before
    // readCommon checks art against it.
    if (auto v = o.get("styles")) readStyles(*v, o.at("styles"));
}

// The key object, once every art has its id.
void ArtReader::readKey(const Obj& o) {
    // ids.byId is filled by readCommon as art is read. That is why the key can be resolved only
    // after every layer, and an id no art gave is refused.
    if (auto v = o.get("key")) {
        std::string id = readString(*v, o.at("key"));
        auto it = ids.byId.find(id);
        if (it == ids.byId.end()) fail(o.at("key"), "no art with id " + inQuotes(id));
        document().keyArt = it->second;
    }
}

void ArtReader::readStyles(const json& v, const std::string& at) {
    if (!v.is_array()) fail(at, "expected an array of graphic styles");
    for (size_t i = 0; i < v.size(); ++i) {
        // Each style needs a non-empty name that no earlier style used; its "style" is optional
        // and starts from PathStyle{}.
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

void ArtReader::readCommon(const Obj& o, ArtObject* art) {
    // An id must be non-empty and unique in the file. idPlace_ keeps the pointer where each id was
    // first given, so a duplicate is refused naming both places.
    if (auto v = o.get("id")) {
        std::string id = readString(*v, o.at("id"));
        if (id.empty()) fail(o.at("id"), "an id must not be empty");
        auto placed = idPlace_.emplace(id, o.at());
        if (!placed.second) fail(o.at("id"), "id " + inQuotes(id) + " is already given at " + placed.first->second);
        ids.byId[id] = art;
        ids.byArt[art] = id;
    }
    // Every common field is reset before the members are read. An existing layer from layerAt then
    // keeps none of its previous values where the file says nothing.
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
    if (auto v = o.get("blendMode")) art->blendMode = std::int32_t(readInt(*v, o.at("blendMode"), INT32_MIN, INT32_MAX));
    if (auto v = o.get("graphicStyle")) art->graphicStyle = readString(*v, o.at("graphicStyle"));
    if (auto v = o.get("style")) art->style = readStyle(*v, o.at("style"), defaultStyle(art->type));
    // The checks run on the finished art, with the graphic style names read in the head.
    checkCommon(*art, o.at(), styleNames_);
}

// What art other than a container adds to the common members.
void ArtReader::readLeaf(const Obj& o, ArtObject* art) {
    // Placed art defaults to kPlacedImage and then falls through to share raster's image reading;
    // an absent "image" leaves an empty Image. A mesh without "grid" keeps whatever mesh it was
    // made with.
    switch (art->type) {
    case kPathArt: readPath(o, art); break;
    case kPlacedArt:
        art->placedKind = kPlacedImage;
        if (auto k = o.get("kind")) art->placedKind = std::int16_t(readInt(*k, o.at("kind"), INT16_MIN, INT16_MAX));
        [[fallthrough]];
    case kRasterArt:
        art->image = Image{};
        if (auto m = o.get("image")) art->image = readImage(*m, o.at("image"));
        break;
    case kMeshArt:
        // The grid's JSON is handed over to be emptied only when the reader owns the tree;
        // otherwise readGrid gets null and leaves it whole.
        if (auto g = o.get("grid")) art->mesh = readGrid(*g, o.at("grid"), ownsTree_ ? const_cast<json*>(g) : nullptr);
        break;
    default: break;
    }
}

// A path without "closed" is open, and one without "segments" has none.
void ArtReader::readPath(const Obj& o, ArtObject* art) {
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
        // Missing handles equal the anchor point, so a segment given only "p" has no handles;
        // "corner" and "selected" keep PathSegment's defaults when absent.
        seg.in = seg.out = seg.p;
        if (auto v = s.get("in")) seg.in = readPoint(*v, s.at("in"));
        if (auto v = s.get("out")) seg.out = readPoint(*v, s.at("out"));
        if (auto v = s.get("corner")) seg.corner = readBool(*v, s.at("corner"));
        if (auto v = s.get("selected")) seg.selected = readBool(*v, s.at("selected"));
        art->segments.push_back(seg);
    }
}

}  // namespace qxh::docfile
