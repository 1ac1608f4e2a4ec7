// The six Windows DLLs as built: 64-bit DLLs that carry exactly the resources
// of their build's list, byte for byte, and the property list the host reads
// before loading them. (Exports and imports: check-links.sh.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "PeFile.h"
#include "ResourceList.h"

namespace {

// One WindowsDll instantiation is made per entry below. Each string is both the build subdirectory
// and the middle of the DLL's file name.
const char* const kFlavours[] = {"CS6", "CC17.0", "CC17.1", "CC2014", "CC2014.1", "CC2015"};

// For example, "CC2015" gives QX_WINDOWS_BUILD_DIR + "/CC2015/Quiltrix_CC2015_x64.aip". The macro
// must expand to a string.
std::string DllPath(const std::string& flavour) {
    return std::string(QX_WINDOWS_BUILD_DIR) + "/" + flavour + "/Quiltrix_" + flavour + "_x64.aip";
}

std::vector<std::uint8_t> FileBytes(const std::string& path) { return qxcheck::ReadBytes(path); }

// The cast to unsigned char keeps std::toupper defined for bytes above 0x7F. Each character is
// upper-cased in place on the copy taken by value.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

using qxcheck::Listed;

// Only the list entries that apply to this flavour are kept. An "@name" entry resolves into this
// flavour's build "resources" directory.
std::vector<Listed> ListFor(const std::string& flavour) {
    return qxcheck::ReadResourceList(std::string(QX_SOURCE_DIR) + "/resources/resources.list", flavour,
                                     std::string(QX_WINDOWS_BUILD_DIR) + "/" + flavour + "/resources");
}

// How Windows finds a listed resource: by its number when it has one, else by
// its name; names and types without regard to case.
bool Matches(const pe::Resource& r, const Listed& l) {
    // A resource whose type is a number never matches, since every listed type is a name. Names
    // compare case-insensitively, so a DLL type "PIPL" matches a listed "PiPL".
    if (r.type.isId || Upper(r.type.name) != Upper(l.type)) return false;
    // With a non-zero listed id, the resource must be numbered with that id, and the listed name
    // is not compared.
    if (l.id != 0) return r.name.isId && r.name.id == l.id;
    return !r.name.isId && Upper(r.name.name) == Upper(l.name);
}

// This is the SCOPED_TRACE label. Type "T" with id 16000 gives "T #16000", and with id 0 and name
// "N" it gives "T \"N\"".
std::string Describe(const Listed& l) {
    return l.type + " " + (l.id != 0 ? "#" + std::to_string(l.id) : "\"" + l.name + "\"");
}

class WindowsDll : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        flavour = GetParam();
        // An ASSERT in SetUp stops the test body from running on a file the reader refuses. The
        // path is appended to the failure message.
        ASSERT_NO_THROW(image = pe::ReadFile(DllPath(flavour))) << DllPath(flavour);
    }
    std::string flavour;
    pe::Image image;
};

TEST_P(WindowsDll, IsA64BitWindowsDll) {
    EXPECT_EQ(image.machine, 0x8664);
    EXPECT_EQ(image.optionalMagic, 0x20B);
    // Bit 0x2000 of the file header's characteristics marks a DLL, as PeFile.h notes.
    EXPECT_NE(image.characteristics & 0x2000, 0) << "not marked as a DLL";
}

TEST_P(WindowsDll, CarriesExactlyTheResourcesOfItsList) {
    const std::vector<Listed> listed = ListFor(flavour);
    // An empty list would let both loops below pass without checking anything.
    ASSERT_FALSE(listed.empty());
    for (const Listed& l : listed) {
        SCOPED_TRACE(Describe(l));
        const auto count = std::count_if(image.resources.begin(), image.resources.end(),
                                         [&](const pe::Resource& r) { return Matches(r, l); });
        // This is an ASSERT rather than an EXPECT because the find_if below dereferences its
        // result, which would be end() when nothing matches.
        ASSERT_EQ(count, 1);
        const pe::Resource& r = *std::find_if(image.resources.begin(), image.resources.end(),
                                              [&](const pe::Resource& x) { return Matches(x, l); });
        // Language neutral: found whatever the user's language.
        EXPECT_EQ(r.language, 0);
        // The property list is not compared byte for byte with its listed file. Its content is
        // checked by PropertyListHoldsItsFourProperties.
        if (l.type != "PiPL") {
            EXPECT_EQ(r.data, FileBytes(l.file));
        }
    }
    // Nothing beyond the list, so an entry meant for other builds stays out.
    for (const pe::Resource& r : image.resources) {
        // This is the reverse direction. Together with the exactly-one count per entry above, it
        // makes the DLL's resources and the list match one to one.
        const bool known = std::any_of(listed.begin(), listed.end(),
                                       [&](const Listed& l) { return Matches(r, l); });
        EXPECT_TRUE(known) << "unlisted resource " << r.type.Shown() << " " << r.name.Shown();
    }
}

// This is a little-endian read. at() throws std::out_of_range instead of reading past the data, so
// a short property list fails the test rather than the process.
std::uint32_t Le32(const std::vector<std::uint8_t>& d, size_t at) {
    return std::uint32_t(d.at(at)) | (std::uint32_t(d.at(at + 1)) << 8) |
           (std::uint32_t(d.at(at + 2)) << 16) | (std::uint32_t(d.at(at + 3)) << 24);
}

