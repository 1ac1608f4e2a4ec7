// The document's art tree: making, placing, copying and disposing of art,
// selection, and curve bounds.
#include "host/document/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "host/document/DocInternal.h"
#include "host/mesh/Mesh.h"

namespace qxh {

namespace {

// Every art made in the session lives here until the session ends, so that a
// disposed handle can still be looked at and recognised.
struct Store {
    std::vector<std::unique_ptr<ArtObject>> all;
    std::unordered_set<const ArtObject*> known;
    Document doc;
};

Store& store() {
    static Store s;
    return s;
}

ArtObject* newObject(std::int16_t type) {
    Store& s = store();
    s.all.push_back(std::make_unique<ArtObject>());
    ArtObject* a = s.all.back().get();
    s.known.insert(a);
    a->type = type;
    return a;
}

bool isContainer(const ArtObject* a) {
    return a->type == kGroupArt || a->type == kCompoundPathArt;
}

void markDisposed(ArtObject* a) {
    a->disposed = true;
    // The record stays so that its handle is still known, but no call reads
    // what it held again: give back its mesh, anchors and pixels now rather
    // than at the session's end, where a long session would hold every
    // working copy it ever disposed of.
    a->mesh.reset();
    std::vector<qxh::PathSegment>().swap(a->segments);
    std::vector<std::uint8_t>().swap(a->image.pixels);
    Document& d = store().doc;
    if (d.keyArt == a) d.keyArt = nullptr;
    for (ArtObject* c : a->children) markDisposed(c);
}

// The group that `order` puts art into, or null when the order or the
// reference is refused.
ArtObject* targetGroup(std::int16_t order, const ArtObject* ref) {
    switch (order) {
    case kPlaceAbove:
        return ref && isLive(ref) ? ref->parent : nullptr;
    case kPlaceInsideOnBottom:
        return ref && isLive(ref) && isContainer(ref) ? const_cast<ArtObject*>(ref) : nullptr;
    case kPlaceAboveAll: {
        Document& d = store().doc;
        return d.layers.empty() ? nullptr : d.layers.front();
    }
    default:
        return nullptr;
    }
}

// Copies one art and its subtree; the copy is not placed. Every field of
// ArtObject but the tree links and the layer and disposed flags is copied here.
ArtObject* copyTree(const ArtObject* a) {
    ArtObject* c = newObject(a->type);
    c->name = a->name;
    c->selected = a->selected;
    c->hidden = a->hidden;
    c->pixelPerfect = a->pixelPerfect;
    c->opacity = a->opacity;
    c->blendMode = a->blendMode;
    c->graphicStyle = a->graphicStyle;
    c->segments = a->segments;
    c->closed = a->closed;
    c->style = a->style;
    c->image = a->image;
    c->placedKind = a->placedKind;
    if (a->mesh) c->mesh.reset(copyMesh(*a->mesh).release());
    for (const ArtObject* child : a->children) {
        ArtObject* cc = copyTree(child);
        cc->parent = c;
        c->children.push_back(cc);
    }
    return c;
}

// ---- bounds ------------------------------------------------------------------
struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    bool empty = true;

