// The selection operations when the host fails: every host call of each
// operation failed in turn leaves the document as before or as the clean
// run left it, and the failures after which a mesh must keep the selection
// it had.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MeshLines.h"
#include "host/io/DocumentIO.h"
#include "mesh/MeshRegion.h"
#include "mesh/Selection.h"

namespace {

using qxt::Between;
using qxt::Labels;

class SelectionFaultTest : public qxt::MeshLinesTest {
protected:
    // A 3 x 3 mesh with a vertex after (1, 1) along J and one after (0, 2)
    // along I; nodes (0, 0), (2, 2), (3, 1) and the first vertex selected.
    void Build() {
        mesh_ = NewMesh(3, 3);
        MakeBetween(mesh_, Between{1, 1, kAIMeshJAxis});
        MakeBetween(mesh_, Between{0, 2, kAIMeshIAxis});
        Select(mesh_, kStart);
    }

    const Labels kStart = {"0,0", "2,2", "3,1", "1,1+J"};
    ArtObject* mesh_ = nullptr;
};

TEST_F(SelectionFaultTest, EveryFailedHostCallLeavesTheMeshAsBeforeOrAsTheCleanRunLeftIt) {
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
        WholeOrNothingSweep([&] { Build(); }, [&] { op.run(mesh_); });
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

// The operations that clear a mesh's selection before selecting anew, with
// every host call failed in turn (the deselect and each select included):
// the mesh ends with the operation's whole answer or with the selection it
// had, its selected flag included; never with nothing, part of the answer,
// or the old selection merged with the new.
TEST_F(SelectionFaultTest, AFailureAfterTheClearPutsTheSelectionBack) {
    const struct {
        const char* what;
        std::function<void(ArtObject*)> run;
    } ops[] = {
        {"Full", [](ArtObject*) { qx::sel::Full(false); }},
        {"_Full", [](ArtObject* m) { qx::sel::_Full(m, false); }},
        {"Perim", [](ArtObject*) { qx::sel::Perim(1, 1, 0); }},
        {"Perim nodes", [](ArtObject*) { qx::sel::Perim(1, 1, 1); }},
        {"Cross", [](ArtObject*) { qx::sel::Cross(1, 1, 0); }},
        {"Cross along J", [](ArtObject*) { qx::sel::Cross(0, 1, 0); }},
    };
    auto flag = [](ArtObject* m) {
        ai::int32 attr = 0;
        EXPECT_EQ(qx::s::sArt->GetArtUserAttr(m, kArtSelected, &attr), kNoErr);
        return attr & kArtSelected;
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        StartSession();
        Build();
        op.run(mesh_);
        const Labels answer = Selected(mesh_);
        ASSERT_NE(answer, kStart);
        const std::string clean = qxh::dumpDocument();
        int restored = 0;
        std::string before;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            Build();
                            before = qxh::dumpDocument();
                        },
                        [&] { op.run(mesh_); },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::string now = qxh::dumpDocument();
                            // A failed question answers "no" and cannot be told
                            // from a true one: what it decides may differ.
                            if (!qxt::AnswersDirectly(faulted)) {
                                EXPECT_TRUE(now == clean || now == before) << faulted << "\n" << now;
                            }
                            ExpectSound(mesh_);
                            EXPECT_EQ(flag(mesh_), kArtSelected) << faulted;
                            restored += !faulted.empty() && now == before;
                        });
        EXPECT_GT(restored, 0);
    }
}

// A mesh that is selected with no vertex selected keeps its flag when the
// work after the clear fails.
TEST_F(SelectionFaultTest, ASelectedMeshWithNoPointSelectedStaysSelected) {
    StartSession();
    mesh_ = NewMesh(2, 2);
    Select(mesh_, {"1,1"});
    AIMeshSelection selection = nullptr;
    AIMeshVertexIterator node = nullptr;
    ASSERT_EQ(qx::s::sMesh->GetSelection(mesh_, &selection), kNoErr);
    ASSERT_EQ(qx::s::sMesh->GetNode(mesh_, 1, 1, &node), kNoErr);
    ASSERT_EQ(qx::s::sMeshSelection->SelectVertex(selection, node, false), kNoErr);
    qx::s::sMeshVertexIterator->Release(node);
    qx::s::sMeshSelection->Release(selection);
    const std::string before = qxh::dumpDocument();
    qxh::watch().faults.failNth("Mesh.GetSelection", 3);  // the one taken after the clear
    EXPECT_EQ(qx::sel::_Full(mesh_, false), 1);
    qxh::watch().faults.clear();
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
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
