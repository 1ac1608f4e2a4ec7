// The operations' suites that work on the art tree: Art, Path, Path Style,
// Art Style, Blend Style, Matching Art and MdMemory; and the document module's
// session hooks, which offer all eighteen operation suites.
//
// Every function passes its gate first; a call that answers non-zero writes
// none of its out parameters and changes nothing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/document/DocInternal.h"
#include "host/Modules.h"
#include "host/shell/Shell.h"

namespace qxh {

namespace {

// The six art types this suite makes or matches; any other value is a bad parameter for NewArt and
// in matching specs.
bool validArtType(std::int16_t type) {
    switch (type) {
    case kGroupArt:
    case kPathArt:
    case kCompoundPathArt:
    case kPlacedArt:
    case kRasterArt:
    case kMeshArt:
        return true;
    default:
        return false;
    }
}

// A reference for a paint order: required for orders 1 and 4, ignored when
// null with order 5, and always checked when given.
ASErr checkRef(const char* fn, std::int16_t order, AIArtHandle ref) {
    if (!ref) return order == kPlaceAboveAll ? kNoErr : kBadParameterErr;
    return checkArt(fn, ref);
}

// ---- Art suite -------------------------------------------------------------
AIErr NewArt(ai::int16 type, ai::int16 paintOrder, AIArtHandle prep, AIArtHandle* newArt) {
    // The checks run in this order: out pointer and type, then the reference, then canPlace, all
    // before makeArt. A refusal therefore leaves no half-made art behind.
    const char* fn = "Art.NewArt";
    if (ASErr e = gate(fn)) return e;
    if (!newArt || !validArtType(type)) return kBadParameterErr;
    if (ASErr e = checkRef(fn, paintOrder, prep)) return e;
    if (!canPlace(type, paintOrder, prep, nullptr)) return kBadParameterErr;
    ArtObject* art = makeArt(type);
    placeArt(art, paintOrder, prep);
    *newArt = art;
    return kNoErr;
}

AIErr DisposeArt(AIArtHandle art) {
    const char* fn = "Art.DisposeArt";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    if (art->isLayer) return kBadParameterErr;  // layers are not the art suite's
    disposeArt(art);
    return kNoErr;
}

AIErr ReorderArt(AIArtHandle art, ai::int16 paintOrder, AIArtHandle prep) {
    const char* fn = "Art.ReorderArt";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    if (ASErr e = checkRef(fn, paintOrder, prep)) return e;
    // The art itself is passed as `moving`, along with its subtree height, so that the depth limit
    // covers everything that moves with it.
    if (!canPlace(art->type, paintOrder, prep, art, levelsBelow(art))) return kBadParameterErr;
    placeArt(art, paintOrder, prep);
    return kNoErr;
}

AIErr DuplicateArt(AIArtHandle art, ai::int16 paintOrder, AIArtHandle prep, AIArtHandle* newArt) {
    const char* fn = "Art.DuplicateArt";
    if (ASErr e = gate(fn)) return e;
    if (!newArt) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    if (ASErr e = checkRef(fn, paintOrder, prep)) return e;
    // The copy is new art, so `moving` is null, but it brings the original's subtree height.
    // Layers cannot be duplicated here.
    if (art->isLayer || !canPlace(art->type, paintOrder, prep, nullptr, levelsBelow(art))) return kBadParameterErr;
    ArtObject* copy = duplicateArt(art);
    placeArt(copy, paintOrder, prep);
    *newArt = copy;
    return kNoErr;
}

AIErr GetArtType(AIArtHandle art, ai::int16* type) {
    const char* fn = "Art.GetArtType";
    if (ASErr e = gate(fn)) return e;
    if (!type) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    *type = art->type;
    return kNoErr;
}

// SetArtUserAttr refuses any bit outside this mask, while GetArtUserAttr simply masks, so unknown
// bits read back as 0.
constexpr ai::int32 kKnownAttrs = kArtSelected | kArtHidden;

AIErr GetArtUserAttr(AIArtHandle art, ai::int32 whichAttr, ai::int32* attr) {
    const char* fn = "Art.GetArtUserAttr";
    if (ASErr e = gate(fn)) return e;
    if (!attr) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    // Both attributes are gathered and then masked. For example, selected and not hidden art asked
    // for kArtSelected|kArtHidden answers kArtSelected.
    ai::int32 all = (isSelected(art) ? kArtSelected : 0) | (art->hidden ? kArtHidden : 0);
    *attr = all & whichAttr;
    return kNoErr;
}

AIErr SetArtUserAttr(AIArtHandle art, ai::int32 whichAttr, ai::int32 attr) {
    const char* fn = "Art.SetArtUserAttr";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    if (whichAttr & ~kKnownAttrs) return kBadParameterErr;
    // Only the attributes named in whichAttr change. whichAttr kArtHidden with attr 0 shows the
    // art and leaves its selection alone.
    if (whichAttr & kArtSelected) setSelected(art, (attr & kArtSelected) != 0);
    if (whichAttr & kArtHidden) art->hidden = (attr & kArtHidden) != 0;
    return kNoErr;
}

AIErr GetArtParent(AIArtHandle art, AIArtHandle* parent) {
    const char* fn = "Art.GetArtParent";
    if (ASErr e = gate(fn)) return e;
    if (!parent) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    *parent = art->parent;
    return kNoErr;
}

AIErr GetArtFirstChild(AIArtHandle art, AIArtHandle* child) {
    const char* fn = "Art.GetArtFirstChild";
    if (ASErr e = gate(fn)) return e;
    if (!child) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    *child = art->children.empty() ? nullptr : art->children.front();
    // The first child's hint is set to 0, so a following GetArtSibling finds it at index 0 without
    // searching.
    if (*child) (*child)->siblingHint = 0;
    return kNoErr;
}

AIErr GetArtSibling(AIArtHandle art, AIArtHandle* sibling) {
    const char* fn = "Art.GetArtSibling";
    if (ASErr e = gate(fn)) return e;
    if (!sibling) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    AIArtHandle next = nullptr;
    if (art->parent) {
        const auto& s = art->parent->children;
        // siblingHint caches the art's index among its parent's children. When it is out of range
        // or stale, a linear search sets it again. The next sibling gets its index too, so walking
        // from the first child through its siblings costs constant time per step. Art with no
        // parent has no sibling.
        size_t k = art->siblingHint;
        if (k >= s.size() || s[k] != art) k = size_t(std::find(s.begin(), s.end(), art) - s.begin());
        art->siblingHint = k;
        if (k + 1 < s.size()) {
            next = s[k + 1];
            next->siblingHint = k + 1;
        }
    }
    *sibling = next;
    return kNoErr;
}

AIErr GetArtBounds(AIArtHandle art, AIRealRect* bounds) {
    const char* fn = "Art.GetArtBounds";
    if (ASErr e = gate(fn)) return e;
    if (!bounds) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    double l = 0, t = 0, r = 0, b = 0;
    artBounds(art, l, t, r, b);  // empty art: all zero
    *bounds = AIRealRect{toReal(l), toReal(t), toReal(r), toReal(b)};
    return kNoErr;
}

AIErr GetKeyArt(AIArtHandle* art) {
    if (ASErr e = gate("Art.GetKeyArt")) return e;
    if (!art) return kBadParameterErr;
    ArtObject* key = document().keyArt;
    *art = isLive(key) ? key : nullptr;
    return kNoErr;
}

AIErr SetArtName(AIArtHandle art, const ai::UnicodeString& name) {
    const char* fn = "Art.SetArtName";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    art->name = stringText(name);
    return kNoErr;
}

AIErr SetArtPixelPerfect(AIArtHandle art, AIBoolean on) {
    const char* fn = "Art.SetArtPixelPerfect";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    art->pixelPerfect = on != 0;
    return kNoErr;
}

AIErr IsArtLayerGroup(AIArtHandle art, AIBoolean* isLayer) {
    const char* fn = "Art.IsArtLayerGroup";
    if (ASErr e = gate(fn)) return e;
    if (!isLayer) return kBadParameterErr;
    if (ASErr e = checkArt(fn, art)) return e;
    *isLayer = art->isLayer ? 1 : 0;
    return kNoErr;
}

// ---- Path suite ------------------------------------------------------------
constexpr size_t kMaxSegments = 32767;  // counts cross as int16

PathSegment segmentFromAI(const AIPathSegment& s) {
    PathSegment out;
    out.p = fromAI(s.p);
    out.in = fromAI(s.in);
    out.out = fromAI(s.out);
    out.corner = s.corner != 0;
    return out;
}

AIPathSegment segmentToAI(const PathSegment& s) {
    AIPathSegment out;
    out.p = toAI(s.p);
    out.in = toAI(s.in);
    out.out = toAI(s.out);
    out.corner = s.corner ? 1 : 0;
    return out;
}

AIErr GetPathSegmentCount(AIArtHandle path, ai::int16* count) {
    const char* fn = "Path.GetPathSegmentCount";
    if (ASErr e = gate(fn)) return e;
    if (!count) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    *count = static_cast<ai::int16>(path->segments.size());
    return kNoErr;
}

AIErr SetPathSegmentCount(AIArtHandle path, ai::int16 count) {
    const char* fn = "Path.SetPathSegmentCount";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    // Zero empties the path; resize either truncates or pads.
    if (count < 0) return kBadParameterErr;
    path->segments.resize(size_t(count));  // new segments are zero records, unselected
    return kNoErr;
}

// A range [first, first + count) of a path's segments; count 0 is always fine.
ASErr checkRange(const ArtObject* path, ai::int16 first, ai::int16 count, const void* records) {
    // Null records pass only when count is 0. The sum is taken in size_t so that int16 values
    // cannot wrap: first 30000 with count 30000 gives 60000, which any path is too short for.
    if (count < 0) return kBadParameterErr;
    if (count == 0) return kNoErr;
    if (!records || first < 0 || size_t(first) + size_t(count) > path->segments.size())
        return kBadParameterErr;
    return kNoErr;
}

AIErr GetPathSegments(AIArtHandle path, ai::int16 first, ai::int16 count, AIPathSegment* segments) {
    const char* fn = "Path.GetPathSegments";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    if (ASErr e = checkRange(path, first, count, segments)) return e;
    for (int k = 0; k < count; ++k) segments[k] = segmentToAI(path->segments[size_t(first + k)]);
    return kNoErr;
}

AIErr SetPathSegments(AIArtHandle path, ai::int16 first, ai::int16 count,
                      const AIPathSegment* segments) {
    const char* fn = "Path.SetPathSegments";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    if (ASErr e = checkRange(path, first, count, segments)) return e;
    for (int k = 0; k < count; ++k) {
        PathSegment& s = path->segments[size_t(first + k)];
        bool selected = s.selected;  // the anchor keeps its selection
        s = segmentFromAI(segments[k]);
        s.selected = selected;
    }
    return kNoErr;
}

AIErr InsertPathSegments(AIArtHandle path, ai::int16 at, ai::int16 count,
                         const AIPathSegment* segments) {
    const char* fn = "Path.InsertPathSegments";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    if (count < 0) return kBadParameterErr;
    if (count == 0) return kNoErr;
    // `at` is the index after which records go: -1 puts them first and n-1 appends them. With 3
    // segments and at 0, the new records take positions 1 onward. On an empty path, only -1 is
    // accepted.
    const long n = long(path->segments.size());
    // after `at`; -1 puts the records first
    if (!segments || at < -1 || at > n - 1 || size_t(n) + size_t(count) > kMaxSegments)
        return kBadParameterErr;
    // The records are converted into a separate vector and inserted in one step; the new segments
    // keep the default selection of PathSegment.
    std::vector<PathSegment> added;
    for (int k = 0; k < count; ++k) added.push_back(segmentFromAI(segments[k]));
    path->segments.insert(path->segments.begin() + (at + 1), added.begin(), added.end());
    return kNoErr;
}

AIErr GetPathClosed(AIArtHandle path, AIBoolean* closed) {
    const char* fn = "Path.GetPathClosed";
    if (ASErr e = gate(fn)) return e;
    if (!closed) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    *closed = path->closed ? 1 : 0;
    return kNoErr;
}

AIErr SetPathClosed(AIArtHandle path, AIBoolean closed) {
    const char* fn = "Path.SetPathClosed";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    path->closed = closed != 0;
    return kNoErr;
}

AIErr GetPathSegmentSelected(AIArtHandle path, ai::int16 index, ai::int16* selected) {
    const char* fn = "Path.GetPathSegmentSelected";
    if (ASErr e = gate(fn)) return e;
    if (!selected) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    if (index < 0 || size_t(index) >= path->segments.size()) return kBadParameterErr;
    *selected = path->segments[size_t(index)].selected ? 1 : 0;
    return kNoErr;
}

AIErr GetPathBezier(AIArtHandle path, ai::int16 piece, AIRealBezier* bezier) {
    const char* fn = "Path.GetPathBezier";
    if (ASErr e = gate(fn)) return e;
    if (!bezier) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, path, kPathArt)) return e;
    const auto& s = path->segments;
    const long n = long(s.size());
    // An open path with 4 segments has pieces 0 to 2. Closed, it also has piece 3, which joins
    // segment 3 to segment 0 through the modulo below. An empty path refuses every piece, and a
    // closed one-segment path's piece 0 runs from that segment to itself.
    const long last = path->closed ? n - 1 : n - 2;  // the closing piece only when closed
    if (piece < 0 || piece > last) return kBadParameterErr;
    const PathSegment& a = s[size_t(piece)];
    const PathSegment& b = s[size_t((piece + 1) % n)];
    *bezier = AIRealBezier{toAI(a.p), toAI(a.out), toAI(b.in), toAI(b.p)};
    return kNoErr;
}

