// Handles made smooth, set at one third, retracted and turned to 90 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "HandlesFixture.h"
#include "edit/Handles.h"
#include "host/io/DocumentIO.h"

namespace {

using qxt::AngleGap;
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

class HandlesOpTest : public qxt::HandlesTest {};

const double kPi = 3.141592653589793;

// Each case sets two handles at lengths l1, l2 and angles a1, a2 from p = (5, 7), then expects the
// lengths kept and the angles moved to b1, b2. For example, 10 and -160 degrees are 170 degrees
// apart, so each moves 5 degrees further out, to 15 and -165.
TEST_F(HandlesOpTest, MakeHandlesOppositeTurnsBothAboutTheirMean) {
    const double deg = kPi / 180;
    const struct {
        const char* what;
        double l1, a1, l2, a2;  // handles before, from p = (5, 7)
        double b1, b2;          // their angles after (lengths kept)
    } cases[] = {
        {"equal angles", 2, 0, 1, 0, -kPi / 2, kPi / 2},
        {"both left, 170 and -170", 1, 170 * deg, 3, -170 * deg, kPi / 2, -kPi / 2},
        {"nearly opposite, a1 > a2", 1, 10 * deg, 2, -160 * deg, 15 * deg, -165 * deg},
        {"nearly opposite, a1 < a2", 1, -10 * deg, 2, 160 * deg, -15 * deg, 165 * deg},
        {"opposite already", 1, 0, 2, kPi, 0, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AIRealPoint p{5, 7};
        // The polar inputs are cast to AIReal, so the handles carry that type's rounding, which
        // the 1e-5 tolerances below allow for.
        AIRealPoint h1{AIReal(5 + c.l1 * std::cos(c.a1)), AIReal(7 + c.l1 * std::sin(c.a1))};
        AIRealPoint h2{AIReal(5 + c.l2 * std::cos(c.a2)), AIReal(7 + c.l2 * std::sin(c.a2))};
        qx::handles::MakeHandlesOpposite(p, h1, h2);
        EXPECT_NEAR(std::hypot(h1.h - 5, h1.v - 7), c.l1, 1e-5);
        EXPECT_NEAR(std::hypot(h2.h - 5, h2.v - 7), c.l2, 1e-5);
        // Angles are compared through AngleGap and its result, not by subtracting raw atan2
        // values.
        EXPECT_LT(AngleGap(std::atan2(h1.v - 7, h1.h - 5), c.b1), 1e-5);
        EXPECT_LT(AngleGap(std::atan2(h2.v - 7, h2.h - 5), c.b2), 1e-5);
    }
    // A retracted handle has no direction: the pair stays exactly as it was.
    for (int which = 0; which < 3; ++which) {
        const AIRealPoint p{5, 7};
        AIRealPoint h1 = which == 1 ? AIRealPoint{6, 8} : p, h2 = which == 2 ? AIRealPoint{4, 9} : p;
        const AIRealPoint was1 = h1, was2 = h2;
        qx::handles::MakeHandlesOpposite(p, h1, h2);
        // Exact equality, not a tolerance: a retracted pair must not be touched at all.
        EXPECT_TRUE(h1.h == was1.h && h1.v == was1.v && h2.h == was2.h && h2.v == was2.v) << which;
    }
    ExpectClean();
}

// A 2 x 2 mesh whose inner node (1, 1) has bent I handles.
class HandlesSmoothTest : public HandlesOpTest {
protected:
    // I+ at 0.2 and I- at pi are bent by 0.2 from a straight line, and J+ at pi/2 + 0.1 against J-
    // at -pi/2 is bent by 0.1. The whole mesh is selected, so corner nodes are candidates too.
    ArtObject* Build() {
        ArtObject* mesh = NewMesh(2, 2);
        SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0.2);
        SetHandlePolar(mesh, 1, 1, kIm, 0.5, kPi);
        SetHandlePolar(mesh, 1, 1, kJp, 0.3, kPi / 2 + 0.1);
        SetHandlePolar(mesh, 1, 1, kJm, 0.2, -kPi / 2);
        SelectWhole(mesh);
        return mesh;
    }
};

TEST_F(HandlesSmoothTest, PairsPerModifierAndCornersOnlyWithCtrlAlt) {
    const struct {
        int combination;
        bool i, j, corners;
    } cases[] = {{0, true, true, false}, {1, true, false, false}, {2, false, true, false}, {3, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combination);
        StartSession();
        ArtObject* mesh = Build();
        // The angles before the click, to show that a pair the combination does not name keeps its
        // direction.
        const auto before = Polar(mesh, 1, 1, kIp), beforeJ = Polar(mesh, 1, 1, kJp);
        const Pt2 corner0 = Handle(mesh, 0, 0, kIp);
        EXPECT_EQ(Click(144, c.combination), kNoErr);
        ExpectClean();
        const auto ip = Polar(mesh, 1, 1, kIp), im = Polar(mesh, 1, 1, kIm);
        const auto jp = Polar(mesh, 1, 1, kJp), jm = Polar(mesh, 1, 1, kJm);
        // Smoothing turns handles but keeps their lengths, 0.3 and 0.5, in every combination.
        EXPECT_NEAR(ip.first, 0.3, 1e-6);
        EXPECT_NEAR(im.first, 0.5, 1e-6);
        if (c.i) {
            EXPECT_NEAR(AngleGap(ip.second, im.second), kPi, 1e-6);
            // I+ at 0.2 and I- at pi are pi - 0.2 apart, so closing the gap moves each by 0.1,
            // leaving I+ at 0.1 and I- at pi - 0.1.
            EXPECT_NEAR(AngleGap(ip.second, 0.1), 0, 1e-6);  // both turned by -0.1
            // A smoothed pair also has its increasing-side smooth flag set to 1.
            EXPECT_EQ(NodeFlag(mesh, 1, 1, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
        } else {
            EXPECT_NEAR(ip.second, before.second, 1e-9);
        }
        if (c.j)
            EXPECT_NEAR(AngleGap(jp.second, jm.second), kPi, 1e-6);
        else
            EXPECT_NEAR(jp.second, beforeJ.second, 1e-9);
        if (c.corners) {
            // Corner (0, 0): I+ at 0 and J+ at 90 degrees go to -45 and 135.
            EXPECT_LT(AngleGap(Polar(mesh, 0, 0, kIp).second, -kPi / 4), 1e-6);
            EXPECT_LT(AngleGap(Polar(mesh, 0, 0, kJp).second, 3 * kPi / 4), 1e-6);
            // The corner handle keeps the 1/3 length that NewMesh gives its handles, as at node
            // (1, 0) in the 90-degree test.
            EXPECT_NEAR(Polar(mesh, 0, 0, kJp).first, 1.0 / 3, 1e-6);
            EXPECT_LT(AngleGap(Polar(mesh, 2, 2, kIm).second, 3 * kPi / 4), 1e-6);  // I- at pi, J- at -pi/2
            EXPECT_LT(AngleGap(Polar(mesh, 2, 2, kJm).second, -kPi / 4), 1e-6);
            EXPECT_EQ(NodeFlag(mesh, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
        } else {
            // Without corners, the corner handle stays exactly where it was.
            EXPECT_EQ(Handle(mesh, 0, 0, kIp), corner0);
        }
    }
}

// Node (1, 1) has a bent I+ and a retracted I-, and only (1, 1) is selected. Node (1, 0) has the
// same bent I+, but it is not selected.
TEST_F(HandlesSmoothTest, OnlySelectedPointsAndARetractedHandleKeepsItsPartner) {
    ArtObject* mesh = NewMesh(2, 2);
    SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0.2);
    SetHandle(mesh, 1, 1, kIm, NodePoint(mesh, 1, 1));
    SetHandlePolar(mesh, 1, 0, kIp, 0.3, 0.2);
    Select(mesh, {"1,1"});
    const Pt2 ip = Handle(mesh, 1, 1, kIp), other = Handle(mesh, 1, 0, kIp);
    qx::handles::SmoothNodes(1, 1, 0);
    // The retracted I- gives I+ no direction to be made opposite to, so I+ stays exactly where it
    // was and I- stays on the node.
    EXPECT_EQ(Handle(mesh, 1, 1, kIp), ip);
    EXPECT_EQ(Handle(mesh, 1, 1, kIm), NodePoint(mesh, 1, 1));
    EXPECT_EQ(Handle(mesh, 1, 0, kIp), other);
    ExpectClean();
}

// "Handles 1/3" and "Handles 0" on a 2 x 2 mesh with nodes (1, 1), (2, 1)
// and (1, 2) selected: which node handles each modifier changes, and the
// smooth flags after. "1/3" starts from every flag off and tests the pairs
// the modifier names (a pair of thirds, or with a retracted handle, lies on
// one line: its increasing flag goes on); "0" starts from every flag on and
// clears exactly the flag of each handle it retracts.
TEST_F(HandlesOpTest, ThirdsAndZeroPerModifier) {
    // Each handle slot gets a key such as "2,1 I-", used both for the sets and for the map of
    // positions.
    typedef std::set<std::string> Changed;  // "i,j D" with D one of I+ I- J+ J-
    const char* names[4] = {"I+", "I-", "J+", "J-"};
    // Ten slots: four at (1, 1), three at (2, 1), which has no I+ on the edge i = 2, and three at
    // (1, 2), which has no J+ on the edge j = 2.
    const Changed all = {"1,1 I+", "1,1 I-", "1,1 J+", "1,1 J-", "2,1 I-", "2,1 J+", "2,1 J-",
                         "1,2 I+", "1,2 I-", "1,2 J-"};
    const struct {
        int combination;
        Changed changed;
        Changed thirdsFlags;  // the flags "1/3" turns on
    } cases[] = {
        {0, all, {"1,1 I+", "1,1 J+", "2,1 J+", "1,2 I+"}},
        {1, {"1,1 I+", "2,1 I-"}, {"1,1 I+", "1,2 I+"}},
        {2, {"1,1 J+", "1,2 J-"}, {"1,1 J+", "2,1 J+"}},
        {3, {"1,1 I+", "2,1 I-", "1,1 J+", "1,2 J-"}, {"1,1 I+", "1,1 J+", "2,1 J+", "1,2 I+"}},
    };
    auto key = [&](ai::int32 i, ai::int32 j, int d) {
        return std::to_string(i) + "," + std::to_string(j) + " " + names[d];
    };
    // Mode 0 starts from retracted handles with every flag off and expects thirds. Mode 1 starts
    // from the default handles with every flag on and expects retraction.
    for (int mode = 0; mode < 2; ++mode) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", combination " << c.combination);
            StartSession();
            ArtObject* mesh = NewMesh(2, 2);
            if (mode == 0) {  // from retracted handles, which "1/3" points at the neighbours
                SelectWhole(mesh);
                // With the whole mesh selected, this call gives mode 0 its retracted start. The
                // art is then deselected before the three nodes are selected.
                qx::handles::Nodes13or0(1, 0, 0, 0);
                ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, 0), kNoErr);
            }
            // A negative NodeFlag marks a slot with no handle on the mesh edge. Only existing
            // flags are set, off in mode 0 and on in mode 1.
            for (ai::int32 i = 0; i <= 2; ++i)
                for (ai::int32 j = 0; j <= 2; ++j)
                    for (int d = 0; d < 4; ++d)
                        if (NodeFlag(mesh, i, j, AxisOf(Dir(d)), SenseOf(Dir(d))) >= 0)
                            SetNodeFlag(mesh, i, j, AxisOf(Dir(d)), SenseOf(Dir(d)), mode == 1);
            Select(mesh, {"1,1", "2,1", "1,2"});
            // All 36 slots (9 nodes by 4 directions) are recorded, so a change to an unselected
            // node also shows up in changed.
            std::map<std::string, Pt2> before;
            for (ai::int32 i = 0; i <= 2; ++i)
                for (ai::int32 j = 0; j <= 2; ++j)
                    for (int d = 0; d < 4; ++d) before[key(i, j, d)] = Handle(mesh, i, j, Dir(d));
            EXPECT_EQ(Click(mode == 0 ? 145 : 146, c.combination), kNoErr);
            ExpectClean();
            Changed changed, flipped;
            for (ai::int32 i = 0; i <= 2; ++i)
                for (ai::int32 j = 0; j <= 2; ++j)
                    for (int d = 0; d < 4; ++d) {
                        const Pt2 now = Handle(mesh, i, j, Dir(d)), p = NodePoint(mesh, i, j);
                        const int flag = NodeFlag(mesh, i, j, AxisOf(Dir(d)), SenseOf(Dir(d)));
                        // A flag counts as flipped when it no longer holds the value it started
                        // from in this mode.
                        if (flag >= 0 && flag != (mode == 1 ? 1 : 0)) flipped.insert(key(i, j, d));
                        if (now != before[key(i, j, d)]) changed.insert(key(i, j, d));
                        // Only changed handles are measured: 1/3 long in mode 0, because the
                        // neighbours lie one unit away, and 0 long in mode 1.
                        if (!changed.count(key(i, j, d))) continue;
                        const double length = std::hypot(now.first - p.first, now.second - p.second);
                        EXPECT_NEAR(length, mode == 0 ? 1.0 / 3 : 0.0, 1e-6) << key(i, j, d);
                    }
            EXPECT_EQ(changed, c.changed);
            // In mode 1 the flipped flags must be exactly the changed handles, since each
            // retracted handle loses exactly its own flag.
            EXPECT_EQ(flipped, mode == 0 ? c.thirdsFlags : c.changed) << "smooth flags";
        }
    }
}

