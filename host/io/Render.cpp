#include "host/io/Render.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "host/io/DocumentIO.h"
#include "host/mesh/MeshEval.h"
#include "sanitize/KnownLeaks.h"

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

std::string leftOut(double left, double bottom, double right, double top, double perUnit) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "the shading of the mesh over (%g, %g)..(%g, %g) is left out: a picture of it at %g pixels per unit "
                  "cannot be laid down (its matrix has no inverse)",
                  left, bottom, right, top, perUnit);
    return text;
}

// Whether cairo takes `m` as the matrix of a context: its test is that the
// determinant is a finite number other than 0, the same the page's scale
// keeps to (drawDocument).
bool drawable(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && det != 0;
}

// The contexts one walk of the document draws on at once: a PNG's and an
// SVG's, so that what is costly to work out (a mesh's samples) is worked out
// once for both.
struct Canvases {
    cairo_t* cr[2] = {};
    int n = 0;
    cairo_t* const* begin() const { return cr; }
    cairo_t* const* end() const { return cr + n; }
};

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
    double left = 0, top = 0, right = 0, bottom = 0;  // device bounds of the batch's points
    bool finite = true;                               // whether every point is a finite number
};

// One patch in document space: its start, then each side's two controls and
// end, around the patch; the corners' screen colours (r, g, b, a) in the
// same order.
struct Patch {
    Pt p[13];
    double rgba[4][4];
};

void setCorner(Patch& patch, unsigned corner, const Color& c, double opacity) {
    double rgb[3];
    threeColor(c, rgb);
    double* to = patch.rgba[corner];
    to[0] = unit(rgb[0]), to[1] = unit(rgb[1]), to[2] = unit(rgb[2]), to[3] = unit(opacity);
}

void addPoint(Shade& s, Pt p) {
    double x = p.h, y = p.v;
    cairo_matrix_transform_point(&s.toDevice, &x, &y);
    s.finite = s.finite && std::isfinite(x) && std::isfinite(y);
    s.left = std::min(s.left, x);
    s.right = std::max(s.right, x);
    s.top = std::min(s.top, y);
    s.bottom = std::max(s.bottom, y);
}

// The pictures one walk over a mesh's cells shades at once (a PNG's and an
// SVG's), so that the cells are sampled once for both. The patches are in
// document space, so one pattern serves every picture: each lays it down
// through its own matrix.
struct Shades {
    Shade* shade[2] = {};
    int n = 0;
    cairo_pattern_t* pattern = nullptr;  // the batch being collected
    size_t patches = 0;

    void add(const Patch& patch) {
        if (!pattern) {
            pattern = cairo_pattern_create_mesh();
            for (int k = 0; k < n; ++k) {
                Shade& s = *shade[k];
                s.left = s.top = INFINITY;
                s.right = s.bottom = -INFINITY;
                s.finite = true;
            }
        }
        const Pt* p = patch.p;
        cairo_mesh_pattern_begin_patch(pattern);
        cairo_mesh_pattern_move_to(pattern, p[0].h, p[0].v);
        for (int k = 1; k < 13; k += 3)
            cairo_mesh_pattern_curve_to(pattern, p[k].h, p[k].v, p[k + 1].h, p[k + 1].v, p[k + 2].h, p[k + 2].v);
        for (int k = 0; k < n; ++k)
            for (const Pt& q : patch.p) addPoint(*shade[k], q);
        for (unsigned k = 0; k < 4; ++k) {
            const double* c = patch.rgba[k];
            cairo_mesh_pattern_set_corner_color_rgba(pattern, k, c[0], c[1], c[2], c[3]);
        }
        cairo_mesh_pattern_end_patch(pattern);
        ++patches;
    }
};

