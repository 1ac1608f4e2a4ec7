// Meshes in the document file: the short form that fixtures are written in,
// the full form the writer uses, exact round trips of edited grids, refusals
// that name their place, and the dump.
#include <cmath>
#include <cstring>
#include <functional>

#include "docio_support.h"
#include "host/mesh/Mesh.h"

using namespace docio;
using nlohmann::json;

namespace {

// A document whose only art is a mesh (id "m") with this grid.
std::string oneMesh(const std::string& grid) {
    // Splices the grid text unchanged into a one-layer document whose only child is a mesh with id
    // "m". The grid therefore has to be well-formed JSON, even in the refusal cases, so that every
    // error found lies inside the grid and its place starts with /layers/0/children/0/grid.
    return R"({"layers": [{"children": [{"type": "mesh", "id": "m", "grid": )" + grid + "}]}]}";
}

// Test fixture whose helpers read a grid, check a mesh and write it back; each test starts from
// what DocIOTest sets up.
struct MeshFile : DocIOTest {
    // Each call reads a whole new document, so the mesh it returns belongs to that document. A
    // test that loads again, as the dump-difference test does, edits a fresh grid every time.
    static qxh::Mesh& load(const std::string& grid) {
        auto error = qxh::loadDocumentText(oneMesh(grid));
        // The message is streamed only when the check fails, so *error is dereferenced only when
        // the read gave an error.
        EXPECT_FALSE(error) << *error;
        ArtObject* m = qxh::findArtById("m");
        EXPECT_TRUE(m && m->mesh);
        return *m->mesh;
    }
    // Wraps checkMeshInvariants in an AssertionResult, so that a failed EXPECT_TRUE(valid(m))
    // prints the reason the check gave.
    static ::testing::AssertionResult valid(const qxh::Mesh& m) {
        std::string why;
        if (qxh::checkMeshInvariants(m, &why)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }
    // nodeAt gives the vertex id of grid node (i, j); the id is used directly as an index into
    // verts.
    static const qxh::MeshVertex& node(const qxh::Mesh& m, int i, int j) {
        return m.verts[size_t(qxh::nodeAt(m, i, j))];
    }
    // Writes the document, reads it back and checks that nothing changed:
    // the dump (every property, walk order included), and the text on a
    // second write.
    static void roundTrip() {
        // Both are taken before the reload replaces the document, so they describe what was
        // written and not what was read back.
        const std::string dump = qxh::dumpDocument(), text = qxh::saveDocumentText();
        auto error = qxh::loadDocumentText(text);
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(qxh::dumpDocument(), dump);
        // Writing again must give the same text, so the written form is stable after one pass
        // through the reader.
        EXPECT_EQ(qxh::saveDocumentText(), text);
        // The reader must also rebuild meshes whose invariants hold, not just ones that dump the
        // same.
        qxh::forEachArt([](ArtObject* a) {
            if (a->mesh) {
                EXPECT_TRUE(valid(*a->mesh));
            }
        });
    }
};

// The point a third of the way from a to b. For example, a = (0, 0) and b = (3, 0) give (1, 0). A
// straight segment has its handles at third(start, end) and third(end, start).
qxh::Pt third(const qxh::Pt& a, const qxh::Pt& b) { return {(2 * a.h + b.h) / 3, (2 * a.v + b.v) / 3}; }

// ---- the short form ------------------------------------------------------------------

TEST_F(MeshFile, ShortFormDescribesAFixtureInAFewLines) {
    // A 4 x 4 grid from origin (10, 20) with 5 x 5 cells. Node (2, 3) sits at (10 + 2·5, 20 + 3·5)
    // = (20, 35). The 5 · 5 = 25 nodes plus one vertex on a chain give 26 live vertices.
    qxh::Mesh& m = load(R"({"I": 4, "J": 4, "origin": [10, 20], "cell": [5, 5],
        "nodes": [{"node": [1, 1], "selected": true}, {"node": [3, 2], "selected": true}],
        "chains": [{"from": [1, 2], "to": [2, 2], "vertices": [{"at": 0.5}]}]})");
    ASSERT_TRUE(valid(m));
    EXPECT_EQ(m.I, 4);
    EXPECT_EQ(m.J, 4);
    EXPECT_EQ(m.u, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(m.liveVertices, 26);
    EXPECT_EQ(m.selectedVertices, 2);
    EXPECT_TRUE(node(m, 1, 1).selected && node(m, 3, 2).selected);
    EXPECT_EQ(node(m, 2, 3).p, (qxh::Pt{20, 35}));
    // The vertex halfway between nodes (1, 2) and (2, 2), last in the walk.
    qxh::VertexId last = qxh::firstVertex(m);
    // Follows nextVertex from the first vertex until kNone and keeps the last id visited.
    for (qxh::VertexId x = last; x != qxh::kNone; x = qxh::nextVertex(m, x)) last = x;
    const qxh::MeshVertex& x = m.verts[size_t(last)];
    EXPECT_FALSE(x.node);
    EXPECT_EQ(x.p, (qxh::Pt{17.5, 30}));
    EXPECT_EQ(x.u, 0.375);
    EXPECT_EQ(x.v, 0.5);
    EXPECT_FALSE(x.selected);
    // Every segment straight, handles at thirds.
    for (qxh::SegmentId s = qxh::firstSegment(m); s != qxh::kNone; s = qxh::nextSegment(m, s)) {
        const auto& p = m.segs[size_t(s)].pts;
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[1], third(p[0], p[3]));
        EXPECT_EQ(p[2], third(p[3], p[0]));
    }
}

// The short form with origin (0, 0), unit cells and no changes must dump exactly like the grid
// makeGrid builds on a mesh art that has no grid.
TEST_F(MeshFile, ShortFormWithoutChangesIsAFreshGrid) {
    load(R"({"I": 3, "J": 2, "origin": [0, 0], "cell": [1, 1]})");
    const std::string fromFile = qxh::dumpDocument();
    // A mesh art read without a grid; it is given a new, empty Mesh and makeGrid fills it.
    ASSERT_FALSE(qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "mesh", "id": "m"}]}]})"));
    ArtObject* art = qxh::findArtById("m");
    art->mesh.reset(new qxh::Mesh());
    ASSERT_TRUE(qxh::makeGrid(*art->mesh, 3, 2));
    EXPECT_EQ(qxh::dumpDocument(), fromFile);
}

