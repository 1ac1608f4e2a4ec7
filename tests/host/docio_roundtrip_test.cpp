// The document file reads back what it wrote: the sample, a table of small
// documents, every double bit for bit; and the dump is stable.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>

#include "docio_support.h"
#include "host/io/DocumentFile.h"

using namespace docio;
using nlohmann::json;

namespace {

using RoundTrip = DocIOTest;

// Loads the shipped sample as text, then compares both the written JSON value and the exact
// written text with the file. The text check holds only while the sample keeps the writer's own
// layout and member order, so hand-editing the sample can fail this test even when its content is
// unchanged.
TEST_F(RoundTrip, SampleDocumentIsWrittenBackAsItStands) {
    std::string text = readText(sourceDir() / "examples" / "sample.json");
    ASSERT_FALSE(text.empty());
    auto error = qxh::loadDocumentText(text);
    // On success the loader's result tests false; on failure it dereferences to a message. The
    // streamed message is evaluated only when the assertion fails, so a successful load never
    // dereferences it.
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(qxh::saveDocument(), json::parse(text));
    EXPECT_EQ(qxh::saveDocumentText(), text);  // the sample is kept in the written form
}

// Reads the sample from a file, passing no failure string. Collects the type of every art object
// that forEachArt visits into a set. A set ignores order and counts, so the sample only has to
// hold at least one object of each of the six kinds.
TEST_F(RoundTrip, SampleHoldsEveryKindOfArtAndTheOverlayStyles) {
    ASSERT_TRUE(qxh::readDocumentFile((sourceDir() / "examples" / "sample.json").string(), nullptr));
    std::set<std::int16_t> types;
    qxh::forEachArt([&](ArtObject* a) { types.insert(a->type); });
    EXPECT_EQ(types, (std::set<std::int16_t>{kGroupArt, kPathArt, kCompoundPathArt, kPlacedArt, kRasterArt, kMeshArt}));
    std::set<std::string> styles;
    for (const auto& s : qxh::document().styles) styles.insert(s->name);
    // The two style names are matched exactly, brackets included.
    EXPECT_TRUE(styles.count("[QX][Node]") && styles.count("[QX][Axis][I]"));
    ASSERT_NE(qxh::document().keyArt, nullptr);
    EXPECT_EQ(qxh::document().keyArt->type, kMeshArt);
}

// Each document is in the written form, so writing what was read gives it back.
const char* const kSmallDocuments[] = {
    R"({"version": 1, "layers": [{}]})",
    R"({"version": 1, "layers": [{"name": "Top", "hidden": true, "opacity": 0.5},
        {"name": "Bottom", "selected": true, "pixelPerfect": false, "blendMode": 3}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "path", "name": "tri", "selected": true, "closed": true,
         "style": {"fill": false, "width": 2.5, "cap": 1},
         "segments": [{"p": [0, 0], "corner": true, "selected": true}, {"p": [10, 0], "in": [8, -1], "out": [12, 1]},
                      {"p": [5, 8.5]}]}]}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "path", "style": {"fillColor": {"kind": "cmyk", "values": [0.25, 0, 1, 0.125]},
                                   "stroke": false, "strokeColor": {"kind": "rgb", "values": [1, 0.5, 0]}}}]}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "path", "style": {"fillColor": {"kind": "gray", "values": [0.5, 7, -3, 0]}}}]}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "group", "name": "outer", "children": [{"type": "group", "name": "inner", "children": [
            {"type": "mesh", "name": "m", "selected": true}]}, {"type": "mesh", "hidden": true}]},
        {"type": "compoundPath", "children": [{"type": "path", "segments": [{"p": [0, 0]}]}, {"type": "path"}]}]}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "raster", "image": {"width": 2, "height": 1, "colorSpace": 17, "pixels": "ff102030007f8081",
                                      "matrix": [2, 0, 0, 2, -5, 7.25]}},
        {"type": "raster", "style": {"fill": true},
         "image": {"width": 1, "height": 1, "colorSpace": 18, "pixels": "ff00ff00ff"}},
        {"type": "raster", "image": {"width": 0, "height": 0, "colorSpace": 0, "pixels": ""}},
        {"type": "raster"}]}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "placed", "name": "photo", "image": {"width": 1, "height": 2, "colorSpace": 0, "pixels": "00ff",
                                                      "matrix": [1, 0.5, -0.5, 1, 0, 0]}},
        {"type": "placed", "kind": 2}, {"type": "placed", "kind": 0, "opacity": 0}]}]})",
    R"({"version": 1, "styles": [{"name": "[QX][Node]", "style": {"stroke": false}}, {"name": "[QX][Axis][I]"}],
        "key": "k", "layers": [{"id": "l", "children": [
        {"type": "path", "id": "k", "graphicStyle": "[QX][Node]"},
        {"type": "group", "graphicStyle": "[QX][Axis][I]"}]}]})",
    R"({"version": 1, "key": "l", "layers": [{"id": "l"}, {"name": "\u00e9t\u00e9 \"quoted\" / tab\t"}]})",
    R"({"version": 1, "layers": [{"children": [
        {"type": "path", "segments": [{"p": [-0.0, 0.1], "in": [0.0, 0.1], "out": [1e-300, -1.7976931348623157e308]},
                                      {"p": [5e-324, 0.30000000000000004]}]}]}]})",
};

