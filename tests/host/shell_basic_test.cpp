// The basic suite: which suites each host generation offers, reference
// counts, refusals, string comparison and host blocks; fault injection and
// the call log as the shell's functions feed them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "host/shell/Shell.h"
#include "sdk/ShellSuites.h"

using namespace qxh;

namespace {

const HostVersion kAllVersions[] = {HostVersion::CS6,    HostVersion::CC17_0,   HostVersion::CC17_1,
                                    HostVersion::CC2014, HostVersion::CC2014_1, HostVersion::CC2015};

// The suite versions each generation offers, in the order of kAllVersions.
struct OfferRow {
    const char* name;
    ai::int32 version[6];
};
const OfferRow kOffers[] = {
    {kAINotifierSuite, {3, 4, 4, 4, 4, 4}},
    {kSPBlocksSuite, {2, 2, 2, 2, 2, 2}},
    {kAIUnicodeStringSuite, {7, 8, 8, 8, 8, 8}},
    {kAIMenuSuite, {10, 11, 11, 11, 11, 11}},
    {kAIUserSuite, {10, 11, 12, 12, 12, 12}},
    {kSPPluginsSuite, {4, 4, 6, 6, 6, 6}},
    {kAIAppContextSuite, {6, 7, 7, 7, 7, 7}},
    {kSPAccessSuite, {3, 3, 3, 3, 3, 3}},
    {kAIDataFilterSuite, {7, 8, 8, 8, 8, 8}},
    {kAIPanelSuite, {1, 2, 2, 2, 2, 2}},
    {kAIUIThemeSuite, {1, 2, 2, 2, 2, 2}},
};

const void* const kUntouched = reinterpret_cast<const void*>(0x5EED);

SPBasicSuite& basic() { return *basicSuite(); }

class BasicSuiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The call log has to be switched on before the session starts, because the CallLog test
        // shows the setting carries into later sessions and a new session begins with an empty
        // log.
        setCallLog(true);  // tests read it
        // CC2015 uses the last column of kOffers, so the menu suite is version 11 and the notifier
        // suite is version 4 in these tests.
        startSession(HostVersion::CC2015);
    }
};

}  // namespace

// For each generation, each listed suite must be acquirable at exactly the one version its column
// names. Every other version from 1 to 13 must fail and leave the pointer untouched. For example,
// the panel suite under CS6 (column 0) answers only version 1.
TEST(ShellOffers, EachGenerationOffersOneVersionOfEachShellSuite) {
    for (size_t vi = 0; vi < std::size(kAllVersions); ++vi) {
        HostVersion v = kAllVersions[vi];
        startSession(v);
        for (const OfferRow& row : kOffers) {
            SCOPED_TRACE(std::string(versionName(v)) + " " + row.name);
            int offered = 0;
            // Counting every offered entry with the row's name catches a generation that lists two
            // versions of the same suite.
            for (const OfferedSuite& s : offeredSuites())
                if (s.name == row.name) ++offered;
            EXPECT_EQ(offered, 1);
            // The range reaches one past the highest listed version, which is 12, so an answer
            // just above the offer is also checked.
            for (ai::int32 version = 1; version <= 13; ++version) {
                const void* suite = kUntouched;
                ASErr e = basic().AcquireSuite(row.name, version, &suite);
                if (version == row.version[vi]) {
                    EXPECT_EQ(e, kNoErr);
                    EXPECT_NE(suite, kUntouched);
                    EXPECT_NE(suite, nullptr);
                    EXPECT_EQ(basic().ReleaseSuite(row.name, version), kNoErr);
                } else {
                    EXPECT_EQ(e, kSuiteNotFoundErr) << "version " << version;
                    EXPECT_EQ(suite, kUntouched);
                }
            }
        }
    }
}

// Four acquisitions of panel version 2 must yield exactly two distinct table addresses, one per
// layout.
TEST(ShellOffers, PanelLayoutFollowsTheGeneration) {
    // CC 17.x and CC 2014+ both offer panel version 2, with different layouts.
    std::set<const void*> tables;
    for (HostVersion v : {HostVersion::CC17_0, HostVersion::CC17_1, HostVersion::CC2014, HostVersion::CC2015}) {
        startSession(v);
        const void* suite = nullptr;
        ASSERT_EQ(basic().AcquireSuite(kAIPanelSuite, 2, &suite), kNoErr);
        tables.insert(suite);
    }
    EXPECT_EQ(tables.size(), 2u);
}

