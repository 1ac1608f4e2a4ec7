// Fuzz target: the host's document reader and writer. Text the reader takes
// must write out, read back to the same document and write out again to the
// same text; text it refuses must leave a fresh document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/HostCore.h"
#include "host/io/DocumentIO.h"

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "document round trip: %s\n%.2000s\n", what, detail.c_str());
    std::abort();
}

std::string Written() {
    try {
        return qxh::saveDocumentText();
    } catch (const std::exception& e) {
        Fault("a document the reader took cannot be written", e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxh::startSession(qxh::buildVersion());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string fresh = qxh::dumpDocument();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (qxh::loadDocumentText(text)) {
        if (qxh::dumpDocument() != fresh) Fault("a refused document left something behind", text);
        return 0;
    }
    const std::string dump = qxh::dumpDocument();
    const std::string written = Written();
    if (auto error = qxh::loadDocumentText(written)) Fault("the written document is refused", *error + "\n" + written);
    if (qxh::dumpDocument() != dump) Fault("the document read back differs from the one written", written);
    if (Written() != written) Fault("writing the document read back gives other text", written);
    return 0;
}
