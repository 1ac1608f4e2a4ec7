// Density, zero-width rows, split and bridge when the host fails: for every
// host call failed in turn, the user's mesh is there with its shape, colours
// and vertices (or the work is complete), nothing extra is left, no handle
// stays open and nothing is misused.
#include <gtest/gtest.h>

#include <functional>

#include "ConstructFixture.h"
#include "construct/Density.h"
#include "construct/Split.h"
#include "construct/ZeroRows.h"

namespace {

class ConstructFaultTest : public qxt::ConstructTest {
protected:
    struct Op {
        const char* what;
        std::function<void()> build;
        std::function<void()> run;
        bool inPlace = false;  // works on the user's mesh with a copy standing by
    };

    // Whole documents compared: after a failure, exactly the document before
    // the command or exactly the one a clean run leaves.
    void SweepDocument(const Op& op) {
        SCOPED_TRACE(op.what);
        std::string before, after;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            op.build();
                            before = qxh::dumpDocument();
                        },
                        op.run,
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            for (ArtObject* m : Meshes()) ExpectSound(m);
                            const std::string now = qxh::dumpDocument();
                            if (faulted.empty()) {
                                after = now;
                                EXPECT_NE(after, before) << "the clean run changed nothing";
                                return;
                            }
                            // A failed question may decide otherwise; the
                            // mesh stays sound and nothing is left over.
                            if (!qxt::AnswersDirectly(faulted)) {
                                EXPECT_TRUE(now == before || now == after) << now;
                            }
                        });
        if (!op.inPlace) return;
        // A failure and then a refused disposal of the half-changed mesh:
        // the mesh stays, its copy goes.
        RefusedDisposalSweep(op.build, op.run);
    }

    ArtObject* WholeSelected(ArtObject* mesh) {
        qxt::Labels all;
        ForEachVertex(mesh, [&](const std::string& l, AIMeshVertexIterator) { all.insert(l); });
        Select(mesh, all);
        return mesh;
    }
};

TEST_F(ConstructFaultTest, EveryFailedHostCallLeavesTheDocumentBeforeOrDone) {
    const Op ops[] = {
        {"increase",
         [&] {
             ArtObject* mesh = Rich(3, 2);
             Collapse(mesh, 1);
             WholeSelected(mesh);
         },
         [] { qx::dens::Mul(1, 1); }, true},
        {"decrease",
         [&] {
             ArtObject* mesh = Rich(4, 3);
             Collapse(mesh, 2);
             WholeSelected(mesh);
         },
         [] { qx::dens::Div(1, 1); }, true},
        {"add a row", [&] { Select(Rich(2, 2), {"0,1"}); }, [] { AddZeroRow(); }},
        {"refresh a row",
         [&] {
             ArtObject* mesh = Bent(3, 2);
             Collapse(mesh, 0);
             Paint(mesh, "2,1", qxt::Rgb(0.9, 0.1, 0.1), AIReal(0.5));
             Select(mesh, {"1,0"});
         },
         [] { AddZeroRow(); }},
        {"delete a zero-width row",
         [&] {
             ArtObject* mesh = Bent(3, 2);
             Collapse(mesh, 0);
             Select(mesh, {"1,0"});
         },
         [] { DelZeroRow(0); }},
        {"delete one row", [&] { Select(Rich(3, 2), {"3,1"}); }, [] { DelZeroRow(1); }},
        {"split", [&] { Select(Rich(4, 3), {"2,0"}); }, [] { MeshCutter(); }},
    };
    for (const Op& op : ops) SweepDocument(op);
}

// The bridge works in place: after a failure the mesh that stands (the copy
// made before the first change) has both sides as they were read (every
// knot, Bezier point and vertex, with their looks).
TEST_F(ConstructFaultTest, AFailedBridgeRebuildsBothSides) {
    std::vector<qxt::LineRead> before, after;
    std::pair<ai::int32, ai::int32> size;
    qxt::FaultSweep([&] { StartSession(); },
                    [&] {
                        ArtObject* mesh = Strip();
                        before = Shape(mesh);
                        size = Size(mesh);
                    },
                    [] { MeshCutter(); },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        ASSERT_EQ(Meshes().size(), 1u);
                        ArtObject* mesh = Meshes()[0];
                        ExpectSound(mesh);
                        const std::vector<qxt::LineRead> now = Shape(mesh);
                        if (faulted.empty()) {
                            after = now;
                            EXPECT_EQ(Size(mesh), std::make_pair(1, 5));
                            return;
                        }
                        if (qxt::AnswersDirectly(faulted)) return;
                        if (Size(mesh) == size) {
                            EXPECT_EQ(now, before);
                        } else {
                            EXPECT_EQ(now, after);
                        }
                    });
}

}  // namespace