// Node (1, 2) moves to (1, 2.5), so the J segment from (1, 1) is 1.5 long. J+ at 0.4 long is
// within 0.5, so it is re-aimed at that node with length 1.5 / 3 = 0.5. I+ at 0.9 long keeps its
// angle of 0.4 and gets length 1/3.
TEST_F(HandlesOpTest, ThirdsKeepTheDirectionOfAHandleLongerThanHalf) {
    ArtObject* mesh = NewMesh(2, 2);
    SetHandlePolar(mesh, 1, 1, kIp, 0.9, 0.4);   // kept direction, length 1/3
    SetHandlePolar(mesh, 1, 1, kJp, 0.4, 1.0);   // within 0.5: points at (1, 2)
    MoveNode(mesh, 1, 2, {1.0, 2.5});
    Select(mesh, {"1,1"});
    const Pt2 farBefore = Handle(mesh, 1, 2, kJm);
    qx::handles::Nodes13or0(0, 0, 0, 0);
    const auto ip = Polar(mesh, 1, 1, kIp), jp = Polar(mesh, 1, 1, kJp);
    EXPECT_NEAR(ip.first, 1.0 / 3, 1e-6);
    EXPECT_NEAR(ip.second, 0.4, 1e-6);
    EXPECT_NEAR(jp.first, 1.5 / 3, 1e-6);
    EXPECT_NEAR(jp.second, kPi / 2, 1e-6);
    // Node (1, 2) is not selected, so its J- handle is left alone even though its node moved.
    EXPECT_EQ(Handle(mesh, 1, 2, kJm), farBefore);  // not selected
    ExpectClean();
}

