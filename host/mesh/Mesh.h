// The host's mesh model: grid lines, vertices, segments, selection and the
// edits the mesh suites make. Evaluation (Coons patches, (u, v) of a point) is
// in MeshEval.h.
//
// Topology. A mesh has I x J cells and (I + 1) x (J + 1) nodes (i, j). An "I
// grid line n" is the line of constant i = n, it runs along J; a "J grid line
// n" is the line of constant j = n, it runs along I. Between two neighbouring
// nodes of a line lies a chain of one or more segments; the vertices inside a
// chain ("between nodes") have exactly two segments, along their line.
//
// Storage. Vertices and segments live in flat stores indexed by id; an id
// stays valid (and is never reused) for the life of the mesh, so a vertex or
// segment that an edit removes is only flagged dead. A segment keeps up to
// four points (a segment without knots) inside its record, more on the heap.
// A node's indices are not stored: they follow from its (u, v) and the line
// positions, so inserting or removing a line touches the node table only,
// and there only that line's row or column (see Mesh::nodes).
// Every segment is stored
// in the increasing sense of its line: `a` is the start vertex, `b` the end
// one, pts[0] == a's position and pts.back() == b's. A vertex's handle in a
// direction is the stored point next to it in that direction's segment
// (pts[1] from a, pts[n - 2] from b): one point, never a copy.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "host/document/Document.h"