// Each small document must come back as equal JSON. The model is also written as text, read again
// and dumped, and the two dumps must match. JSON values compare numbers by value, so -0.0 equals
// 0. The dump prints -0 as "-0", so it also catches a sign lost on the text trip.
TEST_F(RoundTrip, SmallDocumentsAreWrittenBackAsTheyStand) {
    for (const char* text : kSmallDocuments) {
        // Attaches the document text to any failure in this iteration, so a failing case shows its
        // input.
        SCOPED_TRACE(text);
        auto error = qxh::loadDocumentText(text);
        ASSERT_FALSE(error) << *error;
        json written = qxh::saveDocument();
        EXPECT_EQ(written, json::parse(text));
        // And the model survives a trip through the written text.
        std::string dump = qxh::dumpDocument();
        error = qxh::loadDocumentText(qxh::saveDocumentText());
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(qxh::dumpDocument(), dump);
    }
}

// Members in another order than the writer's, which puts a container's
// children last and the layers after the rest: the same documents.
const char* const kReorderedDocuments[] = {
    R"({"layers": [{"children": [
        {"children": [{"type": "path", "id": "p", "closed": true}], "name": "g", "id": "g", "type": "group"},
        {"children": [{"type": "path"}, {"type": "path", "name": "q"}], "type": "compoundPath"}]}], "version": 1})",
    R"({"version": 1, "layers": [{"children": [{"type": "group", "children": [{"type": "path"}], "hidden": true}],
        "name": "L", "id": "l"}]})",
    R"({"layers": [{"children": [{"type": "path", "id": "k", "graphicStyle": "s"}]}], "key": "k",
        "styles": [{"name": "s"}], "version": 1})",
    R"({"key": "k", "version": 1, "styles": [{"name": "s"}],
        "layers": [{"children": [{"type": "mesh", "id": "k", "graphicStyle": "s"}]}]})",
    // the key alone after the layers: read as the text comes
    R"({"version": 1, "layers": [{"children": [{"type": "group", "children": [{"type": "mesh", "id": "k"}]}]}],
        "key": "k"})",
};

// The same from the text, from a file (which a reordered document has read
// twice) and through a pipe.
TEST_F(RoundTrip, MembersInAnotherOrderReadTheSame) {
    // One path is rewritten for every document, so each file read sees only the current text.
    const std::string file = (dir / "doc.json").string();
    for (const char* text : kReorderedDocuments) {
        SCOPED_TRACE(text);
        auto error = qxh::loadDocumentText(text);
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(qxh::saveDocument(), json::parse(text));  // objects compare by their members, in any order
        const std::string dump = qxh::dumpDocument();
        writeText(file, text);
        std::string failure;
        // readDocumentFile returns false and fills the failure string when a read fails.
        ASSERT_TRUE(qxh::readDocumentFile(file, &failure)) << failure;
        // The file read must give the same dump and the same written JSON as the text load.
        EXPECT_EQ(qxh::dumpDocument(), dump) << "from a file";
        EXPECT_EQ(qxh::saveDocument(), json::parse(text)) << "from a file";
        // readThroughPipe is a fixture helper that reports into the same failure string. The pipe
        // read must also reproduce the dump taken after the text load.
        ASSERT_TRUE(readThroughPipe(text, &failure)) << failure;
        EXPECT_EQ(qxh::dumpDocument(), dump) << "through a pipe";
    }
}

