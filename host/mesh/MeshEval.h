// Evaluation of a mesh: point, colour and opacity at (u, v), and (u, v) of a
// document point. (u, v) are line positions in 0..1.
//
// A cell (i, j) is the Coons patch of its four boundary chains, each
// parameterised as the model's chains are (Mesh.h: linear between the
// chain's vertices, the pieces of a segment sharing its range evenly), so
// that evaluation and line insertion agree. Colours and opacities take the
// same blend, linear along each chain between its vertices, mixed by
// mixColors (Mesh.h) over the vertices that contribute.
//
// Values that arrive through the suites are host reals (floats in the CS6
// build); a parameter that rounds to the same host real as a stored line
// position or vertex parameter is taken as that one, so that a vertex's own
// (u, v) read back through the suites still finds the vertex exactly.
#pragma once

#include <vector>

#include "host/mesh/Mesh.h"

namespace qxh {

// Each answers false (writing nothing) when the mesh has no grid or (u, v)
// lies outside 0..1. At a vertex's own (u, v) they answer its position,
// colour and opacity exactly as stored.
struct MeshCell;
// `kept`, when given, keeps the cell each call loads for the next call that
// falls in it: for a caller that evaluates many points while the mesh does
// not change (a line insertion works out all of its points first), so that
// a cell's chains are walked once, not once per point.
bool evalPoint(const Mesh& m, double u, double v, Pt& out, MeshCell* kept = nullptr);
bool evalColor(const Mesh& m, double u, double v, Color& out, MeshCell* kept = nullptr);
bool evalOpacity(const Mesh& m, double u, double v, double& out, MeshCell* kept = nullptr);
// (u, v) of a point on the mesh; false (writing nothing) when it is not on it.
// Cells are tried row by row (j outer, i inner) where their curve bounds hold
// the point: Newton iteration from (1/2, 1/2), at most 50 steps, converged at
// a distance of 1e-9 x the mesh's larger side; local s and t must lie in
// [-1e-9, 1 + 1e-9]. The first cell that converges there wins. The cells'
// bounds and a grid of bins over the mesh are kept in m.uvIndex, made by the
// first search after any change of the mesh's shape, so that a search tries
// only the cells of the point's bin.
bool findUV(const Mesh& m, const Pt& p, double& u, double& v);

// ---- one cell, for many evaluations (pictures, the search) -------------------------
// One segment of a boundary chain and its vertices' parameters.
struct ChainPart {
    SegmentId seg = kNone;
    double xa = 0, xb = 0;  // line positions of the segment's start and end vertex
};

// The sides of a cell, each chain increasing along its line.
enum CellSide : int {
    kSideBottom = 0,  // J line j, from node (i, j) to (i + 1, j)
    kSideTop = 1,     // J line j + 1
    kSideLeft = 2,    // I line i, from node (i, j) to (i, j + 1)
    kSideRight = 3,   // I line i + 1
};

struct MeshCell {
    int i = 0, j = 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // the cell's line positions
    std::vector<ChainPart> side[4];         // by CellSide
    VertexId corner[4] = {kNone, kNone, kNone, kNone};  // nodes (i, j), (i+1, j), (i, j+1), (i+1, j+1)
    bool loaded = false;  // set by loadCell
};

// Loads cell (i, j) (0 <= i < I, 0 <= j < J) of a mesh with a grid.
void loadCell(const Mesh& m, int i, int j, MeshCell& cell);
// The patch at local (s, t); outside 0..1 the end pieces of the chains are
// continued (the search needs that). The partial derivatives are written
// when asked for.
Pt cellPoint(const Mesh& m, const MeshCell& cell, double s, double t, Pt* ds = nullptr, Pt* dt = nullptr);
// cellPoint at every (s[a], t[b]) into out[b * s.size() + a], each side's
// chain evaluated once per parameter rather than once per point.
void cellPoints(const Mesh& m, const MeshCell& cell, const std::vector<double>& s, const std::vector<double>& t,
                std::vector<Pt>& out);
Color cellColor(const Mesh& m, const MeshCell& cell, double s, double t);
double cellOpacity(const Mesh& m, const MeshCell& cell, double s, double t);
// Whether every side of the cell is one segment without knots: its patch is
// then the bicubic patch of those four segments, colours blending bilinearly.
bool plainCell(const Mesh& m, const MeshCell& cell);

}  // namespace qxh
