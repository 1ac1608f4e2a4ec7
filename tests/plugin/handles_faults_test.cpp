// The handle, alignment, turn and spreading operations when the host fails:
// every host call failed in turn leaves nothing open and nothing misused;
// spreading either completes or leaves the mesh and the path as they were.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "SpreadFixture.h"
#include "edit/Align.h"
#include "edit/Handles.h"
#include "edit/SpreadAlongPath.h"

namespace {

using qxt::kIp;
using qxt::kJp;

class HandlesFaultTest : public qxt::SpreadTest {
protected:
    // A 2 x 2 mesh with bent handles at (1, 1), a vertex after (0, 1) along
    // I; nodes (1, 1), (2, 1), (1, 2) and the vertex selected.
    ArtObject* BuildHandles() {
        ArtObject* mesh = NewMesh(2, 2);
        MakeBetween(mesh, qxt::Between{0, 1, kAIMeshIAxis});
        SetHandlePolar(mesh, 1, 1, kIp, 0.3, 0.2);
        SetHandlePolar(mesh, 1, 1, kJp, 0.3, 1.2);
        SetHandle(mesh, 2, 1, qxt::kIm, NodePoint(mesh, 2, 1));
        Select(mesh, {"1,1", "2,1", "1,2", "0,1+I", "0,0", "2,2"});
        return mesh;
    }
};

TEST_F(HandlesFaultTest, EveryFailedHostCallLeavesNothingOpen) {
    const struct {
        const char* what;
        std::function<void()> run;
    } ops[] = {
        {"SmoothNodes(1, 1, 0)", [] { qx::handles::SmoothNodes(1, 1, 0); }},
        {"SmoothNodes(0, 0, 1)", [] { qx::handles::SmoothNodes(0, 0, 1); }},
        {"Nodes13or0(0, 0, 0, 0)", [] { qx::handles::Nodes13or0(0, 0, 0, 0); }},
        {"Nodes13or0(0, 1, 1, 0)", [] { qx::handles::Nodes13or0(0, 1, 1, 0); }},
        {"Nodes13or0(1, 1, 1, 1)", [] { qx::handles::Nodes13or0(1, 1, 1, 1); }},
        {"Angle90Deg(1, 1)", [] { qx::handles::Angle90Deg(1, 1); }},
        {"Angle90Deg(0, 1)", [] { qx::handles::Angle90Deg(0, 1); }},
        {"NodesAlign(0, 0)", [] { qx::align::NodesAlign(0, 0); }},
        {"NodesAlign(1, 2)", [] { qx::align::NodesAlign(1, 2); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        ArtObject* mesh = nullptr;
        qxt::FaultSweep([&] { StartSession(); }, [&] { mesh = BuildHandles(); }, op.run,
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            ExpectSound(mesh);
                        });
    }
}

// Alignment over two meshes: a failed host call that answers with a code
// leaves both meshes as they were, never one aligned and the other not.
// Cells of 3 keep every handle at a whole number, which the build with
// 32-bit reals writes back exactly.
TEST_F(HandlesFaultTest, AlignmentMovesThePointsOfEveryMeshOrNone) {
    std::string before, clean;
    qxt::FaultSweep([&] { StartSession(); },
                    [&] {
                        const std::optional<std::string> error = qxh::loadDocumentText(
                            R"({"version": 1, "layers": [{"name": "L", "children": [)"
                            R"({"type": "mesh", "id": "a", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [3, 3],)"
                            R"( "nodes": [{"node": [1, 1], "p": [4.5, 1.5], "selected": true}, {"node": [1, 2], "selected": true}]}},)"
                            R"( {"type": "mesh", "id": "b", "selected": true, "grid": {"I": 3, "J": 1, "origin": [0, 0], "cell": [3, 3],)"
                            R"( "nodes": [{"node": [0, 0], "selected": true}, {"node": [2, 1], "p": [7.5, 10.5], "selected": true}]}}]}]})");
                        ASSERT_FALSE(error) << *error;
                        before = qxh::dumpDocument();
                    },
                    [] { qx::align::NodesAlign(1, 0); },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        const std::string now = qxh::dumpDocument();
                        if (faulted.empty()) {
                            clean = now;
                            EXPECT_NE(clean, before);
                            return;
                        }
                        for (const char* direct : {"MeshSelection.", "MeshVertex.AtEnd", "MeshVertex.CountSegments"})
                            if (faulted.rfind(direct, 0) == 0) return;  // answers directly: may steer
                        EXPECT_TRUE(now == before || now == clean);
                    });
}

TEST_F(HandlesFaultTest, Turn180LeavesNothingOpen) {
    ArtObject* mesh = nullptr;
    qxt::FaultSweep([&] { StartSession(); },
                    [&] {
                        mesh = NewMesh(3, 2);
                        Select(mesh, {"0,1", "2,1", "3,1"});
                    },
                    [] { qx::align::Turn180(); },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        ExpectSound(mesh);
                    });
}