    void add(const Pt& p) {
        left = std::min(left, p.h);
        right = std::max(right, p.h);
        bottom = std::min(bottom, p.v);
        top = std::max(top, p.v);
        empty = false;
    }
    void add(const Box& b) {
        if (b.empty) return;
        add(Pt{b.left, b.top});
        add(Pt{b.right, b.bottom});
    }
};

void addCubic(Box& box, const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3) {
    box.add(p0);
    box.add(p3);
    double ts[4];
    int n = 0;
    cubicTurns(p0.h, p1.h, p2.h, p3.h, ts, n);
    cubicTurns(p0.v, p1.v, p2.v, p3.v, ts, n);
    for (int k = 0; k < n; ++k) box.add(cubicPoint(p0, p1, p2, p3, ts[k]));
}

Box boundsOf(const ArtObject* a) {
    Box box;
    switch (a->type) {
    case kGroupArt:
    case kCompoundPathArt:
        for (const ArtObject* c : a->children) box.add(boundsOf(c));
        break;
    case kPathArt: {
        const auto& s = a->segments;
        size_t n = s.size();
        if (n == 0) break;
        box.add(s[0].p);
        for (size_t k = 0; k + 1 < n; ++k) addCubic(box, s[k].p, s[k].out, s[k + 1].in, s[k + 1].p);
        if (a->closed) addCubic(box, s[n - 1].p, s[n - 1].out, s[0].in, s[0].p);
        break;
    }
    case kRasterArt:
    case kPlacedArt: {
        const Image& im = a->image;
        if (im.width <= 0 || im.height <= 0) break;
        const Matrix& m = im.matrix;
        const double xs[] = {0.0, double(im.width)}, ys[] = {0.0, -double(im.height)};
        for (double x : xs)
            for (double y : ys) box.add(Pt{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty});
        break;
    }
    case kMeshArt:
        if (a->mesh) {
            Box mb;
            if (meshBounds(*a->mesh, mb.left, mb.top, mb.right, mb.bottom)) {
                mb.empty = false;
                box.add(mb);
            }
        }
        break;
    default:
        break;
    }
    return box;
}

void countLeaves(const ArtObject* a, int& leaves, int& selected) {
    for (const ArtObject* c : a->children) {
        if (isContainer(c)) {
            countLeaves(c, leaves, selected);
        } else {
            ++leaves;
            if (c->selected) ++selected;
        }
    }
}

}  // namespace

// Whether art of `type` may go by `order` against `ref`. `moving` is the art
// itself when it is already in the tree (reorder): it may not go into its own
// subtree nor against itself.
bool canPlace(std::int16_t type, std::int16_t order, const ArtObject* ref, const ArtObject* moving, int below) {
    ArtObject* target = targetGroup(order, ref);
    if (!target) return false;
    if (target->type == kCompoundPathArt && type != kPathArt) return false;  // members are paths
    if (moving) {
        if (moving->isLayer || moving == ref) return false;
        for (const ArtObject* p = target; p; p = p->parent)
            if (p == moving) return false;
    }
    // The placed art's level: one below the target's (a layer's is 0). The
    // walk up stops once the level is too deep anyway.
    int level = 1;
    for (const ArtObject* p = target; !p->isLayer && p->parent && level + below <= kMaxArtDepth; p = p->parent) ++level;
    return level + below <= kMaxArtDepth;
}

int levelsBelow(const ArtObject* art) {
    int most = 0;
    for (const ArtObject* c : art->children) most = std::max(most, 1 + levelsBelow(c));
    return most;
}

int Image::planes() const {
    switch (colorSpace) {
    case kRasterGrayColorSpace: return 1;
    case kRasterRGBColorSpace: return 3;
    case kRasterCMYKColorSpace: return 4;
    case kRasterAlphaGrayColorSpace: return 2;
    case kRasterAlphaRGBColorSpace: return 4;
    case kRasterAlphaCMYKColorSpace: return 5;
    default: return 0;
    }
}

Document& document() { return store().doc; }

void resetDocument() {
    Document& d = store().doc;
    for (ArtObject* layer : d.layers) markDisposed(layer);
    d.layers.clear();
    d.styles.clear();
    d.keyArt = nullptr;
    makeLayer("Layer 1");
}

void resetArtStore() {
    Store& s = store();
    s.doc.layers.clear();
    s.doc.styles.clear();
    s.doc.keyArt = nullptr;
    s.known.clear();
    s.all.clear();
    resetDocument();
}

ArtObject* makeArt(std::int16_t type) {
    ArtObject* a = newObject(type);
    if (type == kRasterArt) a->style.fill = false;
    return a;
}

