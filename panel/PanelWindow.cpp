#include "PanelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../mesh/Suites.h"
#include "../shell/ResourceRead.h"
#include "../shell/Shell.h"
#include "ButtonTable.h"
#include "Dispatcher.h"
#include "Primitives.h"

namespace {

// ---- the module's objects: built at load, in this order, and destroyed in
// the reverse order at unload ---------------------------------------------------

ZC_DIB gDibPanel(200, 200, 32);    // back buffer (24 bits once built): grey, overlay, marks
ZC_DIB gDibOverlay(200, 200, 32);  // pictures and check-box frames on transparent white
ZC_DIB gDibChecked;                // 7 x 7 tick
ZC_DIB gDibUnchecked;              // 7 x 7 white
std::vector<ZC_Button> gButtons;   // 37 push buttons in table order, then the two check boxes
std::vector<int> gColorAffectedBtns;    // blue while the pointer is over the colour box
std::vector<int> gOpacityAffectedBtns;  // blue while the pointer is over the opacity box
const WCHAR* const gDefaultTooltip = BtnsVersionGetTooltip();

int gCbColorIdx = 0;    // index of the colour check box in gButtons
int gCbOpacityIdx = 0;  // index of the opacity check box in gButtons
int gPanelW = 0;        // client size in pixels
int gPanelH = 0;
int gPressedBtn = -1;                   // push button the left button went down on; -1 none
const WCHAR* gShownTooltip = nullptr;   // text now in the tooltip area
int gTrackingMouse = 0;                 // 1 while a leave notification is requested
int gCursorX = 0, gCursorY = 0;         // pointer of the last mouse message

// Colours, in bitmap byte order {blue, green, red, alpha}.
const ZS_COLOR kBackground = {208, 208, 208, 255};
const ZS_COLOR kOverlayGround = {255, 255, 255, 0};
const ZS_COLOR kBoxFace = {255, 255, 255, 255};
const ZS_COLOR kBoxOuterLight = {255, 255, 255, 255};
const ZS_COLOR kBoxOuterDark = {128, 128, 128, 255};
const ZS_COLOR kBoxInnerLight = {212, 212, 212, 255};
const ZS_COLOR kBoxInnerDark = {64, 64, 64, 255};
const ZS_COLOR kMarkGround = {255, 255, 255, 255};
const ZS_COLOR kMarkTick = {0, 0, 0, 255};
constexpr COLORREF kTooltipColor = 0xE1FFFF;  // pale yellow

// Height of the tooltip area below the buttons, and its 3-pixel margin.
constexpr int kTooltipHeight = 150;
constexpr int kBoxSize = 15;
constexpr int kMarkSize = 7;

// Function ids whose buttons a check box affects: all eight for colour, the
// first seven for opacity (the one-cell mesh takes no node opacity).
const int kAffectedIds[] = {136, 137, 138, 139, 158, 149, 154, 141};
constexpr int kOpacityAffectedCount = 7;

// A size written back by the host is taken only within these bounds.
constexpr double kLargestPanelSide = 8192;

const char* const kWindowProperty = "TPNL";

bool IsPush(const ZC_Button& b) { return b.GetType() == ZC_Button::EBT_PUSH; }

bool ValidIndex(int k) { return k >= 0 && k < static_cast<int>(gButtons.size()); }

// The panel window from the host, or null.
HWND PanelWindow(ASErr* code) {
    HWND window = nullptr;
    *code = kCantHappenErr;
    if (!g || !g->panel || !sAIPanel) return nullptr;
    *code = sAIPanel->GetPlatformWindow(g->panel, &window);
    return *code == kNoErr ? window : nullptr;
}

// ---- resources -------------------------------------------------------------

constexpr ai::int32 kBitmapType = 0x424D5050;  // 'BMPP'

// Reads the plug-in's "BMPP" resource into `bitmap`, which is left as it was
// when the resource is missing, unreadable or not a whole 24- or 32-bit BMP.
ASErr LoadDibFromResource(const char* name, ZC_DIB* bitmap) {
    if (!sAIDataFilter) return kNoErr;
    std::vector<unsigned char> bytes;
    const SResourceRead r = ReadPluginResource(kBitmapType, name, bytes);
    if (r.made != kNoErr) return r.made;
    const ASErr failed = r.opened != kNoErr ? r.opened : r.read;
    ASErr refused = kNoErr;
    if (failed == kNoErr && !bytes.empty()) {
        // The image's own header says how much it needs; a short or foreign
        // one is refused before anything is copied out of it.
        if (ZF_IsCompleteBmp(bytes.data(), bytes.size()))
            bitmap->LoadFromBuff(bytes.data());
        else
            refused = kBadParameterErr;
    }
    if (failed != kNoErr) return failed;
    return r.closed != kNoErr ? r.closed : refused;
}

// ---- drawing into the bitmaps -----------------------------------------------

void DrawCheckBoxFrame(const ZC_Button* box) {
    const int x = box->GetX(), y = box->GetY(), w = box->GetW(), h = box->GetH();
    // Later fills cover earlier ones where they cross.
    gDibOverlay.FillReg(&kBoxFace, x, y, w, h);
    gDibOverlay.FillReg(&kBoxOuterLight, x + w - 1, y, 1, h);
    gDibOverlay.FillReg(&kBoxOuterLight, x, y + h - 1, w, 1);
    gDibOverlay.FillReg(&kBoxOuterDark, x, y, 1, h);
    gDibOverlay.FillReg(&kBoxOuterDark, x, y, w, 1);
    gDibOverlay.FillReg(&kBoxInnerLight, x + w - 2, y + 1, 1, h - 2);
    gDibOverlay.FillReg(&kBoxInnerLight, x + 1, y + h - 2, w - 2, 1);
    gDibOverlay.FillReg(&kBoxInnerDark, x + 1, y + 1, 1, h - 2);
    gDibOverlay.FillReg(&kBoxInnerDark, x + 1, y + 1, w - 2, 1);
}

// Where a `size` long picture starts when centred in `inner` long room at
// `at`, and which part of it shows: it is cut symmetrically when larger.
void CentreOrCut(int at, int inner, int size, int* place, int* from, int* shown) {
    const int centred = at + inner / 2 - size / 2;
    if (centred < at) {
        *place = at;
        *from = at - centred;
        *shown = inner;
    } else {
        *place = centred;
        *from = 0;
        *shown = size;
    }
}

void DrawCheckMark(const ZC_Button* box) {
    ZC_DIB* mark = box->GetState() != 0 ? &gDibChecked : &gDibUnchecked;
    const int innerX = box->GetX() + 2, innerY = box->GetY() + 2;
    const int innerW = box->GetW() - 4, innerH = box->GetH() - 4;
    int x, y, srcX, srcY, w, h;
    CentreOrCut(innerX, innerW, mark->GetW(), &x, &srcX, &w);
    CentreOrCut(innerY, innerH, mark->GetH(), &y, &srcY, &h);
    gDibPanel.CopyReg(x, y, mark, srcX, srcY, w, h);
}

void DrawCheckMarks() {
    if (ValidIndex(gCbColorIdx)) DrawCheckMark(&gButtons[gCbColorIdx]);
    if (ValidIndex(gCbOpacityIdx)) DrawCheckMark(&gButtons[gCbOpacityIdx]);
}

// The tick: 1-pixel columns 3 pixels tall from the right, going down one row
// a column and turning up again near the bottom.
void DrawTick(ZC_DIB* mark) {
    int r = 0, step = 1;
    for (int c = kMarkSize - 1; c >= 0; --c) {
        mark->FillReg(&kMarkTick, c, r, 1, 3);
        if (r <= 0)
            step = 1;
        else if (r + 2 >= kMarkSize - 1)
            step = -1;
        r += step;
    }
}

// The panel's size as the host gave it: what it wrote back into the record
// when that is a usable size, else what was asked for.
void TakePanelSize(const AISize& given, int askedW, int askedH) {
    const double w = given.width, h = given.height;
    const bool sane = std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 &&
                      w <= kLargestPanelSide && h <= kLargestPanelSide;
    gPanelW = sane ? static_cast<int>(w) : askedW;
    gPanelH = sane ? static_cast<int>(h) : askedH;
}

void CreateWidgets() {
    // A fresh build: nothing of an earlier one stays.
    gButtons.clear();
    gColorAffectedBtns.clear();
    gOpacityAffectedBtns.clear();
    gPressedBtn = -1;
    gTrackingMouse = 0;
    gShownTooltip = nullptr;

    const unsigned int n = BtnsGetCount();
    gButtons.reserve(n + 2);

    int areaW = 0, areaH = 0;
    BtnsGetArea(&areaW, &areaH);
    const int askedW = areaW, askedH = areaH + kTooltipHeight;
    AISize size{AIReal(askedW), AIReal(askedH)};
    if (sAIPanel && g && g->panel) sAIPanel->SetSize(g->panel, size);
    TakePanelSize(size, askedW, askedH);

    gDibPanel.Make(gPanelW, gPanelH, 24);
    gDibPanel.FillAll(&kBackground);
    gDibOverlay.Make(gPanelW, gPanelH, 32);
    gDibOverlay.FillAll(&kOverlayGround);

    for (unsigned int i = 0; i < n; ++i) {
        ZC_Button b;
        int x = 0, y = 0, w = 0, h = 0;
        BtnGetDimentions(i, &x, &y, &w, &h);
        b.SetDimentions(x, y, w, h);
        b.SetType(ZC_Button::EBT_PUSH);
        b.SetFuncID(BtnGetFuncID(i));
        b.SetToolTip(BtnGetTooltip(i));
        gButtons.push_back(b);

        ZC_DIB picture;
        LoadDibFromResource(BtnGetPicStr(i), &picture);
        int left, top, srcX, srcY, cw, ch;
        CentreOrCut(x, w, picture.GetW(), &left, &srcX, &cw);
        CentreOrCut(y, h, picture.GetH(), &top, &srcY, &ch);
        // Raw, so that the picture's alpha reaches the overlay.
        gDibOverlay.CopyRegRaw(left, top, &picture, srcX, srcY, cw, ch);
    }

    for (int k = 0; k < static_cast<int>(gButtons.size()); ++k) {
        const int id = gButtons[k].GetFuncID();
        for (int a = 0; a < int(sizeof(kAffectedIds) / sizeof(kAffectedIds[0])); ++a) {
            if (kAffectedIds[a] != id) continue;
            gColorAffectedBtns.push_back(k);
            if (a < kOpacityAffectedCount) gOpacityAffectedBtns.push_back(k);
        }
    }

    struct CheckBox {
        const char* picture;
        void (*picturePos)(int*, int*, int, int);
        void (*boxPos)(int*, int*, int, int);
        const WCHAR* tooltip;
        int* index;
    } const boxes[] = {
        {BtnImgColorGetPicStr(), BtnImgColorGetPos, BtnCbColorGetPos, BtnCbColorGetTooltip(),
         &gCbColorIdx},
        {BtnImgOpacityGetPicStr(), BtnImgOpacityGetPos, BtnCbOpacityGetPos,
         BtnCbOpacityGetTooltip(), &gCbOpacityIdx},
    };
    for (const CheckBox& c : boxes) {
        ZC_DIB picture;
        LoadDibFromResource(c.picture, &picture);
        int x = 0, y = 0;
        c.picturePos(&x, &y, picture.GetW(), picture.GetH());
        gDibOverlay.CopyRegRaw(x, y, &picture, 0, 0, -1, -1);
    }
    for (const CheckBox& c : boxes) {
        ZC_Button box;
        int x = 0, y = 0;
        c.boxPos(&x, &y, kBoxSize, kBoxSize);
        box.SetDimentions(x, y, kBoxSize, kBoxSize);
        box.SetType(ZC_Button::EBT_CHECKBOX);
        box.SetState(1);
        box.SetToolTip(c.tooltip);
        DrawCheckBoxFrame(&box);
        gButtons.push_back(box);
        *c.index = static_cast<int>(gButtons.size()) - 1;
    }

    gDibChecked.Make(kMarkSize, kMarkSize, 24);
    gDibChecked.FillAll(&kMarkGround);
    DrawTick(&gDibChecked);
    gDibUnchecked.Make(kMarkSize, kMarkSize, 24);
    gDibUnchecked.FillAll(&kMarkGround);

    gDibPanel.CopyReg(0, 0, &gDibOverlay, 0, 0, -1, -1);
    DrawCheckMarks();
}

// ---- drawing to the window ---------------------------------------------------

void DrawTooltipArea(HDC hdc, const WCHAR* text, bool force) {
    if (text == gShownTooltip && !force) return;
    HPEN pen = CreatePen(PS_NULL, 0, 0);
    HBRUSH brush = CreateSolidBrush(kTooltipColor);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    Rectangle(hdc, 3, gPanelH - 147, gPanelW - 3, gPanelH - 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    if (text) {
        RECT r = {3 + 2, gPanelH - 147 + 2, gPanelW - 3 - 2, gPanelH - 3 - 2};
        HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkColor(hdc, kTooltipColor);
        // The version text is centred; a widget's is wrapped from the left.
        DrawTextW(hdc, text, -1, &r, text == gDefaultTooltip ? DT_CENTER : DT_WORDBREAK);
        SelectObject(hdc, oldFont);
    }
    gShownTooltip = text;
}

void StorePointer(LPARAM lParam) {
    gCursorX = GET_X_LPARAM(lParam);
    gCursorY = GET_Y_LPARAM(lParam);
}

// The first widget under the pointer, or -1.
int WidgetUnderPointer() {
    for (int k = 0; k < static_cast<int>(gButtons.size()); ++k)
        if (gButtons[k].IsUnderCursor(gCursorX, gCursorY)) return k;
    return -1;
}

void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        gDibPanel.Draw(hdc, 0, 0, 0, 0, -1, -1);
        for (const ZC_Button& b : gButtons)
            if (IsPush(b)) b.DrawBorder(hdc);
        DrawTooltipArea(hdc, gDefaultTooltip, true);
    }
    EndPaint(hwnd, &ps);
}

