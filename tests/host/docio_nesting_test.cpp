// Art nested deeply: the reader and the writer refuse art more than 256
// levels below its layer, naming the place, and never recurse on the file's
// own nesting.
#include "docio_support.h"

using namespace docio;

namespace {

// A document whose first layer holds a chain of `groups` nested groups, the
// innermost holding a path; the path is at level groups + 1. Each group
// gives its type before its children, or after them.
std::string nestedText(int groups, bool typeLast = false) {
    std::string open, close;
    for (int k = 0; k < groups; ++k) {
        open += typeLast ? R"({"children": [)" : R"({"type": "group", "children": [)";
        close += typeLast ? R"(], "type": "group"})" : "]}";
    }
    return R"({"layers": [{"children": [)" + open + R"({"type": "path"})" + close + "]}]}";
}

// The place of the art at `level` in that chain.
std::string placeAt(int level) {
    std::string at = "/layers/0";
    for (int k = 0; k < level; ++k) at += "/children/0";
    return at;
}

using DocNesting = DocIOTest;

TEST_F(DocNesting, ArtAt256LevelsReadsAndWritesBack) {
    std::string typeFirst;
    for (bool typeLast : {false, true}) {
        SCOPED_TRACE(typeLast ? "type after children" : "type first");
        ASSERT_EQ(qxh::loadDocumentText(nestedText(255, typeLast)), std::nullopt);
        const std::string written = qxh::saveDocumentText();
        ASSERT_EQ(qxh::loadDocumentText(written), std::nullopt);
        EXPECT_EQ(qxh::saveDocumentText(), written);
        if (!typeLast) {
            typeFirst = written;
            continue;
        }
        EXPECT_EQ(written, typeFirst) << "the same groups whichever member comes first";
    }
}

TEST_F(DocNesting, DeeperArtIsRefusedWhereItStands) {
    const struct {
        int groups;
        int refusedLevel;
    } cases[] = {{256, 257}, {300, 257}, {100000, 257}};
    for (bool typeLast : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.groups) + (typeLast ? " groups, type after children" : " groups"));
            auto error = qxh::loadDocumentText(nestedText(c.groups, typeLast));
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, placeAt(c.refusedLevel) + ": art is nested deeper than 256 levels");
            EXPECT_EQ(qxh::document().layers.size(), 1u);
            EXPECT_TRUE(layer()->children.empty()) << "a failed read leaves an empty document";
        }
}

TEST_F(DocNesting, WriterRefusesWhatTheReaderWould) {
    ArtObject* parent = layer();
    for (int k = 0; k < 256; ++k) parent = add(kGroupArt, parent);
    EXPECT_NO_THROW(qxh::saveDocumentText());
    // The host places no art there (placeArt refuses it); a tree linked by
    // hand is still refused by the writer.
    ArtObject* deeper = qxh::makeArt(kPathArt);
    EXPECT_FALSE(qxh::placeArt(deeper, kPlaceInsideOnBottom, parent));
    parent->children.push_back(deeper);
    deeper->parent = parent;
    try {
        qxh::saveDocumentText();
        ADD_FAILURE() << "art at level 257 was written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), placeAt(257) + ": art is nested deeper than 256 levels");
    }
}

}  // namespace
