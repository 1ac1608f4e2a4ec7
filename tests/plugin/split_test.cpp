// Splitting a mesh at a marked grid line and bridging a one-cell-wide mesh
// with a new line through two selected vertices.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ConstructFixture.h"
#include "construct/Split.h"

namespace {

using qx::s::sBlendStyle;
using qx::s::sMeshSegmentIterator;

class SplitTest : public qxt::ConstructTest {
protected:
    // One selected mesh, made above everything there is.
    typedef std::function<void()> Build;

    // A 4 x 3 mesh cut along I at node (2, 0), and a 3 x 2 mesh cut along J
    // at node (0, 1).
    Build CutAlongI() {
        return [this] { Select(Rich(4, 3), {"2,0"}); };
    }
    Build CutAlongJ() {
        return [this] { Select(Bent(3, 2), {"0,1"}); };
    }
    // The strip, bridged; with `mark` one of its side nodes selected too,
    // so that it is cut there (and could still be bridged).
    Build Bridged(bool mark = false) {
        return [this, mark] {
            ArtObject* mesh = Strip();
            if (mark) Select(mesh, {"0,3"});
        };
    }

    // The dump's block of each mesh, topmost first (the layer's own lines
    // left out: its flag answers from all of its art).
    static std::vector<std::string> MeshBlocks(const std::string& dump) {
        std::vector<std::string> blocks;
        bool inMesh = false;
        for (size_t at = 0; at < dump.size();) {
            size_t end = dump.find('\n', at);
            end = end == std::string::npos ? dump.size() : end + 1;
            const std::string line = dump.substr(at, end - at);
            at = end;
            if (line.rfind("  mesh ", 0) == 0) {
                blocks.push_back(line);
                inMesh = true;
            } else if (inMesh && line.rfind("    ", 0) == 0) {
                blocks.back() += line;
            } else {
                inMesh = false;
            }
        }
        return blocks;
    }

    // Meshes (topmost first, each worked in that order) and the host call
    // whose nth call fails, landing in the first mesh's work.
    struct FirstMeshFault {
        const char* what;
        std::vector<Build> meshes;
        const char* fn;
        int nth;
    };

    // The command over each case's meshes with its call failed: the first
    // mesh is as before (else `firstRule` is broken), and every later one as
    // the clean command leaves it on its own.
    void ExpectOnlyTheFirstMeshFails(const std::vector<FirstMeshFault>& cases, const char* firstRule) {
        for (const FirstMeshFault& c : cases) {
            SCOPED_TRACE(c.what);
            ExpectOnlyTheFirstMeshFails(c.meshes, c.fn, c.nth, firstRule);
        }
    }
    void ExpectOnlyTheFirstMeshFails(const std::vector<Build>& build, const char* fn, int nth,
                                     const char* firstRule) {
        std::vector<std::string> first, later;  // blocks, topmost first
        for (size_t m = 0; m < build.size(); ++m) {
            StartSession();
            build[m]();
            const std::vector<std::string> before = MeshBlocks(qxt::DumpAtRealPrecision());
            MeshCutter();
            const std::vector<std::string> alone = MeshBlocks(qxt::DumpAtRealPrecision());
            EXPECT_NE(alone, before) << "the fixture gives mesh " << m << " no work";
            if (m == 0)
                first = before;
            else
                later.insert(later.end(), alone.begin(), alone.end());
        }
        StartSession();
        for (size_t m = build.size(); m-- > 0;) build[m]();
        qxh::watch().faults.failNth(fn, nth);
        MeshCutter();
        EXPECT_EQ(qxh::watch().faults.injected, 1) << fn << " #" << nth << " was not called";
        qxh::watch().faults.clear();
        ExpectClean();
        for (ArtObject* m : Meshes()) ExpectSound(m);
        // The first mesh's blocks are matched from the top, the later ones'
        // from the bottom, so that a mesh worked wrongly shows as itself.
        const std::vector<std::string> got = MeshBlocks(qxt::DumpAtRealPrecision());
        EXPECT_EQ(got.size(), first.size() + later.size())
            << "not as many meshes as the first one as before and each later one as on its own";
        for (size_t k = 0; k < first.size() && k < got.size(); ++k)
            EXPECT_TRUE(got[k] == first[k]) << firstRule << ": the first mesh is not as before\n"
                                            << FirstDifference(got[k], first[k]);
        for (size_t k = 1; k <= later.size() && k <= got.size(); ++k) {
            const std::string& is = got[got.size() - k];
            const std::string& wanted = later[later.size() - k];
            EXPECT_TRUE(is == wanted) << "a failed mesh stopped the meshes after it: the mesh block " << k
                                      << " from the bottom is not as the mesh's clean run on its own left it\n"
                                      << FirstDifference(is, wanted);
        }
    }