// A pipe is read once, whole, and then as a file is: documents of several
// blocks, and refusals with their places.
TEST_F(RoundTrip, APipeReadsAsAFileDoes) {
    std::string many = "{\"layers\": [{\"children\": [\n";
    for (int k = 0; k < 3000; ++k) many += "  {\"type\": \"path\", \"name\": \"p" + std::to_string(k) + "\"},\n";
    const std::string sample = readText(sourceDir() / "examples" / "sample.json");
    // The five texts are: the sample; a well-formed large document; a large one missing a colon in
    // its last object; a large one whose last path has opacity 2; and the first half of the
    // sample, which stops before the outer object closes.
    const std::string texts[] = {
        sample,
        many + "  {\"type\": \"mesh\"}]}]}\n",
        many + "  {\"type\" \"path\"}]}]}\n",       // malformed on line 3002
        many + "  {\"type\": \"path\", \"opacity\": 2}]}]}\n",
        sample.substr(0, sample.size() / 2),
    };
    const std::string file = (dir / "doc.json").string();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        writeText(file, text);
        std::string fromFile, throughPipe;
        // The file read is the reference. Its success flag and its message are recorded.
        const bool read = qxh::readDocumentFile(file, &fromFile);
        // The dump is taken whether or not the read succeeded, so failed reads must also leave the
        // same model behind.
        const std::string dump = qxh::dumpDocument();
        // The pipe must return the same flag and exactly the same message, so any place given in a
        // refusal must be counted the same way from a pipe.
        EXPECT_EQ(readThroughPipe(text, &throughPipe), read);
        EXPECT_EQ(throughPipe, fromFile);
        // Comparing with == inside EXPECT_TRUE keeps two possibly very long dumps out of the
        // failure output.
        EXPECT_TRUE(qxh::dumpDocument() == dump) << "a different document";
    }
}

// The art names little more than its type, so every other property comes from the loader's
// defaults. The checks below pin those defaults for all four kinds.
TEST_F(RoundTrip, LeftOutMembersTakeHostDefaults) {
    ASSERT_FALSE(qxh::loadDocumentText(R"({"layers": [{"children": [
        {"type": "path", "segments": [{"p": [1, 2]}]}, {"type": "raster"}, {"type": "placed"}, {"type": "mesh"}]}]})"));
    const auto& kids = layer()->children;
    ASSERT_EQ(kids.size(), 4u);
    for (const ArtObject* a : kids) {
        EXPECT_FALSE(a->selected);
        EXPECT_FALSE(a->hidden);
        // pixelPerfect is the one flag that defaults to true.
        EXPECT_TRUE(a->pixelPerfect);
        EXPECT_EQ(a->opacity, 1.0);
        EXPECT_EQ(a->blendMode, 0);
        EXPECT_EQ(a->graphicStyle, "");
        EXPECT_EQ(a->mesh, nullptr);
    }
    const ArtObject* path = kids[0];
    // The path's whole style must equal a default-constructed PathStyle, and the defaults
    // themselves are pinned: fill and stroke on, fill gray(0), stroke gray(1).
    EXPECT_EQ(path->style, qxh::PathStyle{});
    EXPECT_TRUE(path->style.fill && path->style.stroke);
    EXPECT_EQ(path->style.fillColor, gray(0));
    EXPECT_EQ(path->style.strokeColor, gray(1));
    EXPECT_FALSE(path->closed);
    ASSERT_EQ(path->segments.size(), 1u);
    // With only "p" given as [1, 2], both control points take [1, 2].
    EXPECT_EQ(path->segments[0].in, (qxh::Pt{1, 2}));  // controls on the anchor
    EXPECT_EQ(path->segments[0].out, (qxh::Pt{1, 2}));
    EXPECT_FALSE(path->segments[0].corner || path->segments[0].selected);
    EXPECT_FALSE(kids[1]->style.fill);  // a raster's fill is off
    // A raster with no "image" member gets a default-constructed Image.
    EXPECT_EQ(kids[1]->image, qxh::Image{});
    // A placed object with no "kind" member gets kPlacedImage.
    EXPECT_EQ(kids[2]->placedKind, kPlacedImage);
}

