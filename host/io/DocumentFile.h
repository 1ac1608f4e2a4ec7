// What the document file's reader, writer and dump share: the model's names
// in the file, the checks both sides make (so that whatever is written reads
// back), JSON pointers of places, numbers as text, and the ids of the last
// loaded file.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/document/Document.h"

namespace qxh::docfile {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// `text` with its control characters written as JSON escapes (\u0000), so
// that a message naming a member or an id read from a file prints whole.
std::string escapeControls(const std::string& text);

// A refusal of the reader or the writer; the message starts with the place.
struct Failure : std::runtime_error {
    Failure(const std::string& at, const std::string& why)
        : std::runtime_error(escapeControls(at.empty() ? why : at + ": " + why)), at(at), why(why) {}
    std::string at, why;
};

[[noreturn]] void fail(const std::string& at, const std::string& why);

std::string inQuotes(const std::string& s);
std::string num(double x);  // %.17g
void appendNum(std::string& out, double x);  // the same, added to `out`

// Bitwise equality: a default is left out only when reading it back gives the
// very same bits (0.0 is not -0.0).
bool same(double a, double b);
bool same(const Pt& a, const Pt& b);
bool same(const Color& a, const Color& b);
bool same(const Matrix& a, const Matrix& b);
// A new raster's picture: left out of the file.
bool emptyImage(const Image& img);

// ---- the model's names and limits ------------------------------------------
struct ArtTypeName {
    std::int16_t type;
    const char* name;
};
inline const ArtTypeName kArtTypes[] = {
    {kGroupArt, "group"},   {kPathArt, "path"},     {kCompoundPathArt, "compoundPath"},
    {kPlacedArt, "placed"}, {kRasterArt, "raster"}, {kMeshArt, "mesh"},
};

struct ColorKindName {
    std::int32_t kind;
    const char* name;
    int components;
};
inline const ColorKindName kColorKinds[] = {
    {kHostGrayColor, "gray", 1},
    {kHostFourColor, "cmyk", 4},
    {kHostThreeColor, "rgb", 3},
};

inline const std::int16_t kColorSpaces[] = {
    kRasterGrayColorSpace,      kRasterRGBColorSpace,      kRasterCMYKColorSpace,
    kRasterAlphaGrayColorSpace, kRasterAlphaRGBColorSpace, kRasterAlphaCMYKColorSpace,
};

const char* typeName(std::int16_t type);  // null for none
int colorComponents(std::int32_t kind);    // 0 for an unknown kind
bool validColorSpace(std::int32_t space);
PathStyle defaultStyle(std::int16_t type);

// JSON pointers: `at` with a member (escaped) or an index appended.
std::string member(const std::string& at, const std::string& key);
std::string member(const std::string& at, size_t index);

// The line positions that "make an I x J grid" gives.
std::vector<double> evenPositions(int n);

// ---- checks shared by the reader and the writer ----------------------------
void checkFinite(double x, const std::string& at);
void checkUnit(double x, const std::string& at);
void checkColor(const Color& c, const std::string& at);
void checkStyle(const PathStyle& s, const std::string& at);
void checkMatrix(const Matrix& m, const std::string& at);
void checkImage(const Image& img, const std::string& at);
void checkCommon(const ArtObject& art, const std::string& at, const std::set<std::string>& styleNames);

// Art is nested at most kMaxArtDepth deep (Document.h); deeper art is refused
// by both sides.
void checkArtDepth(int depth, const std::string& at);

// Strict UTF-8 (no overlong forms, no surrogates), as the JSON library wants it.
bool validUtf8(const std::string& s);

// ---- pixels as hex text ------------------------------------------------------
std::string toHex(const std::vector<std::uint8_t>& bytes);
void appendHex(std::string& out, const std::uint8_t* bytes, size_t n);
int hexDigit(char ch);  // -1 for none

// ---- ids ---------------------------------------------------------------------
struct IdTable {
    std::map<std::string, ArtObject*> byId;
    std::map<const ArtObject*, std::string> byArt;
    void clear() {
        byId.clear();
        byArt.clear();
    }
};

IdTable& idTable();

}  // namespace qxh::docfile
