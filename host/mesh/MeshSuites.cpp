// The mesh suites: Mesh, Mesh Selection, Mesh Vertex and Mesh Segment over
// the mesh model (Mesh.h), and Mesh Hit and Mesh Patch, which the plug-in
// holds but never calls.
//
// Iterators and selections are host objects handed out by address. They come
// from pools: a released one leaves the registry of live handles and waits
// behind kQuarantine others before it is handed out again, so that a call on
// a released handle is recognised as misuse instead of touching freed memory
// or another walk's iterator, while a session's memory stays bounded by the
// most handles open at once.
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "host/document/DocInternal.h"
#include "host/mesh/Mesh.h"
#include "host/mesh/MeshEval.h"

// A vertex walk handed to the plug-in by address. Each one lives in the vertices pool and is
// reached again only through lookup, which checks the address against the pools before any field
// is read.
struct _AIMeshVertexIterator {
    // The mesh art the walk belongs to. lookup follows it to refuse calls once that art is
    // disposed, and selectionVertex compares it against a selection's art.
    ArtObject* art = nullptr;
    std::uint32_t epoch = 0;  // the grid it walks; a new grid leaves it behind
    // The vertex it stands on; it means something only while atEnd is false.
    qxh::VertexId id = qxh::kNone;
    // Set by VertexNext when nextVertex has no successor. Once set, every query but AtEnd and
    // Release answers kIterationEndErr.
    bool atEnd = false;
    size_t slot = SIZE_MAX;  // its place among its pool's live handles; SIZE_MAX once released
};

// A segment walk. It names a segment by id plus an orientation, so the same segment can be read
// starting from either of its vertices.
struct _AIMeshSegmentIterator {
    ArtObject* art = nullptr;
    std::uint32_t epoch = 0;
    // The segment it stands on, possibly one that has since been merged away; SegmentNext and
    // SegmentNextOnAxis follow mergedInto from it.
    qxh::SegmentId id = qxh::kNone;
    bool reversed = false;      // oriented from the segment's end vertex
    std::uint32_t version = 0;  // the segment's version it last saw
    bool atEnd = false;
    size_t slot = SIZE_MAX;
};

// A selection records only its art. The selected state lives in the mesh's vertices, so two
// selections on one art see and change the same state.
struct _AIMeshSelection {
    ArtObject* art = nullptr;
    size_t slot = SIZE_MAX;
};