// Layers and children must keep the order of their JSON arrays. Nested art must point to its
// container as its parent, and only top-level entries are marked isLayer.
TEST_F(RoundTrip, ArtIsPlacedInPaintOrderTopmostFirst) {
    ASSERT_FALSE(qxh::loadDocumentText(R"({"layers": [{"name": "A", "children": [
        {"type": "path", "name": "1"}, {"type": "group", "name": "2", "children": [{"type": "mesh", "name": "2a"},
        {"type": "mesh", "name": "2b"}]}, {"type": "raster", "name": "3"}]}, {"name": "B"}]})"));
    const auto& doc = qxh::document();
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[0]->name, "A");
    EXPECT_EQ(doc.layers[1]->name, "B");
    EXPECT_TRUE(doc.layers[0]->isLayer && doc.layers[1]->isLayer);
    const auto& kids = doc.layers[0]->children;
    ASSERT_EQ(kids.size(), 3u);
    // Concatenating the three names checks their order in one assertion: any other order gives a
    // string other than "123".
    EXPECT_EQ(kids[0]->name + kids[1]->name + kids[2]->name, "123");
    ASSERT_EQ(kids[1]->children.size(), 2u);
    EXPECT_EQ(kids[1]->children[0]->name, "2a");
    // The parent is the group object itself, not its layer.
    EXPECT_EQ(kids[1]->children[0]->parent, kids[1]);
    EXPECT_FALSE(kids[1]->isLayer);
}

// Copies the double's bytes into a 64-bit integer. Using memcpy avoids aliasing rules. Comparing
// these integers tells -0.0 from 0, which == on doubles cannot.
std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