// ---- Path Style suite ------------------------------------------------------
ASErr checkStyled(const char* fn, AIArtHandle art) {
    // Only path and raster art carry a path style; other live art is a bad parameter.
    if (ASErr e = checkArt(fn, art)) return e;
    return art->type == kPathArt || art->type == kRasterArt ? kNoErr : kBadParameterErr;
}

AIErr GetPathStyle(AIArtHandle art, HostPathStyle* style) {
    const char* fn = "PathStyle.GetPathStyle";
    if (ASErr e = gate(fn)) return e;
    if (!style) return kBadParameterErr;
    if (ASErr e = checkStyled(fn, art)) return e;
    const PathStyle& s = art->style;
    HostPathStyle out{};
    out.fillPaint = s.fill ? 1 : 0;
    out.fillColor = toAI(s.fillColor);
    out.strokePaint = s.stroke ? 1 : 0;
    out.strokeColor = toAI(s.strokeColor);
    out.strokeWidth = toReal(s.strokeWidth);
    out.lineCap = s.lineCap;
    *style = out;
    return kNoErr;
}

AIErr SetPathStyle(AIArtHandle art, const HostPathStyle* style) {
    const char* fn = "PathStyle.SetPathStyle";
    if (ASErr e = gate(fn)) return e;
    if (!style) return kBadParameterErr;
    if (ASErr e = checkStyled(fn, art)) return e;
    // Everything is validated before the art's style is replaced in one assignment. The width test
    // is written as !(>= 0), so NaN is refused along with negative values; line caps run from 0 to
    // 2.
    if (!validColorKind(style->fillColor.kind) || !validColorKind(style->strokeColor.kind) ||
        style->lineCap < 0 || style->lineCap > 2 || !(style->strokeWidth >= 0))
        return kBadParameterErr;
    PathStyle s;
    s.fill = style->fillPaint != 0;
    s.fillColor = fromAI(style->fillColor);
    s.stroke = style->strokePaint != 0;
    s.strokeColor = fromAI(style->strokeColor);
    s.strokeWidth = double(style->strokeWidth);
    s.lineCap = style->lineCap;
    art->style = s;
    return kNoErr;
}

