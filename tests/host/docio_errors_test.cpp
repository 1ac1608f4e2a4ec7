// The document file refuses what it cannot hold, says where, and leaves
// nothing half done: a failed read leaves an empty document, a failed write
// leaves the target as it was.
#include <cmath>
#include <cstring>
#include <functional>

#include "docio_support.h"
#include "host/mesh/Mesh.h"

using namespace docio;

namespace {

// Tests that the document reader and writer refuse bad input with a message that names the place,
// and that they leave the model and files as required. kBadInputs pairs bad text with the start of
// its expected message. Each case is loaded over a freshly loaded sample document, so that
// expectEmptyDocument can prove the refusal reset what was there. Later tests drive the same
// reader from a file and a pipe, and then spoil a fresh session's rectangle so the writer must
// refuse it. The scratch folder `dir` and the helpers come from the DocIOTest fixture.
struct BadInput {
    // Fed whole to loadDocumentText; it may be empty, and may hold raw control bytes or several
    // lines.
    const char* text;
    // Checked as a prefix with compare, so a trailing detail such as a list of expected members
    // may follow without being spelled out here.
    const char* error;  // the whole message starts with this
};

// A document with art `a` as the only child of the only layer.
#define ONE_ART(a) "{\"layers\": [{\"children\": [" a "]}]}"

// Places are written as JSON Pointers: "a/b~" comes back as "a~1b~0". A member given twice is
// named before any other fault, even one earlier in the text. Numbers are printed in full, so
// 1.0000001 shows as the double nearest it, 1.0000001000000001. Each entry is loaded over the
// sample, so their order does not matter.
const BadInput kBadInputs[] = {
    // the text itself
    {"{\n  \"layers\": [\n    {,}\n  ]\n}", "malformed JSON at line 3, column 6: syntax error"},
    {"", "malformed JSON at line 1, column 1"},
    {R"({"layers": [{"opacity": 1e400}]})", "malformed JSON: number overflow"},
    {R"({"layers": [{"children": [{"type": "path", "name": "a", "name": "b"}]}]})",
     "/layers/0/children/0/name: member \"name\" is given twice"},
    // ... before any fault of the document, even one that comes earlier
    {R"({"layers": [{"opacity": 2, "children": [{"type": "group", "children": [], "children": []}]}]})",
     "/layers/0/children/0/children: member \"children\" is given twice"},
    {"{\"layers\": [{\"children\": [{\"type\": \"path\", \"opacity\": 2}]}]\n,}", "malformed JSON at line 2, column 2"},
    // two members each given twice: the first in the file is named
    {R"({"layers": [{"hidden": true, "hidden": false, "children": [{"type": "path", "name": "a", "name": "b"}]}]})",
     "/layers/0/hidden: member \"hidden\" is given twice"},
    {R"({"version": 1, "layers": [{"children": [{"type": "path", "name": "a", "name": "b"}]}], "version": 1})",
     "/layers/0/children/0/name: member \"name\" is given twice"},
    // the document
    {"[]", "expected the document to be a JSON object"},
    {"3", "expected the document to be a JSON object"},
    {"\"layers\"", "expected the document to be a JSON object"},
    {"{}", "missing member \"layers\""},
    {R"({"layers": []})", "/layers: a document has at least one layer"},
    {R"({"layers": {}})", "/layers: expected an array of layers"},
    {R"({"layers": [{}, 3]})", "/layers/1: expected an object"},
    {R"({"layers": [[{}]]})", "/layers/0: expected an object"},
    {R"({"version": 2, "layers": [{}]})", "/version: unsupported version 2"},
    {R"({"layers": [{}], "author": "x"})", "/author: unknown member \"author\""},
    {R"({"layers": [{"type": "group"}]})", "/layers/0/type: unknown member \"type\""},
    {R"({"layers": [{"a/b~": 1}]})", "/layers/0/a~1b~0: unknown member"},
    // art
    {ONE_ART(R"({"type": "circle"})"), "/layers/0/children/0/type: unknown art type \"circle\""},
    {ONE_ART(R"({"name": "x"})"), "/layers/0/children/0: missing member \"type\""},
    {ONE_ART(R"({"type": 2})"), "/layers/0/children/0/type: expected a string"},
    {ONE_ART(R"({"type": "path", "nmae": "x"})"), "/layers/0/children/0/nmae: unknown member \"nmae\" for path"},
    {ONE_ART(R"({"type": "group", "segments": []})"), "/layers/0/children/0/segments: unknown member"},
    {ONE_ART(R"({"type": "path", "children": []})"), "/layers/0/children/0/children: unknown member"},
    {ONE_ART(R"({"type": "mesh", "image": {}})"), "/layers/0/children/0/image: unknown member"},
    {ONE_ART("3"), "/layers/0/children/0: expected an object"},
    {ONE_ART(R"({"type": "group", "children": {}})"), "/layers/0/children/0/children: expected an array of art"},
    {ONE_ART(R"({"type": "group", "children": [{"type": "path"}, []]})"),
     "/layers/0/children/0/children/1: expected an object"},
    {ONE_ART(R"({"type": "path", "selected": 1})"), "/layers/0/children/0/selected: expected true or false"},
    {ONE_ART(R"({"type": "path", "name": 7})"), "/layers/0/children/0/name: expected a string"},
    {ONE_ART(R"({"type": "path", "opacity": 1.5})"), "/layers/0/children/0/opacity: 1.5 is outside 0..1"},
    {ONE_ART(R"({"type": "path", "opacity": -0.25})"), "/layers/0/children/0/opacity: -0.25 is outside 0..1"},
    {ONE_ART(R"({"type": "path", "opacity": "1"})"), "/layers/0/children/0/opacity: expected a number"},
    {ONE_ART(R"({"type": "path", "blendMode": -1})"), "/layers/0/children/0/blendMode: negative blending mode -1"},
    {ONE_ART(R"({"type": "path", "blendMode": 1.5})"), "/layers/0/children/0/blendMode: expected an integer"},
    {ONE_ART(R"({"type": "mesh", "grid": {"I": 1, "J": 1}})"), "/layers/0/children/0/grid: missing member \"nodes\""},
    {ONE_ART(R"({"type": "compoundPath", "children": [{"type": "group"}]})"),
     "/layers/0/children/0/children/0: the host does not take group art inside compoundPath art"},
    // art inside groups, and a group's members named before its children
    {ONE_ART(R"({"type": "group", "children": [{"type": "path"}, {"type": "group", "children": [
                 {"type": "path", "opacity": 2}]}]})"),
     "/layers/0/children/0/children/1/children/0/opacity: 2 is outside 0..1"},
    {ONE_ART(R"({"type": "group", "children": [{"type": "path", "name": "a", "name": "b"}]})"),
     "/layers/0/children/0/children/0/name: member \"name\" is given twice"},
    {ONE_ART(R"({"type": "group", "children": [{"type": "path", "opacity": 2}], "name": 5})"),
     "/layers/0/children/0/name: expected a string"},
    {R"({"layers": [{"children": [{"type": "path", "opacity": 2}]}], "version": 2})", "/version: unsupported version 2"},
    {R"({"layers": [{"children": [{"type": "path"}, {"type": "path"}, {"type": "path"},
        {"type": "path", "segments": [{"p": [0, 0]}, {"p": [1, 1]}, {"p": [1, "2"]}]}]}]})",
     "/layers/0/children/3/segments/2/p: expected [h, v] numbers"},
    {ONE_ART(R"({"type": "path", "segments": [{"p": [1, 2, 3]}]})"),
     "/layers/0/children/0/segments/0/p: expected [h, v] numbers"},
    {ONE_ART(R"({"type": "path", "segments": [{"in": [1, 2]}]})"),
     "/layers/0/children/0/segments/0: missing member \"p\""},
    {ONE_ART(R"({"type": "path", "segments": [{"p": [1, 2], "smooth": true}]})"),
     "/layers/0/children/0/segments/0/smooth: unknown member"},
    {ONE_ART(R"({"type": "path", "closed": "yes"})"), "/layers/0/children/0/closed: expected true or false"},
    // styles and colours
    {ONE_ART(R"({"type": "path", "style": {"fillColor": {"kind": "gray", "values": [1.5]}}})"),
     "/layers/0/children/0/style/fillColor/values/0: 1.5 is outside 0..1"},
    {ONE_ART(R"({"type": "path", "style": {"strokeColor": {"kind": "cmyk", "values": [0, 0, 0, -0.25]}}})"),
     "/layers/0/children/0/style/strokeColor/values/3: -0.25 is outside 0..1"},
    {ONE_ART(R"({"type": "path", "style": {"fillColor": {"kind": "rgb", "values": [0, 1.0000001, 0]}}})"),
     "/layers/0/children/0/style/fillColor/values/1: 1.0000001000000001 is outside 0..1"},
    {ONE_ART(R"({"type": "path", "style": {"fillColor": {"kind": "hsv", "values": [0]}}})"),
     "/layers/0/children/0/style/fillColor/kind: unknown colour kind \"hsv\""},
    {ONE_ART(R"({"type": "path", "style": {"fillColor": {"kind": "gray", "values": [0, 0]}}})"),
     "/layers/0/children/0/style/fillColor/values: expected 1 number for gray (or 4)"},
    {ONE_ART(R"({"type": "path", "style": {"fillColor": {"kind": "rgb"}}})"),
     "/layers/0/children/0/style/fillColor: missing member \"values\""},
    {ONE_ART(R"({"type": "path", "style": {"fillColour": {"kind": "rgb", "values": [0, 0, 0]}}})"),
     "/layers/0/children/0/style/fillColour: unknown member"},
    {ONE_ART(R"({"type": "path", "style": {"width": -2}})"), "/layers/0/children/0/style/width: negative width -2"},
    {ONE_ART(R"({"type": "path", "style": {"cap": 3}})"), "/layers/0/children/0/style/cap: line cap 3 is not one of"},
    {ONE_ART(R"({"type": "path", "graphicStyle": "[QX][Nope]"})"),
     "/layers/0/children/0/graphicStyle: no graphic style named \"[QX][Nope]\""},
    {R"({"styles": [{"name": "s"}, {"name": "s"}], "layers": [{}]})",
     "/styles/1/name: graphic style \"s\" is defined twice"},
    {R"({"styles": [{"name": ""}], "layers": [{}]})", "/styles/0/name: a graphic style needs a name"},
    {R"({"styles": [{"name": "s", "style": {"fill": "yes"}}], "layers": [{}]})",
     "/styles/0/style/fill: expected true or false"},
    // pictures
    {ONE_ART(R"({"type": "raster", "image": {"width": 2, "height": 1, "colorSpace": 1, "pixels": "0011223344"}})"),
     "/layers/0/children/0/image/pixels: 5 bytes, expected width 2 x height 1 x 3 planes"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 17, "pixels": "001122"}})"),
     "/layers/0/children/0/image/pixels: 3 bytes, expected width 1 x height 1 x 4 planes"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 3, "pixels": "00"}})"),
     "/layers/0/children/0/image/colorSpace: colour space 3 is not one of 0, 1, 2, 16, 17, 18"},
    {ONE_ART(R"({"type": "placed", "image": {"width": -1, "height": 1, "colorSpace": 0, "pixels": ""}})"),
     "/layers/0/children/0/image/width: negative width -1"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 0, "pixels": "zz"}})"),
     "/layers/0/children/0/image/pixels: not a hex digit at character 0"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 0, "pixels": "0"}})"),
     "/layers/0/children/0/image/pixels: odd number of hex digits"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 0}})"),
     "/layers/0/children/0/image: missing member \"pixels\""},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 0, "pixels": "00",
                                            "matrix": [1, 0, 0, 1]}})"),
     "/layers/0/children/0/image/matrix: expected [a, b, c, d, tx, ty] numbers"},
    {ONE_ART(R"({"type": "raster", "image": {"width": 1, "height": 1, "colorSpace": 0, "pixels": "00", "bpp": 8}})"),
     "/layers/0/children/0/image/bpp: unknown member"},
    {ONE_ART(R"({"type": "placed", "kind": 70000})"), "/layers/0/children/0/kind: 70000 is outside -32768..32767"},
    // references
    {R"({"key": "nope", "layers": [{"children": [{"type": "mesh", "id": "m"}]}]})", "/key: no art with id \"nope\""},
    {R"({"layers": [{"children": [{"type": "mesh", "id": "a"}, {"type": "path", "id": "a"}]}]})",
     "/layers/0/children/1/id: id \"a\" is already given at /layers/0/children/0"},
    {ONE_ART(R"({"type": "group", "children": [{"type": "path", "id": "a"}], "id": "a"})"),
     "/layers/0/children/0/children/0/id: id \"a\" is already given at /layers/0/children/0"},
    {ONE_ART(R"({"type": "mesh", "id": ""})"), "/layers/0/children/0/id: an id must not be empty"},
};

