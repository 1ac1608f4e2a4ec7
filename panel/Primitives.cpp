/*
 * Draws the panel's widgets and bitmaps. ZC_Button keeps a rectangle, type, state, function id and
 * tooltip, hit-tests the pointer and paints a raised, sunken or blue one-pixel border straight to
 * a device context. ZC_DIB owns a bottom-up 24- or 32-bit pixel block with its BMP headers, made
 * blank by Make or filled from a file image by LoadFromBuff. LoadFromBuff expects an image that
 * ZF_IsCompleteBmp has accepted. FillReg, CopyRegRaw and CopyReg edit the pixels in memory,
 * clipping each region, and Draw sends the result to a device context.
 */
#include "Primitives.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kBlue = 0xFF0000;  // COLORREF is 0x00BBGGRR

// Little-endian fields of a BMP file image, read without alignment.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::int32_t S32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Bytes of one stored row: 24-bit rows are padded to a multiple of 4.
std::int64_t RowBytes(std::int64_t width, int bitCount) {
    // Example: width 5 at 24 bits takes 15 pixel bytes plus 5 % 4 = 1 of padding, 16 in all; width
    // 200 takes 600. Since 3 * width is congruent to -width modulo 4, width % 4 is exactly the
    // padding.
    return bitCount == 24 ? 3 * width + width % 4 : 4 * width;
}

// Sizes of the file header and the info header as stored in a file; the pixel offset sits at byte
// 10 of the first.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

}  // namespace

// ---- ZC_Button ---------------------------------------------------------------

ZC_Button::ZC_Button()
    : x(0), y(0), w(10), h(10), type(EButtonType(0)), state(0), funcID(0), tooltip(nullptr),
      blueBorder(false) {}

ZC_Button::~ZC_Button() {}

int ZC_Button::SetDimentions(int nx, int ny, int nw, int nh) {
    x = nx;
    y = ny;
    w = nw;
    h = nh;
    return 0;
}

// Half-open: a 10-wide button at x 5 takes points 5 to 14, so two buttons sharing an edge never
// both match.
bool ZC_Button::IsUnderCursor(int px, int py) const {
    return x <= px && px < x + w && y <= py && py < y + h;
}

int ZC_Button::DrawBorder(HDC hdc, COLORREF light, COLORREF dark) const {
    // GDI leaves out each line's end point: light covers the left column and
    // the top row, dark the right column and the whole bottom row.
    HPEN lightPen = CreatePen(PS_SOLID, 1, light);
    HPEN darkPen = CreatePen(PS_SOLID, 1, dark);
    HGDIOBJ old = SelectObject(hdc, lightPen);
    MoveToEx(hdc, x, y + h - 2, nullptr);
    LineTo(hdc, x, y);
    LineTo(hdc, x + w - 1, y);
    SelectObject(hdc, darkPen);
    MoveToEx(hdc, x + w - 1, y, nullptr);
    LineTo(hdc, x + w - 1, y + h - 1);
    LineTo(hdc, x - 1, y + h - 1);
    SelectObject(hdc, old);
    DeleteObject(lightPen);
    DeleteObject(darkPen);
    return 0;
}

// Blue on both sides while highlighted; otherwise white over grey, which reads as raised.
int ZC_Button::DrawBorder(HDC hdc) const {
    return blueBorder ? DrawBorder(hdc, kBlue, kBlue) : DrawBorder(hdc, kWhite, kGrey);
}

// The raised colours swapped, so the button looks pressed in.
int ZC_Button::DrawClicked(HDC hdc) const { return DrawBorder(hdc, kGrey, kWhite); }

// ---- BMP images --------------------------------------------------------------

bool ZF_IsCompleteBmp(const unsigned char* file, size_t length) {
    // Both headers must be present before any field is read, so this 54-byte minimum guards every
    // offset below.
    if (!file || length < kFileHeaderSize + kInfoHeaderSize) return false;
    if (file[0] != 'B' || file[1] != 'M') return false;
    const unsigned char* info = file + kFileHeaderSize;
    const std::int64_t offset = S32(file + 10);
    const std::uint32_t infoSize = U32(info);
    const std::int64_t width = S32(info + 4);
    const std::int64_t height = S32(info + 8);
    const int planes = U16(info + 12);
    const int bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    // A longer header would travel with the copy that claims it and has only
    // 40 bytes of it.
    if (infoSize != kInfoHeaderSize || planes != 1) return false;
    // A negative height would mark a top-down image, which At's bottom-up row order does not
    // handle, so only positive sizes pass.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if ((bitCount != 24 && bitCount != 32) || compression != BI_RGB) return false;
    if (offset < std::int64_t(kFileHeaderSize + infoSize)) return false;
    // In 64 bits: both factors fit in 32, so the product cannot overflow.
    const std::int64_t pixelBytes = RowBytes(width, bitCount) * height;
    // Example: a 16 by 16 32-bit picture at offset 54 needs 54 + 64 * 16 = 1078 bytes in the
    // buffer.
    return offset + pixelBytes <= std::int64_t(length);
}