TEST_F(RoundTrip, EveryFiniteDoubleComesBackBitForBit) {
    // The hand-picked values are hard to print and parse back: negative zero, both smallest
    // subnormals, the smallest normal, both extremes, and 9007199254740993.0, whose literal rounds
    // to 2^53. The list also holds a float-precision 0.1 widened to double.
    std::vector<double> values = {0.1,
                                  1.0 / 3,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  9007199254740993.0,
                                  123456789.123456789,
                                  M_PI,
                                  1e23,
                                  -1e-7,
                                  double(float(0.1))};
    // A fixed seed gives the same bit patterns on every run, so a failure can be replayed.
    std::mt19937_64 random(20240611);
    // Random 64-bit patterns are reinterpreted as doubles. Infinities and NaNs are dropped, so the
    // list fills to 2000 finite values.
    while (values.size() < 2000) {
        std::uint64_t b = random();
        double x;
        std::memcpy(&x, &b, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }
    ArtObject* path = add(kPathArt, layer());
    // Each segment takes three consecutive values, and each value appears in three coordinates.
    // The k + 2 < size guard stops before an incomplete triple. With 2000 values the last k is
    // 1995, giving 666 segments; values 1998 and 1999 go unused.
    for (size_t k = 0; k + 2 < values.size(); k += 3) {
        qxh::PathSegment s;
        s.p = {values[k], values[k + 1]};
        s.in = {values[k + 2], values[k]};
        s.out = {values[k + 1], values[k + 2]};
        path->segments.push_back(s);
    }
    // An opacity one unit in the last place above 0.7 and a subnormal stroke width must also
    // survive unchanged.
    path->opacity = 0.7000000000000001;
    path->style.strokeWidth = 5e-324;
    // A copy by value, kept for comparison after the read.
    const auto before = path->segments;

    std::string file = (dir / "doubles.json").string();
    std::string error;
    // Writes and reads through a real file rather than through text in memory.
    ASSERT_TRUE(qxh::writeDocumentFile(file, &error)) << error;
    ASSERT_TRUE(qxh::readDocumentFile(file, &error)) << error;
    const ArtObject* back = layer()->children.at(0);
    ASSERT_EQ(back->segments.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        const auto &a = before[k], &b = back->segments[k];
        // Stops at the first coordinate whose bits differ; k names the segment.
        ASSERT_EQ(bits(a.p.h), bits(b.p.h)) << k;
        ASSERT_EQ(bits(a.p.v), bits(b.p.v)) << k;
        ASSERT_EQ(bits(a.in.h), bits(b.in.h)) << k;
        ASSERT_EQ(bits(a.in.v), bits(b.in.v)) << k;
        ASSERT_EQ(bits(a.out.h), bits(b.out.h)) << k;
        ASSERT_EQ(bits(a.out.v), bits(b.out.v)) << k;
    }
    EXPECT_EQ(bits(back->opacity), bits(0.7000000000000001));
    EXPECT_EQ(bits(back->style.strokeWidth), bits(5e-324));
}

// Each -0.0 set below compares equal to a default of 0. The dump shows it as "-0", so the dump
// comparison fails if a written file drops the sign.
TEST_F(RoundTrip, NegativeZeroIsNotMistakenForADefault) {
    ArtObject* r = add(kRasterArt, layer());
    r->image.matrix.b = -0.0;  // equal to the identity's 0, but not the same bits
    ArtObject* p = add(kPathArt, layer());
    // The first channel of the fill color is set to negative zero.
    p->style.fillColor.c[0] = -0.0;
    qxh::PathSegment s;
    s.p = {0, 0};
    // The anchor is at (0, 0), so each control point compares equal to the anchor, which is where
    // missing controls go. Only the sign of one coordinate keeps them apart.
    s.in = {-0.0, 0};
    s.out = {0, -0.0};
    p->segments.push_back(s);
    std::string dump = qxh::dumpDocument();
    // Round-trips the model through the written text.
    ASSERT_FALSE(qxh::loadDocumentText(qxh::saveDocumentText()));
    EXPECT_EQ(qxh::dumpDocument(), dump);
    // Checks the sign of the matrix entry directly, not only through the dump.
    EXPECT_TRUE(std::signbit(layer()->children.at(0)->image.matrix.b));
}

// Ids read from the file find their art, layers included. The "key" member resolves to the art
// with that id, and an unknown id gives null.
TEST_F(RoundTrip, IdsNameTheArtUntilTheSessionEnds) {
    ASSERT_FALSE(qxh::loadDocumentText(R"({"key": "m", "layers": [{"id": "top", "children": [
        {"type": "mesh", "id": "m"}, {"type": "path", "id": "p"}]}]})"));
    ArtObject* m = qxh::findArtById("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, layer()->children.at(0));
    EXPECT_EQ(qxh::findArtById("top"), layer());
    EXPECT_EQ(qxh::artId(m), "m");
    EXPECT_EQ(qxh::document().keyArt, m);
    EXPECT_EQ(qxh::findArtById("nothing"), nullptr);

    // Duplicates carry no id; disposed art is forgotten and loses the key.
    ArtObject* copy = qxh::duplicateArt(m);
    // placeArt reports success. The copy goes above m, so after p is disposed the children are
    // [copy, m]. The checks below read that order from the saved JSON.
    ASSERT_TRUE(qxh::placeArt(copy, kPlaceAbove, m));
    EXPECT_EQ(qxh::artId(copy), "");
    // The disposed path's id no longer finds anything.
    qxh::disposeArt(qxh::findArtById("p"));
    EXPECT_EQ(qxh::findArtById("p"), nullptr);
    // The saved JSON keeps "m" as the key. The copy at index 0 has no id, and m at index 1 keeps
    // "m".
    json j = qxh::saveDocument();
    EXPECT_EQ(j["key"], "m");
    EXPECT_EQ(j["layers"][0]["children"].size(), 2u);
    EXPECT_FALSE(j["layers"][0]["children"][0].contains("id"));
    EXPECT_EQ(j["layers"][0]["children"][1]["id"], "m");

    // Starting a new session forgets every id, the layer's included.
    qxh::startSession(qxh::buildVersion());
    EXPECT_EQ(qxh::findArtById("m"), nullptr);
    EXPECT_EQ(qxh::findArtById("top"), nullptr);
}

// The path already holds the id "key", so the id-less mesh set as key art is written with "key2".
// Loading that JSON must make the same mesh the key art again.
TEST_F(RoundTrip, KeyObjectWithoutAnIdGetsOneWhenWritten) {
    ASSERT_FALSE(qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "path", "id": "key"}]}]})"));
    // The fixture's add takes a third argument for the name, which is how the reloaded key art is
    // recognised.
    ArtObject* mesh = add(kMeshArt, layer(), "made later");
    qxh::document().keyArt = mesh;
    json j = qxh::saveDocument();
    EXPECT_EQ(j["key"], "key2");  // "key" is taken
    EXPECT_EQ(j["layers"][0]["children"][1]["id"], "key2");
    // loadDocument takes the JSON value itself rather than its text.
    ASSERT_FALSE(qxh::loadDocument(j));
    ASSERT_NE(qxh::document().keyArt, nullptr);
    EXPECT_EQ(qxh::document().keyArt->name, "made later");
}

