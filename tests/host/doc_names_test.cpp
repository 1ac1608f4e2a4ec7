// Art names and graphic styles by name: the calls that take host strings.
#include "doc_fixture.h"
#include "sdk/ShellSuites.h"

namespace {

// The string wrapper sits on the host's Unicode String suite, as it does in
// the plug-in while the shell's suites are held.
struct Names : doctest::DocTest {
    void SetUp() override {
        DocTest::SetUp();
        sAIUnicodeString = const_cast<AIUnicodeStringSuite*>(
            doctest::offered<AIUnicodeStringSuite>(kAIUnicodeStringSuite));
        ASSERT_NE(sAIUnicodeString, nullptr);
    }
    void TearDown() override {
        sAIUnicodeString = nullptr;
        EXPECT_EQ(qxh::watch().open["string"], 0);
        DocTest::TearDown();
    }
    AIArtStyleHandle addStyle(const char* name) {
        qxh::document().styles.push_back(std::make_unique<qxh::GraphicStyle>());
        qxh::document().styles.back()->name = name;
        return qxh::document().styles.back()->handle();
    }
};

TEST_F(Names, SetArtName) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "");
    EXPECT_EQ(art->SetArtName(g, ai::UnicodeString("MeshGrid")), kNoErr);
    EXPECT_EQ(g->name, "MeshGrid");
    EXPECT_EQ(art->SetArtName(g, ai::UnicodeString("J=3")), kNoErr);
    EXPECT_EQ(g->name, "J=3");
    EXPECT_EQ(art->SetArtName(g, ai::UnicodeString()), kNoErr);  // the empty string
    EXPECT_EQ(g->name, "");
    EXPECT_EQ(art->DisposeArt(g), kNoErr);
    EXPECT_EQ(art->SetArtName(g, ai::UnicodeString("late")), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 1);
}

TEST_F(Names, StylesAreFoundByNameAndNeverMade) {
    const AIArtStyleHandle axis = addStyle("[QX][Axis]");
    const AIArtStyleHandle node = addStyle("[QX][Node]");
    AIArtStyleHandle h = nullptr;
    EXPECT_EQ(artStyle->GetArtStyleByName(&h, ai::UnicodeString("[QX][Node]"), 0), kNoErr);
    EXPECT_EQ(h, node);
    EXPECT_EQ(artStyle->GetArtStyleByName(&h, ai::UnicodeString("[QX][Axis]"), 0), kNoErr);
    EXPECT_EQ(h, axis);

    // Absent: the handle stays as it was.
    AIArtStyleHandle none = nullptr;
    EXPECT_EQ(artStyle->GetArtStyleByName(&none, ai::UnicodeString("[QX][Axis][I]"), 0), kNoErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(artStyle->GetArtStyleByName(&none, ai::UnicodeString("[qx][axis]"), 0), kNoErr);
    EXPECT_EQ(none, nullptr);  // names compare exactly
    EXPECT_EQ(artStyle->GetArtStyleByName(&none, ai::UnicodeString("[QX][Axis]"), 1), kBadParameterErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(qxh::document().styles.size(), 2u);
}

}  // namespace
