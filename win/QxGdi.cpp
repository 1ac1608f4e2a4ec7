// The drawing half of the Windows stand-in: device contexts on window
// surfaces, pens, brushes and stock fonts, and the GDI calls the panel makes,
// with Windows' pixel rules. Text is drawn with cairo in DejaVu Sans.
#include "QxWindows.h"

#ifndef _WIN32

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "QxWinInternal.h"

using qxwin::fromXrgb;
using qxwin::reportMisuse;
using qxwin::toXrgb;

namespace {

// SelectObject uses the kind to choose the DC slot a handle goes into: a pen replaces the pen, a
// brush replaces the brush, and anything else replaces the font.
enum class Kind { Pen, Brush, Font };

constexpr int kBrushSolid = 0;  // BS_SOLID
constexpr int kBrushNull = 1;   // BS_NULL

// One GDI object record, stored in Gdi::objects under its handle value. DeleteObject refuses to
// erase it while `selected` is above zero. Stock records (stock >= 0) are never erased.
struct Obj {
    Kind kind;
    int style = 0;  // pen style, or kBrushSolid / kBrushNull
    int width = 1;
    COLORREF color = 0;
    int stock = -1;    // stock index, or -1 for a created object
    int selected = 0;  // DCs it is selected into
};

struct Dc {
    // Window and Paint DCs draw on their window's surface, which is looked up again on every call,
    // so a destroyed window simply gives no surface. Memory DCs draw on their own `own` buffer.
    enum Type { Window, Paint, Memory } type = Window;
    HWND window = nullptr;
    QxSurface own;  // memory DCs only
    bool clipped = false;  // paint DCs draw inside the update rectangle only
    RECT clip{0, 0, 0, 0};
    // The DC's current pen, brush and font. closeDc lowers the selection count of each one when
    // the DC goes away.
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    COLORREF text = RGB(0, 0, 0);
    POINT pos{0, 0};
};

struct Gdi {
    // Handle values are the map keys. Every API call that takes a handle looks it up here, and an
    // absent key means null, stale or foreign.
    std::unordered_map<std::uintptr_t, Obj> objects;
    std::unordered_map<std::uintptr_t, Dc> dcs;
    // Both counters are incremented before use, so the first created object is kObjectBase + 16
    // and the first DC is kDcBase + 16. No number is handed out twice.
    std::uintptr_t nextObject = 0, nextDc = 0;
    int created = 0;  // live pens and brushes made by CreatePen / CreateSolidBrush
    int openDcs = 0;  // window and paint DCs
    std::vector<QxDrawTextCall> textLog;
};

// A function-local static, built at the first GDI call of the process.
Gdi& gdi() {
    static Gdi g;
    return g;
}

// Handles are numbers that are never reused, so a stale one is recognised.
constexpr std::uintptr_t kStockBase = 0x57000000;
// Created handles are kObjectBase + n * 16 and DCs are kDcBase + n * 16, where n counts up from 1.
// Stock handles are kStockBase + index * 16. The three families share one lookup scheme.
constexpr std::uintptr_t kObjectBase = 0x60000000;
constexpr std::uintptr_t kDcBase = 0x0DC00000;

// Handles are compared and stored only as integers. Nothing here ever dereferences them.
std::uintptr_t key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

// Gives null for a null, unknown or deleted handle. Each caller decides for itself whether that
// case is reported as misuse.
Obj* objectOf(HGDIOBJ h) {
    auto it = gdi().objects.find(key(h));
    return it == gdi().objects.end() ? nullptr : &it->second;
}

// Makes the stock record the first time an index is asked for and returns the same handle on every
// later call. For example, index 4 always maps to kStockBase + 64. Stock objects are not added to
// `created` or to the host's "gdi" counter.
HGDIOBJ stock(int index) {
    std::uintptr_t k = kStockBase + std::uintptr_t(index) * 16;
    if (gdi().objects.count(k)) return reinterpret_cast<HGDIOBJ>(k);
    // The record starts as a solid brush of width 1 and colour 0, so BLACK_BRUSH and BLACK_PEN
    // need no colour set, and BLACK_PEN only changes its kind.
    Obj o{Kind::Brush};
    switch (index) {
        case WHITE_BRUSH: o.color = RGB(255, 255, 255); break;
        case LTGRAY_BRUSH: o.color = RGB(192, 192, 192); break;
        case GRAY_BRUSH: o.color = RGB(128, 128, 128); break;
        case DKGRAY_BRUSH: o.color = RGB(64, 64, 64); break;
        case BLACK_BRUSH: o.color = RGB(0, 0, 0); break;
        case NULL_BRUSH: o.style = kBrushNull; break;
        // The comma operator sets both fields in one statement.
        case WHITE_PEN: o.kind = Kind::Pen, o.color = RGB(255, 255, 255); break;
        case BLACK_PEN: o.kind = Kind::Pen; break;
        case NULL_PEN: o.kind = Kind::Pen, o.style = PS_NULL; break;
        case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT: o.kind = Kind::Font; break;
        // An unknown index returns before anything is stored, so it never gets a handle.
        default: return nullptr;
    }
    // A stock index of 0 or more makes DeleteObject answer TRUE without erasing the record.
    o.stock = index;
    gdi().objects.emplace(k, o);
    return reinterpret_cast<HGDIOBJ>(k);
}

// Every created pen and brush goes through here. It raises both the local `created` count and the
// host's "gdi" counter, and DeleteObject lowers both again.
HGDIOBJ makeObject(const Obj& o) {
    Gdi& g = gdi();
    std::uintptr_t k = kObjectBase + (++g.nextObject) * 16;
    g.objects.emplace(k, o);
    ++g.created;
    qxwin::count("gdi", 1);
    return reinterpret_cast<HGDIOBJ>(k);
}

// Unknown handles are ignored, which covers a null or already deleted previous selection.
void select(HGDIOBJ h, int delta) {
    if (Obj* o = objectOf(h)) o->selected += delta;
}

// Each new DC starts with the stock black pen, white brush and system font, whatever its type.
HDC openDc(Dc dc) {
    Gdi& g = gdi();
    dc.pen = stock(BLACK_PEN);
    dc.brush = stock(WHITE_BRUSH);
    dc.font = stock(SYSTEM_FONT);
    std::uintptr_t k = kDcBase + (++g.nextDc) * 16;
    // `counted` is read before `dc` is moved into the map. Memory DCs are left out of openDcs and
    // out of the host's "dc" counter.
    bool counted = dc.type != Dc::Memory;
    g.dcs.emplace(k, std::move(dc));
    if (counted) {
        ++g.openDcs;
        qxwin::count("dc", 1);
    }
    return reinterpret_cast<HDC>(k);
}

// Closes a DC; `quietly` leaves the host's counter alone (its session is over).
void closeDc(std::uintptr_t k, bool quietly) {
    Gdi& g = gdi();
    auto it = g.dcs.find(k);
    if (it == g.dcs.end()) return;
    // Deselecting the DC's three objects is what lets DeleteObject erase a created pen or brush
    // once the last DC holding it has closed.
    select(it->second.pen, -1);
    select(it->second.brush, -1);
    select(it->second.font, -1);
    // `counted` is read before erase, because the iterator is invalid after erase.
    bool counted = it->second.type != Dc::Memory;
    g.dcs.erase(it);
    if (counted) {
        --g.openDcs;
        // A quiet close still lowers openDcs. Only the host's counter is left unchanged.
        if (!quietly) qxwin::count("dc", -1);
    }
}

// The DC of a handle; a null, unknown or released one is misuse.
Dc* dcOf(HDC hdc, const char* fn) {
    // Every attribute and drawing call goes through this lookup, so a DC already closed by
    // EndPaint, ReleaseDC or QxDeleteMemoryDC is reported instead of used.
    auto it = gdi().dcs.find(key(hdc));
    if (it != gdi().dcs.end()) return &it->second;
    reportMisuse(fn, "unknown or released DC");
    return nullptr;
}

// Gives null once the DC's window is gone. LineTo, Rectangle and FillRect then still answer
// success without drawing. SetPixel and GetPixel answer CLR_INVALID.
QxSurface* surfaceOf(Dc& dc) {
    if (dc.type == Dc::Memory) return &dc.own;
    HWND__* w = qxwin::live(dc.window);
    return w ? &w->surface : nullptr;
}

// Where a DC may draw: its surface, cut to the update rectangle for a paint DC.
RECT drawable(const Dc& dc, const QxSurface& s) {
    // Takes the intersection of the surface and the clip. A paint DC opened with no invalid region
    // has an empty clip, so right <= left and no pixel is drawable.
    RECT r{0, 0, s.width, s.height};
    if (dc.clipped) {
        r.left = std::max(r.left, dc.clip.left);
        r.top = std::max(r.top, dc.clip.top);
        r.right = std::min(r.right, dc.clip.right);
        r.bottom = std::min(r.bottom, dc.clip.bottom);
    }
    return r;
}

// Right and bottom are excluded, which matches RECT's half-open convention.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Clamping to `area` keeps every write inside px. An inverted or empty rectangle just makes the
// loops run zero times. The colour is converted to the surface format once, before the loops.
void fill(QxSurface& s, const RECT& area, int left, int top, int right, int bottom, COLORREF c) {
    left = std::max<int>(left, area.left);
    top = std::max<int>(top, area.top);
    right = std::min<int>(right, area.right);
    bottom = std::min<int>(bottom, area.bottom);
    std::uint32_t p = toXrgb(c);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) s.px[size_t(y) * s.width + x] = p;
}

