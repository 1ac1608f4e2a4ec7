// The plain types that cross between the host and the plug-in: numbers,
// points, colours, path records, matrices, raster records and the opaque
// handles. Every record here is shared memory layout, so both sides must be
// compiled from this one header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QxBuild.h"

namespace ai {
typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;
}  // namespace ai

typedef ai::int32 ASErr;  // host error code, 0 for success
typedef ASErr AIErr;
typedef ASErr SPErr;
typedef unsigned char ASBoolean;  // host truth value: 0 or 1
typedef ASBoolean AIBoolean;
typedef ASBoolean SPBoolean;

#if QX_REAL_IS_FLOAT
typedef float AIReal;
#else
typedef double AIReal;
#endif
typedef AIReal ASReal;

enum : ASErr {
    kNoErr = 0,
    kBadParameterErr = 0x5041524D,  // 'PARM': argument refused
    kOutOfMemoryErr = 0x214D454D,   // '!MEM'
    kSuiteNotFoundErr = 0x53214664, // 'S!Fd': suite name or version not offered
    kCantHappenErr = 0x43414E54,    // 'CANT': misuse (disposed handle, released iterator)
    kNotImplementedErr = 0x21494D50,// '!IMP'
    kIterationEndErr = 0x454E4421,  // 'END!': iterator at its end, line walked out
    kFaultInjectedErr = 0x46415554, // 'FAUT': the test host failed this call on purpose
    kNoResourceErr = 0x21524553,    // '!RES'
};

// Four-character codes as the host stores them: first character in the high byte.
constexpr ai::uint32 QxFourCC(const char (&s)[5]) {
    return (ai::uint32(ai::uint8(s[0])) << 24) | (ai::uint32(ai::uint8(s[1])) << 16) |
           (ai::uint32(ai::uint8(s[2])) << 8) | ai::uint32(ai::uint8(s[3]));
}

#if QX_REAL_IS_FLOAT
struct _t_ASRealPoint {
    AIReal h, v;
};
typedef _t_ASRealPoint _t_AIRealPoint;
#else
struct _t_AIRealPoint {
    AIReal h, v;
};
#endif
typedef _t_AIRealPoint AIRealPoint;
typedef AIRealPoint ASRealPoint;

// Document rectangle: y grows upwards, so top >= bottom for an art's bounds.
struct AIRealRect {
    AIReal left, top, right, bottom;
};

// Affine 2x3 matrix: point' = (a*x + c*y + tx, b*x + d*y + ty).
struct AIRealMatrix {
    AIReal a, b, c, d, tx, ty;
};

// Integer rectangle in pixels (raster bounds, tiles): y grows downwards.
struct AIRect {
    ai::int32 left, top, right, bottom;
};

struct AISize {
    AIReal width, height;
};

// One anchor of a path with its two controls (absolute points).
struct AIPathSegment {
    AIRealPoint p;
    AIRealPoint in;
    AIRealPoint out;
    AIBoolean corner;
};

// ---- colours --------------------------------------------------------------
enum HostColorKind : ai::int32 {
    kHostGrayColor = 0,   // one ink value: 0 white, 1 black
    kHostFourColor = 1,   // cyan, magenta, yellow, black ink
    kHostThreeColor = 5,  // red, green, blue light
};

struct HostColor {
    HostColorKind kind;
    // gray uses c[0]; four-colour c[0..3] = c, m, y, k; three-colour c[0..2] = r, g, b
    AIReal c[4];
};

struct HostPathStyle {
    AIBoolean fillPaint;
    HostColor fillColor;
    AIBoolean strokePaint;
    HostColor strokeColor;
    AIReal strokeWidth;
    ai::int32 lineCap;  // 0 butt, 1 round, 2 square
};

// ---- art ------------------------------------------------------------------
struct ArtObject;  // opaque host art
typedef ArtObject* AIArtHandle;
typedef AIArtHandle* AIArtSet;  // a matching list: a block of handles, index 0 topmost