namespace qxh {

namespace {

// How many released handles of one kind must wait behind a released one before hand reuses it.
// With 257 in the queue the oldest is taken, so at least 256 other releases separate a release
// from the reuse of that address.
const size_t kQuarantine = 256;

// One pool per handle kind. items owns the objects, live lists those handed out with each object's
// slot as its index, and released queues given-back ones; an object sits in live or in released,
// never both.
template <class T>
struct Pool {
    // push_back on a std::deque never moves existing elements, which is why a handle can be a raw
    // address into it.
    std::deque<T> items;      // every object made; addresses stay put
    std::vector<T*> live;     // the registry: handed out, not yet released
    std::deque<T*> released;  // oldest first
};

// The session's registry of all mesh handles, reached through handles(). pooled is shared by the
// three pools so lookup can tell an address the pools made from one they never made.
struct Handles {
    Pool<_AIMeshVertexIterator> vertices;
    Pool<_AIMeshSegmentIterator> segments;
    Pool<_AIMeshSelection> selections;
    // Keyed by void* because the three pool types differ. Entries are only ever added, so a
    // released handle stays recognised and is reported as released rather than unknown.
    std::unordered_set<const void*> pooled;  // every pool object's address
};

// A function-local static, so the registry is built on first use, including first use by the reset
// lambda registered below.
Handles& handles() {
    static Handles h;
    return h;
}

// Every session starts without iterators or selections.
[[maybe_unused]] const bool kRegistered = [] {
    // The reset replaces every pool with an empty one, so handles from an earlier session are no
    // longer in pooled and lookup reports them as unknown.
    registerModule("mesh", [] { handles() = Handles{}; }, nullptr);
    return true;
}();

// Hands out a handle holding value. It reuses the oldest released object once more than
// kQuarantine are waiting; otherwise it makes a new one at the back of items and records its
// address in pooled. Either way the object is appended to live with slot set to its index, and
// countOpen is told of one more open handle of kind.
template <class T>
T* hand(Pool<T>& pool, const T& value, const char* kind) {
    T* h;
    if (pool.released.size() > kQuarantine) {
        // The reused object is overwritten whole with value, whose slot is SIZE_MAX; the real slot
        // is set just below, as for a new object.
        h = pool.released.front();
        pool.released.pop_front();
        *h = value;
    } else {
        pool.items.push_back(value);
        h = &pool.items.back();
        handles().pooled.insert(h);
    }
    // The slot is the index the object is about to take in live, which giveBack relies on to
    // remove it without a search.
    h->slot = pool.live.size();
    pool.live.push_back(h);
    countOpen(kind, +1);
    return h;
}

// Takes a live handle out of the registry and back to its pool.
template <class T>
void giveBack(Pool<T>& pool, T* h, const char* kind) {
    // Removes h from live in constant time by moving the last live handle into h's slot. Example:
    // live is [A, B, C] and A, in slot 0, is released. C moves to index 0, its slot becomes 0, and
    // live becomes [C, B]. If h is itself the last entry, it is written over itself and then
    // popped.
    T* last = pool.live.back();
    pool.live[h->slot] = last;
    last->slot = h->slot;
    pool.live.pop_back();
    // SIZE_MAX marks the object as released, which lookup checks before any other use.
    h->slot = SIZE_MAX;
    // Appended at the back, so hand reuses objects in the order they were released.
    pool.released.push_back(h);
    countOpen(kind, -1);
}

// Starts a vertex iterator on id and records the mesh's current epoch, so later calls can tell
// when the grid was replaced. art must already have a mesh.
AIMeshVertexIterator newVertexIt(ArtObject* art, VertexId id) {
    _AIMeshVertexIterator it;
    it.art = art;
    it.epoch = art->mesh->epoch;
    it.id = id;
    return hand(handles().vertices, it, "iterator");
}

// Like newVertexIt, but it also records the segment's current version for onSegment to compare
// later; id must index segs.
AIMeshSegmentIterator newSegmentIt(ArtObject* art, SegmentId id, bool reversed) {
    _AIMeshSegmentIterator it;
    it.art = art;
    it.epoch = art->mesh->epoch;
    it.id = id;
    it.reversed = reversed;
    it.version = art->mesh->segs[size_t(id)].version;
    return hand(handles().segments, it, "iterator");
}

// True only when both coordinates are finite, so NaN and infinities are refused wherever points
// come in.
bool finite(const AIRealPoint& p) { return std::isfinite(double(p.h)) && std::isfinite(double(p.v)); }

// ---- checks ------------------------------------------------------------------
// A mesh art with a grid.
ASErr checkMesh(const char* fn, AIArtHandle art, Mesh*& m) {
    // The type is checked first. A mesh art without a mesh, or whose mesh has no grid yet, is
    // refused with kBadParameterErr. m is set only on success.
    if (ASErr e = checkArtOfType(fn, art, kMeshArt)) return e;
    if (!art->mesh || !hasGrid(*art->mesh)) return kBadParameterErr;
    m = art->mesh.get();
    return kNoErr;
}

// The object behind a handle: null is refused; an unknown or released handle
// is misuse, and so is any call but release on one whose art was disposed of.
template <class T>
ASErr lookup(const char* fn, T* h, bool releasing, const char* what) {
    // Membership in pooled is tested before slot is read, so an address the pools never made is
    // never dereferenced here. Release skips the disposed check so that handles of disposed art
    // can still be given back.
    if (!h) return kBadParameterErr;
    if (!handles().pooled.count(h)) return misuse(fn, std::string("unknown ") + what);
    if (h->slot == SIZE_MAX) return misuse(fn, std::string("released ") + what);
    if (!releasing && h->art->disposed) return misuse(fn, std::string(what) + " of disposed art");
    return kNoErr;
}

// Whether a vertex iterator stands on a vertex: not at end, not left behind
// by a new grid, and its vertex still there (kNoErr); else the refusal.
ASErr onVertex(const _AIMeshVertexIterator* it) {
    // The end is reported first, as kIterationEndErr, so callers can tell a finished walk from a
    // stale one, which gets kBadParameterErr.
    if (it->atEnd) return kIterationEndErr;
    const Mesh* m = it->art->mesh.get();
    if (!m || m->epoch != it->epoch || !m->verts[size_t(it->id)].alive) return kBadParameterErr;
    return kNoErr;
}

// Runs lookup, then onVertex. m and x are written only when both pass, and they then name a live
// vertex of the iterator's current grid.
ASErr currentVertex(const char* fn, AIMeshVertexIterator h, Mesh*& m, VertexId& x) {
    if (ASErr e = lookup(fn, h, false, "vertex iterator")) return e;
    if (ASErr e = onVertex(h)) return e;
    m = h->art->mesh.get();
    x = h->id;
    return kNoErr;
}

// Whether a segment iterator may do more than be released or stepped: its
// segment was not split, merged or removed since it last looked.
ASErr onSegment(const _AIMeshSegmentIterator* it) {
    // Unlike liveSegment, no mergedInto chain is followed here: a segment merged away, or whose
    // version moved on, is refused even when a successor exists.
    if (it->atEnd) return kIterationEndErr;
    const Mesh* m = it->art->mesh.get();
    if (!m || m->epoch != it->epoch) return kBadParameterErr;
    const MeshSegment& s = m->segs[size_t(it->id)];
    if (!s.alive || s.version != it->version) return kBadParameterErr;
    return kNoErr;
}

// Runs lookup, then onSegment; m and s are written only when both pass.
ASErr currentSegment(const char* fn, AIMeshSegmentIterator h, Mesh*& m, MeshSegment*& s) {
    if (ASErr e = lookup(fn, h, false, "segment iterator")) return e;
    if (ASErr e = onSegment(h)) return e;
    m = h->art->mesh.get();
    s = &m->segs[size_t(h->id)];
    return kNoErr;
}

// The vertex a segment iterator counts from.
VertexId startOf(const _AIMeshSegmentIterator* it, const MeshSegment& s) { return it->reversed ? s.b : s.a; }

// ---- Mesh --------------------------------------------------------------------
// Grids larger than this are refused rather than exhausting memory.
constexpr ai::int32 kMaxCells = 32767;
// Caps the node count, (i + 1) × (j + 1). Example: 1999 × 1999 cells make 2000 × 2000 = 4e6 nodes,
// which is accepted. 2000 × 1999 cells make 2001 × 2000 nodes, which are refused.
constexpr double kMaxNodes = 4.0e6;

AIErr InitCartesian(AIArtHandle art, ai::int32 i, ai::int32 j) {
    const char* fn = "Mesh.InitCartesian";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = checkArtOfType(fn, art, kMeshArt)) return e;
    // Each cell count is tested before the product, and the product is formed in double, so it
    // cannot overflow even at 32767 × 32767 cells.
    if (i < 1 || j < 1 || i > kMaxCells || j > kMaxCells || double(i + 1) * double(j + 1) > kMaxNodes)
        return kBadParameterErr;
    // The mesh is created on first use; an existing one is passed to makeGrid again.
    if (!art->mesh) art->mesh.reset(new Mesh);
    makeGrid(*art->mesh, i, j);
    return kNoErr;
}

AIErr GetSize(AIArtHandle art, ai::int32* i, ai::int32* j) {
    const char* fn = "Mesh.GetSize";
    if (ASErr e = gate(fn)) return e;
    if (!i || !j) return kBadParameterErr;
    // Both pointers are checked before the art. A mesh art with no mesh yet reports 0 × 0 rather
    // than an error.
    if (ASErr e = checkArtOfType(fn, art, kMeshArt)) return e;
    *i = art->mesh ? art->mesh->I : 0;
    *j = art->mesh ? art->mesh->J : 0;
    return kNoErr;
}

AIErr GetSelection(AIArtHandle art, AIMeshSelection* selection) {
    const char* fn = "Mesh.GetSelection";
    if (ASErr e = gate(fn)) return e;
    if (!selection) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, art, kMeshArt)) return e;
    // Each call makes a new selection handle, even for the same art, and each must be released on
    // its own.
    _AIMeshSelection s;
    s.art = art;
    *selection = hand(handles().selections, s, "selection");
    return kNoErr;
}