// Fixture that adds a check of the reset state to the shared DocIOTest setup.
struct Refusals : DocIOTest {
    // What a failed read must leave: a freshly reset document.
    static void expectEmptyDocument() {
        // A reference to the live model, read after each refusal rather than copied before it.
        const auto& doc = qxh::document();
        // A reset document has exactly one layer; ASSERT stops the test so the index into
        // layers[0] below stays valid.
        ASSERT_EQ(doc.layers.size(), 1u);
        EXPECT_TRUE(doc.layers[0]->children.empty());
        EXPECT_TRUE(doc.styles.empty());
        EXPECT_EQ(doc.keyArt, nullptr);
        // Ids registered while reading art must go with a refusal; "m" is the id a reference case
        // gives its mesh before failing on the key.
        EXPECT_EQ(qxh::findArtById("m"), nullptr);
    }
};

// Runs every table entry and checks both the message prefix and the reset document after each one.
TEST_F(Refusals, BadInputsAreRefusedWithTheirPlace) {
    // Read once and reloaded before each entry, so every refusal has real content to throw away.
    std::string sample = readText(sourceDir() / "examples" / "sample.json");
    for (const BadInput& bad : kBadInputs) {
        SCOPED_TRACE(bad.text);
        // An empty result means success. Without this load, the empty-document check below could
        // pass because nothing was ever read.
        ASSERT_FALSE(qxh::loadDocumentText(sample));  // something to lose
        auto error = qxh::loadDocumentText(bad.text);
        ASSERT_TRUE(error);
        // A zero from compare over the first strlen(bad.error) characters means the error starts
        // with the expected text; the full error is streamed on failure.
        EXPECT_EQ(error->compare(0, std::strlen(bad.error), bad.error), 0) << *error;
        expectEmptyDocument();
    }
}

