// Fuzz target: the plug-in's resource reading, through the host's resource
// replacement. The first byte picks one of the pictures the plug-in reads
// (button and check-box bitmaps, panel icons), the second a resource call of
// the host to fail (0: none; low two bits: make, open, read or close a
// filter; the rest: which call of it), the remaining bytes replace that
// picture. The plug-in then starts, shows and paints its panel and stops as
// in a host session; every filter it made must be closed and nothing misused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../plugin/PluginSession.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"

namespace {

// The resources of this build that the plug-in reads.
std::vector<const QxResourceEntry*> Pictures() {
    std::vector<const QxResourceEntry*> found;
    for (std::uint32_t i = 0; i < QxResourceCount; ++i) {
        const std::string type = qxt::fourCCText(QxResources[i].type);
        if (type == "BMPP" || type == "PNGI" || type == "PNG ") found.push_back(&QxResources[i]);
    }
    return found;
}

const char* const kFilterCalls[] = {"DataFilter.NewResourceDataFilter", "DataFilter.LinkDataFilter",
                                    "DataFilter.ReadDataFilter", "DataFilter.UnlinkDataFilter"};

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "resource session: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::vector<const QxResourceEntry*> pictures = Pictures();
    if (size < 2 || pictures.empty()) return 0;
    const QxResourceEntry& target = *pictures[data[0] % pictures.size()];

    qxt::beginSession();
    qxh::setResource(qxt::fourCCText(target.type).c_str(), target.name,
                     std::vector<std::uint8_t>(data + 2, data + size));
    if (data[1] != 0) qxh::watch().faults.failNth(kFilterCalls[data[1] & 3], (data[1] >> 2) + 1);
    qxh::watch().logCalls = false;

    if (qxt::startPanel() == kNoErr && g && g->menuItem) {
        qxt::sendMenu(kSelectorAIGoMenuItem, g->menuItem);
        qxh::panelPaint();
    }
    qxt::stopPanel();
    qxt::endPlugin();

    const qxh::Watch& w = qxh::watch();
    if (!w.misuse.empty()) Fault("misuse: " + w.misuse.front().fn + ": " + w.misuse.front().what);
    // A close that the host refused leaves its filter open, whatever the plug-in does.
    const bool closeRefused = data[1] != 0 && (data[1] & 3) == 3 && w.faults.injected > 0;
    for (const char* kind : {"filter", "block", "spblock", "string", "dc", "gdi", "context", "access"}) {
        if (closeRefused && std::string(kind) == "filter") continue;
        auto it = w.open.find(kind);
        if (it != w.open.end() && it->second != 0)
            Fault(std::string("left open: ") + kind + " " + std::to_string(it->second));
    }
    return 0;
}
