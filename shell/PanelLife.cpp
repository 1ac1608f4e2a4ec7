#include "PanelLife.h"

#include <vector>

#include "../panel/PanelWindow.h"
#include "ResourceRead.h"
#include "Shell.h"

#if QX_BUILD == QX_BUILD_CC2014 || QX_BUILD == QX_BUILD_CC2014_1
ai::int32 gLastUIThemeValue = -1;
#endif

namespace {


// A block of the SDK's allocator, given back when it goes out of scope, also
// when the host call between throws.
class SPBlock {
public:
    explicit SPBlock(size_t size) : block_(ai::SPAlloc::AllocateBlock(size)) {}
    ~SPBlock() { ai::SPAlloc::DeleteBlock(block_); }
    SPBlock(const SPBlock&) = delete;
    SPBlock& operator=(const SPBlock&) = delete;
    template <class T>
    T* As() const { return static_cast<T*>(block_); }

private:
    void* block_;
};

#if QX_BUILD <= QX_BUILD_CC17_1
constexpr ai::int32 kPngType = 0x504E4749;  // 'PNGI'

// Appends the plug-in's "PNGI" resource to `bytes` and adds its length to
// `counter`. A read error ends the reading without being answered; what was
// read before it stays.
ASErr LoadPngResource(const char* name, std::vector<unsigned char>& bytes, ai::uint64& counter) {
    const size_t before = bytes.size();
    const SResourceRead r = ReadPluginResource(kPngType, name, bytes);
    counter += bytes.size() - before;
    if (r.made != kNoErr) return r.made;
    if (r.opened != kNoErr) return r.opened;
    return r.closed;
}

// The four icon pictures, each with its own byte count.
struct PngPicture {
    std::vector<unsigned char> bytes;
    ai::uint64 size = 0;
};
struct PngIcons {
    PngPicture light, light2x, dark, dark2x;
};

// Reads them in the order W, W 2x, D, D 2x; false at the first that fails.
bool ReadPngIcons(PngIcons* icons) {
    struct {
        const char* name;
        PngPicture* picture;
    } const order[] = {{"QXLogoW", &icons->light},
                       {"QXLogoW_at_2x", &icons->light2x},
                       {"QXLogoD", &icons->dark},
                       {"QXLogoD_at_2x", &icons->dark2x}};
    for (const auto& p : order)
        if (LoadPngResource(p.name, p.picture->bytes, p.picture->size) != kNoErr) return false;
    return true;
}
#endif

#if QX_BUILD >= QX_BUILD_CC2014
// The icon resource number for a brightness: dark interface 240, else 220.
ai::int32 IconNumber(ai::int32 brightness) { return brightness == 0 ? 240 : 220; }

// One icon number as both the normal and the rollover list.
ASErr SetIconById(ai::int32 number) {
    SPBlock block(sizeof(ai::int32));
    block.As<ai::int32>()[0] = number;
    const AIPanelIdList list{1, block.As<const ai::int32>()};
    return sAIPanel->SetIconsById(g->panel, list, list);
}
#endif

// The icon step of PanelAdd; its result is not looked at.
void SetPanelIcon() {
#if QX_BUILD == QX_BUILD_CS6
    // One picture per interface; the 2x pictures are read but not passed.
    PngIcons icons;
    if (!ReadPngIcons(&icons)) return;
    sAIPanel->SetIcon(g->panel, icons.dark.bytes.data(), ai::uint32(icons.dark.size),
                      icons.light.bytes.data(), ai::uint32(icons.light.size));
#elif QX_BUILD <= QX_BUILD_CC17_1
    PngIcons icons;
    if (!ReadPngIcons(&icons)) return;
    SPBlock darkPngs(2 * sizeof(const ai::uint8*)), darkSizes(2 * sizeof(ai::uint32));
    SPBlock lightPngs(2 * sizeof(const ai::uint8*)), lightSizes(2 * sizeof(ai::uint32));
    const PngPicture* pictures[4] = {&icons.dark, &icons.dark2x, &icons.light, &icons.light2x};
    const SPBlock* pngBlocks[2] = {&darkPngs, &lightPngs};
    const SPBlock* sizeBlocks[2] = {&darkSizes, &lightSizes};
    for (int list = 0; list < 2; ++list)
        for (int k = 0; k < 2; ++k) {
            const PngPicture* p = pictures[2 * list + k];
            pngBlocks[list]->As<const ai::uint8*>()[k] = p->bytes.data();
            sizeBlocks[list]->As<ai::uint32>()[k] = ai::uint32(p->size);
        }
    sAIPanel->SetIconsPNG(g->panel, AIPanelPngList{2, darkPngs.As<const ai::uint8*>()},
                          AIPanelSizeList{2, darkSizes.As<const ai::uint32>()},
                          AIPanelPngList{2, lightPngs.As<const ai::uint8*>()},
                          AIPanelSizeList{2, lightSizes.As<const ai::uint32>()});
#else
    // The brightness is not remembered here: the first notification sets the
    // icon again.
    if (sAIUITheme) SetIconById(IconNumber(sAIUITheme->GetUIBrightness()));
#endif
}

}  // namespace

ASErr PanelAdd() {
    if (!g || !sAIPanel) return kCantHappenErr;
    // Started again: the panel is not made twice. Widgets that could not be
    // installed the first time are tried again, and when they are in place the
    // panel is finished as a first success finishes it, icon included.
    if (g->panel && g->oldWndProc) return kNoErr;
    if (!g->panel) {
        const ai::UnicodeString id(kQxName), title(kQxName);
        ASErr e = sAIPanel->Create(gPluginRef, id, title, 1, AISize{200.0, 200.0}, 0, nullptr,
                                   nullptr, &g->panel);
        if (e != kNoErr) return e;
    }
    // A failure here leaves the panel for PanelRemove to destroy.
    if (ASErr e = AddWidgets()) return e;
    // The panel works without an icon: nothing of the icon step reaches the
    // answer, an exception of the block allocator included.
    try {
        SetPanelIcon();
    } catch (...) {
    }
    return kNoErr;
}

ASErr PanelRemove() {
    if (!g || !g->panel || !sAIPanel) return kNoErr;
    RemoveWidgets();
    ASErr e = sAIPanel->Destroy(g->panel);
    g->panel = nullptr;
    return e;
}

bool PanelIsVisible() {
    if (!g || !g->panel || !sAIPanel) return false;
    ai::int32 shown = 0;
    sAIPanel->IsShown(g->panel, &shown);
    return shown != 0;
}

void PanelShowHide() {
    if (!g || !g->panel || !sAIPanel) return;
    sAIPanel->Show(g->panel, !PanelIsVisible());
}

ASErr PanelSetUIThemeNotifier(SPInterfaceMessage* message) {
    if (!sAINotifier || !g) return kCantHappenErr;
    return sAINotifier->AddNotifier(message->d.self, kQxName, kAIUIBrightnessChangedNotifier,
                                    &g->notifierUIBrightness);
}

ASErr PanelChangeUITheme() {
#if QX_BUILD == QX_BUILD_CC2014 || QX_BUILD == QX_BUILD_CC2014_1
    // Without a panel there is nothing to give an icon; the value is not
    // remembered, so the panel made later gets it at the next notification.
    if (!g || !g->panel || !sAIPanel || !sAIUITheme) return kNoErr;
    const ai::int32 v = sAIUITheme->GetUIBrightness();
    if (v == gLastUIThemeValue) return kNoErr;
    const ASErr e = SetIconById(IconNumber(v));
    gLastUIThemeValue = v;
    return e;
#else
    return kNoErr;
#endif
}
