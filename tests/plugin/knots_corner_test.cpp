// Moving a corner node onto a vertex of one of its sides: the outline, every
// curve, colour and anchor kind stay; selections that do not allow the move
// change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "MeshLines.h"
#include "edit/Knots.h"

namespace {

using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;
using qx::s::sMeshSelection;
using qx::s::sMeshVertexIterator;
using qxt::Labels;
using qxt::LineRead;

typedef std::pair<double, double> Pt2;

// The boundary from node A (end of the corner's I side) through the corner
// (0, 0) to node B (end of its J side).
LineRead Through(const LineRead& towardsA, const LineRead& towardsB) {
    LineRead r = towardsA.Reversed();
    r.kinds += towardsB.kinds.substr(1);
    r.points.insert(r.points.end(), towardsB.points.begin() + 1, towardsB.points.end());
    r.looks.insert(r.looks.end(), towardsB.looks.begin() + 1, towardsB.looks.end());
    return r;
}

class CornerMoveTest : public qxt::MeshLinesTest {
protected:
    // Every handle of the mesh with its smooth flag, as a sorted list: handles
    // do not move in a corner move, so each flag must still sit on its handle.
    std::vector<std::tuple<double, double, int>> HandleFlags(ArtObject* mesh) {
        std::vector<std::tuple<double, double, int>> out;
        ForEachVertex(mesh, [&](const std::string&, AIMeshVertexIterator v) {
            for (ai::int32 k = 0; k < sMeshVertexIterator->CountSegments(v); ++k) {
                AIRealPoint h{0, 0};
                EXPECT_EQ(sMeshVertexIterator->GetTangent(v, k, &h), kNoErr);
                out.emplace_back(h.h, h.v, sMeshVertexIterator->GetSmooth(v, k));
            }
        });
        std::sort(out.begin(), out.end());
        return out;
    }

    // A 2 x 2 mesh. Along I from (0, 0): knot, vertex S ("0,0+I"), knot;
    // along J from (0, 0): vertex W ("0,0+J"), knot. Every control bent,
    // the corner, S and W coloured, and smooth flags on S's pair and on the
    // corner's two handles.
    ArtObject* Build() {
        ArtObject* mesh = NewMesh(2, 2);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 3);
        AIMeshSegmentIterator s = Segment(mesh, 0, 0, kAIMeshIAxis);
        EXPECT_EQ(sMeshSegmentIterator->Split(s, 1), kNoErr);
        sMeshSegmentIterator->Release(s);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
        AddKnots(mesh, 0, 0, kAIMeshJAxis, 1, 1);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.2);
        Bend(mesh, 0, 0, kAIMeshJAxis, -0.15);
        Paint(mesh, "0,0", qxt::Rgb(1, 0, 0), AIReal(0.5));
        Paint(mesh, "0,0+I", qxt::Rgb(0, 1, 0), AIReal(0.75));
        Paint(mesh, "0,0+J", qxt::Rgb(0, 0, 1), AIReal(0.25));
        SetFlag(mesh, "0,0+I", 1, true);
        SetFlag(mesh, "0,0", 0, true);
        return mesh;
    }

    LineRead Boundary(ArtObject* mesh) {
        return Through(ReadLine(mesh, 0, 0, kAIMeshIAxis), ReadLine(mesh, 0, 0, kAIMeshJAxis));
    }

    // The closed outline from node (0, 0) round the four sides.
    std::vector<Pt2> Outline(ArtObject* mesh) {
        ai::int32 cellsI = 0, cellsJ = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &cellsI, &cellsJ), kNoErr);
        std::vector<Pt2> loop;
        auto add = [&](const std::vector<Pt2>& side, bool reversed) {
            std::vector<Pt2> s = side;
            if (reversed) std::reverse(s.begin(), s.end());
            loop.insert(loop.end(), s.begin(), s.end() - 1);
        };
        add(ReadLine(mesh, 0, 0, kAIMeshIAxis, true).points, false);
        add(ReadLine(mesh, cellsI, 0, kAIMeshJAxis, true).points, false);
        add(ReadLine(mesh, 0, cellsJ, kAIMeshIAxis, true).points, true);
        add(ReadLine(mesh, 0, 0, kAIMeshJAxis, true).points, true);
        return loop;
    }

    // Whether two closed outlines are the same loop, wherever each starts.
    static bool SameLoop(const std::vector<Pt2>& a, const std::vector<Pt2>& b) {
        if (a.size() != b.size()) return false;
        for (size_t r = 0; r < b.size(); ++r)
            if (std::equal(a.begin(), a.end() - std::ptrdiff_t(r), b.begin() + std::ptrdiff_t(r)) &&
                std::equal(a.end() - std::ptrdiff_t(r), a.end(), b.begin()))
                return true;
        return false;
    }

    // The lines that neither side of corner (0, 0) lies on.
    std::vector<LineRead> OtherLines(ArtObject* mesh) {
        std::vector<LineRead> lines = ReadAllLines(mesh);
        ai::int32 cellsI = 0, cellsJ = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &cellsI, &cellsJ), kNoErr);
        lines.erase(lines.begin() + cellsJ + 1);  // i = 0
        lines.erase(lines.begin());               // j = 0
        return lines;
    }
};