AIErr GetNode(AIArtHandle art, ai::int32 i, ai::int32 j, AIMeshVertexIterator* vertex) {
    const char* fn = "Mesh.GetNode";
    if (ASErr e = gate(fn)) return e;
    if (!vertex) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    if (i < 0 || j < 0 || i > m->I || j > m->J) return kBadParameterErr;
    *vertex = newVertexIt(art, nodeAt(*m, i, j));
    return kNoErr;
}

AIErr GetStartVertex(AIArtHandle art, AIMeshVertexIterator* vertex) {
    const char* fn = "Mesh.GetStartVertex";
    if (ASErr e = gate(fn)) return e;
    if (!vertex) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    *vertex = newVertexIt(art, firstVertex(*m));
    return kNoErr;
}

AIErr GetStartSegment(AIArtHandle art, AIMeshSegmentIterator* segment) {
    const char* fn = "Mesh.GetStartSegment";
    if (ASErr e = gate(fn)) return e;
    if (!segment) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    *segment = newSegmentIt(art, firstSegment(*m), false);
    return kNoErr;
}

AIBoolean FindUV(AIArtHandle art, AIRealPoint point, AIReal* u, AIReal* v) {
    const char* fn = "Mesh.FindUV";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    // Any failure yields 0 and leaves u and v untouched. No error code tells a bad argument apart
    // from a point findUV cannot place.
    if (!u || !v || checkMesh(fn, art, m) || !finite(point)) return 0;
    double uu = 0, vv = 0;
    if (!findUV(*m, fromAI(point), uu, vv)) return 0;
    *u = toReal(uu);
    *v = toReal(vv);
    return 1;
}

AIErr EvalPoint(AIArtHandle art, AIReal u, AIReal v, AIRealPoint* point) {
    const char* fn = "Mesh.EvalPoint";
    if (ASErr e = gate(fn)) return e;
    if (!point) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    Pt p;
    // Whatever evalPoint refuses is reported as kBadParameterErr, and point is left unwritten; the
    // colour and opacity evaluations below do the same.
    if (!evalPoint(*m, double(u), double(v), p)) return kBadParameterErr;
    *point = toAI(p);
    return kNoErr;
}

AIErr EvalColor(AIArtHandle art, AIReal u, AIReal v, HostColor* color) {
    const char* fn = "Mesh.EvalColor";
    if (ASErr e = gate(fn)) return e;
    if (!color) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    Color c;
    if (!evalColor(*m, double(u), double(v), c)) return kBadParameterErr;
    *color = toAI(c);
    return kNoErr;
}

AIErr EvalOpacity(AIArtHandle art, AIReal u, AIReal v, AIReal* opacity) {
    const char* fn = "Mesh.EvalOpacity";
    if (ASErr e = gate(fn)) return e;
    if (!opacity) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    double o = 0;
    if (!evalOpacity(*m, double(u), double(v), o)) return kBadParameterErr;
    *opacity = toReal(o);
    return kNoErr;
}

// Shared by InsertU and InsertV. runsAlong picks the axis the new line runs along, and x is passed
// to insertGridLine as its position. newIndex is optional and written only on success.
AIErr insertLine(const char* fn, AIArtHandle art, GridAxis runsAlong, AIReal x, ai::int32* newIndex) {
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    int index = 0;
    if (!insertGridLine(*m, runsAlong, double(x), &index)) return kBadParameterErr;
    if (newIndex) *newIndex = index;
    return kNoErr;
}

AIErr InsertU(AIArtHandle art, AIReal u, ai::int32* newIndex) {
    return insertLine("Mesh.InsertU", art, kAlongJ, u, newIndex);  // an I line runs along J
}

AIErr InsertV(AIArtHandle art, AIReal v, ai::int32* newIndex) {
    return insertLine("Mesh.InsertV", art, kAlongI, v, newIndex);
}

