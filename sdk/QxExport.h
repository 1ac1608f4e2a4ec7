// What the plug-in's shared library makes visible to the host: the entry
// point and, off Windows, the resource table. Everything else is hidden.
// A build may define QX_EXPORT itself (the Windows DLL names its exports in a
// module-definition file instead).
#pragma once

#ifndef QX_EXPORT
#ifdef _WIN32
#define QX_EXPORT __declspec(dllexport)
#else
#define QX_EXPORT __attribute__((visibility("default")))
#endif
#endif
