// Art an operation made and has not yet handed to the document for good:
// disposed of when the holder goes, so that a failure leaves nothing half
// made behind. Keep() hands the art over.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "Suites.h"

class CNewArtHold {
public:
    ArtObject* art = nullptr;

    CNewArtHold() = default;
    ~CNewArtHold() {
        if (art) qx::s::sArt->DisposeArt(art);
    }
    CNewArtHold(const CNewArtHold&) = delete;
    CNewArtHold& operator=(const CNewArtHold&) = delete;

    ArtObject* Keep() {
        ArtObject* kept = art;
        art = nullptr;
        return kept;
    }
};
