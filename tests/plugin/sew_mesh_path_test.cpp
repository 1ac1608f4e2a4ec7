// Growing a mesh by one row whose outer side is laid along a path.
#include "PathsFixture.h"
#include "construct/SewMeshPath.h"

namespace qxt {
namespace {

typedef std::vector<std::pair<double, double>> Pts;

class SewMeshPathTest : public PathsTest {
protected:
    // A 3 x 2 mesh of unit cells at the origin and a path.
    void LoadMeshAndPath(const std::vector<PathAnchor>& path, const std::string& pathExtra = "") {
        Load(PathOf("p", path, pathExtra) + ", " + Grid("m", 3, 2, 0, 0));
    }
    ArtObject* Grown() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.size() == 1 ? meshes[0] : nullptr;
    }
    // Runs the command and answers the grown mesh, checking that the mesh
    // and the path were replaced by it.
    ArtObject* GrowBy(int combination) {
        ArtObject *mesh = Art("m"), *path = Art("p");
        Click(164, combination);
        ExpectClean();
        EXPECT_FALSE(qxh::isLive(mesh));
        EXPECT_FALSE(qxh::isLive(path));
        ArtObject* grown = Grown();
        if (grown) {
            ExpectSound(grown);
            EXPECT_TRUE(qxh::isSelected(grown));
        }
        return grown;
    }
    static bool OnLine(std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
        const double cross = (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
        return std::fabs(cross) < 1e-4;
    }
};

TEST_F(SewMeshPathTest, TheRowGrowsAtTheSideNearestThePathAndTheOldSideBecomesAnInnerLine) {
    LoadMeshAndPath({{4, 0}, {4.5, 2.5}});
    Paint(Art("m"), "3,1", Rgb(0, 0, 1), AIReal(0.7));
    Bend(Art("m"), 3, 0, kAIMeshJAxis, 0.25);
    const LineRead oldSide = ReadLine(Art("m"), 3, 0, kAIMeshJAxis);
    const LineRead oldInner = ReadLine(Art("m"), 2, 0, kAIMeshJAxis);
    ArtObject* grown = GrowBy(0);
    ASSERT_TRUE(grown);
    EXPECT_EQ(SizeI(grown), 4);
    EXPECT_EQ(SizeJ(grown), 2);
    EXPECT_EQ(ReadLine(grown, 3, 0, kAIMeshJAxis), oldSide);
    EXPECT_EQ(ReadLine(grown, 2, 0, kAIMeshJAxis), oldInner);
    ExpectNear({NodePoint(grown, 4, 0), NodePoint(grown, 4, 2)}, {{4, 0}, {4.5, 2.5}});
    EXPECT_TRUE(OnLine(NodePoint(grown, 4, 1), {4, 0}, {4.5, 2.5}));
    // The cells behind the old side keep their shape.
    ExpectNear({NodePoint(grown, 0, 0), NodePoint(grown, 2, 2)}, {{0, 0}, {2, 2}});
}

TEST_F(SewMeshPathTest, DistancesSelectedEndsAndSelectedNodesChooseTheSide) {
    struct Case {
        std::vector<PathAnchor> path;
        Labels selectedNodes;
        ai::int32 sizeI, sizeJ;
        std::vector<std::pair<ai::int32, ai::int32>> nodes;  // where P0 and P1 land
    } cases[] = {
        // The path below the mesh: side 0.
        {{{0.2, -1}, {2.8, -1.2}}, {}, 3, 3, {{0, 0}, {3, 0}}},
        // P0 nearest corner 0, and P1 nearer corner 1 than corner 3: side 0.
        {{{-0.5, 0}, {4, 2.2}}, {}, 3, 3, {{0, 0}, {3, 0}}},
        // Only the last anchor counts: it starts at corner 2, side 2.
        {{{-0.5, 0, false}, {4, 2.2}}, {}, 3, 3, {{0, 3}, {3, 3}}},
        // Corner 3 selected: the row starts there and turns towards corner 2.
        {{{4, 2}, {4, 0.5}}, {"0,2"}, 3, 3, {{0, 3}, {3, 3}}},
        // Corner 1 on selected side 0: side 0 alone decides, though P1 lies
        // nearer corner 2.
        {{{3.5, 0}, {3.5, 2.2}}, {"1,0", "3,0"}, 3, 3, {{3, 0}, {0, 0}}},
        // Side 0 selected, and corner 2, which is on no selected side: the
        // corners of side 0 are allowed instead, though the path lies at
        // the top.
        {{{0.2, 2.5}, {2.8, 2.6}}, {"1,0", "3,2"}, 3, 3, {{0, 0}, {3, 0}}},
        // P0 at corner 2, P1 as far from corner 1 as from corner 3: the
        // previous corner, 1, takes the tie.
        {{{3.2, 2.1}, {0.5, -0.5}}, {}, 4, 2, {{4, 2}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path[0].x << "," << c.path[0].y);
        StartSession();
        LoadMeshAndPath(c.path);
        if (!c.selectedNodes.empty()) Select(Art("m"), c.selectedNodes);
        ArtObject* grown = GrowBy(0);
        ASSERT_TRUE(grown);
        EXPECT_EQ(SizeI(grown), c.sizeI);
        EXPECT_EQ(SizeJ(grown), c.sizeJ);
        ExpectNear({NodePoint(grown, c.nodes[0].first, c.nodes[0].second),
                    NodePoint(grown, c.nodes[1].first, c.nodes[1].second)},
                   {{c.path[0].x, c.path[0].y}, {c.path[1].x, c.path[1].y}});
    }
}

TEST_F(SewMeshPathTest, AltReversesThePathAndCtrlTurnsTheCrossHandlesOver) {
    std::pair<double, double> plain[2][3];  // without [Ctrl], by [Alt]
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(combination);
        StartSession();
        LoadMeshAndPath({{4, 0}, {4.5, 2.5}});
        ArtObject* grown = GrowBy(combination);
        ASSERT_TRUE(grown);
        const bool alt = combination & 1, ctrl = combination & 2;
        ExpectNear({NodePoint(grown, 4, 0), NodePoint(grown, 4, 2)},
                   alt ? Pts{{4.5, 2.5}, {4, 0}} : Pts{{4, 0}, {4.5, 2.5}});
        for (ai::int32 j = 0; j <= 2; ++j) {
            const auto o = OffsetOf(grown, 4, j, kAIMeshIAxis, kAIMeshAxisDecreasing);
            if (!ctrl) {
                plain[alt][j] = o;
                EXPECT_GT(std::hypot(o.first, o.second), 1e-3);
            } else {
                EXPECT_NEAR(o.first, -plain[alt][j].first, 1e-4) << j;
                EXPECT_NEAR(o.second, -plain[alt][j].second, 1e-4) << j;
            }
        }
    }
}

TEST_F(SewMeshPathTest, TheNewSideTakesThePathsColourAndOpacityUnderTheCheckBoxes) {
    const std::string red =
        R"(, "opacity": 0.4, "style": {"stroke": true, "strokeColor": {"kind": "rgb", "values": [1, 0, 0]}, "fill": true, "fillColor": {"kind": "gray", "values": [0.3]}})";
    struct Case {
        int color, opacity;
        std::string outer;
    } cases[] = {
        {1, 1, LookText(Rgb(1, 0, 0), AIReal(0.4))},
        {1, 0, LookText(Rgb(1, 0, 0), AIReal(0.7))},
        {0, 1, Grey08Look(0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << c.opacity);
        StartSession();
        LoadMeshAndPath({{4, 0}, {4.5, 2.5}}, red);
        Paint(Art("m"), "3,1", Rgb(0, 0, 1), AIReal(0.7));
        CColorOpacity::sm_bUseColor = c.color;
        CColorOpacity::sm_bUseOpacity = c.opacity;
        EXPECT_EQ(AddRowFromPath(0, 0), 0);
        EXPECT_EQ(CColorOpacity::sm_bUseColor, c.color);
        ArtObject* grown = Grown();
        ASSERT_TRUE(grown);
        EXPECT_EQ(NodeLook(grown, 3, 1), LookText(Rgb(0, 0, 1), AIReal(0.7)));
        EXPECT_EQ(NodeLook(grown, 4, 1), c.outer);
    }
}

TEST_F(SewMeshPathTest, APaintNodesCannotHoldGivesTheDefaultGrey) {
    // A document from elsewhere may carry a paint of another kind (a pattern,
    // say); nodes take the grey instead of a colour they cannot hold.
    LoadMeshAndPath({{4, 0}, {4.5, 2.5}});
    Art("p")->style.strokeColor.kind = HostColorKind(7);
    EXPECT_EQ(AddRowFromPath(0, 0), 0);
    ArtObject* grown = Grown();
    ASSERT_TRUE(grown);
    EXPECT_EQ(NodeLook(grown, 4, 1), Grey08Look(1));
    ExpectClean();
}

TEST_F(SewMeshPathTest, WhatCannotGrowARowChangesNothing) {
    const std::vector<std::string> docs = {
        PathOf("p", {{4, 0}}) + ", " + Grid("m", 3, 2, 0, 0),
        PathOf("p", {{4, 0}, {4, 2}}) + ", " + Grid("m", 3, 2, 0, 0) + ", " + Grid("n", 1, 1, 9, 9),
        Grid("m", 3, 2, 0, 0),
        PathOf("p", {{4, 0}, {4, 2}}),
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        StartSession();
        Load(doc);
        for (int combination = 0; combination < 4; ++combination)
            ExpectUnchangedBy([&] { Click(164, combination); });
    }
}

TEST_F(SewMeshPathTest, TheCopyIntoAGrownMeshMakesTheNewLineACopyOfTheOldSide) {
    // Each side of a bent 2 x 2 mesh into a plain grid one line larger.
    const struct {
        int side;
        double at;  // where the extra line goes, in index space
        bool alongU;
        ai::int32 oldI, oldJ, newI, newJ;  // the old side's first node and its copy
        AIMeshAxis along;
        AIMeshAxis cross;
        AIMeshAxisSense inward;
        ai::int32 outerI, outerJ;
    } cases[] = {
        {0, 0.5, false, 0, 0, 0, 1, kAIMeshIAxis, kAIMeshJAxis, kAIMeshAxisIncreasing, 0, 0},
        {1, 1.5, true, 2, 0, 2, 0, kAIMeshJAxis, kAIMeshIAxis, kAIMeshAxisDecreasing, 3, 0},
        {2, 1.5, false, 0, 2, 0, 2, kAIMeshIAxis, kAIMeshJAxis, kAIMeshAxisDecreasing, 0, 3},
        {3, 0.5, true, 0, 0, 1, 0, kAIMeshJAxis, kAIMeshIAxis, kAIMeshAxisIncreasing, 0, 0},
    };
    for (const auto& c : cases)
        for (int zeroRow = 0; zeroRow <= 1; ++zeroRow) {
            SCOPED_TRACE(testing::Message() << "side " << c.side << " zeroRow " << zeroRow);
            StartSession();
            Load(Grid("old", 2, 2, 0, 0) + ", " + Grid("grown", 2, 2, 0, 0));
            ArtObject *old = Art("old"), *grown = Art("grown");
            Bend(old, c.oldI, c.oldJ, c.along, 0.3);
            const bool back = c.inward == kAIMeshAxisDecreasing;
            Bend(old, c.oldI - (back && c.cross == kAIMeshIAxis), c.oldJ - (back && c.cross == kAIMeshJAxis), c.cross,
                 0.2);
            MakeBetween(old, Between{c.oldI, c.oldJ, c.along});
            Paint(old, std::to_string(c.oldI) + "," + std::to_string(c.oldJ), Rgb(1, 0, 0), AIReal(0.5));
            ai::int32 line = 0;
            ASSERT_EQ(c.alongU ? sMesh->InsertU(grown, AIReal(c.at), &line) : sMesh->InsertV(grown, AIReal(c.at), &line),
                      kNoErr);
            ASSERT_EQ(_CopyMeshIntoGrownMesh(grown, old, c.side, zeroRow), 0);
            ExpectClean();
            ExpectSound(grown);
            EXPECT_EQ(ReadLine(grown, c.newI, c.newJ, c.along, true), ReadLine(old, c.oldI, c.oldJ, c.along, true));
            const AIMeshAxisSense outward =
                c.inward == kAIMeshAxisIncreasing ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing;
            EXPECT_EQ(ReadChain(grown, c.newI, c.newJ, c.cross, c.inward),
                      ReadChain(old, c.oldI, c.oldJ, c.cross, c.inward));
            const auto in = OffsetOf(grown, c.newI, c.newJ, c.cross, c.inward);
            const auto out = OffsetOf(grown, c.newI, c.newJ, c.cross, outward);
            EXPECT_NEAR(out.first, zeroRow ? 0 : -in.first, 1e-5);
            EXPECT_NEAR(out.second, zeroRow ? 0 : -in.second, 1e-5);
            if (zeroRow) {
                const auto outer = OffsetOf(grown, c.outerI, c.outerJ, c.cross, c.inward);
                EXPECT_NEAR(std::hypot(outer.first, outer.second), 0, 1e-6);
            }
        }
}

TEST_F(SewMeshPathTest, TheCopyIntoAGrownMeshRefusesSizesThatDoNotFitTheSide) {
    Load(Grid("a", 3, 2, 0, 0) + ", " + Grid("b", 3, 3, 0, 0) + ", " + Grid("c", 4, 2, 0, 0));
    const std::string before = qxh::dumpDocument();
    EXPECT_EQ(_CopyMeshIntoGrownMesh(Art("c"), Art("a"), 0, 0), 1);
    EXPECT_EQ(_CopyMeshIntoGrownMesh(Art("b"), Art("a"), 1, 0), 1);
    EXPECT_EQ(_CopyMeshIntoGrownMesh(Art("b"), Art("a"), 4, 0), 1);
    EXPECT_EQ(_CopyMeshIntoGrownMesh(Art("b"), Art("a"), -1, 0), 1);
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

TEST_F(SewMeshPathTest, EveryFailureLeavesTheMeshAndThePath) {
    WholeOrNothingSweep(
        [&] {
            LoadMeshAndPath({{4, 0}, {4.5, 2.5}}, R"(, "opacity": 0.5)");
            Paint(Art("m"), "3,1", Rgb(0, 0, 1), AIReal(0.7));
        },
        [&] { AddRowFromPath(0, 1); },
        [&](const std::string& faulted, const std::string& clean) {
            // The old mesh went; the grown mesh stays with the path.
            return faulted == "Art.DisposeArt" && !Art("m") && CleanResultBeside({"p"}, clean);
        });
}

}  // namespace
}  // namespace qxt