// A pen's dot: one pixel, or a square of the pen's width around the point.
void dot(QxSurface& s, const RECT& area, const Obj& pen, int x, int y) {
    // Centres the square on the point. With width 3 it covers x-1 .. x+1. With width 4 it covers
    // x-1 .. x+2, so the extra pixel falls to the right and below.
    int w = std::max(pen.width, 1);
    fill(s, area, x - (w - 1) / 2, y - (w - 1) / 2, x - (w - 1) / 2 + w, y - (w - 1) / 2 + w, pen.color);
}

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point.
void line(QxSurface& s, const RECT& area, const Obj& pen, int x0, int y0, int x1, int y1) {
    // The loop stops on reaching (x1, y1) before drawing it. Tracing (0,0) to (3,1) draws (0,0),
    // (1,0) and (2,1), and the next LineTo then starts at (3,1).
    if (pen.style == PS_NULL) return;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // `err` tracks the combined error. Comparing e2 against dy and against dx decides whether x, y
    // or both step, so a diagonal move takes one iteration.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        dot(s, area, pen, x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// ---- text ------------------------------------------------------------------------
// Stock fonts as Windows sizes them at 96 dpi: DEFAULT_GUI_FONT is 8-point
// MS Shell Dlg (11-pixel em, cell 13 pixels: ascent 11, descent 2); the
// system font is bold with a 16-pixel cell. DejaVu stands in for the faces.
struct FontSpec {
    const char* family;
    double size;
    bool bold;
    // These are fixed pixel metrics, not cairo's measured ones. A line is ascent + descent pixels
    // tall, and its baseline sits ascent pixels below the line's top.
    int ascent, descent;
};

// DEFAULT_GUI_FONT and ANSI_VAR_FONT give 13-pixel lines and the fixed fonts give 15-pixel lines.
// SYSTEM_FONT, and any index not listed, falls through to the bold 16-pixel cell.
FontSpec fontSpec(int stockIndex) {
    switch (stockIndex) {
        case DEFAULT_GUI_FONT:
        case ANSI_VAR_FONT: return {"DejaVu Sans", 11, false, 11, 2};
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: return {"DejaVu Sans Mono", 12, false, 12, 3};
        default: return {"DejaVu Sans", 13, true, 13, 3};
    }
}

// The measuring context and each drawing context get the same face, size and options, so the
// widths used for wrapping and alignment come from the settings the glyphs are drawn with.
void useFont(cairo_t* cr, const FontSpec& f) {
    cairo_select_font_face(cr, f.family, CAIRO_FONT_SLANT_NORMAL,
                           f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, f.size);
    // cairo_set_font_options copies the options, so the options object can be destroyed straight
    // away.
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

// A context for measuring text without a surface to draw on, made at the
// first text and kept for the process. Every text goes through it first, so
// its end at exit is after the last text: it then also gives back the font
// caches that cairo and fontconfig filled, which they would otherwise keep
// until the process is gone (and a leak check at exit would report).
struct Measurer {
    // Members are initialised in declaration order, so the 1 x 1 surface exists before the context
    // made on it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Measurer() = default;
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;
    // The context and surface are destroyed before cairo's static data is reset, and fontconfig is
    // finalised last.
    ~Measurer() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_debug_reset_static_data();
        FcFini();
    }
};

// The static is built at the first call, so it is destroyed at exit after any object built before
// it.
cairo_t* measurer() {
    static Measurer m;
    return m.cr;
}

// Returns the advance width rounded to whole pixels (6.4 gives 6, 6.5 gives 7). Empty text answers
// 0 without calling cairo.
int advance(cairo_t* cr, const std::u16string& text) {
    if (text.empty()) return 0;
    cairo_text_extents_t e;
    cairo_text_extents(cr, QxToUtf8(text).c_str(), &e);
    return static_cast<int>(std::lround(e.x_advance));
}

struct TextLine {
    std::u16string text;
    // Runs parallel to `text`: the two always have the same length.
    std::vector<bool> underlined;  // per character: the one after a prefix '&'
};

// '&' underlines the next character and "&&" is a plain '&', unless DT_NOPREFIX.
TextLine applyPrefixes(const std::u16string& raw, UINT format) {
    // "a&&b" gives "a&b" with nothing marked. "&File" gives "File" with F marked. A '&' at the
    // very end is dropped.
    TextLine out;
    for (size_t i = 0; i < raw.size(); ++i) {
        char16_t c = raw[i];
        bool mark = false;
        if (c == u'&' && !(format & DT_NOPREFIX)) {
            if (++i >= raw.size()) break;
            c = raw[i];
            // DT_HIDEPREFIX still removes the '&' but leaves the character unmarked.
            mark = c != u'&' && !(format & DT_HIDEPREFIX);
        }
        if (c == u'\t' && (format & DT_EXPANDTABS)) {
            do {
                out.text.push_back(u' ');
                out.underlined.push_back(false);
            } while (out.text.size() % 8);
            continue;
        }
        out.text.push_back(c);
        out.underlined.push_back(mark);
    }
    return out;
}

// Copies characters [from, to) together with their underline flags. Callers keep from <= to <=
// size.
TextLine part(const TextLine& l, size_t from, size_t to) {
    TextLine p;
    p.text = l.text.substr(from, to - from);
    p.underlined.assign(l.underlined.begin() + from, l.underlined.begin() + to);
    return p;
}

// Greedy word wrapping: a line takes words while they fit; a word wider than
// the rectangle stands alone and is clipped. Spaces at a break are dropped.
void wrap(cairo_t* cr, const TextLine& l, int width, std::vector<TextLine>* out) {
    const std::u16string& s = l.text;
    size_t pos = 0;
    do {
        size_t end = pos;
        // Each step takes a candidate made of the leading spaces plus one word. It then measures
        // the text from the line's start to the candidate's end, with trailing spaces excluded.
        for (size_t i = pos; i < s.size();) {
            size_t j = i;
            while (j < s.size() && s[j] == u' ') ++j;
            while (j < s.size() && s[j] != u' ') ++j;
            size_t trimmed = j;
            while (trimmed > pos && s[trimmed - 1] == u' ') --trimmed;
            // The first word is always taken (end == pos), however wide it is. With width 50,
            // words of 15 pixels and spaces of 4, "aa bb" measures 34 and fits, "aa bb cc"
            // measures 53, so "cc" starts the next line.
            if (end != pos && advance(cr, s.substr(pos, trimmed - pos)) > width) break;
            end = j;
            i = j;
        }
        // `end` can include trailing spaces, for example in "ab   ", where the last step takes
        // only spaces. The line's own text drops them.
        size_t trimmed = end;
        while (trimmed > pos && s[trimmed - 1] == u' ') --trimmed;
        out->push_back(part(l, pos, trimmed));
        pos = end;
        while (pos < s.size() && s[pos] == u' ') ++pos;
    } while (pos < s.size());
}

std::vector<TextLine> layoutLines(cairo_t* cr, const std::u16string& text, UINT format, int width) {
    std::vector<TextLine> lines;
    // Starting with one empty paragraph means empty text still lays out as one line, and that line
    // counts in the height drawText returns.
    std::vector<std::u16string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if ((c == u'\r' || c == u'\n') && !(format & DT_SINGLELINE)) {
            // CR LF counts as a single break, so "a\r\nb" gives the two paragraphs "a" and "b"
            // rather than three.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(c == u'\r' || c == u'\n' ? u' ' : c);
        }
    }
    for (const auto& p : paragraphs) {
        TextLine l = applyPrefixes(p, format);
        // Wrapping needs DT_WORDBREAK without DT_SINGLELINE. Otherwise each paragraph stays one
        // line, however long it is.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            wrap(cr, l, width, &lines);
        else
            lines.push_back(l);
    }
    return lines;
}

