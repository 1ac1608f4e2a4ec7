// The shared helpers that read a mesh's selection and handles: the selected
// sides and corner nodes, and the smooth flags of one vertex.
#include <gtest/gtest.h>

#include <array>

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

}  // namespace