// ---- ZC_DIB ------------------------------------------------------------------

ZC_DIB::ZC_DIB() : fileHeader(), infoHeader(), pixels(nullptr) {}

ZC_DIB::ZC_DIB(int width, int height, int bitCount) : ZC_DIB() { Make(width, height, bitCount); }

ZC_DIB::~ZC_DIB() { Free(); }

void ZC_DIB::Free() {
    std::free(pixels);
    pixels = nullptr;
}

int ZC_DIB::BytesPerPixel() const { return infoHeader.biBitCount == 32 ? 4 : 3; }

int ZC_DIB::Stride() const {
    return static_cast<int>(RowBytes(infoHeader.biWidth, infoHeader.biBitCount));
}

unsigned char* ZC_DIB::At(int px, int py) const {
    // Rows are stored bottom-up, so row 0 of the picture is the last stored row. No bounds are
    // checked here; callers clip first.
    const int storedRow = infoHeader.biHeight - 1 - py;
    return pixels + size_t(storedRow) * size_t(Stride()) + size_t(px) * size_t(BytesPerPixel());
}

// A bitmap without pixels reports size 0 even though its header keeps the size asked for, so
// callers that centre it place nothing.
int ZC_DIB::GetW() const { return pixels ? infoHeader.biWidth : 0; }
int ZC_DIB::GetH() const { return pixels ? infoHeader.biHeight : 0; }

void ZC_DIB::Make(int width, int height, int bitCount) {
    Free();
    infoHeader = BITMAPINFOHEADER{};
    infoHeader.biSize = sizeof(BITMAPINFOHEADER);
    infoHeader.biWidth = width;
    infoHeader.biHeight = height;
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = static_cast<WORD>(bitCount);
    infoHeader.biCompression = BI_RGB;
    infoHeader.biSizeImage = 0;
    infoHeader.biXPelsPerMeter = 1;
    infoHeader.biYPelsPerMeter = 1;
    infoHeader.biClrUsed = 0;
    infoHeader.biClrImportant = 0;
    // The headers are filled even for a refused size, which leaves a bitmap with no pixels whose
    // size reads as 0. Example: 200 by 200 at 24 bits gives a 600-byte stride and 120000 bytes.
    if ((bitCount != 24 && bitCount != 32) || width <= 0 || height <= 0) return;
    // A failed allocation leaves the bitmap empty.
    pixels = static_cast<unsigned char*>(std::malloc(size_t(height) * size_t(Stride())));
}

// Reads the headers and then the pixel block at bfOffBits without knowing the buffer's length, so
// the caller must have checked the image whole.
int ZC_DIB::LoadFromBuff(unsigned char* file) {
    Free();
    std::memcpy(&fileHeader, file, kFileHeaderSize);
    std::memcpy(&infoHeader, file + kFileHeaderSize, kInfoHeaderSize);
    const int bitCount = infoHeader.biBitCount;
    // Sizes that no image of ours has (compressed, top-down, empty) leave the
    // bitmap without pixels rather than reading a wrong amount.
    if ((bitCount != 24 && bitCount != 32) || infoHeader.biCompression != BI_RGB ||
        infoHeader.biWidth <= 0 || infoHeader.biHeight <= 0 ||
        infoHeader.biWidth > kMaxPictureSide || infoHeader.biHeight > kMaxPictureSide)
        return 1;
    infoHeader.biSize = kInfoHeaderSize;  // all the copy holds
    const size_t bytes = size_t(infoHeader.biHeight) * size_t(Stride());
    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels) std::memcpy(pixels, file + static_cast<std::int32_t>(fileHeader.bfOffBits), bytes);
    return 1;
}

// Pixels come only with a size above zero, so the whole bitmap is a region
// FillReg accepts.
int ZC_DIB::FillAll(const ZS_COLOR* c) { return pixels ? FillReg(c, 0, 0, -1, -1) : 1; }

int ZC_DIB::FillReg(const ZS_COLOR* c, int x, int y, int w, int h) {
    if (!pixels) return 1;
    const int width = infoHeader.biWidth, height = infoHeader.biHeight;
    // Codes 1 to 7 tell which check refused the region. A return of 0 means the region was filled,
    // or that nothing was filled at another bit depth.
    if (x >= width) return 2;
    if (y >= height) return 3;
    if (x < 0) return 4;
    if (y < 0) return 5;
    if (w == 0) return 6;
    if (h == 0) return 7;
    const int bitCount = infoHeader.biBitCount;
    if (bitCount != 24 && bitCount != 32) return 0;
    // A negative or overlong size runs to the bitmap's edge: x 190 with w -1 on a 200-wide bitmap
    // fills 10 columns.
    if (w < 0 || w > width - x) w = width - x;
    if (h < 0 || h > height - y) h = height - y;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            unsigned char* p = At(col, row);
            p[0] = c->blue;
            p[1] = c->green;
            p[2] = c->red;
            if (bitCount == 32) p[3] = c->alpha;
        }
    return 0;
}

