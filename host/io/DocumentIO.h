// The host's document file (JSON, described in docs/document-format.md) and
// its canonical text dump.
//
// Loading replaces the whole document. A failed load leaves the document
// freshly reset (one empty layer) and reports where it failed as a JSON
// pointer, e.g. "/layers/0/children/3/segments/2/p: expected [h, v] numbers".
// Numbers round-trip bit for bit. Art nested more than 256 levels below its
// layer is refused on both sides; reading and writing are linear in the file.
// Reading makes the art as the text is parsed, holding one art's part of the
// text at a time rather than the file's whole tree.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/document/Document.h"

namespace qxh {

struct TextSink;  // below

// Replaces the document with `j`; answers the error, or nothing on success.
std::optional<std::string> loadDocument(const nlohmann::json& j);
// The same from JSON text; also reports malformed text (line and column) and
// members given twice in one object.
std::optional<std::string> loadDocumentText(const std::string& text);
// The same from a file, read as it is parsed.
bool readDocumentFile(const std::string& path, std::string* error);

// The document as JSON, host defaults left out. Throws std::runtime_error
// (message "<pointer>: <reason>") for content that the reader would refuse,
// such as a colour component outside 0..1, so that a written file always
// reads back.
nlohmann::json saveDocument();
// saveDocument() as the file's text: indented, short arrays and objects on
// one line, ending in a newline.
std::string saveDocumentText();
void saveDocumentText(TextSink& out);
// Writes through a temporary file renamed into place: a failure leaves the
// target as it was. The error names the path.
bool writeDocumentFile(const std::string& path, std::string* error);

// Writes `bytes` to a temporary file beside `path` and renames it into place,
// so that readers never see a partial file and a failure leaves `path` as it
// was. The error names the path.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

// Text made piece by piece: the makers append to `text` and call spill()
// between pieces, which hands what has piled up to the file once it passes a
// block, so that a large file is never held whole. Without a file the text
// is kept whole.
struct TextSink {
    std::string text;
    int fd = -1;     // -1: keep the text
    int error = 0;   // errno of the first failed write; later pieces are dropped
    void spill() {
        if (fd >= 0 && text.size() >= kBlock) flush();
    }
    void flush();    // writes out whatever is held
    static constexpr size_t kBlock = size_t(1) << 20;
};
// The same as above with the bytes made by `make` into a sink on the
// temporary file. An exception that `make` throws leaves `path` as it was
// and becomes the error.
bool writeFileAtomically(const std::string& path, const std::function<void(TextSink&)>& make, std::string* error);

// Art named by an "id" in the last loaded document; null when there is none
// or the art has since been disposed. Ids live only in files: art made or
// duplicated later has none, and a new session forgets them.
ArtObject* findArtById(const std::string& id);
std::string artId(const ArtObject* art);  // empty for none

// Stable line-oriented text of every property, for comparisons: one block per
// art, indented two spaces per depth, numbers printed with %.17g. Ids are not
// part of the document and are left out; the key object is named by its place
// ("/layer/child/...", indices from the top).
std::string dumpDocument();
void dumpDocument(TextSink& out);
// The document's text and its dump straight into files, as writeFileAtomically.
bool writeDumpFile(const std::string& path, std::string* error);

}  // namespace qxh
