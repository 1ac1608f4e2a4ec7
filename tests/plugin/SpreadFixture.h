// Meshes and open paths for the spreading tests: paths built through the
// host's suites, lines of a mesh read back as points.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "HandlesFixture.h"
#include "host/io/DocumentIO.h"

namespace qxt {

struct Anchor {
    Pt2 p, in, out;
};

class SpreadTest : public HandlesTest {
protected:
    // A selected open path through the anchors; an anchor whose handles are
    // not given has them retracted.
    ArtObject* NewPath(const std::vector<Anchor>& anchors) {
        ArtObject* path = nullptr;
        EXPECT_EQ(sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path), kNoErr);
        std::vector<AIPathSegment> s;
        for (const Anchor& a : anchors)
            s.push_back(AIPathSegment{{AIReal(a.p.first), AIReal(a.p.second)},
                                      {AIReal(a.in.first), AIReal(a.in.second)},
                                      {AIReal(a.out.first), AIReal(a.out.second)},
                                      0});
        EXPECT_EQ(qx::s::sPath->SetPathSegmentCount(path, ai::int16(s.size())), kNoErr);
        if (!s.empty()) {
            EXPECT_EQ(qx::s::sPath->SetPathSegments(path, 0, ai::int16(s.size()), s.data()), kNoErr);
        }
        EXPECT_EQ(sArt->SetArtUserAttr(path, kArtSelected, kArtSelected), kNoErr);
        return path;
    }
    static std::vector<Anchor> Straight(const std::vector<Pt2>& points) {
        std::vector<Anchor> out;
        for (const Pt2& p : points) out.push_back({p, p, p});
        return out;
    }

    // The anchors of the line from node (i, j) along `axis` to its end:
    // nodes, vertices and knots, without the controls.
    std::vector<Pt2> Anchors(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis) {
        const LineRead l = ReadLine(mesh, i, j, axis, true);
        std::vector<Pt2> out;
        for (size_t k = 0; k < l.points.size(); k += 3) out.push_back(l.points[k]);
        return out;
    }

    static void ExpectPoints(const std::vector<Pt2>& got, const std::vector<Pt2>& want, double tol = 1e-5) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, tol) << "point " << k;
            EXPECT_NEAR(got[k].second, want[k].second, tol) << "point " << k;
        }
    }

    // The cross handle of node (i, j) seen from the node.
    Pt2 Offset(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d) {
        const Pt2 p = NodePoint(mesh, i, j), h = Handle(mesh, i, j, d);
        return {h.first - p.first, h.second - p.second};
    }

    ArtObject* Paths() {
        ArtObject* found = nullptr;
        qxh::forEachArt([&](ArtObject* a) {
            if (a->type == kPathArt) found = a;
        });
        return found;
    }
};

}  // namespace qxt
