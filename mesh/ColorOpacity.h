// What one mesh point carries from one place to another: its colour, its
// opacity, or both, as the three flags say.
#pragma once

#include "Suites.h"

class CColorOpacity {
public:
    HostColor color;
    AIReal opacity;

    // Colour moves when sm_bUseColor or sm_bUseAll is set, opacity when
    // sm_bUseOpacity or sm_bUseAll is set. The dispatcher writes the first two
    // from the panel's check boxes before every command.
    static int sm_bUseColor;    // 1 at load
    static int sm_bUseOpacity;  // 0 at load
    static int sm_bUseAll;      // raised only around structural copies

    // A record that a read does not fill must still hold a colour the host
    // can take: white gray, fully opaque.
    CColorOpacity() : color{kHostGrayColor, {0, 0, 0, 0}}, opacity(1.0) {}

    // Each flag is tested when its step comes. Answers whether every read it
    // made succeeded, for callers that must not pass on a half-read record.
    bool Read(AIMeshVertexIterator vertex) {
        bool ok = true;
        if (sm_bUseColor || sm_bUseAll) ok &= qx::s::sMeshVertexIterator->GetColor(vertex, &color) == kNoErr;
        if (sm_bUseOpacity || sm_bUseAll)
            ok &= qx::s::sMeshVertexIterator->GetOpacity(vertex, &opacity) == kNoErr;
        return ok;
    }
    // Answers whether every write it made succeeded, for callers that must
    // not pass a half-written copy off as whole.
    bool Write(AIMeshVertexIterator vertex) const {
        bool ok = true;
        if (sm_bUseColor || sm_bUseAll) ok &= qx::s::sMeshVertexIterator->SetColor(vertex, &color) == kNoErr;
        if (sm_bUseOpacity || sm_bUseAll)
            ok &= qx::s::sMeshVertexIterator->SetOpacity(vertex, opacity) == kNoErr;
        return ok;
    }
};

// Raises CColorOpacity::sm_bUseAll for a structural copy and puts back the
// value it found, also when the copy ends by an exception.
class CUseAllScope {
public:
    CUseAllScope() : fSaved(CColorOpacity::sm_bUseAll) { CColorOpacity::sm_bUseAll = 1; }
    ~CUseAllScope() { CColorOpacity::sm_bUseAll = fSaved; }
    CUseAllScope(const CUseAllScope&) = delete;
    CUseAllScope& operator=(const CUseAllScope&) = delete;

private:
    int fSaved;
};

// Sets one of the flags above for a piece of work and puts back the value it
// found, also when the work ends by an exception.
class CFlagScope {
public:
    CFlagScope(int& flag, int value) : fFlag(flag), fSaved(flag) { flag = value; }
    ~CFlagScope() { fFlag = fSaved; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    int& fFlag;
    int fSaved;
};
