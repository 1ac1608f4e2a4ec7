// Matching art: order, merged specs, compound members, snapshots, and the
// lists' disposal through the MdMemory suite.
#include "doc_fixture.h"

namespace {

// The tree is built so that paint order differs from creation order, which lets the tests tell
// whether results come back in paint order.
struct Matching : doctest::DocTest {
    // Layer 1: G1 { p1, G2 { m1, p2 } }, m2, C { cp1, cp2 }, r
    // Layer 2: m3
    ArtObject *g1, *p1, *g2, *m1, *p2, *m2, *c, *cp1, *cp2, *r, *m3;

    // kPlaceAboveAll puts each new item above earlier ones, so creating r first and G1 last gives
    // layer 1 top-down as G1, m2, C, r. kPlaceInsideOnBottom appends, so each container's children
    // stay in creation order (p1 above G2, m1 above p2).
    void SetUp() override {
        DocTest::SetUp();
        r = make(kRasterArt, kPlaceAboveAll, nullptr, "r");
        c = make(kCompoundPathArt, kPlaceAboveAll, nullptr, "C");
        cp1 = make(kPathArt, kPlaceInsideOnBottom, c, "cp1");
        cp2 = make(kPathArt, kPlaceInsideOnBottom, c, "cp2");
        m2 = make(kMeshArt, kPlaceAboveAll, nullptr, "m2");
        g1 = make(kGroupArt, kPlaceAboveAll, nullptr, "G1");
        p1 = make(kPathArt, kPlaceInsideOnBottom, g1, "p1");
        g2 = make(kGroupArt, kPlaceInsideOnBottom, g1, "G2");
        m1 = make(kMeshArt, kPlaceInsideOnBottom, g2, "m1");
        p2 = make(kPathArt, kPlaceInsideOnBottom, g2, "p2");
        // m3 sits on a second layer, and the expected strings put it after all of layer 1's art.
        ArtObject* layer2 = qxh::makeLayer("Layer 2");
        m3 = make(kMeshArt, kPlaceInsideOnBottom, layer2, "m3");
    }