AIErr DeleteGridLine(AIArtHandle art, AIReal u, AIReal v) {
    const char* fn = "Mesh.DeleteGridLine";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    // removeGridLine receives both coordinates; its refusal becomes kBadParameterErr.
    return removeGridLine(*m, double(u), double(v)) ? kNoErr : kBadParameterErr;
}

// iLines picks the u positions, otherwise the v positions, and n must be an index into that
// vector.
AIErr linePosition(const char* fn, AIArtHandle art, bool iLines, ai::int32 n, AIReal* out) {
    if (ASErr e = gate(fn)) return e;
    if (!out) return kBadParameterErr;
    Mesh* m = nullptr;
    if (ASErr e = checkMesh(fn, art, m)) return e;
    const std::vector<double>& pos = iLines ? m->u : m->v;
    if (n < 0 || size_t(n) >= pos.size()) return kBadParameterErr;
    *out = toReal(pos[size_t(n)]);
    return kNoErr;
}

// GetU reads u positions and GetV reads v positions, both through the same checks.
AIErr GetU(AIArtHandle art, ai::int32 n, AIReal* u) { return linePosition("Mesh.GetU", art, true, n, u); }
AIErr GetV(AIArtHandle art, ai::int32 n, AIReal* v) { return linePosition("Mesh.GetV", art, false, n, v); }

// ---- Mesh Selection ----------------------------------------------------------
AIErr SelectionRelease(AIMeshSelection selection) {
    const char* fn = "MeshSelection.Release";
    if (ASErr e = gate(fn)) return e;
    // Passing releasing as true lets a selection of disposed art still be released.
    if (ASErr e = lookup(fn, selection, true, "selection")) return e;
    giveBack(handles().selections, selection, "selection");
    return kNoErr;
}

// The mesh a selection looks at, or null when it has no grid.
const Mesh* gridOf(const _AIMeshSelection* s) {
    // A mesh art before InitCartesian gives null here, so the queries below answer without
    // touching vertex counts.
    const Mesh* m = s->art->mesh.get();
    return m && hasGrid(*m) ? m : nullptr;
}

AIBoolean SelectionIsEmpty(AIMeshSelection selection) {
    const char* fn = "MeshSelection.IsEmpty";
    if (gate(fn)) return 0;
    if (lookup(fn, selection, false, "selection")) return 0;
    const Mesh* m = gridOf(selection);
    // With no grid nothing is selected, so a selection of a gridless art is empty. The counts come
    // from the mesh, not from the selection.
    return !m || m->selectedVertices == 0;
}

AIBoolean SelectionIsFull(AIMeshSelection selection) {
    const char* fn = "MeshSelection.IsFull";
    if (gate(fn)) return 0;
    if (lookup(fn, selection, false, "selection")) return 0;
    const Mesh* m = gridOf(selection);
    // With no grid, IsFull is false, so a gridless art is empty but never full. Full means every
    // live vertex is selected.
    return m && m->selectedVertices == m->liveVertices;
}

// The vertex of an iterator on the selection's mesh.
ASErr selectionVertex(const char* fn, AIMeshSelection selection, AIMeshVertexIterator vertex, Mesh*& m,
                      VertexId& x) {
    if (ASErr e = lookup(fn, selection, false, "selection")) return e;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    // A vertex iterator of another art is refused with kBadParameterErr, after both handles pass
    // their own checks.
    return vertex->art == selection->art ? kNoErr : kBadParameterErr;
}

AIBoolean SelectionContainsVertex(AIMeshSelection selection, AIMeshVertexIterator vertex) {
    const char* fn = "MeshSelection.ContainsVertex";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (selectionVertex(fn, selection, vertex, m, x)) return 0;
    return m->verts[size_t(x)].selected;
}

AIErr SelectionSelectVertex(AIMeshSelection selection, AIMeshVertexIterator vertex, AIBoolean select) {
    const char* fn = "MeshSelection.SelectVertex";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = selectionVertex(fn, selection, vertex, m, x)) return e;
    setVertexSelected(*m, x, select != 0);
    // Selecting a vertex also marks its art as selected. Deselecting leaves the art's flag as it
    // is, even when no vertex stays selected.
    if (select) selection->art->selected = true;
    return kNoErr;
}

// ---- Mesh Vertex -------------------------------------------------------------
AIErr VertexRelease(AIMeshVertexIterator vertex) {
    const char* fn = "MeshVertex.Release";
    if (ASErr e = gate(fn)) return e;
    // Passing releasing as true lets iterators of disposed art still be released.
    if (ASErr e = lookup(fn, vertex, true, "vertex iterator")) return e;
    giveBack(handles().vertices, vertex, "iterator");
    return kNoErr;
}

AIErr VertexCopy(AIMeshVertexIterator vertex, AIMeshVertexIterator* clone) {
    const char* fn = "MeshVertex.Copy";
    if (ASErr e = gate(fn)) return e;
    if (!clone) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    *clone = newVertexIt(vertex->art, x);
    return kNoErr;
}

AIBoolean VertexIsEqual(AIMeshVertexIterator a, AIMeshVertexIterator b) {
    const char* fn = "MeshVertex.IsEqual";
    if (gate(fn)) return 0;
    Mesh *ma = nullptr, *mb = nullptr;
    VertexId xa = kNone, xb = kNone;
    // Both iterators must stand on live vertices of their current grids. Any failure, including a
    // released handle, answers false.
    if (currentVertex(fn, a, ma, xa) || currentVertex(fn, b, mb, xb)) return 0;
    // Both must share the mesh object and the id, so iterators on different arts are never equal.
    return ma == mb && xa == xb;
}