void OnLButtonDown(HWND hwnd, LPARAM lParam) {
    gPressedBtn = -1;
    StorePointer(lParam);
    SetCapture(hwnd);
    const int k = WidgetUnderPointer();
    if (k < 0) return;
    HDC hdc = GetDC(hwnd);
    ZC_Button& b = gButtons[k];
    if (IsPush(b)) {
        gPressedBtn = k;
        if (hdc) b.DrawClicked(hdc);
    } else {
        b.SetState(b.GetState() == 0 ? 1 : 0);
        DrawCheckMark(&b);
        if (hdc) gDibPanel.Draw(hdc, b.GetX(), b.GetY(), b.GetX(), b.GetY(), b.GetW(), b.GetH());
    }
    if (hdc) ReleaseDC(hwnd, hdc);
}

void OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (gTrackingMouse == 0) {
        TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        if (TrackMouseEvent(&track)) gTrackingMouse = 1;
    }
    StorePointer(lParam);
    const int hovered = WidgetUnderPointer();
    for (ZC_Button& b : gButtons)
        if (IsPush(b)) b.SetBlueBorder(false);

    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    if (hovered < 0) {
        DrawTooltipArea(hdc, gDefaultTooltip, false);
    } else {
        DrawTooltipArea(hdc, gButtons[hovered].GetToolTip(), false);
        // No highlight while a push button is held down.
        if (gPressedBtn == -1) {
            const std::vector<int>* affected = hovered == gCbColorIdx     ? &gColorAffectedBtns
                                               : hovered == gCbOpacityIdx ? &gOpacityAffectedBtns
                                                                          : nullptr;
            if (affected)
                for (int k : *affected)
                    if (ValidIndex(k)) gButtons[k].SetBlueBorder(true);
        }
    }
    int sunken = -1;
    if (gPressedBtn != -1 && (wParam & MK_LBUTTON) && ValidIndex(gPressedBtn) &&
        gButtons[gPressedBtn].IsUnderCursor(gCursorX, gCursorY))
        sunken = gPressedBtn;
    for (int k = 0; k < static_cast<int>(gButtons.size()); ++k) {
        if (!IsPush(gButtons[k])) continue;
        if (k == sunken)
            gButtons[k].DrawClicked(hdc);
        else
            gButtons[k].DrawBorder(hdc);
    }
    ReleaseDC(hwnd, hdc);
}

