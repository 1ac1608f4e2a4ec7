// Copying a rectangle of one mesh into a new mesh, and copying between two
// meshes under a pair of index mappings (mirrors and rotations of the grid).
#include <gtest/gtest.h>

#include <functional>

#include "MeshLines.h"
#include "mesh/MeshPart.h"

namespace {

using qx::s::sArt;
using qx::s::sBlendStyle;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;
using qx::s::sMeshVertexIterator;
using qxt::Labels;
using qxt::LineRead;

class MeshPartTest : public qxt::MeshLinesTest {
protected:
    void SetUp() override {
        MeshLinesTest::SetUp();
        ASSERT_TRUE(qx::s::sBlendStyle);
    }

    // Three vertices with knots between two nodes: N V V K V K N.
    void ThreeVertices(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis) {
        AddKnots(mesh, i, j, axis, 5);
        AIMeshSegmentIterator s = Segment(mesh, i, j, axis);
        for (ai::int32 k : {3, 1, 0}) EXPECT_EQ(sMeshSegmentIterator->Split(s, k), kNoErr);
        sMeshSegmentIterator->Release(s);
    }

    // A vertex and a knot after it.
    void VertexAndKnot(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis) {
        MakeBetween(mesh, qxt::Between{i, j, axis});
        AddKnots(mesh, i, j, axis, 1, 1);
    }

