#include "host/io/Render.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/io/DocumentIO.h"
#include "host/mesh/MeshEval.h"

namespace qxh {

namespace {

// Larger pictures are refused rather than half-made.
const int kMaxPixels = 16384;
// A PNG is drawn smaller when its pixels, times the layers drawn aside at
// once (translucent art within translucent art, a mesh's shading), would
// pass this (256 MB of 4-byte pixels).
const double kPixelBudget = double(1 << 26);
// Pixels per device unit of a mesh's shading on vector surfaces (SVG), and
// the most pixels such a picture has (64 MB).
const double kVectorMeshPixels = 4;
const double kVectorMeshBudget = double(1 << 24);

// What a picture says about how it was drawn, kept on its surface while
// drawing; an SVG carries it as a comment.
const cairo_user_data_key_t kNotesKey = {};

void note(cairo_t* cr, const std::string& text) {
    void* notes = cairo_surface_get_user_data(cairo_get_target(cr), &kNotesKey);
    if (notes) static_cast<std::vector<std::string>*>(notes)->push_back(text);
}

std::string scaledDown(double left, double bottom, double right, double top, double w, double h, double perUnit,
                       double wanted) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "the shading of the mesh over (%g, %g)..(%g, %g) is a picture of %.0f x %.0f pixels, "
                  "%g per unit instead of %g, to stay within %.0f pixels",
                  left, bottom, right, top, w, h, perUnit, wanted, kVectorMeshBudget);
    return text;
}

double unit(double x) { return x > 0 ? (x < 1 ? x : 1) : 0; }  // NaN gives 0

// Screen colour of a host colour, as the host converts to three-colour.
void setColor(cairo_t* cr, const Color& c) {
    double rgb[3];
    threeColor(c, rgb);
    cairo_set_source_rgb(cr, unit(rgb[0]), unit(rgb[1]), unit(rgb[2]));
}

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
    cairo_new_path(cr);
}

// A compound path paints its members' outlines as one shape (even-odd) in
// the style of its topmost visible member.
void drawCompound(cairo_t* cr, const ArtObject& a) {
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

// Fills the current path with the source, faded; clears the path.
void fillWithAlpha(cairo_t* cr, double opacity) {
    if (opacity >= 1) {
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

// Pixels go through the image's matrix: image space has x to the right and
// y = -row, so pixel (row, column) covers [column, column + 1] x [-row - 1, -row].
void drawImage(cairo_t* cr, const Image& img, double opacity) {
    int planes = img.planes();
    if (img.width <= 0 || img.height <= 0 || planes <= 0 ||
        img.pixels.size() != size_t(img.width) * size_t(img.height) * size_t(planes))
        return;
    const Matrix& m = img.matrix;
    double det = m.a * m.d - m.b * m.c;
    if (!(std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty))) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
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
                rgb[k] = (rgb[k] * a + 127) / 255;                             // cairo wants premultiplied alpha
            }
            std::uint32_t v = (a << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
            std::memcpy(data + size_t(r) * size_t(stride) + size_t(c) * 4, &v, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_matrix_t toDocument, flip;
    cairo_matrix_init(&toDocument, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, 0);
    cairo_transform(cr, &toDocument);
    cairo_transform(cr, &flip);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);  // pixels stay squares
    cairo_rectangle(cr, 0, 0, img.width, img.height);
    fillWithAlpha(cr, opacity);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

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

void addVisibleBounds(const ArtObject& a, Box& box) {
    if (a.hidden) return;
    if (a.type == kGroupArt || a.type == kCompoundPathArt) {
        for (const ArtObject* c : a.children) addVisibleBounds(*c, box);
        return;
    }
    double l, t, r, b;
    if (artBounds(&a, l, t, r, b)) box.add(l, t, r, b);
}

// The grids of the visible meshes under `a`, bottom first as they were painted.
void drawGrids(cairo_t* cr, const ArtObject& a) {
    if (a.hidden || a.disposed) return;
    if (a.type == kMeshArt) renderMeshGrid(cr, a);
    for (auto it = a.children.rbegin(); it != a.children.rend(); ++it) drawGrids(cr, **it);
}

void drawDocument(cairo_t* cr, const PageRect& page, double scale, bool meshGrid) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale, 0, 0, -scale, -page.left * scale, page.top * scale);
    cairo_set_matrix(cr, &m);
    const auto& layers = document().layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) renderArt(cr, **it);  // bottom layer first
    if (meshGrid)
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) drawGrids(cr, **it);
}