TEST_F(CornerMoveTest, TheCornerMovesOntoTheVertexAndEverythingElseStays) {
    ArtObject* mesh = Build();
    Select(mesh, {"0,0", "0,0+I"});
    const LineRead before = Boundary(mesh);
    ASSERT_EQ(before.kinds, "NKVKNVKN");  // A k S k corner W k B
    const auto outline = Outline(mesh);
    const auto others = OtherLines(mesh);
    const Pt2 s = before.points[6];

    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 0);
    const LineRead after = Boundary(mesh);
    EXPECT_EQ(after.kinds, "NKNKVVKN");  // S is the corner node, the corner a vertex
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.looks, before.looks);  // colours stay where they were
    EXPECT_EQ(NodePoint(mesh, 0, 0), s);
    EXPECT_TRUE(SameLoop(Outline(mesh), outline));
    EXPECT_EQ(OtherLines(mesh), others);
    // Each flag stays with its handle: S's handle towards A (its increasing
    // segment) is the corner's segment 0 now; the old corner's handle towards
    // A is the decreasing segment (0) of the vertex in its place.
    EXPECT_EQ(NodeFlag(mesh, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
    EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).flags.front(), "10");
    EXPECT_EQ(Selected(mesh), (Labels{"0,0"}));
    ExpectClean();
    ExpectSound(mesh);
}

// Every corner, with the vertex on either of its sides: on a 1 x 1 mesh with
// one vertex in the middle of each side.
TEST_F(CornerMoveTest, EveryCornerMovesOntoEitherSide) {
    const struct {
        const char* corner;
        ai::int32 i, j;
    } corners[] = {{"0,0", 0, 0}, {"1,0", 1, 0}, {"1,1", 1, 1}, {"0,1", 0, 1}};
    const char* sides[] = {"0,0+I", "1,0+J", "0,1+I", "0,0+J"};  // side 0, 1, 2, 3
    for (int c = 0; c < 4; ++c) {
        for (int other : {0, 3}) {  // the corner's two sides: c and c - 1
            const std::string vertex = sides[(c + other) % 4];
            SCOPED_TRACE(testing::Message() << "corner " << corners[c].corner << ", vertex " << vertex);
            StartSession();
            ArtObject* mesh = NewMesh(1, 1);
            for (int s = 0; s < 4; ++s) {
                const ai::int32 i = s == 1 ? 1 : 0, j = s == 2 ? 1 : 0;
                MakeBetween(mesh, qxt::Between{i, j, s % 2 == 0 ? kAIMeshIAxis : kAIMeshJAxis});
            }
            Bend(mesh, 0, 0, kAIMeshIAxis, 0.1);
            Bend(mesh, 1, 0, kAIMeshJAxis, 0.2);
            Select(mesh, {corners[c].corner, vertex});
            Pt2 at;
            ForEachVertex(mesh, [&](const std::string& l, AIMeshVertexIterator v) {
                AIRealPoint p{0, 0};
                if (l == vertex && sMeshVertexIterator->GetPoint(v, &p) == kNoErr) at = {p.h, p.v};
            });
            const auto outline = Outline(mesh);

            EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 0);
            EXPECT_EQ(NodePoint(mesh, corners[c].i, corners[c].j), at);
            EXPECT_TRUE(SameLoop(Outline(mesh), outline));
            EXPECT_EQ(Selected(mesh), (Labels{corners[c].corner}));
            ExpectClean();
            ExpectSound(mesh);
        }
    }
}

