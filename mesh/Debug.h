// Read-outs for the developer, shown in the host's modal alert.
#pragma once

namespace qx {
namespace debug {

// Shows the text; an exception from the alert passes to the caller.
void Alert(const char* text);
// The grid-line positions of every selected mesh in one alert (function id 169).
int AlertUVs();
// The same, one alert per mesh. Nothing calls it.
int AlertUV();

}  // namespace debug
}  // namespace qx