TEST_F(RoundTrip, WrittenFileIsIndentedWithShortPartsOnOneLine) {
    // A closed path through (0,0), (2,0), (2,1) and (0,1), each a corner.
    ArtObject* p = rect(layer(), 0, 0, 2, 1);
    p->name = "r";
    std::string text = qxh::saveDocumentText();
    // The exact text: two-space indents, one line per segment, whole numbers written with ".0",
    // and a final newline. The only members written are those that differ from the defaults pinned
    // in the defaults test, so no "in", "out", "style" or false flags appear.
    EXPECT_EQ(text,
              "{\n"
              "  \"version\": 1,\n"
              "  \"layers\": [\n"
              "    {\n"
              "      \"name\": \"Layer 1\",\n"
              "      \"children\": [\n"
              "        {\n"
              "          \"type\": \"path\",\n"
              "          \"name\": \"r\",\n"
              "          \"closed\": true,\n"
              "          \"segments\": [\n"
              "            {\"p\": [0.0, 0.0], \"corner\": true},\n"
              "            {\"p\": [2.0, 0.0], \"corner\": true},\n"
              "            {\"p\": [2.0, 1.0], \"corner\": true},\n"
              "            {\"p\": [0.0, 1.0], \"corner\": true}\n"
              "          ]\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

// ---- dump ------------------------------------------------------------------------

using Dump = DocIOTest;

// One document holding a style, every art kind, a key, negative zero and a small exponent.
TEST_F(Dump, ShowsEveryPropertyInAFixedForm) {
    ASSERT_FALSE(qxh::loadDocumentText(R"({
      "styles": [{"name": "[QX][Node]",
                  "style": {"fill": false, "strokeColor": {"kind": "rgb", "values": [1, 0, 0.5]}}}],
      "key": "m",
      "layers": [{"name": "L", "children": [
        {"type": "group", "name": "g", "selected": true, "children": [
          {"type": "path", "name": "p", "selected": true, "opacity": 0.1, "graphicStyle": "[QX][Node]", "closed": true,
           "style": {"fillColor": {"kind": "cmyk", "values": [0, 0.25, 0.5, 1]}, "width": 0.5, "cap": 2},
           "segments": [{"p": [1, 2], "out": [3, 4], "corner": true},
                        {"p": [-0.0, 1e-7], "in": [5, 6], "selected": true}]}]},
        {"type": "mesh", "id": "m", "name": "quilt", "hidden": true, "pixelPerfect": false, "blendMode": 2},
        {"type": "raster", "name": "r", "image": {"width": 2, "height": 2, "colorSpace": 0, "pixels": "00ff7f80",
                                                  "matrix": [1, 0, 0, 1, 10, 20]}},
        {"type": "placed", "name": "pl\"x\"", "kind": 3,
         "style": {"fillColor": {"kind": "gray", "values": [0, 0.5, 0, 0]}}},
        {"type": "compoundPath", "name": "c", "children": [{"type": "path", "name": "c1"}]}]}]})"));
    // The key is printed as a path of indices: /0/1 is the second child of layer 0, the mesh
    // "quilt". Missing controls print as the anchor. The opacity 0.1 prints with 17 digits. The
    // extra gray values show as "+(0.5 0 0)". The four raster bytes split into two rows of two.
    EXPECT_EQ(qxh::dumpDocument(),
              "styles 1\n"
              "  style \"[QX][Node]\" fill 0 gray(0) stroke 1 rgb(1 0 0.5) width 1 cap 0\n"
              "key /0/1\n"
              "layer \"L\" selected 0 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "  style fill 1 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "  group \"g\" selected 1 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "    style fill 1 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "    path \"p\" selected 1 hidden 0 pixelPerfect 1 opacity 0.10000000000000001 blendMode 0 "
              "graphicStyle \"[QX][Node]\"\n"
              "      style fill 1 cmyk(0 0.25 0.5 1) stroke 1 gray(1) width 0.5 cap 2\n"
              "      closed 1 segments 2\n"
              "      segment 0 p 1 2 in 1 2 out 3 4 corner 1 selected 0\n"
              "      segment 1 p -0 9.9999999999999995e-08 in 5 6 out -0 9.9999999999999995e-08 corner 0 selected 1\n"
              "  mesh \"quilt\" selected 0 hidden 1 pixelPerfect 0 opacity 1 blendMode 2 graphicStyle \"\"\n"
              "    style fill 1 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "    grid none\n"
              "  raster \"r\" selected 0 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "    style fill 0 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "    image 2 x 2 colorSpace 0 matrix 1 0 0 1 10 20 bytes 4\n"
              "    row 0 00ff\n"
              "    row 1 7f80\n"
              "  placed \"pl\\\"x\\\"\" selected 0 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "    style fill 1 gray(0)+(0.5 0 0) stroke 1 gray(1) width 1 cap 0\n"
              "    kind 3\n"
              "    image 0 x 0 colorSpace 1 matrix 1 0 0 1 0 0 bytes 0\n"
              "  compoundPath \"c\" selected 0 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "    style fill 1 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "    path \"c1\" selected 0 hidden 0 pixelPerfect 1 opacity 1 blendMode 0 graphicStyle \"\"\n"
              "      style fill 1 gray(0) stroke 1 gray(1) width 1 cap 0\n"
              "      closed 0 segments 0\n");
}

// Dumping twice gives the same text. Writing, starting a fresh session and reading back must give
// it again.
TEST_F(Dump, IsTheSameAfterAWriteAndARead) {
    ASSERT_TRUE(qxh::readDocumentFile((sourceDir() / "examples" / "sample.json").string(), nullptr));
    std::string first = qxh::dumpDocument();
    EXPECT_EQ(qxh::dumpDocument(), first);  // asking twice changes nothing
    std::string file = (dir / "again.json").string();
    ASSERT_TRUE(qxh::writeDocumentFile(file, nullptr));
    // The read happens in a fresh session, so nothing left from the first load can make the dumps
    // agree.
    qxh::startSession(qxh::buildVersion());
    ASSERT_TRUE(qxh::readDocumentFile(file, nullptr));
    EXPECT_EQ(qxh::dumpDocument(), first);
}

// The dump's numbers are formatted in place; printf's %.17g, which they used
// to be, is the reference, for every kind of double.
TEST_F(Dump, NumbersAreWhatPrintfGivesWithSeventeenDigits) {
    // Unlike the document file, the dump must also format infinities and NaNs. 1e16 and 1e17 sit
    // either side of where %.17g switches to exponent form: the exponent reaches the precision of
    // 17 at 1e17. 1e-4 and 1e-5 sit either side of the switch for small numbers, an exponent below
    // -4.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1,
                                  1.0 / 3,
                                  1,
                                  -2,
                                  1e16,
                                  1e17,
                                  123456789012345678.0,
                                  1e-5,
                                  1e-4,
                                  9.9999999999999995e-08,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed makes the random values repeatable.
    std::mt19937_64 random(20261213);
    for (int k = 0; k < 20000; ++k) {
        std::uint64_t b = random();
        double x;
        std::memcpy(&x, &b, sizeof x);
        values.push_back(x);
        // An integer from -1000000 to 1000000 divided by 1 to 997. For example, b % 2000001 =
        // 1000005 and b % 997 = 1 give 5 / 2 = 2.5, a short decimal that random bit patterns
        // rarely produce.
        values.push_back(double(std::int64_t(b % 2000001) - 1000000) / double(1 + b % 997));  // short decimals
    }
    for (double x : values) {
        char reference[40];
        // Forty bytes hold the longest %.17g result, such as a negative subnormal with its
        // exponent.
        std::snprintf(reference, sizeof reference, "%.17g", x);
        std::string appended = "x";
        // appendNum must add the digits after the existing "x" and leave that prefix untouched.
        qxh::docfile::appendNum(appended, x);
        // The failure message shows the bit pattern, which names the double exactly.
        ASSERT_EQ(qxh::docfile::num(x), reference) << bits(x);
        ASSERT_EQ(appended, std::string("x") + reference) << bits(x);
    }
}

// The document file and the dump go to their files as they are made, a block
// at a time: the files hold the very bytes of the text made whole.
TEST_F(Dump, FilesWrittenAsTheyAreMadeHoldTheWholeText) {
    // A mesh whose document and dump are several blocks long, with a path
    // and a raster after it. The mesh's vertex and segment numbers and the
    // raster's byte count run past four digits.
    std::string pixels;
    // 100 × 101 = 10100 pixels, alternating "0a" and "ff", match the 101 by 100 raster and the "
    // bytes 10100" line checked below. Row 99 starts at pixel 9999, which is odd, so it begins
    // "ff0a".
    for (int k = 0; k < 100 * 101; ++k) pixels += k % 2 ? "ff" : "0a";
    ASSERT_FALSE(qxh::loadDocumentText(R"({"layers": [{"children": [
        {"type": "mesh", "grid": {"I": 120, "J": 100, "origin": [0.1, 0.2], "cell": [1.1, 0.7]}},
        {"type": "path", "segments": [{"p": [1, 2]}, {"p": [3, 0.30000000000000004]}]},
        {"type": "raster", "image": {"width": 101, "height": 100, "colorSpace": 0, "pixels": ")" +
                                       pixels + R"("}}]}]})"));
    const std::string document = qxh::saveDocumentText(), dump = qxh::dumpDocument();
    // Both texts are over three blocks long, so writing them crosses block boundaries several
    // times.
    ASSERT_GT(document.size(), 3 * qxh::TextSink::kBlock);
    ASSERT_GT(dump.size(), 3 * qxh::TextSink::kBlock);
    // A 120 by 100 grid has 121 × 101 = 12221 vertices and 120 × 101 + 121 × 100 = 24220 segments.
    // Vertex j × 121 + i sits at node i j: 10000 = 82 × 121 + 78, and 12099 to 12220 is node (120,
    // 99) to node (120, 100).
    for (const char* line : {"\n    grid 120 x 100 vertices 12221 segments 24220 selected 0\n",
                             "\n    vertex 10000 node 78 82 p ", "\n    vertex 12220 node 120 100 p ",
                             "\n    segment 24219 along J from 12099 to 12220 knots 0 points ",
                             " bytes 10100\n", "\n    row 99 ff0a"})
        EXPECT_NE(dump.find(line), std::string::npos) << "numbers of five digits and more in the dump: " << line;
    std::string error;
    // Both files are written straight from the model. Each must equal its in-memory text byte for
    // byte.
    ASSERT_TRUE(qxh::writeDocumentFile((dir / "document.json").string(), &error)) << error;
    ASSERT_TRUE(qxh::writeDumpFile((dir / "dump.txt").string(), &error)) << error;
    // == inside EXPECT_TRUE keeps these large texts out of the failure output.
    EXPECT_TRUE(readText(dir / "document.json") == document);
    EXPECT_TRUE(readText(dir / "dump.txt") == dump);
}