    // The names of the matching art, topmost first; disposes of the list.
    std::string names(std::initializer_list<AIMatchingArtSpec> specs) {
        std::vector<AIMatchingArtSpec> v(specs);
        AIArtHandle** list = nullptr;
        // n starts at -1 so that a call which leaves it unwritten is visible.
        ai::int32 n = -1;
        EXPECT_EQ(matching->GetMatchingArt(v.data(), ai::int16(v.size()), &list, &n), kNoErr);
        std::string s;
        // list is a handle to a block of art handles, hence the dereference before indexing.
        for (ai::int32 k = 0; k < n; ++k) s += (s.empty() ? "" : " ") + (*list)[k]->name;
        // Each list counts as one open "list" in the watch. TearDown expects zero, so every
        // successful call must be disposed.
        EXPECT_EQ(memory->MdMemoryDisposeHandle(list), kNoErr);
        return s;
    }
};

TEST_F(Matching, SelectedArtInPreOrderTopmostFirst) {
    for (ArtObject* a : {m1, m2, m3, p1, p2}) qxh::setSelected(a, true);
    EXPECT_EQ(names({{kMeshArt, kArtSelected, kArtSelected}}), "m1 m2 m3");
    EXPECT_EQ(names({{kPathArt, kArtSelected, kArtSelected}}), "p1 p2");
    // Several specs merge into one list in paint order.
    EXPECT_EQ(names({{kMeshArt, kArtSelected, kArtSelected}, {kPathArt, kArtSelected, kArtSelected}}),
              "p1 m1 p2 m2 m3");
    // A group before its children, nested groups included; layers are never matched.
    EXPECT_EQ(names({{kGroupArt, kArtSelected, kArtSelected}}), "G1 G2");
    // The test expects G1 to drop out once one of its children is unselected. G2, whose children
    // both stay selected, still matches.
    qxh::setSelected(p1, false);
    EXPECT_EQ(names({{kGroupArt, kArtSelected, kArtSelected}}), "G2");
    // whichAttr kArtSelected with attr 0 asks for unselected paths. p2 is selected and is
    // excluded, while the compound's members match.
    EXPECT_EQ(names({{kPathArt, kArtSelected, 0}}), "p1 cp1 cp2");
    // A whichAttr of 0 constrains nothing, so every mesh matches.
    EXPECT_EQ(names({{kMeshArt, 0, 0}}), "m1 m2 m3");
}

TEST_F(Matching, CompoundMembersComeBackAsPaths) {
    qxh::setSelected(c, true);
    EXPECT_EQ(names({{kPathArt, kArtSelected, kArtSelected}}), "cp1 cp2");
    EXPECT_EQ(names({{kCompoundPathArt, kArtSelected, kArtSelected}, {kPathArt, kArtSelected, kArtSelected}}),
              "C cp1 cp2");
}

TEST_F(Matching, RastersAndPlacedInOneList) {
    ArtObject* pl = make(kPlacedArt, kPlaceAboveAll, nullptr, "pl");
    qxh::setSelected(pl, true);
    qxh::setSelected(r, true);
    EXPECT_EQ(names({{kRasterArt, kArtSelected, kArtSelected}, {kPlacedArt, kArtSelected, kArtSelected}}),
              "pl r");
}

TEST_F(Matching, HiddenAttribute) {
    m2->hidden = true;
    qxh::setSelected(m2, true);
    qxh::setSelected(m1, true);
    // Adding kArtHidden to the mask while leaving it out of attr excludes the hidden m2.
    EXPECT_EQ(names({{kMeshArt, kArtSelected | kArtHidden, kArtSelected}}), "m1");
    EXPECT_EQ(names({{kMeshArt, kArtHidden, kArtHidden}}), "m2");
}

TEST_F(Matching, TheListIsASnapshot) {
    qxh::setSelected(m1, true);
    qxh::setSelected(m2, true);
    const AIMatchingArtSpec spec{kMeshArt, kArtSelected, kArtSelected};
    AIArtHandle** list = nullptr;
    ai::int32 n = 0;
    ASSERT_EQ(matching->GetMatchingArt(&spec, 1, &list, &n), kNoErr);
    // The list stays open while the test holds it.
    EXPECT_EQ(qxh::watch().open["list"], 1);
    ASSERT_EQ(n, 2);
    // Disposing m1 and selecting m3 after the call leaves the list unchanged. The checks compare
    // pointers only and never dereference m1.
    EXPECT_EQ(art->DisposeArt(m1), kNoErr);
    qxh::setSelected(m3, true);
    EXPECT_EQ((*list)[0], m1);
    EXPECT_EQ((*list)[1], m2);
    EXPECT_EQ(memory->MdMemoryDisposeHandle(list), kNoErr);
    EXPECT_EQ(qxh::watch().open["list"], 0);
}

TEST_F(Matching, NoMatchGivesNoList) {
    const AIMatchingArtSpec spec{kMeshArt, kArtSelected, kArtSelected};
    // The list is preloaded with a non-null pointer, so the test sees the call overwrite it with
    // null when nothing matches.
    AIArtHandle sentinel = m1;
    AIArtHandle* block = &sentinel;
    AIArtHandle** list = &block;
    ai::int32 n = -1;
    ASSERT_EQ(matching->GetMatchingArt(&spec, 1, &list, &n), kNoErr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(qxh::watch().open["list"], 0);
    EXPECT_EQ(memory->MdMemoryDisposeHandle(nullptr), kNoErr);  // disposing of nothing is fine
}

TEST_F(Matching, RefusedRequestsWriteNothing) {
    AIArtHandle** list = nullptr;
    ai::int32 n = -1;
    // Art type 5 is rejected. A spec count of 0 and null specs are rejected too, and none of these
    // writes the outputs.
    const AIMatchingArtSpec bad{5, kArtSelected, kArtSelected};
    const AIMatchingArtSpec good{kMeshArt, 0, 0};
    EXPECT_EQ(matching->GetMatchingArt(&bad, 1, &list, &n), kBadParameterErr);
    EXPECT_EQ(matching->GetMatchingArt(&good, 0, &list, &n), kBadParameterErr);
    EXPECT_EQ(matching->GetMatchingArt(nullptr, 1, &list, &n), kBadParameterErr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, -1);
    // failNth with 1 makes the very next GetMatchingArt call fail, and it must also leave both
    // outputs untouched.
    qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
    EXPECT_EQ(matching->GetMatchingArt(&good, 1, &list, &n), kFaultInjectedErr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(qxh::watch().open["list"], 0);
}

TEST_F(Matching, DisposingAListTwiceOrAStrangerIsMisuse) {
    const AIMatchingArtSpec spec{kMeshArt, 0, 0};
    AIArtHandle** list = nullptr;
    ai::int32 n = 0;
    ASSERT_EQ(matching->GetMatchingArt(&spec, 1, &list, &n), kNoErr);
    EXPECT_EQ(memory->MdMemoryDisposeHandle(list), kNoErr);
    // The second dispose and the stranger pointer each return kCantHappenErr and add a misuse
    // record. takeMisuse clears both records so TearDown does not report them.
    EXPECT_EQ(memory->MdMemoryDisposeHandle(list), kCantHappenErr);
    int stranger = 0;
    EXPECT_EQ(memory->MdMemoryDisposeHandle(&stranger), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 2);
    EXPECT_EQ(qxh::watch().open["list"], 0);
}

}  // namespace
