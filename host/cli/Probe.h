// Reaching a function the plug-in does not export, the way a debugger does:
// through the library's own symbol table. The command line uses it to run a
// panel command by function id until it can click the panel's buttons.
#pragma once

#include <string>

namespace qxh {

// The address of `symbol` (a mangled name) in the loaded library `path`,
// given the address of any symbol of that library; null when the file has no
// such symbol (a stripped library, say).
void* findLocalSymbol(const std::string& path, const void* anySymbolInLibrary, const char* symbol);

}  // namespace qxh
