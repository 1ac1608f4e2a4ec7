// Sewing two meshes: the pairing each modifier chooses, the new mesh's grid,
// place, selection, opacity and blending, equalised seams, the new row's
// cross handles, the colours that meet at a seam, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>

#include "JoinFixture.h"
#include "construct/DockedMeshes.h"
#include "construct/SewMeshes.h"

namespace {

using qx::s::sArt;
using qx::s::sBlendStyle;
using qx::s::sMesh;
using qx::s::sMeshVertexIterator;
using Points = std::vector<std::pair<double, double>>;

// Places computed through host reals: exact to the reals' precision.
const double kNear = sizeof(AIReal) == 4 ? 1e-6 : 1e-12;

class SewMeshesTest : public qxt::JoinTest {
protected:
    // Two 2 x 2 meshes of unit cells side by side: "a" (topmost) on x 0..2,
    // "b" on x 2..4; "a" has opacity 0.5 and blending mode 3.
    void SideBySide() {
        Load(Grid("a", 2, 2, 0, 0) + ", " + Grid("b", 2, 2, 2, 0));
        ASSERT_EQ(sBlendStyle->SetOpacity(Art("a"), AIReal(0.5)), kNoErr);
        ASSERT_EQ(sBlendStyle->SetBlendingMode(Art("a"), 3), kNoErr);
    }

    // Runs the command and answers the one new mesh, checking that it took
    // the place of the two sources: directly where "a" stood, selected,
    // with "a"'s opacity and blending mode.
    ArtObject* SewAndCheck(const std::function<int()>& op, size_t aIndex = 0) {
        ArtObject* a = Art("a");
        ArtObject* b = Art("b");
        const size_t before = LayerArt().size();
        EXPECT_EQ(op(), 0);
        ExpectClean();
        EXPECT_FALSE(qxh::isLive(a));
        EXPECT_FALSE(qxh::isLive(b));
        const auto art = LayerArt();
        EXPECT_EQ(art.size(), before - 1);
        if (art.size() <= aIndex) return nullptr;
        ArtObject* made = art[aIndex];
        EXPECT_EQ(made->type, kMeshArt);
        EXPECT_TRUE(qxh::isSelected(made));
        EXPECT_DOUBLE_EQ(sBlendStyle->GetOpacity(made), 0.5);
        EXPECT_EQ(sBlendStyle->GetBlendingMode(made), 3);
        ExpectSound(made);
        return made;
    }

    // Node (i, j)'s handle on its segment along `axis` in `sense`.
    std::pair<double, double> Handle(ArtObject* mesh, int i, int j, AIMeshAxis axis, AIMeshAxisSense sense) {
        AIMeshVertexIterator v = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
        AIRealPoint h{0, 0};
        EXPECT_EQ(sMeshVertexIterator->GetTangent(v, sMeshVertexIterator->GetSegmentIndex(v, axis, sense), &h),
                  kNoErr);
        sMeshVertexIterator->Release(v);
        return std::make_pair(double(h.h), double(h.v));
    }

    void SetHandle(ArtObject* mesh, int i, int j, AIMeshAxis axis, AIMeshAxisSense sense, const AIRealPoint& to) {
        AIMeshVertexIterator v = nullptr;
        ASSERT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->SetTangent(v, sMeshVertexIterator->GetSegmentIndex(v, axis, sense), &to),
                  kNoErr);
        sMeshVertexIterator->Release(v);
    }
};

