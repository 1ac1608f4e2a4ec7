// The host's modules, reset and offered in this order when a session starts.
#pragma once

#include "host/HostCore.h"

namespace qxh {

// Shell side: basic suite state, the eleven shell suites, messages, panels.
void shellReset();
void shellOffer(HostVersion v);
// Document side: the art tree and the operations' suites.
void documentReset();
void documentOffer(HostVersion v);

}  // namespace qxh
