#include "Debug.h"

#include "../shell/Shell.h"

namespace qx {
namespace debug {

void Alert(const char* text) { PluginAlert(text); }

// The read-outs arrive with their own work; until then they show nothing.
int AlertUVs() { return 0; }
int AlertUV() { return 0; }

}  // namespace debug
}  // namespace qx
