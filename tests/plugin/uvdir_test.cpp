// Resetting the grid-line positions and turning or reflecting the grid
// direction: the new mesh keeps every point, handle, colour, opacity and
// smooth flag under the mapping, takes the old one's place and is selected;
// round trips give the mesh back; a failure leaves the user's mesh as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "MeshLines.h"
#include "edit/UVDirection.h"
#include "mesh/MeshPart.h"

namespace {

using qx::s::sArt;
using qx::s::sBlendStyle;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;
using qx::s::sMeshVertexIterator;

// Line positions are computed through the insertion rule, so they come back
// within the build's rounding.
const double kPositionTol = sizeof(AIReal) == 4 ? 2e-6 : 1e-12;

const AIMeshAxisSense kSenses[2] = {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing};
const AIMeshAxis kAxes[2] = {kAIMeshIAxis, kAIMeshJAxis};

// Where a direction change takes an old node and the old directions.
struct Turn {
    const char* what;
    int combination;  // of function id 167
    std::function<void()> run;
    bool swaps;  // I and J exchange places
    // Old node (i, j) of an I x J mesh -> new node.
    std::function<std::pair<int, int>(int, int, int, int)> node;
    AIMeshAxis axisOf[2];  // the new axes the old I and J run along
    AIMeshAxisSense senseOf[2];
};

const std::vector<Turn>& Turns() {
    static const std::vector<Turn> t = {
        {"rotate clockwise", 0, [] { qx::dir::Rotate(1); }, true,
         [](int i, int j, int, int J) { return std::make_pair(J - j, i); }, {kAIMeshJAxis, kAIMeshIAxis},
         {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing}},
        {"rotate counterclockwise", 1, [] { qx::dir::Rotate(0); }, true,
         [](int i, int j, int I, int) { return std::make_pair(j, I - i); }, {kAIMeshJAxis, kAIMeshIAxis},
         {kAIMeshAxisDecreasing, kAIMeshAxisIncreasing}},
        {"reflect in I", 2, [] { qx::dir::Flip(kAIMeshIAxis); }, false,
         [](int i, int j, int I, int) { return std::make_pair(I - i, j); }, {kAIMeshIAxis, kAIMeshJAxis},
         {kAIMeshAxisDecreasing, kAIMeshAxisIncreasing}},
        {"reflect in J", 3, [] { qx::dir::Flip(kAIMeshJAxis); }, false,
         [](int i, int j, int, int J) { return std::make_pair(i, J - j); }, {kAIMeshIAxis, kAIMeshJAxis},
         {kAIMeshAxisIncreasing, kAIMeshAxisDecreasing}},
    };
    return t;
}

AIMeshAxisSense Opposite(AIMeshAxisSense s) {
    return s == kAIMeshAxisIncreasing ? kAIMeshAxisDecreasing : kAIMeshAxisIncreasing;
}

// Everything of a mesh that a rebuild must keep, read through the host.
struct MeshRead {
    std::vector<qxt::LineRead> lines;
    std::map<std::pair<int, int>, std::string> looks;
    std::map<std::pair<int, int>, std::string> flags;  // per node: I+ I- J+ J- ('-' none)
    bool operator==(const MeshRead& o) const { return lines == o.lines && looks == o.looks && flags == o.flags; }
};

class UvDirTest : public qxt::MeshLinesTest {
protected:
    // A 4 x 2 mesh with curves, vertices and knots on lines along both
    // axes and on the border, coloured points, distinct smooth flags on
    // inner, border and corner nodes and on a vertex; art opacity 0.5 and
    // blending mode 3; wholly selected.
    ArtObject* Build() {
        ArtObject* mesh = NewMesh(4, 2);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});   // bottom border
        AddKnots(mesh, 1, 1, kAIMeshIAxis, 2);                  // inner line
        MakeBetween(mesh, qxt::Between{2, 1, kAIMeshJAxis});   // inner line along J
        AddKnots(mesh, 2, 1, kAIMeshJAxis, 1, 1);               // ... and a knot after the vertex
        MakeBetween(mesh, qxt::Between{4, 0, kAIMeshJAxis});   // right border
        AddKnots(mesh, 0, 1, kAIMeshJAxis, 1);                  // left border
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.15);
        Bend(mesh, 1, 1, kAIMeshIAxis, 0.2);
        Bend(mesh, 2, 1, kAIMeshJAxis, -0.1);
        Bend(mesh, 0, 1, kAIMeshJAxis, 0.05);
        Paint(mesh, "0,0", qxt::Rgb(1, 0, 0), AIReal(0.5));
        Paint(mesh, "4,2", qxt::Rgb(0, 0, 1), AIReal(0.25));
        Paint(mesh, "2,1", qxt::Rgb(0, 1, 0), AIReal(0.75));
        Paint(mesh, "0,0+I", qxt::Rgb(1, 1, 0), AIReal(0.6));
        Paint(mesh, "4,0+J", qxt::Rgb(0, 1, 1), AIReal(0.4));
        SetFlags(mesh);
        SetFlag(mesh, "2,1+J", 1, true);
        EXPECT_EQ(sBlendStyle->SetOpacity(mesh, AIReal(0.5)), kNoErr);
        EXPECT_EQ(sBlendStyle->SetBlendingMode(mesh, 3), kNoErr);
        EXPECT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
        return mesh;
    }

    // Neighbouring segments of a node, and neighbouring nodes, get opposite
    // flags, so that a flag that lands on the wrong segment or node shows.
    void SetFlags(ArtObject* mesh) {
        ai::int32 I = 0, J = 0;
        ASSERT_EQ(sMesh->GetSize(mesh, &I, &J), kNoErr);
        for (int j = 0; j <= J; ++j)
            for (int i = 0; i <= I; ++i) {
                AIMeshVertexIterator node = nullptr;
                ASSERT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
                for (ai::int32 k = 0; k < sMeshVertexIterator->CountSegments(node); ++k)
                    EXPECT_EQ(sMeshVertexIterator->SetSmooth(node, k, (i + j + k) % 2 == 0), kNoErr);
                sMeshVertexIterator->Release(node);
            }
    }

    MeshRead Read(ArtObject* mesh) {
        MeshRead r;
        r.lines = ReadAllLines(mesh);
        ai::int32 I = 0, J = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &I, &J), kNoErr);
        for (int j = 0; j <= J; ++j)
            for (int i = 0; i <= I; ++i) {
                r.looks[{i, j}] = NodeLook(mesh, i, j);
                std::string f;
                for (AIMeshAxis axis : kAxes)
                    for (AIMeshAxisSense sense : kSenses) {
                        const int flag = NodeFlag(mesh, i, j, axis, sense);
                        f += flag < 0 ? '-' : char('0' + flag);
                    }
                r.flags[{i, j}] = f;
            }
        return r;
    }

    std::vector<double> Positions(ArtObject* mesh, AIMeshAxis axis) {
        ai::int32 I = 0, J = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &I, &J), kNoErr);
        std::vector<double> out;
        for (ai::int32 n = 0; n <= (axis == kAIMeshIAxis ? I : J); ++n) {
            AIReal at = -1;
            EXPECT_EQ(axis == kAIMeshIAxis ? sMesh->GetU(mesh, n, &at) : sMesh->GetV(mesh, n, &at), kNoErr);
            out.push_back(at);
        }
        return out;
    }

    void ExpectPositions(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], kPositionTol) << "line " << k;
    }

    // The one mesh of the document (after a rebuild, the new one); null,
    // after a failure, when there is not exactly one.
    ArtObject* OnlyMesh() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.size() == 1 ? meshes.front() : nullptr;
    }

    // Sets node (i, j) to `at` and lays every segment of the mesh straight
    // with its controls at thirds, so that lengths are plain distances.
    void Reshape(ArtObject* mesh, const std::function<std::pair<double, double>(int, int)>& at) {
        ai::int32 I = 0, J = 0;
        ASSERT_EQ(sMesh->GetSize(mesh, &I, &J), kNoErr);
        for (int j = 0; j <= J; ++j)
            for (int i = 0; i <= I; ++i) {
                AIMeshVertexIterator node = nullptr;
                ASSERT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
                const auto p = at(i, j);
                const AIRealPoint to{AIReal(p.first), AIReal(p.second)};
                EXPECT_EQ(sMeshVertexIterator->SetPoint(node, &to), kNoErr);
                sMeshVertexIterator->Release(node);
            }
        AIMeshSegmentIterator s = nullptr;
        ASSERT_EQ(sMesh->GetStartSegment(mesh, &s), kNoErr);
        while (!sMeshSegmentIterator->AtEnd(s)) {
            AIRealPoint a{0, 0}, b{0, 0};
            EXPECT_EQ(sMeshSegmentIterator->GetPoints(s, 0, &a), kNoErr);
            EXPECT_EQ(sMeshSegmentIterator->GetPoints(s, 3, &b), kNoErr);
            const AIRealPoint c1{AIReal(a.h + (b.h - a.h) / 3), AIReal(a.v + (b.v - a.v) / 3)};
            const AIRealPoint c2{AIReal(a.h + 2 * (b.h - a.h) / 3), AIReal(a.v + 2 * (b.v - a.v) / 3)};
            EXPECT_EQ(sMeshSegmentIterator->SetPoints(s, 1, &c1), kNoErr);
            EXPECT_EQ(sMeshSegmentIterator->SetPoints(s, 2, &c2), kNoErr);
            EXPECT_EQ(sMeshSegmentIterator->Next(s), kNoErr);
        }
        sMeshSegmentIterator->Release(s);
    }

    // The expected flag of an old node's segment after a turn: a pair keeps
    // its sense (a pair is recorded on its increasing segment); a lone
    // segment's flag goes where the mapping takes its direction.
    static bool IsPair(const MeshRead& r, int i, int j, int axis) {
        const std::string& f = r.flags.at({i, j});
        return f[size_t(2 * axis)] != '-' && f[size_t(2 * axis + 1)] != '-';
    }
};

