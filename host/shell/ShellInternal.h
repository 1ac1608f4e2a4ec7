// What the two halves of the host's shell side (Shell.cpp, ShellSuites.cpp)
// share with each other and nobody else.
#pragma once

#include <cstdint>
#include <string>

#include "win/QxWindows.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"

namespace qxh {
namespace shell_detail {
void* newToken();
void logOnly(const char* fn, std::string detail = {});
void suitesReset();
void suitesOffer(HostVersion v);
bool isHostPanelProc(WNDPROC proc);
// PanelWindow.cpp: a new session's input state and the stand-in's hooks.
void panelWindowReset();
const Resource* findResource(std::uint32_t type, const char* name);
}  // namespace shell_detail
}  // namespace qxh