AIBoolean VertexAtEnd(AIMeshVertexIterator vertex) {
    const char* fn = "MeshVertex.AtEnd";
    if (gate(fn)) return 1;  // a failed question never keeps a walk going
    if (lookup(fn, vertex, false, "vertex iterator")) return 1;
    if (vertex->atEnd) return 1;
    const Mesh* m = vertex->art->mesh.get();
    // Only the end and a grid replacement count. An iterator whose vertex was joined away is not
    // at end, so a walk goes on and VertexNext moves on from it.
    return !m || m->epoch != vertex->epoch;  // a new grid ends an old walk
}

AIErr VertexNext(AIMeshVertexIterator vertex) {
    const char* fn = "MeshVertex.Next";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = lookup(fn, vertex, false, "vertex iterator")) return e;
    if (vertex->atEnd) return kIterationEndErr;
    const Mesh* m = vertex->art->mesh.get();
    if (!m || m->epoch != vertex->epoch) return kBadParameterErr;
    const VertexId next = nextVertex(*m, vertex->id);  // also from a vertex joined away
    // Reaching the end is not an error here; the next call to Next returns kIterationEndErr.
    if (next == kNone) vertex->atEnd = true;
    else vertex->id = next;
    return kNoErr;
}

// Shared by NextI and NextJ: it follows the vertex's segment in direction d to that segment's b
// vertex. When there is no such segment, the iterator stays where it was and atEnd is not set, so
// the iterator stays usable.
AIErr vertexStep(const char* fn, AIMeshVertexIterator vertex, Dir d) {
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    const SegmentId s = m->verts[size_t(x)].seg[size_t(d)];
    if (s == kNone) return kIterationEndErr;  // the end of the line, or not on such a line
    vertex->id = m->segs[size_t(s)].b;
    return kNoErr;
}

AIErr VertexNextI(AIMeshVertexIterator vertex) { return vertexStep("MeshVertex.NextI", vertex, kIPlus); }
AIErr VertexNextJ(AIMeshVertexIterator vertex) { return vertexStep("MeshVertex.NextJ", vertex, kJPlus); }

ai::int32 VertexCountSegments(AIMeshVertexIterator vertex) {
    const char* fn = "MeshVertex.CountSegments";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (currentVertex(fn, vertex, m, x)) return 0;
    // The count comes from the vertex's own record of which directions hold a segment.
    return segmentCount(m->verts[size_t(x)]);
}

AIBoolean VertexIsNode(AIMeshVertexIterator vertex) {
    const char* fn = "MeshVertex.IsNode";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (currentVertex(fn, vertex, m, x)) return 0;
    return m->verts[size_t(x)].node;
}

ai::int32 VertexGetSegmentIndex(AIMeshVertexIterator vertex, AIMeshAxis axis, AIMeshAxisSense sense) {
    const char* fn = "MeshVertex.GetSegmentIndex";
    if (gate(fn)) return -1;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (currentVertex(fn, vertex, m, x)) return -1;
    // Axis and sense are checked only after the iterator. An unknown value of either gives -1, the
    // same as a failed lookup.
    if ((axis != kAIMeshIAxis && axis != kAIMeshJAxis) ||
        (sense != kAIMeshAxisIncreasing && sense != kAIMeshAxisDecreasing))
        return -1;
    const GridAxis along = axis == kAIMeshIAxis ? kAlongI : kAlongJ;
    // The pair becomes one direction: for example, the J axis with decreasing sense becomes
    // dirOf(kAlongJ, false). segmentIndex then gives that direction's index k at this vertex.
    return segmentIndex(m->verts[size_t(x)], dirOf(along, sense == kAIMeshAxisIncreasing));
}

// The direction of a vertex's segment k.
ASErr vertexSegment(const char* fn, AIMeshVertexIterator vertex, ai::int32 k, Mesh*& m, VertexId& x, Dir& d) {
    // k is the segment's index at this vertex. segmentDir turns it into a direction, and a k it
    // refuses becomes kBadParameterErr.
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    return segmentDir(m->verts[size_t(x)], k, d) ? kNoErr : kBadParameterErr;
}

AIErr VertexGetSegment(AIMeshVertexIterator vertex, ai::int32 k, AIMeshSegmentIterator* segment) {
    const char* fn = "MeshVertex.GetSegment";
    if (ASErr e = gate(fn)) return e;
    if (!segment) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    Dir d = kIMinus;
    if (ASErr e = vertexSegment(fn, vertex, k, m, x, d)) return e;
    const SegmentId s = m->verts[size_t(x)].seg[size_t(d)];
    *segment = newSegmentIt(vertex->art, s, m->segs[size_t(s)].b == x);
    return kNoErr;
}

AIErr VertexGetPoint(AIMeshVertexIterator vertex, AIRealPoint* point) {
    const char* fn = "MeshVertex.GetPoint";
    if (ASErr e = gate(fn)) return e;
    if (!point) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    *point = toAI(m->verts[size_t(x)].p);
    return kNoErr;
}

AIErr VertexSetPoint(AIMeshVertexIterator vertex, const AIRealPoint* point) {
    const char* fn = "MeshVertex.SetPoint";
    if (ASErr e = gate(fn)) return e;
    // The point is checked before the iterator, so a non-finite point gets kBadParameterErr
    // whatever state the iterator is in.
    if (!point || !finite(*point)) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    setVertexPoint(*m, x, fromAI(*point));
    return kNoErr;
}

