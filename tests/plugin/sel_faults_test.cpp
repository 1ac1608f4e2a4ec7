// The selection operations when the host fails: every host call of each
// operation failed in turn, and the failures after which a mesh must keep
// the selection it had.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MeshOpFixture.h"
#include "mesh/MeshRegion.h"
#include "mesh/Selection.h"

namespace {

using qxt::Between;
using qxt::Labels;

class SelectionFaultTest : public qxt::MeshOpTest {
protected:
    // A 3 x 3 mesh with a vertex after (1, 1) along J and one after (0, 2)
    // along I; nodes (0, 0), (2, 2), (3, 1) and the first vertex selected.
    void Build() {
        mesh_ = NewMesh(3, 3);
        MakeBetween(mesh_, Between{1, 1, kAIMeshJAxis});
        MakeBetween(mesh_, Between{0, 2, kAIMeshIAxis});
        Select(mesh_, kStart);
    }

    Labels AllPoints() {
        Labels all;
        ForEachVertex(mesh_,
                      [&](const std::string& label, AIMeshVertexIterator) { all.insert(label); });
        return all;
    }

    const Labels kStart = {"0,0", "2,2", "3,1", "1,1+J"};
    ArtObject* mesh_ = nullptr;
};

TEST_F(SelectionFaultTest, EveryFailedHostCallLeavesNothingOpenAndTheMeshInPlace) {
    const struct {
        const char* what;
        std::function<void(ArtObject*)> run;
    } ops[] = {
        {"Nodes(0)", [](ArtObject*) { qx::sel::Nodes(0); }},
        {"Nodes(1)", [](ArtObject*) { qx::sel::Nodes(1); }},
        {"Nodes(2)", [](ArtObject*) { qx::sel::Nodes(2); }},
        {"Full(false)", [](ArtObject*) { qx::sel::Full(false); }},
        {"_Full(mesh, true)", [](ArtObject* m) { qx::sel::_Full(m, true); }},
        {"Perim(1, 1, 0)", [](ArtObject*) { qx::sel::Perim(1, 1, 0); }},
        {"Perim(0, 1, 1)", [](ArtObject*) { qx::sel::Perim(0, 1, 1); }},
        {"Cross(1, 1, 0)", [](ArtObject*) { qx::sel::Cross(1, 1, 0); }},
        {"Shift(1, 0)", [](ArtObject*) { qx::sel::Shift(1, 0); }},
        {"Shift(0, -1)", [](ArtObject*) { qx::sel::Shift(0, -1); }},
        {"GetMeshReg",
         [](ArtObject* m) {
             CMeshRegion r;
             r.GetMeshReg(m);
         }},
        {"GetMeshRegIncVert",
         [](ArtObject* m) {
             CMeshRegion r;
             int iFlags[4] = {}, jFlags[4] = {};
             r.GetMeshRegIncVert(m, 0, iFlags, jFlags);
         }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        Labels all;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            Build();
                            all = AllPoints();
                        },
                        [&] { op.run(mesh_); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            ASSERT_TRUE(qxh::isLive(mesh_));
                            EXPECT_EQ(AllPoints(), all);
                        });
    }
}

// A region that cannot be had must not be taken for the box {0, 0, 0, 0}:
// the mesh keeps the selection it had.
TEST_F(SelectionFaultTest, AFailedRegionLeavesTheSelectionAsItWas) {
    const struct {
        const char* what;
        std::function<void(qxh::Faults&)> inject;
    } faults[] = {
        {"the region's selection", [](qxh::Faults& f) { f.failNth("Mesh.GetSelection", 2); }},
        {"the region's first node", [](qxh::Faults& f) { f.failNth("Mesh.GetNode", 1); }},
        {"every step along J", [](qxh::Faults& f) { f.failAlways("MeshVertex.NextJ"); }},
        {"every step along I", [](qxh::Faults& f) { f.failAlways("MeshVertex.NextI"); }},
    };
    const struct {
        const char* what;
        std::function<void(ArtObject*)> run;
    } ops[] = {
        {"Full", [](ArtObject*) { qx::sel::Full(false); }},
        {"_Full", [](ArtObject* m) { EXPECT_EQ(qx::sel::_Full(m, false), 1); }},
        {"Perim", [](ArtObject*) { qx::sel::Perim(1, 1, 0); }},
        {"Cross", [](ArtObject*) { qx::sel::Cross(1, 1, 0); }},
    };
    for (const auto& op : ops) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(testing::Message() << op.what << ", failing " << fault.what);
            StartSession();
            Build();
            fault.inject(qxh::watch().faults);
            op.run(mesh_);
            EXPECT_GE(qxh::watch().faults.injected, 1);
            qxh::watch().faults.clear();
            EXPECT_EQ(Selected(mesh_), kStart);
            ExpectClean();
        }
    }
}

TEST_F(SelectionFaultTest, AFailedListHandlesNoMesh) {
    for (auto op : {+[] { qx::sel::Nodes(2); }, +[] { qx::sel::Full(false); },
                    +[] { qx::sel::Perim(1, 1, 0); }, +[] { qx::sel::Cross(1, 1, 0); },
                    +[] { qx::sel::Shift(1, 0); }}) {
        StartSession();
        Build();
        qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
        qxh::watch().clearLog();
        op();
        EXPECT_EQ(qxh::watch().calls.size(), 1u);
        qxh::watch().faults.clear();
        EXPECT_EQ(Selected(mesh_), kStart);
        ExpectClean();
    }
}

}  // namespace
