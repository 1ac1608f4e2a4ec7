// The knot and vertex operations when the host fails: every host call failed
// in turn leaves the document as it was or as the clean run left it, a sound
// mesh, nothing open, nothing misused; a failed list handles no mesh.
#include <gtest/gtest.h>

#include <functional>

#include "JoinFixture.h"
#include "edit/Knots.h"

namespace {

using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;

class KnotsFaultTest : public qxt::JoinTest {
protected:
    // A 2 x 1 mesh. Along I from (0, 0): knot, vertex, knot, vertex; from
    // (1, 0): two knots; along J from (0, 0): a vertex, then a knot. Nodes
    // (0, 0), (1, 0), (0, 1) and the first vertex of each line selected.
    ArtObject* Build() {
        ArtObject* mesh = NewMesh(2, 1);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 4);
        AIMeshSegmentIterator s = Segment(mesh, 0, 0, kAIMeshIAxis);
        EXPECT_EQ(sMeshSegmentIterator->Split(s, 3), kNoErr);
        EXPECT_EQ(sMeshSegmentIterator->Split(s, 1), kNoErr);
        sMeshSegmentIterator->Release(s);
        AddKnots(mesh, 1, 0, kAIMeshIAxis, 2);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
        AddKnots(mesh, 0, 0, kAIMeshJAxis, 1, 1);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.2);
        Select(mesh, {"0,0", "1,0", "0,1", "0,0+I", "0,0+J"});
        return mesh;
    }

    std::vector<std::pair<double, double>> Nodes(ArtObject* mesh) {
        std::vector<std::pair<double, double>> nodes;
        for (ai::int32 j = 0; j <= 1; ++j)
            for (ai::int32 i = 0; i <= 2; ++i) nodes.push_back(NodePoint(mesh, i, j));
        return nodes;
    }

    struct Op {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Op> ops_ = {
        {"KnotsSplit", [] { KnotsSplit(); }},
        {"KnotsDel(0)", [] { KnotsDel(0); }},
        {"KnotsDel(1)", [] { KnotsDel(1); }},
        {"MeshSegmentsJoin", [] { MeshSegmentsJoin(); }},
        {"VerticesDel(0)", [] { VerticesDel(0); }},
        {"VerticesDel(1)", [] { VerticesDel(1); }},
    };
};

// The work is structural (joins and splits give vertices the host's (u, v)
// and colours), so it is done on the user's mesh with a copy standing by: a
// failure puts the copy in its place as the mesh was, a success keeps the
// user's own art object.
TEST_F(KnotsFaultTest, EveryFailedHostCallLeavesTheMeshAsBeforeOrAsTheCleanRunLeftIt) {
    for (const Op& op : ops_) {
        SCOPED_TRACE(op.what);
        ArtObject* mesh = nullptr;
        std::vector<std::pair<double, double>> nodes;
        std::string before, clean;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            mesh = Build();
                            nodes = Nodes(mesh);
                            before = qxh::dumpDocument();
                        },
                        op.run,
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::vector<ArtObject*> meshes = Meshes();
                            ASSERT_EQ(meshes.size(), 1u);
                            ExpectSound(meshes[0]);
                            EXPECT_EQ(Nodes(meshes[0]), nodes);
                            const std::string after = qxh::dumpDocument();
                            if (faulted.empty()) {
                                EXPECT_EQ(meshes[0], mesh) << "the user's art object stays";
                                EXPECT_NE(after, before) << "the fixture gives the operation no work";
                                clean = after;
                            } else if (!qxt::AnswersDirectly(faulted)) {
                                EXPECT_TRUE(after == before || after == clean)
                                    << "neither as before nor the clean result:\n" << after;
                            }
                        });
        // A failure and then a refused disposal of the half-changed mesh:
        // the mesh stays, its copy goes.
        RefusedDisposalSweep([&] { Build(); }, op.run);
    }
}

// A host whose every step of one kind fails: each walk ends all the same.
TEST_F(KnotsFaultTest, AStepThatAlwaysFailsEndsEveryWalk) {
    std::vector<Op> all = ops_;
    all.push_back({"MeshSwapCornerNodeAndVertex", [] { MeshSwapCornerNodeAndVertex(); }});
    for (const char* step : {"MeshSegment.NextOnAxis", "MeshSegment.Next", "MeshVertex.Next", "MeshSegment.GetEnd",
                             "MeshSegment.Join", "MeshSegment.Split"}) {
        for (const Op& op : all) {
            SCOPED_TRACE(testing::Message() << op.what << ", failing every " << step);
            StartSession();
            ArtObject* mesh = Build();
            if (std::string(op.what) == "MeshSwapCornerNodeAndVertex") {
                ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, 0), kNoErr);
                Select(mesh, {"0,0", "0,0+J"});
            }
            qxh::watch().faults.failAlways(step);
            op.run();
            qxh::watch().faults.clear();
            ExpectClean();
            ASSERT_EQ(Meshes().size(), 1u);
            ExpectSound(Meshes()[0]);
        }
    }
}

TEST_F(KnotsFaultTest, AFailedListHandlesNoMesh) {
    std::vector<Op> all = ops_;
    all.push_back({"MeshSwapCornerNodeAndVertex", [] { EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1); }});
    for (const Op& op : all) {
        SCOPED_TRACE(op.what);
        StartSession();
        Build();
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
        qxh::watch().clearLog();
        op.run();
        EXPECT_EQ(qxh::watch().calls.size(), 1u);
        qxh::watch().faults.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

}  // namespace
