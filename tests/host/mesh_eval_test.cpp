// Evaluation through the mesh suite: every vertex is found at its own (u, v),
// straight cells are bilinear, the search for (u, v) inverts evaluation, and
// colours mix across kinds and clamp as the host's colour rules say.
#include <cstring>

#include "host/io/DocumentIO.h"
#include "host/mesh/MeshEval.h"
#include "mesh_fixture.h"

namespace {

using meshtest::kTol;
using meshtest::near;
using meshtest::VIt;
using qxh::Pt;

// Fixture helpers that load a one-mesh document and evaluate it through the mesh suite. Each
// evaluation checks for kNoErr and tags a failure with the (u, v) it asked for.
struct MeshEval : meshtest::MeshTest {
    // The mesh of a one-mesh document (its id "m").
    ArtObject* load(const std::string& grid) {
        // The grid text is spliced as-is into a document with one layer and one mesh child, so
        // `grid` must be a complete JSON object.
        auto error = qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "mesh", "id": "m", "grid": )" + grid +
                                           "}]}]}");
        EXPECT_FALSE(error) << *error;
        return qxh::findArtById("m");
    }

    Pt evalPoint(ArtObject* m, double u, double v) {
        // The parameters pass through qxh::toReal, so in a float build the suite sees (u, v)
        // already rounded to host reals.
        AIRealPoint p{};
        EXPECT_EQ(mesh->EvalPoint(m, qxh::toReal(u), qxh::toReal(v), &p), kNoErr) << u << ", " << v;
        return meshtest::pt(p);
    }
    HostColor evalColor(ArtObject* m, double u, double v) {
        HostColor c{};
        EXPECT_EQ(mesh->EvalColor(m, qxh::toReal(u), qxh::toReal(v), &c), kNoErr) << u << ", " << v;
        return c;
    }
    double evalOpacity(ArtObject* m, double u, double v) {
        // Starting at -1 means an out that the call never wrote shows up as a clearly wrong
        // opacity.
        AIReal o = -1;
        EXPECT_EQ(mesh->EvalOpacity(m, qxh::toReal(u), qxh::toReal(v), &o), kNoErr) << u << ", " << v;
        return double(o);
    }
};

// A 3 x 2 grid with colours of every kind, opacities, a vertex between nodes,
// knots, and curved lines: the left I line bends, a J line swings.
const char* const kCurvedGrid = R"({"I": 3, "J": 2, "origin": [0, 0], "cell": [30, 20],
    "nodes": [{"node": [0, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}},
              {"node": [1, 0], "color": {"kind": "cmyk", "values": [0.2, 0.9, 0, 0.1]}, "opacity": 0.25},
              {"node": [3, 0], "color": {"kind": "gray", "values": [0.7]}},
              {"node": [1, 1], "p": [33, 24], "color": {"kind": "gray", "values": [1]}},
              {"node": [2, 2], "color": {"kind": "rgb", "values": [0, 0.5, 1]}, "opacity": 0}],
    "chains": [{"from": [0, 2], "to": [1, 2], "vertices": [{"at": 0.4, "color": {"kind": "rgb", "values": [1, 1, 0]}}]},
               {"from": [3, 0], "to": [3, 1], "knots": [2]},
               {"from": [1, 1], "to": [2, 1], "vertices": [{"at": 0.3}, {"at": 0.7, "opacity": 0.5}], "knots": [1, 0, 3]}]})";

// Bends the grid's lines by moving handles of the model.
void curve(qxh::Mesh& m) {
    using namespace qxh;
    // Moving handles of nodes (1,0), (1,1), (0,1) and (2,2) off their straight places bends the
    // lines that pass through those nodes. Every test that calls this evaluates curved cells, not
    // bilinear ones.
    setHandle(m, nodeAt(m, 1, 0), kJPlus, Pt{38, 2});
    setHandle(m, nodeAt(m, 1, 1), kJMinus, Pt{24, 18});
    setHandle(m, nodeAt(m, 1, 1), kIPlus, Pt{43, 30});
    setHandle(m, nodeAt(m, 0, 1), kIPlus, Pt{12, 14});
    setHandle(m, nodeAt(m, 2, 2), kJMinus, Pt{66, 30});
}