AIErr VertexGetColor(AIMeshVertexIterator vertex, HostColor* color) {
    const char* fn = "MeshVertex.GetColor";
    if (ASErr e = gate(fn)) return e;
    if (!color) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    *color = toAI(m->verts[size_t(x)].color);
    return kNoErr;
}

AIErr VertexSetColor(AIMeshVertexIterator vertex, const HostColor* color) {
    const char* fn = "MeshVertex.SetColor";
    if (ASErr e = gate(fn)) return e;
    // The kind and every component are checked before the vertex is reached, so a bad colour
    // leaves the vertex unchanged.
    if (!color || !validColorKind(color->kind)) return kBadParameterErr;
    for (AIReal c : color->c)
        if (!std::isfinite(double(c))) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    m->verts[size_t(x)].color = fromAI(*color);
    return kNoErr;
}

AIErr VertexGetOpacity(AIMeshVertexIterator vertex, AIReal* opacity) {
    const char* fn = "MeshVertex.GetOpacity";
    if (ASErr e = gate(fn)) return e;
    if (!opacity) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    *opacity = toReal(m->verts[size_t(x)].opacity);
    return kNoErr;
}

AIErr VertexSetOpacity(AIMeshVertexIterator vertex, AIReal opacity) {
    const char* fn = "MeshVertex.SetOpacity";
    if (ASErr e = gate(fn)) return e;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. 0 and 1 themselves are accepted.
    if (!(opacity >= 0 && opacity <= 1)) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    m->verts[size_t(x)].opacity = double(opacity);
    return kNoErr;
}

AIErr VertexGetTangent(AIMeshVertexIterator vertex, ai::int32 k, AIRealPoint* point) {
    const char* fn = "MeshVertex.GetTangent";
    if (ASErr e = gate(fn)) return e;
    if (!point) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    Dir d = kIMinus;
    if (ASErr e = vertexSegment(fn, vertex, k, m, x, d)) return e;
    *point = toAI(handle(*m, x, d));
    return kNoErr;
}

AIErr VertexSetTangent(AIMeshVertexIterator vertex, ai::int32 k, const AIRealPoint* point) {
    const char* fn = "MeshVertex.SetTangent";
    if (ASErr e = gate(fn)) return e;
    if (!point || !finite(*point)) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    Dir d = kIMinus;
    if (ASErr e = vertexSegment(fn, vertex, k, m, x, d)) return e;
    setHandle(*m, x, d, fromAI(*point));
    return kNoErr;
}

AIBoolean VertexGetSmooth(AIMeshVertexIterator vertex, ai::int32 k) {
    const char* fn = "MeshVertex.GetSmooth";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    VertexId x = kNone;
    Dir d = kIMinus;
    if (vertexSegment(fn, vertex, k, m, x, d)) return 0;
    // The vertex keeps one smooth flag per direction, and k selects which one.
    return m->verts[size_t(x)].smooth[size_t(d)];
}

AIErr VertexSetSmooth(AIMeshVertexIterator vertex, ai::int32 k, AIBoolean smooth) {
    const char* fn = "MeshVertex.SetSmooth";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    VertexId x = kNone;
    Dir d = kIMinus;
    if (ASErr e = vertexSegment(fn, vertex, k, m, x, d)) return e;
    // Any nonzero AIBoolean counts as true.
    m->verts[size_t(x)].smooth[size_t(d)] = smooth != 0;
    return kNoErr;
}

AIErr VertexGetUV(AIMeshVertexIterator vertex, AIReal* u, AIReal* v) {
    const char* fn = "MeshVertex.GetUV";
    if (ASErr e = gate(fn)) return e;
    if (!u || !v) return kBadParameterErr;
    Mesh* m = nullptr;
    VertexId x = kNone;
    // Both outputs are written only after the iterator's checks pass.
    if (ASErr e = currentVertex(fn, vertex, m, x)) return e;
    *u = toReal(m->verts[size_t(x)].u);
    *v = toReal(m->verts[size_t(x)].v);
    return kNoErr;
}

// ---- Mesh Segment ------------------------------------------------------------
AIErr SegmentRelease(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.Release";
    if (ASErr e = gate(fn)) return e;
    // Passing releasing as true lets iterators of disposed art still be released.
    if (ASErr e = lookup(fn, segment, true, "segment iterator")) return e;
    giveBack(handles().segments, segment, "iterator");
    return kNoErr;
}

AIErr SegmentCopy(AIMeshSegmentIterator segment, AIMeshSegmentIterator* clone) {
    const char* fn = "MeshSegment.Copy";
    if (ASErr e = gate(fn)) return e;
    if (!clone) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    *clone = newSegmentIt(segment->art, segment->id, segment->reversed);
    return kNoErr;
}

AIBoolean SegmentAtEnd(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.AtEnd";
    if (gate(fn)) return 1;  // a failed question never keeps a walk going
    if (lookup(fn, segment, false, "segment iterator")) return 1;
    if (segment->atEnd) return 1;
    const Mesh* m = segment->art->mesh.get();
    // As for vertices, only the end and a grid replacement count, so a split or merged segment
    // does not end the walk.
    return !m || m->epoch != segment->epoch;
}

