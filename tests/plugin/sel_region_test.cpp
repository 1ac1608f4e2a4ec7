// The node-index box around a mesh's selection, in both forms, and the walk
// along one grid line that it and the selection operations stand on.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "MeshOpFixture.h"
#include "mesh/MeshLine.h"
#include "mesh/MeshRegion.h"

namespace {

using qxt::Between;
using qxt::Labels;

// Each Box is compared whole, in this order, against the expected literals, so one EXPECT_EQ
// checks all four bounds and prints them together on a mismatch.
typedef std::array<ai::int32, 4> Box;  // i0, i1, j0, j1

Box BoxOf(const CMeshRegion& r) { return Box{r.i0, r.i1, r.j0, r.j1}; }

// A record that a failed call must leave alone.
CMeshRegion Sentinel() {
    CMeshRegion r;
    // 7 lies outside every node index of the 2 x 2 mesh it is used with (0 to 2), so any bound a
    // failing call writes shows up as a difference.
    r.i0 = r.i1 = r.j0 = r.j1 = 7;
    return r;
}

// The indices of the set entries.
std::vector<int> SetEntries(const std::vector<int>& flags) {
    std::vector<int> out;
    // Any nonzero entry counts: {0, 1, 0, 2} gives {1, 3}.
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) out.push_back(int(k));
    return out;
}

using RegionTest = qxt::MeshOpTest;