// s[0] goes into the high byte. Compared with Le32, the bytes in the file must therefore hold the
// four characters reversed: FourCC("ADBE") equals Le32 of the bytes 'E','B','D','A'.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// This is the little-endian form of a 32-bit value, matching what Le32 reads. For example, Word(2)
// is {2, 0, 0, 0}.
std::vector<std::uint8_t> Word(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A C string padded with zero bytes to whole 32-bit words.
std::vector<std::uint8_t> Text(const char* s) {
    // The terminating zero is included. "PluginMain" takes 10 + 1 = 11 bytes, rounded up to 12,
    // and "Quiltrix" takes 8 + 1 = 9 bytes, also rounded to 12.
    std::vector<std::uint8_t> d(s, s + std::strlen(s) + 1);
    d.resize((d.size() + 3) / 4 * 4, 0);
    return d;
}

TEST_P(WindowsDll, PropertyListHoldsItsFourProperties) {
    // The list is found as the resource numbered 16000 whose type name is PIPL in any case.
    auto it = std::find_if(image.resources.begin(), image.resources.end(), [](const pe::Resource& r) {
        return !r.type.isId && Upper(r.type.name) == "PIPL" && r.name.isId && r.name.id == 16000;
    });
    ASSERT_NE(it, image.resources.end()) << "no property list 16000";
    const std::vector<std::uint8_t>& d = it->data;

    struct Property {
        const char* key;
        std::vector<std::uint8_t> data;
    };
    const Property expected[] = {
        {"kind", Word(FourCC("SPEA"))},
        {"ivrs", Word(2)},
        {"8664", Text("PluginMain")},
        {"pinm", Text("Quiltrix")},
    };
    // The header is a 32-bit version followed by the property count, both little-endian, so the
    // data needs at least 8 bytes.
    ASSERT_GE(d.size(), 8u);
    EXPECT_EQ(Le32(d, 0), 0u) << "version";
    ASSERT_EQ(Le32(d, 4), 4u) << "property count";
    size_t at = 8;
    for (const Property& p : expected) {
        SCOPED_TRACE(p.key);
        // Each property starts with a 16-byte header (vendor, key, id, length), and its data
        // follows directly.
        ASSERT_LE(at + 16, d.size());
        EXPECT_EQ(Le32(d, at), FourCC("ADBE")) << "vendor";
        // The key is copied into a char[5] because FourCC takes a reference to a five-character
        // array.
        char key[5] = {p.key[0], p.key[1], p.key[2], p.key[3], 0};
        EXPECT_EQ(Le32(d, at + 4), FourCC(key)) << "key";
        EXPECT_EQ(Le32(d, at + 8), 0u) << "id";
        const std::uint32_t length = Le32(d, at + 12);
        // The length must equal the expected data's size, for example 4 for "ivrs" and 12 for
        // "PluginMain".
        ASSERT_EQ(length, p.data.size());
        ASSERT_LE(at + 16 + length, d.size());
        EXPECT_EQ(std::vector<std::uint8_t>(d.begin() + at + 16, d.begin() + at + 16 + length), p.data);
        // The next property begins directly after this one's data. No padding is allowed beyond
        // what Text adds.
        at += 16 + length;
    }
    // The four properties must fill the list exactly: 8 + 2 × (16 + 4) + 2 × (16 + 12) = 104
    // bytes.
    EXPECT_EQ(at, d.size()) << "bytes after the last property";
}

// Test names allow only letters, digits and underscores, so "CC17.0" is shown as "CC17_0".
INSTANTIATE_TEST_SUITE_P(Flavours, WindowsDll, testing::ValuesIn(kFlavours),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// The reader on a damaged file: cut inside the headers or inside a resource's
// bytes, it refuses the file instead of reading past its end.
TEST(PeReader, RefusesTruncatedFiles) {
    // The whole built CC2015 DLL must read without error before any cut version of it is tried.
    const std::vector<std::uint8_t> whole = FileBytes(DllPath("CC2015"));
    const pe::Image full = pe::Read(whole);
    // The resource must be known by a name and hold more than one byte, so that a cut one byte
    // into its data lands strictly inside it.
    auto text = std::find_if(full.resources.begin(), full.resources.end(),
                             [](const pe::Resource& r) { return r.data.size() > 1 && !r.name.isId; });
    ASSERT_NE(text, full.resources.end());
    // The resource's bytes are located in the raw file by searching for them, and the first
    // occurrence is taken.
    const auto where = std::search(whole.begin(), whole.end(), text->data.begin(), text->data.end());
    ASSERT_NE(where, whole.end());
    // The +1 keeps the first byte of the resource's data and cuts right after it.
    const size_t insideData = size_t(where - whole.begin()) + 1;
    // Each prefix of the file, including the empty one, must make Read throw std::runtime_error.
    for (size_t cut : {size_t(0), size_t(2), size_t(0x40), size_t(0x100), insideData}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + cut);
        EXPECT_THROW(pe::Read(part), std::runtime_error);
    }
}

}  // namespace
