// The debug read-outs: the text of a mesh's grid-line positions, the one
// alert of function id 169 and the alert per mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshOpFixture.h"
#include "mesh/Debug.h"

namespace {

// What a fresh grid of 2 x 1 and of 3 x 2 cells reads out.
const char kTwoByOne[] = "U: 0.000000, 0.500000, 1.000000, \nV: 0.000000, 1.000000, ";
// Three cells along U give four grid lines at 0, 1/3, 2/3 and 1, printed to six decimals; every
// value, the last included, is followed by ", ", and the U and V lists are joined by a newline.
const char kThreeByTwo[] =
    "U: 0.000000, 0.333333, 0.666667, 1.000000, \nV: 0.000000, 0.500000, 1.000000, ";
// AlertUVs puts this after each mesh's text, the last one included, as the expected strings below
// show.
const char kSeparator[] = "\n---------\n";

// Keeps the alerts in the order they were shown, so comparing the vector checks both their number
// and their order.
std::vector<std::string> AlertTexts() {
    std::vector<std::string> out;
    for (const auto& a : qxh::alerts()) out.push_back(a.text);
    return out;
}

class DebugReadoutTest : public qxt::MeshOpTest {
protected:
    // Marks the new mesh as selected so that the read-outs, which only look at selected art, pick
    // it up; EXPECT rather than ASSERT lets the test go on and report further mismatches.
    ArtObject* SelectedMesh(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = NewMesh(cellsI, cellsJ);
        EXPECT_EQ(qxt::sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
        return mesh;
    }
};

TEST_F(DebugReadoutTest, TheTextOfOneMesh) {
    const struct {
        ai::int32 cellsI, cellsJ;
        const char* text;
    } cases[] = {
        {2, 1, kTwoByOne},
        {1, 1, "U: 0.000000, 1.000000, \nV: 0.000000, 1.000000, "},
        {3, 2, kThreeByTwo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ArtObject* mesh = NewMesh(c.cellsI, c.cellsJ);
        // Starts non-empty so the check below shows that _UVsToString replaces the text instead of
        // appending to it.
        std::string text = "what it held";
        EXPECT_EQ(qx::debug::_UVsToString(mesh, text), 0);
        EXPECT_EQ(text, c.text);
        ExpectClean();
    }
}

// Each case fails one query and expects the read-out still to answer 0, with the failed value
// written as zero: failing the second GetU call turns U from 0, 0.5, 1 into 0, 0, 1, and a failed
// GetSize leaves one zero in each list.
TEST_F(DebugReadoutTest, FailedQueriesReadAsZero) {
    const struct {
        const char* fn;
        int nth;
        const char* text;
    } cases[] = {
        {"Mesh.GetSize", 1, "U: 0.000000, \nV: 0.000000, "},
        {"Mesh.GetU", 2, "U: 0.000000, 0.000000, 1.000000, \nV: 0.000000, 1.000000, "},
        {"Mesh.GetV", 2, "U: 0.000000, 0.500000, 1.000000, \nV: 0.000000, 0.000000, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fn);
        // A fresh session per case, so the nth-call count of the fault starts from this case's
        // calls only.
        StartSession();
        ArtObject* mesh = NewMesh(2, 1);
        qxh::watch().faults.failNth(c.fn, c.nth);
        std::string text;
        EXPECT_EQ(qx::debug::_UVsToString(mesh, text), 0);
        EXPECT_EQ(text, c.text);
        ExpectClean();
    }
}

TEST_F(DebugReadoutTest, Id169ShowsEverySelectedMeshInOneAlertWithAnyModifier) {
    SelectedMesh(3, 2);
    NewMesh(1, 1);  // not selected: left out
    SelectedMesh(2, 1);  // topmost
    // The topmost selected mesh (2 x 1) comes first and the 3 x 2 one second, each followed by the
    // separator; the unselected 1 x 1 mesh does not appear.
    const std::string expected = std::string(kTwoByOne) + kSeparator + kThreeByTwo + kSeparator;
    // The four values passed to Click as the modifier argument must all give the same single
    // alert.
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(combination);
        qxh::alerts().clear();
        // The flags are cleared before each click so the checks after it show that the dispatcher
        // set them again.
        CColorOpacity::sm_bUseColor = CColorOpacity::sm_bUseOpacity = 0;
        EXPECT_EQ(Click(169, combination), kNoErr);
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{expected});
        EXPECT_EQ(CColorOpacity::sm_bUseColor, 1);  // the dispatcher still wrote the flags
        EXPECT_EQ(CColorOpacity::sm_bUseOpacity, 1);
        ExpectClean();
    }
}

TEST_F(DebugReadoutTest, OneMeshGivesItsTextAndTheSeparator) {
    SelectedMesh(2, 1);
    EXPECT_EQ(qx::debug::AlertUVs(), 0);
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{"U: 0.000000, 0.500000, 1.000000, \nV: 0.000000, 1.000000, "
                                       "\n---------\n"});
    ExpectClean();
}

TEST_F(DebugReadoutTest, NoMeshOrAFailedListShowsOneEmptyAlert) {
    NewMesh(2, 1);  // not selected
    EXPECT_EQ(qx::debug::AlertUVs(), 0);
    // The first read-out found no selected mesh and the second cannot get the list at all; each
    // still shows one alert, both with empty text.
    qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
    SelectedMesh(1, 1);
    EXPECT_EQ(qx::debug::AlertUVs(), 0);
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"", ""}));
    ExpectClean();
}