// "Handles 90 deg" on the inner node (1, 1) of a 2 x 2 mesh.
class HandlesAngle90Test : public HandlesOpTest {
protected:
    // Checks a handle's length and angle at a 1e-5 tolerance, and names the direction in any
    // failure message.
    void ExpectPolar(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d, double length, double angle) {
        const auto got = Polar(mesh, i, j, d);
        EXPECT_NEAR(got.first, length, 1e-5) << "direction " << d;
        EXPECT_LT(AngleGap(got.second, angle), 1e-5) << "direction " << d << " at " << got.second;
    }
};

TEST_F(HandlesAngle90Test, BothTurnedKeepTheirBisector) {
    ArtObject* mesh = NewMesh(2, 2);
    // h = 0: I and J pairs point the same ways.
    SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0);
    SetHandlePolar(mesh, 1, 1, kIm, 0.4, kPi);
    SetHandlePolar(mesh, 1, 1, kJp, 0.2, 0);
    SetHandlePolar(mesh, 1, 1, kJm, 0.1, kPi);
    Select(mesh, {"1,1"});
    EXPECT_EQ(Click(159, 0), kNoErr);
    ExpectClean();
    ExpectPolar(mesh, 1, 1, kIp, 0.3, -kPi / 4);
    ExpectPolar(mesh, 1, 1, kIm, 0.4, 3 * kPi / 4);
    ExpectPolar(mesh, 1, 1, kJp, 0.2, kPi / 4);
    ExpectPolar(mesh, 1, 1, kJm, 0.1, -3 * kPi / 4);
    EXPECT_EQ(NodeFlag(mesh, 1, 1, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
    EXPECT_EQ(NodeFlag(mesh, 1, 1, kAIMeshJAxis, kAIMeshAxisIncreasing), 1);
    // Unselected nodes keep their handles.
    EXPECT_EQ(Handle(mesh, 1, 0, kJp), Pt2(1.0, AIReal(1.0 / 3)));
}

TEST_F(HandlesAngle90Test, OneDirectionTurnedFromTheOppositeMadeOther) {
    // [Alt]: I handles at 0.2 and pi stay stored; their opposite-made line
    // runs at 0.1, so the J handles go to 0.1 + pi/2 and 0.1 - pi/2.
    ArtObject* mesh = NewMesh(2, 2);
    SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0.2);
    SetHandlePolar(mesh, 1, 1, kIm, 0.4, kPi);
    SetHandlePolar(mesh, 1, 1, kJp, 0.2, 1.0);
    SetHandlePolar(mesh, 1, 1, kJm, 0.1, -1.0);
    Select(mesh, {"1,1"});
    const Pt2 ip = Handle(mesh, 1, 1, kIp), im = Handle(mesh, 1, 1, kIm);
    EXPECT_EQ(Click(159, 1), kNoErr);
    EXPECT_EQ(Handle(mesh, 1, 1, kIp), ip);
    EXPECT_EQ(Handle(mesh, 1, 1, kIm), im);
    ExpectPolar(mesh, 1, 1, kJp, 0.2, 0.1 + kPi / 2);
    ExpectPolar(mesh, 1, 1, kJm, 0.1, 0.1 - kPi / 2);
    // [Ctrl]: the I handles turn to stand at 90 degrees to the J line.
    EXPECT_EQ(Click(159, 2), kNoErr);
    ExpectPolar(mesh, 1, 1, kIp, 0.3, 0.1);
    ExpectPolar(mesh, 1, 1, kIm, 0.4, 0.1 + kPi);
    ExpectClean();
}