TEST_F(MeshEval, EveryVertexIsFoundAtItsOwnUV) {
    std::vector<ArtObject*> meshes;
    meshes.push_back(load(kCurvedGrid));
    // The model is curved directly, before duplicating, so the second mesh inherits the bends.
    curve(*meshes.back()->mesh);
    // A mesh whose removed line left its nodes between nodes.
    meshes.push_back(qxh::duplicateArt(meshes.back()));
    // The copy is placed in the document before its grid line is removed.
    ASSERT_TRUE(qxh::placeArt(meshes.back(), kPlaceAboveAll, nullptr));
    // Removing the line at 0.5 is what leaves vertices of the copy at parameters between the
    // remaining lines.
    ASSERT_TRUE(qxh::removeGridLine(*meshes.back()->mesh, 1, 0.5));
    for (ArtObject* m : meshes) {
        // Invariants are checked before walking, so a broken model fails here rather than as a
        // confusing mismatch below.
        ASSERT_TRUE(valid(m));
        VIt v(vx);
        ASSERT_EQ(mesh->GetStartVertex(m, v.out()), kNoErr);
        int seen = 0;
        for (; !vx->AtEnd(v); vx->Next(v), ++seen) {
            AIReal u = -1, w = -1, op = -1, evalOp = -1;
            AIRealPoint p{}, at{};
            HostColor c{}, evalC{};
            // The stored (u, v) is read into `u` and `w`, because `v` already names the iterator.
            ASSERT_EQ(vx->GetUV(v, &u, &w), kNoErr);
            ASSERT_EQ(vx->GetPoint(v, &p), kNoErr);
            ASSERT_EQ(vx->GetColor(v, &c), kNoErr);
            ASSERT_EQ(vx->GetOpacity(v, &op), kNoErr);
            ASSERT_EQ(mesh->EvalPoint(m, u, w, &at), kNoErr);
            ASSERT_EQ(mesh->EvalColor(m, u, w, &evalC), kNoErr);
            ASSERT_EQ(mesh->EvalOpacity(m, u, w, &evalOp), kNoErr);
            SCOPED_TRACE(::testing::Message() << "vertex " << seen << " at " << u << ", " << w);
            // Exact equality, not a tolerance: evaluating at a vertex's own parameters must give
            // back its stored point, colour and opacity bit for bit.
            EXPECT_EQ(at.h, p.h);
            EXPECT_EQ(at.v, p.v);
            EXPECT_EQ(evalC.kind, c.kind);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(evalC.c[k], c.c[k]) << k;
            EXPECT_EQ(evalOp, op);
        }
        // The walk must visit exactly the live vertices, no more and no fewer.
        EXPECT_EQ(seen, m->mesh->liveVertices);
    }
}

// The lattice of a cell, each side evaluated once per parameter, is the
// very points that evaluating each place alone gives: on the border (the
// vertices and knots' chains), inside, and a little outside the cell.
TEST_F(MeshEval, CellLatticeIsEachPointEvaluatedAlone) {
    ArtObject* art = load(kCurvedGrid);
    curve(*art->mesh);
    const qxh::Mesh& m = *art->mesh;
    // `t` includes -0.1 and 1.2, so the lattice also covers rows just outside the cell on both
    // sides.
    const std::vector<double> s = {0, 1.0 / 9, 0.25, 1.0 / 3, 0.5, 0.7, 8.0 / 9, 1}, t = {-0.1, 0, 0.3, 2.0 / 3, 1, 1.2};
    qxh::MeshCell cell;
    std::vector<Pt> lattice;
    for (int j = 0; j < m.J; ++j)
        for (int i = 0; i < m.I; ++i) {
            qxh::loadCell(m, i, j, cell);
            // The lattice is row-major with `t` outer. Eight `s` values and six `t` values give 48
            // points, and (s=0.25, t=0) sits at index 1*8+2 = 10.
            qxh::cellPoints(m, cell, s, t, lattice);
            ASSERT_EQ(lattice.size(), s.size() * t.size());
            for (size_t b = 0; b < t.size(); ++b)
                for (size_t a = 0; a < s.size(); ++a) {
                    const Pt alone = qxh::cellPoint(m, cell, s[a], t[b]), at = lattice[b * s.size() + a];
                    SCOPED_TRACE(::testing::Message() << "cell " << i << ", " << j << " at " << s[a] << ", " << t[b]);
                    // memcmp compares the raw bytes, so even a last-bit difference or a
                    // sign-of-zero difference between the two paths fails.
                    EXPECT_EQ(std::memcmp(&alone, &at, sizeof alone), 0) << at.h << ", " << at.v << " for "
                                                                         << alone.h << ", " << alone.v;
                }
        }
}