TEST_F(RegionTest, WholeSelectionIsTheWholeMeshWithEveryLine) {
    ArtObject* mesh = NewMesh(3, 2);
    MakeBetween(mesh, Between{1, 0, kAIMeshIAxis});
    ASSERT_EQ(qxt::sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    // With the whole mesh selected, both forms answer the full box and mark every line, whichever
    // value nodesOnly takes.
    for (int nodesOnly : {0, 1}) {
        CMeshRegion r;
        std::vector<int> iFlags(4, 0), jFlags(3, 0);
        EXPECT_EQ(r.GetMeshRegIncVert(mesh, nodesOnly, iFlags.data(), jFlags.data()), 0);
        EXPECT_EQ(BoxOf(r), (Box{0, 3, 0, 2}));
        EXPECT_EQ(iFlags, std::vector<int>(4, 1));
        EXPECT_EQ(jFlags, std::vector<int>(3, 1));
    }
    CMeshRegion r;
    EXPECT_EQ(r.GetMeshReg(mesh), 0);
    EXPECT_EQ(BoxOf(r), (Box{0, 3, 0, 2}));
    ExpectClean();
}

TEST_F(RegionTest, NothingSelectedGivesTheInvertedBox) {
    ArtObject* mesh = NewMesh(3, 2);
    CMeshRegion r;
    std::vector<int> iFlags(4, 0), jFlags(3, 0);
    EXPECT_EQ(r.GetMeshRegIncVert(mesh, 0, iFlags.data(), jFlags.data()), 0);
    // On a 3 x 2 mesh an empty selection answers i0 = 3, i1 = 0, j0 = 2, j1 = 0: the largest index
    // comes first, so i0 > i1 tells a caller nothing was found.
    EXPECT_EQ(BoxOf(r), (Box{3, 0, 2, 0}));
    EXPECT_TRUE(SetEntries(iFlags).empty());
    EXPECT_TRUE(SetEntries(jFlags).empty());
    CMeshRegion nodes;
    EXPECT_EQ(nodes.GetMeshReg(mesh), 0);
    EXPECT_EQ(BoxOf(nodes), (Box{3, 0, 2, 0}));
    ExpectClean();
}

TEST_F(RegionTest, SelectionsGiveTheirBoxAndLines) {
    // A 4 x 5 mesh with vertices between nodes (2, 3) and (2, 4), between
    // (1, 0) and (2, 0), and between (3, 1) and (3, 2).
    const struct {
        const char* what;
        Labels selected;
        Box box, nodesOnlyBox;
        std::vector<int> iLines, jLines;
    } cases[] = {
        {"one vertex halfway up line 2", {"2,3+J"}, {2, 2, 3, 4}, {4, 0, 5, 0}, {2}, {}},
        {"one vertex along line j 0", {"1,0+I"}, {1, 2, 0, 0}, {4, 0, 5, 0}, {}, {0}},
        {"one node", {"1,1"}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1}, {1}},
        {"two far nodes", {"0,5", "4,0"}, {0, 4, 0, 5}, {0, 4, 0, 5}, {0, 4}, {0, 5}},
        {"a node and a vertex", {"0,4", "3,1+J"}, {0, 3, 1, 4}, {0, 0, 4, 4}, {0, 3}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh session so selections and faults from the one before cannot
        // carry over.
        StartSession();
        ArtObject* mesh = NewMesh(4, 5);
        for (const Between& b : {Between{2, 3, kAIMeshJAxis}, Between{1, 0, kAIMeshIAxis},
                                 Between{3, 1, kAIMeshJAxis}})
            MakeBetween(mesh, b);
        Select(mesh, c.selected);

        CMeshRegion r;
        std::vector<int> iFlags(5, 0), jFlags(6, 0);
        EXPECT_EQ(r.GetMeshRegIncVert(mesh, 0, iFlags.data(), jFlags.data()), 0);
        EXPECT_EQ(BoxOf(r), c.box);
        EXPECT_EQ(SetEntries(iFlags), c.iLines);
        EXPECT_EQ(SetEntries(jFlags), c.jLines);

        CMeshRegion nodesOnly;
        // Null flag arrays are accepted when only the box is wanted.
        EXPECT_EQ(nodesOnly.GetMeshRegIncVert(mesh, 1, nullptr, nullptr), 0);
        EXPECT_EQ(BoxOf(nodesOnly), c.nodesOnlyBox);
        CMeshRegion first;
        EXPECT_EQ(first.GetMeshReg(mesh), 0);
        // GetMeshReg agrees with the nodes-only form in every case.
        EXPECT_EQ(BoxOf(first), c.nodesOnlyBox);
        EXPECT_EQ(Selected(mesh), c.selected);  // only looked at
        ExpectClean();
    }
}

TEST_F(RegionTest, FailureWritesNothing) {
    const char* const failing[] = {"Mesh.GetSelection", "Mesh.GetSize", "Mesh.GetNode",
                                   "MeshVertex.NextJ", "MeshVertex.NextI"};
    for (const char* fn : failing) {
        SCOPED_TRACE(fn);
        StartSession();
        ArtObject* mesh = NewMesh(2, 2);
        Select(mesh, {"1,1"});
        qxh::watch().faults.failAlways(fn);
        CMeshRegion r = Sentinel();
        std::vector<int> iFlags(3, 0), jFlags(3, 0);
        // Each listed host call fails on every use, and the call answers 1 with the box and flags
        // as they were.
        EXPECT_EQ(r.GetMeshRegIncVert(mesh, 0, iFlags.data(), jFlags.data()), 1);
        EXPECT_EQ(BoxOf(r), BoxOf(Sentinel()));
        EXPECT_TRUE(SetEntries(iFlags).empty());
        EXPECT_TRUE(SetEntries(jFlags).empty());
        // rfind at 0 tests for the prefix: "MeshVertex.NextJ" fails it, since its fifth character
        // is 'V', not '.'.
        if (std::string(fn).rfind("Mesh.", 0) == 0) {  // the first form takes no walk
            CMeshRegion first = Sentinel();
            EXPECT_EQ(first.GetMeshReg(mesh), 1);
            EXPECT_EQ(BoxOf(first), BoxOf(Sentinel()));
        }
        // Faults are cleared first, so the selection check and ExpectClean run without injected
        // failures.
        qxh::watch().faults.clear();
        EXPECT_EQ(Selected(mesh), Labels{"1,1"});
        ExpectClean();
    }
}

// ---- the walk along one grid line --------------------------------------------------

using LineWalkTest = qxt::MeshOpTest;

// The positions the walk visits; node (i, j) of a fresh grid lies at (i, j).
std::vector<std::pair<double, double>> Walk(ArtObject* mesh, ai::int32 fi, ai::int32 fj,
                                            ai::int32 ti, ai::int32 tj, bool* reached) {
    std::vector<std::pair<double, double>> seen;
    *reached = ZF_MeshLineWalk(mesh, fi, fj, ti, tj, [&](AIMeshVertexIterator v) {
        // The point starts at (-1, -1), so a vertex whose GetPoint wrote nothing stands out in the
        // list.
        AIRealPoint p{-1, -1};
        qxt::sMeshVertexIterator->GetPoint(v, &p);
        seen.emplace_back(p.h, p.v);
    });
    return seen;
}

TEST_F(LineWalkTest, VisitsEveryVertexFromNodeToNodeAndStopsAtTheLinesEnd) {
    ArtObject* mesh = NewMesh(3, 3);
    MakeBetween(mesh, Between{1, 1, kAIMeshJAxis});  // at (1, 1.5)
    MakeBetween(mesh, Between{0, 2, kAIMeshIAxis});  // at (0.5, 2)
    typedef std::vector<std::pair<double, double>> Points;
    const struct {
        const char* what;
        ai::int32 fi, fj, ti, tj;
        Points visited;
        bool reached;
    } cases[] = {
        {"along J over a vertex", 1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 1.5}, {1, 2}, {1, 3}}, true},
        {"along I over a vertex", 0, 2, 2, 2, {{0, 2}, {0.5, 2}, {1, 2}, {2, 2}}, true},
        {"one node", 2, 1, 2, 1, {{2, 1}}, true},
        {"a target behind the start runs to the line's end", 3, 2, 3, 0, {{3, 2}, {3, 3}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the opposite of the expected answer proves that Walk wrote it.
        bool reached = !c.reached;
        EXPECT_EQ(Walk(mesh, c.fi, c.fj, c.ti, c.tj, &reached), c.visited);
        EXPECT_EQ(reached, c.reached);
        ExpectClean();
    }
}

TEST_F(LineWalkTest, StopsWhereAStepFailsAndThrowsForAMissingNode) {
    ArtObject* mesh = NewMesh(2, 2);
    qxh::watch().faults.failAlways("MeshVertex.NextJ");
    bool reached = true;
    // With every NextJ failing, only the start node is visited and the walk answers false.
    EXPECT_EQ(Walk(mesh, 0, 0, 0, 2, &reached), (std::vector<std::pair<double, double>>{{0, 0}}));
    EXPECT_FALSE(reached);
    qxh::watch().faults.clear();
    ExpectClean();

    // A 2 x 2 mesh has j indices 0 to 2 only.
    EXPECT_THROW(Walk(mesh, 0, 0, 0, 3, &reached), ASErr);  // no node (0, 3)
    // The first GetNode fails, so the walk throws before visiting anything.
    qxh::watch().faults.failNth("Mesh.GetNode", 1);
    EXPECT_THROW(Walk(mesh, 0, 0, 0, 2, &reached), ASErr);
    ExpectClean();
}

}  // namespace