// Each change alters exactly one property of a one-segment path, and each must show up in the
// dump.
TEST_F(Dump, TellsDocumentsApartThatDifferInOneProperty) {
    ASSERT_FALSE(
        qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "path", "segments": [{"p": [0, 0]}]}]}]})"));
    std::string base = qxh::dumpDocument();
    ArtObject* p = layer()->children.at(0);
    const std::vector<std::function<void()>> changes = {
        [&] { p->segments[0].selected = true; },
        [&] { p->segments[0].corner = true; },
        [&] { p->segments[0].in.h = 1e-300; },
        [&] { p->style.strokeColor.c[3] = 0.5; },
        [&] { p->style.strokeColor.kind = kHostFourColor; },
        [&] { p->pixelPerfect = false; },
        [&] { p->closed = true; },
        [&] { layer()->name = "x"; },
        [&] { qxh::document().keyArt = p; },
        [&] { p->blendMode = 1; },
    };
    // The base document is reloaded for every change, so only that change differs from the base. p
    // is fetched again after each load rather than kept from an earlier one.
    for (size_t k = 0; k < changes.size(); ++k) {
        ASSERT_FALSE(
            qxh::loadDocumentText(R"({"layers": [{"children": [{"type": "path", "segments": [{"p": [0, 0]}]}]}]})"));
        p = layer()->children.at(0);
        changes[k]();
        // Even a control coordinate of 1e-300 or a changed key must change the dump.
        EXPECT_NE(qxh::dumpDocument(), base) << "change " << k;
    }
}

}  // namespace