// Each modifier's pairing of the two facing sides, and where each source's
// nodes land: [] sews the touching sides, [Alt] turns mesh 2 over so that the
// facing corners meet the far ends, [Ctrl] takes the other side through each
// facing corner.
TEST_F(SewMeshesTest, EachModifierPairsTheSidesItNames) {
    const struct {
        int reverse, second;
        ai::int32 cellsI, cellsJ;
        std::function<std::pair<double, double>(int, int)> node;
    } cases[] = {
        {0, 0, 4, 2, [](int i, int j) { return std::make_pair(double(i), double(j)); }},
        {1, 0, 4, 2,
         [](int i, int j) {
             if (i < 2) return std::make_pair(double(i), double(j));
             if (i == 2) return std::make_pair(2.0, 1.0);
             return std::make_pair(double(i), double(2 - j));
         }},
        {0, 1, 2, 4,
         [](int i, int j) {
             if (j > 2) return std::make_pair(double(i), double(j - 2));
             if (j == 2) return std::make_pair(2.0, 0.0);
             return std::make_pair(double(4 - i), double(2 - j));
         }},
        {1, 1, 2, 4,
         [](int i, int j) {
             if (j > 2) return std::make_pair(double(i), double(j - 2));
             if (j == 2) return std::make_pair(1.0 + i, 0.0);
             return std::make_pair(double(2 + i), double(2 - j));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << ", second pair " << c.second);
        StartSession();
        SideBySide();
        ArtObject* made = SewAndCheck([&] { return MeshAddTwo(c.reverse, c.second, 0); });
        ASSERT_TRUE(made);
        ASSERT_EQ(SizeI(made), c.cellsI);
        ASSERT_EQ(SizeJ(made), c.cellsJ);
        for (int j = 0; j <= c.cellsJ; ++j)
            for (int i = 0; i <= c.cellsI; ++i) EXPECT_EQ(NodePoint(made, i, j), c.node(i, j)) << i << "," << j;
    }
}

// Each cell of 152 and 153 runs the sewing its modifiers name: the clicked
// document is exactly the one the direct call makes, and no two cells of an
// id make the same one.
TEST_F(SewMeshesTest, TheDispatcherRunsEachCell) {
    for (int id : {152, 153}) {
        std::set<std::string> made;
        for (int combination = 0; combination < 4; ++combination) {
            SCOPED_TRACE(testing::Message() << id << " combination " << combination);
            StartSession();
            SideBySide();
            ASSERT_EQ(MeshAddTwo(combination & 1, combination >> 1, id == 153), 0);
            const std::string direct = qxh::dumpDocument();
            made.insert(direct);
            StartSession();
            SideBySide();
            Click(id, combination);
            ExpectClean();
            EXPECT_EQ(qxh::dumpDocument(), direct);
            const auto meshes = Meshes();
            ASSERT_EQ(meshes.size(), 1u);
            const bool wide = combination < 2;  // [] and [Alt] sew the touching sides, along J
            EXPECT_EQ(SizeI(meshes[0]), wide ? 4 + (id == 153) : 2);
            EXPECT_EQ(SizeJ(meshes[0]), wide ? 2 : 4 + (id == 153));
        }
        EXPECT_EQ(made.size(), 4u) << id;
    }
}

TEST_F(SewMeshesTest, StackedMeshesBecomeOneColumn) {
    Load(Grid("a", 2, 1, 0, 0) + ", " + Grid("b", 2, 1, 0, 1));
    ASSERT_EQ(sBlendStyle->SetOpacity(Art("a"), AIReal(0.5)), kNoErr);
    ASSERT_EQ(sBlendStyle->SetBlendingMode(Art("a"), 3), kNoErr);
    ArtObject* made = SewAndCheck([] { return MeshAddTwo(0, 0, 0); });
    ASSERT_TRUE(made);
    ASSERT_EQ(SizeI(made), 2);
    ASSERT_EQ(SizeJ(made), 2);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) EXPECT_EQ(NodePoint(made, i, j), std::make_pair(double(i), double(j)));
}

