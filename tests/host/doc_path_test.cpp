// Paths, their styles, graphic styles and blending through the suites.
#include "doc_fixture.h"

namespace {

using doctest::corner;
using doctest::P;

struct Paths : doctest::DocTest {
    // Anchors (0,0), (10,0), (20,0) with distinct controls.
    ArtObject* three(bool closed = false) {
        // Fields are anchor, in control, out control and corner flag; only the middle segment is a
        // corner, and each anchor's controls differ so every field can be told apart.
        AIPathSegment s[] = {
            {P(0, 0), P(-1, 1), P(1, 1), 0},
            {P(10, 0), P(9, 2), P(11, 2), 1},
            {P(20, 0), P(19, 3), P(21, 3), 0},
        };
        return makePath(kPlaceAboveAll, nullptr, "three", {s[0], s[1], s[2]}, closed);
    }
    // Horizontal anchor positions in path order, so that a whole path can be checked in a single
    // vector comparison.
    std::vector<double> anchorsH(ArtObject* p) {
        std::vector<double> out;
        for (const auto& s : p->segments) out.push_back(s.p.h);
        return out;
    }
};

TEST_F(Paths, SegmentsRoundTrip) {
    ArtObject* p = three();
    AIPathSegment got[3];
    // The arguments are path, first index, count and output buffer; reading 0..2 copies all three
    // segments field by field.
    ASSERT_EQ(path->GetPathSegments(p, 0, 3, got), kNoErr);
    EXPECT_EQ(got[1].p.h, 10);
    EXPECT_EQ(got[1].in.v, 2);
    EXPECT_EQ(got[1].out.h, 11);
    EXPECT_EQ(got[1].corner, 1);
    EXPECT_EQ(got[2].corner, 0);
    AIPathSegment one{};
    // Start 2 with count 1 reads only the last segment.
    ASSERT_EQ(path->GetPathSegments(p, 2, 1, &one), kNoErr);
    EXPECT_EQ(one.in.v, 3);
    // Preset to 1 so that reading 0 shows the value was written.
    AIBoolean closed = 1;
    EXPECT_EQ(path->GetPathClosed(p, &closed), kNoErr);
    EXPECT_EQ(closed, 0);
    // Shrinking drops the tail.
    EXPECT_EQ(path->SetPathSegmentCount(p, 2), kNoErr);
    // Shrinking from 3 to 2 keeps anchors 0 and 10 and drops 20.
    EXPECT_EQ(anchorsH(p), (std::vector<double>{0, 10}));
}

TEST_F(Paths, InsertGoesAfterAt) {
    ArtObject* p = three();
    qxh::setSelected(p, true);
    AIPathSegment add[] = {corner(1, 0), corner(2, 0)};
    // The index names the segment the new ones follow: inserting at 0 puts 1 and 2 after anchor 0,
    // giving 0 1 2 10 20.
    ASSERT_EQ(path->InsertPathSegments(p, 0, 2, add), kNoErr);
    EXPECT_EQ(anchorsH(p), (std::vector<double>{0, 1, 2, 10, 20}));
    ai::int16 sel[5];
    for (ai::int16 k = 0; k < 5; ++k) ASSERT_EQ(path->GetPathSegmentSelected(p, k, &sel[k]), kNoErr);
    // p was selected, so its three original anchors stay selected while the two inserted ones
    // arrive unselected.
    EXPECT_EQ(std::vector<int>(sel, sel + 5), (std::vector<int>{1, 0, 0, 1, 1}));

    AIPathSegment last = corner(30, 0), first = corner(-10, 0);
    // After the 5-segment path's last index 4 appends at the end; -1 puts the segment in front,
    // giving 7 anchors.
    ASSERT_EQ(path->InsertPathSegments(p, 4, 1, &last), kNoErr);
    ASSERT_EQ(path->InsertPathSegments(p, -1, 1, &first), kNoErr);  // -1: in front
    EXPECT_EQ(anchorsH(p), (std::vector<double>{-10, 0, 1, 2, 10, 20, 30}));
}

TEST_F(Paths, RefusedRangesWriteAndChangeNothing) {
    ArtObject* p = three();
    const std::string before = doctest::dumpDocument();
    AIPathSegment buf[4];
    const AIPathSegment sentinel = corner(-77, -77);
    // Every slot holds the sentinel, so any refused call that writes would show up.
    for (auto& s : buf) s = sentinel;
    struct Case {
        const char* what;
        AIErr result;
    };
    // The calls all run in order while the array is initialised, before any result is checked; for
    // three segments the valid "after" indices are -1 to 2, and reading 1+3 or writing 2+2
    // segments runs past index 2.
    const Case cases[] = {
        {"get past the end", path->GetPathSegments(p, 1, 3, buf)},
        {"get from -1", path->GetPathSegments(p, -1, 1, buf)},
        {"get count -1", path->GetPathSegments(p, 0, -1, buf)},
        {"set past the end", path->SetPathSegments(p, 2, 2, buf)},
        {"set count -1", path->SetPathSegments(p, 0, -1, buf)},
        {"insert after 3", path->InsertPathSegments(p, 3, 1, buf)},
        {"insert after -2", path->InsertPathSegments(p, -2, 1, buf)},
        {"insert count -1", path->InsertPathSegments(p, 0, -1, buf)},
        {"count -1", path->SetPathSegmentCount(p, -1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, kBadParameterErr) << c.what;
    ai::int16 sel = 9;
    // Index 3 lies past the last segment and -1 before the first; both leave sel at 9.
    EXPECT_EQ(path->GetPathSegmentSelected(p, 3, &sel), kBadParameterErr);
    EXPECT_EQ(path->GetPathSegmentSelected(p, -1, &sel), kBadParameterErr);
    EXPECT_EQ(sel, 9);
    for (const auto& s : buf) EXPECT_EQ(s.p.h, sentinel.p.h);
    // A count of 0 answers 0 and changes nothing, wherever it points.
    EXPECT_EQ(path->InsertPathSegments(p, 2, 0, buf), kNoErr);
    EXPECT_EQ(path->SetPathSegments(p, 3, 0, buf), kNoErr);
    EXPECT_EQ(path->GetPathSegments(p, 3, 0, buf), kNoErr);
    // The dump was taken before the refused calls, so none of them changed the document.
    EXPECT_EQ(doctest::dumpDocument(), before);

    // Path functions on other art are refused, not misuse.
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    ai::int16 n = 5;
    // A group has no segments: the count is refused, n keeps 5 and no misuse is recorded.
    EXPECT_EQ(path->GetPathSegmentCount(g, &n), kBadParameterErr);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(takeMisuse(), 0);
}

TEST_F(Paths, BezierOfPieces) {
    ArtObject* p = three();
    AIRealBezier b{};
    // Piece 1 runs from anchor 1 to anchor 2: p0 is anchor 1, p1 its out control, p2 the next
    // anchor's in control and p3 the next anchor.
    ASSERT_EQ(path->GetPathBezier(p, 1, &b), kNoErr);
    EXPECT_EQ(b.p0.h, 10);
    EXPECT_EQ(b.p1.h, 11);  // out of anchor 1
    EXPECT_EQ(b.p2.h, 19);  // in of anchor 2
    EXPECT_EQ(b.p3.h, 20);
    const AIRealBezier before = b;
    // An open path of three anchors has only pieces 0 and 1.
    EXPECT_EQ(path->GetPathBezier(p, 2, &b), kBadParameterErr);  // open: no closing piece
    EXPECT_EQ(path->GetPathBezier(p, -1, &b), kBadParameterErr);
    EXPECT_EQ(b.p0.h, before.p0.h);

    EXPECT_EQ(path->SetPathClosed(p, 1), kNoErr);
    // Once the path is closed, piece 2 runs from the last anchor back to the first: 20, its out
    // 21, anchor 0's in -1, then 0.
    ASSERT_EQ(path->GetPathBezier(p, 2, &b), kNoErr);
    EXPECT_EQ(b.p0.h, 20);
    EXPECT_EQ(b.p1.h, 21);
    EXPECT_EQ(b.p2.h, -1);
    EXPECT_EQ(b.p3.h, 0);
    // Even closed, three anchors give three pieces, so index 3 is refused.
    EXPECT_EQ(path->GetPathBezier(p, 3, &b), kBadParameterErr);
}

TEST_F(Paths, PathStyleOfPathsAndRasters) {
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    HostPathStyle s{};
    // A new path's style is a filled gray 0 with a gray 1 stroke of width 1 and cap 0.
    ASSERT_EQ(pathStyle->GetPathStyle(p, &s), kNoErr);
    EXPECT_EQ(s.fillPaint, 1);
    EXPECT_EQ(s.fillColor.kind, kHostGrayColor);
    EXPECT_EQ(s.fillColor.c[0], 0);  // white
    EXPECT_EQ(s.strokePaint, 1);
    EXPECT_EQ(s.strokeColor.kind, kHostGrayColor);
    EXPECT_EQ(s.strokeColor.c[0], 1);  // black
    EXPECT_EQ(s.strokeWidth, 1);
    EXPECT_EQ(s.lineCap, 0);

    s.fillPaint = 0;
    s.strokeColor = HostColor{kHostThreeColor, {qxh::toReal(0.1), qxh::toReal(0.2), qxh::toReal(0.3), 0}};
    s.strokeWidth = 3;
    s.lineCap = 1;
    ASSERT_EQ(pathStyle->SetPathStyle(p, &s), kNoErr);
    HostPathStyle back{};
    ASSERT_EQ(pathStyle->GetPathStyle(p, &back), kNoErr);
    EXPECT_EQ(back.fillPaint, 0);
    EXPECT_EQ(back.strokeColor.kind, kHostThreeColor);
    // Reals are compared exactly, so the colour is stored without rounding.
    EXPECT_EQ(back.strokeColor.c[1], s.strokeColor.c[1]);  // exactly as set
    EXPECT_EQ(back.strokeWidth, 3);
    EXPECT_EQ(back.lineCap, 1);

    ArtObject* r = make(kRasterArt, kPlaceAboveAll, nullptr, "r");
    ASSERT_EQ(pathStyle->GetPathStyle(r, &s), kNoErr);
    // Unlike a path, a new raster's fill is off.
    EXPECT_EQ(s.fillPaint, 0);  // a raster's fill starts off

    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    // The dump is taken after g exists, so only the refused calls below are checked for changes.
    const std::string before = doctest::dumpDocument();
    HostPathStyle bad = back;
    // Colour kind 2 and line cap 3 are both refused; Get and Set are refused on a group as well.
    bad.fillColor.kind = static_cast<HostColorKind>(2);
    EXPECT_EQ(pathStyle->SetPathStyle(p, &bad), kBadParameterErr);
    bad = back;
    bad.lineCap = 3;
    EXPECT_EQ(pathStyle->SetPathStyle(p, &bad), kBadParameterErr);
    EXPECT_EQ(pathStyle->GetPathStyle(g, &s), kBadParameterErr);
    EXPECT_EQ(pathStyle->SetPathStyle(g, &back), kBadParameterErr);
    EXPECT_EQ(doctest::dumpDocument(), before);
}

TEST_F(Paths, ApplyingAGraphicStyle) {
    auto style = std::make_unique<qxh::GraphicStyle>();
    style->name = "[QX][Axis][I]";
    style->style.fill = false;
    style->style.strokeWidth = 3;
    style->style.strokeColor = qxh::Color{kHostThreeColor, {1, 0, 0, 0}};
    // The handle is taken before ownership passes to the document; moving the unique_ptr keeps the
    // same object, so the handle stays valid.
    const AIArtStyleHandle h = style->handle();
    const qxh::PathStyle given = style->style;
    qxh::document().styles.push_back(std::move(style));

    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    // Applying a style to a path records the style's name and copies its path style; on a group
    // only the name is checked.
    ASSERT_EQ(artStyle->SetArtStyle(p, h), kNoErr);
    EXPECT_EQ(p->graphicStyle, "[QX][Axis][I]");
    EXPECT_EQ(p->style, given);
    ASSERT_EQ(artStyle->SetArtStyle(g, h), kNoErr);
    EXPECT_EQ(g->graphicStyle, "[QX][Axis][I]");

    // A handle that is not one of the document's styles is refused.
    qxh::GraphicStyle stray;
    // A style that is not in the document's list is refused, as is null, and applying a style
    // never adds one to the list.
    EXPECT_EQ(artStyle->SetArtStyle(p, stray.handle()), kBadParameterErr);
    EXPECT_EQ(artStyle->SetArtStyle(p, nullptr), kBadParameterErr);
    EXPECT_EQ(qxh::document().styles.size(), 1u);  // never creates one
}

TEST_F(Paths, OpacityAndBlendingMode) {
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    // Accepted values read back unchanged; 1.5, -0.1, mode 16 and mode -1 are refused and leave
    // 0.25 and 3 in place.
    EXPECT_EQ(blend->SetOpacity(p, qxh::toReal(0.25)), kNoErr);
    EXPECT_EQ(blend->SetBlendingMode(p, 3), kNoErr);
    EXPECT_EQ(blend->GetOpacity(p), qxh::toReal(0.25));
    EXPECT_EQ(blend->GetBlendingMode(p), 3);
    EXPECT_EQ(blend->SetOpacity(p, qxh::toReal(1.5)), kBadParameterErr);
    EXPECT_EQ(blend->SetOpacity(p, qxh::toReal(-0.1)), kBadParameterErr);
    EXPECT_EQ(blend->SetBlendingMode(p, 16), kBadParameterErr);
    EXPECT_EQ(blend->SetBlendingMode(p, -1), kBadParameterErr);
    EXPECT_EQ(blend->GetOpacity(p), qxh::toReal(0.25));
    EXPECT_EQ(blend->GetBlendingMode(p), 3);
}

}  // namespace