// ---- Art Style suite -------------------------------------------------------
GraphicStyle* findStyle(AIArtStyleHandle h) {
    // This is a linear search by handle; an unknown handle gives null, which SetArtStyle refuses.
    for (auto& s : document().styles)
        if (s->handle() == h) return s.get();
    return nullptr;
}

AIErr GetArtStyleByName(AIArtStyleHandle* style, const ai::UnicodeString& name, ai::int32 flags) {
    if (ASErr e = gate("ArtStyle.GetArtStyleByName")) return e;
    // Only flags 0 is accepted. When several styles share a name, the first one in the document's
    // list wins.
    if (!style || flags != 0) return kBadParameterErr;
    const std::string text = stringText(name);
    for (auto& s : document().styles)
        if (s->name == text) {
            *style = s->handle();
            break;
        }
    return kNoErr;  // none of that name: *style stays as it was
}

AIErr SetArtStyle(AIArtHandle art, AIArtStyleHandle style) {
    const char* fn = "ArtStyle.SetArtStyle";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    GraphicStyle* gs = findStyle(style);
    if (!gs) return kBadParameterErr;
    // The style's name is recorded on any art, but its paint is copied only onto path art; raster
    // art keeps its own path style.
    art->graphicStyle = gs->name;
    if (art->type == kPathArt) art->style = gs->style;
    return kNoErr;
}