TEST_F(MeshFile, ShortFormVerticesAndKnotsSitOnTheStraightChain) {
    // Node (1, 0) is moved to (12, 0), so shares along the chain are measured on the line from (0,
    // 0) to (12, 0). The share 0.25 gives (3, 0) and the share 0.5 gives (6, 0). Two vertices
    // split the chain into three segments, and the knot counts give one count per segment.
    qxh::Mesh& m = load(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [8, 4],
        "nodes": [{"node": [0, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}, "opacity": 0.2},
                  {"node": [1, 0], "color": {"kind": "gray", "values": [1]}, "p": [12, 0]}],
        "chains": [{"from": [0, 0], "to": [1, 0], "knots": [2, 0, 0],
                    "vertices": [{"at": 0.25}, {"at": 0.5, "color": {"kind": "gray", "values": [0.5]}, "opacity": 0,
                                                "selected": true}]}]})");
    ASSERT_TRUE(valid(m));
    std::vector<qxh::SegmentId> segs;
    // Fills segs with the chain's segments from its first node on; the test reads segs[0].b and
    // segs[1].b as the two new vertices in order.
    qxh::chainSegments(m, qxh::kAlongI, 0, 0, segs);
    ASSERT_EQ(segs.size(), 3u);
    // As a split would make it: colour and opacity mixed from the nodes.
    const qxh::MeshVertex& a = m.verts[size_t(m.segs[size_t(segs[0])].b)];
    EXPECT_EQ(a.p, (qxh::Pt{3, 0}));
    EXPECT_EQ(a.u, 0.25);
    // Mixed at share 0.25 from the two node colours. Opacity is mixed the same way: 0.2 · 0.75 + 1
    // · 0.25 = 0.4.
    EXPECT_EQ(a.color, rgb(0.75, 0, 0));
    EXPECT_DOUBLE_EQ(a.opacity, 0.4);
    EXPECT_FALSE(a.selected);
    const qxh::MeshVertex& b = m.verts[size_t(m.segs[size_t(segs[1])].b)];
    EXPECT_EQ(b.p, (qxh::Pt{6, 0}));
    EXPECT_EQ(b.color, gray(0.5));
    EXPECT_EQ(b.opacity, 0);
    EXPECT_TRUE(b.selected);
    // Two knots: three even pieces with handles at their thirds.
    const auto& p = m.segs[size_t(segs[0])].pts;
    // Two knots cut the first segment, from (0, 0) to (3, 0), into three pieces of length 1. Each
    // piece adds three points to the first point: 1 + 3 · 3 = 10.
    ASSERT_EQ(p.size(), 10u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[size_t(3 * k + 3)].h, p[size_t(3 * k)].h + 1) << k;
        EXPECT_EQ(p[size_t(3 * k + 1)], third(p[size_t(3 * k)], p[size_t(3 * k + 3)])) << k;
        EXPECT_EQ(p[size_t(3 * k + 2)], third(p[size_t(3 * k + 3)], p[size_t(3 * k)])) << k;
    }
    EXPECT_EQ(m.segs[size_t(segs[2])].pts.size(), 4u);
}

