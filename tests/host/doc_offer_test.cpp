// Which operation suites each host generation offers, the two mesh suites
// nobody calls, and fault injection on the document suites.
#include <functional>

#include "doc_fixture.h"

namespace {

using doctest::corner;

// Each row gives one suite's version under CS6 and under every later generation; per generation
// the suite must be found at exactly that version and not one below or one above, so "AI Art
// Suite" under CC2015 is found at 17 but not at 16 or 18.
TEST(DocOffer, SuiteVersionsPerHostGeneration) {
    const struct {
        const char* name;
        ai::int32 cs6, cc;
    } rows[] = {
        {"AI Real Math Suite", 2, 3},     {"AI Art Suite", 16, 17},          {"AI Path Suite", 10, 11},
        {"AI Path Style Suite", 12, 13},  {"AI Art Style Suite", 6, 7},      {"AI Blend Style Suite", 4, 5},
        {"AI Mesh Suite", 5, 6},          {"AI Mesh Hit Suite", 2, 3},       {"AI Mesh Selection Suite", 2, 3},
        {"AI Mesh Patch Suite", 2, 3},    {"AI Mesh Vertex Suite", 3, 4},    {"AI Mesh Segment Suite", 2, 3},
        {"AI Real Bezier Suite", 3, 4},   {"AI Random Suite", 4, 5},         {"AI Raster Suite", 9, 10},
        {"AI Placed Suite", 7, 8},        {"AI MdMemory Suite", 2, 3},       {"AI Matching Art Suite", 6, 7},
    };
    // Six generations are walked in this order, each in a session of its own.
    const qxh::HostVersion versions[] = {qxh::HostVersion::CS6,    qxh::HostVersion::CC17_0,
                                         qxh::HostVersion::CC17_1, qxh::HostVersion::CC2014,
                                         qxh::HostVersion::CC2014_1, qxh::HostVersion::CC2015};
    for (qxh::HostVersion v : versions) {
        qxh::startSession(v);
        for (const auto& r : rows) {
            // Only CS6 takes the first column: CC17_0 through CC2015 all expect the second.
            const ai::int32 want = v == qxh::HostVersion::CS6 ? r.cs6 : r.cc;
            EXPECT_NE(qxh::findSuite(r.name, want), nullptr) << qxh::versionName(v) << " " << r.name;
            EXPECT_EQ(qxh::findSuite(r.name, want - 1), nullptr) << qxh::versionName(v) << " " << r.name;
            EXPECT_EQ(qxh::findSuite(r.name, want + 1), nullptr) << qxh::versionName(v) << " " << r.name;
        }
    }
    // A session at the build's own version is started again so that later tests run against the
    // default host rather than CC2015, the last one walked.
    qxh::startSession(qxh::buildVersion());
}

struct MeshHitAndPatch : doctest::DocTest {};

// Held by the plug-in but never called: the host hands out no hit data and
// no patch iterators.
TEST_F(MeshHitAndPatch, HandOutNothing) {
    // Both suites are offered even though the plug-in never calls them; the ASSERT stops the test
    // before either null pointer would be used.
    auto patch = doctest::offered<AIMeshPatchIteratorSuite>(kAIMeshPatchIteratorSuite);
    auto hit = doctest::offered<AIMeshHitSuite>(kAIMeshHitSuite);
    ASSERT_TRUE(patch && hit);
    // Null arguments are a plain refusal: they answer kBadParameterErr and add nothing to the
    // misuse count.
    EXPECT_EQ(hit->GetHitData(nullptr, nullptr), kBadParameterErr);
    EXPECT_EQ(patch->Release(nullptr), kBadParameterErr);
    int fake = 0;
    // The address of a local int is a handle the host never made, so it answers kCantHappenErr and
    // is the single misuse that takeMisuse reports.
    EXPECT_EQ(patch->Release(reinterpret_cast<AIMeshPatchIterator>(&fake)), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 1);
}

// Fault injection on a call that would change the document: it answers the
// injected code, writes no out parameter and changes nothing.
struct Faults : doctest::DocTest {};

TEST_F(Faults, AFailedCallChangesNothing) {
    // The lambdas capture these by reference, so each case's call sees the art that the current
    // round has just made, not the art of an earlier session.
    ArtObject *g = nullptr, *p = nullptr, *pl = nullptr;
    AIArtHandle out = nullptr;
    const AIPathSegment seg = corner(5, 5);
    // Filled from p's own style each round, with strokeWidth then set to 7, so that the retried
    // SetPathStyle really changes the document.
    HostPathStyle style{};
    struct Case {
        const char* fn;
        std::function<AIErr()> call;
    };
    const Case cases[] = {
        {"Art.NewArt", [&] { return art->NewArt(kPathArt, kPlaceAbove, p, &out); }},
        {"Art.DisposeArt", [&] { return art->DisposeArt(p); }},
        {"Art.ReorderArt", [&] { return art->ReorderArt(p, kPlaceAboveAll, nullptr); }},
        {"Art.DuplicateArt", [&] { return art->DuplicateArt(g, kPlaceAbove, g, &out); }},
        {"Art.SetArtUserAttr", [&] { return art->SetArtUserAttr(g, kArtSelected, kArtSelected); }},
        {"Art.SetArtPixelPerfect", [&] { return art->SetArtPixelPerfect(p, 0); }},
        {"Art.GetArtFirstChild", [&] { return art->GetArtFirstChild(g, &out); }},
        {"Path.SetPathSegmentCount", [&] { return path->SetPathSegmentCount(p, 5); }},
        {"Path.SetPathSegments", [&] { return path->SetPathSegments(p, 0, 1, &seg); }},
        {"Path.InsertPathSegments", [&] { return path->InsertPathSegments(p, 0, 1, &seg); }},
        {"Path.SetPathClosed", [&] { return path->SetPathClosed(p, 1); }},
        {"PathStyle.SetPathStyle", [&] { return pathStyle->SetPathStyle(p, &style); }},
        {"BlendStyle.SetOpacity", [&] { return blend->SetOpacity(p, 0); }},
        {"BlendStyle.SetBlendingMode", [&] { return blend->SetBlendingMode(p, 2); }},
        {"Placed.ConvertToRaster", [&] { return placed->ConvertToRaster(pl, &out, 0); }},
    };
    // Adds up the injections each round reports; it must come to one per case.
    int injected = 0;
    for (const Case& c : cases) {
        // Each case starts a fresh session, so the art changed by the previous case's successful
        // retry cannot affect this one.
        qxh::startSession(qxh::buildVersion());
        g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
        p = makePath(kPlaceInsideOnBottom, g, "p", {corner(0, 0), corner(1, 0)});
        pl = make(kPlacedArt, kPlaceAboveAll, nullptr, "pl");
        ASSERT_EQ(pathStyle->GetPathStyle(p, &style), kNoErr);
        style.strokeWidth = 7;
        out = nullptr;
        const std::string before = doctest::dumpDocument();
        // Only the first call to the named function fails; the retry at the end of the round goes
        // through.
        qxh::watch().faults.failNth(c.fn, 1);
        EXPECT_EQ(c.call(), kFaultInjectedErr) << c.fn;
        EXPECT_EQ(out, nullptr) << c.fn;
        EXPECT_EQ(doctest::dumpDocument(), before) << c.fn;
        // The call log's last entry is the failed call with the injected code, so the failure was
        // logged under the case's function name.
        EXPECT_EQ(qxh::watch().calls.back().fn, c.fn);
        EXPECT_EQ(qxh::watch().calls.back().result, kFaultInjectedErr);
        injected += qxh::watch().faults.injected;
        // The next call goes through.
        EXPECT_EQ(c.call(), kNoErr) << c.fn;
        // A read such as GetArtFirstChild leaves the dump as it was but writes out (here p, the
        // first child of g), so the "out" suffix makes the comparison differ for reads as well as
        // for writes.
        EXPECT_NE(doctest::dumpDocument() + (out ? "out" : ""), before) << c.fn;
    }
    // One injection per case: 15 cases give 15.
    EXPECT_EQ(injected, int(std::size(cases)));
}

}  // namespace