    // The first line where two blocks differ, each as it is, for a message
    // that does not print whole meshes.
    static std::string FirstDifference(const std::string& got, const std::string& want) {
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        const auto line = [at](const std::string& s) {
            const size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
            const size_t begin = from == std::string::npos || at == 0 ? 0 : from + 1;
            return s.substr(begin, s.find('\n', begin) - begin);
        };
        return "  is:     " + line(got) + "\n  wanted: " + line(want);
    }
};

TEST_F(SplitTest, TheCutMarks) {
    const struct {
        const char* what;
        qxt::Labels selected;
        int result, cutI, cutJ;
    } cases[] = {
        {"a node on side 0", {"2,0"}, 0, 2, 0},
        {"a node on side 2", {"1,3"}, 0, 1, 0},
        {"one line marked on both sides", {"2,0", "2,3"}, 0, 2, 0},
        {"a node on side 3", {"0,1"}, 0, 0, 1},
        {"a node on side 1", {"4,2"}, 0, 0, 2},
        {"one J line on both sides", {"0,2", "4,2"}, 0, 0, 2},
        {"two I lines", {"1,0", "3,3"}, 1, -1, -1},
        {"two I lines on one side", {"1,0", "3,0"}, 1, -1, -1},
        {"two J lines", {"0,1", "4,2"}, 1, -1, -1},
        {"lines along both axes", {"2,0", "0,1"}, 1, -1, -1},
        {"a corner only", {"0,0"}, 1, -1, -1},
        {"an inner node only", {"1,1"}, 1, -1, -1},
        {"nothing", {}, 1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(4, 3);
        Select(mesh, c.selected);
        int cutI = -1, cutJ = -1;
        EXPECT_EQ(GetCutPos(mesh, &cutI, &cutJ), c.result);
        EXPECT_EQ(cutI, c.cutI);
        EXPECT_EQ(cutJ, c.cutJ);
        ExpectClean();
    }
    ArtObject* one = NewMesh(1, 1);
    Select(one, {"0,0", "1,0", "1,1", "0,1"});
    int cutI = -1, cutJ = -1;
    EXPECT_EQ(GetCutPos(one, &cutI, &cutJ), 1);
}

TEST_F(SplitTest, ASplitGivesTwoHalvesInPaintOrderWithTheMeshLooks) {
    const struct {
        const char* what;
        qxt::Labels selected;
        std::pair<ai::int32, ai::int32> first, second;
        std::pair<double, double> secondOrigin;
        qxt::Labels firstSelected, secondSelected;
    } cases[] = {
        {"along I", {"2,0"}, {2, 3}, {2, 3}, {2, 0}, {"2,0"}, {"0,0"}},
        {"along J", {"0,1", "4,1"}, {4, 1}, {4, 2}, {0, 1}, {"0,1", "4,1"}, {"0,0", "4,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = Rich(4, 3);
        EXPECT_EQ(sBlendStyle->SetOpacity(mesh, AIReal(0.5)), kNoErr);
        EXPECT_EQ(sBlendStyle->SetBlendingMode(mesh, 3), kNoErr);
        const std::string look00 = NodeLook(mesh, 0, 0);
        Select(mesh, c.selected);
        MeshCutter();
        EXPECT_FALSE(qxh::isLive(mesh));
        const auto meshes = Meshes();
        ASSERT_EQ(meshes.size(), 2u);
        for (ArtObject* half : meshes) {
            ExpectSound(half);
            EXPECT_NEAR(sBlendStyle->GetOpacity(half), 0.5, 1e-6);
            EXPECT_EQ(sBlendStyle->GetBlendingMode(half), 3);
        }
        EXPECT_EQ(Size(meshes[0]), c.first);
        EXPECT_EQ(Size(meshes[1]), c.second);
        EXPECT_EQ(NodePoint(meshes[1], 0, 0), c.secondOrigin);
        EXPECT_EQ(NodeLook(meshes[0], 0, 0), look00);
        EXPECT_EQ(Selected(meshes[0]), c.firstSelected);
        EXPECT_EQ(Selected(meshes[1]), c.secondSelected);
        ExpectClean();
    }
}

TEST_F(SplitTest, MeshesAreHandledEachOnItsOwn) {
    ArtObject* cut = NewMesh(4, 3);
    ArtObject* kept = NewMesh(2, 2);
    Select(cut, {"2,0"});
    Select(kept, {"1,1"});
    MeshCutter();
    EXPECT_FALSE(qxh::isLive(cut));
    EXPECT_TRUE(qxh::isLive(kept));
    EXPECT_EQ(Meshes().size(), 3u);
    ExpectClean();
}

// A mesh whose cut or bridge fails is left as it was, and the meshes after
// it are worked as if it were not there: two and three meshes, the first
// failing in its cut (a half that cannot be made, its disposal refused) or
// its bridge (the new line, a side rebuilt, a look written).
TEST_F(SplitTest, AMeshWhoseWorkFailsDoesNotStopTheNext) {
    ExpectOnlyTheFirstMeshFails({
        {"a cut whose second half fails, then a cut", {CutAlongI(), CutAlongJ()}, "Art.NewArt", 2},
        {"a cut whose disposal is refused, then a bridge", {CutAlongJ(), Bridged()}, "Art.DisposeArt", 1},
        {"a cut whose first half fails, then a bridge and a cut",
         {CutAlongI(), Bridged(), CutAlongJ()}, "Mesh.InitCartesian", 1},
        {"a bridge whose line fails, then a bridge", {Bridged(), Bridged()}, "Mesh.InsertV", 1},
        {"a bridge whose side fails, then a cut", {Bridged(), CutAlongI()}, "MeshSegment.Split", 1},
        {"a bridge whose look fails, then a cut and a bridge",
         {Bridged(), CutAlongJ(), Bridged()}, "MeshVertex.SetColor", 1},
    }, "a mesh whose work failed is not left as it was");
}

// A query that fails while the cut marks are read leaves that mesh alone:
// what it marks is unknown, so it is not bridged instead (nor cut), and the
// meshes after it are still worked.
TEST_F(SplitTest, AMeshWhoseCutMarksCannotBeReadIsLeftAlone) {
    ExpectOnlyTheFirstMeshFails({
        {"no selection to read, then a cut", {Bridged(), CutAlongI()}, "Mesh.GetSelection", 1},
        {"no size, then a bridge", {Bridged(), Bridged()}, "Mesh.GetSize", 1},
        {"the first node", {Bridged()}, "Mesh.GetNode", 1},
        {"a node half-way, on a mesh marked for a cut, then a cut and a bridge",
         {Bridged(true), CutAlongJ(), Bridged()}, "Mesh.GetNode", 3},
    }, "a mesh whose cut marks could not be read was worked (bridged instead?)");
}

class BridgeTest : public qxt::ConstructTest {};

TEST_F(BridgeTest, ANewLineThroughTheSelectedVerticesKeepsBothSides) {
    ArtObject* mesh = Strip();
    const qxt::LineRead left = ReadLine(mesh, 0, 0, kAIMeshJAxis, true);
    const qxt::LineRead right = ReadLine(mesh, 1, 0, kAIMeshJAxis, true);
    ASSERT_EQ(left.kinds.substr(0, 4), "NNKV");  // the bridge point follows a knot
    MeshCutter();
    ASSERT_EQ(Meshes().size(), 1u);
    ASSERT_TRUE(qxh::isLive(mesh));
    ExpectSound(mesh);
    EXPECT_EQ(Size(mesh), std::make_pair(1, 5));
    // Each long side is as it was, its bridge point now a node with its look.
    for (const auto& [i, before] : {std::make_pair(0, left), std::make_pair(1, right)}) {
        SCOPED_TRACE(i);
        qxt::LineRead after = ReadLine(mesh, i, 0, kAIMeshJAxis, true);
        qxt::LineRead want = before;
        want.kinds[want.kinds.find('V')] = 'N';
        want.flags.erase(want.flags.begin());
        EXPECT_EQ(after.kinds, want.kinds);
        EXPECT_EQ(after.points, want.points);
        EXPECT_EQ(after.looks, want.looks);
        EXPECT_EQ(after.flags, want.flags);
    }
    // The new line runs straight between the two with handles at thirds.
    const qxt::LineRead line = ReadLine(mesh, 0, 2, kAIMeshIAxis);
    ASSERT_EQ(line.points.size(), 4u);
    const auto a = line.points[0], b = line.points[3];
    EXPECT_EQ(a, NodePoint(mesh, 0, 2));
    const double third = double(AIReal(0.3333333432674408));
    const double tol = sizeof(AIReal) == 4 ? 1e-6 : 1e-12;
    EXPECT_NEAR(line.points[1].first, b.first * third + a.first * (1 - third), tol);
    EXPECT_NEAR(line.points[1].second, b.second * third + a.second * (1 - third), tol);
    EXPECT_NEAR(line.points[2].first, a.first * third + b.first * (1 - third), tol);
    EXPECT_NEAR(line.points[2].second, a.second * third + b.second * (1 - third), tol);
    ExpectClean();
}

TEST_F(BridgeTest, AOneCellMeshGetsTheLineAcrossTheSidesThatHoldTheVertices) {
    const struct {
        const char* what;
        std::vector<qxt::Between> made;
        qxt::Labels selected;
        std::pair<ai::int32, ai::int32> size;
    } cases[] = {
        {"sides j = 0 and 1", {{0, 0, kAIMeshIAxis}, {0, 1, kAIMeshIAxis}}, {"0,0+I", "0,1+I"}, {2, 1}},
        {"sides i = 0 and 1", {{0, 0, kAIMeshJAxis}, {1, 0, kAIMeshJAxis}}, {"0,0+J", "1,0+J"}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(1, 1);
        for (const auto& b : c.made) MakeBetween(mesh, b);
        Select(mesh, c.selected);
        ArtObject* ref = mesh;
        EXPECT_EQ(BridgeTool(&ref), 0);
        EXPECT_EQ(Size(mesh), c.size);
        ExpectSound(mesh);
        ExpectClean();
    }
}

TEST_F(BridgeTest, Refusals) {
    const struct {
        const char* what;
        ai::int32 cellsI, cellsJ;
        std::vector<qxt::Between> made;
        qxt::Labels selected;
    } cases[] = {
        {"vertices in different cells", 1, 4, {{0, 0, kAIMeshJAxis}, {1, 2, kAIMeshJAxis}}, {"0,0+J", "1,2+J"}},
        {"only one side", 1, 4, {{0, 1, kAIMeshJAxis}, {1, 1, kAIMeshJAxis}}, {"0,1+J"}},
        {"not one cell wide", 2, 2, {{0, 0, kAIMeshJAxis}, {1, 0, kAIMeshJAxis}}, {"0,0+J", "1,0+J"}},
        {"the whole mesh", 1, 1, {{0, 0, kAIMeshJAxis}, {1, 0, kAIMeshJAxis}},
         {"0,0", "1,0", "0,1", "1,1", "0,0+J", "1,0+J"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(c.cellsI, c.cellsJ);
        for (const auto& b : c.made) MakeBetween(mesh, b);
        Select(mesh, c.selected);
        const std::string before = qxh::dumpDocument();
        ArtObject* ref = mesh;
        EXPECT_EQ(BridgeTool(&ref), 1);
        MeshCutter();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

}  // namespace

namespace {

// The panel's buttons reach the operations: each cell of the four ids does
// its work (and [Alt] on the zero-width row button nothing).
TEST_F(SplitTest, EveryCellOfTheButtonsDoesItsWork) {
    const struct {
        int id, combination;
        qxt::Labels selected;
        size_t meshes;
        std::pair<ai::int32, ai::int32> size;  // of the topmost mesh
        bool zeroRow = false;                  // side 0 collapsed to a zero-width row first
    } cases[] = {
        {140, 0, {"2,0"}, 2, {2, 3}}, {140, 1, {"2,0"}, 2, {2, 3}},
        {140, 2, {"0,1"}, 2, {4, 1}}, {140, 3, {"0,1"}, 2, {4, 1}},
        {162, 0, {"0,0", "4,3"}, 1, {8, 6}}, {162, 1, {"0,0", "4,3"}, 1, {8, 3}},
        {162, 2, {"0,0", "4,3"}, 1, {4, 6}}, {162, 3, {"0,0", "4,3"}, 1, {4, 3}},
        {163, 0, {"0,0", "4,3"}, 1, {2, 2}}, {163, 1, {"0,0", "4,3"}, 1, {2, 3}},
        {163, 2, {"0,0", "4,3"}, 1, {4, 2}}, {163, 3, {"0,0", "4,3"}, 1, {4, 3}},
        {165, 0, {"1,0"}, 1, {4, 4}}, {165, 1, {"1,0"}, 1, {4, 3}},
        {165, 2, {"1,0"}, 1, {4, 2}, true}, {165, 3, {"1,0"}, 1, {4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " combination " << c.combination);
        StartSession();
        ArtObject* mesh = NewMesh(4, 3);
        if (c.zeroRow) Collapse(mesh, 0);
        Select(mesh, c.selected);
        Click(c.id, c.combination);
        const auto meshes = Meshes();
        ASSERT_EQ(meshes.size(), c.meshes);
        EXPECT_EQ(Size(meshes[0]), c.size);
        ExpectClean();
    }
}

}  // namespace

namespace {

// The sides were made plain for the new line: when the line cannot be
// inserted, or a later step fails, the copy made before the first change
// takes the mesh's place, and the tool names it.
TEST_F(BridgeTest, AFailureGivesTheMeshBackAsItWas) {
    for (const char* step : {"Mesh.InsertV", "MeshSegment.Split", "MeshVertex.SetColor"}) {
        SCOPED_TRACE(step);
        StartSession();
        ArtObject* mesh = Strip();
        const std::vector<qxt::LineRead> before = Shape(mesh);
        const std::string dump = qxt::DumpAtRealPrecision();
        qxh::watch().faults.failNth(step, 1);
        ArtObject* ref = mesh;
        EXPECT_EQ(BridgeTool(&ref), 1);
        EXPECT_EQ(qxh::watch().faults.injected, 1);
        qxh::watch().faults.clear();
        ASSERT_TRUE(qxh::isLive(ref)) << "the tool names the mesh that stands now";
        ExpectSound(ref);
        EXPECT_EQ(Size(ref), std::make_pair(1, 4));
        EXPECT_EQ(Shape(ref), before);
        EXPECT_EQ(Selected(ref), (qxt::Labels{"0,1+J", "1,1+J"}));
        EXPECT_EQ(qxt::DumpAtRealPrecision(), dump);
        ExpectClean();
    }
}

// Every host call of the click failed in turn, on a strip whose long sides
// hold knots and vertices between nodes (their (u, v) the host's own after
// splits) and on a strip whose vertices lie at shares of their own beside a
// path: the document is as before or as the clean run leaves it, each vertex
// with its (u, v), and a failure is answered. Only a failed answer with no
// code (a yes/no question, a count) may steer the work elsewhere; then the
// meshes are sound and the path stays.
TEST_F(BridgeTest, EveryFailedHostCallLeavesTheDocumentAsBeforeOrAsTheCleanRunLeftIt) {
    const std::function<void()> fixtures[] = {
        [&] { Strip(); },
        [] {
            const std::optional<std::string> error = qxh::loadDocumentText(
                R"({"version": 1, "layers": [{"name": "L", "children": [)"
                R"({"type": "path", "name": "p", "segments": [{"p": [0, 0]}, {"p": [5, 5]}]},)"
                R"( {"type": "mesh", "id": "m", "selected": true, "grid": {"I": 1, "J": 3, "origin": [0, 0], "cell": [10, 10],)"
                R"( "chains": [{"from": [0, 1], "to": [0, 2], "vertices": [{"at": 0.4, "selected": true}]},)"
                R"( {"from": [1, 1], "to": [1, 2], "vertices": [{"at": 0.6, "selected": true}], "knots": [1, 0]}]}}]}]})");
            ASSERT_FALSE(error) << *error;
        },
    };
    for (size_t f = 0; f < std::size(fixtures); ++f) {
        SCOPED_TRACE(testing::Message() << "fixture " << f);
        std::string before, clean;
        size_t paths = 0;
        int answer = 0, answered = 0;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            fixtures[f]();
                            before = qxt::DumpAtRealPrecision();
                            paths = PathArts().size();
                        },
                        [&] { answer = MeshCutter(); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            for (ArtObject* m : Meshes()) ExpectSound(m);
                            const std::string dump = qxt::DumpAtRealPrecision();
                            if (faulted.empty()) {
                                clean = dump;
                                EXPECT_EQ(answer, 0);
                                EXPECT_NE(clean, before) << "the fixture gives the bridge no work";
                                return;
                            }
                            if (qxt::AnswersDirectly(faulted)) {
                                EXPECT_EQ(PathArts().size(), paths) << "the path stays";
                                EXPECT_EQ(Meshes().size(), 1u);
                                return;
                            }
                            EXPECT_TRUE(dump == before || dump == clean)
                                << "the document is neither as before nor the clean result:\n" << dump;
                            if (dump != clean) {
                                EXPECT_NE(answer, 0) << "a failure answered as success";
                                ++answered;
                            }
                        });
        EXPECT_GT(answered, 0);
        // A failure and then a refused disposal of the half-bridged mesh:
        // the mesh stays, its copy goes.
        RefusedDisposalSweep(fixtures[f], [] { MeshCutter(); });
    }
}

}  // namespace

namespace {

// A host that puts a new J line one cell further on than asked, and says so.
AIMeshSuite* gRealMesh = nullptr;
AIErr InsertVOneCellOn(AIArtHandle mesh, AIReal v, ai::int32* newIndex) {
    return gRealMesh->InsertV(mesh, v + 1, newIndex);
}

// The roll-back deletes the line the host reported, not the one the bridge
// expected: every line of the user's stays where it was. (The host keeps the
// point where a deleted line crossed a side as a vertex; the bridge rebuilds
// only the sides it recorded, so the cell the line cut keeps those two.)
TEST_F(BridgeTest, TheRollBackDeletesTheLineTheHostReported) {
    ArtObject* mesh = Strip();
    auto lines = [&] {
        std::vector<std::pair<double, double>> out;
        for (ai::int32 j = 0; j <= 4; ++j) {
            AIReal v = -1;
            EXPECT_EQ(qx::s::sMesh->GetV(mesh, j, &v), kNoErr);
            out.push_back(NodePoint(mesh, 0, j));
            out.push_back(NodePoint(mesh, 1, j));
            out.emplace_back(double(v), 0.0);
        }
        return out;
    };
    const auto before = lines();
    gRealMesh = qx::s::sMesh;
    AIMeshSuite elsewhere = *gRealMesh;
    elsewhere.InsertV = InsertVOneCellOn;
    qx::s::sMesh = &elsewhere;
    ArtObject* ref = mesh;
    const int result = BridgeTool(&ref);
    qx::s::sMesh = gRealMesh;
    EXPECT_EQ(result, 1);
    mesh = ref;
    ExpectSound(mesh);
    ASSERT_EQ(Size(mesh), std::make_pair(1, 4));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(Selected(mesh), (qxt::Labels{"0,1+J", "1,1+J"}));
    ExpectClean();
}

}  // namespace