TEST_F(MeshEval, StraightCellsEvaluateBilinearly) {
    // Any four corners joined straight, handles at thirds.
    ArtObject* quad = load(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1, 1],
        "nodes": [{"node": [1, 0], "p": [10, 2]}, {"node": [1, 1], "p": [12, 9]}, {"node": [0, 1], "p": [-1, 8]}]})");
    // Node (0,0) is not given a position, so it stays at the origin, which matches c00.
    const Pt c00{0, 0}, c10{10, 2}, c01{-1, 8}, c11{12, 9};
    for (int a = 0; a <= 8; ++a)
        for (int b = 0; b <= 8; ++b) {
            const double s = a / 8.0, t = b / 8.0;
            // Worked example at s = t = 0.5: h = (0+10-1+12)/4 = 5.25 and v = (0+2+8+9)/4 = 4.75.
            const Pt want{(1 - s) * (1 - t) * c00.h + s * (1 - t) * c10.h + (1 - s) * t * c01.h + s * t * c11.h,
                          (1 - s) * (1 - t) * c00.v + s * (1 - t) * c10.v + (1 - s) * t * c01.v + s * t * c11.v};
            EXPECT_TRUE(near(evalPoint(quad, s, t), want, 16 * kTol)) << s << ", " << t;
        }
    // Lines at uneven positions: a straight grid stays linear in (u, v).
    ArtObject* uneven = load(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [8, 4]})");
    ai::int32 index = 0;
    // Inserting a line at u 0.25 and one at v 0.7 splits the single cell unevenly. Each call
    // reports the new line's index in `index`.
    ASSERT_EQ(mesh->InsertU(uneven, qxh::toReal(0.25), &index), kNoErr);
    ASSERT_EQ(mesh->InsertV(uneven, qxh::toReal(0.7), &index), kNoErr);
    // The expectation scales the host-real rounding of u and v, the same rounding the suite
    // applies. At (0.25, 0.7), on both inserted lines, the point must be (2, 2.8).
    for (double u : {0.0, 0.1, 0.25, 0.3, 0.6, 1.0})
        for (double v : {0.0, 0.35, 0.7, 0.71, 0.9, 1.0})
            EXPECT_TRUE(near(evalPoint(uneven, u, v), Pt{8 * double(qxh::toReal(u)), 4 * double(qxh::toReal(v))},
                             16 * kTol))
                << u << ", " << v;
}

TEST_F(MeshEval, FindUVInvertsEvalPoint) {
    ArtObject* m = load(kCurvedGrid);
    curve(*m->mesh);
    // A float build can only recover parameters to about single precision, hence the much looser
    // bound.
    const double uvTol = QX_REAL_IS_FLOAT ? 2e-5 : 1e-10;
    int found = 0;
    // A 13 by 9 sample of (u, v), edges and corners included, across the whole 3 x 2 grid.
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 8; ++b) {
            const double u = a / 12.0, v = b / 8.0;
            const Pt p = evalPoint(m, u, v);
            AIReal fu = -1, fv = -1;
            ASSERT_TRUE(mesh->FindUV(m, doctest::P(p.h, p.v), &fu, &fv)) << u << ", " << v;
            ++found;
            EXPECT_NEAR(fu, u, uvTol) << u << ", " << v;
            EXPECT_NEAR(fv, v, uvTol) << u << ", " << v;
            // The round-trip tolerance in double is 1e-9 scaled by 90, the width of three 30-unit
            // cells.
            EXPECT_TRUE(near(evalPoint(m, fu, fv), p, QX_REAL_IS_FLOAT ? 1e-4 : 1e-9 * 90)) << u << ", " << v;
        }
    // Every sample must have been found, 13 * 9 = 117 of them.
    EXPECT_EQ(found, 13 * 9);
    // Off the mesh: answers 0 and leaves the outs alone.
    for (const Pt& p : {Pt{-1, 10}, Pt{45, -3}, Pt{91, 20}, Pt{50, 41}, Pt{1e6, 1e6}}) {
        // Outs start at -7 so that any write on a refused point is detected.
        AIReal fu = -7, fv = -7;
        // The grid spans 90 by 40 from the origin, so each of these points lies past one of its
        // sides or far away.
        EXPECT_FALSE(mesh->FindUV(m, doctest::P(p.h, p.v), &fu, &fv)) << p.h << ", " << p.v;
        EXPECT_EQ(fu, -7);
        EXPECT_EQ(fv, -7);
    }
}

