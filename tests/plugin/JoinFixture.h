// Documents for the sewing and joining operations, written in the host's
// file format, and the checks those operations share: where the result
// stands, what it looks like, and what is left when a disposal is refused
// once the result stands complete.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MeshLines.h"
#include "construct/DockedMeshes.h"
#include "host/io/DocumentIO.h"

namespace qxt {

class JoinTest : public MeshLinesTest {
protected:
    // Replaces the document; `children` are the first layer's art, topmost first.
    void Load(const std::string& children) {
        const std::string text = R"({"version": 1, "layers": [{"name": "L", "children": [)" + children + "]}]}";
        const std::optional<std::string> error = qxh::loadDocumentText(text);
        ASSERT_FALSE(error) << *error;
    }

    // A straight mesh of I x J cells of size w x h with node (0, 0) at (x, y).
    static std::string Grid(const std::string& id, int cellsI, int cellsJ, double x, double y, double w = 1,
                            double h = 1, const std::string& extra = "") {
        char buf[400];
        std::snprintf(buf, sizeof buf,
                      R"({"type": "mesh", "id": "%s", "selected": true, "grid": {"I": %d, "J": %d, "origin": [%.17g, %.17g], "cell": [%.17g, %.17g]%s}})",
                      id.c_str(), cellsI, cellsJ, x, y, w, h, extra.c_str());
        return buf;
    }

    // A one-cell mesh with corners 0..3 at the given points.
    static std::string Cell(const std::string& id, const std::vector<std::pair<double, double>>& at) {
        char buf[600];
        std::snprintf(buf, sizeof buf,
                      R"({"type": "mesh", "id": "%s", "selected": true, "grid": {"I": 1, "J": 1, "origin": [0, 0], "cell": [1, 1], "nodes": [)"
                      R"({"node": [0, 0], "p": [%.17g, %.17g]}, {"node": [1, 0], "p": [%.17g, %.17g]}, )"
                      R"({"node": [1, 1], "p": [%.17g, %.17g]}, {"node": [0, 1], "p": [%.17g, %.17g]}]}})",
                      id.c_str(), at[0].first, at[0].second, at[1].first, at[1].second, at[2].first, at[2].second,
                      at[3].first, at[3].second);
        return buf;
    }

    // An open path through the points, every handle on its anchor.
    static std::string Path(const std::string& id, const std::vector<std::pair<double, double>>& at,
                            bool closed = false) {
        std::string s = R"({"type": "path", "id": ")" + id + R"(", "selected": true, "closed": )" +
                        (closed ? "true" : "false") + R"(, "segments": [)";
        for (size_t k = 0; k < at.size(); ++k) {
            char buf[120];
            std::snprintf(buf, sizeof buf, R"(%s{"p": [%.17g, %.17g], "selected": true})", k ? ", " : "",
                          at[k].first, at[k].second);
            s += buf;
        }
        return s + "]}";
    }

    static ArtObject* Art(const std::string& id) { return qxh::findArtById(id); }

    ai::int32 SizeI(ArtObject* mesh) {
        ai::int32 i = 0, j = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &i, &j), kNoErr);
        return i;
    }
    ai::int32 SizeJ(ArtObject* mesh) {
        ai::int32 i = 0, j = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &i, &j), kNoErr);
        return j;
    }

    // Every node's place, row by row.
    std::vector<std::pair<double, double>> NodePoints(ArtObject* mesh) {
        std::vector<std::pair<double, double>> out;
        const ai::int32 cellsI = SizeI(mesh), cellsJ = SizeJ(mesh);
        for (ai::int32 j = 0; j <= cellsJ; ++j)
            for (ai::int32 i = 0; i <= cellsI; ++i) out.push_back(NodePoint(mesh, i, j));
        return out;
    }

    // Runs MeshAddMany and answers the one mesh left, checking that every
    // art named is gone and the mesh is sound and selected.
    ArtObject* JoinedReplacing(const std::vector<std::string>& ids) {
        std::vector<ArtObject*> sources;
        for (const auto& id : ids) sources.push_back(Art(id));
        EXPECT_EQ(MeshAddMany(0), 0);
        ExpectClean();
        for (size_t k = 0; k < sources.size(); ++k) EXPECT_FALSE(qxh::isLive(sources[k])) << ids[k];
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        if (meshes.size() != 1) return nullptr;
        ExpectSound(meshes[0]);
        EXPECT_TRUE(qxh::isSelected(meshes[0]));
        return meshes[0];
    }

    // Runs `op` and expects the document exactly as before, nothing open.
    void ExpectUnchangedBy(const std::function<void()>& op) {
        const std::string before = qxh::dumpDocument();
        op();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }

    // The art of the first layer, topmost first.
    static std::vector<ArtObject*> LayerArt() { return qxh::document().layers[0]->children; }

    // The one live mesh that is none of `sources`; null (and a failure)
    // unless there is exactly one.
    ArtObject* ResultBeside(const std::vector<ArtObject*>& sources) {
        ArtObject* found = nullptr;
        int count = 0;
        for (ArtObject* m : Meshes()) {
            bool source = false;
            for (ArtObject* s : sources) source = source || s == m;
            if (!source) {
                found = m;
                ++count;
            }
        }
        EXPECT_EQ(count, 1);
        return count == 1 ? found : nullptr;
    }

    // After a disposal the host refused once the result stood complete: at
    // most `most` of the art named by `ids` stayed, and without them the
    // document is exactly the clean result.
    bool CleanResultBeside(const std::vector<std::string>& ids, const std::string& clean, size_t most = 1) {
        std::vector<ArtObject*> left;
        for (const std::string& id : ids)
            if (ArtObject* a = Art(id)) left.push_back(a);
        if (left.size() > most) return false;
        for (ArtObject* a : left)
            if (qx::s::sArt->DisposeArt(a) != kNoErr) return false;
        return DumpAtRealPrecision() == clean;
    }
};

}  // namespace qxt