int CheckBoxState(int k) { return ValidIndex(k) ? gButtons[k].GetState() : 0; }

void OnLButtonUp(HWND hwnd, LPARAM lParam) {
    StorePointer(lParam);
    ReleaseCapture();
    // The press ends here, whatever the command does: a message that the host
    // sends while it runs finds no pressed button.
    const int pressed = gPressedBtn;
    gPressedBtn = -1;
    if (!ValidIndex(pressed) || !gButtons[pressed].IsUnderCursor(gCursorX, gCursorY)) return;

    const int funcID = gButtons[pressed].GetFuncID();
    const bool useColor = CheckBoxState(gCbColorIdx) != 0;
    const bool useOpacity = CheckBoxState(gCbOpacityIdx) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x80) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x80) != 0;
    BtnsRunQxFunc(funcID, alt, ctrl, useColor, useOpacity);

    // The command may have rebuilt or removed the panel meanwhile.
    if (!ValidIndex(pressed) || !IsWindow(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    gButtons[pressed].DrawBorder(hdc);
    ReleaseDC(hwnd, hdc);
}

void OnMouseLeave(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    for (ZC_Button& b : gButtons) {
        if (!IsPush(b)) continue;
        b.SetBlueBorder(false);
        if (hdc) b.DrawBorder(hdc);
    }
    if (hdc) {
        DrawTooltipArea(hdc, gDefaultTooltip, false);
        ReleaseDC(hwnd, hdc);
    }
    gTrackingMouse = 0;
}

}  // namespace

