#include "AIWrappers.h"

#include <cstring>
#include <utility>

#include "ShellSuites.h"

AIUnicodeStringSuite* sAIUnicodeString = nullptr;
SPBlocksSuite* sSPBlocks = nullptr;

namespace ai {

namespace {

// A wrapper used while its suite is not held is a programming error; it is
// reported the way the host reports a missing suite.
void Check(ASErr code) {
    if (code != kNoErr) throw Error(code);
}

AIUnicodeStringSuite& StringSuite() {
    if (!sAIUnicodeString) throw Error(kSuiteNotFoundErr);
    return *sAIUnicodeString;
}

}  // namespace

UnicodeString::UnicodeString() : fImpl(nullptr) {}

UnicodeString::UnicodeString(const char* platformText) : fImpl(nullptr) {
    const char* text = platformText ? platformText : "";
    AIUnicodeStringRef made = nullptr;
    Check(StringSuite().Initialize(&made, text, std::strlen(text), kAIPlatformCharacterEncoding));
    fImpl = made;
}

UnicodeString::UnicodeString(const UnicodeString& other) : fImpl(nullptr) {
    if (!other.fImpl) return;
    AIUnicodeStringRef made = nullptr;
    Check(StringSuite().Copy(other.fImpl, &made));
    fImpl = made;
}

UnicodeString& UnicodeString::operator=(const UnicodeString& other) {
    if (this != &other) {
        UnicodeString copy(other);  // may throw; *this is untouched then
        std::swap(fImpl, copy.fImpl);
    }
    return *this;
}

UnicodeString::~UnicodeString() {
    // Without the suite there is no way to give the string back; a destructor
    // must not throw, so the handle is dropped.
    if (fImpl && sAIUnicodeString) sAIUnicodeString->Dispose(fImpl);
}

void* SPAlloc::AllocateBlock(size_t size) {
    if (!sSPBlocks) throw Error(kSuiteNotFoundErr);
    void* block = nullptr;
    Check(sSPBlocks->AllocateBlock(size, "ai::SPAlloc", &block));
    return block;
}

void SPAlloc::DeleteBlock(void* block) {
    if (block && sSPBlocks) sSPBlocks->FreeBlock(block);
}

}  // namespace ai
