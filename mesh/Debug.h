// Read-outs for the developer, shown in the host's modal alert.
#pragma once

#include <string>

#include "../sdk/AITypes.h"

namespace qx {
namespace debug {

// Shows the text; an exception from the alert passes to the caller.
void Alert(const char* text);
// The grid-line positions of every selected mesh in one alert (function id
// 169): each mesh's text followed by "\n---------\n". 0, or 1 when an
// exception ended it.
int AlertUVs();
// The same, one alert per mesh. Nothing calls it. Always 0; an exception from
// the alert passes to the caller.
int AlertUV();

// The positions of the mesh's grid lines as the read-outs show them:
// "U: " and each I line's u with "%f" and ", ", a line break, "V: " and each
// J line's v the same way. 0, or 1 when the text could not be built (`text`
// then keeps what it held).
int _UVsToString(ArtObject* mesh, std::string& text);

}  // namespace debug
}  // namespace qx