// Two acquires of one suite return the same table and raise its count to 2. The count of an
// unrelated suite stays at 0.
TEST_F(BasicSuiteTest, ReferencesAreCountedPerSuite) {
    const void* a = nullptr;
    const void* b = nullptr;
    ASSERT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &a), kNoErr);
    ASSERT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &b), kNoErr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 2);
    EXPECT_EQ(findSuite(kAINotifierSuite, 4)->refs, 0);

    EXPECT_EQ(basic().ReleaseSuite(kAIMenuSuite, 11), kNoErr);
    EXPECT_EQ(basic().ReleaseSuite(kAIMenuSuite, 11), kNoErr);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 0);
    // Not held any more, another version, another name.
    EXPECT_NE(basic().ReleaseSuite(kAIMenuSuite, 11), kNoErr);
    EXPECT_NE(basic().ReleaseSuite(kAIMenuSuite, 10), kNoErr);
    EXPECT_NE(basic().ReleaseSuite("AI Nonsense Suite", 1), kNoErr);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 0);
}

// The unknown name has no offered entry, so findSuite returns null and the count check below is
// skipped for that case.
TEST_F(BasicSuiteTest, RefusedSuitesWriteNothingAndCountNothing) {
    struct Case {
        const char* what;
        const char* name;
        ai::int32 version;
        void (*refuse)();
    };
    const Case cases[] = {
        {"unknown name", "AI Nonsense Suite", 1, [] {}},
        {"refused suite", kAIMenuSuite, 11, [] { watch().faults.refuseSuite(kAIMenuSuite); }},
        {"refused version", kAIMenuSuite, 11, [] { watch().faults.refuseSuiteVersion(kAIMenuSuite, 11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session per case clears any refusal left by the previous case. The last check in
        // this test depends on that, because an earlier case refused version 11.
        startSession(HostVersion::CC2015);
        c.refuse();
        const void* suite = kUntouched;
        EXPECT_EQ(basic().AcquireSuite(c.name, c.version, &suite), kSuiteNotFoundErr);
        EXPECT_EQ(suite, kUntouched);
        if (OfferedSuite* s = findSuite(c.name, c.version)) {
            EXPECT_EQ(s->refs, 0);
        }
    }
    // Refusing one version leaves the others' answers alone.
    startSession(HostVersion::CC2015);
    watch().faults.refuseSuiteVersion(kAIMenuSuite, 10);
    const void* suite = nullptr;
    EXPECT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &suite), kNoErr);
}

// IsEqual returns an int, so it is compared as non-zero. The cases cover letter case, a trailing
// space and two empty strings.
TEST_F(BasicSuiteTest, IsEqualComparesWholeStrings) {
    struct Case {
        const char *a, *b;
        bool equal;
    };
    const Case cases[] = {
        {"SP Interface", "SP Interface", true}, {"SP Interface", "SP interface", false},
        {"Startup", "Startup ", false},         {"", "", true},
        {"AI Go", "AI Update", false},
    };
    for (const Case& c : cases) EXPECT_EQ(basic().IsEqual(c.a, c.b) != 0, c.equal) << c.a << "|" << c.b;
    // Same contents at different addresses.
    char copy[] = "SP Access";
    // The local array has its own address, so a true answer here shows contents are compared, not
    // pointers.
    EXPECT_TRUE(basic().IsEqual(copy, kSPAccessCaller));
    // A comparison answers directly: it is logged but cannot be failed.
    watch().faults.failAlways("Basic.IsEqual");
    EXPECT_TRUE(basic().IsEqual("a", "a"));
    EXPECT_EQ(watch().faults.injected, 0);
    EXPECT_GE(watch().countCalls("Basic.IsEqual"), 1);
}

// A zero-byte request still returns a non-null block distinct from the first, and each live block
// adds one to the "block" count.
TEST_F(BasicSuiteTest, BlocksAreCountedUntilFreed) {
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(basic().AllocateBlock(48, &a), kNoErr);
    ASSERT_EQ(basic().AllocateBlock(0, &b), kNoErr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(watch().open["block"], 2);
    std::memset(a, 0xAB, 48);

    void* grown = nullptr;
    // Reallocation replaces a, so the open count stays at 2. The byte written at offset 47
    // survives the move to the larger block.
    ASSERT_EQ(basic().ReallocateBlock(a, 4096, &grown), kNoErr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[47], 0xAB);
    EXPECT_EQ(watch().open["block"], 2);

    EXPECT_EQ(basic().FreeBlock(grown), kNoErr);
    EXPECT_EQ(basic().FreeBlock(b), kNoErr);
    // Freeing null succeeds and records no misuse.
    EXPECT_EQ(basic().FreeBlock(nullptr), kNoErr);  // as free() does
    EXPECT_EQ(watch().open["block"], 0);
    EXPECT_TRUE(watch().misuse.empty());

    // Freeing twice is the plug-in's fault.
    EXPECT_NE(basic().FreeBlock(b), kNoErr);
    ASSERT_EQ(watch().misuse.size(), 1u);
    EXPECT_EQ(watch().misuse[0].fn, "Basic.FreeBlock");
}

// Blocks from the blocks suite are counted under "spblock" and never touch the basic suite's
// "block" count.
TEST_F(BasicSuiteTest, BlocksSuiteKeepsItsOwnCount) {
    const SPBlocksSuite* blocks = nullptr;
    ASSERT_EQ(basic().AcquireSuite(kSPBlocksSuite, 2, reinterpret_cast<const void**>(&blocks)), kNoErr);
    void* a = nullptr;
    ASSERT_EQ(blocks->AllocateBlock(16, "test", &a), kNoErr);
    EXPECT_EQ(watch().open["spblock"], 1);
    EXPECT_EQ(watch().open["block"], 0);
    void* b = nullptr;
    // A null old block makes ReallocateBlock allocate a fresh block, raising the count from 1 to
    // 2.
    ASSERT_EQ(blocks->ReallocateBlock(nullptr, 8, "test", &b), kNoErr);  // null: a new block
    EXPECT_EQ(watch().open["spblock"], 2);
    EXPECT_EQ(blocks->FreeBlock(a), kNoErr);
    EXPECT_EQ(blocks->FreeBlock(b), kNoErr);
    EXPECT_EQ(watch().open["spblock"], 0);
}

TEST_F(BasicSuiteTest, FailedAllocationWritesNothing) {
    watch().faults.failNth("Basic.AllocateBlock", 1, kOutOfMemoryErr);
    // const_cast is needed because the out-parameter is a non-const void* while the marker is
    // const.
    void* block = const_cast<void*>(kUntouched);
    // Only the first call is set to fail, with the error given here; the second allocation below
    // succeeds.
    EXPECT_EQ(basic().AllocateBlock(10, &block), kOutOfMemoryErr);
    EXPECT_EQ(block, kUntouched);
    EXPECT_EQ(watch().open["block"], 0);
    ASSERT_EQ(basic().AllocateBlock(10, &block), kNoErr);
    EXPECT_EQ(basic().FreeBlock(block), kNoErr);
}

// Only the second acquire fails. It returns kFaultInjectedErr, the error used when failNth is
// given none, writes nothing and leaves the count at 1. The third acquire brings the count to 2.
TEST_F(BasicSuiteTest, NthCallFailsAndTheNextSucceeds) {
    watch().faults.failNth("Basic.AcquireSuite", 2);
    const void* suite = nullptr;
    EXPECT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &suite), kNoErr);
    suite = kUntouched;
    EXPECT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &suite), kFaultInjectedErr);
    EXPECT_EQ(suite, kUntouched);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 1);
    EXPECT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &suite), kNoErr);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 2);
    EXPECT_EQ(watch().faults.injected, 1);
}