// Every corner with the vertex on either side, flags set on both corner
// handles (one on, one off) and on one handle of each vertex: every flag
// stays with the handle it describes.
TEST_F(CornerMoveTest, EveryFlagStaysWithItsHandle) {
    const struct {
        const char* corner;
        ai::int32 i, j;
    } corners[] = {{"0,0", 0, 0}, {"1,0", 1, 0}, {"1,1", 1, 1}, {"0,1", 0, 1}};
    const char* sides[] = {"0,0+I", "1,0+J", "0,1+I", "0,0+J"};
    for (int c = 0; c < 4; ++c) {
        for (int other : {0, 3}) {
            const std::string vertex = sides[(c + other) % 4];
            for (ai::int32 flagged : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "corner " << corners[c].corner << ", vertex " << vertex
                                                << ", flag on segment " << flagged);
                StartSession();
                ArtObject* mesh = NewMesh(1, 1);
                for (int s = 0; s < 4; ++s) {
                    const ai::int32 i = s == 1 ? 1 : 0, j = s == 2 ? 1 : 0;
                    MakeBetween(mesh, qxt::Between{i, j, s % 2 == 0 ? kAIMeshIAxis : kAIMeshJAxis});
                }
                Bend(mesh, 0, 0, kAIMeshIAxis, 0.1);
                Bend(mesh, 1, 0, kAIMeshJAxis, 0.2);
                Bend(mesh, 0, 1, kAIMeshIAxis, 0.3);
                Bend(mesh, 0, 0, kAIMeshJAxis, -0.2);
                for (int s = 0; s < 4; ++s) SetFlag(mesh, sides[s], (s + flagged) % 2, true);
                SetFlag(mesh, corners[c].corner, flagged, true);
                Select(mesh, {corners[c].corner, vertex});
                const auto before = HandleFlags(mesh);

                EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 0);
                EXPECT_EQ(HandleFlags(mesh), before);
                ExpectClean();
                ExpectSound(mesh);
            }
        }
    }
}

// The move would leave a side with more anchors than one segment can hold
// (30000 knots between the corner and S, 3000 more on the other side): it is
// refused before anything changes. It used to strip both sides, fail to
// build them, fail again to put them back, and lose them.
TEST_F(CornerMoveTest, AMoveTheHostCannotHoldIsRefusedAndNothingChanges) {
    ArtObject* mesh = NewMesh(2, 2);
    AddKnots(mesh, 0, 0, kAIMeshIAxis, 30001);
    AIMeshSegmentIterator s = Segment(mesh, 0, 0, kAIMeshIAxis);
    ASSERT_EQ(sMeshSegmentIterator->Split(s, 30000), kNoErr);  // S after 30000 knots
    sMeshSegmentIterator->Release(s);
    AddKnots(mesh, 0, 0, kAIMeshIAxis, 5000, 1);
    AddKnots(mesh, 0, 0, kAIMeshJAxis, 3000);
    Select(mesh, {"0,0", "0,0+I"});
    const std::string before = qxh::dumpDocument();

    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1);
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
    ExpectSound(mesh);
}

