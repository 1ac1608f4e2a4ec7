// The panel's drawing primitives: a colour in bitmap byte order, an in-memory
// device-independent bitmap of 24 or 32 bits, and the rectangle of one push
// button or check box that draws its own 3D border.
#pragma once

#include <cstddef>

#include "../win/QxWindows.h"

// A pixel as a Windows bitmap stores it.
struct ZS_COLOR {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char alpha;  // 255 opaque, 0 transparent; 32-bit bitmaps only
};

// One widget of the panel. A plain value: the panel keeps them in a vector.
class ZC_Button {
public:
    enum EButtonType { EBT_PUSH = 1, EBT_CHECKBOX = 2 };

    ZC_Button();
    ~ZC_Button();

    int SetDimentions(int x, int y, int w, int h);  // 0
    void SetType(EButtonType t) { type = t; }
    EButtonType GetType() const { return type; }
    void SetState(int s) { state = s; }
    int GetState() const { return state; }  // check box: 0 unchecked
    void SetFuncID(int id) { funcID = id; }
    int GetFuncID() const { return funcID; }
    int GetX() const { return x; }
    int GetY() const { return y; }
    int GetW() const { return w; }
    int GetH() const { return h; }
    void SetToolTip(const WCHAR* text) { tooltip = text; }
    const WCHAR* GetToolTip() const { return tooltip; }
    void SetBlueBorder(bool on) { blueBorder = on; }
    bool GetBlueBorder() const { return blueBorder; }

    // Left and top edges inside, right and bottom edges outside.
    bool IsUnderCursor(int px, int py) const;
    // The 3D border: `light` on the left and top, `dark` on the right and bottom.
    int DrawBorder(HDC hdc, COLORREF light, COLORREF dark) const;
    // Raised: white and grey, or all blue while highlighted.
    int DrawBorder(HDC hdc) const;
    // Sunken: grey and white, highlight or not.
    int DrawClicked(HDC hdc) const;

private:
    int x, y;  // top-left corner in client pixels
    int w, h;
    EButtonType type;  // 0 until set: neither kind
    int state;
    int funcID;
    const WCHAR* tooltip;  // constant text of the button table, not owned
    bool blueBorder;       // pointer over a check box that affects this button
};

// The largest picture side the panel loads: its pictures are 32 x 32 and
// 16 x 16, and nothing larger could show in a button.
constexpr int kMaxPictureSide = 256;

// Whether `length` bytes at `file` hold a whole BMP image that LoadFromBuff
// takes: "BM", an info header of exactly the 40 bytes the loader copies,
// width and height from 1 to kMaxPictureSide (bottom-up), one plane, 24 or
// 32 bits, no compression, and every row of pixels inside the buffer.
bool ZF_IsCompleteBmp(const unsigned char* file, size_t length);

// A bottom-up bitmap of 24 or 32 bits that owns its pixels. Coordinates that
// the methods take count from the top-left corner. Not copyable.
class ZC_DIB {
public:
    ZC_DIB();
    ZC_DIB(int width, int height, int bitCount);
    ~ZC_DIB();
    ZC_DIB(const ZC_DIB&) = delete;
    ZC_DIB& operator=(const ZC_DIB&) = delete;

    // New, uninitialised pixels; none for a bit count other than 24 or 32.
    void Make(int width, int height, int bitCount);
    // Loads a BMP file image; the caller hands a whole image (ZF_IsCompleteBmp).
    // A side above kMaxPictureSide loads no pixels, whatever the caller
    // checked. Answers 1.
    int LoadFromBuff(unsigned char* file);

    int FillAll(const ZS_COLOR* c);  // 0; 1 without pixels
    // 0, or 1 no pixels, 2 x >= width, 3 y >= height, 4 x < 0, 5 y < 0, 6 w = 0, 7 h = 0.
    // A negative w or h means the full width or height.
    int FillReg(const ZS_COLOR* c, int x, int y, int w, int h);
    // Copies a rectangle of src here, clipped to both bitmaps; a negative w or
    // h means src's full width or height. 0, or 1 no pixels here, 2 none in
    // src, 3 dstX < 0, 4 dstY < 0, 5 dstX >= width, 6 dstY >= height, 7 srcX < 0,
    // 8 srcY < 0, 9 srcX >= src width, 10 srcY >= src height, 11 w = 0, 12 h = 0.
    // Raw: the bytes as they are (alpha too when both have 32 bits).
    int CopyRegRaw(int dstX, int dstY, ZC_DIB* src, int srcX, int srcY, int w, int h);
    // Blended by a 32-bit source's alpha; this bitmap's alpha is kept.
    int CopyReg(int dstX, int dstY, ZC_DIB* src, int srcX, int srcY, int w, int h);
    // A rectangle to the device context; a negative w or h runs to the edge.
    int Draw(HDC hdc, int dstX, int dstY, int srcX, int srcY, int w, int h) const;

    int GetW() const;  // 0 without pixels
    int GetH() const;

private:
    int Stride() const;  // bytes per stored row
    int BytesPerPixel() const;
    unsigned char* At(int x, int y) const;  // pixel (x, y) counted from the top
    int CheckCopy(int dstX, int dstY, const ZC_DIB* src, int srcX, int srcY, int w, int h) const;
    void Free();

    BITMAPFILEHEADER fileHeader;  // of the last image loaded; its pixel offset only
    BITMAPINFOHEADER infoHeader;  // handed to GDI as the bitmap information
    unsigned char* pixels;        // C allocator; null while empty
};
