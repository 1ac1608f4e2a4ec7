// Knots turned into vertices and deleted, vertices turned into knots and
// deleted, with and without keeping the curve around them.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshLines.h"
#include "edit/Knots.h"

namespace {

using qxt::Labels;
using qxt::LineRead;

using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;
using qx::s::sMeshSelection;

typedef std::pair<double, double> Pt2;

class KnotsTest : public qxt::MeshLinesTest {
protected:
    void SelectWhole(ArtObject* mesh) { ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr); }

    bool WholeSelected(ArtObject* mesh) {
        AIMeshSelection selection = nullptr;
        EXPECT_EQ(sMesh->GetSelection(mesh, &selection), kNoErr);
        const bool whole = sMeshSelection->IsFull(selection) != 0;
        sMeshSelection->Release(selection);
        return whole;
    }

    void ExpectAfter(ArtObject* mesh) {
        ExpectClean();
        ExpectSound(mesh);
    }
};

// The points of a straight piece with its controls where the host's knot
// deletion puts them: at one third and two thirds of the chord.
std::vector<Pt2> ChordThirds(const Pt2& a, const Pt2& b) {
    auto at = [&](double t) { return Pt2{a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t}; };
    return {a, at(1.0 / 3), at(2.0 / 3), b};
}

void ExpectNear(const std::vector<Pt2>& got, const std::vector<Pt2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].first, want[k].first, 1e-6) << "point " << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-6) << "point " << k;
    }
}

// Points of a line without the anchor at `anchor` (an index of its points)
// and its two controls.
std::vector<Pt2> Without(std::vector<Pt2> points, size_t anchor) {
    points.erase(points.begin() + std::ptrdiff_t(anchor - 1), points.begin() + std::ptrdiff_t(anchor + 2));
    return points;
}

std::vector<Pt2> AllPoints(const std::vector<LineRead>& lines) {
    std::vector<Pt2> all;
    for (const LineRead& l : lines) all.insert(all.end(), l.points.begin(), l.points.end());
    return all;
}

// ---- KnotsSplit ------------------------------------------------------------------

TEST_F(KnotsTest, SplitTurnsTheFirstKnotOfAChosenSegmentIntoAVertex) {
    // Three knots along I from (0, 0), two from (1, 0), two along J from (0, 0).
    auto build = [&] {
        ArtObject* mesh = NewMesh(2, 1);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 3);
        AddKnots(mesh, 1, 0, kAIMeshIAxis, 2);
        AddKnots(mesh, 0, 0, kAIMeshJAxis, 2);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.2);
        return mesh;
    };
    const struct {
        const char* what;
        bool whole;
        const char *first, *second, *up;  // kinds from (0,0) along I, from (1,0) along I, from (0,0) along J
    } cases[] = {
        // Only the segment whose two ends are selected; its second half
        // starts at the new, unselected vertex and is left alone.
        {"both ends selected", false, "NVKKN", "NKKN", "NKKN"},
        // With the whole mesh selected every knot becomes a vertex.
        {"whole mesh", true, "NVVVN", "NVVN", "NVVN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        ArtObject* mesh = build();
        ArtObject* other = build();  // not selected: never touched
        if (c.whole)
            SelectWhole(mesh);
        else
            Select(mesh, {"0,0", "1,0"});
        const auto before = ReadAllLines(mesh);
        const auto otherBefore = ReadAllLines(other);
        const Labels selected = Selected(mesh);

        KnotsSplit();
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis).kinds, c.first);
        EXPECT_EQ(ReadLine(mesh, 1, 0, kAIMeshIAxis).kinds, c.second);
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).kinds, c.up);
        EXPECT_EQ(AllPoints(ReadAllLines(mesh)), AllPoints(before));  // the shape stays
        EXPECT_EQ(ReadAllLines(other), otherBefore);
        if (!c.whole) {
            EXPECT_EQ(Selected(mesh), selected);
        }
        ExpectAfter(mesh);
    }
}

// ---- KnotsDel --------------------------------------------------------------------

TEST_F(KnotsTest, DeletedKnotsLeaveOneCubicWithTheOuterControlsOrTheHostsThirds) {
    for (int keepHandles : {1, 0}) {
        SCOPED_TRACE(keepHandles ? "KnotsDel(1)" : "KnotsDel(0)");
        StartSession();
        ArtObject* mesh = NewMesh(1, 1);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 3);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.25);
        AddKnots(mesh, 0, 0, kAIMeshJAxis, 2);  // (0, 1) is not selected: kept
        Select(mesh, {"0,0", "1,0"});
        const LineRead before = ReadLine(mesh, 0, 0, kAIMeshIAxis);
        const LineRead upBefore = ReadLine(mesh, 0, 0, kAIMeshJAxis);
        ASSERT_EQ(before.kinds, "NKKKN");

        KnotsDel(keepHandles);
        const LineRead after = ReadLine(mesh, 0, 0, kAIMeshIAxis);
        EXPECT_EQ(after.kinds, "NN");
        const Pt2 a = before.points.front(), b = before.points.back();
        const std::vector<Pt2> kept = {a, before.points[1], before.points[before.points.size() - 2], b};
        if (keepHandles) {
            EXPECT_EQ(after.points, kept);
        } else {
            ExpectNear(after.points, ChordThirds(a, b));
            EXPECT_NE(after.points, kept);
        }
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis), upBefore);
        EXPECT_EQ(Selected(mesh), (Labels{"0,0", "1,0"}));
        ExpectAfter(mesh);
    }
}