TEST_F(HandlesAngle90Test, ASideNodeTurnsItsOneJHandle) {
    ArtObject* mesh = NewMesh(2, 2);
    SetHandlePolar(mesh, 1, 2, kJm, 0.3, -kPi / 2 + 0.4);
    Select(mesh, {"1,2"});
    EXPECT_EQ(Click(159, 1), kNoErr);
    ExpectPolar(mesh, 1, 2, kJm, 0.3, -kPi / 2);
    EXPECT_EQ(NodeFlag(mesh, 1, 2, kAIMeshJAxis, kAIMeshAxisDecreasing), 0);
    ExpectClean();
}

// A retracted handle takes its partner's direction reversed, or with both
// retracted the direction towards its far vertex.
TEST_F(HandlesAngle90Test, ARetractedHandleTakesItsDirectionFromItsPartnerOrItsSegment) {
    ArtObject* mesh = NewMesh(2, 2);
    SetHandle(mesh, 1, 1, kIp, NodePoint(mesh, 1, 1));
    SetHandlePolar(mesh, 1, 1, kIm, 0.4, kPi - 0.3);
    SetHandlePolar(mesh, 1, 1, kJp, 0.2, 1.0);
    Select(mesh, {"1,1"});
    qx::handles::Angle90Deg(1, 0);
    ExpectPolar(mesh, 1, 1, kJp, 0.2, -0.3 + kPi / 2);
    EXPECT_EQ(Handle(mesh, 1, 1, kIp), NodePoint(mesh, 1, 1));

    SetHandle(mesh, 1, 1, kIm, NodePoint(mesh, 1, 1));
    MoveNode(mesh, 2, 1, {2.0, 1.5});
    qx::handles::Angle90Deg(1, 0);
    ExpectPolar(mesh, 1, 1, kJp, 0.2, std::atan2(0.5, 1.0) + kPi / 2);
    // Turning the retracted pair itself keeps it retracted.
    qx::handles::Angle90Deg(1, 1);
    EXPECT_EQ(Handle(mesh, 1, 1, kIp), NodePoint(mesh, 1, 1));
    EXPECT_EQ(Handle(mesh, 1, 1, kIm), NodePoint(mesh, 1, 1));
    ExpectClean();
}