// ---- the relative and the linear reset ---------------------------------------------------

TEST_F(UvDirTest, TheRelativeResetFollowsTheAveragedArcLengthsAndKeepsEverything) {
    ArtObject* mesh = NewMesh(3, 2);
    // Rows 0 and 2 split 1 : 2 : 3, row 1 evenly; the lines along J lean.
    const double rowX[3][4] = {{0, 1, 3, 6}, {0, 2, 4, 6}, {0, 1, 3, 6}};
    const double rowY[3] = {0, 2, 3};
    Reshape(mesh, [&](int i, int j) { return std::make_pair(rowX[j][i], rowY[j]); });
    MakeBetween(mesh, qxt::Between{1, 0, kAIMeshIAxis});  // a vertex cuts a side in two: same length
    AddKnots(mesh, 0, 1, kAIMeshIAxis, 1);
    Paint(mesh, "2,1", qxt::Rgb(0.2, 0.4, 0.6), AIReal(0.3));
    SetNodeFlag(mesh, 1, 1, kAIMeshIAxis, kAIMeshAxisIncreasing, true);
    SetNodeFlag(mesh, 3, 0, kAIMeshJAxis, kAIMeshAxisIncreasing, true);
    ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    const MeshRead before = Read(mesh);

    qx::uv::ResetRelative();

    ArtObject* made = OnlyMesh();
    ASSERT_TRUE(made);
    ASSERT_NE(made, mesh);
    ExpectSound(made);
    EXPECT_EQ(Read(made), before);
    ExpectPositions(Positions(made, kAIMeshIAxis), {0, 2.0 / 9, 5.0 / 9, 1});
    // Along J: the outer lines split 2 : 1, the leaning ones sqrt 5 : sqrt 2.
    const double lean = std::sqrt(5.0) / (std::sqrt(5.0) + std::sqrt(2.0));
    ExpectPositions(Positions(made, kAIMeshJAxis), {0, (2 * (2.0 / 3) + 2 * lean) / 4, 1});
    ExpectClean();

    // The positions depend on the geometry alone: a second reset changes nothing.
    const std::string once = qxh::dumpDocument();
    qx::uv::ResetRelative();
    EXPECT_EQ(qxh::dumpDocument(), once);
    ExpectClean();
}