// Where a stepped iterator starts from: its own segment, or the one that took
// it over; false when its segment went with a removed line or a new grid.
bool liveSegment(const _AIMeshSegmentIterator* it, const Mesh*& m, SegmentId& s) {
    m = it->art->mesh.get();
    if (!m || m->epoch != it->epoch) return false;
    s = it->id;
    // Each merged-away segment names the one that took it over. For example, if segment 5 was
    // merged into 2 and 2 is alive, stepping from an iterator on 5 starts at 2. A chain that
    // reaches kNone means the segment is gone.
    while (!m->segs[size_t(s)].alive) {
        s = m->segs[size_t(s)].mergedInto;
        if (s == kNone) return false;
    }
    return true;
}

AIErr SegmentNext(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.Next";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = lookup(fn, segment, false, "segment iterator")) return e;
    if (segment->atEnd) return kIterationEndErr;
    const Mesh* m = nullptr;
    SegmentId s = kNone;
    // Stepping accepts a segment changed since the iterator last looked, unlike onSegment, so a
    // walk survives splits and joins made along the way.
    if (!liveSegment(segment, m, s)) return kBadParameterErr;
    const SegmentId next = nextSegment(*m, s);
    if (next == kNone) {
        segment->atEnd = true;
        return kNoErr;
    }
    segment->id = next;
    // The new segment is always read forwards, and its version is taken now so later calls on it
    // pass onSegment.
    segment->reversed = false;
    segment->version = m->segs[size_t(next)].version;
    return kNoErr;
}

// Unlike SegmentNext, reaching the end of an axis leaves atEnd unset and the iterator on its last
// segment.
AIErr SegmentNextOnAxis(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.NextOnAxis";
    if (ASErr e = gate(fn)) return e;
    if (ASErr e = lookup(fn, segment, false, "segment iterator")) return e;
    if (segment->atEnd) return kIterationEndErr;
    const Mesh* m = nullptr;
    SegmentId s = kNone;
    if (!liveSegment(segment, m, s)) return kBadParameterErr;
    const MeshSegment& seg = m->segs[size_t(s)];
    // The vertex the iterator points toward: b when read forwards, a when reversed.
    const VertexId end = segment->reversed ? seg.a : seg.b;
    // At that vertex this picks the segment that continues in the same direction along the same
    // axis. The orientation is kept, so a reversed iterator keeps walking backwards.
    const SegmentId next = m->verts[size_t(end)].seg[size_t(dirOf(seg.along, !segment->reversed))];
    if (next == kNone) return kIterationEndErr;  // the end of the line
    segment->id = next;
    segment->version = m->segs[size_t(next)].version;
    return kNoErr;
}

AIErr SegmentReverse(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.Reverse";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // Only the orientation flips; the segment and its version stay.
    segment->reversed = !segment->reversed;
    return kNoErr;
}

ai::int32 SegmentCountKnots(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.CountKnots";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (currentSegment(fn, segment, m, s)) return 0;
    return knotCount(*s);
}

AIErr SegmentInsertKnots(AIMeshSegmentIterator segment, ai::int32 at, ai::int32 count) {
    const char* fn = "MeshSegment.InsertKnots";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // A segment of more points than a path can hold is refused.
    if (count > 0 && double(s->pts.size()) + 3.0 * count > 3.0 * 32767 + 1) return kBadParameterErr;
    // The limit above is 3 × 32767 + 1 = 98302 points. A segment of 4 points may gain 32766 knots
    // (4 + 98298 = 98302) but not 32767. A count of zero or less skips that test and goes straight
    // to insertKnots. at is counted from the iterator's start through startOf.
    return insertKnots(*m, segment->id, startOf(segment, *s), at, count) ? kNoErr : kBadParameterErr;
}

AIErr SegmentDeleteKnots(AIMeshSegmentIterator segment, ai::int32 at, ai::int32 count) {
    const char* fn = "MeshSegment.DeleteKnots";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // at is counted from the iterator's start, so the same call on a reversed iterator counts from
    // the segment's b.
    return deleteKnots(*m, segment->id, startOf(segment, *s), at, count) ? kNoErr : kBadParameterErr;
}

ai::int32 SegmentCountPoints(AIMeshSegmentIterator segment) {
    const char* fn = "MeshSegment.CountPoints";
    if (gate(fn)) return 0;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (currentSegment(fn, segment, m, s)) return 0;
    return ai::int32(s->pts.size());
}

AIErr SegmentGetPoints(AIMeshSegmentIterator segment, ai::int32 n, AIRealPoint* point) {
    const char* fn = "MeshSegment.GetPoints";
    if (ASErr e = gate(fn)) return e;
    if (!point) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    if (n < 0 || size_t(n) >= s->pts.size()) return kBadParameterErr;
    *point = toAI(s->pts[size_t(orientedIndex(*s, startOf(segment, *s), n))]);
    return kNoErr;
}

AIErr SegmentSetPoints(AIMeshSegmentIterator segment, ai::int32 n, const AIRealPoint* point) {
    const char* fn = "MeshSegment.SetPoints";
    if (ASErr e = gate(fn)) return e;
    if (!point || !finite(*point)) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // Range checking is left to setSegmentPoint, and its refusal becomes kBadParameterErr.
    return setSegmentPoint(*m, segment->id, startOf(segment, *s), n, fromAI(*point)) ? kNoErr : kBadParameterErr;
}