// The call is logged with the DC's current colours and mode as soon as the DC and rectangle are
// known. This happens even for DT_CALCRECT or when nothing ends up drawn.
int drawText(HDC hdc, const std::u16string& text, LPRECT rect, UINT format, const char* fn) {
    Dc* dc = dcOf(hdc, fn);
    if (!dc || !rect) return 0;
    const Obj* fontObj = objectOf(dc->font);
    // A font handle with no record falls back to the system font's metrics.
    const int fontIndex = fontObj ? fontObj->stock : SYSTEM_FONT;
    gdi().textLog.push_back(
        QxDrawTextCall{dc->window, text, *rect, format, fontIndex, dc->bk, dc->bkMode, dc->text});

    const FontSpec f = fontSpec(fontIndex);
    // With DEFAULT_GUI_FONT a line is 11 + 2 = 13 pixels, so three lines total 39.
    const int lineHeight = f.ascent + f.descent;
    cairo_t* m = measurer();
    useFont(m, f);
    const RECT r = *rect;
    std::vector<TextLine> lines = layoutLines(m, text, format, r.right - r.left);
    std::vector<int> widths;
    int widest = 0;
    for (const auto& l : lines) {
        widths.push_back(advance(m, l.text));
        widest = std::max(widest, widths.back());
    }
    const int total = lineHeight * static_cast<int>(lines.size());
    int top = r.top;
    // Vertical alignment applies only to DT_SINGLELINE, and multi-line text always starts at the
    // top. For a rectangle from 0 to 20 with DT_VCENTER, top = (20 - 13) / 2 = 3.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = r.top + (r.bottom - r.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = r.bottom - lineHeight;
    }
    // DT_CALCRECT moves only the right and bottom edges, draws nothing, and returns the total
    // height without the vertical offset.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    QxSurface* s = surfaceOf(*dc);
    // With no surface, or a zero-sized one, the height is still returned so layout code keeps
    // working.
    if (!s || s->width == 0 || s->height == 0) return total;
    RECT area = drawable(*dc, *s);
    // Unless DT_NOCLIP is set, text is cut to its own rectangle as well as to the DC's drawable
    // area.
    if (!(format & DT_NOCLIP)) {
        area.left = std::max(area.left, r.left);
        area.top = std::max(area.top, r.top);
        area.right = std::min(area.right, r.right);
        area.bottom = std::min(area.bottom, r.bottom);
    }
    // The return value is the distance from the rectangle's top to the bottom of the last line. In
    // the DT_VCENTER example it is 3 + 13 = 16.
    if (area.right <= area.left || area.bottom <= area.top) return top - r.top + total;

    // cairo draws straight into the surface's pixel buffer. Its RGB24 format uses one 32-bit word
    // per pixel, so the row stride is width * 4 bytes.
    cairo_surface_t* cs = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s->px.data()),
                                                              CAIRO_FORMAT_RGB24, s->width, s->height,
                                                              s->width * 4);
    cairo_t* cr = cairo_create(cs);
    useFont(cr, f);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = top + lineHeight * static_cast<int>(i);
        int x = r.left;
        // With DT_CENTER on a rectangle from 0 to 100 and a 40-pixel line, x = 30. With DT_RIGHT,
        // x = 60.
        if (format & DT_CENTER)
            x = r.left + (r.right - r.left - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = r.right - widths[i];
        // Opaque text paints its character cells in the background colour.
        if (dc->bkMode == OPAQUE) {
            // cairo's rule for a buffer written outside it is to flush before the direct write and
            // mark the surface dirty after it, so the background cells and the glyphs do not get
            // out of step.
            cairo_surface_flush(cs);
            fill(*s, area, x, y, x + widths[i], y + lineHeight, dc->bk);
            cairo_surface_mark_dirty(cs);
        }
        cairo_set_source_rgb(cr, GetRValue(dc->text) / 255.0, GetGValue(dc->text) / 255.0,
                             GetBValue(dc->text) / 255.0);
        // cairo_move_to sets the baseline, which sits `ascent` pixels below the line's top.
        cairo_move_to(cr, x, y + f.ascent);
        cairo_show_text(cr, QxToUtf8(lines[i].text).c_str());
        for (size_t k = 0; k < lines[i].text.size(); ++k)
            if (lines[i].underlined[k]) {
                // The underline spans one character's advance, from the width of the first k
                // characters to the width of the first k + 1. It is a 1-pixel bar one pixel below
                // the baseline.
                int x0 = x + advance(m, lines[i].text.substr(0, k));
                int x1 = x + advance(m, lines[i].text.substr(0, k + 1));
                cairo_rectangle(cr, x0, y + f.ascent + 1, x1 - x0, 1);
                cairo_fill(cr);
            }
    }
    // The cairo objects are released before returning. The pixels stay owned by the QxSurface.
    cairo_destroy(cr);
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);
    return top - r.top + total;
}

}  // namespace

