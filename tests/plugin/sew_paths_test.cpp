// Sewing two paths into a one-cell mesh, and the read-out of where the ends
// of the selected paths meet.
#include "PathsFixture.h"
#include "construct/SewMeshPath.h"
#include "construct/SewPaths.h"
#include "edit/Handles.h"

namespace qxt {
namespace {

// Builds on PathsTest with a standard two-path document and a lookup of the single mesh that a
// sewing is expected to leave.
class SewPathsTest : public PathsTest {
protected:
    // A from (0, 0) to (10, 0), B from (11, 5) to (0, 6): A's last and B's
    // first anchor are the closest pair.
    void LoadPair(bool selectA0Only = false, const std::string& extraA = "", const std::string& extraB = "") {
        // With selectA0Only, A's second anchor is loaded unselected, so only A's first anchor is
        // an eligible end. extraA and extraB are appended to each path's description, for example
        // an opacity or a style.
        Load(PathOf("a", {{0, 0, true}, {10, 0, !selectA0Only}}, extraA) + ", " +
             PathOf("b", {{11, 5}, {0, 6}}, extraB));
    }
    // Records a failure unless exactly one mesh is on the layer. It answers null in that case, so
    // callers ASSERT on the pointer before using it.
    ArtObject* Sewn() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.size() == 1 ? meshes[0] : nullptr;
    }
};

// Click 164 runs once per modifier combination. Combinations 1 and 3 swap B's corners on j = 1, so
// the low bit lays B the other way; the high bit changes nothing for two paths.
TEST_F(SewPathsTest, TheClosestEndsAreJoinedAndAltLaysTheSecondPathTheOtherWay) {
    struct Case {
        int combination;
        // A's last anchor (10, 0) meets B's first (11, 5), so A runs from (10, 0) back to (0, 0)
        // along j = 0 and B starts at (11, 5) on j = 1.
        std::vector<std::pair<double, double>> corners;  // (0,0), (1,0), (0,1), (1,1)
        bool endsSelected = true;  // else no end of either path is selected, which offers both
    } cases[] = {
        {0, {{10, 0}, {0, 0}, {11, 5}, {0, 6}}},
        {1, {{10, 0}, {0, 0}, {0, 6}, {11, 5}}},
        {2, {{10, 0}, {0, 0}, {11, 5}, {0, 6}}},
        {3, {{10, 0}, {0, 0}, {0, 6}, {11, 5}}},
        {0, {{10, 0}, {0, 0}, {11, 5}, {0, 6}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.combination << (c.endsSelected ? "" : ", no end selected"));
        StartSession();
        CColorOpacity::sm_bUseColor = 1;
        if (c.endsSelected)
            LoadPair();
        else
            Load(PathOf("a", {{0, 0, false}, {10, 0, false}}) + ", " + PathOf("b", {{11, 5, false}, {0, 6, false}}));
        ArtObject *a = Art("a"), *b = Art("b");
        Click(164, c.combination);
        ExpectClean();
        EXPECT_FALSE(qxh::isLive(a));
        EXPECT_FALSE(qxh::isLive(b));
        ArtObject* mesh = Sewn();
        ASSERT_TRUE(mesh);
        ExpectSound(mesh);
        ExpectNear({NodePoint(mesh, 0, 0), NodePoint(mesh, 1, 0), NodePoint(mesh, 0, 1), NodePoint(mesh, 1, 1)},
                   c.corners);
        // The side built from B, j = 1, comes out selected.
        EXPECT_EQ(Selected(mesh), (Labels{"0,1", "1,1"}));
    }
}

TEST_F(SewPathsTest, SelectedEndsAloneAreEligibleAndEqualDistancesKeepTheEarlierPair) {
    // Only A's first anchor selected: A0 goes to node (0, 0) whatever the distances.
    LoadPair(true);
    // Only A0 may be chosen. B's nearer end to it is (0, 6), at distance 6 against about 12.1 for
    // (11, 5).
    EXPECT_EQ(Sew2Pathes(0), 0);
    ArtObject* mesh = Sewn();
    ASSERT_TRUE(mesh);
    ExpectNear({NodePoint(mesh, 0, 0), NodePoint(mesh, 0, 1)}, {{0, 0}, {0, 6}});

    // A square's opposite sides: (A0, B0) and (A1, B1) tie; the first wins.
    StartSession();
    Load(PathOf("a", {{0, 0}, {4, 0}}) + ", " + PathOf("b", {{0, 4}, {4, 4}}));
    // Seeded with 7 so the checks prove that ChooseSewEnds writes both outputs.
    ai::int32 endA = 7, endB = 7;
    EXPECT_EQ(ChooseSewEnds(Art("a"), Art("b"), endA, endB), 0);
    // A0-B0 and A1-B1 are both 4 apart, and the cross pairs are about 5.66. The tie keeps the
    // earlier pair (0, 0).
    EXPECT_EQ(endA, 0);
    EXPECT_EQ(endB, 0);
    ExpectClean();
}

TEST_F(SewPathsTest, SidesFollowThePathsAndTheJHandlesStandAtRightAngles) {
    // B has four anchors and real handles; A's retracted handles become thirds.
    Load(PathOf("a", {{0, 0}, {9, 0}}) + ", " +
         PathOf("b", {{0, 6, true, std::nullopt, std::make_pair(1.0, 7.0)},
                      {3, 7, true, std::make_pair(2.0, 7.0), std::make_pair(4.0, 7.0)},
                      {6, 7},
                      {9, 6}}));
    EXPECT_EQ(Sew2Pathes(0), 0);
    ArtObject* mesh = Sewn();
    ASSERT_TRUE(mesh);
    ExpectSound(mesh);
    // A's straight 9-long side has retracted handles, so its controls land at its thirds, (3, 0)
    // and (6, 0).
    ExpectNear(ReadLine(mesh, 0, 0, kAIMeshIAxis).points, {{0, 0}, {3, 0}, {6, 0}, {9, 0}});
    const LineRead side = ReadLine(mesh, 0, 1, kAIMeshIAxis);
    // B's two inner anchors become knots, between nodes at both ends.
    EXPECT_EQ(side.kinds, "NKKN");
    // The piece (3, 7)-(6, 7)-(9, 6) keeps its drawn handles where one side
    // has one, and the retracted pair (6, 7)-(9, 6) gets thirds.
    ExpectNear(side.points, {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {6, 7}, {6, 7}, {7, 6.6666667}, {8, 6.3333333},
                             {9, 6}});
    // Each corner's J handle crosses its I handle at 90 degrees and keeps the
    // length of a third of the J side.
    for (ai::int32 i = 0; i <= 1; ++i)
        for (ai::int32 j = 0; j <= 1; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            // Each handle's offset from its node, taken along the segment into the mesh:
            // increasing at index 0 and decreasing at index 1.
            const auto hi = OffsetOf(mesh, i, j, kAIMeshIAxis, i ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing);
            const auto hj = OffsetOf(mesh, i, j, kAIMeshJAxis, j ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing);
            const double li = std::hypot(hi.first, hi.second), lj = std::hypot(hj.first, hj.second);
            EXPECT_NEAR((hi.first * hj.first + hi.second * hj.second) / (li * lj), 0, 1e-5);
            EXPECT_NEAR(lj, 2.0, 1e-4);  // both J sides are 6 long
        }
}

TEST_F(SewPathsTest, CornersTakeStrokeFirstColoursAndTheOpacityUnderTheFlags) {
    // A red stroke over a gray fill at opacity 0.25. The expected looks show that the stroke
    // colour wins.
    const std::string red = R"(, "opacity": 0.25, "style": {"stroke": true, "strokeColor": {"kind": "rgb", "values": [1, 0, 0]}, "fill": true, "fillColor": {"kind": "gray", "values": [0.5]}})";
    // No stroke, so the four-colour fill is what the corners take.
    const std::string ink = R"(, "opacity": 0.5, "style": {"stroke": false, "fill": true, "fillColor": {"kind": "cmyk", "values": [0.1, 0.2, 0.3, 0.4]}})";
    struct Case {
        int color, opacity;
        std::string lookA, lookB;
    } cases[] = {
        {1, 1, LookText(Rgb(1, 0, 0), AIReal(0.25)),
         LookText(HostColor{kHostFourColor, {AIReal(0.1), AIReal(0.2), AIReal(0.3), AIReal(0.4)}}, AIReal(0.5))},
        {1, 0, LookText(Rgb(1, 0, 0), 1), LookText(HostColor{kHostFourColor, {AIReal(0.1), AIReal(0.2), AIReal(0.3), AIReal(0.4)}}, 1)},
        {0, 1, Grey08Look(0.25), Grey08Look(0.5)},
        {0, 0, Grey08Look(1), Grey08Look(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << c.opacity);
        StartSession();
        LoadPair(false, red, ink);
        // Both flags are set after loading and before sewing. Each case combines colour on or off
        // with opacity on or off.
        CColorOpacity::sm_bUseColor = c.color;
        CColorOpacity::sm_bUseOpacity = c.opacity;
        EXPECT_EQ(Sew2Pathes(0), 0);
        // Sewing leaves the colour flag as it found it.
        EXPECT_EQ(CColorOpacity::sm_bUseColor, c.color);
        ArtObject* mesh = Sewn();
        ASSERT_TRUE(mesh);
        // Both j = 0 corners carry A's look and both j = 1 corners carry B's. With colour off they
        // take Grey08Look, at the path's opacity or at 1.
        EXPECT_EQ(NodeLook(mesh, 0, 0), c.lookA);
        EXPECT_EQ(NodeLook(mesh, 1, 0), c.lookA);
        EXPECT_EQ(NodeLook(mesh, 0, 1), c.lookB);
        EXPECT_EQ(NodeLook(mesh, 1, 1), c.lookB);
    }
}

TEST_F(SewPathsTest, AMemberOfACompoundPathIsSewnAboveTheCompoundPath) {
    // The layer holds a top path, then compound path c whose members are the two paths to sew.
    Load(R"({"type": "path", "id": "top", "segments": [{"p": [50, 50]}, {"p": [60, 50]}]}, )"
         R"({"type": "compoundPath", "id": "c", "children": [)" +
         PathOf("a", {{0, 0}, {10, 0}}) + ", " + PathOf("b", {{0, 5}, {10, 5}}) + R"(]})");
    EXPECT_EQ(Sew2Pathes(0), 0);
    ExpectClean();
    const auto layer = LayerArt();
    ASSERT_EQ(layer.size(), 3u);
    EXPECT_EQ(layer[1]->type, kMeshArt);
    // The mesh sits between "top" and the compound path, directly above c.
    EXPECT_EQ(layer[2], Art("c"));
    EXPECT_FALSE(qxh::isLive(Art("a")));
    // Both members are consumed, and the empty compound path stays in the layer.
    EXPECT_TRUE(Art("c")->children.empty());
}

TEST_F(SewPathsTest, TooFewPathsOrAnchorsChangeNothing) {
    // The refused inputs are a single path, a one-anchor path in either position, and an empty
    // document.
    const std::vector<std::string> docs = {
        PathOf("a", {{0, 0}, {10, 0}}),
        PathOf("a", {{0, 0}}) + ", " + PathOf("b", {{0, 5}, {10, 5}}),
        PathOf("a", {{0, 0}, {10, 0}}) + ", " + PathOf("b", {{0, 5}}),
        "",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        StartSession();
        Load(doc);
        // The direct call answers 1, and neither it nor the click changes the document.
        ExpectUnchangedBy([&] { EXPECT_EQ(Sew2Pathes(0), 1); });
        ExpectUnchangedBy([&] { Click(164, 0); });
    }
}

TEST_F(SewPathsTest, EveryFailureLeavesThePathsAndNothingElse) {
    // Each host call is failed in turn. Apart from an unchanged document, the only accepted
    // outcome is a DisposeArt fault after "a" is gone, with the clean mesh beside "b".
    WholeOrNothingSweep([&] { LoadPair(false, R"(, "opacity": 0.5)"); }, [&] { Sew2Pathes(1); },
                        [&](const std::string& faulted, const std::string& clean) {
                            // The first path went; the mesh stays with the second.
                            return faulted == "Art.DisposeArt" && !Art("a") && CleanResultBeside({"b"}, clean);
                        });
}

// The read-out of where path ends meet.

std::vector<std::string> AlertTexts() {
    // Collects the text of each alert raised so far, in order. Callers clear the list first.
    std::vector<std::string> out;
    for (const auto& a : qxh::alerts()) out.push_back(a.text);
    return out;
}

// Each meeting place prints its index, its point to six decimals and its number of ends, then a
// line of numbers. Ends 0.00005 apart share a place, so (5, 5) and (5, 5.00005) count as one place
// with 2 ends.
TEST_F(SewPathsTest, TheReadOutListsEveryMeetingPlaceWithItsEnds) {
    struct Case {
        std::string doc, text;
    } cases[] = {
        {PathOf("a", {{0, 0}, {5, 5}}) + ", " + PathOf("b", {{5, 5.00005}, {9, 1}}),
         "0 [0.000000, 0.000000] - 1\n0 \n1 [5.000000, 5.000000] - 2\n1 0 \n2 [9.000000, 1.000000] - 1\n1 \n"},
        {PathOf("a", {{0, 0}, {5, 5}, {0, 0.00002}}, R"(, "closed": true)"), "0 [0.000000, 0.000000] - 1\n2 \n"},
        {PathOf("a", {{1, 2}, {5, 5}, {3, 4}}, R"(, "closed": true)"),
         "0 [1.000000, 2.000000] - 1\n0 \n1 [3.000000, 4.000000] - 1\n1 \n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        StartSession();
        Load(c.doc);
        const std::string before = qxh::dumpDocument();
        qxh::alerts().clear();
        // All four modifier combinations give the same text, and none changes the document.
        for (int combination = 0; combination < 4; ++combination) Click(170, combination);
        EXPECT_EQ(AlertTexts(), std::vector<std::string>(4, c.text));
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

TEST_F(SewPathsTest, TheReadOutGrowsItsTextForManyAndLargeEnds) {
    std::string doc;
    // Forty paths whose ends sit at x = ±1e30 on distinct y, so no two ends share a place.
    for (int k = 0; k < 40; ++k)
        doc += (k ? ", " : "") + PathOf("p" + std::to_string(k), {{1e30, double(k)}, {-1e30, double(k)}});
    Load(doc);
    qxh::alerts().clear();
    const std::string before = qxh::dumpDocument();
    SewPathesNew();
    EXPECT_EQ(qxh::dumpDocument(), before);  // a read-out: it only tells
    ASSERT_EQ(AlertTexts().size(), 1u);
    const std::string text = AlertTexts()[0];
    // 80 places of two lines each give 160 newlines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 160);
    // Each far end prints 31 digits before the point.
    const std::string tail = ".000000, 39.000000] - 1\n1 \n";
    // Guarantees that both substr calls below start inside the text.
    ASSERT_GT(text.size(), tail.size() + 40);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The last place is number 79, at x = -1e30, so the whole 31-digit coordinate was printed.
    EXPECT_EQ(text.substr(text.size() - tail.size() - 36, 6), "79 [-1");
    ExpectClean();
}

}  // namespace
}  // namespace qxt