// ---- the full form ---------------------------------------------------------------------

// Each is in the written form, so writing what was read gives it back.
const char* const kWrittenGrids[] = {
    R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1]}, {"p": [1, 1]}],
        "jLines": [[{"segments": [{"points": [[0.25, 0], [0.75, 0]]}]}], [{"segments": [{"points": [[0, 1], [1, 1]]}]}]],
        "iLines": [[{"segments": [{"points": [[-1, 0.5], [1, 0.5]]}]}], [{"segments": [{"points": [[1, 0], [1, 1]]}]}]]})",
    R"({"I": 2, "J": 1, "u": [0, 0.25, 1],
        "nodes": [{"p": [0, 0], "selected": true}, {"p": [2, 0], "color": {"kind": "cmyk", "values": [0, 0.5, 1, 0.25]}},
                  {"p": [8, 0], "opacity": 0.5},
                  {"p": [0, 4], "color": {"kind": "gray", "values": [0.5, 0.25, 0, 0]}}, {"p": [2, 4], "opacity": 0},
                  {"p": [8, 4], "color": {"kind": "rgb", "values": [0, 1, 0.5]}, "selected": true}],
        "jLines": [
          [{"segments": [{"points": [[0.5, 0], [1, 0], [1.5, 0.5], [2, 0], [1.5, 0]], "smooth": [true, false]}]},
           {"segments": [{"points": [[3, 0], [4, 0]]}, {"points": [[6, 0], [7, 0]], "smooth": [false, true]}],
            "vertices": [{"p": [5, 0.5], "uv": [0.5, 0], "color": {"kind": "rgb", "values": [1, 0, 0]}, "opacity": 0.25,
                          "selected": true, "formerNode": true}]}],
          [{"segments": [{"points": [[1, 4], [1, 4]]}]}, {"segments": [{"points": [[4, 4], [6, 4]]}]}]],
        "iLines": [[{"segments": [{"points": [[0, 1], [0, 3]]}]}],
                   [{"segments": [{"points": [[2, 1], [2, 1.5]]}, {"points": [[2, 2.5], [2, 3]]}],
                     "vertices": [{"p": [2.5, 2], "uv": [0.25, 0.5]}]}],
                   [{"segments": [{"points": [[8, 1], [8, 3]]}]}]]})",
};

// Each fixture is wrapped with "version": 1 so that the whole text can be compared with what
// saveDocument returns.
TEST_F(MeshFile, WrittenGridsReadBackAsTheyStand) {
    for (const char* grid : kWrittenGrids) {
        SCOPED_TRACE(grid);
        const std::string text = R"({"version": 1, "layers": [{"children": [{"type": "mesh", "grid": )" +
                                 std::string(grid) + "}]}]}";
        auto error = qxh::loadDocumentText(text);
        ASSERT_FALSE(error) << *error;
        // Compared as parsed JSON values, so the written object must hold exactly the same members
        // and values, whatever order the text gives them in.
        EXPECT_EQ(qxh::saveDocument(), json::parse(text));
        roundTrip();
    }
}

