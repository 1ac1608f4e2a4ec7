// The document file's shared part: names, checks, places and ids.
#include "host/io/DocumentFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/HostCore.h"

namespace qxh::docfile {

// Throws rather than returns: the Failure built here prefixes `why` with the place unless `at` is
// empty, and escapes control characters in the combined message.
[[noreturn]] void fail(const std::string& at, const std::string& why) {
    throw Failure(at, why);
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string escapeControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20) {
            out += ch;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        out += "\\u00";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// std::to_chars with a precision formats as printf does in the "C" locale,
// without the locale and the format string.
void appendNum(std::string& out, double x) {
    char buf[40];
    // Seventeen significant digits are enough for every finite double to read back to the same
    // bits; 0.1, for example, comes out as 0.10000000000000001.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 17);
    out.append(buf, r.ptr);
}

std::string num(double x) {
    std::string s;
    appendNum(s, x);
    return s;
}

// Bitwise equality: a default is left out only when reading it back gives the
// very same bits (0.0 is not -0.0).
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const Pt& a, const Pt& b) { return same(a.h, b.h) && same(a.v, b.v); }
bool same(const Color& a, const Color& b) {
    // All four components are compared whatever the kind, so a gray colour with different unused
    // slots is not the same.
    if (a.kind != b.kind) return false;
    for (int k = 0; k < 4; ++k)
        if (!same(a.c[k], b.c[k])) return false;
    return true;
}
bool same(const Matrix& a, const Matrix& b) {
    return same(a.a, b.a) && same(a.b, b.b) && same(a.c, b.c) && same(a.d, b.d) && same(a.tx, b.tx) && same(a.ty, b.ty);
}
// A new raster's picture: left out of the file.
bool emptyImage(const Image& img) {
    // Emptiness is judged against a default-constructed Image, so it follows whatever defaults
    // Image gives.
    Image none;
    return img.width == none.width && img.height == none.height && img.colorSpace == none.colorSpace &&
           img.pixels.empty() && same(img.matrix, none.matrix);
}

const char* typeName(std::int16_t type) {
    // A linear scan of kArtTypes; a type not in the table gives null, which callers must test.
    for (const auto& t : kArtTypes)
        if (t.type == type) return t.name;
    return nullptr;
}

int colorComponents(std::int32_t kind) {
    for (const auto& k : kColorKinds)
        if (k.kind == kind) return k.components;
    return 0;
}

bool validColorSpace(std::int32_t space) {
    for (auto s : kColorSpaces)
        if (s == space) return true;
    return false;
}

PathStyle defaultStyle(std::int16_t type) {
    PathStyle s;
    // Only rasters start with fill turned off; every other type keeps PathStyle's defaults.
    if (type == kRasterArt) s.fill = false;
    return s;
}

std::string member(const std::string& at, const std::string& key) {
    std::string k;
    // JSON Pointer escaping, done one character at a time so that a '~' is never escaped twice.
    // For example, key "a/b~" under "/art" gives "/art/a~1b~0".
    for (char ch : key) {
        if (ch == '~')
            k += "~0";
        else if (ch == '/')
            k += "~1";
        else
            k += ch;
    }
    return at + "/" + k;
}

std::string member(const std::string& at, size_t index) { return at + "/" + std::to_string(index); }

// ---- checks shared by the reader and the writer ----------------------------
// Both sides refuse the same things, so that whatever is written reads back.

void checkFinite(double x, const std::string& at) {
    if (!std::isfinite(x)) fail(at, "not a finite number");
}

void checkUnit(double x, const std::string& at) {
    checkFinite(x, at);
    // Written as a negated range test; a NaN has already been refused by checkFinite above.
    if (!(x >= 0 && x <= 1)) fail(at, num(x) + " is outside 0..1");
}

void checkColor(const Color& c, const std::string& at) {
    int n = colorComponents(c.kind);
    if (n == 0) fail(member(at, "kind"), "unknown colour kind " + std::to_string(c.kind));
    // Only the kind's own components must lie in 0..1; the rest need only be finite. For gray (one
    // component), c[0] is range-checked and c[1]..c[3] are only checked for finiteness.
    for (int k = 0; k < 4; ++k) {
        if (k < n)
            checkUnit(c.c[k], member(member(at, "values"), k));
        else
            checkFinite(c.c[k], member(member(at, "values"), k));
    }
}

void checkStyle(const PathStyle& s, const std::string& at) {
    checkColor(s.fillColor, member(at, "fillColor"));
    checkColor(s.strokeColor, member(at, "strokeColor"));
    checkFinite(s.strokeWidth, member(at, "width"));
    // A width of exactly zero passes; only negative widths are refused.
    if (s.strokeWidth < 0) fail(member(at, "width"), "negative width " + num(s.strokeWidth));
    if (s.lineCap < 0 || s.lineCap > 2)
        fail(member(at, "cap"),
             "line cap " + std::to_string(s.lineCap) + " is not one of 0 (butt), 1 (round), 2 (square)");
}

void checkMatrix(const Matrix& m, const std::string& at) {
    // Any bad entry reports the matrix's own place, not which of the six numbers failed.
    for (double x : {m.a, m.b, m.c, m.d, m.tx, m.ty}) checkFinite(x, at);
}

void checkImage(const Image& img, const std::string& at) {
    if (img.width < 0) fail(member(at, "width"), "negative width " + std::to_string(img.width));
    if (img.height < 0) fail(member(at, "height"), "negative height " + std::to_string(img.height));
    if (!validColorSpace(img.colorSpace))
        fail(member(at, "colorSpace"),
             "colour space " + std::to_string(img.colorSpace) + " is not one of 0, 1, 2, 16, 17, 18");
    // This check keeps w * planes from being zero below whenever w is nonzero, so the division
    // there cannot be by zero.
    if (img.planes() <= 0) fail(member(at, "colorSpace"), "colour space without planes");
    std::uint64_t planes = std::uint64_t(img.planes());
    std::uint64_t w = std::uint64_t(img.width), h = std::uint64_t(img.height);
    std::uint64_t have = img.pixels.size();
    // w·h·planes may exceed 64 bits for absurd sizes; compare by division.
    bool match = (w == 0 || h == 0) ? have == 0 : (have % (w * planes) == 0 && have / (w * planes) == h);
    // With w = 3, h = 2 and 3 planes, only 18 bytes match: 18 % 9 == 0 and 18 / 9 == 2. When the
    // width or height is 0, only an empty pixel vector matches.
    if (!match) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%llu bytes, expected width %d x height %d x %d planes",
                      (unsigned long long)have, int(img.width), int(img.height), int(planes));
        fail(member(at, "pixels"), buf);
    }
    checkMatrix(img.matrix, member(at, "matrix"));
}

