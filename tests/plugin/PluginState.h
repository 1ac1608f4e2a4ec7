// The plug-in's process-wide state as the tests see it: put back to what a
// freshly loaded plug-in holds, and checked for null suite globals.
#pragma once

#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "mesh/Suites.h"
#include "shell/Shell.h"

namespace qxt {

// How many of the eleven shell suite globals are set.
inline int shellSuitesHeld() {
    const void* values[] = {sAINotifier, sSPBlocks,     sAIUnicodeString, sAIMenu,
                            sAIUser,     sSPPlugins,    sAIAppContext,    sSPAccess,
                            sAIDataFilter, sAIPanel,    sAIUITheme};
    int n = 0;
    for (const void* v : values) n += v != nullptr;
    return n;
}

// How many of the eighteen operation suite globals are set.
inline int operationSuitesHeld() {
    int n = 0;
    for (unsigned k = 0; k < qx::s::sSuiteCount; ++k)
        n += *static_cast<void**>(qx::s::sSuiteList[k].suite) != nullptr;
    return n;
}

inline void resetPluginState() {
    gsSPBasic = nullptr;
    gPluginRef = nullptr;
    g = nullptr;
    gAcquireCount = 0;
    sAINotifier = nullptr;
    sSPBlocks = nullptr;
    sAIUnicodeString = nullptr;
    sAIMenu = nullptr;
    sAIUser = nullptr;
    sSPPlugins = nullptr;
    sAIAppContext = nullptr;
    sSPAccess = nullptr;
    sAIDataFilter = nullptr;
    sAIPanel = nullptr;
    sAIUITheme = nullptr;
    qx::s::sAcquireCount = 0;
    for (unsigned k = 0; k < qx::s::sSuiteCount; ++k)
        *static_cast<void**>(qx::s::sSuiteList[k].suite) = nullptr;
}

// The end of a test's session: the host ends a session with a shut-down,
// which frees the plug-in's globals block; a test that sent none would leave
// the block behind when the process ends. Faults still armed are over by now.
inline void endPlugin() {
    if (g) {
        qxh::watch().faults.clear();
        SPInterfaceMessage m{};
        m.d = SPMessageData{kSPValidSPMessageData, qxh::pluginRef(), g, qxh::basicSuite(), nullptr};
        PluginMain(kSPInterfaceCaller, kSPInterfaceShutdownSelector, &m);
    }
    resetPluginState();
}

}  // namespace qxt