// A side found with more anchors than one segment holds (S between two runs
// of 20000 knots): the move fits and is done; and when it fails late (its
// last split refused) the copy made before it takes the mesh's place, the
// side as it was.
TEST_F(CornerMoveTest, ALongSideMovesAndComesBackWhole) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the last split fails" : "the move");
        StartSession();
        ArtObject* mesh = NewMesh(2, 2);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 20001);
        AIMeshSegmentIterator s = Segment(mesh, 0, 0, kAIMeshIAxis);
        ASSERT_EQ(sMeshSegmentIterator->Split(s, 20000), kNoErr);
        sMeshSegmentIterator->Release(s);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 20000, 1);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.001);
        Select(mesh, {"0,0", "0,0+I"});
        const LineRead before = Boundary(mesh);
        ASSERT_EQ(before.kinds.size(), 40005u);  // A, 20000 knots, S, 20000 knots, corner, W, B
        const auto outline = Outline(mesh);
        // The move splits out the old corner and W on side 1.
        if (fail) qxh::watch().faults.failNth("MeshSegment.Split", 2);

        EXPECT_EQ(MeshSwapCornerNodeAndVertex(), fail ? 1 : 0);
        qxh::watch().faults.clear();
        ASSERT_EQ(Meshes().size(), 1u);
        EXPECT_EQ(Meshes()[0] == mesh, !fail);
        mesh = Meshes()[0];
        const LineRead after = Boundary(mesh);
        EXPECT_EQ(after.points, before.points);
        EXPECT_EQ(after.looks, before.looks);
        EXPECT_EQ(after.kinds, fail ? before.kinds : "N" + std::string(20000, 'K') + "N" + std::string(20000, 'K') + "VVN");
        EXPECT_TRUE(SameLoop(Outline(mesh), outline));
        EXPECT_EQ(Selected(mesh), fail ? Labels({"0,0", "0,0+I"}) : Labels({"0,0"}));
        ExpectClean();
        ExpectSound(mesh);
    }
}

// A point the host's real type cannot carry back (past the largest float in
// the 32-bit build): the move is refused there and nothing changes; where
// the reals are doubles the same mesh moves.
TEST_F(CornerMoveTest, APointTheHostCannotTakeBackStopsTheMove) {
    ArtObject* mesh = Build();
    Select(mesh, {"0,0", "0,0+I"});
    // The knot between the corner and W lies far out, set in the host's own
    // double model.
    bool placed = false;
    for (auto& seg : mesh->mesh->segs) {
        if (!seg.alive || seg.a != qxh::nodeAt(*mesh->mesh, 0, 0) || seg.along != qxh::kAlongJ) continue;
        seg.pts[1].h = 1e39;
        placed = true;
        break;
    }
    ASSERT_TRUE(placed);
    const std::string before = qxh::dumpDocument();
    const bool floats = sizeof(AIReal) == 4;

    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), floats ? 1 : 0);
    if (floats) {
        EXPECT_EQ(qxh::dumpDocument(), before);
    } else {
        EXPECT_EQ(Selected(mesh), (Labels{"0,0"}));
    }
    ExpectClean();
    ExpectSound(mesh);
}

TEST_F(CornerMoveTest, SelectionsThatDoNotAllowTheMoveChangeNothing) {
    const struct {
        const char* what;
        Labels select;
    } cases[] = {
        {"the corner alone", {"0,0"}},
        {"the vertex alone", {"0,0+I"}},
        {"a vertex beyond the first node", {"0,0", "1,0+I"}},
        {"a vertex on a side away from the corner", {"0,0", "0,2+I"}},
        {"a corner and two vertices", {"0,0", "0,0+I", "0,0+J"}},
        {"a node that is not a corner", {"1,0", "0,0+I"}},
        {"two corners", {"0,0", "2,0"}},
        {"a corner, a vertex and another node", {"0,0", "0,0+I", "1,1"}},
    };
    auto build = [&] {
        ArtObject* mesh = Build();
        MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});
        MakeBetween(mesh, qxt::Between{0, 2, kAIMeshIAxis});
        return mesh;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = build();
        Select(mesh, c.select);
        const std::string before = qxh::dumpDocument();
        EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1);
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }

    SCOPED_TRACE("the whole mesh");
    StartSession();
    ArtObject* mesh = build();
    ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    std::string before = qxh::dumpDocument();
    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1);
    EXPECT_EQ(qxh::dumpDocument(), before);

    SCOPED_TRACE("two meshes, each with a corner and a vertex selected");
    StartSession();
    for (int k = 0; k < 2; ++k) Select(build(), {"0,0", "0,0+I"});
    before = qxh::dumpDocument();
    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1);
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