// The result stands where the topmost source stood, among other art.
TEST_F(SewMeshesTest, TheResultTakesTheTopmostSourcesPlace) {
    Load(Path("p", {{9, 9}, {10, 10}}) + ", " + Grid("a", 2, 2, 0, 0) + ", " + Path("q", {{9, 0}, {10, 0}}) +
         ", " + Grid("b", 2, 2, 2, 0));
    ASSERT_EQ(sBlendStyle->SetOpacity(Art("a"), AIReal(0.5)), kNoErr);
    ASSERT_EQ(sBlendStyle->SetBlendingMode(Art("a"), 3), kNoErr);
    ArtObject* made = SewAndCheck([] { return MeshAddTwo(0, 0, 0); }, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(LayerArt()[0], Art("p"));
    EXPECT_EQ(LayerArt()[2], Art("q"));
}

// Seams of 3 and 8 cells: the 3-cell side is cut into 2, 3 and 3; the new
// nodes' opacities are interpolated across their cell.
TEST_F(SewMeshesTest, EqualisingCutsTheShorterSeamAndInterpolatesOpacity) {
    Load(Grid("a", 3, 1, 0, 0) + ", " + Grid("b", 8, 1, 0, 1, 3.0 / 8));
    ArtObject* a = Art("a");
    ArtObject* b = Art("b");
    Paint(a, "0,0", qxt::Rgb(1, 0, 0), AIReal(1.0));
    Paint(a, "1,0", qxt::Rgb(1, 0, 0), AIReal(0.4));
    Paint(a, "2,0", qxt::Rgb(1, 0, 0), AIReal(0.1));
    ASSERT_EQ(EqualizeSewSides(&a, &b, 2, 0), 0);
    ASSERT_EQ(SizeI(a), 8);
    ASSERT_EQ(SizeI(b), 8);
    const double x[9] = {0, 0.5, 1, 4.0 / 3, 5.0 / 3, 2, 7.0 / 3, 8.0 / 3, 3};
    for (int i = 0; i <= 8; ++i) EXPECT_NEAR(NodePoint(a, i, 0).first, x[i], kNear) << i;
    const double opacity[6] = {1.0, 0.7, 0.4, 0.3, 0.2, 0.1};
    for (int i = 0; i <= 5; ++i) {
        AIMeshVertexIterator node = nullptr;
        ASSERT_EQ(sMesh->GetNode(a, i, 0, &node), kNoErr);
        AIReal o = 0;
        EXPECT_EQ(sMeshVertexIterator->GetOpacity(node, &o), kNoErr);
        EXPECT_NEAR(o, opacity[i], 1e-6) << i;
        sMeshVertexIterator->Release(node);
    }
    ExpectSound(a);
    ExpectClean();
}

// The selected vertices choose the corners: unselected, the nearest corners
// face each other; with the left side of mesh 1 selected, its corners on that
// side do.
TEST_F(SewMeshesTest, TheSelectionChoosesTheFacingCorners) {
    Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 2, 0));
    ArtObject* a = Art("a");
    ArtObject* b = Art("b");
    int A1 = -1, A2 = -1, B1 = -1, B2 = -1, C1 = -1, C2 = -1;
    ASSERT_EQ(_Analize2MeshesBeforeAdd(&a, &b, &A1, &A2, &B1, &B2, &C1, &C2), 0);
    EXPECT_EQ(std::vector<int>({A1, A2, B1, B2, C1, C2}), std::vector<int>({1, 0, 2, 3, 0, 1}));
    ASSERT_EQ(sArt->SetArtUserAttr(a, kArtSelected, 0), kNoErr);
    Select(a, {"0,0", "0,1"});
    const std::string before = qxh::dumpDocument();
    ASSERT_EQ(_Analize2MeshesBeforeAdd(&a, &b, &A1, &A2, &B1, &B2, &C1, &C2), 0);
    EXPECT_EQ(std::vector<int>({A1, A2, B1, B2, C1, C2}), std::vector<int>({0, 0, 3, 3, 1, 1}));
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

TEST_F(SewMeshesTest, EqualisingRefusesSidesThatAreNone) {
    Load(Grid("a", 1, 2, 0, 0) + ", " + Grid("b", 2, 3, 1, 0));
    ArtObject* a = Art("a");
    ArtObject* b = Art("b");
    ExpectUnchangedBy([&] {
        EXPECT_EQ(EqualizeSewSides(&a, &b, 4, 0), 1);
        EXPECT_EQ(EqualizeSewSides(&a, &b, 1, -1), 1);
    });
}

