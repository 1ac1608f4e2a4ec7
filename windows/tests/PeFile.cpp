/*
 * Parses a 64-bit PE image held in memory and collects every data leaf of its resource tree, with
 * its type, name, language, code page and bytes. Read checks the MZ and PE signatures, reads the
 * file header, optional header and section table, then finds the section holding the resource
 * directory and gives a Reader that region's file bounds. Reader walks the three-level directory
 * recursively and maps each leaf's RVA to a file offset through the same section table. Bytes
 * checks every read against the whole file, and Reader's At also keeps offsets inside the resource
 * region. Any malformed or out-of-range structure throws std::runtime_error through Fail, so no
 * partial Image is returned.
 */
#include "PeFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pe {

namespace {

// Index of the resource entry in the optional header's data directory array, whose 8-byte entries
// (RVA, then size) start at offset 112, so the resource RVA sits at 112 + 8 * 2 = 128.
constexpr std::uint32_t kResourceDirectoryIndex = 2;
// In a directory entry this bit marks the name field as a string offset and the data field as a
// subdirectory offset; the low 31 bits are offsets from the start of the resource region.
constexpr std::uint32_t kHighBit = 0x80000000u;
// Type, name, language: a deeper tree or a loop is malformed.
constexpr int kLevels = 3;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Little-endian reads over a buffer it refers to without owning; the vector must outlive this
// object and any Reader built on it.
class Bytes {
public:
    explicit Bytes(const std::vector<std::uint8_t>& b) : fB(b) {}

    void Need(std::uint64_t offset, std::uint64_t size, const char* what) const {
        // Checking size against size() - offset only after offset is known to fit keeps the sum
        // from overflowing; offset 10 and size 4 on a 12-byte file fail because 4 > 2.
        if (offset > fB.size() || size > fB.size() - offset)
            Fail(std::string(what) + " lies outside the file");
    }
    std::uint16_t U16(std::uint64_t at, const char* what) const {
        Need(at, 2, what);
        return std::uint16_t(fB[at] | (fB[at + 1] << 8));
    }
    std::uint32_t U32(std::uint64_t at, const char* what) const {
        Need(at, 4, what);
        return std::uint32_t(fB[at]) | (std::uint32_t(fB[at + 1]) << 8) |
               (std::uint32_t(fB[at + 2]) << 16) | (std::uint32_t(fB[at + 3]) << 24);
    }
    std::vector<std::uint8_t> Slice(std::uint64_t at, std::uint64_t size, const char* what) const {
        Need(at, size, what);
        return std::vector<std::uint8_t>(fB.begin() + at, fB.begin() + at + size);
    }

private:
    const std::vector<std::uint8_t>& fB;
};

struct Section {
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

class Reader {
public:
    Reader(const Bytes& bytes, std::vector<Section> sections, std::uint32_t rsrcOffset,
           std::uint32_t rsrcSize)
        : fBytes(bytes), fSections(std::move(sections)), fBase(rsrcOffset), fSize(rsrcSize) {}

    // Each directory is a 16-byte header (named and id entry counts at 12 and 14) followed by
    // 8-byte entries. The key sets the type at level 0, the name at level 1 and the language at
    // level 2, on a copy of path so siblings do not share keys. kLevels bounds the recursion,
    // which also stops loops.
    void Directory(std::uint32_t offset, int level, Resource path, std::vector<Resource>& out) {
        if (level >= kLevels) Fail("resource directory nested too deep");
        const std::uint64_t at = At(offset, 16, "resource directory");
        const std::uint32_t count = std::uint32_t(fBytes.U16(at + 12, "named entry count")) +
                                    fBytes.U16(at + 14, "id entry count");
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint64_t entry = at + 16 + 8 * std::uint64_t(k);
            const std::uint32_t nameField = fBytes.U32(entry, "resource entry");
            const std::uint32_t dataField = fBytes.U32(entry + 4, "resource entry");
            Key key;
            if (nameField & kHighBit) {
                key.name = String(nameField & ~kHighBit);
            } else {
                if (nameField > 0xFFFF) Fail("resource id wider than 16 bits");
                key.isId = true;
                key.id = std::uint16_t(nameField);
            }
            Resource here = path;
            if (level == 0) here.type = key;
            if (level == 1) here.name = key;
            if (level == 2) {
                if (!key.isId) Fail("resource language given as a string");
                here.language = key.id;
            }
            const bool isDirectory = (dataField & kHighBit) != 0;
            // Only levels 0 and 1 may point at subdirectories, and only level 2 at data entries.
            if (isDirectory != (level < 2))
                Fail("resource tree is not type / name / language / data");
            if (isDirectory)
                Directory(dataField & ~kHighBit, level + 1, here, out);
            else
                out.push_back(Data(dataField, here));
        }
    }

private:
    // Takes an offset relative to the resource region, checks it against fSize in the same
    // overflow-safe form as Need, and answers the file offset.
    std::uint64_t At(std::uint32_t offset, std::uint32_t size, const char* what) const {
        if (offset > fSize || size > fSize - offset)
            Fail(std::string(what) + " lies outside the resource section");
        return std::uint64_t(fBase) + offset;
    }