TEST_F(UvDirTest, CalcRelativeLinePositionsAppendsOneShareListPerDirection) {
    // Evenly spaced sides, and a mesh of no length at all, both give k / n.
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "no length" : "even");
        StartSession();
        ArtObject* mesh = NewMesh(4, 2);
        if (flat) Reshape(mesh, [](int, int) { return std::make_pair(5.0, 5.0); });
        std::vector<AIReal> positions = {AIReal(42)};
        EXPECT_EQ(qx::uv::CalcRelativeLinePositions(mesh, 0, positions), 0);
        EXPECT_EQ(qx::uv::CalcRelativeLinePositions(mesh, 7, positions), 0);  // any non-zero is J
        const std::vector<double> want = {42, 0, 0.25, 0.5, 0.75, 0, 0.5};
        ASSERT_EQ(positions.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(positions[k], want[k], 1e-6) << k;
        ExpectClean();
    }
}

TEST_F(UvDirTest, TheLinearResetSpacesTheLinesEvenly) {
    ArtObject* mesh = NewMesh(2, 1);
    ai::int32 at = 0;
    ASSERT_EQ(sMesh->InsertU(mesh, AIReal(0.25), &at), kNoErr);  // u: 0, 0.125, 0.5, 1
    ASSERT_EQ(sMesh->InsertV(mesh, AIReal(0.5), &at), kNoErr);   // v: 0, 0.5, 1
    MakeBetween(mesh, qxt::Between{1, 1, kAIMeshJAxis});
    Paint(mesh, "3,2", qxt::Rgb(0.9, 0.1, 0.1), AIReal(0.2));
    ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    const MeshRead before = Read(mesh);

    qx::uv::ResetLinear();

    ArtObject* made = OnlyMesh();
    ASSERT_TRUE(made);
    ASSERT_NE(made, mesh);
    ExpectSound(made);
    EXPECT_EQ(Read(made), before);
    ExpectPositions(Positions(made, kAIMeshIAxis), {0, 1.0 / 3, 2.0 / 3, 1});
    ExpectPositions(Positions(made, kAIMeshJAxis), {0, 0.5, 1});
    const std::string once = qxh::dumpDocument();
    qx::uv::ResetLinear();
    EXPECT_EQ(qxh::dumpDocument(), once);
    ExpectClean();
}