// Builds a grid by editing in the host, not from the file, so that handles, knots, split vertices,
// inserted and removed lines and colours all go through the writer.
TEST_F(MeshFile, EditedGridsRoundTripExactly) {
    // Every kind of change the model knows, made to grids in the document.
    using namespace qxh;
    ArtObject* plain = add(kMeshArt, layer(), "plain");
    plain->mesh.reset(new Mesh());
    ASSERT_TRUE(makeGrid(*plain->mesh, 3, 3));
    // The copy is edited while the plain original stays beside it, so the document holds a mesh in
    // both the edited and the unedited state.
    ArtObject* edited = duplicateArt(plain);
    ASSERT_TRUE(placeArt(edited, kPlaceInsideOnBottom, layer()));
    edited->selected = true;
    Mesh& m = *edited->mesh;
    m.verts[size_t(nodeAt(m, 0, 0))].color = rgb(0.1, 0.2, 0.3);
    m.verts[size_t(nodeAt(m, 1, 0))].color = cmyk(0.3, 0, 1, 0.7);
    m.verts[size_t(nodeAt(m, 2, 1))].color = gray(0.3);
    // A gray uses only its first component, yet the round trip must still keep this value exactly.
    m.verts[size_t(nodeAt(m, 2, 1))].color.c[2] = 0.125;  // kept, though a gray does not use it
    m.verts[size_t(nodeAt(m, 3, 3))].opacity = 0.3;
    setHandle(m, nodeAt(m, 1, 1), kIPlus, Pt{1.6, 1.4});
    setHandle(m, nodeAt(m, 1, 1), kJMinus, Pt{0.9, 0.5});
    setVertexPoint(m, nodeAt(m, 2, 2), Pt{2.1, 1.9});
    m.verts[size_t(nodeAt(m, 1, 2))].smooth[kJPlus] = true;
    ASSERT_TRUE(insertKnots(m, m.verts[size_t(nodeAt(m, 0, 1))].seg[kIPlus], nodeAt(m, 0, 1), 0, 3));
    const SegmentId up = m.verts[size_t(nodeAt(m, 2, 0))].seg[kJPlus];
    ASSERT_TRUE(insertKnots(m, up, nodeAt(m, 2, 0), 0, 2));
    // splitSegment returns the new vertex between nodes, or kNone when it cannot split.
    VertexId between = splitSegment(m, up, nodeAt(m, 2, 0), 1);
    ASSERT_NE(between, kNone);
    setVertexSelected(m, between, true);
    setVertexSelected(m, nodeAt(m, 3, 0), true);
    int index = 0;
    ASSERT_TRUE(insertGridLine(m, kAlongJ, 1.3, &index));
    ASSERT_TRUE(insertGridLine(m, kAlongI, 0.7, &index));
    // The nodes of the removed grid line stay as vertices between nodes. They still walk with the
    // nodes, and the counting loop below finds them by their walk group.
    ASSERT_TRUE(removeGridLine(m, 2, 1.5));  // its nodes stay between nodes, walking with the nodes
    ASSERT_TRUE(valid(m));
    // Vertices between nodes on both kinds of line, some of them former nodes.
    int formerNodes = 0, between1 = 0;
    // Counts live vertices that are not nodes. Former nodes are those still in the node walk
    // group. There must be more such vertices than former nodes, so a split vertex is among them.
    for (const MeshVertex& x : m.verts) {
        if (!x.alive || x.node) continue;
        ++between1;
        if (x.walkGroup == kWalkNodes) ++formerNodes;
    }
    EXPECT_GT(formerNodes, 0);
    EXPECT_GT(between1, formerNodes);
    roundTrip();
}