TEST_F(BasicSuiteTest, CallLogRecordsNamesAndResults) {
    // The first release is failed by injection and leaves the count at 1, so the second release is
    // the one that brings it to 0.
    watch().faults.failNth("Basic.ReleaseSuite", 1, kBadParameterErr);
    const void* suite = nullptr;
    basic().AcquireSuite(kAIMenuSuite, 11, &suite);
    basic().ReleaseSuite(kAIMenuSuite, 11);
    basic().ReleaseSuite(kAIMenuSuite, 11);
    basic().IsEqual("a", "b");
    const std::vector<std::string> expected = {"Basic.AcquireSuite", "Basic.ReleaseSuite",
                                               "Basic.ReleaseSuite", "Basic.IsEqual"};
    EXPECT_EQ(watch().callNames("Basic."), expected);
    ASSERT_EQ(watch().calls.size(), 4u);
    // The detail text combines the suite name and the version.
    EXPECT_EQ(watch().calls[0].detail, "AI Menu Suite 11");
    EXPECT_EQ(watch().calls[1].result, kBadParameterErr);
    EXPECT_EQ(watch().calls[2].result, kNoErr);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 0);

    // With logging off, the later call adds nothing and the log still holds four entries.
    watch().logCalls = false;
    basic().IsEqual("a", "b");
    EXPECT_EQ(watch().calls.size(), 4u);
}

// The call log is off until turned on, and then stays on for the sessions
// after.
TEST(CallLog, IsOffUntilTurnedOn) {
    // With the log off, calls leave no entries. The single IsEqual made after turning it on is
    // cleared by the next session, so only the call after that remains.
    setCallLog(false);
    startSession(HostVersion::CC2015);
    basic().IsEqual("a", "b");
    EXPECT_TRUE(watch().calls.empty());
    setCallLog(true);
    basic().IsEqual("a", "b");
    startSession(HostVersion::CC2015);
    EXPECT_TRUE(watch().logCalls);
    basic().IsEqual("a", "b");
    EXPECT_EQ(watch().callNames(), std::vector<std::string>{"Basic.IsEqual"});
}

// A new session resets reference counts to 0 and empties the call log, even though the log itself
// stays on.
TEST_F(BasicSuiteTest, NewSessionForgetsReferences) {
    const void* suite = nullptr;
    ASSERT_EQ(basic().AcquireSuite(kAIMenuSuite, 11, &suite), kNoErr);
    startSession(HostVersion::CC2015);
    EXPECT_EQ(findSuite(kAIMenuSuite, 11)->refs, 0);
    EXPECT_TRUE(watch().calls.empty());
}