// ---- exported ----------------------------------------------------------------

bool PanelWindowProc(LRESULT&, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint(hwnd);
            return true;
        case WM_PRINT:
            gDibPanel.Draw(reinterpret_cast<HDC>(wParam), 0, 0, 0, 0, -1, -1);
            return true;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, wParam, lParam);
            return true;
        case WM_LBUTTONDOWN:
            OnLButtonDown(hwnd, lParam);
            return true;
        case WM_LBUTTONUP:
            OnLButtonUp(hwnd, lParam);
            return true;
        case WM_MOUSELEAVE:
            OnMouseLeave(hwnd);
            return true;
        default:
            return false;
    }
}

LRESULT CallDefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // After shut-down the globals block is gone; there is nothing to chain to.
    WNDPROC old = g ? g->oldWndProc : nullptr;
    return old ? CallWindowProcA(old, hwnd, message, wParam, lParam) : 0;
}

LRESULT CALLBACK NewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The host's window system calls in here as it does through PluginMain:
    // nothing C++ may pass back, and no bracket opened below may stay open.
    const SBracketDepths depths = BracketDepthsNow();
    try {
        LRESULT result = 0;
        if (PanelWindowProc(result, hwnd, message, wParam, lParam)) return result;
        return CallDefaultWindowProc(hwnd, message, wParam, lParam);
    } catch (...) {
        depths.CloseDown();
        return 0;
    }
}

