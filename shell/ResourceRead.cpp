/*
 * Makes a data filter on one of the plug-in's own resources, opens it, appends its bytes to the
 * caller's vector block by block, and closes it, recording each step's error apart so callers
 * judge the result.
 */
#include "ResourceRead.h"

#include "Shell.h"

namespace {
constexpr size_t kReadBlock = 1024;
}  // namespace

SResourceRead ReadPluginResource(ai::int32 type, const char* name, std::vector<unsigned char>& bytes) {
    SResourceRead r;
    if (!sAIDataFilter) {
        r.made = kCantHappenErr;
        return r;
    }
    AIDataFilter* filter = nullptr;
    r.made = sAIDataFilter->NewResourceDataFilter(gPluginRef, type, 0, name, &filter);
    if (r.made == kNoErr && !filter) r.made = kCantHappenErr;
    if (r.made != kNoErr) {
        // Only a filter that was made is closed.
        if (filter) sAIDataFilter->UnlinkDataFilter(filter, nullptr);
        return r;
    }
    r.opened = sAIDataFilter->LinkDataFilter(nullptr, filter);
    if (r.opened == kNoErr) {
        for (;;) {
            char block[kReadBlock];
            size_t count = kReadBlock;
            r.read = sAIDataFilter->ReadDataFilter(filter, block, &count);
            if (r.read != kNoErr || count == 0) break;
            bytes.insert(bytes.end(), block, block + count);
            // A block shorter than the buffer ends the reading without another read: a 2500-byte
            // resource reads 1024, 1024 and 452 bytes.
            if (count < kReadBlock) break;
        }
    }
    // The filter exists from its making: it is closed even unopened.
    r.closed = sAIDataFilter->UnlinkDataFilter(filter, nullptr);
    return r;
}