// ---- shared with QxWindows.cpp -------------------------------------------------------
void qxwin::forgetWindowDCs(HWND hwnd) {
    // Keys are collected first because closeDc erases from the map being walked. Memory DCs are
    // left alone, and the quiet close leaves the host's "dc" counter unchanged.
    std::vector<std::uintptr_t> gone;
    for (const auto& d : gdi().dcs)
        if (d.second.type != Dc::Memory && d.second.window == hwnd) gone.push_back(d.first);
    for (auto k : gone) closeDc(k, true);
}

// Empties the log that QxDrawTextLog returns.
void qxwin::clearTextLog() { gdi().textLog.clear(); }

// ---- painting and device contexts ---------------------------------------------------------
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    // Takes the update rectangle only if the window is invalid, then validates the window before
    // opening the DC. A second BeginPaint with no new invalidation therefore gets an empty clip
    // and draws nothing.
    HWND__* w = qxwin::live(hwnd);
    if (!w || !paint) return nullptr;
    const RECT update = w->invalid ? w->update : RECT{0, 0, 0, 0};
    const bool erase = w->invalid && w->eraseNeeded;
    w->invalid = false;
    w->eraseNeeded = false;
    w->update = RECT{0, 0, 0, 0};
    Dc dc;
    dc.type = Dc::Paint;
    dc.window = hwnd;
    dc.clipped = true;
    dc.clip = update;
    // The DC exists before WM_ERASEBKGND is sent, so the window procedure can erase with it
    // through wParam.
    HDC hdc = openDc(std::move(dc));
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    paint->rcPaint = update;
    // Nonzero fErase: the window's procedure did not erase the background.
    if (erase) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    // The handle must be a paint DC of this same window. Otherwise misuse is reported and the DC
    // stays open.
    auto it = paint ? gdi().dcs.find(key(paint->hdc)) : gdi().dcs.end();
    if (it == gdi().dcs.end() || it->second.type != Dc::Paint || it->second.window != hwnd)
        reportMisuse("EndPaint", "no matching BeginPaint");
    else
        closeDc(it->first, false);
    return TRUE;  // Windows' EndPaint always answers nonzero
}