// Covers refusals that come from the file system as well as faults of the content, each leaving a
// reset document.
TEST_F(Refusals, FileThatCannotBeReadLeavesAnEmptyDocument) {
    ASSERT_FALSE(qxh::loadDocumentText(readText(sourceDir() / "examples" / "sample.json")));
    std::string error;
    // The reason after "cannot read the file: " is the system's text for the failure.
    EXPECT_FALSE(qxh::readDocumentFile((dir / "missing.json").string(), &error));
    EXPECT_EQ(error, "cannot read the file: No such file or directory");
    expectEmptyDocument();
    // Opening a folder as the document fails on the read, not on the open.
    EXPECT_FALSE(qxh::readDocumentFile(dir.string(), &error));
    EXPECT_EQ(error, "cannot read the file: Is a directory");
    writeText(dir / "bad.json", R"({"layers": [{"opacity": 2}]})");
    EXPECT_FALSE(qxh::readDocumentFile((dir / "bad.json").string(), &error));
    // A fault of the content carries no file prefix here, only the same place and reason that
    // reading from text gives.
    EXPECT_EQ(error, "/layers/0/opacity: 2 is outside 0..1");
    expectEmptyDocument();
    // A fault far into the file, after much art is read: placed by line and
    // column, and none of that art stays.
    std::string text = "{\"layers\": [{\"children\": [\n";
    // The opening line plus 5000 art lines puts the faulty line at 5002.
    for (int k = 0; k < 5000; ++k) text += "  {\"type\": \"path\", \"name\": \"a path among many\"},\n";
    // The missing colon is reported at column 16, the closing quote of "path" (2 spaces, then 13
    // characters of {"type" "path"), the last character read before the parser expected ':'.
    text += "  {\"type\" \"path\"}]}]}\n";
    writeText(dir / "malformed.json", text);
    EXPECT_FALSE(qxh::readDocumentFile((dir / "malformed.json").string(), &error));
    // rfind with position 0 can only match at the start, so this is a prefix test that tolerates
    // any detail after "syntax error".
    EXPECT_EQ(error.rfind("malformed JSON at line 5002, column 16: syntax error", 0), 0u) << error;
    expectEmptyDocument();
}