// Unlike AlertUVs, AlertUV shows nothing at all when there is no mesh or when the list cannot be
// had.
TEST_F(DebugReadoutTest, AlertUVShowsOneAlertPerMeshAndNoneWithoutMeshes) {
    qx::debug::AlertUV();
    EXPECT_TRUE(qxh::alerts().empty());
    SelectedMesh(3, 2);
    SelectedMesh(2, 1);
    qx::debug::AlertUV();
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{kTwoByOne, kThreeByTwo}));
    qxh::alerts().clear();
    qxh::watch().faults.failNth("MatchingArt.GetMatchingArt", 1);
    qx::debug::AlertUV();
    EXPECT_TRUE(qxh::alerts().empty());
    ExpectClean();
}

TEST_F(DebugReadoutTest, AFailedAlertEndsTheReadOutWithTheListDisposed) {
    SelectedMesh(2, 1);
    SelectedMesh(1, 1);
    // The alert's text cannot be made: AlertUVs catches it and answers 1.
    qxh::watch().faults.failNth("UnicodeString.Initialize", 1);
    EXPECT_EQ(qx::debug::AlertUVs(), 1);
    EXPECT_TRUE(qxh::alerts().empty());
    ExpectClean();
    // AlertUV passes it on after the first mesh's alert failed.
    qxh::watch().faults.failNth("UnicodeString.Initialize", 1);
    EXPECT_THROW(qx::debug::AlertUV(), ai::Error);
    EXPECT_TRUE(qxh::alerts().empty());
    ExpectClean();
    // The second mesh's alert fails after the first was shown.
    qxh::watch().faults.failNth("UnicodeString.Initialize", 2);
    EXPECT_THROW(qx::debug::AlertUV(), ai::Error);
    EXPECT_EQ(AlertTexts().size(), 1u);
    ExpectClean();
}

TEST_F(DebugReadoutTest, AlertShowsTheTextAsGiven) {
    qx::debug::Alert("Pathes: 2\n");
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Pathes: 2\n"});
    EXPECT_EQ(qxh::watch().countCalls("User.MessageAlert"), 1);
}

TEST_F(DebugReadoutTest, EveryFailedHostCallLeavesNothingOpen) {
    for (bool perMesh : {false, true}) {
        SCOPED_TRACE(perMesh ? "AlertUV" : "AlertUVs");
        int result = -1;
        bool threw = false;
        qxt::FaultSweep([&] { StartSession(); },
                        [&] {
                            SelectedMesh(3, 2);
                            SelectedMesh(2, 1);
                            // Reset on every build, since each run of the sweep builds its meshes
                            // anew.
                            result = -1;
                            threw = false;
                        },
                        [&] {
                            try {
                                result = perMesh ? qx::debug::AlertUV() : qx::debug::AlertUVs();
                            } catch (const ai::Error&) {
                                threw = true;
                            }
                        },
                        [&](const std::string& faulted) {
                            ExpectClean(faulted);
                            // Only AlertUV passes a failed text on; AlertUVs answers 1 then.
                            EXPECT_TRUE(!threw || perMesh);
                            // An alert whose suites cannot be had, or whose showing
                            // fails, is left out silently.
                            const bool shown = faulted != "User.MessageAlert" && faulted != "Basic.AcquireSuite";
                            // When the list fails, no mesh is found; otherwise both selected
                            // meshes are.
                            const size_t meshes = faulted == "MatchingArt.GetMatchingArt" ? 0 : 2;
                            const size_t alerts = qxh::alerts().size();
                            // The text is what fails when its string cannot be made.
                            const bool textFails = faulted == "UnicodeString.Initialize";
                            if (perMesh) {
                                EXPECT_EQ(threw, textFails);
                                if (threw) {
                                    EXPECT_LE(alerts, 1u);  // the first mesh's may have been shown
                                } else {
                                    // A failed acquire or showing is expected to cost exactly one
                                    // of the meshes' alerts; with two meshes and User.MessageAlert
                                    // failing, one alert remains.
                                    EXPECT_EQ(alerts, shown ? meshes : meshes - 1);
                                }
                            } else {
                                EXPECT_EQ(result, textFails ? 1 : 0);
                                // AlertUVs shows at most one combined alert, and none when it
                                // answered 1 or when the alert itself was lost.
                                EXPECT_EQ(alerts, result == 0 && shown ? 1u : 0u);
                            }
                        });
    }
}

}  // namespace
