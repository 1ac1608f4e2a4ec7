// The handle, alignment, turn and spreading operations when the host fails:
// every host call failed in turn leaves nothing open and nothing misused,
// and the document exactly as before or exactly as the clean run left it.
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
    // Runs `op` once cleanly on what `build` makes: it changes the document
    // and leaves every mesh sound, so that the sweep has work to compare.
    void ExpectWork(const std::function<void()>& build, const std::function<void()>& op) {
        StartSession();
        build();
        const std::string before = qxh::dumpDocument();
        op();
        EXPECT_NE(qxh::dumpDocument(), before) << "the fixture gives the operation no work";
        ExpectClean();
        for (ArtObject* m : Meshes()) ExpectSound(m);
    }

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

TEST_F(HandlesFaultTest, EveryFailedHostCallLeavesTheMeshAsBeforeOrAsTheCleanRunLeftIt) {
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
        ExpectWork([&] { BuildHandles(); }, op.run);
        WholeOrNothingSweep([&] { BuildHandles(); }, op.run);
    }
}

// Alignment over two meshes: a failed host call that answers with a code
// leaves both meshes as they were, never one aligned and the other not.
// Cells of 3 keep every handle at a whole number, which the build with
// 32-bit reals writes back exactly.
TEST_F(HandlesFaultTest, AlignmentMovesThePointsOfEveryMeshOrNone) {
    const auto build = [] {
        const std::optional<std::string> error = qxh::loadDocumentText(
            R"({"version": 1, "layers": [{"name": "L", "children": [)"
            R"({"type": "mesh", "id": "a", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [3, 3],)"
            R"( "nodes": [{"node": [1, 1], "p": [4.5, 1.5], "selected": true}, {"node": [1, 2], "selected": true}]}},)"
            R"( {"type": "mesh", "id": "b", "selected": true, "grid": {"I": 3, "J": 1, "origin": [0, 0], "cell": [3, 3],)"
            R"( "nodes": [{"node": [0, 0], "selected": true}, {"node": [2, 1], "p": [7.5, 10.5], "selected": true}]}}]}]})");
        ASSERT_FALSE(error) << *error;
    };
    const auto op = [] { qx::align::NodesAlign(1, 0); };
    ExpectWork(build, op);
    WholeOrNothingSweep(build, op);
}

TEST_F(HandlesFaultTest, Turn180LeavesTheMeshAsBeforeOrAsTheCleanRunLeftIt) {
    const auto build = [&] {
        ArtObject* mesh = NewMesh(3, 2);
        Select(mesh, {"0,1", "2,1", "3,1"});
    };
    const auto op = [] { qx::align::Turn180(); };
    ExpectWork(build, op);
    WholeOrNothingSweep(build, op);
}

// Spreading: a 4-node run on a path of 3 anchors (subdivision), a vertex and
// knots between run nodes, another vertex selected off the run; and a whole
// mesh selected (block collapse). The one step that cannot be undone is the
// path's own disposal once the mesh is laid: a path the host would not
// dispose of stays beside the complete result.
TEST_F(HandlesFaultTest, SpreadingCompletesOrLeavesMeshAndPathAsTheyWere) {
    const struct {
        const char* what;
        bool block;
        int combination;
    } cases[] = {{"row", false, 0}, {"row, side changed", false, 2}, {"block, reversed", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArtObject* path = nullptr;
        std::string before;
        const auto build = [&] {
            ArtObject* mesh = NewMesh(3, 1);
            MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
            AddKnots(mesh, 2, 0, kAIMeshIAxis, 2);
            MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
            if (c.block)
                SelectWhole(mesh);
            else
                Select(mesh, {"0,0", "3,0", "0,0+J"});
            path = NewPath({{{0, -1}, {0, -1}, {1, -2}}, {{2, -1}, {1.5, -1}, {2.5, -1}}, {{4, -1}, {4, -1}, {4, -1}}});
            before = qxt::DumpAtRealPrecision();
        };
        const auto op = [&] { Click(157, c.combination); };
        ExpectWork(build, op);
        EXPECT_FALSE(qxh::isLive(path)) << "the clean run consumes the path";
        WholeOrNothingSweep(build, op, [&](const std::string& faulted, const std::string& clean) {
            // As before is the sweep's own check, and must meet no disposal.
            if (qxt::DumpAtRealPrecision() == before) return false;
            if (faulted != "Art.DisposeArt" || !qxh::isLive(path)) return false;
            EXPECT_EQ(qx::s::sArt->DisposeArt(path), kNoErr);
            return qxt::DumpAtRealPrecision() == clean;
        });
        // A failure and then a refused disposal of the half-laid mesh: the
        // mesh stays, its copy goes.
        RefusedDisposalSweep(build, op);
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
