/*
 * Draws the document with cairo into a PNG or SVG and writes it atomically. pictureExtent bounds
 * the visible art and adds a margin. drawDocument paints white, maps document coordinates (y up)
 * onto the surface (y down) and draws layers bottom first. renderArt picks a drawing by art type
 * and wraps partly transparent art in a group. Output bytes collect in a string through append,
 * and the file is written only after finish and, for PNG, encoding succeed.
 */
#include "Render.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DocumentIO.h"

namespace qxh {

namespace {

// Larger pictures are refused rather than half-made.
const int kMaxPixels = 16384;

// Clamps to [0, 1]. NaN fails x > 0 and gives 0.
double unit(double x) { return x > 0 ? (x < 1 ? x : 1) : 0; }  // NaN gives 0

// Screen colour of a host colour, as the host converts to three-colour.
void setColor(cairo_t* cr, const Color& c) {
    // Gray is an ink amount, so gray 0 is white. Four-colour adds black to each ink and caps the
    // sum: cyan 0.2 with black 0.5 gives r = 1 - 0.7 = 0.3.
    double r = 0, g = 0, b = 0;
    switch (c.kind) {
    case kHostGrayColor: r = g = b = 1 - c.c[0]; break;
    case kHostFourColor:
        r = 1 - std::min(1.0, c.c[0] + c.c[3]);
        g = 1 - std::min(1.0, c.c[1] + c.c[3]);
        b = 1 - std::min(1.0, c.c[2] + c.c[3]);
        break;
    case kHostThreeColor:
        r = c.c[0];
        g = c.c[1];
        b = c.c[2];
        break;
    default: break;  // not a host colour: black
    }
    cairo_set_source_rgb(cr, unit(r), unit(g), unit(b));
}

// Each side is a Bézier from point k's out handle to point k+1's in handle. A closed path also
// curves from the last point back to the first before closing, so the closing side is curved too.
void addPath(cairo_t* cr, const ArtObject& p) {
    const auto& s = p.segments;
    size_t n = s.size();
    if (n == 0) return;
    cairo_move_to(cr, s[0].p.h, s[0].p.v);
    for (size_t k = 0; k + 1 < n; ++k)
        cairo_curve_to(cr, s[k].out.h, s[k].out.v, s[k + 1].in.h, s[k + 1].in.v, s[k + 1].p.h, s[k + 1].p.v);
    if (p.closed) {
        cairo_curve_to(cr, s[n - 1].out.h, s[n - 1].out.v, s[0].in.h, s[0].in.v, s[0].p.h, s[0].p.v);
        cairo_close_path(cr);
    }
}

// Fills and strokes the current path by a style, then clears it.
void paint(cairo_t* cr, const PathStyle& style, cairo_fill_rule_t rule) {
    // Fill keeps the path so the stroke can reuse it. lineCap 1 is round, 2 is square and anything
    // else is butt.
    if (style.fill) {
        setColor(cr, style.fillColor);
        cairo_set_fill_rule(cr, rule);
        cairo_fill_preserve(cr);
    }
    if (style.stroke && style.strokeWidth > 0) {
        setColor(cr, style.strokeColor);
        cairo_set_line_width(cr, style.strokeWidth);
        cairo_set_line_cap(cr, style.lineCap == 1   ? CAIRO_LINE_CAP_ROUND
                               : style.lineCap == 2 ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
        cairo_stroke_preserve(cr);
    }
    // Clearing here keeps the next object from adding to this one's path.
    cairo_new_path(cr);
}

// A compound path paints its members' outlines as one shape (even-odd) in
// the style of its topmost visible member.
void drawCompound(cairo_t* cr, const ArtObject& a) {
    // Hidden and non-path members are skipped. The first visible path in child order supplies the
    // style for the whole even-odd shape.
    const ArtObject* first = nullptr;
    for (const ArtObject* m : a.children) {
        if (m->hidden || m->type != kPathArt) continue;
        if (!first) first = m;
        addPath(cr, *m);
    }
    if (first)
        paint(cr, first->style, CAIRO_FILL_RULE_EVEN_ODD);
    else
        cairo_new_path(cr);
}

// Pixels go through the image's matrix: image space has x to the right and
// y = -row, so pixel (row, column) covers [column, column + 1] x [-row - 1, -row].
void drawImage(cairo_t* cr, const Image& img) {
    int planes = img.planes();
    // The buffer must hold exactly width × height × planes bytes, or the image is left undrawn.
    if (img.width <= 0 || img.height <= 0 || planes <= 0 ||
        img.pixels.size() != size_t(img.width) * size_t(img.height) * size_t(planes))
        return;
    const Matrix& m = img.matrix;
    double det = m.a * m.d - m.b * m.c;
    // A singular or non-finite matrix cannot be applied by cairo without putting the context into
    // an error state, so such images are skipped.
    if (!(std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty))) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Spaces at or above the alpha gray space carry alpha as each pixel's first byte, and the low
    // four bits give the base space.
    bool alpha = img.colorSpace >= kRasterAlphaGrayColorSpace;
    int space = img.colorSpace & 15;
    for (int r = 0; r < img.height; ++r) {
        for (int c = 0; c < img.width; ++c) {
            const std::uint8_t* px = &img.pixels[(size_t(r) * size_t(img.width) + size_t(c)) * size_t(planes)];
            unsigned a = alpha ? px[0] : 255;
            const std::uint8_t* col = px + (alpha ? 1 : 0);
            unsigned rgb[3];
            for (int k = 0; k < 3; ++k) {
                if (space == kRasterGrayColorSpace)
                    rgb[k] = col[0];  // light
                else if (space == kRasterRGBColorSpace)
                    rgb[k] = col[k];
                else
                    rgb[k] = 255 - std::min(255u, unsigned(col[k]) + col[3]);  // ink
                // With rounding, 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                rgb[k] = (rgb[k] * a + 127) / 255;                             // cairo wants premultiplied alpha
            }
            // ARGB32 is a native-endian 32-bit word. memcpy writes it without assuming alignment.
            std::uint32_t v = (a << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
            std::memcpy(data + size_t(r) * size_t(stride) + size_t(c) * 4, &v, 4);
        }
    }
    // Direct writes sit between flush and mark_dirty, as cairo requires.
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_matrix_t toDocument, flip;
    cairo_matrix_init(&toDocument, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, 0);
    // The flip applies to points first, putting pixel row r at y from -r-1 to -r before the image
    // matrix moves it into the document.
    cairo_transform(cr, &toDocument);
    cairo_transform(cr, &flip);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);  // pixels stay squares
    cairo_rectangle(cr, 0, 0, img.width, img.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// Document y grows upward, so top keeps the maximum and bottom the minimum.
struct Box {
    bool empty = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    void add(double l, double t, double r, double b) {
        if (empty) {
            left = l, top = t, right = r, bottom = b;
            empty = false;
            return;
        }
        left = std::min(left, l);
        top = std::max(top, t);
        right = std::max(right, r);
        bottom = std::min(bottom, b);
    }
};

// A hidden object drops its whole subtree. Only leaves are measured, and those artBounds declines
// add nothing.
void addVisibleBounds(const ArtObject& a, Box& box) {
    if (a.hidden) return;
    if (a.type == kGroupArt || a.type == kCompoundPathArt) {
        for (const ArtObject* c : a.children) addVisibleBounds(*c, box);
        return;
    }
    double l, t, r, b;
    if (artBounds(&a, l, t, r, b)) box.add(l, t, r, b);
}

void drawDocument(cairo_t* cr, const PageRect& page, double scale) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_matrix_t m;
    // Maps x to scale·(x - left) and y to scale·(top - y). With top 110, y 100 and scale 2, the
    // pixel row is 20.
    cairo_matrix_init(&m, scale, 0, 0, -scale, -page.left * scale, page.top * scale);
    cairo_set_matrix(cr, &m);
    const auto& layers = document().layers;
    // Layers are stored top first, so they are drawn in reverse.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) renderArt(cr, **it);  // bottom layer first
}

// Collects the stream into the std::string given as closure, and always reports success.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Ends drawing; vector surfaces also write out their stream here.
bool finish(cairo_surface_t* surface, cairo_t* cr, bool vector, const std::string& path, std::string* error) {
    // The context's status is read before it is destroyed. Only a successful drawing goes on to
    // finish (vector) or flush (image), whose surface status then decides.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (vector)
            cairo_surface_finish(surface);
        else
            cairo_surface_flush(surface);
        status = cairo_surface_status(surface);
    }
    if (status != CAIRO_STATUS_SUCCESS && error) *error = "cannot draw " + path + ": " + cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace

void renderMesh(cairo_t*, const ArtObject&) {
    // The shading of a mesh's grid belongs to the mesh model and is drawn
    // there; a mesh without a grid has nothing to show.
}

void renderArt(cairo_t* cr, const ArtObject& a) {
    // Hidden, disposed or fully transparent art is skipped, and NaN opacity fails > 0 as well.
    if (a.hidden || a.disposed || !(a.opacity > 0)) return;
    bool layered = a.opacity < 1;
    // Drawing into a group and painting it once with alpha keeps overlapping children from showing
    // through each other.
    if (layered) cairo_push_group(cr);
    switch (a.type) {
    case kGroupArt:
        for (auto it = a.children.rbegin(); it != a.children.rend(); ++it) renderArt(cr, **it);  // bottom first
        break;
    case kPathArt:
        addPath(cr, a);
        paint(cr, a.style, CAIRO_FILL_RULE_WINDING);
        break;
    case kCompoundPathArt: drawCompound(cr, a); break;
    case kPlacedArt:
    case kRasterArt: drawImage(cr, a.image); break;
    case kMeshArt: renderMesh(cr, a); break;
    default: break;
    }
    if (layered) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a.opacity);
    }
}

PageRect pictureExtent() {
    Box box;
    for (const ArtObject* layer : document().layers) addVisibleBounds(*layer, box);
    // An empty drawing gets a 100 × 100 page. Otherwise the margin is 5% of the longer side, at
    // least 1: a 200 × 50 box gets 10.
    if (box.empty) return PageRect{0, 100, 100, 0};
    double margin = std::max(1.0, 0.05 * std::max(box.right - box.left, box.top - box.bottom));
    return PageRect{box.left - margin, box.top + margin, box.right + margin, box.bottom - margin};
}

bool renderPNG(const std::string& path, std::string* error, double scale) {
    PageRect page = pictureExtent();
    double w = std::ceil((page.right - page.left) * scale), h = std::ceil((page.top - page.bottom) * scale);
    // The negated tests also reject NaN sizes and a NaN or non-positive scale.
    if (!(scale > 0) || !(w >= 1 && h >= 1 && w <= kMaxPixels && h <= kMaxPixels)) {
        if (error)
            *error = "cannot draw " + path + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels is out of range (1.." + std::to_string(kMaxPixels) + ")";
        return false;
    }
    // RGB24 has no alpha channel, which is harmless because drawDocument paints the whole page
    // white first.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
    cairo_t* cr = cairo_create(surface);
    drawDocument(cr, page, scale);
    bool ok = finish(surface, cr, false, path, error);
    std::string bytes;
    if (ok) {
        cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
        if (status != CAIRO_STATUS_SUCCESS) {
            ok = false;
            if (error) *error = "cannot draw " + path + ": " + cairo_status_to_string(status);
        }
    }
    cairo_surface_destroy(surface);
    // The file is touched only when drawing and PNG encoding both succeeded.
    return ok && writeFileAtomically(path, bytes, error);
}

bool renderSVG(const std::string& path, std::string* error) {
    PageRect page = pictureExtent();
    std::string bytes;
    // The SVG page is the extent's size in points, and drawing uses scale 1.
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append, &bytes, page.right - page.left, page.top - page.bottom);
    cairo_t* cr = cairo_create(surface);
    drawDocument(cr, page, 1.0);
    bool ok = finish(surface, cr, true, path, error);
    cairo_surface_destroy(surface);
    return ok && writeFileAtomically(path, bytes, error);
}

}  // namespace qxh
