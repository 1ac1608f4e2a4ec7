// Selected points aligned across meshes, and the handles across a line
// turned through 180 degrees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlesFixture.h"
#include "edit/Align.h"
#include "host/io/DocumentIO.h"

namespace {

using qxt::Dir;
using qxt::kIm;
using qxt::kIp;
using qxt::kJm;
using qxt::kJp;
using qxt::Pt2;
using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSelection;
using qx::s::sMeshVertexIterator;

// Fixture whose Build lays out the selected points across meshes and whose Offsets records handle
// offsets before and after a command, so a test can compare the two lists entry by entry.
class AlignTest : public qxt::HandlesTest {
protected:
    // Two 2 x 1 meshes; selected: A (0, 0) at (10, 5) and A (1, 1) at
    // (30, 7), B (2, 0) at (50, -3). A third selected mesh has no point
    // selected.
    void Build() {
        a_ = NewMesh(2, 1);
        b_ = NewMesh(2, 1);
        MoveNode(a_, 0, 0, {10, 5});
        MoveNode(a_, 1, 1, {30, 7});
        MoveNode(b_, 2, 0, {50, -3});
        // Gives node (1, 1) of A a handle set away from its default, so that Offsets has an uneven
        // value whose preservation can be checked.
        SetHandlePolar(a_, 1, 1, kIp, 0.5, 0.3);
        Select(a_, {"0,0", "1,1"});
        Select(b_, {"2,0"});
        // The node is selected and then deselected through the host's selection, so the mesh stays
        // selected as art while none of its points is.
        empty_ = NewMesh(1, 1);
        Select(empty_, {"0,0"});
        AIMeshSelection s = nullptr;
        AIMeshVertexIterator v = nullptr;
        ASSERT_EQ(sMesh->GetSelection(empty_, &s), kNoErr);
        ASSERT_EQ(sMesh->GetNode(empty_, 0, 0, &v), kNoErr);
        ASSERT_EQ(sMeshSelection->SelectVertex(s, v, false), kNoErr);
        // The iterator and the selection are released in the reverse order of acquisition, so the
        // mesh holds no open host objects for ExpectClean.
        sMeshVertexIterator->Release(v);
        sMeshSelection->Release(s);
    }
    // Every handle's offset from its node, for the nodes that move.
    std::vector<Pt2> Offsets() {
        std::vector<Pt2> out;
        // Pt2 is reused as an (i, j) index pair; the three nodes come in the same order as the was
        // and now arrays of the test below.
        for (auto n : {std::make_pair(a_, Pt2(0, 0)), std::make_pair(a_, Pt2(1, 1)), std::make_pair(b_, Pt2(2, 0))}) {
            const ai::int32 i = ai::int32(n.second.first), j = ai::int32(n.second.second);
            const Pt2 p = NodePoint(n.first, i, j);
            // Four directions per node, so the list holds 12 entries, four per node in Dir order.
            for (int d = 0; d < 4; ++d) {
                const Pt2 h = Handle(n.first, i, j, Dir(d));
                out.emplace_back(h.first - p.first, h.second - p.second);
            }
        }
        return out;
    }
    ArtObject *a_ = nullptr, *b_ = nullptr, *empty_ = nullptr;
};

// Centre is the midpoint of the extremes, not the mean: x is 10, 30, 50 giving centre 30, max 50,
// min 10; y is 5, 7, -3 giving centre 2 (the mean would be 3), max 7, min -3.
TEST_F(AlignTest, CentreMaximumAndMinimumAcrossMeshesMoveTheHandlesAlong) {
    const struct {
        int id, combination;
        bool horizontal;
        double value;
    } cases[] = {
        {148, 0, true, 30}, {148, 1, true, 50}, {148, 2, true, 10},
        {147, 0, false, 2}, {147, 1, false, 7}, {147, 2, false, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.combination);
        // A fresh session for each case, so every case starts from the same Build.
        StartSession();
        Build();
        const std::vector<Pt2> offsets = Offsets();
        // A node of A that is not selected, and the node of the mesh with no point selected, are
        // recorded so the test can show that neither moves.
        const Pt2 unselected = NodePoint(a_, 2, 0), emptyNode = NodePoint(empty_, 0, 0);
        EXPECT_EQ(Click(c.id, c.combination), kNoErr);
        ExpectClean();
        const Pt2 was[3] = {{10, 5}, {30, 7}, {50, -3}};
        const Pt2 now[3] = {NodePoint(a_, 0, 0), NodePoint(a_, 1, 1), NodePoint(b_, 2, 0)};
        for (int k = 0; k < 3; ++k) {
            // The aligned coordinate takes the common value, and the other coordinate keeps its
            // old value.
            EXPECT_EQ(c.horizontal ? now[k].first : now[k].second, c.value) << k;
            EXPECT_EQ(c.horizontal ? now[k].second : now[k].first, c.horizontal ? was[k].second : was[k].first) << k;
        }
        const std::vector<Pt2> after = Offsets();
        // Handles move with their nodes, so each offset stays the same to within 1e-5.
        for (size_t k = 0; k < offsets.size(); ++k) {
            EXPECT_NEAR(after[k].first, offsets[k].first, 1e-5) << k;
            EXPECT_NEAR(after[k].second, offsets[k].second, 1e-5) << k;
        }
        EXPECT_EQ(NodePoint(a_, 2, 0), unselected);
        EXPECT_EQ(NodePoint(empty_, 0, 0), emptyNode);
    }
}

TEST_F(AlignTest, CtrlAltOrNoMeshChangesNothing) {
    Build();
    const std::string before = qxh::dumpDocument();
    // Combination 3 on both align commands must leave the dump byte for byte as it was.
    EXPECT_EQ(Click(147, 3), kNoErr);
    EXPECT_EQ(Click(148, 3), kNoErr);
    EXPECT_EQ(qxh::dumpDocument(), before);
    // With every mesh deselected, NodesAlign has nothing to work on and is expected to answer 1.
    for (ArtObject* m : {a_, b_, empty_}) ASSERT_EQ(sArt->SetArtUserAttr(m, kArtSelected, 0), kNoErr);
    EXPECT_EQ(qx::align::NodesAlign(0, 0), 1);
    ExpectClean();
}

// Fixture over a 3 x 2 mesh whose 12 nodes (i 0..3, j 0..2) carry 48 handles, read in the flat
// order that At indexes.
class Turn180Test : public qxt::HandlesTest {
protected:
    // A 3 x 2 mesh with distinct handles at every node.
    ArtObject* Build() {
        ArtObject* mesh = NewMesh(3, 2);
        for (ai::int32 i = 0; i <= 3; ++i)
            for (ai::int32 j = 0; j <= 2; ++j)
                for (int d = 0; d < 4; ++d) {
                    const Pt2 h = Handle(mesh, i, j, Dir(d)), p = NodePoint(mesh, i, j);
                    // Only handles away from their node are nudged, by 0.01 * (i + 1) in x and
                    // 0.02 * (j + d) in y, so no two handles shift alike; a handle sitting on its
                    // node stays there.
                    if (h != p) SetHandle(mesh, i, j, Dir(d), {h.first + 0.01 * (i + 1), h.second + 0.02 * (j + d)});
                }
        return mesh;
    }
    std::vector<Pt2> All(ArtObject* mesh) {
        std::vector<Pt2> out;
        for (ai::int32 i = 0; i <= 3; ++i)
            for (ai::int32 j = 0; j <= 2; ++j)
                for (int d = 0; d < 4; ++d) out.push_back(Handle(mesh, i, j, Dir(d)));
        return out;
    }
    // Flat index matching All's loop order, i outer and d inner: for example (2, 1, d = 1) gives
    // (2 * 3 + 1) * 4 + 1 = 29.
    static size_t At(ai::int32 i, ai::int32 j, Dir d) { return size_t((i * 3 + j) * 4 + d); }
};

TEST_F(Turn180Test, ARowOrAColumnTurnsItsCrossHandlesAndASecondTurnRestores) {
    const struct {
        const char* what;
        qxt::Labels selection;
        bool alongI;  // the run lies along I: J handles turn
        ai::int32 line, from, to;
    } cases[] = {
        {"row j = 1", {"0,1", "1,1", "3,1"}, true, 1, 0, 3},
        {"row j = 0", {"1,0", "2,0"}, true, 0, 1, 2},
        {"column i = 2", {"2,0", "2,2"}, false, 2, 0, 2},
        {"column i = 3", {"3,0", "3,1", "3,2"}, false, 3, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = Build();
        Select(mesh, c.selection);
        const std::vector<Pt2> before = All(mesh);
        EXPECT_EQ(Click(159, 3), kNoErr);
        ExpectClean();
        const std::vector<Pt2> after = All(mesh);
        for (ai::int32 i = 0; i <= 3; ++i)
            for (ai::int32 j = 0; j <= 2; ++j)
                for (int d = 0; d < 4; ++d) {
                    const std::string label = std::to_string(i) + "," + std::to_string(j);
                    const bool cross = c.alongI ? d >= kJp : d < kJp;
                    const Pt2 b = before[At(i, j, Dir(d))], a = after[At(i, j, Dir(d))], p = NodePoint(mesh, i, j);
                    // Only the listed nodes turn. In the row j = 1 case node 2,1 lies inside the
                    // run but is not selected, so its handles must stay put.
                    if (c.selection.count(label) && cross) {
                        // A turn through 180 degrees is a point reflection through the node: a
                        // handle at (1.3, 1.2) on a node at (1, 1) goes to (0.7, 0.8).
                        EXPECT_NEAR(a.first, 2 * p.first - b.first, 1e-6) << label << " " << d;
                        EXPECT_NEAR(a.second, 2 * p.second - b.second, 1e-6) << label << " " << d;
                    } else {
                        EXPECT_EQ(a, b) << label << " " << d;
                    }
                }
        EXPECT_EQ(Selected(mesh), c.selection);
        // Reflecting twice is the identity, so a second turn must bring back every handle.
        qx::align::Turn180();
        const std::vector<Pt2> again = All(mesh);
        for (size_t k = 0; k < again.size(); ++k) {
            EXPECT_NEAR(again[k].first, before[k].first, 1e-6) << k;
            EXPECT_NEAR(again[k].second, before[k].second, 1e-6) << k;
        }
    }
}

TEST_F(Turn180Test, EveryOtherRegionShapeChangesNothing) {
    // An empty selection (the whole mesh), a single node, a diagonal pair, a 2 x 2 block, and a
    // vertex between nodes; none of these is a row or column run.
    const qxt::Labels shapes[] = {{}, {"1,1"}, {"0,0", "1,1"}, {"1,0", "2,0", "1,1", "2,1"}, {"1,0+I"}};
    for (const auto& s : shapes) {
        StartSession();
        ArtObject* mesh = Build();
        if (s.count("1,0+I")) MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
        Select(mesh, s);
        if (s.empty()) SelectWhole(mesh);
        const std::string before = qxh::dumpDocument();
        qx::align::Turn180();
        EXPECT_EQ(qxh::dumpDocument(), before) << s.size();
        ExpectClean();
    }
}

// A failed region query leaves that mesh alone and the next one is turned.
TEST_F(Turn180Test, AFailedRegionLeavesThatMeshAlone) {
    ArtObject* first = Build();
    ArtObject* second = Build();
    Select(first, {"0,1", "1,1"});
    Select(second, {"0,1", "1,1"});
    const std::vector<Pt2> firstBefore = All(first), secondBefore = All(second);
    // The region's node reads come after the operation's own size read.
    qxh::watch().faults.failNth("Mesh.GetSelection", 2);
    qx::align::Turn180();
    // Faults are cleared before the checks, so the test's own reads succeed.
    qxh::watch().faults.clear();
    EXPECT_EQ(All(second), secondBefore);  // the topmost mesh, handled first
    EXPECT_NE(All(first), firstBefore);
    ExpectClean();
}

TEST_F(Turn180Test, Nodes180TurnsTheChosenHandlesOfSelectedNodes) {
    const struct {
        long doI, doJ;
        bool i, j;
    } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}, {0, 0, true, true}};
    for (const auto& c : cases) {
        StartSession();
        ArtObject* mesh = Build();
        Select(mesh, {"1,1", "3,0"});
        const std::vector<Pt2> before = All(mesh);
        EXPECT_EQ(qx::align::_Nodes180(mesh, c.doI, c.doJ), 0);
        const std::vector<Pt2> after = All(mesh);
        for (size_t k = 0; k < after.size(); ++k) {
            // Inverse of At: k = 29 gives i = 2, j = 7 % 3 = 1, d = 1.
            const ai::int32 i = ai::int32(k / 12), j = ai::int32(k / 4 % 3);
            const int d = int(k % 4);
            const bool selected = (i == 1 && j == 1) || (i == 3 && j == 0);
            // A handle lying on its node is unchanged by the reflection, so it is not expected to
            // differ.
            const bool turned = selected && (d < kJp ? c.i : c.j) && before[k] != NodePoint(mesh, i, j);
            EXPECT_EQ(after[k] != before[k], turned) << i << "," << j << " " << d;
        }
        ExpectClean();
    }
}

}  // namespace