// A window DC draws over the whole surface, with no clip.
HDC GetDC(HWND hwnd) {
    if (!qxwin::live(hwnd)) return nullptr;  // the screen's DC is not offered
    Dc dc;
    dc.type = Dc::Window;
    dc.window = hwnd;
    return openDc(std::move(dc));
}

// A paint DC, a memory DC or another window's DC is reported as misuse and stays open, and the
// call answers 0. A successful release answers 1.
int ReleaseDC(HWND hwnd, HDC hdc) {
    auto it = gdi().dcs.find(key(hdc));
    if (it == gdi().dcs.end() || it->second.type != Dc::Window) {
        reportMisuse("ReleaseDC", "not an open DC from GetDC");
        return 0;
    }
    if (it->second.window != hwnd) {
        reportMisuse("ReleaseDC", "DC of another window");
        return 0;
    }
    closeDc(it->first, false);
    return 1;
}

// ---- GDI objects ----------------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color) {
    // Styles outside PS_SOLID .. PS_INSIDEFRAME give null and create nothing. A width of 0 or less
    // becomes 1.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    Obj o{Kind::Pen};
    o.style = style;
    o.width = std::max(width, 1);
    // Masking keeps only the low 24 bits of the COLORREF, so anything in its top byte never
    // reaches the pixels.
    o.color = color & 0xFFFFFF;
    return static_cast<HPEN>(makeObject(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Obj o{Kind::Brush};
    o.style = kBrushSolid;
    o.color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(makeObject(o));
}

// Stock handles come back the same on every call and never count as created objects.
HGDIOBJ GetStockObject(int index) { return stock(index); }

// A null object answers null without a report. The new object's count is raised before the
// previous one's is lowered, so selecting the object already in the slot nets zero. The previous
// handle is returned for the caller to restore.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    Dc* dc = dcOf(hdc, "SelectObject");
    if (!dc) return nullptr;
    Obj* o = objectOf(obj);
    if (!o) {
        if (obj) reportMisuse("SelectObject", "unknown or deleted object");
        return nullptr;
    }
    HGDIOBJ* slot = o->kind == Kind::Pen ? &dc->pen : o->kind == Kind::Brush ? &dc->brush : &dc->font;
    HGDIOBJ previous = *slot;
    *slot = obj;
    select(obj, 1);
    select(previous, -1);
    return previous;
}

