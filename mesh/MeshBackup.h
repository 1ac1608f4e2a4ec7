// A copy of a mesh, made before work in place that the host cannot undo
// exactly: a vertex joined away loses its colour and its (u, v), and one split
// out again gets the host's; a grid line inserted or removed likewise. The
// work changes the user's own mesh, so that on success its art object stays
// (its handle, its place, its key-object status) and the copy goes. Unless
// the work is committed, the copy takes the mesh's place with the mesh's
// selection, and the document is as it was, except that the mesh is a new
// art object: the host lets the plug-in read the key object but not set it,
// so a mesh that was the key object is no longer one after a failure.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "MeshLine.h"

class CMeshBackup {
public:
    CMeshBackup() = default;
    ~CMeshBackup() { Restore(); }
    CMeshBackup(const CMeshBackup&) = delete;
    CMeshBackup& operator=(const CMeshBackup&) = delete;

    // Records the mesh's selection and duplicates it directly above itself,
    // once: the first change the work makes calls it, so that a run with
    // nothing to change makes no copy. A failure is thrown with nothing
    // changed and nothing made.
    void Make(ArtObject* mesh) {
        using namespace qx::s;
        if (fCopy) return;
        {
            CSelectionHold selection;
            selection.Get(mesh);
            fSelection.Record(mesh, selection.s);
        }
        fSelection.Done();  // put back on the copy only, never on the mesh
        Check(sArt->DuplicateArt(mesh, kPlaceAbove, mesh, &fCopy));
        fMesh = mesh;
    }

    // The work is whole: the copy goes. When the host will not dispose of
    // it, the code is thrown and the copy still takes the mesh's place.
    void Commit() {
        if (!fCopy) return;
        qx::s::Check(qx::s::sArt->DisposeArt(fCopy));
        fCopy = nullptr;
    }

    // Gives the copy the mesh's place now, as the holder would when it
    // goes, for a caller that hands on the art now standing there: the copy,
    // or the mesh when the host would not dispose of it; the mesh, or null
    // before Make, when nothing was copied or the work was committed.
    ArtObject* Restore() noexcept {
        using namespace qx::s;
        if (!fCopy) return fMesh;
        ArtObject* copy = fCopy;
        fCopy = nullptr;
        if (sArt->DisposeArt(fMesh) != kNoErr) {
            sArt->DisposeArt(copy);  // the mesh stays as far as it got
            return fMesh;
        }
        fMesh = copy;
        try {
            fSelection.PutBack(copy);
        } catch (...) {
        }
        return copy;
    }

private:

    ArtObject* fMesh = nullptr;
    ArtObject* fCopy = nullptr;  // null until made, and once committed or restored
    CSelectionKeep fSelection;
};
