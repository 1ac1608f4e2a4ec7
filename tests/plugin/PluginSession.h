// The plug-in linked into a test, driven the way the host drives the built
// library: messages through PluginMain with the recording basic suite, the
// plug-in's own resources put into the host, and the panel started, shown
// and stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PluginState.h"
#include "RecordingBasic.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "sdk/QxResources.h"
#include "shell/MenuNotifiers.h"
#include "shell/PanelLife.h"
#include "shell/Shell.h"

namespace qxt {

// What the host keeps for the plug-in between messages.
inline void*& globalsKept() {
    static void* slot = nullptr;
    return slot;
}

template <class M>
ASErr deliver(const char* caller, const char* selector, M& message) {
    message.d = SPMessageData{kSPValidSPMessageData, qxh::pluginRef(), globalsKept(),
                              recordingBasic(), nullptr};
    const ASErr e = PluginMain(caller, selector, &message);
    globalsKept() = message.d.globals;
    return e;
}

inline ASErr sendInterface(const char* selector) {
    SPInterfaceMessage m{};
    return deliver(kSPInterfaceCaller, selector, m);
}

inline ASErr sendNotify(AINotifierHandle notifier, const char* type = "") {
    AINotifierMessage m{};
    m.notifier = notifier;
    m.type = type;
    return deliver(kCallerAINotify, kSelectorAINotify, m);
}

inline ASErr sendMenu(const char* selector, AIMenuItemHandle item) {
    AIMenuMessage m{};
    m.menuItem = item;
    return deliver(kCallerAIMenu, selector, m);
}

// "SP Access" as text: four characters, the first in the high byte.
inline std::string fourCCText(std::uint32_t code) {
    std::string s(4, ' ');
    for (int k = 0; k < 4; ++k) s[k] = char((code >> (24 - 8 * k)) & 0xFF);
    return s;
}

// The resources this build embeds, as the host reads them from the library.
inline void installResources() {
    for (std::uint32_t i = 0; i < QxResourceCount; ++i) {
        const QxResourceEntry& r = QxResources[i];
        qxh::setResource(fourCCText(r.type).c_str(), r.name,
                         std::vector<std::uint8_t>(r.data, r.data + r.size));
    }
}

// A fresh host of this build's generation and a plug-in as freshly loaded.
inline void beginSession() {
    qxh::setCallLog(true);  // tests read it
    qxh::startSession(qxh::buildVersion());
    resetRecording();
    resetPluginState();
    globalsKept() = nullptr;
    gPluginAccess = nullptr;
#if QX_BUILD == QX_BUILD_CC2014 || QX_BUILD == QX_BUILD_CC2014_1
    gLastUIThemeValue = -1;
#endif
    installResources();
}

// Start-up and the application-started notification; the notification's answer.
inline ASErr startPanel() {
    if (ASErr e = sendInterface(kSPInterfaceStartupSelector)) return e;
    return sendNotify(g->notifierStarted, kAIApplicationStartedNotifier);
}

// The application-shutdown notification and shut-down.
inline ASErr stopPanel() {
    ASErr e = g ? sendNotify(g->notifierShutdown, kAIApplicationShutdownNotifier) : kNoErr;
    ASErr shut = sendInterface(kSPInterfaceShutdownSelector);
    return e ? e : shut;
}

// The host's record of the panel the plug-in made, or null.
inline qxh::Panel* hostPanel() { return g ? qxh::findPanel(g->panel) : nullptr; }

// A 32-bit BMP image, pixels given top row first as {blue, green, red, alpha}.
inline std::vector<std::uint8_t> bmp32(int w, int h, const std::vector<std::uint32_t>& bgra) {
    std::vector<std::uint8_t> out(54 + size_t(w) * h * 4, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + k] = std::uint8_t(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    out[26] = 1;
    out[28] = 32;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const std::uint32_t p = bgra[size_t(row) * w + col];
            // Stored bottom-up.
            const size_t at = 54 + (size_t(h - 1 - row) * w + col) * 4;
            out[at] = std::uint8_t(p >> 24);
            out[at + 1] = std::uint8_t(p >> 16);
            out[at + 2] = std::uint8_t(p >> 8);
            out[at + 3] = std::uint8_t(p);
        }
    return out;
}

// A BGRA pixel for bmp32.
constexpr std::uint32_t bgra(int b, int g, int r, int a) {
    return std::uint32_t(b) << 24 | std::uint32_t(g) << 16 | std::uint32_t(r) << 8 |
           std::uint32_t(a);
}

// Every picture of the panel made fully transparent: the panel shows its own
// grey, frames and marks only.
inline void clearPictures() {
    for (qxh::Resource& r : qxh::resources())
        if (fourCCText(r.type) == "BMPP") {
            const int side = r.name.rfind("IMG_CB_", 0) == 0 ? 16 : 32;
            r.data = bmp32(side, side, std::vector<std::uint32_t>(size_t(side) * side, 0));
        }
}

}  // namespace qxt