int ZC_DIB::CheckCopy(int dstX, int dstY, const ZC_DIB* src, int srcX, int srcY, int w,
                      int h) const {
    // Codes 1 to 12 name the first failed check. A negative w or h passes and means up to the
    // source's edge, which Clip then cuts.
    if (!pixels) return 1;
    if (!src || !src->pixels) return 2;
    if (dstX < 0) return 3;
    if (dstY < 0) return 4;
    if (dstX >= infoHeader.biWidth) return 5;
    if (dstY >= infoHeader.biHeight) return 6;
    if (srcX < 0) return 7;
    if (srcY < 0) return 8;
    if (srcX >= src->infoHeader.biWidth) return 9;
    if (srcY >= src->infoHeader.biHeight) return 10;
    if (w == 0) return 11;
    if (h == 0) return 12;
    return 0;
}

namespace {

// The copy rectangle cut to the source and then to the destination.
void Clip(int* w, int* h, int srcW, int srcH, int srcX, int srcY, int dstW, int dstH, int dstX,
          int dstY) {
    // Example: with a source 10 wide, srcX 3 and w -1 give 7; a destination 20 wide at dstX 15
    // then cuts it to 5.
    if (*w < 0 || *w > srcW - srcX) *w = srcW - srcX;
    if (*w > dstW - dstX) *w = dstW - dstX;
    if (*h < 0 || *h > srcH - srcY) *h = srcH - srcY;
    if (*h > dstH - dstY) *h = dstH - dstY;
}

}  // namespace

int ZC_DIB::CopyRegRaw(int dstX, int dstY, ZC_DIB* src, int srcX, int srcY, int w, int h) {
    if (int e = CheckCopy(dstX, dstY, src, srcX, srcY, w, h)) return e;
    const int bitCount = infoHeader.biBitCount;
    if (bitCount != 24 && bitCount != 32) return 0;
    Clip(&w, &h, src->infoHeader.biWidth, src->infoHeader.biHeight, srcX, srcY, infoHeader.biWidth,
         infoHeader.biHeight, dstX, dstY);
    // Alpha travels only when both bitmaps are 32-bit; from a 24-bit source the destination's
    // alpha byte is left as it was.
    const bool alpha = bitCount == 32 && src->infoHeader.biBitCount == 32;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const unsigned char* s = src->At(srcX + j, srcY + i);
            unsigned char* d = At(dstX + j, dstY + i);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (alpha) d[3] = s[3];
        }
    return 0;
}

int ZC_DIB::CopyReg(int dstX, int dstY, ZC_DIB* src, int srcX, int srcY, int w, int h) {
    if (int e = CheckCopy(dstX, dstY, src, srcX, srcY, w, h)) return e;
    const int bitCount = infoHeader.biBitCount;
    if (bitCount != 24 && bitCount != 32) return 0;
    Clip(&w, &h, src->infoHeader.biWidth, src->infoHeader.biHeight, srcX, srcY, infoHeader.biWidth,
         infoHeader.biHeight, dstX, dstY);
    // A 32-bit source is blended over the destination by its own alpha; the destination's alpha
    // byte is never written.
    const bool blend = src->infoHeader.biBitCount == 32;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const unsigned char* s = src->At(srcX + j, srcY + i);
            unsigned char* d = At(dstX + j, dstY + i);
            for (int k = 0; k < 3; ++k) {
                if (!blend) {
                    d[k] = s[k];
                    continue;
                }
                const int diff = (int(s[k]) - int(d[k])) * int(s[3]);
                // This computes d + (s - d) * a / 255 and truncates it: s 255 over d 0 at alpha
                // 128 gives 128, alpha 0 keeps d and alpha 255 gives s.
                d[k] = static_cast<unsigned char>(int(diff / 255.0 + d[k]));
            }
        }
    return 0;
}

int ZC_DIB::Draw(HDC hdc, int dstX, int dstY, int srcX, int srcY, int w, int h) const {
    if (!pixels) return 0;  // nothing to show; GDI would refuse the null bits anyway
    const int height = infoHeader.biHeight;
    // Negative w or h mean up to the right or bottom edge, counted from srcX or srcY.
    if (w < 0) w = infoHeader.biWidth - srcX;
    // GDI counts the source row from the bottom of a bottom-up bitmap.
    int fromBottom = 0;
    if (h < 0)
        h = height - srcY;
    else
        fromBottom = height - srcY - h;
    return SetDIBitsToDevice(hdc, dstX, dstY, DWORD(w), DWORD(h), srcX, fromBottom, 0, 0xFFFFFFFFu,
                             pixels, reinterpret_cast<const BITMAPINFO*>(&infoHeader),
                             DIB_RGB_COLORS);
}