TEST_F(MeshEval, OutsideTheUnitSquareIsRefused) {
    ArtObject* m = load(R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1]})");
    Pt none{-5, -5};
    // NaN fails every comparison, so it is checked alongside values just past 0 and 1, in both the
    // u and the v slot.
    for (double u : {-0.01, 1.01, double(NAN)}) {
        EXPECT_FALSE(qxh::evalPoint(*m->mesh, u, 0.5, none));
        EXPECT_FALSE(qxh::evalPoint(*m->mesh, 0.5, u, none));
    }
    // `none` is unchanged after all six refusals, so a refused call writes nothing.
    EXPECT_EQ(none, (Pt{-5, -5}));
}

// Colours at a place of a 1 x 1 mesh whose corners are given.
struct Mixing {
    const char* what;
    // A JSON array of node entries. Corners that are not listed keep whatever colour the grid
    // gives them by default.
    const char* nodes;  // the short form's node changes
    double u, v;
    HostColor want;
};

// Each macro fills the kind and four components, with unused components zero so per-component
// comparison works.
#define RGB(r, g, b) HostColor{kHostThreeColor, {r, g, b, 0}}
#define GRAY(g) HostColor{kHostGrayColor, {g, 0, 0, 0}}
#define CMYK(c, m, y, k) HostColor{kHostFourColor, {c, m, y, k}}

const Mixing kMixings[] = {
    {"one kind mixes its own components", R"([{"node": [0, 0], "color": {"kind": "gray", "values": [0.2]}},
        {"node": [1, 0], "color": {"kind": "gray", "values": [0.4]}},
        {"node": [0, 1], "color": {"kind": "gray", "values": [0.6]}},
        {"node": [1, 1], "color": {"kind": "gray", "values": [0.8]}}])",
     0.5, 0.5, GRAY(0.5)},
    {"four-colour stays four-colour", R"([{"node": [0, 0], "color": {"kind": "cmyk", "values": [1, 0, 0, 0]}},
        {"node": [1, 0], "color": {"kind": "cmyk", "values": [0, 1, 0, 0]}},
        {"node": [0, 1], "color": {"kind": "cmyk", "values": [0, 0, 1, 0]}},
        {"node": [1, 1], "color": {"kind": "cmyk", "values": [0, 0, 0, 1]}}])",
     0.5, 0.5, CMYK(0.25, 0.25, 0.25, 0.25)},
    {"mixed kinds meet in three-colour", R"([{"node": [1, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}},
        {"node": [0, 1], "color": {"kind": "cmyk", "values": [0, 0.5, 0, 1]}},
        {"node": [1, 1], "color": {"kind": "rgb", "values": [0, 0, 1]}}])",
     0.5, 0.5, RGB(0.5, 0.25, 0.5)},
    {"a side mixes only its own vertices", R"([{"node": [1, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}},
        {"node": [0, 1], "color": {"kind": "cmyk", "values": [0, 0.5, 0, 1]}},
        {"node": [1, 1], "color": {"kind": "rgb", "values": [0, 0, 1]}}])",
     0.5, 0, RGB(1, 0.5, 0.5)},
    {"a side of one kind keeps it", R"([{"node": [0, 0], "color": {"kind": "gray", "values": [0.2]}},
        {"node": [0, 1], "color": {"kind": "gray", "values": [0.6]}},
        {"node": [1, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}},
        {"node": [1, 1], "color": {"kind": "rgb", "values": [0, 0, 1]}}])",
     0, 0.25, GRAY(0.3)},
    {"inks beyond 1 are clipped before mixing", R"([{"node": [0, 0], "color": {"kind": "cmyk", "values": [0.8, 0, 0.25, 0.5]}},
        {"node": [1, 0], "color": {"kind": "rgb", "values": [0, 0.5, 0.25]}},
        {"node": [0, 1], "color": {"kind": "rgb", "values": [0, 0.5, 0.25]}},
        {"node": [1, 1], "color": {"kind": "rgb", "values": [0, 0.5, 0.25]}}])",
     0.5, 0.5, RGB(0, 0.5, 0.25)},
};

