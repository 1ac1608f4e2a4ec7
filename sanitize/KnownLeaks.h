// Leaks inside third-party libraries that the leak check must not count,
// each kept to the one call that makes it. LeakSanitizer's suppressions
// match frames by name, and the library frames here have none: Debian ships
// the libraries stripped, and the fast unwinder stops inside them. So the
// call is run with the leak check off for this thread instead; everything
// else, and every allocation of ours, stays checked.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QX_LEAK_CHECK 1
#endif
#endif

namespace qx_sanitize {

// cairo 1.16 loses 472 bytes each time a translucent group drawn on an SVG
// surface is let go: the group's recording surface, freed while the SVG
// holds a snapshot of it, is copied by _cairo_recording_surface_snapshot
// (libcairo.so.2+0x5c0f0 in Debian's 1.16.0-7) and the copy never freed.
// `release` lets go of the group; the allocations made meanwhile are not
// counted as leaks.
template <typename F>
void releaseCairoGroup(F&& release) {
#ifdef QX_LEAK_CHECK
    __lsan_disable();
    release();
    __lsan_enable();
#else
    release();
#endif
}

}  // namespace qx_sanitize