// ---- Blend Style suite -----------------------------------------------------
// The getters answer directly: 0 for a refused or failed call.
AIReal GetOpacity(AIArtHandle art) {
    const char* fn = "BlendStyle.GetOpacity";
    if (gate(fn) || checkArt(fn, art)) return 0;
    return toReal(art->opacity);
}

AIErr SetOpacity(AIArtHandle art, AIReal opacity) {
    const char* fn = "BlendStyle.SetOpacity";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    // Written as a positive range test, so NaN is refused; 0 and 1 themselves are allowed.
    if (!(opacity >= 0 && opacity <= 1)) return kBadParameterErr;
    art->opacity = double(opacity);
    return kNoErr;
}

constexpr ai::int32 kLastBlendingMode = 15;  // normal 0 .. luminosity 15

ai::int32 GetBlendingMode(AIArtHandle art) {
    const char* fn = "BlendStyle.GetBlendingMode";
    if (gate(fn) || checkArt(fn, art)) return 0;
    return art->blendMode;
}

AIErr SetBlendingMode(AIArtHandle art, ai::int32 mode) {
    const char* fn = "BlendStyle.SetBlendingMode";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArt(fn, art)) return e;
    if (mode < 0 || mode > kLastBlendingMode) return kBadParameterErr;
    art->blendMode = mode;
    return kNoErr;
}