namespace qxh {

using VertexId = std::int32_t;
using SegmentId = std::int32_t;
constexpr std::int32_t kNone = -1;

// Directions from a vertex, in the order that numbers its segments (the
// missing ones left out): I-, J-, I+, J+.
enum Dir : int { kIMinus = 0, kJMinus = 1, kIPlus = 2, kJPlus = 3 };
// Which way a segment runs, or which family a grid line belongs to:
// a segment "along I" lies on a J grid line (constant j) and vice versa.
enum GridAxis : int { kAlongI = 0, kAlongJ = 1 };

inline Dir dirOf(GridAxis along, bool increasing) {
    return along == kAlongI ? (increasing ? kIPlus : kIMinus) : (increasing ? kJPlus : kJMinus);
}
inline GridAxis axisOf(Dir d) { return (d == kIMinus || d == kIPlus) ? kAlongI : kAlongJ; }
inline bool increasingDir(Dir d) { return d == kIPlus || d == kJPlus; }
inline Dir opposite(Dir d) { return Dir((int(d) + 2) % 4); }

// Where a vertex stands in the mesh-wide vertex walk: nodes row by row, then
// the vertices between nodes of J grid lines, then those of I grid lines. A
// node that a line removal leaves between nodes keeps group 0 (removals never
// reorder the walk). The walk is a linked list in key order; a new vertex
// finds its place from the last vertex of its own line and group, so no
// ordered index is kept.
enum WalkGroup : int { kWalkNodes = 0, kWalkOnJLines = 1, kWalkOnILines = 2 };

struct MeshVertex {
    Pt p;                           // position
    Color color;                    // gray 0 (white)
    double opacity = 1.0;
    double u = 0, v = 0;            // (u, v) in 0..1; a node's is (u[i], v[j])
    bool node = false;
    std::array<SegmentId, 4> seg{{kNone, kNone, kNone, kNone}};  // by Dir
    std::array<bool, 4> smooth{{false, false, false, false}};     // by Dir
    bool selected = false;
    bool alive = true;              // false once joined away or removed with its line
    int walkGroup = kWalkNodes;     // WalkGroup
    // Neighbours in the vertex walk. A dead vertex keeps the links it had when
    // it went, so that a walk standing on it can go on.
    VertexId walkPrev = kNone, walkNext = kNone;
};

using PointRun = boost::container::small_vector<Pt, 4>;

struct MeshSegment {
    VertexId a = kNone, b = kNone;  // start and end vertex, increasing along the line
    GridAxis along = kAlongI;
    PointRun pts;                   // 3m + 4 points from a to b (m knots)
    bool alive = true;              // false once merged into another segment
    SegmentId mergedInto = kNone;   // the segment that took it over (join)
    std::uint32_t version = 0;      // raised whenever a split or join reshapes it
};

inline int knotCount(const MeshSegment& s) { return (int(s.pts.size()) - 4) / 3; }

// The walk order's key: group, then the position along the ordering lines.
struct WalkKey {
    int group;
    double first, second;  // nodes and J-line vertices: (v, u); I-line vertices: (u, v)
    VertexId id;           // ties (never expected) keep creation order
    bool operator<(const WalkKey& o) const;
};

struct UVIndex;  // the (u, v) search's index (MeshEval.cpp)

struct Mesh {
    int I = 0, J = 0;                   // cells along I and J; 0 x 0 until a grid is made
    std::vector<double> u, v;           // positions of I lines 0..I and J lines 0..J
    std::vector<MeshVertex> verts;      // by VertexId
    std::vector<MeshSegment> segs;      // by SegmentId
    // The node table: node (i, j) at nodes[jSlot[j] * stride + iSlot[i]].
    // A line keeps its slot for life, so inserting or removing a line moves
    // the entries of one index and fills one column or row of the table,
    // never the whole table. A removed line's slot is taken by the next line
    // inserted along the same axis.
    std::vector<VertexId> nodes;
    std::vector<std::int32_t> iSlot, jSlot;    // by line number
    std::vector<std::int32_t> freeSlots[2];    // [0] of I lines, [1] of J lines
    size_t stride = 0;                         // I slots in a row of the table
    VertexId walkFirst = kNone, walkLast = kNone;  // ends of the vertex walk's links
    // The last vertex in the walk of each line's vertices between nodes:
    // [0] by J line (group kWalkOnJLines), [1] by I line; kNone for none.
    std::vector<VertexId> walkLineLast[2];
    int liveVertices = 0, selectedVertices = 0;
    std::uint32_t epoch = 0;            // raised when a new grid replaces the old one
    // Cell bounds for finding the (u, v) of a point, made by the first search
    // and dropped by every edit of the grid's shape (shapeChanged), so that a
    // search costs a cell, not the whole mesh. Copies share it until then.
    mutable std::shared_ptr<const UVIndex> uvIndex;
};

// Every edit that moves a point, reshapes a segment or changes the grid calls
// this.
inline void shapeChanged(Mesh& m) { m.uvIndex.reset(); }

// ---- access ------------------------------------------------------------------
inline bool hasGrid(const Mesh& m) { return m.I > 0 && m.J > 0; }
inline VertexId nodeAt(const Mesh& m, int i, int j) {
    return m.nodes[size_t(m.jSlot[size_t(j)]) * m.stride + size_t(m.iSlot[size_t(i)])];
}
inline VertexId& nodeRef(Mesh& m, int i, int j) {
    return m.nodes[size_t(m.jSlot[size_t(j)]) * m.stride + size_t(m.iSlot[size_t(i)])];
}
// A node table for I x J cells, every line in its own slot and no node set
// (for builders, who set each with nodeRef).
void newNodeTable(Mesh& m, int I, int J);
// The index of the line at position `at` (u of an I line, v of a J line), -1
// when no line stands there.
int lineIndex(const std::vector<double>& positions, double at);
// A node's (i, j), from its (u, v); false for a vertex between nodes.
bool nodeIndices(const Mesh& m, VertexId x, int& i, int& j);
// The segment's other vertex.
inline VertexId farEnd(const MeshSegment& s, VertexId from) { return from == s.a ? s.b : s.a; }
// The position of a vertex along a line running `along` (u for along I, v for along J).
inline double lineParam(const MeshVertex& x, GridAxis along) { return along == kAlongI ? x.u : x.v; }

// Segment numbering of a vertex: how many it has, the number of the segment in
// direction d (-1 when missing), and the direction of segment k (false when k
// is out of range).
int segmentCount(const MeshVertex& x);
int segmentIndex(const MeshVertex& x, Dir d);
bool segmentDir(const MeshVertex& x, int k, Dir& d);

// Index of a vertex's handle in its direction-d segment's points (1 or n - 2).
int handleIndex(const Mesh& m, VertexId x, Dir d);
Pt handle(const Mesh& m, VertexId x, Dir d);

// Point n of a segment counted from `from` (one of its vertices).
inline int orientedIndex(const MeshSegment& s, VertexId from, int n) {
    return from == s.a ? n : int(s.pts.size()) - 1 - n;
}

// ---- chains and walks ----------------------------------------------------------
// The segments from node k to node k + 1 of a line, increasing: along I on J
// line `line` (nodes (k, line) .. (k + 1, line)), along J on I line `line`.
void chainSegments(const Mesh& m, GridAxis along, int line, int k, std::vector<SegmentId>& out);

// A place on a chain by parameter x (a line position between the chain's end
// nodes). The parameter runs linearly between the chain's vertices, and the
// m + 1 pieces of a segment share its range evenly.
struct ChainSpot {
    SegmentId seg = kNone;
    int piece = 0;     // 0..m of that segment, increasing
    double t = 0;      // within the piece, 0..1
    double share = 0;  // within the segment, 0..1
};
ChainSpot locateOnChain(const Mesh& m, GridAxis along, int line, int k, double x);
Pt chainPoint(const Mesh& m, GridAxis along, int line, int k, double x);
// Colour and opacity along a chain: linear between its vertices.
Color chainColor(const Mesh& m, GridAxis along, int line, int k, double x);
double chainOpacity(const Mesh& m, GridAxis along, int line, int k, double x);

// The mesh-wide vertex walk. nextVertex of a dead vertex is the live vertex
// that followed it; kNone at the end.
VertexId firstVertex(const Mesh& m);
VertexId nextVertex(const Mesh& m, VertexId x);
// The mesh-wide segment walk: along I for j = 0..J, then along J for i = 0..I,
// each line in increasing order. nextSegment of a merged segment steps from
// the segment it went into; kNone at the end.
SegmentId firstSegment(const Mesh& m);
SegmentId nextSegment(const Mesh& m, SegmentId s);

// ---- numbers -------------------------------------------------------------------
Pt cubicPoint(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double t);
// Parameters in (0, 1) where one coordinate of a cubic turns (the roots of its
// derivative), written from ts[n] on, n counting them: two at the most.
void cubicTurns(double q0, double q1, double q2, double q3, double* ts, int& n);
// Bounds of curves, empty (l > r) until a point goes in.
struct CurveBox {
    double l = std::numeric_limits<double>::infinity(), r = -std::numeric_limits<double>::infinity();
    double b = std::numeric_limits<double>::infinity(), t = -std::numeric_limits<double>::infinity();
    void add(const Pt& p) {
        l = std::min(l, p.h);
        r = std::max(r, p.h);
        b = std::min(b, p.v);
        t = std::max(t, p.v);
    }
    void add(const CurveBox& o) {
        l = std::min(l, o.l);
        r = std::max(r, o.r);
        b = std::min(b, o.b);
        t = std::max(t, o.t);
    }
    bool holds(const Pt& p, double tol) const {
        return p.h >= l - tol && p.h <= r + tol && p.v >= b - tol && p.v <= t + tol;
    }
};
// Widens the box to hold a segment's whole curve: the ends of its pieces and
// where they turn.
void addSegmentBounds(CurveBox& box, const MeshSegment& s);
// The three-colour form of a colour, as the host converts (gray g -> 1 - g
// in each; four-colour -> 1 - min(1, ink + k)), components not clamped.
void threeColor(const Color& c, double rgb[3]);
// Mix of colours with weights: components when every colour has the same
// kind, else all converted to three-colour first; clamped to 0..1.
Color mixColors(const Color* colors, const double* weights, int n);
inline double clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

// ---- edits -----------------------------------------------------------------------
// Each answers false and changes nothing when it refuses. `from` orients a
// segment: the vertex the caller counts from (knots, points, parts).

// Replaces whatever grid there was by a fresh I x J one (I, J >= 1).
bool makeGrid(Mesh& m, int I, int J);
bool setVertexPoint(Mesh& m, VertexId x, const Pt& p);  // the vertex only; handles stay
bool setHandle(Mesh& m, VertexId x, Dir d, const Pt& h);
// Point n counted from `from`; n = 0 or the last moves that vertex only.
bool setSegmentPoint(Mesh& m, SegmentId s, VertexId from, int n, const Pt& p);
void setVertexSelected(Mesh& m, VertexId x, bool on);
// n knots at piece `at` (0..m) at t = i/(n+1); count 0 is a no-op.
bool insertKnots(Mesh& m, SegmentId s, VertexId from, int at, int count);
// Knots at..at+count-1 go; the piece left gets controls at thirds of its chord.
bool deleteKnots(Mesh& m, SegmentId s, VertexId from, int at, int count);
// Knot k becomes a vertex between nodes; *first is the part next to `from`
// (it keeps the id s), *second the other; answers the new vertex.
VertexId splitSegment(Mesh& m, SegmentId s, VertexId from, int knot, SegmentId* second = nullptr);
// Joins s with the segment beyond its far end (which must be a vertex between
// nodes): s keeps its id and takes the other over; *knot is the new knot's
// number counted from `from`.
bool joinSegment(Mesh& m, SegmentId s, VertexId from, int* knot);
// Inserts a grid line running along `runsAlong` at index-space x = k + f
// (0 <= k < cells, 0 < f < 1): kAlongJ gives an I grid line (InsertU),
// kAlongI a J grid line (InsertV). *newIndex = k + 1.
bool insertGridLine(Mesh& m, GridAxis runsAlong, double x, int* newIndex);
// Removes the grid line through (u, v) in index space: integer u in 1..I-1
// with a non-integer v in (0, J) removes I line u, and the other way round.
bool removeGridLine(Mesh& m, double u, double v);

// Rebuilds the walk links from the live vertices' walk groups and (u, v):
// for builders (file readers) that set walkGroup themselves. Vertices made
// in walk order cost no sorting.
void rebuildWalk(Mesh& m);

// Every invariant of the model; false with the first broken one in *why.
bool checkMeshInvariants(const Mesh& m, std::string* why);

// ---- the document's hooks ---------------------------------------------------------
// Selects or deselects every vertex (the art-level flag is the caller's).
void selectAllVertices(Mesh& m, bool on);
// Tight curve box of the mesh's segments; false while there is nothing to bound.
bool meshBounds(const Mesh& m, double& left, double& top, double& right, double& bottom);

}  // namespace qxh