// A null handle answers FALSE without a report. A stock handle answers TRUE and stays. After an
// erase, every later use of the handle is reported as unknown.
BOOL DeleteObject(HGDIOBJ obj) {
    Obj* o = objectOf(obj);
    if (!o) {
        if (obj) reportMisuse("DeleteObject", "unknown or deleted object");
        return FALSE;
    }
    if (o->stock >= 0) return TRUE;
    if (o->selected > 0) {
        reportMisuse("DeleteObject", "object still selected into a DC");
        return FALSE;
    }
    gdi().objects.erase(key(obj));
    --gdi().created;
    qxwin::count("gdi", -1);
    return TRUE;
}

// Answers the previous colour, or CLR_INVALID for an unknown DC.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    Dc* dc = dcOf(hdc, "SetBkColor");
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bk;
    dc->bk = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    Dc* dc = dcOf(hdc, "GetBkColor");
    return dc ? dc->bk : CLR_INVALID;
}

// Only OPAQUE and TRANSPARENT are accepted. Any other mode answers 0 and leaves the DC unchanged.
int SetBkMode(HDC hdc, int mode) {
    Dc* dc = dcOf(hdc, "SetBkMode");
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    Dc* dc = dcOf(hdc, "GetBkMode");
    return dc ? dc->bkMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    Dc* dc = dcOf(hdc, "SetTextColor");
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->text;
    dc->text = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    Dc* dc = dcOf(hdc, "GetTextColor");
    return dc ? dc->text : CLR_INVALID;
}