// Rasterizes the batch and lays the pixels it covers into the picture.
void flush(Shade& s, cairo_pattern_t* pattern) {
    // The batch's pixels (its points' bounds hold its patches, one pixel
    // spare), within the picture; bounds are clamped before they become
    // integers. A batch with a point that is not a finite number draws
    // nothing.
    const double x0 = std::max(std::floor(s.left) - 1, double(s.box.x));
    const double y0 = std::max(std::floor(s.top) - 1, double(s.box.y));
    const double x1 = std::min(std::ceil(s.right) + 1, double(s.box.x) + s.box.w);
    const double y1 = std::min(std::ceil(s.bottom) + 1, double(s.box.y) + s.box.h);
    if (!(s.finite && x0 < x1 && y0 < y1)) return;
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
void plainPatch(Shades& s, const Mesh& m, const MeshCell& cell) {
    const Pt* b = m.segs[size_t(cell.side[kSideBottom][0].seg)].pts.data();
    const Pt* r = m.segs[size_t(cell.side[kSideRight][0].seg)].pts.data();
    const Pt* t = m.segs[size_t(cell.side[kSideTop][0].seg)].pts.data();
    const Pt* l = m.segs[size_t(cell.side[kSideLeft][0].seg)].pts.data();
    Patch p{{b[0], b[1], b[2], b[3], r[1], r[2], r[3], t[2], t[1], t[0], l[2], l[1], l[0]}, {}};
    const VertexId order[4] = {cell.corner[0], cell.corner[1], cell.corner[3], cell.corner[2]};  // around the patch
    for (unsigned k = 0; k < 4; ++k) {
        const MeshVertex& x = m.verts[size_t(order[k])];
        setCorner(p, k, x.color, x.opacity);
    }
    s.add(p);
}

// Any other cell is sampled into n x n patches: each side the cubic through
// the evaluation's points at 0, 1/3, 2/3 and 1 of it, each corner the
// evaluation's colour there. Neighbouring patches share their sides' points.
void sampledPatches(Shades& s, const Mesh& m, const MeshCell& cell, int n) {
    const int q = 3 * n + 1;  // lattice points per row and column
    std::vector<double> params(static_cast<size_t>(q));
    for (int a = 0; a < q; ++a) params[size_t(a)] = double(a) / (q - 1);
    std::vector<Pt> lattice;
    cellPoints(m, cell, params, params, lattice);
    auto at = [&](int a, int b) -> const Pt& { return lattice[size_t(b) * size_t(q) + size_t(a)]; };
    std::vector<Color> colors(size_t(n + 1) * size_t(n + 1));
    std::vector<double> opacities(colors.size());
    for (int b = 0; b <= n; ++b)
        for (int a = 0; a <= n; ++a) {
            colors[size_t(b) * size_t(n + 1) + size_t(a)] = cellColor(m, cell, double(a) / n, double(b) / n);
            opacities[size_t(b) * size_t(n + 1) + size_t(a)] = cellOpacity(m, cell, double(a) / n, double(b) / n);
        }
    Patch patch;
    // Side k of the patch: the cubic's controls from its points at 0, 1/3, 2/3, 1.
    auto side = [&](int k, const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3) {
        Pt* to = patch.p + 3 * k;
        to[0] = p0;
        to[1] = Pt{(-5 * p0.h + 18 * p1.h - 9 * p2.h + 2 * p3.h) / 6, (-5 * p0.v + 18 * p1.v - 9 * p2.v + 2 * p3.v) / 6};
        to[2] = Pt{(2 * p0.h - 9 * p1.h + 18 * p2.h - 5 * p3.h) / 6, (2 * p0.v - 9 * p1.v + 18 * p2.v - 5 * p3.v) / 6};
        to[3] = p3;
    };
    for (int b = 0; b < n; ++b)
        for (int a = 0; a < n; ++a) {
            const int x = 3 * a, y = 3 * b;
            side(0, at(x, y), at(x + 1, y), at(x + 2, y), at(x + 3, y));
            side(1, at(x + 3, y), at(x + 3, y + 1), at(x + 3, y + 2), at(x + 3, y + 3));
            side(2, at(x + 3, y + 3), at(x + 2, y + 3), at(x + 1, y + 3), at(x, y + 3));
            side(3, at(x, y + 3), at(x, y + 2), at(x, y + 1), at(x, y));
            const int corners[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
            for (unsigned k = 0; k < 4; ++k) {
                size_t c = size_t(corners[k][1]) * size_t(n + 1) + size_t(corners[k][0]);
                setCorner(patch, k, colors[c], opacities[c]);
            }
            s.add(patch);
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

// A picture of `box`'s device pixels for a mesh's shading, where
// `toDevice` maps document space to device space; false when cairo cannot
// make a picture that size.
bool newPicture(Shade& s, const cairo_matrix_t& toDevice, const PixelBox& box) {
    s.picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.w, box.h);
    if (cairo_surface_status(s.picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s.picture);
        s.picture = nullptr;
        return false;
    }
    s.box = box;
    s.toDevice = toDevice;
    return true;
}

// The mesh's shading into each of the pictures, cell by cell. Both pictures
// (PNG and SVG) shade meshes here.
void shadeMesh(const Mesh& m, Shades& shades) {
    auto flushAll = [&](size_t atLeast) {
        if (!shades.pattern || shades.patches < atLeast) return;
        for (int k = 0; k < shades.n; ++k) flush(*shades.shade[k], shades.pattern);
        cairo_pattern_destroy(shades.pattern);
        shades.pattern = nullptr;
        shades.patches = 0;
    };
    MeshCell cell;
    for (int j = 0; j < m.J; ++j) {
        for (int i = 0; i < m.I; ++i) {
            loadCell(m, i, j, cell);
            if (plainCell(m, cell) && !inksOverflow(m, cell))
                plainPatch(shades, m, cell);
            else
                sampledPatches(shades, m, cell, samplesFor(m, cell));
            flushAll(kBatchPatches);
        }
        flushAll(0);
    }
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

namespace {

// A mesh's shading on each canvas: the cells are walked once for all of them.
void renderMesh(const Canvases& canvases, const ArtObject& art, double opacity) {
    if (!art.mesh || !hasGrid(*art.mesh)) return;
    const Mesh& m = *art.mesh;
    double left, top, right, bottom;
    if (!meshBounds(m, left, top, right, bottom) || !finiteBox(left, top, right, bottom)) return;
    // How each canvas takes its picture.
    struct Laying {
        cairo_matrix_t toDevice;
        double px = 1;
        bool image = false;
        double x0 = 0, y0 = 0;                  // image: the picture's place in device pixels
        double perUnit = 0, wanted = 0, w = 0, h = 0;  // vector: the picture's pixels per unit and size
    } laying[2];
    Shade shade[2];
    Shades shades;
    for (int k = 0; k < canvases.n; ++k) {
        cairo_t* cr = canvases.cr[k];
        Laying& l = laying[k];
        cairo_get_matrix(cr, &l.toDevice);
        l.px = pixel(cr);
        const double px = l.px;
        l.image = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
        if (l.image) {
            // The device pixels of the mesh's bounds (one pixel spare), within the clip.
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (double x : {left - px, right + px})
                for (double y : {bottom - px, top + px}) {
                    double dx = x, dy = y;
                    cairo_user_to_device(cr, &dx, &dy);
                    x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
                }
            double c0, d0, c1, d1;
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &c0, &d0, &c1, &d1);
            cairo_restore(cr);
            x0 = std::max(std::floor(x0), std::floor(c0)), y0 = std::max(std::floor(y0), std::floor(d0));
            x1 = std::min(std::ceil(x1), std::ceil(c1)), y1 = std::min(std::ceil(y1), std::ceil(d1));
            l.x0 = x0, l.y0 = y0;
            if (x0 < x1 && y0 < y1 && finiteBox(x0, y0, x1, y1))
                newPicture(shade[k], l.toDevice, PixelBox{int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
        } else {
            // Vector surfaces cannot hold mesh shading: it goes in as a picture
            // of kVectorMeshPixels per device unit, fewer for a large mesh (the
            // SVG says so), so that what is drawn after it (the grid) stays vector.
            const double width = right - left, height = top - bottom;
            l.wanted = kVectorMeshPixels / px;
            l.perUnit = std::min(l.wanted, kMaxPixels / std::max(width, height));  // picture pixels per unit
            if (width > 0 && height > 0) l.perUnit = std::min(l.perUnit, std::sqrt(kVectorMeshBudget / width / height));
            l.w = std::max(1.0, std::ceil(width * l.perUnit)), l.h = std::max(1.0, std::ceil(height * l.perUnit));
            if (l.perUnit > 0 && l.w <= kMaxPixels && l.h <= kMaxPixels) {
                // The picture is laid down through the canvas's matrix scaled
                // by 1 / perUnit. For a mesh past about 2e158 units long
                // (6e157 both ways; a huge mesh an alignment flattened to a
                // line, say) that matrix's determinant passes the largest
                // double and cairo would refuse it, failing the whole SVG: the
                // shading is left out, and the SVG says so.
                cairo_matrix_t laid = l.toDevice;
                cairo_matrix_translate(&laid, left, top);
                cairo_matrix_scale(&laid, 1 / l.perUnit, -1 / l.perUnit);
                cairo_matrix_t toPicture;
                cairo_matrix_init(&toPicture, l.perUnit, 0, 0, -l.perUnit, -left * l.perUnit, top * l.perUnit);
                if (drawable(laid))
                    newPicture(shade[k], toPicture, PixelBox{0, 0, int(l.w), int(l.h)});
                else
                    note(cr, leftOut(left, bottom, right, top, l.perUnit * l.px));
            }
        }
        if (shade[k].picture) shades.shade[shades.n++] = &shade[k];
    }
    if (shades.n > 0) shadeMesh(m, shades);
    for (int k = 0; k < canvases.n; ++k) {
        cairo_surface_t* picture = shade[k].picture;
        if (!picture) continue;
        cairo_t* cr = canvases.cr[k];
        const Laying& l = laying[k];
        cairo_save(cr);
        if (l.image) {
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, picture, l.x0, l.y0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_set_matrix(cr, &l.toDevice);
            cairo_rectangle(cr, left - l.px, bottom - l.px, right - left + 2 * l.px, top - bottom + 2 * l.px);
            fillWithAlpha(cr, opacity);
        } else {
            if (l.perUnit < l.wanted)
                note(cr, scaledDown(left, bottom, right, top, l.w, l.h, l.perUnit * l.px, l.wanted * l.px));
            cairo_translate(cr, left, top);
            cairo_scale(cr, 1 / l.perUnit, -1 / l.perUnit);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
        cairo_surface_destroy(picture);
    }
}

}  // namespace

void renderMesh(cairo_t* cr, const ArtObject& art, double opacity) { renderMesh(Canvases{{cr}, 1}, art, opacity); }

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

namespace {

void renderArt(const Canvases& canvases, const ArtObject& a) {
    if (a.hidden || a.disposed || !(a.opacity > 0)) return;
    // Meshes and images are one picture each, faded as it is laid down;
    // other translucent art is composed aside first.
    const bool onePicture = a.type == kMeshArt || a.type == kRasterArt || a.type == kPlacedArt;
    const bool layered = a.opacity < 1 && !onePicture;
    const double fade = onePicture ? a.opacity : 1;
    if (layered)
        for (cairo_t* cr : canvases) cairo_push_group(cr);
    switch (a.type) {
    case kGroupArt:
        for (auto it = a.children.rbegin(); it != a.children.rend(); ++it) renderArt(canvases, **it);  // bottom first
        break;
    case kPathArt:
        for (cairo_t* cr : canvases) {
            addPath(cr, a);
            paint(cr, a.style, CAIRO_FILL_RULE_WINDING);
        }
        break;
    case kCompoundPathArt:
        for (cairo_t* cr : canvases) drawCompound(cr, a);
        break;
    case kPlacedArt:
    case kRasterArt:
        for (cairo_t* cr : canvases) drawImage(cr, a.image, fade);
        break;
    case kMeshArt: renderMesh(canvases, a, fade); break;
    default: break;
    }
    if (layered)
        for (cairo_t* cr : canvases) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, a.opacity);
            // The group goes now rather than at the next source: cairo
            // loses a copy of it on SVG surfaces (sanitize/KnownLeaks.h).
            qx_sanitize::releaseCairoGroup([cr] { cairo_set_source_rgb(cr, 0, 0, 0); });
        }
}

}  // namespace

void renderArt(cairo_t* cr, const ArtObject& a) { renderArt(Canvases{{cr}, 1}, a); }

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
    // Art spanning more than the largest double: the same margin from half
    // the sides, and edges held at the largest double, so the page stays
    // finite and the pictures can still be drawn.
    if (!std::isfinite(margin))
        margin = std::max(1.0, 0.1 * std::max(box.right / 2 - box.left / 2, box.top / 2 - box.bottom / 2));
    const double most = std::numeric_limits<double>::max();
    return PageRect{std::max(-most, box.left - margin), std::min(most, box.top + margin),
                    std::min(most, box.right + margin), std::max(-most, box.bottom - margin)};
}

namespace {

// The document on each canvas, canvas k at scales[k] pixels per unit. A
// scale whose square is below the smallest double (a page past about 1e165
// units) makes no matrix that cairo can invert: that canvas stays white.
void drawDocument(const Canvases& canvases, const double* scales, const PageRect& page, bool meshGrid) {
    Canvases drawn;
    for (int k = 0; k < canvases.n; ++k) {
        cairo_t* cr = canvases.cr[k];
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        if (!(scales[k] * scales[k] > 0)) continue;  // cairo's test of a matrix: its determinant
        cairo_matrix_t m;
        cairo_matrix_init(&m, scales[k], 0, 0, -scales[k], -page.left * scales[k], page.top * scales[k]);
        cairo_set_matrix(cr, &m);
        drawn.cr[drawn.n++] = cr;
    }
    const auto& layers = document().layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) renderArt(drawn, **it);  // bottom layer first
    if (meshGrid)
        for (cairo_t* cr : drawn)
            for (auto it = layers.rbegin(); it != layers.rend(); ++it) drawGrids(cr, **it);
}

// A PNG's scale and size in pixels.
struct PngSize {
    double scale = 1, w = 1, h = 1;
};

// The page at `scale` pixels per unit, or at the largest smaller scale at
// which it takes at most kMaxPixels a side and, times the layers composed
// aside at once, at most kPixelBudget pixels. Sizes are worked out from
// half the page's sides, which stay finite numbers whenever its edges are.
bool pngSize(const PageRect& page, double scale, const std::string& path, PngSize& out, std::string* error) {
    const double halfW = page.right / 2 - page.left / 2, halfH = page.top / 2 - page.bottom / 2;
    if (!(scale > 0 && std::isfinite(scale))) {
        if (error) *error = "cannot draw " + path + ": a scale of " + std::to_string(scale) +
                            " pixels per unit is out of range (a positive number)";
        return false;
    }
    if (!(std::isfinite(halfW) && std::isfinite(halfH) && std::isfinite(page.left) && std::isfinite(page.top))) {
        if (error) *error = "cannot draw " + path + ": the page's edges are not finite numbers";
        return false;
    }
    const double larger = std::max(halfW, halfH);
    auto pixels = [](double half, double s) { return std::max(1.0, std::ceil(half * s * 2)); };
    if (pixels(larger, scale) > kMaxPixels) {
        scale = kMaxPixels / 2.0 / larger;
        while (pixels(larger, scale) > kMaxPixels) scale = std::nextafter(scale, 0.0);
    }
    const double layers = 1 + asideLayers();
    if (pixels(halfW, scale) * pixels(halfH, scale) * layers > kPixelBudget) {
        // The largest factor f whose picture, rounded up to whole pixels,
        // keeps within the budget: (a f + 1) (b f + 1) = budget / layers.
        const double a = halfW * scale * 2, b = halfH * scale * 2, most = kPixelBudget / layers;
        double f = (std::sqrt((a + b) * (a + b) - 4 * a * b * (1 - most)) - (a + b)) / (2 * a * b);
        if (!(f > 0)) f = 1 / std::max(a, b);
        scale *= f;
    }
    out = PngSize{scale, pixels(halfW, scale), pixels(halfH, scale)};
    return true;
}

// The SVG's text on its way to its file: the notes go in after the opening
// tag, and the text goes to the file a block at a time rather than being
// held whole. cairo writes the whole SVG when the surface is finished, after
// all drawing, so the notes are complete by then.
struct SvgStream {
    TextSink* sink = nullptr;
    const std::vector<std::string>* notes = nullptr;
    int seen = 0;  // how much of "<svg" has been seen; 4: inside its tag; 5: past it
};

cairo_status_t toSvgFile(void* closure, const unsigned char* data, unsigned int length) {
    SvgStream& s = *static_cast<SvgStream*>(closure);
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + length;
    const char* from = p;
    for (; s.seen < 5 && p < end; ++p) {
        if (s.seen < 4) {
            s.seen = *p == "<svg"[s.seen] ? s.seen + 1 : *p == '<' ? 1 : 0;
        } else if (*p == '>') {
            // The notes hold only numbers and fixed words.
            s.sink->text.append(from, p + 1);
            from = p + 1;
            for (const std::string& n : *s.notes) s.sink->text += "\n<!-- " + n + " -->";
            s.seen = 5;
        }
    }
    s.sink->text.append(from, end);
    s.sink->spill();
    return s.sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Draws the SVG and the PNG (either may be left out: no `svg` sink, an empty
// PNG path) in one walk of the document; the SVG goes into `svg`, the PNG's
// bytes into `pngBytes`.
bool drawPictures(const PageRect& page, TextSink* svgSink, const std::string& svgPath, const std::string& pngPath,
                  const PngSize& png, bool meshGrid, std::string& pngBytes, std::string* error) {
    Canvases canvases;
    double scales[2];
    std::vector<std::string> notes;
    SvgStream stream{svgSink, &notes};
    cairo_surface_t* svg = nullptr;
    cairo_surface_t* image = nullptr;
    if (svgSink) {
        svg = cairo_svg_surface_create_for_stream(toSvgFile, &stream, page.right - page.left, page.top - page.bottom);
        cairo_surface_set_user_data(svg, &kNotesKey, &notes, nullptr);
        scales[canvases.n] = 1;
        canvases.cr[canvases.n++] = cairo_create(svg);
    }
    if (!pngPath.empty()) {
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(png.w), int(png.h));
        scales[canvases.n] = png.scale;
        canvases.cr[canvases.n++] = cairo_create(image);
    }
    drawDocument(canvases, scales, page, meshGrid);
    bool ok = true;
    int k = 0;
    if (svg) ok = finish(svg, canvases.cr[k++], true, svgPath, error);
    if (image) {
        ok = finish(image, canvases.cr[k++], false, pngPath, ok ? error : nullptr) && ok;
        cairo_status_t status = ok ? cairo_surface_write_to_png_stream(image, append, &pngBytes) : CAIRO_STATUS_SUCCESS;
        if (status != CAIRO_STATUS_SUCCESS) {
            ok = false;
            if (error) *error = "cannot draw " + pngPath + ": " + cairo_status_to_string(status);
        }
        cairo_surface_destroy(image);
    }
    if (svg) cairo_surface_destroy(svg);
    return ok;
}

// Draws both pictures and writes them. The SVG is written to its temporary
// file as cairo makes it; it is renamed into place only when both pictures
// were drawn, so a failure leaves no file, as before.
bool drawPictures(const std::string& svgPath, const std::string& pngPath, double scale, bool meshGrid,
                  std::string* error) {
    const PageRect page = pictureExtent();
    PngSize png;
    if (!pngPath.empty() && !pngSize(page, scale, pngPath, png, error)) return false;
    std::string pngBytes;
    if (svgPath.empty())
        return drawPictures(page, nullptr, svgPath, pngPath, png, meshGrid, pngBytes, error) &&
               writeFileAtomically(pngPath, pngBytes, error);
    std::string drawError;
    bool drawn = false, refused = false;
    const bool written = writeFileAtomically(
        svgPath,
        [&](TextSink& sink) {
            drawn = drawPictures(page, &sink, svgPath, pngPath, png, meshGrid, pngBytes, &drawError);
            // A write that failed is the sink's error, which names the cause.
            refused = !drawn && sink.error == 0;
            if (refused) throw std::runtime_error(drawError);
        },
        error);
    if (refused && error) *error = drawError;
    return written && (pngPath.empty() || writeFileAtomically(pngPath, pngBytes, error));
}

}  // namespace

bool renderPNG(const std::string& path, std::string* error, double scale, bool meshGrid) {
    return drawPictures("", path, scale, meshGrid, error);
}

bool renderSVG(const std::string& path, std::string* error, bool meshGrid) {
    return drawPictures(path, "", 1.0, meshGrid, error);
}

bool renderPictures(const std::string& svgPath, const std::string& pngPath, std::string* error, double scale,
                    bool meshGrid) {
    return drawPictures(svgPath, pngPath, scale, meshGrid, error);
}

}  // namespace qxh