ArtObject* makeLayer(const std::string& name) {
    ArtObject* layer = newObject(kGroupArt);
    layer->isLayer = true;
    layer->name = name;
    store().doc.layers.push_back(layer);
    return layer;
}

bool placeArt(ArtObject* art, std::int16_t order, ArtObject* ref) {
    if (!art || !isLive(art) || !canPlace(art->type, order, ref, art, levelsBelow(art))) return false;
    detachArt(art);
    if (order == kPlaceAbove) {
        ArtObject* parent = ref->parent;
        auto it = std::find(parent->children.begin(), parent->children.end(), ref);
        parent->children.insert(it, art);
        art->parent = parent;
    } else if (order == kPlaceInsideOnBottom) {
        ref->children.push_back(art);
        art->parent = ref;
    } else {
        ArtObject* layer = store().doc.layers.front();
        layer->children.insert(layer->children.begin(), art);
        art->parent = layer;
    }
    return true;
}

void detachArt(ArtObject* art) {
    if (art->parent) {
        auto& siblings = art->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), art), siblings.end());
        art->parent = nullptr;
    } else if (art->isLayer) {
        auto& layers = store().doc.layers;
        layers.erase(std::remove(layers.begin(), layers.end(), art), layers.end());
    }
}

void disposeArt(ArtObject* art) {
    detachArt(art);
    markDisposed(art);
}

ArtObject* duplicateArt(const ArtObject* art) {
    ArtObject* copy = copyTree(art);
    setSelected(copy, false);
    return copy;
}

bool isLive(const ArtObject* art) { return art && store().known.count(art) && !art->disposed; }

void forEachArt(const std::function<void(ArtObject*)>& f) {
    std::vector<ArtObject*> layers = store().doc.layers;
    for (ArtObject* layer : layers)
        if (!layer->disposed) forEachArtIn(layer, f);
}

void forEachArtIn(ArtObject* root, const std::function<void(ArtObject*)>& f) {
    f(root);
    std::vector<ArtObject*> children = root->children;  // f may change the tree
    for (ArtObject* c : children)
        if (!c->disposed) forEachArtIn(c, f);
}

void setSelected(ArtObject* art, bool on) {
    art->selected = on;
    for (PathSegment& s : art->segments) s.selected = on;
    if (art->mesh) selectAllVertices(*art->mesh, on);
    for (ArtObject* c : art->children) setSelected(c, on);
}

bool isSelected(const ArtObject* art) {
    if (!isContainer(art)) return art->selected;
    int leaves = 0, selected = 0;
    countLeaves(art, leaves, selected);
    return leaves > 0 && selected == leaves;
}

bool artBounds(const ArtObject* art, double& left, double& top, double& right, double& bottom) {
    Box b = boundsOf(art);
    if (b.empty) return false;
    left = b.left;
    top = b.top;
    right = b.right;
    bottom = b.bottom;
    return true;
}

// ---- shared by the suites ----------------------------------------------------
ASErr checkArt(const char* fn, AIArtHandle art) {
    if (!art) return kBadParameterErr;
    if (!store().known.count(art)) return misuse(fn, "unknown art handle");
    if (art->disposed) return misuse(fn, "disposed art");
    return kNoErr;
}

ASErr checkArtOfType(const char* fn, AIArtHandle art, std::int16_t type) {
    if (ASErr e = checkArt(fn, art)) return e;
    return art->type == type ? kNoErr : kBadParameterErr;
}

Color fromAI(const HostColor& c) {
    Color out;
    out.kind = c.kind;
    for (int k = 0; k < 4; ++k) out.c[k] = double(c.c[k]);
    return out;
}

HostColor toAI(const Color& c) {
    HostColor out;
    out.kind = static_cast<HostColorKind>(c.kind);
    for (int k = 0; k < 4; ++k) out.c[k] = toReal(c.c[k]);
    return out;
}

}  // namespace qxh
