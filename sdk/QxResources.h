// The plug-in's resources as the build links them in off Windows (on Windows
// they live in the DLL's resource section). The host finds them by type and
// name; the id is informational.
#pragma once

#include "AITypes.h"
#include "QxExport.h"

struct QxResourceEntry {
    ai::uint32 type;  // four-character code, e.g. QxFourCC("PNGI")
    const char* name;
    ai::int32 id;
    const unsigned char* data;
    ai::uint32 size;
};

#define QX_RESOURCE_TABLE_SYMBOL "QxResources"
#define QX_RESOURCE_COUNT_SYMBOL "QxResourceCount"

#ifndef _WIN32
extern "C" {
QX_EXPORT extern const QxResourceEntry QxResources[];
QX_EXPORT extern const ai::uint32 QxResourceCount;
}
#endif