// A NUL byte is text like any other: what follows the document after one is
// refused where the NUL stands, from text, a file or a pipe, also past the
// first block of a file.
TEST_F(Refusals, TextAfterANulByteIsRefusedAtTheNul) {
    // This text is 25 characters long, so a NUL right after it stands at column 26.
    const std::string doc = R"({"layers":[{"name":"a"}]})";
    std::string many = "{\"layers\": [{\"children\": [\n";
    for (int k = 0; k < 4000; ++k) many += "  {\"type\": \"path\"},\n";
    many += "  {\"type\": \"path\"}]}]}";
    // Each text goes with the place the NUL is expected to be reported at.
    const struct {
        std::string text;
        const char* place;
    } cases[] = {
        {doc + '\0' + "and more", "line 1, column 26"},
        {doc + '\0', "line 1, column 26"},
        {doc + "\n\n  " + '\0' + "}", "line 3, column 3"},
        {many + '\0' + "]}", "line 4002, column 23"},
    };
    // Rewritten for each case, so every read sees only that case's bytes.
    const std::string file = (dir / "doc.json").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // All three routes must give this exact message, so the file and pipe readers may not stop
        // at the NUL as if it ended the text.
        const std::string refusal = std::string("malformed JSON at ") + c.place +
                                    ": syntax error while parsing value - unexpected NUL byte; expected end of input";
        // value_or("read") turns an unexpected success into a readable mismatch instead of
        // dereferencing an empty result.
        EXPECT_EQ(qxh::loadDocumentText(c.text).value_or("read"), refusal);
        expectEmptyDocument();
        writeText(file, c.text);
        // Preset so that a reader that fails without filling in the error is caught by the
        // comparison below.
        std::string error = "read";
        EXPECT_FALSE(qxh::readDocumentFile(file, &error));
        EXPECT_EQ(error, refusal) << "from a file";
        expectEmptyDocument();
        error = "read";
        // The pipe route only checks the message; the document state after it is not examined.
        EXPECT_FALSE(readThroughPipe(c.text, &error));
        EXPECT_EQ(error, refusal) << "through a pipe";
    }
}