// ---- drawing --------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    // Only moves the current position, which LineTo draws from.
    Dc* dc = dcOf(hdc, "MoveToEx");
    if (!dc) return FALSE;
    if (previous) *previous = dc->pos;
    dc->pos = POINT{x, y};
    return TRUE;
}

// The current position moves to (x, y) even when nothing could be drawn, so the next LineTo
// continues from there.
BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = dcOf(hdc, "LineTo");
    if (!dc) return FALSE;
    const Obj* pen = objectOf(dc->pen);
    QxSurface* s = surfaceOf(*dc);
    if (pen && s) line(*s, drawable(*dc, *s), *pen, dc->pos.x, dc->pos.y, x, y);
    dc->pos = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = dcOf(hdc, "Rectangle");
    if (!dc) return FALSE;
    // Corners are normalised, so the rectangle (4, 3, 0, 0) draws like (0, 0, 4, 3).
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    QxSurface* s = surfaceOf(*dc);
    const Obj* pen = objectOf(dc->pen);
    const Obj* brush = objectOf(dc->brush);
    // A missing surface or pen or brush record answers TRUE and draws nothing.
    if (!s || !pen || !brush) return TRUE;
    const RECT area = drawable(*dc, *s);
    const bool outlined = pen->style != PS_NULL;
    // With a pen the outline takes the outer ring of [left, right) x [top, bottom);
    // without one the fill loses a pixel on the right and at the bottom.
    if (brush->style != kBrushNull) {
        if (outlined)
            fill(*s, area, left + 1, top + 1, right - 1, bottom - 1, brush->color);
        else
            fill(*s, area, left, top, right - 1, bottom - 1, brush->color);
    }
    if (outlined && right - left >= 1 && bottom - top >= 1) {
        // Each line leaves out its end point, which is the next line's start, so the four corners
        // close without overlap.
        line(*s, area, *pen, left, top, right - 1, top);
        line(*s, area, *pen, right - 1, top, right - 1, bottom - 1);
        line(*s, area, *pen, right - 1, bottom - 1, left, bottom - 1);
        line(*s, area, *pen, left, bottom - 1, left, top);
        // When a side is one pixel long, some of the four lines have zero length and draw nothing.
        // A 1 x 1 rectangle gets its only pixel from this dot.
        if (right - left == 1 || bottom - top == 1) dot(*s, area, *pen, right - 1, bottom - 1);
    }
    return TRUE;
}

// Fills with the given brush, not the DC's own brush. A handle that is not a brush answers 0, and
// a null-style brush answers 1 without drawing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = dcOf(hdc, "FillRect");
    const Obj* b = objectOf(brush);
    if (!dc || !rect || !b || b->kind != Kind::Brush) return 0;
    QxSurface* s = surfaceOf(*dc);
    if (s && b->style != kBrushNull)
        fill(*s, drawable(*dc, *s), rect->left, rect->top, rect->right, rect->bottom, b->color);
    return 1;
}

