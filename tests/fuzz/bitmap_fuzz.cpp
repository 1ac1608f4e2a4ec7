// Fuzz target: the panel's bitmap check and loader. The bytes stand in a
// block of their own length, as a resource read by the panel does, and go
// through the check the panel makes before it loads; what loads is copied
// onto a panel-like overlay as a button picture is, and drawn onto a small
// surface.
#include <cstdint>
#include <vector>

#include "panel/Primitives.h"
#include "win/QxWindowsHost.h"

namespace {
constexpr int kSide = 40;  // a button's room and a little more
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    if (!ZF_IsCompleteBmp(bytes.data(), bytes.size())) return 0;
    ZC_DIB picture;
    picture.LoadFromBuff(bytes.data());

    ZC_DIB overlay(kSide, kSide, 32);
    ZS_COLOR ground{0x80, 0x80, 0x80, 0};
    overlay.FillAll(&ground);
    overlay.CopyRegRaw(4, 4, &picture, 0, 0, -1, -1);
    ZC_DIB panel(kSide, kSide, 24);
    panel.CopyReg(0, 0, &overlay, 0, 0, -1, -1);

    HDC dc = QxCreateMemoryDC(kSide, kSide);
    picture.Draw(dc, 0, 0, 0, 0, -1, -1);
    picture.Draw(dc, 2, 2, 1, 1, 8, 8);
    panel.Draw(dc, 0, 0, 0, 0, -1, -1);
    QxDeleteMemoryDC(dc);
    return 0;
}