TEST_F(MeshFile, ShortFormIsWrittenInTheFullForm) {
    load(R"({"I": 2, "J": 2, "origin": [1, 2], "cell": [3, 4], "nodes": [{"node": [1, 1], "p": [4.5, 6.5]}],
             "chains": [{"from": [0, 1], "to": [0, 2], "vertices": [{"at": 0.5, "selected": true}], "knots": [1, 0]}]})");
    json written = qxh::saveDocument();
    const json& grid = written["layers"][0]["children"][0]["grid"];
    EXPECT_FALSE(grid.contains("origin"));
    EXPECT_EQ(grid["nodes"].size(), 9u);
    EXPECT_EQ(grid["iLines"][0][1]["vertices"][0]["selected"], true);
    roundTrip();
}

// ---- refusals -------------------------------------------------------------------------

struct BadGrid {
    // The grid text handed to oneMesh.
    const char* grid;
    // Only a prefix of the error is compared, so any detail after it is not checked.
    const char* error;  // after "/layers/0/children/0/grid"
};

// The four nodes of a 1 x 1 grid, listed row by row.
#define NODES4 R"("nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1]}, {"p": [1, 1]}])"
// One chain made of one straight segment. Its points list only the two handles, because the ends
// are the chain's nodes.
#define CHAIN R"([{"segments": [{"points": [[0, 0], [0, 0]]}]}])"
#define LINES R"("jLines": [)" CHAIN ", " CHAIN R"(], "iLines": [)" CHAIN ", " CHAIN "]"