// ---- meshes ------------------------------------------------------------------
// A mesh is shaded into a picture of device pixels a batch of patches at a
// time (a row of cells, or fewer when a row holds many sampled cells), each
// batch one cairo mesh pattern, so that memory stays bounded whatever the
// mesh's size. Within one pattern a later patch replaces what an earlier one
// left on a pixel; so does each batch, over the pixels it covers, so that
// translucent patches on the border of two batches meet as in one pattern.
const size_t kBatchPatches = 4096;

// A region of device pixels.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Shade {
    cairo_surface_t* picture = nullptr;  // ARGB32; pixel (x, y) is device pixel (box.x + x, box.y + y)
    PixelBox box;
    cairo_matrix_t toDevice;
    cairo_pattern_t* pattern = nullptr;  // the batch being collected
    size_t patches = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // device bounds of the batch's points
    bool finite = true;                               // whether every point is a finite number
};

void addPoint(Shade& s, Pt p) {
    double x = p.h, y = p.v;
    cairo_matrix_transform_point(&s.toDevice, &x, &y);
    s.finite = s.finite && std::isfinite(x) && std::isfinite(y);
    s.left = std::min(s.left, x);
    s.right = std::max(s.right, x);
    s.top = std::min(s.top, y);
    s.bottom = std::max(s.bottom, y);
}

void beginPatch(Shade& s, Pt p) {
    if (!s.pattern) {
        s.pattern = cairo_pattern_create_mesh();
        s.left = s.top = INFINITY;
        s.right = s.bottom = -INFINITY;
        s.finite = true;
    }
    cairo_mesh_pattern_begin_patch(s.pattern);
    cairo_mesh_pattern_move_to(s.pattern, p.h, p.v);
    addPoint(s, p);
}

void curveTo(Shade& s, Pt c1, Pt c2, Pt p) {
    cairo_mesh_pattern_curve_to(s.pattern, c1.h, c1.v, c2.h, c2.v, p.h, p.v);
    addPoint(s, c1);
    addPoint(s, c2);
    addPoint(s, p);
}

void setCorner(Shade& s, unsigned corner, const Color& c, double opacity) {
    double rgb[3];
    threeColor(c, rgb);
    cairo_mesh_pattern_set_corner_color_rgba(s.pattern, corner, unit(rgb[0]), unit(rgb[1]), unit(rgb[2]),
                                             unit(opacity));
}

void endPatch(Shade& s) {
    cairo_mesh_pattern_end_patch(s.pattern);
    ++s.patches;
}

// Rasterizes the batch and lays the pixels it covers into the picture.
void flush(Shade& s) {
    cairo_pattern_t* pattern = s.pattern;
    s.pattern = nullptr;
    s.patches = 0;
    if (!pattern) return;
    // The batch's pixels (its points' bounds hold its patches, one pixel
    // spare), within the picture; bounds are clamped before they become
    // integers. A batch with a point that is not a finite number draws
    // nothing.
    const double x0 = std::max(std::floor(s.left) - 1, double(s.box.x));
    const double y0 = std::max(std::floor(s.top) - 1, double(s.box.y));
    const double x1 = std::min(std::ceil(s.right) + 1, double(s.box.x) + s.box.w);
    const double y1 = std::min(std::ceil(s.bottom) + 1, double(s.box.y) + s.box.h);
    if (!(s.finite && x0 < x1 && y0 < y1)) {
        cairo_pattern_destroy(pattern);
        return;
    }
    const int px = int(x0) - s.box.x, py = int(y0) - s.box.y, w = int(x1 - x0), h = int(y1 - y0);
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* c = cairo_create(part);
    cairo_matrix_t m = s.toDevice;
    m.x0 -= x0;
    m.y0 -= y0;
    cairo_set_matrix(c, &m);
    cairo_set_source(c, pattern);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_pattern_destroy(pattern);
    cairo_surface_flush(part);
    if (cairo_surface_status(part) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s.picture);
        const unsigned char* from = cairo_image_surface_get_data(part);
        unsigned char* to = cairo_image_surface_get_data(s.picture);
        const int fromStride = cairo_image_surface_get_stride(part), toStride = cairo_image_surface_get_stride(s.picture);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* a = reinterpret_cast<const std::uint32_t*>(from + size_t(y) * size_t(fromStride));
            std::uint32_t* b = reinterpret_cast<std::uint32_t*>(to + size_t(py + y) * size_t(toStride)) + px;
            for (int x = 0; x < w; ++x)
                if (a[x]) b[x] = a[x];  // pixels the batch left untouched stay transparent
        }
        cairo_surface_mark_dirty(s.picture);
    }
    cairo_surface_destroy(part);
}

