/*
 * Reads a PNG through cairo into the host's Image as plain (not premultiplied) bytes, then wraps
 * it in new art. readPNGImage stores three bytes per pixel when the surface has no alpha or every
 * alpha byte is 255, else four with alpha first. addPNGArt calls it, spans the picture over the
 * selected meshes' bounds or one unit per pixel, then places the art inside the first layer and
 * selects it.
 */
#include "host/io/ImageImport.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qxh {

bool readPNGImage(const std::string& path, Image& out, std::string* error) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // A failed read still returns a surface that carries the error status, so it is destroyed here
    // too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot read the PNG file " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    // cairo needs a flush before its pixel data is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // cairo keeps a pixel as one native 32-bit word, alpha in the top byte and
    // the colours premultiplied by it (RGB24 leaves the top byte unused).
    auto word = [&](int r, int c) {
        std::uint32_t w;
        // Rows are `stride` bytes apart, which can exceed width * 4.
        std::memcpy(&w, data + size_t(r) * size_t(stride) + size_t(c) * 4, 4);
        return w;
    };
    bool opaque = true;
    if (format == CAIRO_FORMAT_ARGB32)
        for (int r = 0; r < height && opaque; ++r)
            for (int c = 0; c < width && opaque; ++c) opaque = (word(r, c) >> 24) == 255;
    Image im;
    im.width = width;
    im.height = height;
    im.colorSpace = opaque ? kRasterRGBColorSpace : kRasterAlphaRGBColorSpace;
    im.pixels.reserve(size_t(width) * size_t(height) * (opaque ? 3 : 4));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const std::uint32_t w = word(r, c);
            const unsigned a = opaque ? 255 : (w >> 24);
            if (!opaque) im.pixels.push_back(std::uint8_t(a));
            for (int shift : {16, 8, 0}) {
                const unsigned v = (w >> shift) & 255;
                // Undoes the premultiplication with rounding: v = 64, a = 128 gives (16320 + 64) /
                // 128 = 128; min keeps a value above its alpha at 255.
                im.pixels.push_back(std::uint8_t(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a)));
            }
        }
    cairo_surface_destroy(surface);
    out = im;
    return true;
}

ArtObject* addPNGArt(const std::string& path, std::int16_t type, std::string* error) {
    Image im;
    if (!readPNGImage(path, im, error)) return nullptr;
    if (im.width == 0 || im.height == 0) {
        if (error) *error = "the PNG file " + path + " holds no pixels";
        return nullptr;
    }
    // Over the selected meshes, or one unit per pixel from the origin.
    double left = 0, bottom = 0, right = im.width, top = im.height;
    bool any = false;
    forEachArt([&](ArtObject* a) {
        double l, t, r, b;
        if (a->type != kMeshArt || !a->selected || !artBounds(a, l, t, r, b)) return;
        // The first selected mesh replaces the default rectangle, and later ones widen it.
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::min(bottom, b) : b;
        top = any ? std::max(top, t) : t;
        any = true;
    });
    // A flat span gets one unit so the matrix scale never becomes zero.
    if (right <= left) right = left + 1;
    if (top <= bottom) top = bottom + 1;
    // Image space (x, y = -row) to the document: row 0 at the top.
    im.matrix = Matrix{(right - left) / im.width, 0, 0, (top - bottom) / im.height, left, top};
    ArtObject* art = makeArt(type);
    art->image = im;
    if (type == kPlacedArt) art->placedKind = kPlacedImage;
    if (document().layers.empty() || !placeArt(art, kPlaceInsideOnBottom, document().layers.front())) {
        if (error) *error = "the document has no layer to take the picture";
        return nullptr;
    }
    setSelected(art, true);
    return art;
}

}  // namespace qxh