TEST_F(SewMeshesTest, SpreadingFollowsTheRemainderRule) {
    EXPECT_EQ(ZF_SpreadOver(8, 3), (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(ZF_SpreadOver(7, 3), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(ZF_SpreadOver(5, 4), (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(ZF_SpreadOver(4, 4), (std::vector<int>{1, 1, 1, 1}));
}

// Sewing meshes whose seams have 4 and 5 cells: the sources keep their
// grids, the result has 5 cells along the seam.
TEST_F(SewMeshesTest, SewingWorksOnCopiesAndLeavesNoSourceChanged) {
    Load(Grid("a", 1, 4, 0, 0, 1, 0.5) + ", " + Grid("b", 2, 5, 1, 0, 1, 0.4));
    const std::string aBefore = qxh::dumpDocument();
    ArtObject* a = Art("a");
    ArtObject* b = Art("b");
    ArtObject* made = nullptr;
    const auto aLines = ReadAllLines(a), bLines = ReadAllLines(b);
    ASSERT_EQ(_MeshAdd(&a, &b, 1, 0, 2, 3, 0, &made), 0);
    EXPECT_EQ(ReadAllLines(a), aLines);
    EXPECT_EQ(ReadAllLines(b), bLines);
    ASSERT_TRUE(made);
    EXPECT_EQ(SizeI(made), 3);
    EXPECT_EQ(SizeJ(made), 5);
    EXPECT_EQ(Meshes().size(), 3u);
    EXPECT_EQ(LayerArt()[0], made);  // directly above mesh 1
    EXPECT_EQ(LayerArt()[1], a);
    ExpectSound(made);
    ExpectClean();
}

// Add-row mode with p = 2, q = 3, n = 4: a 6 x 4 mesh whose row between
// lines i = 2 and i = 3 continues the handles leading into each side.
TEST_F(SewMeshesTest, TheAddedRowContinuesTheHandlesIntoEachSide) {
    Load(Grid("a", 2, 4, 0, 0) + ", " + Grid("b", 3, 4, 5, 0));
    ArtObject* a = Art("a");
    // Node (2, 1) of "a" leads in at 45 degrees; node (0, 2) of "b" has its
    // handle into "b" retracted.
    AIMeshVertexIterator node = nullptr;
    ASSERT_EQ(sMesh->GetNode(a, 2, 1, &node), kNoErr);
    const AIRealPoint slant{1.5, 0.5};
    ASSERT_EQ(sMeshVertexIterator->SetTangent(
                  node, sMeshVertexIterator->GetSegmentIndex(node, kAIMeshIAxis, kAIMeshAxisDecreasing), &slant),
              kNoErr);
    sMeshVertexIterator->Release(node);
    ASSERT_EQ(sMesh->GetNode(Art("b"), 0, 2, &node), kNoErr);
    const AIRealPoint onNode{5, 2};
    ASSERT_EQ(sMeshVertexIterator->SetTangent(
                  node, sMeshVertexIterator->GetSegmentIndex(node, kAIMeshIAxis, kAIMeshAxisIncreasing), &onNode),
              kNoErr);
    sMeshVertexIterator->Release(node);

    ASSERT_EQ(MeshAddTwo(0, 0, 1), 0);
    ExpectClean();
    const auto meshes = Meshes();
    ASSERT_EQ(meshes.size(), 1u);
    ArtObject* made = meshes[0];
    ASSERT_EQ(SizeI(made), 6);
    ASSERT_EQ(SizeJ(made), 4);
    ExpectSound(made);
    auto handle = [&](int i, int j, AIMeshAxisSense sense) { return Handle(made, i, j, kAIMeshIAxis, sense); };
    const double r = std::sqrt(0.5);
    // Row width 3: handles one unit long.
    EXPECT_NEAR(handle(2, 1, kAIMeshAxisIncreasing).first, 2 + r, kNear);
    EXPECT_NEAR(handle(2, 1, kAIMeshAxisIncreasing).second, 1 + r, kNear);
    auto expectNear = [](std::pair<double, double> got, double h, double v) {
        EXPECT_NEAR(got.first, h, kNear);
        EXPECT_NEAR(got.second, v, kNear);
    };
    expectNear(handle(2, 0, kAIMeshAxisIncreasing), 3, 0);
    expectNear(handle(3, 0, kAIMeshAxisDecreasing), 4, 0);
    // The retracted handle: the way from its segment's far vertex.
    expectNear(handle(3, 2, kAIMeshAxisDecreasing), 4, 2);
    // The two parts keep their shapes.
    EXPECT_EQ(NodePoint(made, 6, 4), std::make_pair(8.0, 4.0));
    EXPECT_EQ(NodePoint(made, 2, 4), std::make_pair(2.0, 4.0));
}

// The new row's cross handles take their directions from the user's
// geometry alone: a drawn handle into a side is continued, a retracted one
// goes on the way from its segment's far vertex, whatever the new grid left
// on the row. Meshes moved elsewhere give the same row, moved.
TEST_F(SewMeshesTest, TheRowsHandlesFollowTheSidesHandlesWhereverTheMeshesStand) {
    const struct {
        bool drawnA, drawnB;  // the handles at a's node (1, 0) and b's node (0, 0) into their meshes
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const std::pair<double, double> moves[] = {{0, 0}, {100, 0}, {-37.5, 61}};
    for (const auto& c : cases) {
        for (const auto& move : moves) {
            SCOPED_TRACE(testing::Message() << "a " << (c.drawnA ? "drawn" : "retracted") << ", b "
                                            << (c.drawnB ? "drawn" : "retracted") << ", moved by " << move.first
                                            << ", " << move.second);
            const double x = move.first, y = move.second;
            StartSession();
            // "a" on x 0..10, "b" on x 20..30, both 10 high: the row is 10 wide.
            Load(Grid("a", 1, 1, x, y, 10, 10) + ", " + Grid("b", 1, 1, x + 20, y, 10, 10));
            const AIRealPoint intoA = c.drawnA ? AIRealPoint{AIReal(x + 7), AIReal(y - 3)}
                                               : AIRealPoint{AIReal(x + 10), AIReal(y)};
            const AIRealPoint intoB = c.drawnB ? AIRealPoint{AIReal(x + 24), AIReal(y + 3)}
                                               : AIRealPoint{AIReal(x + 20), AIReal(y)};
            SetHandle(Art("a"), 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing, intoA);
            SetHandle(Art("b"), 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing, intoB);
            ASSERT_EQ(MeshAddTwo(0, 0, 1), 0);
            ExpectClean();
            const auto meshes = Meshes();
            ASSERT_EQ(meshes.size(), 1u);
            ArtObject* made = meshes[0];
            ASSERT_EQ(SizeI(made), 3);
            ASSERT_EQ(SizeJ(made), 1);
            // A third of the row's width along the continued direction:
            // (3, 3) from a's drawn handle, (-4, -3) from b's, and straight
            // across from each far vertex where retracted.
            const double third = 10.0 / 3, r = std::sqrt(0.5);
            const std::pair<double, double> wantA =
                c.drawnA ? std::make_pair(x + 10 + third * r, y + third * r) : std::make_pair(x + 10 + third, y);
            const std::pair<double, double> wantB = c.drawnB
                                                        ? std::make_pair(x + 20 - third * 0.8, y - third * 0.6)
                                                        : std::make_pair(x + 20 - third, y);
            const auto gotA = Handle(made, 1, 0, kAIMeshIAxis, kAIMeshAxisIncreasing);
            const auto gotB = Handle(made, 2, 0, kAIMeshIAxis, kAIMeshAxisDecreasing);
            const double tol = sizeof(AIReal) == 4 ? 1e-4 : 1e-9;
            EXPECT_NEAR(gotA.first, wantA.first, tol);
            EXPECT_NEAR(gotA.second, wantA.second, tol);
            EXPECT_NEAR(gotB.first, wantB.first, tol);
            EXPECT_NEAR(gotB.second, wantB.second, tol);
        }
    }
}

// Move mode on a seam whose sides differ: "a"'s side has a knot and bent
// controls, "b"'s side none and other bends, and both have bent cross
// handles. "b"'s side gets a knot without its curve changing (cut at the
// half), every inner control of the seam becomes the middle of the two
// sides' controls, and each seam node's cross handles move with the node.
TEST_F(SewMeshesTest, MoveModeAveragesTheSeamKeepingEachCurveAndCrossHandle) {
    Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1.2, 0));
    ArtObject* a = Art("a");
    ArtObject* b = Art("b");
    AddKnots(a, 1, 0, kAIMeshJAxis, 1);
    Bend(a, 1, 0, kAIMeshJAxis, 0.1);
    Bend(b, 0, 0, kAIMeshJAxis, -0.15);
    SetHandle(a, 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing, AIRealPoint{AIReal(0.8), AIReal(0.1)});
    SetHandle(b, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing, AIRealPoint{AIReal(1.5), AIReal(-0.1)});
    const Points sideA = ReadLine(a, 1, 0, kAIMeshJAxis).points;
    const Points sideB = ReadLine(b, 0, 0, kAIMeshJAxis).points;
    ASSERT_EQ(sideA.size(), 7u);
    ASSERT_EQ(sideB.size(), 4u);
    const auto crossA = std::make_pair(Handle(a, 1, 0, kAIMeshIAxis, kAIMeshAxisDecreasing),
                                       Handle(a, 1, 1, kAIMeshIAxis, kAIMeshAxisDecreasing));
    const auto crossB = std::make_pair(Handle(b, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing),
                                       Handle(b, 0, 1, kAIMeshIAxis, kAIMeshAxisIncreasing));

    ArtObject* made = nullptr;
    ASSERT_EQ(_MeshAdd(&a, &b, 1, 0, 2, 3, 0, &made), 0);
    ASSERT_TRUE(made);
    ASSERT_EQ(SizeI(made), 2);
    ASSERT_EQ(SizeJ(made), 1);
    ExpectSound(made);
    ExpectClean();

    // "b"'s side cut at t = 1/2, as de Casteljau cuts it.
    auto mid = [](std::pair<double, double> p, std::pair<double, double> q) {
        return std::make_pair((p.first + q.first) / 2, (p.second + q.second) / 2);
    };
    const auto q01 = mid(sideB[0], sideB[1]), q12 = mid(sideB[1], sideB[2]), q23 = mid(sideB[2], sideB[3]);
    const auto r0 = mid(q01, q12), r1 = mid(q12, q23), half = mid(r0, r1);
    const Points cutB = {sideB[0], q01, r0, half, r1, q23, sideB[3]};
    const qxt::LineRead seam = ReadLine(made, 1, 0, kAIMeshJAxis);
    EXPECT_EQ(seam.kinds, "NKN");
    ASSERT_EQ(seam.points.size(), 7u);
    const double tol = sizeof(AIReal) == 4 ? 1e-5 : 1e-9;
    for (size_t k = 0; k < 7; ++k) {
        const auto want = mid(sideA[k], cutB[k]);
        EXPECT_NEAR(seam.points[k].first, want.first, tol) << k;
        EXPECT_NEAR(seam.points[k].second, want.second, tol) << k;
    }
    // Each cross handle keeps its offset from its node.
    const struct {
        int j;
        AIMeshAxisSense sense;
        std::pair<double, double> before, node;
    } handles[] = {
        {0, kAIMeshAxisDecreasing, crossA.first, sideA[0]},
        {1, kAIMeshAxisDecreasing, crossA.second, sideA[6]},
        {0, kAIMeshAxisIncreasing, crossB.first, sideB[0]},
        {1, kAIMeshAxisIncreasing, crossB.second, sideB[3]},
    };
    for (const auto& h : handles) {
        SCOPED_TRACE(testing::Message() << "node (1, " << h.j << "), sense " << h.sense);
        const auto at = NodePoint(made, 1, h.j);
        const auto got = Handle(made, 1, h.j, kAIMeshIAxis, h.sense);
        EXPECT_NEAR(got.first - at.first, h.before.first - h.node.first, tol);
        EXPECT_NEAR(got.second - at.second, h.before.second - h.node.second, tol);
    }
}

// Every entry of the placement table, through every pair of adjacent
// corners of either mesh: in move mode a2 lands on a1's node and b2 on b1's,
// in add-row mode one line further across; every corner of both meshes
// lands on the sewn grid, and the four outer ones are its corners.
TEST_F(SewMeshesTest, ThePlacementPutsMesh2BeyondTheSeamForEverySideAndDirection) {
    const int pairs[8][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 0}, {0, 3}};
    std::set<std::tuple<int, int, int>> entries;
    for (int addRow : {0, 1})
        for (const auto& one : pairs)
            for (const auto& two : pairs) {
                const int a1 = one[0], b1 = one[1], a2 = two[0], b2 = two[1];
                SCOPED_TRACE(testing::Message() << "a1 " << a1 << " b1 " << b1 << " a2 " << a2 << " b2 " << b2
                                                << (addRow ? ", add row" : ", move"));
                // Mesh 1 of 3 x 2 cells, mesh 2 of 3 x 4, and their sides of 3 and 2
                // or 4 cells equalised as sewing does.
                const int i1 = 3, j1 = 2, i2 = 3, j2 = 4;
                ZS_SewLayout lay{};
                ASSERT_EQ(ZF_SewLayout(i1, j1, i2, j2, a1, a2, b1, b2, addRow, &lay), 0);
                entries.insert({lay.s1, lay.s2, lay.sameDirection});
                auto corner = [](int k, int ci, int cj) {
                    return std::make_pair((k == 1 || k == 2) ? ci : 0, (k == 2 || k == 3) ? cj : 0);
                };
                auto place = [&](const ZS_RestoreMeshData& to, std::pair<int, int> node) {
                    long long mi = -1, mj = -1;
                    ZF_PartNodeOf(to, node.first, node.second, mi, mj);
                    EXPECT_GE(mi, 0);
                    EXPECT_LE(mi, lay.cellsI);
                    EXPECT_GE(mj, 0);
                    EXPECT_LE(mj, lay.cellsJ);
                    return std::make_pair(int(mi), int(mj));
                };
                const auto at1 = [&](int k) { return place(lay.to1, corner(k, lay.cellsI1, lay.cellsJ1)); };
                const auto at2 = [&](int k) { return place(lay.to2, corner(k, lay.cellsI2, lay.cellsJ2)); };
                // One line further across: away from mesh 1's far side.
                const bool seamAlongI = lay.s1 % 2 == 0;
                const int beyond = (lay.s1 == 1 || lay.s1 == 2) ? addRow : -addRow;
                for (const auto& [c1, c2] : {std::make_pair(a1, a2), std::make_pair(b1, b2)}) {
                    auto want = at1(c1);
                    (seamAlongI ? want.second : want.first) += beyond;
                    EXPECT_EQ(at2(c2), want) << c1 << " meets " << c2;
                }
                std::set<std::pair<int, int>> outer;
                for (int c = 0; c < 4; ++c) outer.insert(corner(c, lay.cellsI, lay.cellsJ));
                for (int k = 0; k < 4; ++k) {
                    if (k != a1 && k != b1) {
                        EXPECT_TRUE(outer.count(at1(k))) << "mesh 1 corner " << k;
                    }
                    if (k != a2 && k != b2) {
                        EXPECT_TRUE(outer.count(at2(k))) << "mesh 2 corner " << k;
                    }
                }
            }
    EXPECT_EQ(entries.size(), 32u);  // each side pair in both directions
}

// Colours at a seam in move mode, with both check boxes off: gray meets
// three-colour and four-colour by the conversions; four-colour and
// three-colour keep their own colours; opacities are averaged.
TEST_F(SewMeshesTest, SeamColoursMixOnlyKindsThatMix) {
    const struct {
        HostColor a, b;
        bool mixed;
        HostColor mean;
    } cases[] = {
        {{kHostGrayColor, {0.2f, 0, 0, 0}}, qxt::Rgb(0.4, 0.6, 0.8), true, qxt::Rgb(0.6, 0.7, 0.8)},
        {{kHostGrayColor, {0.2f, 0, 0, 0}}, {kHostFourColor, {0.2f, 0.4f, 0.6f, 0.8f}}, true,
         {kHostFourColor, {0.1f, 0.2f, 0.3f, 0.5f}}},
        {qxt::Rgb(0.2, 0.4, 0.6), qxt::Rgb(0.4, 0.4, 0.0), true, qxt::Rgb(0.3, 0.4, 0.3)},
        {{kHostFourColor, {0.2f, 0.4f, 0.6f, 0.8f}}, qxt::Rgb(0.4, 0.6, 0.8), false, {}},
    };
    for (const auto& c : cases) {
        StartSession();
        Load(Grid("a", 1, 1, 0, 0) + ", " + Grid("b", 1, 1, 1, 0));
        Paint(Art("a"), "1,0", c.a, AIReal(0.2));
        Paint(Art("b"), "0,0", c.b, AIReal(0.6));
        ASSERT_EQ(BtnsRunQxFunc(152, false, false, false, false), kNoErr);
        const auto meshes = Meshes();
        ASSERT_EQ(meshes.size(), 1u);
        const HostColor expect = c.mixed ? c.mean : c.b;  // mesh 2's part is written last
        const std::string look = NodeLook(meshes[0], 1, 0);
        char want[40];
        std::snprintf(want, sizeof want, "/%.9g", double(AIReal(0.4)));
        EXPECT_EQ(look.substr(look.find('/')), want);
        HostColor got{};
        AIMeshVertexIterator node = nullptr;
        ASSERT_EQ(sMesh->GetNode(meshes[0], 1, 0, &node), kNoErr);
        ASSERT_EQ(sMeshVertexIterator->GetColor(node, &got), kNoErr);
        sMeshVertexIterator->Release(node);
        EXPECT_EQ(got.kind, expect.kind);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.c[k], expect.c[k], 1e-6) << k;
        ExpectClean();
    }
}

// The structural-copy flag is put back as found: an outer holder keeps it.
TEST_F(SewMeshesTest, AnOuterHoldOfTheStructuralFlagIsKept) {
    SideBySide();
    {
        CUseAllScope outer;
        EXPECT_EQ(MeshAddTwo(0, 0, 0), 0);
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
        EXPECT_EQ(MeshAddTwo(0, 0, 0), 1);
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
        EXPECT_EQ(MeshAddMany(0), 0);
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 1);
    }
    EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
}

TEST_F(SewMeshesTest, FewerThanTwoMeshesChangeNothing) {
    for (const std::string& doc : {Grid("a", 2, 2, 0, 0), Grid("a", 2, 2, 0, 0) + ", " + Path("p", {{2, 0}, {2, 2}})}) {
        StartSession();
        Load(doc);
        ExpectUnchangedBy([] { EXPECT_EQ(MeshAddTwo(0, 0, 0), 1); });
    }
}

TEST_F(SewMeshesTest, AThirdMeshStays) {
    Load(Grid("a", 2, 2, 0, 0) + ", " + Grid("b", 2, 2, 2, 0) + ", " + Grid("c", 1, 1, 9, 9));
    ArtObject* c = Art("c");
    const auto cLines = ReadAllLines(c);
    ASSERT_EQ(MeshAddTwo(0, 0, 0), 0);
    ASSERT_TRUE(qxh::isLive(c));
    EXPECT_EQ(ReadAllLines(c), cLines);
    EXPECT_EQ(Meshes().size(), 2u);
}

// Every host call failed in turn: the whole document exactly as before, or
// exactly the clean run's result (beside which one source may stay when its
// disposal failed).
TEST_F(SewMeshesTest, EveryFailedHostCallLeavesTheDocumentAsItWas) {
    for (int addRow : {0, 1}) {
        SCOPED_TRACE(addRow ? "add row" : "move");
        WholeOrNothingSweep(
            [&] {
                Load(Grid("a", 1, 2, 0, 0) + ", " + Grid("b", 2, 3, 1.2, 0, 1, 2.0 / 3));
                Paint(Art("a"), "1,1", qxt::Rgb(1, 0, 0), AIReal(0.5));
                MakeBetween(Art("b"), qxt::Between{0, 1, kAIMeshJAxis});
                Select(Art("a"), {"1,0", "1,1"});
            },
            [&] { MeshAddTwo(0, 0, addRow); },
            [&](const std::string& faulted, const std::string& clean) {
                return faulted == "Art.DisposeArt" && CleanResultBeside({"a", "b"}, clean);
            });
    }
}

}  // namespace