// Four-colour corners whose inks run past 1 mix in ink before the
// conversion clips them, which a patch's blend in screen colours cannot
// follow: such cells are sampled too.
bool inksOverflow(const Mesh& m, const MeshCell& cell) {
    bool over = false;
    for (VertexId x : cell.corner) {
        const Color& c = m.verts[size_t(x)].color;
        if (c.kind != kHostFourColor) return false;
        for (int k = 0; k < 3; ++k) over = over || c.c[size_t(k)] + c.c[3] > 1;
    }
    return over;
}

// A cell whose sides are single cubics is one patch: the same Coons patch,
// its colours bilinear between the nodes as the evaluation's are.
void plainPatch(Shade& s, const Mesh& m, const MeshCell& cell) {
    const Pt* b = m.segs[size_t(cell.side[kSideBottom][0].seg)].pts.data();
    const Pt* r = m.segs[size_t(cell.side[kSideRight][0].seg)].pts.data();
    const Pt* t = m.segs[size_t(cell.side[kSideTop][0].seg)].pts.data();
    const Pt* l = m.segs[size_t(cell.side[kSideLeft][0].seg)].pts.data();
    beginPatch(s, b[0]);
    curveTo(s, b[1], b[2], b[3]);
    curveTo(s, r[1], r[2], r[3]);
    curveTo(s, t[2], t[1], t[0]);
    curveTo(s, l[2], l[1], l[0]);
    const VertexId order[4] = {cell.corner[0], cell.corner[1], cell.corner[3], cell.corner[2]};  // around the patch
    for (unsigned k = 0; k < 4; ++k) {
        const MeshVertex& x = m.verts[size_t(order[k])];
        setCorner(s, k, x.color, x.opacity);
    }
    endPatch(s);
}

// Any other cell is sampled into n x n patches: each side the cubic through
// the evaluation's points at 0, 1/3, 2/3 and 1 of it, each corner the
// evaluation's colour there. Neighbouring patches share their sides' points.
void sampledPatches(Shade& s, const Mesh& m, const MeshCell& cell, int n) {
    const int q = 3 * n + 1;  // lattice points per row and column
    std::vector<Pt> lattice(size_t(q) * size_t(q));
    auto at = [&](int a, int b) -> Pt& { return lattice[size_t(b) * size_t(q) + size_t(a)]; };
    for (int b = 0; b < q; ++b)
        for (int a = 0; a < q; ++a)
            if (a % 3 == 0 || b % 3 == 0) at(a, b) = cellPoint(m, cell, double(a) / (q - 1), double(b) / (q - 1));
    std::vector<Color> colors(size_t(n + 1) * size_t(n + 1));
    std::vector<double> opacities(colors.size());
    for (int b = 0; b <= n; ++b)
        for (int a = 0; a <= n; ++a) {
            colors[size_t(b) * size_t(n + 1) + size_t(a)] = cellColor(m, cell, double(a) / n, double(b) / n);
            opacities[size_t(b) * size_t(n + 1) + size_t(a)] = cellOpacity(m, cell, double(a) / n, double(b) / n);
        }
    // The cubic's controls from its points at 0, 1/3, 2/3, 1.
    auto side = [&](const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3) {
        Pt c1{(-5 * p0.h + 18 * p1.h - 9 * p2.h + 2 * p3.h) / 6, (-5 * p0.v + 18 * p1.v - 9 * p2.v + 2 * p3.v) / 6};
        Pt c2{(2 * p0.h - 9 * p1.h + 18 * p2.h - 5 * p3.h) / 6, (2 * p0.v - 9 * p1.v + 18 * p2.v - 5 * p3.v) / 6};
        curveTo(s, c1, c2, p3);
    };
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < n; ++a) {
            const int x = 3 * a, y = 3 * b;
            beginPatch(s, at(x, y));
            side(at(x, y), at(x + 1, y), at(x + 2, y), at(x + 3, y));
            side(at(x + 3, y), at(x + 3, y + 1), at(x + 3, y + 2), at(x + 3, y + 3));
            side(at(x + 3, y + 3), at(x + 2, y + 3), at(x + 1, y + 3), at(x, y + 3));
            side(at(x, y + 3), at(x, y + 2), at(x, y + 1), at(x, y));
            const int corners[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
            for (unsigned k = 0; k < 4; ++k) {
                size_t c = size_t(corners[k][1]) * size_t(n + 1) + size_t(corners[k][0]);
                setCorner(s, k, colors[c], opacities[c]);
            }
            endPatch(s);
        }
}