// Control characters that a file gives in a member's name or an id are
// written escaped in the refusal, which then prints whole.
TEST_F(Refusals, ControlCharactersInARefusalAreWrittenEscaped) {
    const BadInput cases[] = {
        {R"({"layers": [{"\u0000": 1}]})",
         "/layers/0/\\u0000: unknown member \"\\u0000\" (expected one of: id, name, selected, hidden, pixelPerfect, "
         "opacity, blendMode, graphicStyle, style, children)"},
        {R"({"layers": [{"a\u001fb": 1, "a\u001fb": 2}]})", "/layers/0/a\\u001fb: member \"a\\u001fb\" is given twice"},
        {R"({"key": "x\u0000\ny", "layers": [{}]})", "/key: no art with id \"x\\u0000\\u000ay\""},
        {R"({"layers": [{"children": [{"type": "mesh", "id": "\u0001"}, {"type": "path", "id": "\u0001"}]}]})",
         "/layers/0/children/1/id: id \"\\u0001\" is already given at /layers/0/children/0"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.text);
        // EXPECT_EQ here, not a prefix test, proves nothing in the message is cut off at the
        // escaped character.
        EXPECT_EQ(qxh::loadDocumentText(c.text).value_or("read"), c.error);
    }
}

// Model states that no file may hold: the writer refuses them with the place
// the reader would name.
struct Unwritable {
    // A label for SCOPED_TRACE only.
    const char* what;
    // Called with the session's one rectangle, after it is made and before the write; it may also
    // add art beside it through p->parent.
    std::function<void(ArtObject* path)> spoil;
    const char* error;
};