// A second mesh is selected whole and then deselected as art. The first mesh has (1, 1) selected
// and then unselected as a vertex, so it stays selected art with no selected point.
TEST_F(HandlesOpTest, NothingSelectedChangesNothing) {
    ArtObject* mesh = NewMesh(2, 2);
    SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0.2);
    ArtObject* other = NewMesh(1, 1);
    SelectWhole(other);
    ASSERT_EQ(sArt->SetArtUserAttr(other, kArtSelected, 0), kNoErr);
    Select(mesh, {"1,1"});
    AIMeshSelection s = nullptr;  // selected art, no selected point
    ASSERT_EQ(sMesh->GetSelection(mesh, &s), kNoErr);
    AIMeshVertexIterator v = nullptr;
    ASSERT_EQ(sMesh->GetNode(mesh, 1, 1, &v), kNoErr);
    ASSERT_EQ(sMeshSelection->SelectVertex(s, v, false), kNoErr);
    sMeshVertexIterator->Release(v);
    sMeshSelection->Release(s);
    const std::string before = qxh::dumpDocument();
    // Each of the four commands, under combinations 0 to 2, must return kNoErr and leave the dump
    // unchanged.
    for (int id : {144, 145, 146, 159})
        for (int combination = 0; combination < 3; ++combination) EXPECT_EQ(Click(id, combination), kNoErr);
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

}  // namespace
