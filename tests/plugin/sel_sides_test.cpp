// The shared helpers that read a mesh's selection and handles: the selected
// sides and corner nodes, the smooth flags of one vertex and of every node,
// and the pixel-perfect flag of new marks.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "MeshOpFixture.h"
#include "mesh/Helpers.h"

namespace {

using qxt::Between;
using qxt::Labels;

typedef std::array<int, 4> Four;

using SidesTest = qxt::MeshOpTest;

TEST_F(SidesTest, SelectedSidesAndCorners) {
    const struct {
        const char* what;
        ai::int32 cellsI, cellsJ;
        Labels selected;
        Four sides, corners;
    } cases[] = {
        {"one cell, four corners", 1, 1, {"0,0", "1,0", "1,1", "0,1"}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"one cell, corners 0 and 1", 1, 1, {"0,0", "1,0"}, {1, 0, 0, 0}, {1, 1, 0, 0}},
        {"one cell, corners 1 and 3", 1, 1, {"1,0", "0,1"}, {0, 0, 0, 0}, {0, 1, 0, 1}},
        {"one cell along I only", 1, 2, {"0,0", "1,0", "1,2"}, {1, 0, 0, 0}, {1, 1, 1, 0}},
        {"larger mesh, four corners", 3, 2, {"0,0", "3,0", "3,2", "0,2"}, {0, 0, 0, 0},
         {1, 1, 1, 1}},
        {"a node on each side", 3, 2, {"1,0", "3,1", "2,2", "0,1"}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"vertices between nodes", 3, 2, {"0,0+J", "2,0+I"}, {1, 0, 0, 1}, {0, 0, 0, 0}},
        {"inside points only", 3, 2, {"1,1", "1,1+I"}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(c.cellsI, c.cellsJ);
        if (c.cellsI == 3) {
            for (const Between& b : {Between{0, 0, kAIMeshJAxis}, Between{2, 0, kAIMeshIAxis},
                                     Between{1, 1, kAIMeshIAxis}})
                MakeBetween(mesh, b);
        }
        Select(mesh, c.selected);
        Four sides = {7, 7, 7, 7}, corners = {7, 7, 7, 7};
        EXPECT_EQ(ZF_GetSelSidesAndNodes(mesh, sides.data(), corners.data()), 0);
        EXPECT_EQ(sides, c.sides);
        EXPECT_EQ(corners, c.corners);

        // Either output may be left out.
        Four onlySides = {7, 7, 7, 7}, onlyCorners = {7, 7, 7, 7};
        EXPECT_EQ(ZF_GetSelSidesAndNodes(mesh, onlySides.data(), nullptr), 0);
        EXPECT_EQ(ZF_GetSelSidesAndNodes(mesh, nullptr, onlyCorners.data()), 0);
        EXPECT_EQ(ZF_GetSelSidesAndNodes(mesh, nullptr, nullptr), 0);
        EXPECT_EQ(onlySides, c.sides);
        EXPECT_EQ(onlyCorners, c.corners);
        ExpectClean();
    }
}

TEST_F(SidesTest, AFailureWritesNothing) {
    for (const char* fn : {"Mesh.GetSelection", "Mesh.GetSize", "Mesh.GetNode"}) {
        SCOPED_TRACE(fn);
        StartSession();
        ArtObject* mesh = NewMesh(1, 1);
        Select(mesh, {"0,0", "1,0"});
        qxh::watch().faults.failNth(fn, 1);
        Four sides = {7, 7, 7, 7}, corners = {7, 7, 7, 7};
        EXPECT_EQ(ZF_GetSelSidesAndNodes(mesh, sides.data(), corners.data()), 1);
        EXPECT_EQ(sides, (Four{7, 7, 7, 7}));
        EXPECT_EQ(corners, (Four{7, 7, 7, 7}));
        ExpectClean();
    }
}

// ---- smooth flags of one vertex -------------------------------------------------------

using SmoothTest = qxt::MeshOpTest;

// The smooth flags of the vertex's segments in order.
std::vector<int> Flags(AIMeshVertexIterator v) {
    std::vector<int> out;
    for (ai::int32 k = 0; k < qxt::sMeshVertexIterator->CountSegments(v); ++k)
        out.push_back(qxt::sMeshVertexIterator->GetSmooth(v, k) ? 1 : 0);
    return out;
}

TEST_F(SmoothTest, ACornerNodeChangesNoFlag) {
    const ai::int32 corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& at : corners) {
        for (int preset : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "corner (" << at[0] << ", " << at[1] << ") flags "
                                            << preset);
            StartSession();
            ArtObject* mesh = NewMesh(2, 2);
            AIMeshVertexIterator v = nullptr;
            ASSERT_EQ(qxt::sMesh->GetNode(mesh, at[0], at[1], &v), kNoErr);
            for (ai::int32 k = 0; k < 2; ++k) qxt::sMeshVertexIterator->SetSmooth(v, k, preset);
            EXPECT_EQ(ZF_MeshVertex_CheckSmooth(v, 1, 1), 0);
            EXPECT_EQ(Flags(v), std::vector<int>(2, preset));
            qxt::sMeshVertexIterator->Release(v);
            ExpectClean();
        }
    }
}

