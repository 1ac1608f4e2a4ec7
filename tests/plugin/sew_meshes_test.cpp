// Sewing two meshes: the pairing each modifier chooses, the new mesh's grid,
// place, selection, opacity and blending, equalised seams, the new row's
// cross handles, the colours that meet at a seam, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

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