// The full-form points count is 3m + 2 for m knots: two handles per piece, plus one knot between
// pieces. Five points therefore mean one knot. The short-form cell limit refuses 2048 · 1024 =
// 2097152 cells.
const BadGrid kBadGrids[] = {
    // the full form
    {"[]", ": expected an object"},
    {R"({"I": 1, "J": 1})", ": missing member \"nodes\""},
    {R"({"I": 0, "J": 1, "nodes": []})", "/I: 0 is outside 1.."},
    {R"({"I": 1, "J": 1.5, "nodes": []})", "/J: expected an integer"},
    {R"({"I": 1, "J": 1, "K": 1, "nodes": []})", "/K: unknown member \"K\" for a grid"},
    {R"({"I": 1, "J": 1, "nodes": []})", "/nodes: expected 4 nodes, row by row"},
    {R"({"I": 2, "J": 1, "u": [0, 1.5, 1], "nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [2, 0]}, {"p": [0, 1]},
        {"p": [1, 1]}, {"p": [2, 1]}]})",
     "/u/2: line positions must increase (1 after 1.5)"},
    {R"({"I": 1, "J": 1, "v": [0.5, 1], )" NODES4 "}", "/v/0: the first line position must be 0"},
    {R"({"I": 1, "J": 1, "u": [0, 1, 2], )" NODES4 "}", "/u: expected 2 line positions"},
    {R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0], "uv": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1]}, {"p": [1, 1]}]})",
     "/nodes/0/uv: unknown member \"uv\" for a node"},
    {R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0]}, {"p": [1, 0], "color": {"kind": "rgb", "values": [2, 0, 0]}},
        {"p": [0, 1]}, {"p": [1, 1]}]})",
     "/nodes/1/color/values/0: 2 is outside 0..1"},
    {R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1], "opacity": -1}, {"p": [1, 1]}]})",
     "/nodes/2/opacity: -1 is outside 0..1"},
    {R"({"I": 1, "J": 1, "nodes": [{"p": [0, 0]}, {"p": [1, 0]}, {"p": [0, 1]}, {}]})",
     "/nodes/3: missing member \"p\""},
    {R"({"I": 1, "J": 1, )" NODES4 "}", ": missing member \"jLines\""},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [)" CHAIN "]}", "/jLines: expected 2 J lines, each an array of 1 chains"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [[], )" CHAIN "]}", "/jLines/0: expected an array of 1 chains"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [[{"segments": []}], )" CHAIN "]}",
     "/jLines/0/0/segments: expected an array of one or more segments"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [[{"segments": [{"points": [[0, 0], [0, 0], [0, 0]]}]}], )" CHAIN "]}",
     "/jLines/0/0/segments/0/points: expected 3m + 2 points"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [)" CHAIN
     R"(, [{"segments": [{"points": [[0, 0], [0, 0]]}, {"points": [[0, 0], [0, 0]]}]}]]})",
     "/jLines/1/0: missing member \"vertices\""},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [)" CHAIN
     R"(, [{"segments": [{"points": [[0, 0], [0, 0]]}, {"points": [[0, 0], [0, 0]]}],
           "vertices": [{"p": [0.5, 1], "uv": [0.5, 0.5]}]}]]})",
     "/jLines/1/0/vertices/0/uv/1: a vertex on J line 1 has v = 1"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [)" CHAIN ", " CHAIN R"(], "iLines": [)" CHAIN
     R"(, [{"segments": [{"points": [[0, 0], [0, 0]]}, {"points": [[0, 0], [0, 0]]}, {"points": [[0, 0], [0, 0]]}],
           "vertices": [{"p": [1, 0.5], "uv": [1, 0.5]}, {"p": [1, 0.6], "uv": [1, 0.5]}]}]]})",
     "/iLines/1/0/vertices/1/uv/1: v must increase along the chain, strictly between 0.5 and 1"},
    {R"({"I": 1, "J": 1, )" NODES4 R"(, "jLines": [)" CHAIN ", " CHAIN R"(], "iLines": [)" CHAIN
     R"(, [{"segments": [{"points": [[0, 0], [0, 0]], "smooth": [true]}]}]]})",
     "/iLines/1/0/segments/0/smooth: expected [start, end] booleans"},
    {R"({"I": 1, "J": 1, )" NODES4 ", " LINES R"(, "cel": [1, 1]})", "/cel: unknown member \"cel\" for a grid"},
    // the short form
    {R"({"I": 2, "J": 2, "origin": [0, 0]})", ": missing member \"cell\""},
    {R"({"I": 2, "J": 2, "cell": [1, 1], "u": [0, 0.5, 1]})", "/u: unknown member \"u\" for a short-form grid"},
    {R"({"I": 2048, "J": 1024, "origin": [0, 0], "cell": [1, 1]})", ": a short-form grid has at most 1048576 cells"},
    {R"({"I": 4, "J": 1, "origin": [0, 0], "cell": [1e308, 1]})", "/cell: not a finite number"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "nodes": [{"node": [3, 0]}]})",
     "/nodes/0/node/0: 3 is outside 0..2"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "nodes": [{"node": [1]}]})",
     "/nodes/0/node: expected [i, j] integers"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "nodes": [{"node": [1, 1]}, {"node": [1, 1]}]})",
     "/nodes/1/node: node [1, 1] is already changed at /layers/0/children/0/grid/nodes/0"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "nodes": [{"node": [1, 1], "uv": [0, 0]}]})",
     "/nodes/0/uv: unknown member \"uv\" for a node change"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "chains": [{"from": [0, 0], "to": [1, 1]}]})",
     "/chains/0/to: expected the next node along I or J from [0, 0]"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1],
         "chains": [{"from": [0, 1], "to": [0, 2]}, {"from": [0, 1], "to": [0, 2], "knots": [1]}]})",
     "/chains/1: this chain is already changed at /layers/0/children/0/grid/chains/0"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1],
         "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.5}, {"at": 0.5}]}]})",
     "/chains/0/vertices/1/at: shares along the chain must increase strictly within (0, 1)"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "chains": [{"from": [0, 0], "to": [1, 0],
         "vertices": [{"at": 1}]}]})",
     "/chains/0/vertices/0/at: shares along the chain must increase strictly within (0, 1)"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "chains": [{"from": [0, 0], "to": [1, 0],
         "vertices": [{"at": 0.5}], "knots": [1]}]})",
     "/chains/0/knots: expected 2 knot counts, one per segment of the chain"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "chains": [{"from": [0, 0], "to": [1, 0], "knots": [1001]}]})",
     "/chains/0/knots/0: 1001 is outside 0..1000"},
    {R"({"I": 2, "J": 2, "origin": [0, 0], "cell": [1, 1], "chains": [{"from": [0, 0], "to": [1, 0],
         "vertices": [{"at": 0.5, "uv": [0, 0]}]}]})",
     "/chains/0/vertices/0/uv: unknown member \"uv\" for a vertex between nodes"},
};