// Each case starts a new session, spoils one value, and checks that neither the target nor the
// folder changes and that the text form also refuses.
TEST_F(Refusals, WriterRefusesWhatCouldNotBeReadBack) {
    // The raster gets 11 bytes where 2 x 2 x 3 = 12 are expected. The mesh's spoiled node is
    // reported as node 3. Unlike the reader's message, the missing style message adds "in
    // /styles". "caf\xe9" ends in a lone 0xE9 byte with no continuation bytes, so it is not valid
    // UTF-8.
    const Unwritable cases[] = {
        {"colour above 1", [](ArtObject* p) { p->style.fillColor.c[0] = 1.5; },
         "/layers/0/children/0/style/fillColor/values/0: 1.5 is outside 0..1"},
        {"unknown colour kind", [](ArtObject* p) { p->style.strokeColor.kind = 2; },
         "/layers/0/children/0/style/strokeColor/kind: unknown colour kind 2"},
        {"not a number", [](ArtObject* p) { p->segments.at(1).in.v = std::nan(""); },
         "/layers/0/children/0/segments/1/in: not a finite number"},
        {"infinite opacity", [](ArtObject* p) { p->opacity = INFINITY; },
         "/layers/0/children/0/opacity: not a finite number"},
        {"negative width", [](ArtObject* p) { p->style.strokeWidth = -1; },
         "/layers/0/children/0/style/width: negative width -1"},
        {"missing style", [](ArtObject* p) { p->graphicStyle = "gone"; },
         "/layers/0/children/0/graphicStyle: no graphic style named \"gone\" in /styles"},
        {"name not UTF-8", [](ArtObject* p) { p->name = "caf\xe9"; },
         "/layers/0/children/0/name: not valid UTF-8 text"},
        {"raster short of pixels",
         [](ArtObject* p) {
             // Added as the second child of the rectangle's layer, hence children/1 in the
             // expected place.
             ArtObject* r = add(kRasterArt, p->parent);
             r->image.width = 2;
             r->image.height = 2;
             r->image.pixels.assign(11, 0);
         },
         "/layers/0/children/1/image/pixels: 11 bytes, expected width 2 x height 2 x 3 planes"},
        {"mesh node colour above 1",
         [](ArtObject* p) {
             ArtObject* m = add(kMeshArt, p->parent);
             // The mesh is given a fresh grid before one node is spoiled, so the colour is the
             // only fault.
             m->mesh.reset(new qxh::Mesh());
             qxh::makeGrid(*m->mesh, 1, 1);
             // nodeAt maps grid coordinates to a vertex index, and the expected place names the
             // node by that index.
             m->mesh->verts[size_t(qxh::nodeAt(*m->mesh, 1, 1))].color.c[0] = 1.5;
         },
         "/layers/0/children/1/grid/nodes/3/color/values/0: 1.5 is outside 0..1"},
    };
    const std::string file = (dir / "doc.json").string();
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the model so one case's spoiled art cannot leak into the next.
        qxh::startSession(qxh::buildVersion());
        // The rectangle has at least two segments, which the NaN case relies on through
        // segments.at(1).
        ArtObject* p = rect(layer(), 0, 0, 1, 1);
        // Written before spoiling, so the check below shows that a refused write touched nothing.
        writeText(file, "old contents");
        c.spoil(p);
        std::string error;
        EXPECT_FALSE(qxh::writeDocumentFile(file, &error));
        // The target path is part of the message, ahead of the reason.
        EXPECT_EQ(error, "cannot write " + file + ": " + c.error);
        EXPECT_EQ(readText(file), "old contents");
        // No temporary file may be left beside the target.
        EXPECT_EQ(listing(dir), "doc.json");
        // Writing to text refuses the same model, by throwing rather than returning an error.
        EXPECT_THROW(qxh::saveDocument(), std::runtime_error);
    }
}