    // A name is a 16-bit count of UTF-16 units followed by those units. Units above 0xFF become
    // '?', so the result is lossy for other characters.
    std::string String(std::uint32_t offset) const {
        const std::uint64_t at = At(offset, 2, "resource name");
        const std::uint16_t length = fBytes.U16(at, "resource name");
        At(offset + 2, 2u * length, "resource name");
        std::string s;
        for (std::uint16_t k = 0; k < length; ++k) {
            const std::uint16_t c = fBytes.U16(at + 2 + 2 * k, "resource name");
            s.push_back(c < 0x100 ? char(c) : '?');
        }
        return s;
    }

    // A data entry is 16 bytes: RVA, size, code page, reserved. Its RVA is an image address rather
    // than a region offset, so it goes through FileOffset.
    Resource Data(std::uint32_t offset, Resource r) const {
        const std::uint64_t at = At(offset, 16, "resource data entry");
        const std::uint32_t rva = fBytes.U32(at, "resource data entry");
        const std::uint32_t size = fBytes.U32(at + 4, "resource data entry");
        r.codePage = fBytes.U32(at + 8, "resource data entry");
        r.data = fBytes.Slice(FileOffset(rva, size), size, "resource data");
        return r;
    }

    // Uses the first section whose raw bytes cover all of [rva, rva + size). For a section at VA
    // 0x3000 with raw offset 0x1400, rva 0x3010 maps to 0x1410. Data past rawSize, in the
    // zero-filled virtual tail, is rejected.
    std::uint64_t FileOffset(std::uint32_t rva, std::uint32_t size) const {
        for (const Section& s : fSections) {
            if (rva >= s.virtualAddress && std::uint64_t(rva) + size <=
                                               std::uint64_t(s.virtualAddress) + s.rawSize)
                return std::uint64_t(s.rawOffset) + (rva - s.virtualAddress);
        }
        Fail("resource data is not stored in any section");
    }

    const Bytes& fBytes;
    std::vector<Section> fSections;
    std::uint32_t fBase, fSize;
};

}  // namespace

std::string Key::Shown() const { return isId ? "#" + std::to_string(id) : "\"" + name + "\""; }

Image Read(const std::vector<std::uint8_t>& file) {
    const Bytes b(file);
    // 64 bytes covers the DOS header through the PE header offset at 0x3C.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') Fail("no MZ header");
    const std::uint32_t peAt = b.U32(0x3C, "PE header offset");
    if (b.U32(peAt, "PE signature") != 0x00004550u) Fail("no PE signature");

    Image image;
    const std::uint64_t coff = std::uint64_t(peAt) + 4;
    image.machine = b.U16(coff, "file header");
    const std::uint16_t sectionCount = b.U16(coff + 2, "file header");
    const std::uint16_t optionalSize = b.U16(coff + 16, "file header");
    image.characteristics = b.U16(coff + 18, "file header");

    const std::uint64_t opt = coff + 20;
    image.optionalMagic = b.U16(opt, "optional header");
    // The number-of-directories field sits at offset 108 only in the PE32+ layout.
    if (image.optionalMagic != 0x20B) Fail("not a PE32+ (64-bit) image");
    const std::uint32_t directoryCount = b.U32(opt + 108, "optional header");
    if (optionalSize < 112 + 8 * std::uint64_t(directoryCount)) Fail("optional header too small");

    std::vector<Section> sections;
    // The section table follows the optional header at its declared size; each 40-byte header
    // holds VirtualSize at 8, VirtualAddress at 12, SizeOfRawData at 16 and PointerToRawData at
    // 20, reordered here into Section's field order.
    const std::uint64_t table = opt + optionalSize;
    for (std::uint16_t k = 0; k < sectionCount; ++k) {
        const std::uint64_t s = table + 40 * std::uint64_t(k);
        sections.push_back({b.U32(s + 12, "section header"), b.U32(s + 8, "section header"),
                            b.U32(s + 20, "section header"), b.U32(s + 16, "section header")});
    }
    // A missing or empty resource directory gives an image with no resources rather than an error.
    if (directoryCount <= kResourceDirectoryIndex) return image;
    const std::uint32_t rsrcRva = b.U32(opt + 112 + 8 * kResourceDirectoryIndex, "data directory");
    const std::uint32_t rsrcSize = b.U32(opt + 116 + 8 * kResourceDirectoryIndex, "data directory");
    if (rsrcRva == 0 || rsrcSize == 0) return image;

    for (const Section& s : sections) {
        if (rsrcRva >= s.virtualAddress && rsrcRva < std::uint64_t(s.virtualAddress) + s.rawSize) {
            const std::uint32_t offsetInSection = rsrcRva - s.virtualAddress;
            const std::uint32_t available = s.rawSize - offsetInSection;
            // The declared size is clamped to the raw bytes left in the section, so reads past the
            // section's raw data fail in At.
            const std::uint32_t size = rsrcSize < available ? rsrcSize : available;
            b.Need(std::uint64_t(s.rawOffset) + offsetInSection, size, "resource section");
            Reader reader(b, sections, s.rawOffset + offsetInSection, size);
            reader.Directory(0, 0, Resource{}, image.resources);
            return image;
        }
    }
    Fail("the resource directory is not stored in any section");
}

Image ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return Read(bytes);
}

}  // namespace pe