// Every bad grid must fail the read with an error that starts with its place. It must also leave
// the first layer with no art, so nothing from a failed read stays in the document.
TEST_F(MeshFile, BadGridsAreRefusedWithTheirPlace) {
    for (const BadGrid& bad : kBadGrids) {
        SCOPED_TRACE(bad.grid);
        auto error = qxh::loadDocumentText(oneMesh(bad.grid));
        ASSERT_TRUE(error);
        const std::string want = std::string("/layers/0/children/0/grid") + bad.error;
        // compare returns 0 only when the error begins with want.
        EXPECT_EQ(error->compare(0, want.size(), want), 0) << *error;
        EXPECT_TRUE(qxh::document().layers.at(0)->children.empty());
    }
}

// Breaks a mesh that was read correctly and expects the writer to throw a runtime_error naming the
// place, before any text is returned.
TEST_F(MeshFile, WriterRefusesGridsThatCouldNotBeReadBack) {
    const struct {
        const char* what;
        std::function<void(qxh::Mesh&)> spoil;
        const char* error;  // after "/layers/0/children/0/grid"
    } cases[] = {
        {"vertex off its line", [](qxh::Mesh& m) { m.verts.back().v = 0.25; }, ": not a grid the host can hold: "},
        {"node colour", [](qxh::Mesh& m) { m.verts[size_t(qxh::nodeAt(m, 0, 1))].color = rgb(0, -0.5, 0); },
         "/nodes/2/color/values/1: -0.5 is outside 0..1"},
        {"opacity", [](qxh::Mesh& m) { m.verts.back().opacity = 2; }, "/jLines/1/0/vertices/0/opacity: 2 is outside 0..1"},
        {"handle", [](qxh::Mesh& m) { m.segs.front().pts[1].h = NAN; },
         "/jLines/0/0/segments/0/points/0: not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxh::Mesh& m = load(R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1, 1],
            "chains": [{"from": [0, 1], "to": [1, 1], "vertices": [{"at": 0.5}]}]})");
        c.spoil(m);
        try {
            qxh::saveDocumentText();
            // Reached only when the writer did not throw.
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            const std::string want = std::string("/layers/0/children/0/grid") + c.error;
            EXPECT_EQ(std::string(e.what()).compare(0, want.size(), want), 0) << e.what();
        }
    }
}

// ---- the dump ---------------------------------------------------------------------------