TEST_F(KnotsTest, DeletingKnotsOfTheWholeMeshKeepsItWholeSelected) {
    ArtObject* mesh = NewMesh(2, 1);
    AddKnots(mesh, 0, 0, kAIMeshIAxis, 2);
    AddKnots(mesh, 1, 0, kAIMeshJAxis, 1);
    MakeBetween(mesh, qxt::Between{0, 1, kAIMeshIAxis});
    SelectWhole(mesh);
    KnotsDel(1);
    for (const LineRead& l : ReadAllLines(mesh)) EXPECT_EQ(l.kinds.find('K'), std::string::npos) << l.kinds;
    EXPECT_EQ(ReadLine(mesh, 0, 1, kAIMeshIAxis).kinds, "NVN");  // vertices stay
    EXPECT_TRUE(WholeSelected(mesh));
    ExpectAfter(mesh);
}

// ---- MeshSegmentsJoin -----------------------------------------------------------

TEST_F(KnotsTest, JoinTurnsSelectedVerticesIntoKnotsAndNeverANode) {
    ArtObject* mesh = NewMesh(1, 1);
    // Two vertices one after the other along I: the second follows the
    // first in the host's vertex walk, which the join must not step from.
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
    Bend(mesh, 0, 0, kAIMeshIAxis, 0.1);
    ASSERT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis).kinds, "NVVN");
    Select(mesh, {"0,0", "0,0+I", "0,0+I#2"});
    const LineRead before = ReadLine(mesh, 0, 0, kAIMeshIAxis);
    const LineRead upBefore = ReadLine(mesh, 0, 0, kAIMeshJAxis);

    MeshSegmentsJoin();
    const LineRead after = ReadLine(mesh, 0, 0, kAIMeshIAxis);
    EXPECT_EQ(after.kinds, "NKKN");
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis), upBefore);
    EXPECT_EQ(Selected(mesh), (Labels{"0,0"}));
    ExpectAfter(mesh);

    // The whole mesh: every vertex between nodes.
    SelectWhole(mesh);
    MeshSegmentsJoin();
    EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).kinds, "NKN");
    ExpectAfter(mesh);
}

TEST_F(KnotsTest, JoinWithNothingSelectedInTheMeshLeavesItAlone) {
    ArtObject* mesh = NewMesh(1, 1);
    MakeBetween(mesh, qxt::Between{0, 0, kAIMeshIAxis});
    Select(mesh, {"0,0+I"});
    AIMeshSelection selection = nullptr;  // the mesh stays selected, its points not
    ASSERT_EQ(sMesh->GetSelection(mesh, &selection), kNoErr);
    ForEachVertex(mesh, [&](const std::string&, AIMeshVertexIterator v) {
        sMeshSelection->SelectVertex(selection, v, false);
    });
    sMeshSelection->Release(selection);
    const std::string before = qxh::dumpDocument();
    MeshSegmentsJoin();
    EXPECT_EQ(qxh::dumpDocument(), before);
    ExpectAfter(mesh);
}

// ---- VerticesDel -----------------------------------------------------------------