// Spreading: a 4-node run on a path of 3 anchors (subdivision), a vertex and
// knots between run nodes, another vertex selected off the run; and a whole
// mesh selected (block collapse).
TEST_F(HandlesFaultTest, SpreadingCompletesOrLeavesMeshAndPathAsTheyWere) {
    const struct {
        const char* what;
        bool block;
        int combination;
    } cases[] = {{"row", false, 0}, {"row, side changed", false, 2}, {"block, reversed", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before;
        ArtObject* path = nullptr;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            ArtObject* mesh = NewMesh(3, 1);
                            MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
                            AddKnots(mesh, 2, 0, kAIMeshIAxis, 2);
                            MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
                            if (c.block)
                                SelectWhole(mesh);
                            else
                                Select(mesh, {"0,0", "3,0", "0,0+J"});
                            path = NewPath({{{0, -1}, {0, -1}, {1, -2}}, {{2, -1}, {1.5, -1}, {2.5, -1}}, {{4, -1}, {4, -1}, {4, -1}}});
                            before = qxh::dumpDocument();
                        },
                        [&] { Click(157, c.combination); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::vector<ArtObject*> meshes = Meshes();
                            ASSERT_EQ(meshes.size(), 1u);
                            ExpectSound(meshes[0]);
                            const std::string now = qxh::dumpDocument();
                            if (faulted.empty()) {
                                EXPECT_FALSE(qxh::isLive(path));
                            }
                            if (!qxh::isLive(path)) return;  // completed
                            // The one step that cannot be undone: the path
                            // itself not disposed of after the mesh was laid.
                            if (now != before) {
                                EXPECT_EQ(faulted, "Art.DisposeArt");
                            }
                        });
    }
}

// The sewing entry works in place: what it reads and prepares fails before
// the first change, and leaves the mesh and the path as they were.
TEST_F(HandlesFaultTest, TheWorkerPreparesEverythingBeforeItsFirstChange) {
    for (const char* step : {"Path.GetPathSegmentCount", "Path.GetPathSegments", "Bezier.AIRealBezierDivide",
                             "Math.AIRealMultiple", "Mesh.GetNode", "MeshVertex.GetSegmentIndex",
                             "MeshSegment.GetEnd", "MeshSegment.NextOnAxis", "MeshVertex.IsEqual"}) {
        SCOPED_TRACE(step);
        StartSession();
        ArtObject* mesh = NewMesh(4, 1);
        MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
        ArtObject* path = NewPath(Straight({{0, -1}, {2, -2}, {4, -1}}));
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failAlways(step);
        EXPECT_EQ(qx::align::_NodesSpreadAlongPathForAddRowFromPath(mesh, path, 0, 0, 1, 0, 1), 1);
        qxh::watch().faults.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

// A host whose every step of one kind fails: the operation ends all the
// same and leaves the document as it was.
TEST_F(HandlesFaultTest, AStepThatAlwaysFailsEndsSpreading) {
    for (const char* step : {"MeshSegment.Join", "MeshSegment.NextOnAxis", "MeshSegment.GetEnd", "MeshVertex.Next",
                             "MeshSegment.DeleteKnots"}) {
        SCOPED_TRACE(step);
        StartSession();
        ArtObject* mesh = NewMesh(3, 1);
        MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
        MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
        Select(mesh, {"0,0", "3,0", "1,0+I"});
        NewPath(Straight({{0, -1}, {2, -2}, {4, -1}}));
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failAlways(step);
        EXPECT_EQ(qx::align::NodesSpreadAlongPath(0, 1, 0), 1);
        qxh::watch().faults.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

}  // namespace
