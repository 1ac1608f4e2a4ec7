// Reading one of the plug-in's own resources through the host's data filter,
// in blocks of 1024 bytes, for the panel's pictures and icons.
#pragma once

#include <vector>

#include "../sdk/AITypes.h"

// What each step of one reading answered.
struct SResourceRead {
    ASErr made = kNoErr;    // making the filter (nothing else was done when it failed)
    ASErr opened = kNoErr;  // opening it (nothing was read when it failed)
    ASErr read = kNoErr;    // the read that ended the reading, or 0
    ASErr closed = kNoErr;  // closing it; a filter that was made is always closed
};

// Appends the bytes of the resource of type `type` and name `name` to
// `bytes`: blocks of up to 1024 bytes until a short or empty block or a
// failed read (what came before it stays). Each caller makes its own answer
// from the steps'.
SResourceRead ReadPluginResource(ai::int32 type, const char* name, std::vector<unsigned char>& bytes);