// Both failures must leave the scratch folder as it was before the write.
TEST_F(Refusals, FailedWriteLeavesNoFileBehind) {
    // A document with art, so the write has real content to fail on.
    rect(layer(), 0, 0, 1, 1);
    std::string error;
    // A folder that does not exist.
    std::string nowhere = (dir / "no" / "such" / "doc.json").string();
    EXPECT_FALSE(qxh::writeDocumentFile(nowhere, &error));
    // The parent folders are not created; the reason is the system's text for the missing path.
    EXPECT_EQ(error, "cannot write " + nowhere + ": No such file or directory");
    EXPECT_EQ(listing(dir), "");
    // A target that is a folder: the temporary file is written, the rename
    // fails, and the temporary file goes again.
    fs::create_directory(dir / "taken");
    std::string taken = (dir / "taken").string();
    EXPECT_FALSE(qxh::writeDocumentFile(taken, &error));
    // Only the prefix is checked, because the system's reason for a failed rename onto a folder
    // can differ between platforms.
    EXPECT_EQ(error.compare(0, ("cannot write " + taken + ": ").size(), "cannot write " + taken + ": "), 0) << error;
    EXPECT_EQ(listing(dir), "taken");
    // The folder keeps its name and stays empty; the temporary file is not placed inside it.
    EXPECT_EQ(listing(dir / "taken"), "");
}

// The old file is far larger than the new text, so any leftover tail of it would show in the
// comparison.
TEST_F(Refusals, SuccessfulWriteReplacesTheFileWhole) {
    const std::string file = (dir / "doc.json").string();
    writeText(file, std::string(100000, 'x'));
    rect(layer(), 0, 0, 1, 1);
    std::string error;
    ASSERT_TRUE(qxh::writeDocumentFile(file, &error)) << error;
    // The file must equal the text form exactly, with no leftover bytes from the 100000-character
    // file.
    EXPECT_EQ(readText(file), qxh::saveDocumentText());
    // The replacement leaves no temporary file beside the target.
    EXPECT_EQ(listing(dir), "doc.json");
}

// The scratch folder is made inside a folder of this process's own; both go
// when the test ends, so runs leave nothing in the temporary folder.
TEST(ScratchFolder, NothingStaysInTheTemporaryFolder) {
    // DocIOTest is a googletest fixture; a body must be given before it can be built by hand
    // outside a TEST_F.
    struct Probe : DocIOTest {
        void TestBody() override {}
    } probe;
    // SetUp and TearDown are called directly, so the folder's making and removal can be checked
    // between them.
    probe.SetUp();
    const fs::path made = probe.dir;
    ASSERT_TRUE(fs::is_directory(made));
    probe.TearDown();
    EXPECT_FALSE(fs::exists(made));
    // The process's own folder is named from its process id, which getpid gives on POSIX systems.
    const fs::path own = fs::temp_directory_path() / ("qx-docio-" + std::to_string(getpid()));
    // Checked after TearDown, so it proves that removing the scratch folder also removed the
    // folder that held it.
    EXPECT_FALSE(fs::exists(own)) << own.string() << " is left behind after the test's scratch folder went";
}

}  // namespace