// Patches per side of a sampled cell: four per piece of its longest side,
// enough that the patches' cubics follow the chains closely.
int samplesFor(const Mesh& m, const MeshCell& cell) {
    int pieces = 1;
    for (const auto& parts : cell.side) {
        int n = 0;
        for (const ChainPart& p : parts) n += knotCount(m.segs[size_t(p.seg)]) + 1;
        pieces = std::max(pieces, n);
    }
    return std::min(32, std::max(8, 4 * pieces));
}

// The mesh's shading as a picture of `box`'s device pixels, where
// `toDevice` maps document space to device space; null when cairo cannot
// make a picture that size. Both pictures (PNG and SVG) shade meshes here.
cairo_surface_t* shadeMesh(const Mesh& m, const cairo_matrix_t& toDevice, const PixelBox& box) {
    Shade s;
    s.picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.w, box.h);
    if (cairo_surface_status(s.picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s.picture);
        return nullptr;
    }
    s.box = box;
    s.toDevice = toDevice;
    MeshCell cell;
    for (int j = 0; j < m.J; ++j) {
        for (int i = 0; i < m.I; ++i) {
            loadCell(m, i, j, cell);
            if (plainCell(m, cell) && !inksOverflow(m, cell))
                plainPatch(s, m, cell);
            else
                sampledPatches(s, m, cell, samplesFor(m, cell));
            if (s.patches >= kBatchPatches) flush(s);
        }
        flush(s);
    }
    return s.picture;
}

