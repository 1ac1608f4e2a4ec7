// The (u, v) search keeps an index of cell bounds between calls: after any
// edit of the mesh's shape it must answer exactly as a search with a freshly
// made index does, and a copy of the mesh must not lend the copy's edits to
// the original.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/io/DocumentIO.h"
#include "host/mesh/MeshEval.h"
#include "mesh_fixture.h"

namespace {

using qxh::Mesh;
using qxh::Pt;

struct UVIndexTest : meshtest::MeshTest {
    // A 3 x 2 grid of 30 x 20 cells with a vertex between nodes and knots.
    ArtObject* load() {
        auto error = qxh::loadDocumentText(
            R"({"layers": [{"children": [{"type": "mesh", "id": "m", "grid": {"I": 3, "J": 2, "origin": [0, 0],
                "cell": [30, 20], "chains": [{"from": [1, 1], "to": [2, 1], "vertices": [{"at": 0.5}],
                "knots": [1, 2]}, {"from": [0, 0], "to": [0, 1], "knots": [2]}]}}]}]})");
        EXPECT_FALSE(error) << *error;
        return qxh::findArtById("m");
    }

    // What the search answers at points over and around the mesh.
    static std::vector<std::optional<std::pair<double, double>>> answers(const Mesh& m) {
        std::vector<std::optional<std::pair<double, double>>> out;
        for (int a = -2; a <= 34; ++a)
            for (int b = -2; b <= 25; ++b) {
                double u = 0, v = 0;
                if (qxh::findUV(m, Pt{a * 3.0 + 0.5, b * 2.0 + 0.25}, u, v)) out.emplace_back(std::make_pair(u, v));
                else out.emplace_back();
            }
        return out;
    }

    // The same search with an index made now.
    static std::vector<std::optional<std::pair<double, double>>> fresh(const Mesh& m) {
        std::unique_ptr<Mesh> copy = qxh::copyMesh(m);
        copy->uvIndex.reset();
        return answers(*copy);
    }
};

TEST_F(UVIndexTest, EveryEditOfTheShapeIsSeenByTheNextSearch) {
    using namespace qxh;
    const struct {
        const char* what;
        std::function<void(Mesh&)> edit;
    } edits[] = {
        {"vertex moved", [](Mesh& m) { setVertexPoint(m, nodeAt(m, 1, 1), Pt{70, 38}); }},
        {"handle", [](Mesh& m) { setHandle(m, nodeAt(m, 3, 0), kJPlus, Pt{120, 4}); }},
        {"segment point",
         [](Mesh& m) {
             const SegmentId s = m.verts[size_t(nodeAt(m, 2, 0))].seg[kIPlus];
             setSegmentPoint(m, s, nodeAt(m, 2, 0), 2, Pt{80, -30});
         }},
        {"knots deleted",
         [](Mesh& m) {
             const VertexId a = nodeAt(m, 0, 0);
             setHandle(m, a, kJPlus, Pt{-25, 5});
             deleteKnots(m, m.verts[size_t(a)].seg[kJPlus], a, 0, 2);
         }},
        {"knots inserted, split and joined",
         [](Mesh& m) {
             const VertexId a = nodeAt(m, 2, 2);
             setHandle(m, a, kIMinus, Pt{50, 50});
             const SegmentId s = m.verts[size_t(a)].seg[kIMinus];
             insertKnots(m, s, a, 0, 1);
             splitSegment(m, s, a, 0);
             int knot = 0;
             joinSegment(m, s, a, &knot);
         }},
        {"I line inserted", [](Mesh& m) { insertGridLine(m, kAlongJ, 1.5, nullptr); }},
        {"J line removed after a move",
         [](Mesh& m) {
             setVertexPoint(m, nodeAt(m, 3, 1), Pt{110, 20});
             removeGridLine(m, 1.5, 1);
         }},
        {"new grid", [](Mesh& m) { makeGrid(m, 5, 4); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        ArtObject* art = load();
        Mesh& m = *art->mesh;
        const auto before = answers(m);  // makes the index
        ASSERT_TRUE(m.uvIndex);
        e.edit(m);
        EXPECT_EQ(answers(m), fresh(m));
        EXPECT_NE(answers(m), before) << "the edit changed nothing the search sees";
    }
}

TEST_F(UVIndexTest, ACopyAndItsOriginalKeepTheirOwnShapes) {
    ArtObject* art = load();
    const auto original = answers(*art->mesh);
    std::unique_ptr<Mesh> copy = qxh::copyMesh(*art->mesh);  // shares the index
    qxh::setVertexPoint(*copy, qxh::nodeAt(*copy, 0, 0), Pt{-40, -40});
    EXPECT_EQ(answers(*art->mesh), original);
    EXPECT_EQ(answers(*copy), fresh(*copy));
    EXPECT_NE(answers(*copy), original);
}

// Through the suites: moving a node and asking again finds the moved cell.
TEST_F(UVIndexTest, TheSuitesSearchTheMovedMesh) {
    ArtObject* art = grid(2, 2);
    AIReal u = -1, v = -1;
    EXPECT_FALSE(mesh->FindUV(art, doctest::P(2.5, 2.5), &u, &v));
    meshtest::VIt corner = node(art, 2, 2);
    const AIRealPoint far = doctest::P(3, 3);
    ASSERT_EQ(vx->SetPoint(corner, &far), kNoErr);
    EXPECT_TRUE(mesh->FindUV(art, doctest::P(2.5, 2.5), &u, &v));
    EXPECT_GT(u, 0.5);
    EXPECT_GT(v, 0.5);
}

}  // namespace

namespace {

// Evaluations after a search reuse its cell: they still see every later
// colour, and the cell that a grid line moved.
TEST_F(UVIndexTest, EvaluationsAfterASearchSeeLaterEdits) {
    ArtObject* art = load();
    Mesh& m = *art->mesh;
    double u = 0, v = 0;
    ASSERT_TRUE(qxh::findUV(m, Pt{45, 30}, u, v));  // cell (1, 1)
    qxh::Color red;
    red.kind = kHostThreeColor;
    red.c = {1, 0, 0, 0};
    m.verts[size_t(qxh::nodeAt(m, 1, 1))].color = red;  // a colour: the index stays
    ASSERT_TRUE(m.uvIndex);
    qxh::Color c;
    ASSERT_TRUE(qxh::evalColor(m, m.u[1], m.v[1], c));
    EXPECT_EQ(c, red);
    qxh::insertGridLine(m, qxh::kAlongJ, 1.5, nullptr);  // cell (1, 1) is now half as wide
    Pt p;
    ASSERT_TRUE(qxh::evalPoint(m, m.u[2], m.v[1], p));
    EXPECT_TRUE(meshtest::near(p, Pt{45, 20}, 1e-9));
    std::unique_ptr<Mesh> copy = qxh::copyMesh(m);
    copy->uvIndex.reset();
    for (double a : {0.1, 0.4, 0.6, 0.9}) {
        Pt p1, p2;
        ASSERT_TRUE(qxh::evalPoint(m, a, 0.7, p1));
        ASSERT_TRUE(qxh::evalPoint(*copy, a, 0.7, p2));
        EXPECT_EQ(p1, p2) << a;
    }
}

}  // namespace
