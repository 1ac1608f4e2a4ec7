// Node handles by direction, read and written through the host's suites, for
// the handle, alignment and spreading tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "MeshLines.h"

namespace qxt {

typedef std::pair<double, double> Pt2;

// The four directions of a node: I+, I-, J+, J-.
enum Dir { kIp = 0, kIm = 1, kJp = 2, kJm = 3 };

class HandlesTest : public MeshLinesTest {
protected:
    static AIMeshAxis AxisOf(Dir d) { return d < kJp ? kAIMeshIAxis : kAIMeshJAxis; }
    static AIMeshAxisSense SenseOf(Dir d) {
        return d == kIp || d == kJp ? kAIMeshAxisIncreasing : kAIMeshAxisDecreasing;
    }

    // The handle of node (i, j) in direction d; the node's position when it
    // has no segment that way.
    Pt2 Handle(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d) {
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        AIRealPoint at{0, 0};
        EXPECT_EQ(sMeshVertexIterator->GetPoint(node, &at), kNoErr);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, AxisOf(d), SenseOf(d));
        if (k >= 0) {
            EXPECT_EQ(sMeshVertexIterator->GetTangent(node, k, &at), kNoErr);
        }
        sMeshVertexIterator->Release(node);
        return {at.h, at.v};
    }

    void SetHandle(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d, Pt2 to) {
        AIMeshVertexIterator node = nullptr;
        ASSERT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, AxisOf(d), SenseOf(d));
        ASSERT_GE(k, 0);
        const AIRealPoint at{AIReal(to.first), AIReal(to.second)};
        EXPECT_EQ(sMeshVertexIterator->SetTangent(node, k, &at), kNoErr);
        sMeshVertexIterator->Release(node);
    }

    // Sets the handle of node (i, j) in direction d at `length` and `angle`
    // from the node.
    void SetHandlePolar(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d, double length, double angle) {
        const Pt2 p = NodePoint(mesh, i, j);
        SetHandle(mesh, i, j, d, {p.first + length * std::cos(angle), p.second + length * std::sin(angle)});
    }

    void MoveNode(ArtObject* mesh, ai::int32 i, ai::int32 j, Pt2 to) {
        AIMeshVertexIterator node = nullptr;
        ASSERT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        const AIRealPoint at{AIReal(to.first), AIReal(to.second)};
        EXPECT_EQ(sMeshVertexIterator->SetPoint(node, &at), kNoErr);
        sMeshVertexIterator->Release(node);
    }

    // Length and angle of the handle from its node.
    std::pair<double, double> Polar(ArtObject* mesh, ai::int32 i, ai::int32 j, Dir d) {
        const Pt2 p = NodePoint(mesh, i, j), h = Handle(mesh, i, j, d);
        const double dh = h.first - p.first, dv = h.second - p.second;
        return {std::hypot(dh, dv), std::atan2(dv, dh)};
    }

    void SelectWhole(ArtObject* mesh) { ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr); }

    // Tolerance of positions computed through host reals.
    static double Tol() { return sizeof(AIReal) == 4 ? 2e-6 : 1e-12; }
};

// Angles compared round the circle.
inline double AngleGap(double a, double b) {
    double d = std::fmod(a - b, 2 * M_PI);
    if (d > M_PI) d -= 2 * M_PI;
    if (d <= -M_PI) d += 2 * M_PI;
    return std::fabs(d);
}

}  // namespace qxt