TEST_F(MeshFile, DumpShowsEveryPropertyOfTheGrid) {
    // Two cells along I, each 2 x 1. That gives six nodes and one vertex halfway up the middle
    // column, seven vertices in all. Four segments run along I, plus four along J, because the
    // split middle column has two: eight segments.
    qxh::Mesh& m = load(R"({"I": 2, "J": 1, "origin": [0, 0], "cell": [2, 1],
        "nodes": [{"node": [0, 0], "color": {"kind": "cmyk", "values": [0, 0.5, 1, 0]}, "selected": true},
                  {"node": [2, 1], "color": {"kind": "gray", "values": [0.5, 0.25, 0, 0]}, "opacity": 0.75}],
        "chains": [{"from": [1, 0], "to": [1, 1], "vertices": [{"at": 0.5, "selected": true}], "knots": [0, 1]}]})");
    // Sets one smooth flag by hand; the dump shows it as the trailing 1 on vertex 1.
    m.verts[size_t(qxh::nodeAt(m, 1, 0))].smooth[qxh::kJPlus] = true;
    const std::string dump = qxh::dumpDocument();
    // Keeps only the grid part of the dump, from its indented "grid" line to the end.
    const std::string grid = dump.substr(dump.find("    grid"));
    EXPECT_EQ(grid,
              "    grid 2 x 1 vertices 7 segments 8 selected 2\n"
              "    u 0 0.5 1\n"
              "    v 0 1\n"
              "    vertex 0 node 0 0 p 0 0 uv 0 0 color cmyk(0 0.5 1 0) opacity 1 selected 1 smooth 0 0\n"
              "    vertex 1 node 1 0 p 2 0 uv 0.5 0 color gray(0) opacity 1 selected 0 smooth 0 0 1\n"
              "    vertex 2 node 2 0 p 4 0 uv 1 0 color gray(0) opacity 1 selected 0 smooth 0 0\n"
              "    vertex 3 node 0 1 p 0 1 uv 0 1 color gray(0) opacity 1 selected 0 smooth 0 0\n"
              "    vertex 4 node 1 1 p 2 1 uv 0.5 1 color gray(0) opacity 1 selected 0 smooth 0 0 0\n"
              "    vertex 5 node 2 1 p 4 1 uv 1 1 color gray(0.5)+(0.25 0 0) opacity 0.75 selected 0 smooth 0 0\n"
              "    vertex 6 on I line 1 p 2 0.5 uv 0.5 0.5 color gray(0) opacity 1 selected 1 smooth 0 0\n"
              "    segment 0 along I from 0 to 1 knots 0 points 0 0, 0.66666666666666663 0, 1.3333333333333333 0, 2 0\n"
              "    segment 1 along I from 1 to 2 knots 0 points 2 0, 2.6666666666666665 0, 3.3333333333333335 0, 4 0\n"
              "    segment 2 along I from 3 to 4 knots 0 points 0 1, 0.66666666666666663 1, 1.3333333333333333 1, 2 1\n"
              "    segment 3 along I from 4 to 5 knots 0 points 2 1, 2.6666666666666665 1, 3.3333333333333335 1, 4 1\n"
              "    segment 4 along J from 0 to 3 knots 0 points 0 0, 0 0.33333333333333331, 0 0.66666666666666663, 0 1\n"
              "    segment 5 along J from 1 to 6 knots 0 points 2 0, 2 0.16666666666666666, 2 0.33333333333333331, 2 0.5\n"
              "    segment 6 along J from 6 to 4 knots 1 points 2 0.5, 2 0.58333333333333337, 2 0.66666666666666663, "
              "2 0.75, 2 0.83333333333333337, 2 0.91666666666666663, 2 1\n"
              "    segment 7 along J from 2 to 5 knots 0 points 4 0, 4 0.33333333333333331, 4 0.66666666666666663, 4 1\n");
}

// Each change touches one property of a vertex, segment or line, and must change the dump. These
// include a handle moved by 1e-300 and a coordinate set to -0.0, so the dump has to keep the full
// value and the sign of zero.
TEST_F(MeshFile, DumpTellsGridsApartThatDifferInOneProperty) {
    const char* const grid = R"({"I": 1, "J": 1, "origin": [0, 0], "cell": [1, 1],
        "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.5}], "knots": [1, 0]}]})";
    load(grid);
    const std::string base = qxh::dumpDocument();
    const std::vector<std::function<void(qxh::Mesh&)>> changes = {
        [](qxh::Mesh& m) { qxh::setVertexSelected(m, qxh::nodeAt(m, 1, 1), true); },
        [](qxh::Mesh& m) { m.verts[size_t(qxh::nodeAt(m, 0, 1))].smooth[qxh::kJMinus] = true; },
        [](qxh::Mesh& m) { m.segs.front().pts[1].v = 1e-300; },  // a handle
        [](qxh::Mesh& m) { m.segs.front().pts[3].h += 0.25; },   // a knot
        [](qxh::Mesh& m) { m.verts.back().color.c[3] = 0.5; },
        [](qxh::Mesh& m) { m.verts.back().color.kind = kHostThreeColor; },
        [](qxh::Mesh& m) { m.verts.back().opacity = 0.5; },
        [](qxh::Mesh& m) { m.verts.back().u = 0.25; },
        [](qxh::Mesh& m) { m.u[1] = 0.875; },
        [](qxh::Mesh& m) { m.verts[0].p.v = -0.0; },
    };
    for (size_t k = 0; k < changes.size(); ++k) {
        // Reloads the grid before each change, so the changes never pile up and each is compared
        // alone with the base dump.
        changes[k](load(grid));
        EXPECT_NE(qxh::dumpDocument(), base) << "change " << k;
    }
}

}  // namespace