void checkCommon(const ArtObject& art, const std::string& at, const std::set<std::string>& styleNames) {
    checkUnit(art.opacity, member(at, "opacity"));
    if (art.blendMode < 0) fail(member(at, "blendMode"), "negative blending mode " + std::to_string(art.blendMode));
    // An empty name means no graphic style; any other name must be in the given set.
    if (!art.graphicStyle.empty() && !styleNames.count(art.graphicStyle))
        fail(member(at, "graphicStyle"), "no graphic style named " + inQuotes(art.graphicStyle) + " in /styles");
    checkStyle(art.style, member(at, "style"));
}

void checkArtDepth(int depth, const std::string& at) {
    // A depth equal to kMaxArtDepth is still accepted.
    if (depth > kMaxArtDepth)
        fail(at, "art is nested deeper than " + std::to_string(kMaxArtDepth) + " levels");
}

// Strict UTF-8 (no overlong forms, no surrogates), as the JSON library wants it.
bool validUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes: 110xxxxx gives 1, 1110xxxx gives 2
        // and 11110xxx gives 3. A stray continuation byte, or a lead of 0xF8 or above, gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte lead this needs i + more <= n - 1. For example, a lone 0xC3 at i = 0
        // with n = 1 fails. For ASCII the bound is n + 1, so it always passes.
        if (more < 0 || i + size_t(more) >= n + (more == 0 ? 1 : 0)) return false;  // truncated
        std::uint32_t cp = more == 0 ? c : more == 1 ? (c & 0x1F) : more == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= more; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((t >> 6) != 2) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // kLeast refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Code points
        // above 0x10FFFF and the surrogates D800..DFFF are also refused.
        if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(more) + 1;
    }
    return true;
}

// ---- pixels as hex text ------------------------------------------------------
void appendHex(std::string& out, const std::uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    const size_t from = out.size();
    // The string is grown once and then filled in place, two lowercase digits per byte, after
    // whatever `out` already held.
    out.resize(from + n * 2);
    char* d = &out[from];
    for (size_t k = 0; k < n; ++k) {
        *d++ = digits[bytes[k] >> 4];
        *d++ = digits[bytes[k] & 15];
    }
}

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    appendHex(s, bytes.data(), bytes.size());
    return s;
}

// Both letter cases are accepted, although appendHex writes only lowercase.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// ---- ids ---------------------------------------------------------------------
IdTable& idTable() {
    // A function-local static: one table for the whole process, made on first use. The two maps
    // are filled and cleared together so that each id and its art stay paired.
    static IdTable t;
    return t;
}

// The line positions that "make an I x J grid" gives.
std::vector<double> evenPositions(int n) {
    std::vector<double> p;
    // Positions are k / n with the last set to exactly 1.0. For n = 3 this gives 0, 1/3, 2/3 and
    // 1, which matches what readPositions demands of the first and last entries. For n = 0 the
    // result is just {1.0}.
    for (int k = 0; k <= n; ++k) p.push_back(k == n ? 1.0 : double(k) / n);
    return p;
}

}  // namespace qxh::docfile
