// The selected art of one type, as one matching request hands it out:
// topmost first, disposed of when the holder goes, also when a worker throws.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include <initializer_list>
#include <vector>

#include "Suites.h"

class CSelectedArt {
public:
    // A failed request counts as no match.
    explicit CSelectedArt(ai::int16 type) : CSelectedArt({type}) {}
    // Several types in one request: one list in paint order.
    explicit CSelectedArt(std::initializer_list<ai::int16> types) : CSelectedArt(types, kArtSelected) {}
    // The art of the types whose `whichAttr` attributes are all set; with 0,
    // every art of the types, selected or not.
    CSelectedArt(std::initializer_list<ai::int16> types, ai::int32 whichAttr) {
        std::vector<AIMatchingArtSpec> specs;
        for (ai::int16 type : types) specs.push_back(AIMatchingArtSpec{type, whichAttr, whichAttr});
        AIArtHandle** matches = nullptr;
        ai::int32 count = 0;
        fResult = qx::s::sAIMatchingArt->GetMatchingArt(specs.data(), ai::int16(specs.size()), &matches, &count);
        if (fResult == kNoErr && matches) {
            fMatches = matches;
            fCount = count;
        }
    }
    ~CSelectedArt() {
        if (fMatches) qx::s::sMdMemory->MdMemoryDisposeHandle(fMatches);
    }
    CSelectedArt(const CSelectedArt&) = delete;
    CSelectedArt& operator=(const CSelectedArt&) = delete;

    ai::int32 Count() const { return fCount; }
    // The host's answer to the request, for a caller that must tell a
    // failed request from no match.
    ASErr Result() const { return fResult; }
    AIArtHandle operator[](ai::int32 k) const { return (*fMatches)[k]; }

private:
    AIArtHandle** fMatches = nullptr;  // the host's list; null when nothing matched
    ai::int32 fCount = 0;
    ASErr fResult = kNoErr;
};

// The per-selection pattern: `work` on each selected art of the type in the
// host's order, topmost first. A failure thrown out of one object leaves it
// as far as it got and the next one is handled; a failed request handles
// nothing.
template <class Work>
void ForEachSelectedArt(ai::int16 type, Work work) {
    CSelectedArt arts(type);
    for (ai::int32 k = 0; k < arts.Count(); ++k) {
        try {
            work(arts[k]);
        } catch (...) {
        }
    }
}

template <class Work>
void ForEachSelectedMesh(Work work) {
    ForEachSelectedArt(kMeshArt, work);
}
