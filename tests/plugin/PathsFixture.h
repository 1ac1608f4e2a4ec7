// Documents of paths and meshes for the operations that build a mesh from
// paths: paths with handles, selection and paint written in the host's file
// format, and the handles and looks of the meshes they make.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JoinFixture.h"

namespace qxt {

typedef std::optional<std::pair<double, double>> OptPt;

struct PathAnchor {
    double x, y;
    bool selected;
    OptPt in, out;  // on the anchor when left out

    PathAnchor(double x_, double y_, bool selected_ = true, OptPt in_ = std::nullopt, OptPt out_ = std::nullopt)
        : x(x_), y(y_), selected(selected_), in(in_), out(out_) {}
};

class PathsTest : public JoinTest {
protected:
    void SetUp() override {
        JoinTest::SetUp();
        CColorOpacity::sm_bUseColor = 1;
        CColorOpacity::sm_bUseOpacity = 1;
    }

    // A selected path through the anchors; `extra` adds members ("closed",
    // "style", "opacity", ...).
    static std::string PathOf(const std::string& id, const std::vector<PathAnchor>& anchors,
                              const std::string& extra = "") {
        std::string s = R"({"type": "path", "id": ")" + id + R"(", "selected": true)" + extra + R"(, "segments": [)";
        for (size_t k = 0; k < anchors.size(); ++k) {
            const PathAnchor& a = anchors[k];
            char buf[300];
            std::snprintf(buf, sizeof buf, R"(%s{"p": [%.17g, %.17g], "selected": %s)", k ? ", " : "", a.x, a.y,
                          a.selected ? "true" : "false");
            s += buf;
            if (a.in) {
                std::snprintf(buf, sizeof buf, R"(, "in": [%.17g, %.17g])", a.in->first, a.in->second);
                s += buf;
            }
            if (a.out) {
                std::snprintf(buf, sizeof buf, R"(, "out": [%.17g, %.17g])", a.out->first, a.out->second);
                s += buf;
            }
            s += "}";
        }
        return s + "]}";
    }

    // The handle of node (i, j) in (axis, sense).
    std::pair<double, double> HandleOf(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis,
                                       AIMeshAxisSense sense) {
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        AIRealPoint h{};
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, axis, sense);
        EXPECT_GE(k, 0);
        if (k >= 0) {
            EXPECT_EQ(sMeshVertexIterator->GetTangent(node, k, &h), kNoErr);
        }
        sMeshVertexIterator->Release(node);
        return {h.h, h.v};
    }
    // The same, seen from the node.
    std::pair<double, double> OffsetOf(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis,
                                       AIMeshAxisSense sense) {
        const auto p = NodePoint(mesh, i, j), h = HandleOf(mesh, i, j, axis, sense);
        return {h.first - p.first, h.second - p.second};
    }

    // Points of a line as read, within a tolerance that suits both real sizes.
    static void ExpectNear(const std::vector<std::pair<double, double>>& got,
                           const std::vector<std::pair<double, double>>& want, double tol = 1e-4) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, tol) << "point " << k;
            EXPECT_NEAR(got[k].second, want[k].second, tol) << "point " << k;
        }
    }

    static std::string Grey08Look(double opacity) {
        return LookText(HostColor{kHostThreeColor, {AIReal(0.800000011920929), AIReal(0.800000011920929),
                                                    AIReal(0.800000011920929), 0}},
                        AIReal(opacity));
    }
};

}  // namespace qxt
