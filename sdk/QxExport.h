// What the plug-in's shared library makes visible to the host: the entry
// point and, off Windows, the resource table. Everything else is hidden.
#pragma once

#ifdef _WIN32
#define QX_EXPORT __declspec(dllexport)
#else
#define QX_EXPORT __attribute__((visibility("default")))
#endif