// ---- the new mesh in the old one's place --------------------------------------------------

TEST_F(UvDirTest, TheNewMeshTakesTheOldPlaceOpacityBlendingAndSelection) {
    const struct {
        const char* what;
        int id, combination;
    } ops[] = {{"smart reset", 166, 0}, {"dumb reset", 166, 2}, {"rotate", 167, 0}, {"reflect", 167, 3}};
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        StartSession();
        ArtObject* below = NewMesh(1, 1);
        ArtObject* mesh = Build();
        ArtObject* above = nullptr;
        ASSERT_EQ(sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &above), kNoErr);
        ArtObject* other = NewMesh(1, 1);  // selected vertices only: rebuilt too
        Select(other, {"0,0"});
        ArtObject* layer = mesh->parent;

        EXPECT_EQ(Click(op.id, op.combination), kNoErr);

        EXPECT_FALSE(qxh::isLive(mesh));
        EXPECT_FALSE(qxh::isLive(other));
        ASSERT_EQ(layer->children.size(), 4u);
        EXPECT_EQ(layer->children[1], above);
        EXPECT_EQ(layer->children[3], below);
        ArtObject* made = layer->children[2];
        ASSERT_EQ(made->type, kMeshArt);
        EXPECT_DOUBLE_EQ(made->opacity, 0.5);
        EXPECT_EQ(made->blendMode, 3);
        EXPECT_TRUE(made->selected);
        EXPECT_EQ(Selected(made).size(), 5u * 3u + 3u);  // every node and vertex
        EXPECT_FALSE(below->selected);
        EXPECT_EQ(layer->children[0]->opacity, 1.0);
        EXPECT_TRUE(layer->children[0]->selected);
        ExpectSound(made);
        ExpectClean();
    }
}