// Whether a box's sides are all finite numbers.
bool finiteBox(double left, double top, double right, double bottom) {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

// Device pixels in user units, for the grid's marks.
double pixel(cairo_t* cr) {
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

const double kGridRGB[3] = {0.31, 0.5, 1.0};  // a layer colour, as hosts mark selections

void vertexMark(cairo_t* cr, const MeshVertex& x, double px) {
    if (x.node) {
        cairo_rectangle(cr, x.p.h - 2.5 * px, x.p.v - 2.5 * px, 5 * px, 5 * px);
    } else {
        const double r = 3.5 * px;
        cairo_move_to(cr, x.p.h - r, x.p.v);
        cairo_line_to(cr, x.p.h, x.p.v + r);
        cairo_line_to(cr, x.p.h + r, x.p.v);
        cairo_line_to(cr, x.p.h, x.p.v - r);
        cairo_close_path(cr);
    }
    if (x.selected)
        cairo_set_source_rgb(cr, kGridRGB[0], kGridRGB[1], kGridRGB[2]);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, kGridRGB[0], kGridRGB[1], kGridRGB[2]);
    cairo_stroke(cr);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Ends drawing; vector surfaces also write out their stream here.
bool finish(cairo_surface_t* surface, cairo_t* cr, bool vector, const std::string& path, std::string* error) {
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

void renderMesh(cairo_t* cr, const ArtObject& art, double opacity) {
    if (!art.mesh || !hasGrid(*art.mesh)) return;
    const Mesh& m = *art.mesh;
    double left, top, right, bottom;
    if (!meshBounds(m, left, top, right, bottom) || !finiteBox(left, top, right, bottom)) return;
    cairo_save(cr);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    const double px = pixel(cr);
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
        // The device pixels of the mesh's bounds (one pixel spare), within the clip.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (double x : {left - px, right + px})
            for (double y : {bottom - px, top + px}) {
                double dx = x, dy = y;
                cairo_user_to_device(cr, &dx, &dy);
                x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
            }
        double c0, d0, c1, d1;
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &c0, &d0, &c1, &d1);
        x0 = std::max(std::floor(x0), std::floor(c0)), y0 = std::max(std::floor(y0), std::floor(d0));
        x1 = std::min(std::ceil(x1), std::ceil(c1)), y1 = std::min(std::ceil(y1), std::ceil(d1));
        cairo_surface_t* picture = nullptr;
        if (x0 < x1 && y0 < y1 && finiteBox(x0, y0, x1, y1))
            picture = shadeMesh(m, toDevice, PixelBox{int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
        if (picture) {
            cairo_set_source_surface(cr, picture, x0, y0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_set_matrix(cr, &toDevice);
            cairo_rectangle(cr, left - px, bottom - px, right - left + 2 * px, top - bottom + 2 * px);
            fillWithAlpha(cr, opacity);
            cairo_surface_destroy(picture);
        }
    } else {
        // Vector surfaces cannot hold mesh shading: it goes in as a picture
        // of kVectorMeshPixels per device unit, fewer for a large mesh (the
        // SVG says so), so that what is drawn after it (the grid) stays vector.
        const double width = right - left, height = top - bottom, wanted = kVectorMeshPixels / px;
        double perUnit = std::min(wanted, kMaxPixels / std::max(width, height));  // picture pixels per unit
        if (width > 0 && height > 0) perUnit = std::min(perUnit, std::sqrt(kVectorMeshBudget / width / height));
        const double w = std::max(1.0, std::ceil(width * perUnit)), h = std::max(1.0, std::ceil(height * perUnit));
        cairo_surface_t* picture = nullptr;
        if (perUnit > 0 && w <= kMaxPixels && h <= kMaxPixels) {
            cairo_matrix_t toPicture;
            cairo_matrix_init(&toPicture, perUnit, 0, 0, -perUnit, -left * perUnit, top * perUnit);
            picture = shadeMesh(m, toPicture, PixelBox{0, 0, int(w), int(h)});
        }
        if (picture) {
            if (perUnit < wanted) note(cr, scaledDown(left, bottom, right, top, w, h, perUnit * px, wanted * px));
            cairo_translate(cr, left, top);
            cairo_scale(cr, 1 / perUnit, -1 / perUnit);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint_with_alpha(cr, opacity);
            cairo_surface_destroy(picture);
        }
    }
    cairo_restore(cr);
}

void renderMeshGrid(cairo_t* cr, const ArtObject& art) {
    if (!art.mesh || !hasGrid(*art.mesh)) return;
    const Mesh& m = *art.mesh;
    cairo_save(cr);
    const double px = pixel(cr);
    cairo_set_line_width(cr, px);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, kGridRGB[0], kGridRGB[1], kGridRGB[2]);
    for (SegmentId id = firstSegment(m); id != kNone; id = nextSegment(m, id)) {
        const PointRun& p = m.segs[size_t(id)].pts;
        cairo_move_to(cr, p[0].h, p[0].v);
        for (size_t q = 0; q + 3 < p.size(); q += 3)
            cairo_curve_to(cr, p[q + 1].h, p[q + 1].v, p[q + 2].h, p[q + 2].v, p[q + 3].h, p[q + 3].v);
        cairo_stroke(cr);
        for (size_t q = 3; q + 3 < p.size(); q += 3) {  // knots
            cairo_arc(cr, p[q].h, p[q].v, 1.5 * px, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    // Handles of the selected vertices: a line to each and a dot at its end.
    for (VertexId id = firstVertex(m); id != kNone; id = nextVertex(m, id)) {
        const MeshVertex& x = m.verts[size_t(id)];
        if (!x.selected) continue;
        for (int d = 0; d < 4; ++d) {
            if (x.seg[size_t(d)] == kNone) continue;
            const Pt h = handle(m, id, Dir(d));
            cairo_move_to(cr, x.p.h, x.p.v);
            cairo_line_to(cr, h.h, h.v);
            cairo_stroke(cr);
            cairo_arc(cr, h.h, h.v, 2 * px, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    for (VertexId id = firstVertex(m); id != kNone; id = nextVertex(m, id)) vertexMark(cr, m.verts[size_t(id)], px);
    cairo_restore(cr);
}

void renderArt(cairo_t* cr, const ArtObject& a) {
    if (a.hidden || a.disposed || !(a.opacity > 0)) return;
    // Meshes and images are one picture each, faded as it is laid down;
    // other translucent art is composed aside first.
    const bool onePicture = a.type == kMeshArt || a.type == kRasterArt || a.type == kPlacedArt;
    const bool layered = a.opacity < 1 && !onePicture;
    const double fade = onePicture ? a.opacity : 1;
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
    case kRasterArt: drawImage(cr, a.image, fade); break;
    case kMeshArt: renderMesh(cr, a, fade); break;
    default: break;
    }
    if (layered) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a.opacity);
    }
}

namespace {

// The most layers drawn aside at once under `a`: one per translucent art
// (a group is composed aside, then faded) and one for a mesh's shading.
int asideLayers(const ArtObject& a) {
    if (a.hidden || a.disposed || !(a.opacity > 0)) return 0;
    if (a.type == kMeshArt) return a.mesh && hasGrid(*a.mesh) ? 1 : 0;
    int inner = 0;
    for (const ArtObject* c : a.children) inner = std::max(inner, asideLayers(*c));
    return inner + (a.opacity < 1 && a.type != kRasterArt && a.type != kPlacedArt ? 1 : 0);
}

int asideLayers() {
    int n = 0;
    for (const ArtObject* layer : document().layers) n = std::max(n, asideLayers(*layer));
    return n;
}

}  // namespace

PageRect pictureExtent() {
    Box box;
    for (const ArtObject* layer : document().layers) addVisibleBounds(*layer, box);
    if (box.empty) return PageRect{0, 100, 100, 0};
    double margin = std::max(1.0, 0.05 * std::max(box.right - box.left, box.top - box.bottom));
    return PageRect{box.left - margin, box.top + margin, box.right + margin, box.bottom - margin};
}

bool renderPNG(const std::string& path, std::string* error, double scale, bool meshGrid) {
    PageRect page = pictureExtent();
    double w = std::ceil((page.right - page.left) * scale), h = std::ceil((page.top - page.bottom) * scale);
    if (!(scale > 0) || !(w >= 1 && h >= 1 && w <= kMaxPixels && h <= kMaxPixels)) {
        if (error)
            *error = "cannot draw " + path + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels is out of range (1.." + std::to_string(kMaxPixels) + ")";
        return false;
    }
    const double layers = 1 + asideLayers();
    if (w * h * layers > kPixelBudget) {
        // The largest scale whose picture, rounded up to whole pixels, keeps
        // within the budget: (pw s + 1) (ph s + 1) = budget / layers.
        const double pw = page.right - page.left, ph = page.top - page.bottom, most = kPixelBudget / layers;
        scale = (std::sqrt((pw + ph) * (pw + ph) - 4 * pw * ph * (1 - most)) - (pw + ph)) / (2 * pw * ph);
        if (!(scale > 0)) scale = 1 / std::max(pw, ph);
        w = std::max(1.0, std::ceil(pw * scale)), h = std::max(1.0, std::ceil(ph * scale));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
    cairo_t* cr = cairo_create(surface);
    drawDocument(cr, page, scale, meshGrid);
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
    return ok && writeFileAtomically(path, bytes, error);
}

bool renderSVG(const std::string& path, std::string* error, bool meshGrid) {
    PageRect page = pictureExtent();
    std::string bytes;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append, &bytes, page.right - page.left, page.top - page.bottom);
    std::vector<std::string> notes;
    cairo_surface_set_user_data(surface, &kNotesKey, &notes, nullptr);
    cairo_t* cr = cairo_create(surface);
    drawDocument(cr, page, 1.0, meshGrid);
    bool ok = finish(surface, cr, true, path, error);
    cairo_surface_destroy(surface);
    if (ok && !notes.empty()) {
        // After the opening tag; the notes hold only numbers and fixed words.
        size_t at = bytes.find("<svg");
        at = at == std::string::npos ? at : bytes.find('>', at);
        if (at != std::string::npos) {
            std::string comment;
            for (const std::string& n : notes) comment += "\n<!-- " + n + " -->";
            bytes.insert(at + 1, comment);
        }
    }
    return ok && writeFileAtomically(path, bytes, error);
}

}  // namespace qxh