TEST_F(KnotsTest, DeletedVerticesWithAndWithoutCorrection) {
    // Each line starts at (0, 0) along I on a 1 x 1 mesh. `build` makes the
    // vertices and knots; the labels to select; the kinds after either
    // deletion; for the corrected one, which anchors of the original
    // points go (their controls with them).
    const struct {
        const char* what;
        std::function<void(ArtObject*)> build;
        Labels select;
        const char* kindsAfter;
        std::vector<size_t> goneAnchors;  // point indices, from the back
    } cases[] = {
        {"one vertex", [this](ArtObject* m) { MakeBetween(m, qxt::Between{0, 0, kAIMeshIAxis}); },
         {"0,0+I"}, "NN", {3}},
        {"two vertices next to each other",
         [this](ArtObject* m) {
             MakeBetween(m, qxt::Between{0, 0, kAIMeshIAxis});
             MakeBetween(m, qxt::Between{0, 0, kAIMeshIAxis});
         },
         {"0,0+I", "0,0+I#2"}, "NN", {6, 3}},
        // N K V K V N with the first vertex selected: the knots around it
        // keep their place and their controls.
        {"a vertex between knots",
         [this](ArtObject* m) {
             AddKnots(m, 0, 0, kAIMeshIAxis, 4);
             AIMeshSegmentIterator s = Segment(m, 0, 0, kAIMeshIAxis);
             EXPECT_EQ(sMeshSegmentIterator->Split(s, 3), kNoErr);
             EXPECT_EQ(sMeshSegmentIterator->Split(s, 1), kNoErr);
             sMeshSegmentIterator->Release(s);
         },
         {"0,0+I"}, "NKKVN", {6}},
    };
    for (const auto& c : cases) {
        for (int correct : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.what << (correct ? ", corrected" : ", plain"));
            StartSession();
            ArtObject* mesh = NewMesh(1, 1);
            c.build(mesh);
            Bend(mesh, 0, 0, kAIMeshIAxis, 0.3);
            Labels select = c.select;
            select.insert("1,0");  // a selected node: kept, and selected again
            Select(mesh, select);
            const LineRead before = ReadLine(mesh, 0, 0, kAIMeshIAxis);

            VerticesDel(correct);
            const LineRead after = ReadLine(mesh, 0, 0, kAIMeshIAxis);
            EXPECT_EQ(after.kinds, c.kindsAfter);
            std::vector<Pt2> kept = before.points;
            for (size_t anchor : c.goneAnchors) kept = Without(kept, anchor);
            if (correct)
                EXPECT_EQ(after.points, kept);
            else
                EXPECT_NE(after.points, kept);  // the host's deletion moves the controls
            if (!correct && after.kinds == "NN")
                ExpectNear(after.points, ChordThirds(before.points.front(), before.points.back()));
            EXPECT_EQ(Selected(mesh), (Labels{"1,0"}));
            ExpectAfter(mesh);
        }
    }
}

TEST_F(KnotsTest, VerticesDelNeverRemovesANode) {
    for (int correct : {1, 0}) {
        StartSession();
        ArtObject* mesh = NewMesh(2, 2);
        MakeBetween(mesh, qxt::Between{1, 1, kAIMeshIAxis});
        SelectWhole(mesh);
        VerticesDel(correct);
        ai::int32 cellsI = 0, cellsJ = 0;
        ASSERT_EQ(sMesh->GetSize(mesh, &cellsI, &cellsJ), kNoErr);
        EXPECT_EQ(cellsI, 2);
        EXPECT_EQ(cellsJ, 2);
        EXPECT_EQ(ReadLine(mesh, 0, 1, kAIMeshIAxis, true).kinds, "NNN");
        Labels nodes;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) nodes.insert(std::to_string(i) + "," + std::to_string(j));
        EXPECT_EQ(Selected(mesh), nodes);
        ExpectAfter(mesh);
    }
}

// ---- the buttons -------------------------------------------------------------------

TEST_F(KnotsTest, TheButtonsReachTheirOperations) {
    // One knot along I and a vertex along J from (0, 0); everything selected
    // but node (0, 1), so that only the I segment qualifies for the knots.
    auto build = [&] {
        ArtObject* mesh = NewMesh(1, 1);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 1);
        MakeBetween(mesh, qxt::Between{0, 0, kAIMeshJAxis});
        Select(mesh, {"0,0", "1,0", "0,0+J"});
        return mesh;
    };
    const struct {
        int id, combination;
        const char *along, *up;  // kinds from (0, 0) along I and along J afterwards
    } cases[] = {
        {134, 0, "NVN", "NVN"},  // KnotsSplit
        {134, 1, "NN", "NVN"},   // KnotsDel(1)
        {134, 2, "NN", "NVN"},   // KnotsDel(0)
        {134, 3, "NKN", "NVN"},  // nothing
        {135, 0, "NKN", "NKN"},  // MeshSegmentsJoin
        {135, 1, "NKN", "NN"},   // VerticesDel(1)
        {135, 2, "NKN", "NN"},   // VerticesDel(0)
        {135, 3, "NKN", "NVN"},  // nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " with " << c.combination);
        StartSession();
        ArtObject* mesh = build();
        EXPECT_EQ(Click(c.id, c.combination), kNoErr);
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshIAxis).kinds, c.along);
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).kinds, c.up);
        ExpectAfter(mesh);
    }
    for (int combination = 0; combination < 4; ++combination) {  // 133: the corner move, whatever the keys
        StartSession();
        ArtObject* mesh = build();
        ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, 0), kNoErr);
        Select(mesh, {"0,0", "0,0+J"});
        const auto vertex = ReadLine(mesh, 0, 0, kAIMeshJAxis).points[3];
        EXPECT_EQ(Click(133, combination), kNoErr);
        EXPECT_EQ(NodePoint(mesh, 0, 0), vertex);
        ExpectAfter(mesh);
    }
}

}  // namespace