// ---- direction changes ------------------------------------------------------------------

TEST_F(UvDirTest, ASingleTurnOrReflectionMapsEveryNodeAndChain) {
    for (const Turn& t : Turns()) {
        SCOPED_TRACE(t.what);
        StartSession();
        ArtObject* mesh = Build();
        const MeshRead old = Read(mesh);
        const std::vector<double> u = Positions(mesh, kAIMeshIAxis), v = Positions(mesh, kAIMeshJAxis);
        std::map<std::tuple<int, int, int>, qxt::LineRead> chains;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 2; ++j) {
                if (i < 4) chains[{i, j, 0}] = ReadLine(mesh, i, j, kAIMeshIAxis);
                if (j < 2) chains[{i, j, 1}] = ReadLine(mesh, i, j, kAIMeshJAxis);
            }

        t.run();

        ArtObject* made = OnlyMesh();
        ASSERT_TRUE(made);
        ASSERT_NE(made, mesh);
        ExpectSound(made);
        ai::int32 I = 0, J = 0;
        ASSERT_EQ(sMesh->GetSize(made, &I, &J), kNoErr);
        EXPECT_EQ(I, t.swaps ? 2 : 4);
        EXPECT_EQ(J, t.swaps ? 4 : 2);
        const MeshRead now = Read(made);
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; j <= 2; ++j) {
                SCOPED_TRACE(testing::Message() << "old node " << i << "," << j);
                const auto n = t.node(i, j, 4, 2);
                EXPECT_EQ(now.looks.at(n), old.looks.at({i, j}));
                for (int a = 0; a < 2; ++a) {
                    if ((a == 0 ? i : j) < (a == 0 ? 4 : 2)) {
                        EXPECT_EQ(ReadChain(made, n.first, n.second, t.axisOf[a], t.senseOf[a]),
                                  chains.at({i, j, a}));
                    }
                }
            }
        }
        // Line positions: kept, mirrored where the direction is reversed.
        const std::vector<double>& oldOfNewI = t.swaps ? v : u;
        const std::vector<double>& oldOfNewJ = t.swaps ? u : v;
        const bool mirrorI = t.swaps ? t.senseOf[1] == kAIMeshAxisDecreasing : t.senseOf[0] == kAIMeshAxisDecreasing;
        const bool mirrorJ = t.swaps ? t.senseOf[0] == kAIMeshAxisDecreasing : t.senseOf[1] == kAIMeshAxisDecreasing;
        auto mirrored = [](const std::vector<double>& p, bool m) {
            std::vector<double> out;
            for (size_t k = 0; k < p.size(); ++k) out.push_back(m ? 1 - p[p.size() - 1 - k] : p[k]);
            return out;
        };
        ExpectPositions(Positions(made, kAIMeshIAxis), mirrored(oldOfNewI, mirrorI));
        ExpectPositions(Positions(made, kAIMeshJAxis), mirrored(oldOfNewJ, mirrorJ));
        ExpectClean();
    }
}