// start picks the iterator's start vertex, otherwise farEnd of it. Both follow the orientation, so
// for a reversed iterator GetStart gives the segment's b.
AIErr segmentVertex(const char* fn, AIMeshSegmentIterator segment, bool start, AIMeshVertexIterator* vertex) {
    if (ASErr e = gate(fn)) return e;
    if (!vertex) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    const VertexId from = startOf(segment, *s);
    *vertex = newVertexIt(segment->art, start ? from : farEnd(*s, from));
    return kNoErr;
}

AIErr SegmentGetStart(AIMeshSegmentIterator segment, AIMeshVertexIterator* vertex) {
    return segmentVertex("MeshSegment.GetStart", segment, true, vertex);
}

AIErr SegmentGetEnd(AIMeshSegmentIterator segment, AIMeshVertexIterator* vertex) {
    return segmentVertex("MeshSegment.GetEnd", segment, false, vertex);
}

AIErr SegmentSplit(AIMeshSegmentIterator segment, ai::int32 knot) {
    const char* fn = "MeshSegment.Split";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // The iterator keeps its id. Refreshing the version keeps it usable, since onSegment refuses
    // any iterator whose version differs from its segment's.
    if (splitSegment(*m, segment->id, startOf(segment, *s), knot) == kNone) return kBadParameterErr;
    segment->version = m->segs[size_t(segment->id)].version;  // it holds the first part
    return kNoErr;
}

AIErr SegmentJoin(AIMeshSegmentIterator segment, ai::int32* knot) {
    const char* fn = "MeshSegment.Join";
    if (ASErr e = gate(fn)) return e;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    int at = 0;
    // at is written to knot only on success; knot may be null.
    if (!joinSegment(*m, segment->id, startOf(segment, *s), &at)) return kBadParameterErr;
    segment->version = m->segs[size_t(segment->id)].version;  // it holds the merged segment
    if (knot) *knot = at;
    return kNoErr;
}

AIErr SegmentGetStartControl(AIMeshSegmentIterator segment, AIRealPoint* control) {
    const char* fn = "MeshSegment.GetStartControl";
    if (ASErr e = gate(fn)) return e;
    if (!control) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    *control = toAI(s->pts[size_t(orientedIndex(*s, startOf(segment, *s), 1))]);
    return kNoErr;
}

AIErr SegmentSetStartControl(AIMeshSegmentIterator segment, const AIRealPoint* start, const AIRealPoint* control) {
    const char* fn = "MeshSegment.SetStartControl";
    if (ASErr e = gate(fn)) return e;
    if (!start || !control || !finite(*control)) return kBadParameterErr;
    Mesh* m = nullptr;
    MeshSegment* s = nullptr;
    if (ASErr e = currentSegment(fn, segment, m, s)) return e;
    // Only control is written, as point 1 counted from the iterator's start.
    setSegmentPoint(*m, segment->id, startOf(segment, *s), 1, fromAI(*control));
    return kNoErr;
}

// ---- Mesh Hit and Mesh Patch -------------------------------------------------
AIErr GetHitData(void*, void*) {
    if (ASErr e = gate("MeshHit.GetHitData")) return e;
    return kBadParameterErr;  // the host never hands out hit data
}

AIErr PatchRelease(AIMeshPatchIterator patch) {
    const char* fn = "MeshPatch.Release";
    if (ASErr e = gate(fn)) return e;
    // Null is kBadParameterErr; any other value is reported as misuse.
    if (!patch) return kBadParameterErr;
    return misuse(fn, "unknown patch iterator");  // the host never hands one out
}

}  // namespace

// Positional aggregate initialisation: each entry fills the suite member at the same position, so
// this order must follow the suite's declaration. The same holds for the tables below.
const AIMeshSuite kMeshSuite = {
    InitCartesian, GetSize,   GetSelection, GetNode,   GetStartVertex,
    GetStartSegment, FindUV,  EvalPoint,    EvalColor, EvalOpacity,
    InsertU,       InsertV,   DeleteGridLine, GetU,    GetV,
};

// Release comes first, as in the other iterator suites.
const AIMeshSelectionSuite kMeshSelectionSuite = {
    SelectionRelease, SelectionIsEmpty, SelectionIsFull, SelectionContainsVertex, SelectionSelectVertex,
};

const AIMeshVertexIteratorSuite kMeshVertexSuite = {
    VertexRelease,    VertexCopy,       VertexIsEqual,         VertexAtEnd,      VertexNext,
    VertexNextI,      VertexNextJ,      VertexCountSegments,   VertexIsNode,     VertexGetSegmentIndex,
    VertexGetSegment, VertexGetPoint,   VertexSetPoint,        VertexGetColor,   VertexSetColor,
    VertexGetOpacity, VertexSetOpacity, VertexGetTangent,      VertexSetTangent, VertexGetSmooth,
    VertexSetSmooth,  VertexGetUV,
};

const AIMeshSegmentIteratorSuite kMeshSegmentSuite = {
    SegmentRelease,     SegmentCopy,        SegmentAtEnd,     SegmentNext,      SegmentNextOnAxis,
    SegmentReverse,     SegmentCountKnots,  SegmentInsertKnots, SegmentDeleteKnots, SegmentCountPoints,
    SegmentGetPoints,   SegmentSetPoints,   SegmentGetStart,  SegmentGetEnd,    SegmentSplit,
    SegmentJoin,        SegmentGetStartControl, SegmentSetStartControl,
};

// Both are filled so that the plug-in can acquire them, but their functions only refuse.
const AIMeshHitSuite kMeshHitSuite = {GetHitData};
const AIMeshPatchIteratorSuite kMeshPatchSuite = {PatchRelease};

}  // namespace qxh