enum : ai::int16 {
    kGroupArt = 1,
    kPathArt = 2,
    kCompoundPathArt = 3,
    kPlacedArt = 7,
    kRasterArt = 9,
    kMeshArt = 11,
};

// Paint orders for new art, duplicate and reorder.
enum : ai::int16 {
    kPlaceAbove = 1,        // directly above the reference, in its parent
    kPlaceInsideOnBottom = 4,  // inside the reference group, as its bottom child
    kPlaceAboveAll = 5,     // on top of the first layer
};

// Art attribute bits.
enum : ai::int32 {
    kArtSelected = 1,
    kArtHidden = 4,
};

// One request of the matching suite: art of this type whose attributes under
// `whichAttr` equal `attr`.
struct AIMatchingArtSpec {
    ai::int16 type;
    ai::int32 whichAttr;
    ai::int32 attr;
};

struct _AIArtStyle;  // opaque graphic style
typedef _AIArtStyle* AIArtStyleHandle;

// ---- meshes ---------------------------------------------------------------
enum AIMeshAxis : ai::int32 { kAIMeshIAxis = 0, kAIMeshJAxis = 1 };
enum AIMeshAxisSense : ai::int32 { kAIMeshAxisIncreasing = 0, kAIMeshAxisDecreasing = 1 };

struct _AIMeshVertexIterator;
struct _AIMeshSegmentIterator;
struct _AIMeshSelection;
struct _AIMeshPatchIterator;
typedef _AIMeshVertexIterator* AIMeshVertexIterator;
typedef _AIMeshSegmentIterator* AIMeshSegmentIterator;
typedef _AIMeshSelection* AIMeshSelection;
typedef _AIMeshPatchIterator* AIMeshPatchIterator;

// ---- rasters --------------------------------------------------------------
enum : ai::int16 {
    kRasterGrayColorSpace = 0,
    kRasterRGBColorSpace = 1,
    kRasterCMYKColorSpace = 2,
    kRasterAlphaGrayColorSpace = 16,
    kRasterAlphaRGBColorSpace = 17,
    kRasterAlphaCMYKColorSpace = 18,
};

struct AIRasterRecord {
    ai::uint32 flags;
    AIRect bounds;  // {0, 0, width, height} in pixels
    ai::int32 byteWidth;
    ai::int16 colorSpace;
    ai::int16 bitsPerPixel;  // 8 x planes, alpha included
    ai::int16 originalColorSpace;
};

// Where pixels land in a caller's buffer.
struct AITile {
    void* data;
    AIRect bounds;       // the tile's own extent (pixels)
    ai::int32 rowBytes;  // step between rows
    ai::int32 colBytes;  // step between columns
    ai::int32 planeBytes;  // step between planes
    ai::int16 channelInterleave[8];  // offset added per plane k
};

// The part of the raster to copy and where it goes in the tile.
struct AISlice {
    ai::int32 top, left, bottom, right;  // pixel rows and columns, bottom/right exclusive
    ai::int32 front, back;               // planes front..back-1
};

enum : ai::int16 { kPlacedImage = 1 };

// ---- shell handles --------------------------------------------------------
struct SPPlugin;
typedef SPPlugin* SPPluginRef;
struct _t_AINotifier;
typedef _t_AINotifier* AINotifierHandle;
struct _t_AIMenuItemOpaque;
typedef _t_AIMenuItemOpaque* AIMenuItemHandle;
struct _t_AIAppContextOpaque;
typedef _t_AIAppContextOpaque* AIAppContextHandle;
struct SPAccess;
typedef SPAccess* SPAccessRef;
struct AIDataFilter;
struct _t_AIPanel;
typedef _t_AIPanel* AIPanelRef;
struct _t_AIUnicodeString;
typedef _t_AIUnicodeString* AIUnicodeStringRef;