    // A 4 x 4 mesh with three vertices on the I chain from (1, 0), a vertex
    // and a knot on the J chain from (2, 1), both bent; coloured nodes and
    // vertices, smooth flags on node (2, 0)'s I pair and on a vertex, a
    // selection inside and outside the part, opacity 0.5 and blending mode 3.
    ArtObject* BuildSource() {
        ArtObject* mesh = NewMesh(4, 4);
        ThreeVertices(mesh, 1, 0, kAIMeshIAxis);
        VertexAndKnot(mesh, 2, 1, kAIMeshJAxis);
        Bend(mesh, 1, 0, kAIMeshIAxis, 0.2);
        Bend(mesh, 2, 1, kAIMeshJAxis, -0.1);
        Paint(mesh, "1,0", qxt::Rgb(1, 0, 0), AIReal(0.5));
        Paint(mesh, "3,2", qxt::Rgb(0, 1, 0), AIReal(0.25));
        Paint(mesh, "1,0+I#2", qxt::Rgb(0, 0, 1), AIReal(0.75));
        Paint(mesh, "2,1+J", qxt::Rgb(1, 1, 0), 1);
        SetNodeFlag(mesh, 2, 0, kAIMeshIAxis, kAIMeshAxisIncreasing, true);
        SetFlag(mesh, "1,0+I", 1, true);
        Select(mesh, {"0,0", "1,0", "3,2", "1,0+I#2", "2,1+J"});
        EXPECT_EQ(sBlendStyle->SetOpacity(mesh, AIReal(0.5)), kNoErr);
        EXPECT_EQ(sBlendStyle->SetBlendingMode(mesh, 3), kNoErr);
        return mesh;
    }
};

// ---- MakeMeshPart ----------------------------------------------------------------

TEST_F(MeshPartTest, APartHoldsItsNodesChainsSelectionOpacityAndBlending) {
    ArtObject* art = BuildSource();
    const auto sourceLines = ReadAllLines(art);
    const Labels sourceSelection = Selected(art);
    ArtObject* part = nullptr;

    ASSERT_EQ(MakeMeshPart(art, &part, 1, 3, 0, 2), 0);
    ASSERT_TRUE(qxh::isLive(part));
    ASSERT_EQ(art->parent->children.size(), 2u);
    EXPECT_EQ(art->parent->children[0], part);  // directly above
    ai::int32 cellsI = 0, cellsJ = 0;
    ASSERT_EQ(sMesh->GetSize(part, &cellsI, &cellsJ), kNoErr);
    EXPECT_EQ(cellsI, 2);
    EXPECT_EQ(cellsJ, 2);
    for (ai::int32 i = 0; i <= 2; ++i) {
        for (ai::int32 j = 0; j <= 2; ++j) {
            SCOPED_TRACE(testing::Message() << "part node " << i << "," << j);
            EXPECT_EQ(NodePoint(part, i, j), NodePoint(art, i + 1, j));
            EXPECT_EQ(NodeLook(part, i, j), NodeLook(art, i + 1, j));
            if (i < 2) {
                EXPECT_EQ(ReadLine(part, i, j, kAIMeshIAxis), ReadLine(art, i + 1, j, kAIMeshIAxis));
            }
            if (j < 2) {
                EXPECT_EQ(ReadLine(part, i, j, kAIMeshJAxis), ReadLine(art, i + 1, j, kAIMeshJAxis));
            }
        }
    }
    EXPECT_EQ(ReadLine(part, 0, 0, kAIMeshIAxis).kinds, "NVVKVKN");
    EXPECT_EQ(NodeFlag(part, 1, 0, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
    EXPECT_EQ(Selected(part), (Labels{"0,0", "2,2", "0,0+I#2", "1,1+J"}));
    EXPECT_EQ(sBlendStyle->GetOpacity(part), AIReal(0.5));
    EXPECT_EQ(sBlendStyle->GetBlendingMode(part), 3);
    // The source is not touched.
    EXPECT_EQ(ReadAllLines(art), sourceLines);
    EXPECT_EQ(Selected(art), sourceSelection);
    ExpectClean();
    ExpectSound(part);
}

TEST_F(MeshPartTest, ThePartOfTheWholeRangeIsACopy) {
    ArtObject* art = BuildSource();
    ArtObject* part = nullptr;
    ASSERT_EQ(MakeMeshPart(art, &part, 0, 4, 0, 4), 0);
    EXPECT_EQ(ReadAllLines(part), ReadAllLines(art));
    EXPECT_EQ(Selected(part), Selected(art));
    EXPECT_EQ(sBlendStyle->GetOpacity(part), AIReal(0.5));
    EXPECT_EQ(sBlendStyle->GetBlendingMode(part), 3);
    ExpectClean();
    ExpectSound(part);
}

TEST_F(MeshPartTest, ARefusedRangeMakesNothingAndLeavesTheHandle) {
    const struct {
        int i0, i1, j0, j1;
    } ranges[] = {{1, 1, 0, 2}, {1, 3, 2, 2}, {3, 1, 0, 2}, {-1, 2, 0, 2}, {0, 2, -1, 1}, {0, 5, 0, 2}, {0, 2, 0, 5}};
    ArtObject* art = NewMesh(4, 4);
    const std::string before = qxh::dumpDocument();
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.i0 << ".." << r.i1 << " x " << r.j0 << ".." << r.j1);
        ArtObject* part = art;  // whatever the caller held stays
        EXPECT_EQ(MakeMeshPart(art, &part, r.i0, r.i1, r.j0, r.j1), 1);
        EXPECT_EQ(part, art);
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
    EXPECT_EQ(MakeMeshPart(art, nullptr, 0, 1, 0, 1), 1);
    EXPECT_EQ(qxh::dumpDocument(), before);
}

// ---- RestoreMeshPart -------------------------------------------------------------

// Where a mapping takes a source node and the source's two directions.
struct Mapping {
    const char* what;
    ZS_RestoreMeshData toMap;  // on the target; the source's record is the identity
    ai::int32 targetI, targetJ;
    std::function<std::pair<int, int>(int, int)> node;
    AIMeshAxis axisOfI, axisOfJ;       // the target axes the source's I and J run along
    AIMeshAxisSense senseOfI, senseOfJ;
};

// The grid-direction changes on a 2 x 3 source.
const std::vector<Mapping>& Mappings() {
    static const std::vector<Mapping> m = {
        {"identity", {0, 0, 0, 1, 0, 0, 2, 3}, 2, 3, [](int i, int j) { return std::make_pair(i, j); },
         kAIMeshIAxis, kAIMeshJAxis, kAIMeshAxisIncreasing, kAIMeshAxisIncreasing},
        {"flip I", {2, 0, 0, 1, 1, 0, 2, 3}, 2, 3, [](int i, int j) { return std::make_pair(2 - i, j); },
         kAIMeshIAxis, kAIMeshJAxis, kAIMeshAxisDecreasing, kAIMeshAxisIncreasing},
        {"flip J", {0, 3, 0, 1, 0, 1, 2, 3}, 2, 3, [](int i, int j) { return std::make_pair(i, 3 - j); },
         kAIMeshIAxis, kAIMeshJAxis, kAIMeshAxisIncreasing, kAIMeshAxisDecreasing},
        {"rotate clockwise", {3, 0, 1, 0, 0, 1, 3, 2}, 3, 2, [](int i, int j) { return std::make_pair(3 - j, i); },
         kAIMeshJAxis, kAIMeshIAxis, kAIMeshAxisIncreasing, kAIMeshAxisDecreasing},
        {"rotate counter-clockwise", {0, 2, 1, 0, 1, 0, 3, 2}, 3, 2,
         [](int i, int j) { return std::make_pair(j, 2 - i); }, kAIMeshJAxis, kAIMeshIAxis, kAIMeshAxisDecreasing,
         kAIMeshAxisIncreasing},
    };
    return m;
}

class RestoreMeshPartTest : public MeshPartTest {
protected:
    // A 2 x 3 source: a vertex and a knot on the I chain from (0, 1), three
    // vertices on the J chain from (1, 1), a vertex on the J chain from
    // (2, 0); coloured nodes and vertices; node (1, 1)'s I pair smooth and
    // its J pair not (the flags of the other segment the other way round);
    // a vertex's pair flag set.
    ArtObject* BuildSmallSource() {
        ArtObject* mesh = NewMesh(2, 3);
        VertexAndKnot(mesh, 0, 1, kAIMeshIAxis);
        ThreeVertices(mesh, 1, 1, kAIMeshJAxis);
        MakeBetween(mesh, qxt::Between{2, 0, kAIMeshJAxis});
        Bend(mesh, 0, 1, kAIMeshIAxis, 0.3);
        Bend(mesh, 1, 1, kAIMeshJAxis, 0.2);
        Paint(mesh, "0,0", qxt::Rgb(1, 0, 0), AIReal(0.5));
        Paint(mesh, "2,3", qxt::Rgb(0, 0, 1), AIReal(0.25));
        Paint(mesh, "0,1+I", qxt::Rgb(0, 1, 0), AIReal(0.75));
        Paint(mesh, "1,1+J#3", qxt::Rgb(1, 0, 1), AIReal(0.6));
        SetNodeFlag(mesh, 1, 1, kAIMeshIAxis, kAIMeshAxisIncreasing, true);
        SetNodeFlag(mesh, 1, 1, kAIMeshJAxis, kAIMeshAxisDecreasing, true);
        SetFlag(mesh, "1,1+J#2", 1, true);
        return mesh;
    }

    ArtObject* Target(ai::int32 cellsI, ai::int32 cellsJ) { return NewMesh(cellsI, cellsJ); }
};

TEST_F(RestoreMeshPartTest, EveryGridDirectionChangeCarriesNodesChainsAndFlags) {
    const ZS_RestoreMeshData identity = {0, 0, 0, 1, 0, 0, 2, 3};
    for (const Mapping& m : Mappings()) {
        SCOPED_TRACE(m.what);
        StartSession();
        ArtObject* from = BuildSmallSource();
        ArtObject* to = Target(m.targetI, m.targetJ);
        const auto sourceLines = ReadAllLines(from);
        ZS_RestoreMeshData fromMap = identity, toMap = m.toMap;

        ASSERT_EQ(RestoreMeshPart(from, to, &fromMap, &toMap), 0);
        for (int i = 0; i <= 2; ++i) {
            for (int j = 0; j <= 3; ++j) {
                SCOPED_TRACE(testing::Message() << "source node " << i << "," << j);
                const auto t = m.node(i, j);
                EXPECT_EQ(NodePoint(to, t.first, t.second), NodePoint(from, i, j));
                EXPECT_EQ(NodeLook(to, t.first, t.second), NodeLook(from, i, j));
                if (i < 2) {
                    EXPECT_EQ(ReadChain(to, t.first, t.second, m.axisOfI, m.senseOfI),
                              ReadLine(from, i, j, kAIMeshIAxis));
                }
                if (j < 3) {
                    EXPECT_EQ(ReadChain(to, t.first, t.second, m.axisOfJ, m.senseOfJ),
                              ReadLine(from, i, j, kAIMeshJAxis));
                }
            }
        }
        // A pair's flag lands on the target's increasing segment of that
        // pair, whichever way the mapping runs.
        const auto t = m.node(1, 1);
        EXPECT_EQ(NodeFlag(to, t.first, t.second, m.axisOfI, kAIMeshAxisIncreasing), 1);
        EXPECT_EQ(NodeFlag(to, t.first, t.second, m.axisOfI, kAIMeshAxisDecreasing), 0);
        EXPECT_EQ(NodeFlag(to, t.first, t.second, m.axisOfJ, kAIMeshAxisIncreasing), 0);
        EXPECT_EQ(NodeFlag(to, t.first, t.second, m.axisOfJ, kAIMeshAxisDecreasing), 1);
        EXPECT_EQ(ReadAllLines(from), sourceLines);
        EXPECT_TRUE(Selected(to).empty());
        ExpectClean();
        ExpectSound(to);
    }
}

// Every segment flag of every node, corners and borders included, under
// every mapping: a pair that both nodes have keeps its flags increasing on
// increasing; every other segment takes the flag of the source segment whose
// handle the mapping turns into its own.
TEST_F(RestoreMeshPartTest, EveryNodeFlagFollowsTheMapping) {
    const ZS_RestoreMeshData identity = {0, 0, 0, 1, 0, 0, 2, 3};
    const AIMeshAxis axes[2] = {kAIMeshIAxis, kAIMeshJAxis};
    const AIMeshAxisSense senses[2] = {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing};
    auto opposite = [](AIMeshAxisSense s) {
        return s == kAIMeshAxisIncreasing ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing;
    };
    // A pattern in which no two segments of one node agree everywhere.
    auto pattern = [](int i, int j, int a, int s) { return ((i * 5 + j * 3 + a * 2 + s) % 3) == 0; };
    for (const Mapping& m : Mappings()) {
        SCOPED_TRACE(m.what);
        StartSession();
        ArtObject* from = BuildSmallSource();
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 3; ++j)
                for (int a = 0; a < 2; ++a)
                    for (int s = 0; s < 2; ++s)
                        if (NodeFlag(from, i, j, axes[a], senses[s]) >= 0)
                            SetNodeFlag(from, i, j, axes[a], senses[s], pattern(i, j, a, s));
        ArtObject* to = Target(m.targetI, m.targetJ);
        ZS_RestoreMeshData fromMap = identity, toMap = m.toMap;
        ASSERT_EQ(RestoreMeshPart(from, to, &fromMap, &toMap), 0);

        int corners = 0, borders = 0;
        for (int i = 0; i <= 2; ++i) {
            for (int j = 0; j <= 3; ++j) {
                const auto t = m.node(i, j);
                int segments = 0;
                for (int a = 0; a < 2; ++a) {
                    const AIMeshAxis toAxis = a == 0 ? m.axisOfI : m.axisOfJ;
                    const AIMeshAxisSense toInc = a == 0 ? m.senseOfI : m.senseOfJ;
                    const bool pair = NodeFlag(from, i, j, axes[a], kAIMeshAxisIncreasing) >= 0 &&
                                      NodeFlag(from, i, j, axes[a], kAIMeshAxisDecreasing) >= 0;
                    for (int s = 0; s < 2; ++s) {
                        const int flag = NodeFlag(from, i, j, axes[a], senses[s]);
                        if (flag < 0) continue;
                        ++segments;
                        const AIMeshAxisSense toSense =
                            pair ? senses[s] : senses[s] == kAIMeshAxisIncreasing ? toInc : opposite(toInc);
                        SCOPED_TRACE(testing::Message() << "source node " << i << "," << j << " axis " << a
                                                        << " sense " << s);
                        EXPECT_EQ(NodeFlag(to, t.first, t.second, toAxis, toSense), flag);
                    }
                }
                corners += segments == 2;
                borders += segments == 3;
            }
        }
        EXPECT_EQ(corners, 4);
        EXPECT_EQ(borders, 6);
        ExpectClean();
    }
}

TEST_F(RestoreMeshPartTest, ASegmentThatAlreadyHasKnotsKeepsItsShapeAndTakesTheFlag) {
    ArtObject* from = NewMesh(2, 2);
    MakeBetween(from, qxt::Between{0, 0, kAIMeshIAxis});
    SetNodeFlag(from, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing, true);
    ArtObject* to = NewMesh(2, 2);
    AddKnots(to, 0, 0, kAIMeshIAxis, 2);
    Bend(to, 0, 0, kAIMeshIAxis, 0.4);
    const LineRead kept = ReadLine(to, 0, 0, kAIMeshIAxis);
    ZS_RestoreMeshData fromMap = {0, 0, 0, 1, 0, 0, 2, 2}, toMap = fromMap;

    ASSERT_EQ(RestoreMeshPart(from, to, &fromMap, &toMap), 0);
    EXPECT_EQ(ReadLine(to, 0, 0, kAIMeshIAxis).kinds, "NKKN");
    EXPECT_EQ(ReadLine(to, 0, 0, kAIMeshIAxis).points, kept.points);
    EXPECT_EQ(NodeFlag(to, 0, 0, kAIMeshIAxis, kAIMeshAxisIncreasing), 1);
    EXPECT_EQ(ReadLine(to, 1, 0, kAIMeshIAxis), ReadLine(from, 1, 0, kAIMeshIAxis));
    ExpectClean();
    ExpectSound(to);
}

TEST_F(RestoreMeshPartTest, RefusedRecordsCopyNothing) {
    const ZS_RestoreMeshData identity = {0, 0, 0, 1, 0, 0, 2, 3};
    const struct {
        const char* what;
        ZS_RestoreMeshData fromMap, toMap;
        ai::int32 targetI, targetJ;
    } cases[] = {
        {"both target axes alike", identity, {0, 0, 0, 0, 0, 0, 2, 3}, 2, 3},
        {"both source axes alike", {0, 0, 1, 1, 0, 0, 2, 3}, identity, 2, 3},
        {"an axis that is neither", identity, {0, 0, 2, 1, 0, 0, 2, 3}, 2, 3},
        {"a sense that is neither", identity, {0, 0, 0, 1, 2, 0, 2, 3}, 2, 3},
        {"a negative size", identity, {0, 0, 0, 1, 0, 0, -1, 3}, 2, 3},
        {"a target origin off the mesh", identity, {3, 0, 0, 1, 0, 0, 2, 3}, 2, 3},
        {"a source origin off the mesh", {0, 4, 0, 1, 0, 0, 2, 3}, identity, 2, 3},
        {"part nodes beyond the target", identity, {0, 0, 0, 1, 0, 0, 3, 3}, 2, 3},
        {"part nodes beyond the source", identity, {0, 0, 0, 1, 0, 0, 4, 4}, 4, 4},
        {"a flip that starts at the low end", identity, {0, 0, 0, 1, 1, 0, 2, 3}, 2, 3},
        {"a rotation on a grid of the wrong shape", identity, {3, 0, 1, 0, 0, 1, 3, 2}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* from = BuildSmallSource();
        ArtObject* to = Target(c.targetI, c.targetJ);
        ZS_RestoreMeshData fromMap = c.fromMap, toMap = c.toMap;
        const std::string before = qxh::dumpDocument();
        EXPECT_EQ(RestoreMeshPart(from, to, &fromMap, &toMap), 1);
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

TEST_F(RestoreMeshPartTest, GetNodeCorrAsksForTheMappedNode) {
    ArtObject* mesh = NewMesh(3, 2);
    ZS_RestoreMeshData clockwise = {3, 0, 1, 0, 0, 1, 3, 2};
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 3; ++j) {
            AIMeshVertexIterator got = nullptr, want = nullptr;
            ASSERT_EQ(GetNodeCorr(mesh, i, j, &got, &clockwise), kNoErr);
            ASSERT_EQ(sMesh->GetNode(mesh, 3 - j, i, &want), kNoErr);
            EXPECT_TRUE(sMeshVertexIterator->IsEqual(got, want));
            sMeshVertexIterator->Release(got);
            sMeshVertexIterator->Release(want);
        }
    }
    AIMeshVertexIterator none = nullptr;
    EXPECT_NE(GetNodeCorr(mesh, 0, 4, &none, &clockwise), kNoErr);  // (-1, 0): the host refuses
    EXPECT_EQ(none, nullptr);
    ExpectClean();
}

// ---- failures ------------------------------------------------------------------------

// A part is new art: after a failure the document is exactly as before, or
// exactly the clean run's; a call that answers directly may steer the copy,
// and then the part is sound and the source untouched.
TEST_F(MeshPartTest, AFailedPartLeavesNothingBehind) {
    ArtObject* art = nullptr;
    ArtObject* part = nullptr;
    int result = -1;
    std::vector<LineRead> lines;
    std::string before, clean;
    qxt::FaultSweep([&] { StartSession(); },
                    [&] {
                        art = NewMesh(2, 2);
                        VertexAndKnot(art, 0, 0, kAIMeshIAxis);
                        Select(art, {"1,1", "0,0+I"});
                        lines = ReadAllLines(art);
                        part = nullptr;
                        before = qxh::dumpDocument();
                    },
                    [&] { result = MakeMeshPart(art, &part, 0, 2, 0, 1); },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        ExpectSound(art);
                        EXPECT_EQ(ReadAllLines(art), lines);
                        const std::string now = qxh::dumpDocument();
                        if (faulted.empty()) {
                            EXPECT_EQ(result, 0);
                            clean = now;
                        }
                        if (result == 0) {
                            ExpectSound(part);
                            EXPECT_EQ(Meshes().size(), 2u);
                            if (now == clean) return;
                            EXPECT_TRUE(qxt::AnswersDirectly(faulted)) << "neither the clean result nor a failure:\n"
                                                                        << now;
                            ASSERT_EQ(sArt->DisposeArt(part), kNoErr);
                            EXPECT_EQ(qxh::dumpDocument(), before) << "the source changed";
                        } else {
                            EXPECT_EQ(part, nullptr);
                            EXPECT_EQ(Meshes().size(), 1u);
                            EXPECT_EQ(now, before);
                        }
                    });
}

// The transfer writes into a target the caller made for it and disposes of
// when the copy fails, so a failure may leave the target as far as it got:
// the target stays sound, and without it the document is exactly as it was,
// the source untouched. A clean run's result is exact.
TEST_F(RestoreMeshPartTest, AFailedTransferLeavesBothMeshesSound) {
    ArtObject* from = nullptr;
    ArtObject* to = nullptr;
    std::vector<LineRead> lines;
    const Mapping& m = Mappings()[3];  // rotate clockwise
    int result = -1;
    std::string clean;
    const auto build = [&] {
        from = NewMesh(2, 3);
        VertexAndKnot(from, 0, 1, kAIMeshIAxis);
        MakeBetween(from, qxt::Between{1, 1, kAIMeshJAxis});
        to = Target(m.targetI, m.targetJ);
        lines = ReadAllLines(from);
    };
    StartSession();
    build();
    ASSERT_EQ(sArt->DisposeArt(to), kNoErr);
    const std::string withoutTarget = qxh::dumpDocument();
    qxt::FaultSweep([&] { StartSession(); }, build,
                    [&] {
                        ZS_RestoreMeshData fromMap = {0, 0, 0, 1, 0, 0, 2, 3}, toMap = m.toMap;
                        result = RestoreMeshPart(from, to, &fromMap, &toMap);
                    },
                    [&](const std::string& faulted) {
                        ExpectClean(faulted);
                        ExpectSound(from);
                        ExpectSound(to);
                        EXPECT_EQ(ReadAllLines(from), lines);
                        EXPECT_EQ(Meshes().size(), 2u);
                        const std::string now = qxh::dumpDocument();
                        if (faulted.empty()) {
                            EXPECT_EQ(result, 0);
                            clean = now;
                        }
                        if (now == clean) return;
                        EXPECT_TRUE(result != 0 || qxt::AnswersDirectly(faulted))
                            << "a failure answered as success:\n" << now;
                        ASSERT_EQ(sArt->DisposeArt(to), kNoErr);
                        EXPECT_EQ(qxh::dumpDocument(), withoutTarget) << "the source changed";
                    });
}

// A host whose every step of one kind fails: the transfers end all the same.
TEST_F(RestoreMeshPartTest, AStepThatAlwaysFailsEndsEveryTransfer) {
    for (const char* step : {"MeshSegment.NextOnAxis", "MeshSegment.GetEnd", "MeshSegment.Split"}) {
        SCOPED_TRACE(step);
        StartSession();
        ArtObject* from = BuildSmallSource();
        ArtObject* to = Target(3, 2);
        ZS_RestoreMeshData fromMap = {0, 0, 0, 1, 0, 0, 2, 3}, toMap = Mappings()[3].toMap;
        qxh::watch().faults.failAlways(step);
        EXPECT_EQ(RestoreMeshPart(from, to, &fromMap, &toMap), 1);
        ArtObject* part = nullptr;
        EXPECT_EQ(MakeMeshPart(from, &part, 0, 2, 0, 3), 1);
        qxh::watch().faults.clear();
        EXPECT_EQ(part, nullptr);
        EXPECT_EQ(Meshes().size(), 2u);
        ExpectClean();
        ExpectSound(to);
    }
}

}  // namespace