ASErr AddWidgets() {
    CreateWidgets();
    ASErr e = kNoErr;
    HWND window = PanelWindow(&e);
    if (e != kNoErr) return e;
    if (!window) return kCantHappenErr;
    SetPropA(window, kWindowProperty, &g);
    // Installed once: chaining to ourselves would recurse for ever.
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    if (current != NewWindowProc)
        g->oldWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NewWindowProc)));
    return kNoErr;
}

void RestorePanelWindowProc() {
    if (!g || !g->oldWndProc) return;
    ASErr e = kNoErr;
    HWND window = PanelWindow(&e);
    if (!window) return;
    RemovePropA(window, kWindowProperty);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g->oldWndProc));
    g->oldWndProc = nullptr;
}

ASErr RemoveWidgets() {
    if (!g || !g->panel) return kNoErr;
    ASErr e = kNoErr;
    HWND window = PanelWindow(&e);
    if (window) {
        RemovePropA(window, kWindowProperty);
        // A window that was never subclassed keeps its own procedure: a null
        // one would leave it without any.
        if (g->oldWndProc)
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g->oldWndProc));
        g->oldWndProc = nullptr;
        DestroyWindow(window);
    }
    return e;
}

ASErr WidgetsChangeUITheme() {
    if (!sAIUITheme) return kCantHappenErr;
    AIUIColor c{1, 0, 0, 0};  // alpha, red, green, blue
    ASErr e = sAIUITheme->GetUIColor(0, 0, &c);
    if (e != kNoErr) return e;
    // Truncated toward zero; a component outside 0..1 is held to the range.
    auto byte = [](AIReal v) {
        return static_cast<unsigned char>(std::clamp(v, AIReal(0), AIReal(1)) * 255);
    };
    ZS_COLOR ground = {byte(c.blue), byte(c.green), byte(c.red), 255};
    gDibPanel.FillAll(&ground);
    gDibPanel.CopyReg(0, 0, &gDibOverlay, 0, 0, -1, -1);
    DrawCheckMarks();
    return kNoErr;
}
