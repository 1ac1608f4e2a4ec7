// What an in-place edit has changed of a mesh's vertices, so that a failure
// half-way can put every changed value back and leave the mesh as the user
// had it. Before each write the edit records what the vertex held: its colour
// and opacity, its position with every handle and smooth flag, or whether a
// selection holds it. Nothing is copied of the mesh beyond the vertices
// written.
// Uses the operations' suites (qx::s), so it runs inside a command; the
// vertices must stay where they are between record and restore (no knot,
// vertex or grid-line edits in between).
#pragma once

#include <vector>

#include "MeshLine.h"

class CVertexUndo {
public:
    CVertexUndo() = default;
    // Unless the work said it is done, the record goes back: a worker that
    // throws leaves its mesh as it found it.
    ~CVertexUndo() {
        if (!fDone) Restore();
        for (const Entry& e : fEntries) qx::s::sMeshVertexIterator->Release(e.vertex);
    }
    CVertexUndo(const CVertexUndo&) = delete;
    CVertexUndo& operator=(const CVertexUndo&) = delete;

    // Each Record call reads what the next write will change; a failed read
    // is thrown before anything of that vertex is written. Colour and opacity
    // are both kept, whatever the flags carry, so a flag changed between
    // record and restore cannot leave one of them changed.
    void RecordColor(AIMeshVertexIterator vertex) {
        using namespace qx::s;
        Entry e{kColor};
        Check(sMeshVertexIterator->GetColor(vertex, &e.color));
        Check(sMeshVertexIterator->GetOpacity(vertex, &e.opacity));
        Keep(vertex, e);
    }
    // The position, and the handle and smooth flag of every segment.
    void RecordGeometry(AIMeshVertexIterator vertex) {
        using namespace qx::s;
        Entry e{kGeometry};
        Check(sMeshVertexIterator->GetPoint(vertex, &e.point));
        const ai::int32 n = sMeshVertexIterator->CountSegments(vertex);
        if (n < 0 || n > 4) throw ASErr(kBadParameterErr);
        e.segments = n;
        for (ai::int32 k = 0; k < n; ++k) {
            Check(sMeshVertexIterator->GetTangent(vertex, k, &e.handle[k]));
            e.smooth[k] = sMeshVertexIterator->GetSmooth(vertex, k) != 0;
        }
        Keep(vertex, e);
    }
    // Whether `selection` holds the vertex; the selection must outlive the
    // record (declare the record after its holder).
    void RecordSelection(AIMeshVertexIterator vertex, AIMeshSelection selection) {
        Entry e{kSelection};
        e.selection = selection;
        e.selected = qx::s::sMeshSelection->ContainsVertex(selection, vertex) != 0;
        Keep(vertex, e);
    }

    // The work is whole: nothing goes back.
    void Done() { fDone = true; }

    // Writes the record back, last change first, so a vertex recorded twice
    // ends with what it held before the first write. A write the host
    // refuses does not stop the others. Answers whether every write went
    // through.
    bool Restore() {
        using namespace qx::s;
        bool ok = true;
        for (auto e = fEntries.rbegin(); e != fEntries.rend(); ++e) {
            AIMeshVertexIterator v = e->vertex;
            switch (e->what) {
            case kColor:
                ok &= sMeshVertexIterator->SetColor(v, &e->color) == kNoErr;
                ok &= sMeshVertexIterator->SetOpacity(v, e->opacity) == kNoErr;
                break;
            case kGeometry:
                ok &= sMeshVertexIterator->SetPoint(v, &e->point) == kNoErr;
                for (ai::int32 k = 0; k < e->segments; ++k) {
                    ok &= sMeshVertexIterator->SetTangent(v, k, &e->handle[k]) == kNoErr;
                    ok &= sMeshVertexIterator->SetSmooth(v, k, e->smooth[k]) == kNoErr;
                }
                break;
            case kSelection:
                ok &= sMeshSelection->SelectVertex(e->selection, v, e->selected) == kNoErr;
                break;
            }
        }
        fDone = true;
        return ok;
    }

private:
    enum What { kColor, kGeometry, kSelection };
    struct Entry {
        What what;
        AIMeshVertexIterator vertex = nullptr;  // the record's own copy
        HostColor color{kHostGrayColor, {0, 0, 0, 0}};
        AIReal opacity = 1;
        AIRealPoint point{0, 0};
        ai::int32 segments = 0;
        AIRealPoint handle[4] = {};
        bool smooth[4] = {};
        AIMeshSelection selection = nullptr;
        bool selected = false;
    };

    // The vertex is copied, so the record stays good when the caller's
    // iterator moves on or is released.
    void Keep(AIMeshVertexIterator vertex, Entry& e) {
        qx::s::Check(qx::s::sMeshVertexIterator->Copy(vertex, &e.vertex));
        fEntries.push_back(e);
    }

    std::vector<Entry> fEntries;
    bool fDone = false;
};