// ---- Matching Art and MdMemory ---------------------------------------------
// A matching list as the plug-in holds it: the address of `data` is the
// handle, `*handle` the block of art handles. Disposed lists stay allocated
// so that a second disposal is recognised.
struct ArtList {
    // This points into `items`' buffer, which is not resized after creation. Clearing it on
    // disposal makes the handle read as null.
    AIArtHandle* data = nullptr;
    std::vector<AIArtHandle> items;
    bool disposed = false;
};

// A function-local static, made on first use and emptied by resetLists when the document is reset.
std::vector<std::unique_ptr<ArtList>>& lists() {
    static std::vector<std::unique_ptr<ArtList>> l;
    return l;
}

bool matches(const ArtObject* art, const AIMatchingArtSpec& spec) {
    if (art->type != spec.type) return false;
    // An art matches a spec when its type is equal and the attributes picked by whichAttr are
    // exactly attr. whichAttr kArtSelected with attr kArtSelected picks selected art, hidden or
    // not.
    ai::int32 all = (isSelected(art) ? kArtSelected : 0) | (art->hidden ? kArtHidden : 0);
    return (all & spec.whichAttr) == spec.attr;
}

AIErr GetMatchingArt(const AIMatchingArtSpec* specs, ai::int16 numSpecs, AIArtHandle*** matchesOut,
                     ai::int32* numMatches) {
    if (ASErr e = gate("MatchingArt.GetMatchingArt")) return e;
    if (!specs || numSpecs <= 0 || !matchesOut || !numMatches) return kBadParameterErr;
    // Every spec's type is checked before the tree is walked, so a bad spec makes no list.
    for (int k = 0; k < numSpecs; ++k)
        if (!validArtType(specs[k].type)) return kBadParameterErr;
    std::vector<AIArtHandle> found;
    forEachArt([&](ArtObject* art) {
        if (art->isLayer) return;  // layers are not art the user selects
        // The first matching spec is enough, so art that several specs match is listed only once.
        for (int k = 0; k < numSpecs; ++k)
            if (matches(art, specs[k])) {
                found.push_back(art);
                return;
            }
    });
    if (found.empty()) {
        *matchesOut = nullptr;  // nothing to dispose of
        *numMatches = 0;
        return kNoErr;
    }
    // Each ArtList lives on the heap, so the handle `&list->data` stays valid when lists() grows.
    // The plug-in reads (*handle)[i] for i below numMatches.
    auto list = std::make_unique<ArtList>();
    list->items = std::move(found);
    list->data = list->items.data();
    *matchesOut = &list->data;
    *numMatches = static_cast<ai::int32>(list->items.size());
    lists().push_back(std::move(list));
    // Each list is counted as open here, and MdMemoryDisposeHandle takes it off the count again.
    countOpen("list", +1);
    return kNoErr;
}

