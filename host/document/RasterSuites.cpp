// The image suites: Raster (record, matrix, pixels into a caller's tile) and
// Placed (kind, conversion of an embedded image into a raster).
#include <cstdint>

#include "host/document/DocInternal.h"

namespace qxh {

namespace {

// ---- Raster ------------------------------------------------------------------
AIErr GetRasterInfo(AIArtHandle raster, AIRasterRecord* info) {
    const char* fn = "Raster.GetRasterInfo";
    if (ASErr e = gate(fn)) return e;
    if (!info) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, raster, kRasterArt)) return e;
    const Image& im = raster->image;
    AIRasterRecord r{};
    r.bounds = AIRect{0, 0, im.width, im.height};
    r.byteWidth = im.width * im.planes();
    r.colorSpace = im.colorSpace;
    r.bitsPerPixel = static_cast<ai::int16>(8 * im.planes());
    r.originalColorSpace = im.colorSpace;
    *info = r;
    return kNoErr;
}

AIErr GetRasterMatrix(AIArtHandle raster, AIRealMatrix* matrix) {
    const char* fn = "Raster.GetRasterMatrix";
    if (ASErr e = gate(fn)) return e;
    if (!matrix) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, raster, kRasterArt)) return e;
    const Matrix& m = raster->image.matrix;
    *matrix = AIRealMatrix{toReal(m.a), toReal(m.b), toReal(m.c), toReal(m.d), toReal(m.tx), toReal(m.ty)};
    return kNoErr;
}

constexpr int kTilePlanes = 8;  // entries of AITile::channelInterleave

// Source pixel (r, c) of `src` lands at tile position (r - src.top + dst.top,
// c - src.left + dst.left); its plane src.front + k is written as tile plane
// dst.front + k, at data + row offset + column offset + plane offset +
// interleave of that tile plane. Both areas must have the same extent and lie
// inside the raster (its planes) and the tile; otherwise nothing is written.
AIErr GetRasterTile(AIArtHandle raster, const AISlice* src, AITile* tile, const AISlice* dst) {
    const char* fn = "Raster.GetRasterTile";
    if (ASErr e = gate(fn)) return e;
    if (!src || !tile || !dst) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, raster, kRasterArt)) return e;
    const Image& im = raster->image;
    const int planes = im.planes();
    if (im.pixels.size() < size_t(im.width) * size_t(im.height) * size_t(planes)) return kBadParameterErr;
    if (src->top < 0 || src->left < 0 || src->front < 0 || src->top > src->bottom ||
        src->left > src->right || src->front > src->back || src->bottom > im.height ||
        src->right > im.width || src->back > planes)
        return kBadParameterErr;
    const int rows = src->bottom - src->top, cols = src->right - src->left;
    const int count = src->back - src->front;
    if (dst->bottom - dst->top != rows || dst->right - dst->left != cols || dst->back - dst->front != count)
        return kBadParameterErr;
    const AIRect& tb = tile->bounds;
    if (dst->top < tb.top || dst->left < tb.left || dst->bottom > tb.bottom || dst->right > tb.right ||
        dst->front < 0 || dst->back > kTilePlanes)
        return kBadParameterErr;
    if (rows == 0 || cols == 0 || count == 0) return kNoErr;
    if (!tile->data) return kBadParameterErr;
    auto* out = static_cast<std::uint8_t*>(tile->data);
    for (int r = src->top; r < src->bottom; ++r) {
        const std::int64_t tr = r - src->top + dst->top;
        for (int c = src->left; c < src->right; ++c) {
            const std::int64_t tc = c - src->left + dst->left;
            const std::uint8_t* pixel = &im.pixels[(size_t(r) * size_t(im.width) + size_t(c)) * size_t(planes)];
            for (int k = 0; k < count; ++k) {
                const int tk = dst->front + k;
                const std::int64_t at = (tr - tb.top) * tile->rowBytes + (tc - tb.left) * tile->colBytes +
                                        std::int64_t(tk) * tile->planeBytes + tile->channelInterleave[tk];
                out[at] = pixel[src->front + k];
            }
        }
    }
    return kNoErr;
}

// ---- Placed ------------------------------------------------------------------
AIErr GetPlacedType(AIArtHandle placed, ai::int16* kind) {
    const char* fn = "Placed.GetPlacedType";
    if (ASErr e = gate(fn)) return e;
    if (!kind) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, placed, kPlacedArt)) return e;
    *kind = placed->placedKind;
    return kNoErr;
}

// The raster takes the embedded picture (pixels, colour space, matrix) and the
// placed art's place; everything else is a new raster's default.
AIErr ConvertToRaster(AIArtHandle placed, AIArtHandle* raster, ai::int32 options) {
    const char* fn = "Placed.ConvertToRaster";
    if (ASErr e = gate(fn)) return e;
    if (!raster || options != 0) return kBadParameterErr;
    if (ASErr e = checkArtOfType(fn, placed, kPlacedArt)) return e;
    if (placed->placedKind != kPlacedImage || !canPlace(kRasterArt, kPlaceAbove, placed, nullptr))
        return kBadParameterErr;
    ArtObject* r = makeArt(kRasterArt);
    r->image = placed->image;
    placeArt(r, kPlaceAbove, placed);
    disposeArt(placed);
    for (ArtObject* layer : document().layers) setSelected(layer, false);
    setSelected(r, true);
    *raster = r;
    return kNoErr;
}

}  // namespace

const AIRasterSuite kRasterSuite = {GetRasterInfo, GetRasterMatrix, GetRasterTile};
const AIPlacedSuite kPlacedSuite = {GetPlacedType, ConvertToRaster};

}  // namespace qxh