TEST_F(SmoothTest, AnInnerNodeGetsTheFlagsOfItsIncreasingSegments) {
    // Node (1, 1) of a fresh grid: I-, J-, I+, J+ with straight handles.
    const struct {
        const char* what;
        int doI, doJ;
        bool bendIPlus;
        std::vector<int> flags;
    } cases[] = {
        {"both pairs, straight", 1, 1, false, {0, 0, 1, 1}},
        {"only the I pair", 1, 0, false, {0, 0, 1, 0}},
        {"only the J pair", 0, 1, false, {0, 0, 0, 1}},
        {"a bent I pair", 1, 1, true, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = NewMesh(2, 2);
        AIMeshVertexIterator v = nullptr;
        ASSERT_EQ(qxt::sMesh->GetNode(mesh, 1, 1, &v), kNoErr);
        ASSERT_EQ(Flags(v), (std::vector<int>{0, 0, 0, 0}));
        if (c.bendIPlus) {
            qxt::sMeshVertexIterator->SetSmooth(v, 2, 1);
            const AIRealPoint bent{AIReal(1.3), AIReal(1.2)};
            qxt::sMeshVertexIterator->SetTangent(v, 2, &bent);
        }
        EXPECT_EQ(ZF_MeshVertex_CheckSmooth(v, c.doI, c.doJ), 0);
        EXPECT_EQ(Flags(v), c.flags);
        qxt::sMeshVertexIterator->Release(v);
        ExpectClean();
    }
}

// Every node of a mesh: each node with a pair gets the pair's flag on its
// increasing segment from its handles (a bent pair 0, a straight one 1);
// every other flag (decreasing segments, lone border segments, corners)
// stays as it was. The iterators are all given back, also when a node
// cannot be had.
TEST_F(SmoothTest, EveryNodeOfTheMeshGetsItsPairFlags) {
    StartSession();
    ArtObject* mesh = NewMesh(3, 2);
    const AIMeshAxis axes[2] = {kAIMeshIAxis, kAIMeshJAxis};
    const AIMeshAxisSense senses[2] = {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing};
    auto eachNode = [&](const std::function<void(ai::int32, ai::int32, AIMeshVertexIterator)>& work) {
        for (ai::int32 j = 0; j <= 2; ++j)
            for (ai::int32 i = 0; i <= 3; ++i) {
                AIMeshVertexIterator v = nullptr;
                ASSERT_EQ(qxt::sMesh->GetNode(mesh, i, j, &v), kNoErr);
                work(i, j, v);
                qxt::sMeshVertexIterator->Release(v);
            }
    };
    // Every flag preset: 1 on corners and on node (1, 1)'s I+ (whose handle
    // is then bent), 0 elsewhere.
    auto preset = [](ai::int32 i, ai::int32 j, int a, int s) {
        const bool corner = (i == 0 || i == 3) && (j == 0 || j == 2);
        return corner || (i == 1 && j == 1 && a == 0 && s == 0) ? 1 : 0;
    };
    eachNode([&](ai::int32 i, ai::int32 j, AIMeshVertexIterator v) {
        for (int a = 0; a < 2; ++a)
            for (int s = 0; s < 2; ++s) {
                const ai::int32 k = qxt::sMeshVertexIterator->GetSegmentIndex(v, axes[a], senses[s]);
                if (k >= 0) qxt::sMeshVertexIterator->SetSmooth(v, k, preset(i, j, a, s));
            }
        if (i == 1 && j == 1) {
            const ai::int32 k = qxt::sMeshVertexIterator->GetSegmentIndex(v, kAIMeshIAxis, kAIMeshAxisIncreasing);
            const AIRealPoint bent{AIReal(1.3), AIReal(1.2)};
            qxt::sMeshVertexIterator->SetTangent(v, k, &bent);
        }
    });

    EXPECT_EQ(ZF_MeshNodes_CheckSmooth(mesh), 0);
    eachNode([&](ai::int32 i, ai::int32 j, AIMeshVertexIterator v) {
        for (int a = 0; a < 2; ++a) {
            const bool pair =
                qxt::sMeshVertexIterator->GetSegmentIndex(v, axes[a], kAIMeshAxisIncreasing) >= 0 &&
                qxt::sMeshVertexIterator->GetSegmentIndex(v, axes[a], kAIMeshAxisDecreasing) >= 0;
            for (int s = 0; s < 2; ++s) {
                const ai::int32 k = qxt::sMeshVertexIterator->GetSegmentIndex(v, axes[a], senses[s]);
                if (k < 0) continue;
                const bool bent = i == 1 && j == 1 && a == 0;
                const int want = pair && s == 0 ? (bent ? 0 : 1) : preset(i, j, a, s);
                EXPECT_EQ(qxt::sMeshVertexIterator->GetSmooth(v, k) ? 1 : 0, want)
                    << "node " << i << "," << j << " axis " << a << " sense " << s;
            }
        }
    });
    ExpectClean();

    // A size or node the host will not hand out ends the walk with nothing
    // open, and with the host's code: the flags from there on are unset, and
    // a construction that answered 0 here would keep a mesh it never finished.
    const struct {
        const char* fn;
        int nth;
    } reads[] = {{"Mesh.GetSize", 1}, {"Mesh.GetNode", 5}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.fn);
        qxh::watch().faults.failNth(r.fn, r.nth);
        EXPECT_EQ(ZF_MeshNodes_CheckSmooth(mesh), kFaultInjectedErr);
        EXPECT_EQ(qxh::watch().faults.injected, 1);
        qxh::watch().faults.clear();
        ExpectClean();
    }
}

// ---- pixel-perfect flag of new marks ------------------------------------------------

TEST_F(SmoothTest, PixelPerfectIsSetAsAskedAndAFailureIsAnswered) {
    StartSession();
    ArtObject* art = NewMesh(1, 1);
    ASSERT_TRUE(art->pixelPerfect);  // new art starts with it on
    EXPECT_EQ(ZF_SetPixelPerfect(&art, 0), kNoErr);
    EXPECT_FALSE(art->pixelPerfect);
    EXPECT_EQ(ZF_SetPixelPerfect(&art, 1), kNoErr);
    EXPECT_TRUE(art->pixelPerfect);
    EXPECT_EQ(ZF_SetPixelPerfect(nullptr, 0), kBadParameterErr);
    qxh::watch().faults.failNth("Art.SetArtPixelPerfect", 1);
    EXPECT_EQ(ZF_SetPixelPerfect(&art, 0), kFaultInjectedErr);
    qxh::watch().faults.clear();
    EXPECT_TRUE(art->pixelPerfect);
    ExpectClean();
}

}  // namespace