AIErr MdMemoryDisposeHandle(void* handle) {
    const char* fn = "MdMemory.MdMemoryDisposeHandle";
    if (ASErr e = gate(fn)) return e;
    if (!handle) return kNoErr;  // an empty match gives no list
    for (auto& l : lists()) {
        // A handle is known only as the address of some list's `data`, the value GetMatchingArt
        // returned.
        if (static_cast<void*>(&l->data) != handle) continue;
        if (l->disposed) return misuse(fn, "list disposed twice");
        l->disposed = true;
        l->data = nullptr;  // a read through the stale handle fails loudly
        l->items.clear();
        l->items.shrink_to_fit();
        countOpen("list", -1);
        return kNoErr;
    }
    // Any other non-null pointer is misuse.
    return misuse(fn, "unknown memory handle");
}

}  // namespace

// Initialisation is positional: the entries fill the suite's function pointers in the order its
// structure declares them.
const AIArtSuite kArtSuite = {
    NewArt,           DisposeArt,       ReorderArt,    DuplicateArt,       GetArtType,
    GetArtUserAttr,   SetArtUserAttr,   GetArtParent,  GetArtFirstChild,   GetArtSibling,
    GetArtBounds,     GetKeyArt,        SetArtName,    SetArtPixelPerfect, IsArtLayerGroup,
};

const AIPathSuite kPathSuite = {
    GetPathSegmentCount, SetPathSegmentCount, GetPathSegments,        SetPathSegments,
    InsertPathSegments,  GetPathClosed,       SetPathClosed,          GetPathSegmentSelected,
    GetPathBezier,
};

const AIPathStyleSuite kPathStyleSuite = {GetPathStyle, SetPathStyle};
const AIArtStyleSuite kArtStyleSuite = {GetArtStyleByName, SetArtStyle};
const AIBlendStyleSuite kBlendStyleSuite = {GetOpacity, SetOpacity, GetBlendingMode, SetBlendingMode};
const AIMatchingArtSuite kMatchingArtSuite = {GetMatchingArt};
const AIMdMemorySuite kMdMemorySuite = {MdMemoryDisposeHandle};

// This frees every list, disposed ones included, so a handle kept from before the reset becomes
// unknown.
void resetLists() { lists().clear(); }

// ---- the document module ---------------------------------------------------
void documentReset() {
    // Each session starts from an empty document, no matching lists, and a freshly reset random
    // generator.
    resetArtStore();
    resetLists();
    resetRandom();
}

void documentOffer(HostVersion v) {
    // Versions of CC 17.0 and later; the CS6 host offers each one lower.
    const struct {
        // These are the rows documentOffer publishes: the suite's name, its version for CC hosts,
        // and its function table.
        const char* name;
        ai::int32 version;
        const void* table;
    } rows[] = {
        {kAIRealMathSuite, 3, &kRealMathSuite},
        {kAIArtSuite, 17, &kArtSuite},
        {kAIPathSuite, 11, &kPathSuite},
        {kAIPathStyleSuite, 13, &kPathStyleSuite},
        {kAIArtStyleSuite, 7, &kArtStyleSuite},
        {kAIBlendStyleSuite, 5, &kBlendStyleSuite},
        {kAIMeshSuite, 6, &kMeshSuite},
        {kAIMeshHitSuite, 3, &kMeshHitSuite},
        {kAIMeshSelectionSuite, 3, &kMeshSelectionSuite},
        {kAIMeshPatchIteratorSuite, 3, &kMeshPatchSuite},
        {kAIMeshVertexIteratorSuite, 4, &kMeshVertexSuite},
        {kAIMeshSegmentIteratorSuite, 3, &kMeshSegmentSuite},
        {kAIRealBezierSuite, 4, &kRealBezierSuite},
        {kAIRandomSuite, 5, &kRandomSuite},
        {kAIRasterSuite, 10, &kRasterSuite},
        {kAIPlacedSuite, 8, &kPlacedSuite},
        {kAIMdMemorySuite, 3, &kMdMemorySuite},
        {kAIMatchingArtSuite, 7, &kMatchingArtSuite},
    };
    // For example, the Art suite is offered as version 17 to CC hosts and as version 16 to CS6.
    const ai::int32 lower = v == HostVersion::CS6 ? 1 : 0;
    for (const auto& r : rows) offerSuite(r.name, r.version - lower, r.table);
}

}  // namespace qxh