// Every smooth flag of the 4 x 2 mesh, by the kind of node it sits on. A pair
// keeps its sense (it is recorded on its increasing segment); a lone
// segment's flag goes to the segment its direction is mapped to.
TEST_F(UvDirTest, ASingleTurnOrReflectionPutsEveryFlagOnTheMappedSegment) {
    const struct {
        const char* what;
        bool (*has)(int i, int j);  // whether old node (i, j) is of the kind
    } kinds[] = {
        {"inner node: two pairs", [](int i, int j) { return i % 4 != 0 && j % 2 != 0; }},
        {"border node: a pair and a lone segment", [](int i, int j) { return (i % 4 == 0) != (j % 2 == 0); }},
        {"corner: two lone segments", [](int i, int j) { return i % 4 == 0 && j % 2 == 0; }},
    };
    for (const Turn& t : Turns()) {
        SCOPED_TRACE(t.what);
        StartSession();
        ArtObject* mesh = Build();
        const MeshRead old = Read(mesh);
        t.run();
        ArtObject* made = OnlyMesh();
        ASSERT_TRUE(made);
        ASSERT_NE(made, mesh);
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.what);
            int flags = 0;
            for (int i = 0; i <= 4; ++i) {
                for (int j = 0; j <= 2; ++j) {
                    if (!kind.has(i, j)) continue;
                    SCOPED_TRACE(testing::Message() << "old node " << i << "," << j);
                    const auto n = t.node(i, j, 4, 2);
                    for (int a = 0; a < 2; ++a)
                        for (int s = 0; s < 2; ++s) {
                            const int flag = old.flags.at({i, j})[size_t(2 * a + s)] - '0';
                            if (flag < 0) continue;
                            const AIMeshAxisSense sense = IsPair(old, i, j, a)
                                                              ? kSenses[s]
                                                              : (s == 0 ? t.senseOf[a] : Opposite(t.senseOf[a]));
                            EXPECT_EQ(NodeFlag(made, n.first, n.second, t.axisOf[a], sense), flag)
                                << "old axis " << a << " sense " << s;
                            ++flags;
                        }
                }
            }
            EXPECT_GT(flags, 0) << "the mesh has no node of the kind";
        }
        ExpectClean();
    }
}

TEST_F(UvDirTest, RoundTripsGiveTheMeshBack) {
    const struct {
        const char* what;
        std::vector<int> combinations;  // of function id 167
    } trips[] = {
        {"clockwise then counterclockwise", {0, 1}},
        {"counterclockwise then clockwise", {1, 0}},
        {"four turns clockwise", {0, 0, 0, 0}},
        {"four turns counterclockwise", {1, 1, 1, 1}},
        {"reflect in I twice", {2, 2}},
        {"reflect in J twice", {3, 3}},
    };
    for (const auto& trip : trips) {
        SCOPED_TRACE(trip.what);
        StartSession();
        ArtObject* mesh = Build();
        const MeshRead before = Read(mesh);
        const std::vector<double> u = Positions(mesh, kAIMeshIAxis), v = Positions(mesh, kAIMeshJAxis);
        const qxt::Labels selected = Selected(mesh);
        for (int c : trip.combinations) EXPECT_EQ(Click(167, c), kNoErr);
        ArtObject* made = OnlyMesh();
        ASSERT_TRUE(made);
        ASSERT_NE(made, mesh);
        ExpectSound(made);
        EXPECT_EQ(Read(made), before);
        ExpectPositions(Positions(made, kAIMeshIAxis), u);
        ExpectPositions(Positions(made, kAIMeshJAxis), v);
        EXPECT_EQ(Selected(made), selected);
        EXPECT_DOUBLE_EQ(made->opacity, 0.5);
        EXPECT_EQ(made->blendMode, 3);
        ExpectClean();
    }
}

TEST_F(UvDirTest, AOneCellMeshTurnsItsCorners) {
    ArtObject* mesh = NewMesh(1, 1);
    Paint(mesh, "0,0", qxt::Rgb(1, 0, 0), 1);
    Paint(mesh, "1,0", qxt::Rgb(0, 1, 0), 1);
    ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
    qx::dir::Rotate(1);
    ArtObject* made = OnlyMesh();
    ASSERT_TRUE(made);
    ai::int32 I = 0, J = 0;
    ASSERT_EQ(sMesh->GetSize(made, &I, &J), kNoErr);
    EXPECT_EQ(I, 1);
    EXPECT_EQ(J, 1);
    EXPECT_EQ(NodePoint(made, 1, 0), std::make_pair(0.0, 0.0));  // old (0, 0) at (J - 0, 0)
    EXPECT_EQ(NodeLook(made, 1, 0), qxt::LookText(qxt::Rgb(1, 0, 0), 1));
    EXPECT_EQ(NodeLook(made, 1, 1), qxt::LookText(qxt::Rgb(0, 1, 0), 1));  // old (1, 0)
    ExpectClean();
}