TEST_F(MeshEval, ColoursMixByKindAtAPlace) {
    for (const Mixing& c : kMixings) {
        SCOPED_TRACE(c.what);
        ArtObject* m = load(std::string(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1, 1], "nodes": )") + c.nodes +
                            "}");
        ASSERT_NE(m, nullptr);
        const HostColor got = evalColor(m, c.u, c.v);
        EXPECT_EQ(got.kind, c.want.kind);
        // Components are compared with a tolerance, since mixing is arithmetic rather than a copy
        // of stored values.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.c[k], c.want.c[k], kTol) << k;
    }
}

TEST_F(MeshEval, BlendsBeyondTheirRangeAreClamped) {
    // Each side holds a vertex halfway; the blend at the centre adds the four
    // sides and takes the corners away: 2 x side - corner.
    auto cell = [&](double corner, double side) {
        // Corner colour and corner opacity share one value, so a single expected centre checks
        // both blends.
        const std::string c = "{\"kind\": \"gray\", \"values\": [" + std::to_string(corner) + "]}, \"opacity\": " +
                              std::to_string(corner);
        // The side entry is one vertex halfway along a chain, carrying the side value as both gray
        // and opacity.
        const std::string s = "{\"at\": 0.5, \"color\": {\"kind\": \"gray\", \"values\": [" + std::to_string(side) +
                              "]}, \"opacity\": " + std::to_string(side) + "}";
        std::string nodes, chains;
        for (const char* n : {"[0, 0]", "[1, 0]", "[0, 1]", "[1, 1]"})
            nodes += std::string(nodes.empty() ? "" : ", ") + "{\"node\": " + n + ", \"color\": " + c + "}";
        // All four sides of the cell get a chain, each holding the same halfway vertex.
        for (const char* ch : {"[0, 0], \"to\": [1, 0]", "[0, 1], \"to\": [1, 1]", "[0, 0], \"to\": [0, 1]",
                               "[1, 0], \"to\": [1, 1]"})
            chains += std::string(chains.empty() ? "" : ", ") + "{\"from\": " + ch + ", \"vertices\": [" + s + "]}";
        return load(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [4, 4], "nodes": [)" + nodes + "], \"chains\": [" +
                    chains + "]}");
    };
    // By 2 x side - corner: {0, 1} gives 2, clamped to 1; {1, 0} gives -1, clamped to 0; {0.25,
    // 0.5} gives 0.75, already in range.
    const struct {
        double corner, side, centre;
    } cases[] = {{0, 1, 1}, {1, 0, 0}, {0.25, 0.5, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.corner << " " << c.side);
        ArtObject* m = cell(c.corner, c.side);
        ASSERT_NE(m, nullptr);
        const HostColor got = evalColor(m, 0.5, 0.5);
        // Every colour in the cell is gray, so the blend must stay gray.
        EXPECT_EQ(got.kind, kHostGrayColor);
        EXPECT_NEAR(got.c[0], c.centre, kTol);
        // Opacity goes through the same blend and the same clamp as colour.
        EXPECT_NEAR(evalOpacity(m, 0.5, 0.5), c.centre, kTol);
    }
}

}  // namespace