// A pixel outside the drawable area, a paint DC's clip included, answers CLR_INVALID. Otherwise
// the call answers the colour exactly as written, masked to 24 bits.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* dc = dcOf(hdc, "SetPixel");
    QxSurface* s = dc ? surfaceOf(*dc) : nullptr;
    if (!s || !inside(drawable(*dc, *s), x, y)) return CLR_INVALID;
    s->px[size_t(y) * s->width + x] = toXrgb(color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = dcOf(hdc, "GetPixel");
    QxSurface* s = dc ? surfaceOf(*dc) : nullptr;
    if (!s || !inside(drawable(*dc, *s), x, y)) return CLR_INVALID;
    return fromXrgb(s->px[size_t(y) * s->width + x]);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const VOID* bits, const BITMAPINFO* bmi, UINT colorUse) {
    Dc* dc = dcOf(hdc, "SetDIBitsToDevice");
    // Only uncompressed 24- or 32-bit DIBs with DIB_RGB_COLORS are accepted. Everything else
    // answers 0.
    if (!dc || !bits || !bmi || colorUse != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& bh = bmi->bmiHeader;
    const int bpp = bh.biBitCount;
    if (bh.biCompression != BI_RGB || (bpp != 24 && bpp != 32) || bh.biWidth <= 0 || bh.biHeight == 0) return 0;
    const bool bottomUp = bh.biHeight > 0;
    // Widening before negating keeps a negative biHeight exact even at its smallest value.
    const long long height = bottomUp ? bh.biHeight : -static_cast<long long>(bh.biHeight);
    if (startScan >= height) return 0;
    // The buffer holds scan lines startScan .. startScan + lines - 1; GDI
    // never reads past the bitmap's own height.
    const long long rows = std::min<long long>(lines, height - startScan);
    // Rows are padded to whole 32-bit words. Width 3 at 24 bpp is 72 bits, which rounds up to 3
    // words, so each row takes 12 bytes and 9 of them are used.
    const size_t stride = ((size_t(bh.biWidth) * bpp + 31) / 32) * 4;
    const auto* src = static_cast<const std::uint8_t*>(bits);
    QxSurface* s = surfaceOf(*dc);
    if (!s) return static_cast<int>(rows);
    const RECT area = drawable(*dc, *s);
    const int bytes = bpp / 8;
    for (long long i = 0; i < static_cast<long long>(h); ++i) {
        const int dy = yDest + static_cast<int>(i);
        // Row i of the destination, counted from its top, is source row
        // ySrc + h - 1 - i counted from the bottom (bottom-up), or ySrc + i
        // counted from the top (top-down).
        long long fromBottom = bottomUp ? ySrc + static_cast<long long>(h) - 1 - i : height - 1 - (ySrc + i);
        long long scan = fromBottom - startScan;  // index into the buffer, bottom row first
        if (fromBottom < 0 || fromBottom >= height || scan < 0 || scan >= rows) continue;
        // A bottom-up buffer holds its bottom row first. A top-down buffer holds the same rows in
        // reverse order.
        long long storageRow = bottomUp ? scan : rows - 1 - scan;
        const std::uint8_t* row = src + size_t(storageRow) * stride;
        for (long long j = 0; j < static_cast<long long>(w); ++j) {
            const long long sx = xSrc + j;
            const int dx = xDest + static_cast<int>(j);
            if (sx < 0 || sx >= bh.biWidth || !inside(area, dx, dy)) continue;
            const std::uint8_t* p = row + size_t(sx) * bytes;  // blue, green, red (, alpha: ignored)
            // Source bytes are read in blue, green, red order, and the 32-bit alpha byte is
            // skipped.
            s->px[size_t(dy) * s->width + dx] = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
    }
    // The number of scan lines taken from the buffer is returned even when no surface existed or
    // every pixel fell outside the drawable area.
    return static_cast<int>(rows);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!text) return 0;
    // A negative count means the text runs to its terminating zero.
    std::u16string t = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
    return drawText(hdc, t, rect, format, "DrawTextW");
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    if (!text) return 0;
    std::u16string t;
    // Each byte is widened as its unsigned value, so bytes 0x80 to 0xFF become the code points of
    // the same number.
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i) t.push_back(char16_t(static_cast<unsigned char>(text[i])));
    return drawText(hdc, t, rect, format, "DrawTextA");
}

// ---- QxWindowsHost.h ------------------------------------------------------------------------
bool QxGetWindowSurface(HWND hwnd, QxSurfaceView* view) {
    HWND__* w = qxwin::live(hwnd);
    if (!w || !view) return false;
    *view = QxSurfaceView{w->surface.width, w->surface.height, w->surface.width, w->surface.px.data()};
    return true;
}

bool QxGetDCSurface(HDC hdc, QxSurfaceView* view) {
    // An unknown handle answers false without a misuse report. For a memory DC the view covers the
    // DC's own buffer.
    auto it = gdi().dcs.find(key(hdc));
    if (it == gdi().dcs.end() || !view) return false;
    QxSurface* s = surfaceOf(it->second);
    if (!s) return false;
    *view = QxSurfaceView{s->width, s->height, s->width, s->px.data()};
    return true;
}

HDC QxCreateMemoryDC(int width, int height) {
    Dc dc;
    dc.type = Dc::Memory;
    // The buffer is sized here, and like any DC it starts with the stock pen, brush and font
    // selected.
    dc.own.resize(width, height);
    return openDc(std::move(dc));
}

void QxDeleteMemoryDC(HDC hdc) {
    auto it = gdi().dcs.find(key(hdc));
    // Handles that are not open memory DCs are ignored without a report.
    if (it != gdi().dcs.end() && it->second.type == Dc::Memory) closeDc(it->first, false);
}

// Returns the live log itself, which grows with every DrawText call until clearTextLog empties it.
std::vector<QxDrawTextCall>& QxDrawTextLog() { return gdi().textLog; }

std::string QxToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A valid pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, which is written as the four bytes F0 9F 98 80. A lone surrogate
        // becomes U+FFFD (EF BF BD).
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;  // a lone surrogate
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// openDcs counts open window and paint DCs. `created` counts live pens and brushes made by
// CreatePen and CreateSolidBrush.
int QxOpenDCCount() { return gdi().openDcs; }
int QxGdiObjectCount() { return gdi().created; }

#endif  // _WIN32