// Every host call of the move failed in turn: a finished move keeps the
// user's art object; one that did not finish leaves the document as it was,
// every (u, v) included (the copy made before the move takes the mesh's
// place).
TEST_F(CornerMoveTest, AFailedHostCallLeavesTheOutlineAndAFailedMoveLeavesTheMesh) {
    ArtObject* mesh = nullptr;
    LineRead before;
    std::vector<Pt2> outline;
    std::string document;
    int result = -1;
    qxt::FaultSweep([&] { StartSession(); },
                    [&] {
                        mesh = Build();
                        Select(mesh, {"0,0", "0,0+I"});
                        before = Boundary(mesh);
                        outline = Outline(mesh);
                        document = qxh::dumpDocument();
                    },
                    [&] { result = MeshSwapCornerNodeAndVertex(); },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        ASSERT_EQ(Meshes().size(), 1u);
                        ArtObject* now = Meshes()[0];
                        ExpectSound(now);
                        EXPECT_TRUE(SameLoop(Outline(now), outline));
                        const LineRead after = Boundary(now);
                        EXPECT_EQ(after.points, before.points);
                        EXPECT_EQ(after.looks, before.looks);
                        EXPECT_EQ(after.kinds, result == 0 ? "NKNKVVKN" : "NKVKNVKN");
                        EXPECT_EQ(Selected(now), result == 0 ? Labels({"0,0"}) : Labels({"0,0", "0,0+I"}));
                        if (result == 0) {
                            EXPECT_EQ(now, mesh);
                        } else {
                            EXPECT_EQ(qxh::dumpDocument(), document);
                        }
                    });
    // A failure and then a refused disposal of the half-moved mesh: the mesh
    // stays, its copy goes.
    RefusedDisposalSweep([&] { Select(Build(), {"0,0", "0,0+I"}); }, [] { MeshSwapCornerNodeAndVertex(); });
}

// A side whose vertices the host placed at (u, v) that a split cannot give
// again (0.15 and 0.3 on a side with knots): a move whose sixth segment
// request fails, as the sides are about to be stripped, answers 1 and leaves
// every (u, v) as it was; nothing is rebuilt by splitting.
TEST_F(CornerMoveTest, AFailedMoveGivesBackTheSidesVerticesWithTheirUV) {
    const char* const kDocument =
        R"({"layers": [{"children": [{"type": "mesh", "selected": true, "grid": {"I": 2, "J": 2, "origin": [0, 0], "cell": [10, 10],)"
        R"( "nodes": [{"node": [0, 0], "selected": true, "color": {"kind": "rgb", "values": [0, 0, 1]}}],)"
        R"( "chains": [{"from": [0, 0], "to": [1, 0], "vertices": [{"at": 0.3}, {"at": 0.6, "selected": true}], "knots": [1, 0, 2]},)"
        R"( {"from": [0, 0], "to": [0, 1], "vertices": [{"at": 0.5}], "knots": [1, 1]}]}}]}]})";
    const std::optional<std::string> error = qxh::loadDocumentText(kDocument);
    ASSERT_FALSE(error) << *error;
    const std::string before = qxh::dumpDocument();
    qxh::watch().faults.failNth("MeshVertex.GetSegment", 6);
    EXPECT_EQ(MeshSwapCornerNodeAndVertex(), 1);
    EXPECT_EQ(qxh::watch().faults.injected, 1);
    qxh::watch().faults.clear();
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectClean();
}

}  // namespace