// Two lines one step of the build's reals apart: where the insertion rule
// cannot keep them apart the rebuild is refused and the mesh left exactly as
// it was; otherwise the rebuild is whole. Never half made.
TEST_F(UvDirTest, LinesOneStepApartAreRebuiltOrLeftAsTheyWere) {
    for (const Turn& t : Turns()) {
        SCOPED_TRACE(t.what);
        StartSession();
        ArtObject* mesh = NewMesh(2, 1);
        ai::int32 at = 0;
        ASSERT_EQ(sMesh->InsertU(mesh, std::nextafter(AIReal(1), AIReal(2)), &at), kNoErr);
        ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
        const std::string before = qxh::dumpDocument();
        t.run();
        ExpectClean();
        if (qxh::dumpDocument() == before) continue;
        ArtObject* made = OnlyMesh();
        ASSERT_TRUE(made);
        ASSERT_NE(made, mesh);
        ExpectSound(made);
        ai::int32 I = 0, J = 0;
        ASSERT_EQ(sMesh->GetSize(made, &I, &J), kNoErr);
        EXPECT_EQ(t.swaps ? J : I, 3);
    }
}

// ---- failures --------------------------------------------------------------------------

TEST_F(UvDirTest, EveryFailedHostCallLeavesTheUsersMeshOrAWholeNewOne) {
    const struct {
        const char* what;
        std::function<void()> run;
    } ops[] = {
        {"ResetRelative", [] { qx::uv::ResetRelative(); }}, {"ResetLinear", [] { qx::uv::ResetLinear(); }},
        {"Rotate(1)", [] { qx::dir::Rotate(1); }},          {"Rotate(0)", [] { qx::dir::Rotate(0); }},
        {"Flip(I)", [] { qx::dir::Flip(kAIMeshIAxis); }},   {"Flip(J)", [] { qx::dir::Flip(kAIMeshJAxis); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        std::string before, clean;
        ArtObject* mesh = nullptr;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            mesh = NewMesh(2, 2);
                            MakeBetween(mesh, qxt::Between{0, 1, kAIMeshIAxis});
                            AddKnots(mesh, 1, 0, kAIMeshJAxis, 1);
                            Bend(mesh, 1, 0, kAIMeshJAxis, 0.3);
                            Paint(mesh, "2,2", qxt::Rgb(0, 0, 1), AIReal(0.5));
                            Select(mesh, {"0,0", "1,1"});
                            before = qxh::dumpDocument();
                        },
                        op.run,
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            const std::string now = qxh::dumpDocument();
                            if (faulted.empty()) {
                                clean = now;
                                EXPECT_NE(clean, before) << "the clean run changed nothing";
                            }
                            const auto meshes = Meshes();
                            ASSERT_EQ(meshes.size(), 1u);
                            ExpectSound(meshes.front());
                            if (qxt::AnswersDirectly(faulted)) return;
                            // The user's mesh untouched, or the whole rebuild.
                            EXPECT_TRUE(now == before || now == clean) << now;
                            if (now == before) {
                                EXPECT_EQ(meshes.front(), mesh);
                            }
                        });
    }
}

TEST_F(UvDirTest, AFailedListHandlesNoMesh) {
    for (int c = 0; c < 4; ++c) {
        StartSession();
        Build();
        const std::string before = qxh::dumpDocument();
        qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
        EXPECT_EQ(Click(c < 2 ? 166 : 167, c), kNoErr);
        qxh::watch().faults.clear();
        EXPECT_EQ(qxh::dumpDocument(), before);
        ExpectClean();
    }
}

}  // namespace
