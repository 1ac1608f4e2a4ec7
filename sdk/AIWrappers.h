// The plug-in's string, block-allocator and error classes. They sit on the
// host's "AI Unicode String Suite" and "SP Blocks Suite", reached through the
// shell's suite globals, so they work only while those suites are held.
#pragma once

#include <exception>

#include "AITypes.h"

struct AIUnicodeStringSuite;
struct SPBlocksSuite;
// The suites the wrapper classes sit on; the shell's suite bracket fills them.
extern AIUnicodeStringSuite* sAIUnicodeString;
extern SPBlocksSuite* sSPBlocks;

namespace ai {

// A host error carried as an exception.
class Error : public std::exception {
public:
    explicit Error(ASErr code) : fCode(code) {}
    ASErr Code() const { return fCode; }
    operator ASErr() const { return fCode; }
    const char* what() const noexcept override { return "host error"; }

private:
    ASErr fCode;
};

// A host-owned Unicode string. Building one from a C string converts from the
// platform encoding (ANSI code page on Windows, UTF-8 elsewhere).
class UnicodeString {
public:
    UnicodeString();
    explicit UnicodeString(const char* platformText);  // throws ai::Error
    UnicodeString(const UnicodeString& other);           // throws ai::Error
    UnicodeString& operator=(const UnicodeString& other);
    ~UnicodeString();

    // The host's handle; null for the empty string that owns nothing.
    AIUnicodeStringRef GetImpl() const { return fImpl; }

private:
    AIUnicodeStringRef fImpl;
};

// Blocks from the host's block suite. Allocation failure throws ai::Error.
class SPAlloc {
public:
    static void* AllocateBlock(size_t size);
    static void DeleteBlock(void* block);
};

}  // namespace ai
