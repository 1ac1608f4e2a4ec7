// A small reader of 64-bit PE files (DLLs): the headers, the section table
// and the resource directory tree (type, then name or id, then language, then
// the data). Every offset is checked against the file; a malformed file
// throws std::runtime_error naming what was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

// A resource type or name: a 16-bit number or a string (stored in UTF-16;
// kept here as its ASCII/Latin-1 characters, which is all our names use).
struct Key {
    bool isId = false;
    std::uint16_t id = 0;
    std::string name;

    std::string Shown() const;
};

struct Resource {
    Key type;
    Key name;
    std::uint16_t language = 0;
    std::uint32_t codePage = 0;
    std::vector<std::uint8_t> data;
};

struct Image {
    std::uint16_t machine = 0;          // 0x8664 for x86-64
    std::uint16_t characteristics = 0;  // of the file header; 0x2000: a DLL
    std::uint16_t optionalMagic = 0;    // 0x20B for PE32+
    std::vector<Resource> resources;    // in directory order
};

// Reads the file's headers and its whole resource tree.
Image Read(const std::vector<std::uint8_t>& file);
Image ReadFile(const std::string& path);

}  // namespace pe
