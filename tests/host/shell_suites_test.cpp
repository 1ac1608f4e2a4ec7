// The shell suites that keep host objects: strings, notifiers, menu items,
// alerts, application contexts, access references, resource filters and the
// interface theme.
#include <gtest/gtest.h>

#include <numeric>

#include "host/shell/Shell.h"
#include "shell_support.h"
#include "sdk/ShellSuites.h"

using namespace qxh;

namespace {

// A fresh CC 2015 host with the string suite under the SDK's string class.
class ShellSuitesTest : public ::testing::Test {
protected:
    // Each test gets a new CC2015 session, so objects and counts from earlier tests are gone.
    void SetUp() override {
        startSession(HostVersion::CC2015);
        // Set before any ai::UnicodeString is built; those become host strings counted under
        // "string".
        sAIUnicodeString = const_cast<AIUnicodeStringSuite*>(acquire<AIUnicodeStringSuite>(kAIUnicodeStringSuite, 8));
    }
    void TearDown() override {
        sAIUnicodeString = nullptr;
        // The message is built only on failure, so front() is read only when an entry exists;
        // tests that log misuse on purpose clear the list.
        EXPECT_TRUE(watch().misuse.empty()) << watch().misuse.front().fn << ": " << watch().misuse.front().what;
    }
};

}  // namespace

// ---- strings -----------------------------------------------------------------
TEST_F(ShellSuitesTest, StringsAreCountedHostObjects) {
    const AIUnicodeStringSuite* us = sAIUnicodeString;
    AIUnicodeStringRef s = nullptr;
    // 15 is the byte length, 8 + 1 for the newline + 6, so the newline is stored too.
    ASSERT_EQ(us->Initialize(&s, "Quiltrix\n0.41.4", 15, kAIPlatformCharacterEncoding), kNoErr);
    EXPECT_EQ(stringText(s), "Quiltrix\n0.41.4");
    EXPECT_EQ(watch().open["string"], 1);

    AIUnicodeStringRef copy = nullptr;
    // Copy makes a second host object, so each needs its own Dispose.
    ASSERT_EQ(us->Copy(s, &copy), kNoErr);
    EXPECT_NE(copy, s);
    EXPECT_EQ(watch().open["string"], 2);

    char buffer[4];
    size_t length = 0;
    // The 4-byte buffer takes only "Quil", with no terminator, while length reports all 15 bytes.
    ASSERT_EQ(us->GetUTF8(copy, buffer, sizeof buffer, &length), kNoErr);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(std::string(buffer, 4), "Quil");

    EXPECT_EQ(us->Dispose(s), kNoErr);
    EXPECT_EQ(us->Dispose(copy), kNoErr);
    EXPECT_EQ(watch().open["string"], 0);
    EXPECT_EQ(stringText(nullptr), "");

    // A second disposal is misuse.
    EXPECT_NE(us->Dispose(s), kNoErr);
    // The second disposal is refused and logged once as misuse; clearing lets TearDown pass.
    ASSERT_EQ(watch().misuse.size(), 1u);
    watch().misuse.clear();
}

TEST_F(ShellSuitesTest, TheStringClassRoundTrips) {
    {
        // The text ends in a two-byte UTF-8 character that must come back byte for byte.
        ai::UnicodeString title("Tool Palettes \xC3\xA9");
        ai::UnicodeString copy(title);
        EXPECT_EQ(stringText(copy), "Tool Palettes \xC3\xA9");
        EXPECT_EQ(stringText(ai::UnicodeString()), "");
        // Title and copy; the empty temporary on the line above is already destroyed.
        EXPECT_EQ(watch().open["string"], 2);
    }
    // Leaving the block disposes both through the destructors.
    EXPECT_EQ(watch().open["string"], 0);
}

// ---- notifiers and menus ------------------------------------------------------
TEST_F(ShellSuitesTest, NotifiersAreRegisteredByType) {
    auto* ns = acquire<AINotifierSuite>(kAINotifierSuite, 4);
    AINotifierHandle a = nullptr, b = nullptr;
    // Handles are distinct and listed in the order added, with name and type as given.
    ASSERT_EQ(ns->AddNotifier(pluginRef(), "Quiltrix", kAIApplicationStartedNotifier, &a), kNoErr);
    ASSERT_EQ(ns->AddNotifier(pluginRef(), "Quiltrix", kAIUIBrightnessChangedNotifier, &b), kNoErr);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ASSERT_EQ(notifiers().size(), 2u);
    EXPECT_EQ(notifiers()[0].type, kAIApplicationStartedNotifier);
    EXPECT_EQ(notifiers()[0].name, "Quiltrix");
    EXPECT_EQ(notifiers()[1].handle, b);

    // Another plug-in reference or a failed call registers nothing.
    AINotifierHandle c = a;
    // c starts as a, so an unchanged c shows neither failing call wrote it; a null plug-in
    // reference is refused.
    EXPECT_NE(ns->AddNotifier(nullptr, "Quiltrix", kAIApplicationStartedNotifier, &c), kNoErr);
    // failNth fails the nth later call of that name: 1 fails the very next AddNotifier.
    watch().faults.failNth("Notifier.AddNotifier", 1);
    EXPECT_EQ(ns->AddNotifier(pluginRef(), "Quiltrix", kAIApplicationStartedNotifier, &c), kFaultInjectedErr);
    EXPECT_EQ(c, a);
    EXPECT_EQ(notifiers().size(), 2u);
}

TEST_F(ShellSuitesTest, MenuItemsLiveOnlyInToolPalettes) {
    auto* menu = acquire<AIMenuSuite>(kAIMenuSuite, 11);
    AIPlatformAddMenuItemDataUS data{"Tool Palettes", ai::UnicodeString("Quiltrix")};
    AIMenuItemHandle item = nullptr;
    // The options value 1 is stored as given and the item starts unchecked.
    ASSERT_EQ(menu->AddMenuItem(pluginRef(), nullptr, &data, 1, &item), kNoErr);
    ASSERT_EQ(menuItems().size(), 1u);
    EXPECT_EQ(menuItems()[0].group, "Tool Palettes");
    EXPECT_EQ(menuItems()[0].title, "Quiltrix");
    EXPECT_EQ(menuItems()[0].options, 1);
    EXPECT_FALSE(menuItems()[0].checked);

    // The group must be exactly "Tool Palettes": another menu, other case and an empty group are
    // refused, leaving the output handle alone.
    for (const char* group : {"Window", "tool palettes", ""}) {
        AIPlatformAddMenuItemDataUS other{group, ai::UnicodeString("Other")};
        AIMenuItemHandle untouched = item;
        EXPECT_NE(menu->AddMenuItem(pluginRef(), nullptr, &other, 1, &untouched), kNoErr) << group;
        EXPECT_EQ(untouched, item);
    }
    EXPECT_EQ(menuItems().size(), 1u);

    EXPECT_EQ(menu->CheckItem(item, 1), kNoErr);
    EXPECT_TRUE(menuItems()[0].checked);
    watch().faults.failNth("Menu.CheckItem", 1);
    EXPECT_EQ(menu->CheckItem(item, 0), kFaultInjectedErr);
    // The failed call leaves the check in place; the retry below clears it.
    EXPECT_TRUE(menuItems()[0].checked);
    EXPECT_EQ(menu->CheckItem(item, 0), kNoErr);
    EXPECT_FALSE(menuItems()[0].checked);
    EXPECT_NE(menu->CheckItem(nullptr, 1), kNoErr);
}

// ---- alerts -------------------------------------------------------------------
TEST(ShellUserSuite, MessageAlertSitsWhereTheVersionPutsIt) {
    // Each generation's User suite through the layout its version defines; the
    // other slot holds a warning alert, so a call at the wrong place shows.
    struct Case {
        HostVersion v;
        // The User suite version each host offers: 10 for CS6, 11 for CC17_0, 12 from CC17_1 on.
        ai::int32 version;
    };
    const Case cases[] = {{HostVersion::CS6, 10},    {HostVersion::CC17_0, 11},   {HostVersion::CC17_1, 12},
                          {HostVersion::CC2014, 12}, {HostVersion::CC2014_1, 12}, {HostVersion::CC2015, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(versionName(c.v));
        startSession(c.v);
        // CS6 offers the string suite at version 7, later hosts at 8.
        sAIUnicodeString = const_cast<AIUnicodeStringSuite*>(
            acquire<AIUnicodeStringSuite>(kAIUnicodeStringSuite, c.v == HostVersion::CS6 ? 7 : 8));
        {
            ai::UnicodeString text("Count: 3");
            // Versions 10 and 11 share the AIUserSuite10 layout; 12 has its own.
            if (c.version == 12) {
                auto* user = acquire<AIUserSuite12>(kAIUserSuite, 12);
                EXPECT_EQ(user->MessageAlert(text), kNoErr);
                EXPECT_EQ(user->WarningAlert(text), kNoErr);
            } else {
                auto* user = acquire<AIUserSuite10>(kAIUserSuite, c.version);
                EXPECT_EQ(user->MessageAlert(text), kNoErr);
                EXPECT_EQ(user->WarningAlert(text), kNoErr);
            }
        }
        ASSERT_EQ(alerts().size(), 2u);
        EXPECT_EQ(alerts()[0].kind, "message");
        EXPECT_EQ(alerts()[0].text, "Count: 3");
        EXPECT_EQ(alerts()[1].kind, "warning");
        // The first slot differs between the layouts.
        const void* suite = nullptr;
        // Taken raw and called through the version 10 layout: on version 12 that first slot is the
        // warning alert, so the kind reads "warning", otherwise "message".
        basicSuite()->AcquireSuite(kAIUserSuite, c.version, &suite);
        // Cleared so that at(0) is this call's alert.
        alerts().clear();
        {
            ai::UnicodeString text("first");
            static_cast<const AIUserSuite10*>(suite)->MessageAlert(text);
        }
        EXPECT_EQ(alerts().at(0).kind, c.version == 12 ? "warning" : "message");
        // There is no fixture here, so the pointer is cleared before the next case's session.
        sAIUnicodeString = nullptr;
    }
}

// ---- contexts and access --------------------------------------------------------
TEST_F(ShellSuitesTest, ContextsNestAndMustBalance) {
    auto* ctx = acquire<AIAppContextSuite>(kAIAppContextSuite, 7);
    AIAppContextHandle outer = nullptr, inner = nullptr;
    // Each push adds a level and an open "context"; pops go innermost first.
    ASSERT_EQ(ctx->PushAppContext(pluginRef(), &outer), kNoErr);
    ASSERT_EQ(ctx->PushAppContext(pluginRef(), &inner), kNoErr);
    EXPECT_EQ(contextDepth(), 2);
    EXPECT_EQ(watch().open["context"], 2);
    EXPECT_EQ(ctx->PopAppContext(inner), kNoErr);
    EXPECT_EQ(ctx->PopAppContext(outer), kNoErr);
    EXPECT_EQ(contextDepth(), 0);
    EXPECT_EQ(watch().open["context"], 0);

    // A failed push pushes nothing.
    watch().faults.failNth("Context.PushAppContext", 1);
    AIAppContextHandle none = nullptr;
    EXPECT_EQ(ctx->PushAppContext(pluginRef(), &none), kFaultInjectedErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(contextDepth(), 0);

    // Popping what is not the innermost context is misuse.
    ASSERT_EQ(ctx->PushAppContext(pluginRef(), &outer), kNoErr);
    ASSERT_EQ(ctx->PushAppContext(pluginRef(), &inner), kNoErr);
    // outer lies under inner, so popping it is refused, both levels stay and one misuse is logged.
    EXPECT_NE(ctx->PopAppContext(outer), kNoErr);
    EXPECT_EQ(contextDepth(), 2);
    ASSERT_EQ(watch().misuse.size(), 1u);
    EXPECT_EQ(watch().misuse[0].fn, "Context.PopAppContext");
    watch().misuse.clear();
}

TEST_F(ShellSuitesTest, AccessReferencesAreCounted) {
    auto* access = acquire<SPAccessSuite>(kSPAccessSuite, 3);
    SPAccessRef a = nullptr, b = nullptr;
    // Each acquire is a separate reference, counted by accessCount and under "access".
    ASSERT_EQ(access->AcquirePlugin(pluginRef(), &a), kNoErr);
    ASSERT_EQ(access->AcquirePlugin(pluginRef(), &b), kNoErr);
    EXPECT_EQ(accessCount(), 2);
    EXPECT_EQ(watch().open["access"], 2);
    EXPECT_EQ(access->ReleasePlugin(a), kNoErr);
    EXPECT_EQ(accessCount(), 1);
    // Released already, or null: refused, not misuse.
    EXPECT_NE(access->ReleasePlugin(a), kNoErr);
    EXPECT_NE(access->ReleasePlugin(nullptr), kNoErr);
    EXPECT_EQ(accessCount(), 1);
    EXPECT_EQ(access->ReleasePlugin(b), kNoErr);
    EXPECT_EQ(accessCount(), 0);
    EXPECT_EQ(watch().open["access"], 0);
}

TEST_F(ShellSuitesTest, PluginsSuiteAnswersForThePlugInOnly) {
    auto* plugins = acquire<SPPluginsSuite>(kSPPluginsSuite, 6);
    const char* name = nullptr;
    // The session's own reference succeeds with a non-null name; any other, here null, is refused.
    EXPECT_EQ(plugins->GetPluginName(pluginRef(), &name), kNoErr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "");  // nothing loaded
    EXPECT_NE(plugins->GetPluginName(nullptr, &name), kNoErr);
}

// ---- resource filters --------------------------------------------------------------
namespace {

// Byte i is i * 7 + 3 wrapped to 8 bits: 3, 10, 17 for i = 0..2 and 6 for i = 37.
std::vector<std::uint8_t> pattern(size_t n) {
    std::vector<std::uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 7 + 3);
    return v;
}

class DataFilterTest : public ShellSuitesTest {
protected:
    void SetUp() override {
        ShellSuitesTest::SetUp();
        df = acquire<AIDataFilterSuite>(kAIDataFilterSuite, 8);
    }
    AIDataFilter* open(const char* name) {
        AIDataFilter* f = nullptr;
        // Type and name pick the resource; the id does not, as the id 240 case below shows.
        EXPECT_EQ(df->NewResourceDataFilter(pluginRef(), QxFourCC("PNGI"), 0, name, &f), kNoErr);
        // Linking after nullptr starts the chain; an unlinked filter refuses reads.
        EXPECT_EQ(df->LinkDataFilter(nullptr, f), kNoErr);
        return f;
    }
    // Reads as the panel does: chunks of 1024 until a short or empty read.
    std::vector<size_t> readAll(AIDataFilter* f, std::vector<std::uint8_t>* out) {
        // Counts are recorded including the final 0, and only a 0 ends the loop: 1025 bytes give
        // {1024, 1, 0}.
        std::vector<size_t> chunks;
        for (;;) {
            char buf[1024];
            size_t n = sizeof buf;
            EXPECT_EQ(df->ReadDataFilter(f, buf, &n), kNoErr);
            chunks.push_back(n);
            out->insert(out->end(), buf, buf + n);
            if (n == 0) return chunks;
        }
    }
    const AIDataFilterSuite* df = nullptr;
};

}  // namespace

TEST_F(DataFilterTest, ReadsGiveWhatRemainsInChunks) {
    struct Case {
        size_t size;
        std::vector<size_t> chunks;
    };
    // Full chunks of 1024 come first, then the remainder, then 0: 2500 = 1024 + 1024 + 452; 2048
    // has no remainder chunk.
    const Case cases[] = {
        {0, {0}},           {1, {1, 0}},          {451, {451, 0}},           {1023, {1023, 0}},
        {1024, {1024, 0}},  {1025, {1024, 1, 0}}, {2048, {1024, 1024, 0}}, {2500, {1024, 1024, 452, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        setResource("PNGI", "QXLogoW", pattern(c.size));
        AIDataFilter* f = open("QXLogoW");
        std::vector<std::uint8_t> got;
        EXPECT_EQ(readAll(f, &got), c.chunks);
        EXPECT_EQ(got, pattern(c.size));
        // Past the end it keeps answering 0 bytes with code 0.
        char buf[8];
        size_t n = sizeof buf;
        EXPECT_EQ(df->ReadDataFilter(f, buf, &n), kNoErr);
        EXPECT_EQ(n, 0u);
        // prev starts as f, so nullptr afterwards shows the call wrote back the filter before f,
        // which was linked after nullptr.
        AIDataFilter* prev = f;
        EXPECT_EQ(df->UnlinkDataFilter(f, &prev), kNoErr);
        EXPECT_EQ(prev, nullptr);
        // Unlinking closed the filter, so none stays open after each case.
        EXPECT_EQ(watch().open["filter"], 0);
    }
}

TEST_F(DataFilterTest, ResourcesAreFoundByTypeAndNameWithoutCase) {
    setResource("PNGI", "QXLogoD", pattern(438));
    // The type given as "PNG" is found below as "PNG " with a trailing space.
    setResource("PNG", "QXLogoD", pattern(5));
    struct Case {
        ai::int32 type;
        ai::int32 id;
        const char* name;
        size_t size;  // 0: missing
    };
    const Case cases[] = {
        {ai::int32(QxFourCC("PNGI")), 0, "QXLogoD", 438},   {ai::int32(QxFourCC("PNGI")), 0, "qxlogod", 438},
        {ai::int32(QxFourCC("PNGI")), 240, "QXLOGOD", 438}, {ai::int32(QxFourCC("PNG ")), 0, "QXLogoD", 5},
        {ai::int32(QxFourCC("PNGI")), 0, "QXLogoD_at_2x", 0}, {ai::int32(QxFourCC("BMPP")), 0, "QXLogoD", 0},
        {ai::int32(QxFourCC("PNGI")), 0, "QXLogo", 0},
    };
    // Never dereferenced; it only shows whether a failed lookup wrote to f.
    AIDataFilter* const sentinel = reinterpret_cast<AIDataFilter*>(0x5EED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIDataFilter* f = sentinel;
        // Traced: any case of the name and id 240 find the 438 bytes, "PNG " finds 5, while a
        // suffix, a prefix or type "BMPP" find nothing.
        ASErr e = df->NewResourceDataFilter(pluginRef(), c.type, c.id, c.name, &f);
        if (!c.size) {
            EXPECT_NE(e, kNoErr);
            EXPECT_EQ(f, sentinel);
            continue;
        }
        ASSERT_EQ(e, kNoErr);
        ASSERT_EQ(df->LinkDataFilter(nullptr, f), kNoErr);
        std::vector<std::uint8_t> got;
        readAll(f, &got);
        EXPECT_EQ(got.size(), c.size);
        // Unlinking with a null out-parameter is accepted.
        EXPECT_EQ(df->UnlinkDataFilter(f, nullptr), kNoErr);
    }
    EXPECT_EQ(watch().open["filter"], 0);
}

TEST_F(DataFilterTest, ReplacedAndRemovedResources) {
    setResource("PNGI", "QXLogoW", pattern(100));
    AIDataFilter* before = open("QXLogoW");
    // A name differing only in case replaces the resource rather than adding one.
    setResource("PNGI", "qxlogow", pattern(3));  // replaces, name without case
    std::vector<std::uint8_t> got;
    readAll(before, &got);
    EXPECT_EQ(got.size(), 100u);  // a filter reads the resource it was made on
    AIDataFilter* after = open("QXLogoW");
    got.clear();
    readAll(after, &got);
    // A filter made after the replacement reads the new 3 bytes.
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(df->UnlinkDataFilter(before, nullptr), kNoErr);
    EXPECT_EQ(df->UnlinkDataFilter(after, nullptr), kNoErr);

    // Removal also matches the name without case.
    removeResource("PNGI", "QXLOGOW");
    AIDataFilter* f = nullptr;
    EXPECT_EQ(df->NewResourceDataFilter(pluginRef(), QxFourCC("PNGI"), 0, "QXLogoW", &f), kNoResourceErr);
    EXPECT_EQ(f, nullptr);
}

TEST_F(DataFilterTest, FailedReadConsumesNothing) {
    setResource("PNGI", "QXLogoW", pattern(2500));
    AIDataFilter* f = open("QXLogoW");
    // With 2, the first read goes through and the second fails.
    watch().faults.failNth("DataFilter.ReadDataFilter", 2);
    char buf[1024];
    size_t n = sizeof buf;
    EXPECT_EQ(df->ReadDataFilter(f, buf, &n), kNoErr);
    EXPECT_EQ(n, 1024u);
    n = sizeof buf;
    EXPECT_EQ(df->ReadDataFilter(f, buf, &n), kFaultInjectedErr);
    EXPECT_EQ(n, sizeof buf);  // untouched
    n = sizeof buf;
    // The failed read took nothing, so this one continues at byte 1024 with another full chunk.
    EXPECT_EQ(df->ReadDataFilter(f, buf, &n), kNoErr);
    EXPECT_EQ(n, 1024u);
    EXPECT_EQ(std::uint8_t(buf[0]), pattern(2500)[1024]);
    EXPECT_EQ(df->UnlinkDataFilter(f, nullptr), kNoErr);
}

TEST_F(DataFilterTest, ClosingRefusesNullAndCatchesTwice) {
    setResource("PNGI", "QXLogoW", pattern(10));
    EXPECT_NE(df->UnlinkDataFilter(nullptr, nullptr), kNoErr);
    EXPECT_TRUE(watch().misuse.empty());

    // Made but never opened: reading is refused; closing frees it.
    AIDataFilter* f = nullptr;
    ASSERT_EQ(df->NewResourceDataFilter(pluginRef(), QxFourCC("PNGI"), 0, "QXLogoW", &f), kNoErr);
    EXPECT_EQ(watch().open["filter"], 1);
    char buf[4];
    size_t n = sizeof buf;
    EXPECT_NE(df->ReadDataFilter(f, buf, &n), kNoErr);
    EXPECT_NE(df->LinkDataFilter(f, f), kNoErr);  // a resource filter starts a chain
    // Closing frees an unlinked filter as well.
    EXPECT_EQ(df->UnlinkDataFilter(f, nullptr), kNoErr);
    EXPECT_EQ(watch().open["filter"], 0);

    // f is freed now: closing or reading it again is refused and each logs misuse, two entries in
    // all.
    EXPECT_NE(df->UnlinkDataFilter(f, nullptr), kNoErr);
    EXPECT_NE(df->ReadDataFilter(f, buf, &n), kNoErr);
    EXPECT_EQ(watch().misuse.size(), 2u);
    watch().misuse.clear();
}

// ---- interface theme ----------------------------------------------------------------
TEST_F(ShellSuitesTest, ThemeColourFollowsBrightness) {
    auto* theme = acquire<AIUIThemeSuite>(kAIUIThemeSuite, 2);
    EXPECT_EQ(theme->GetUIBrightness(), 100);  // a light interface by default
    struct Case {
        std::int32_t brightness;
        float gray;
    };
    // Grey is 0.2 + 0.75 * brightness / 100 with brightness held to 0..100: 50 gives 0.575, -1
    // counts as 0 and 255 as 100.
    const Case cases[] = {{0, 0.2f}, {50, 0.575f}, {100, 0.95f}, {-1, 0.2f}, {255, 0.95f}};
    for (const Case& c : cases) {
        setBrightness(c.brightness);
        // The brightness comes back as set, -1 and 255 included; only the colour clamps it.
        EXPECT_EQ(theme->GetUIBrightness(), c.brightness);
        AIUIColor color{};
        ASSERT_EQ(theme->GetUIColor(0, 0, &color), kNoErr);
        EXPECT_FLOAT_EQ(float(color.red), c.gray) << c.brightness;
        // An opaque grey: equal channels, alpha 1.
        EXPECT_EQ(color.green, color.red);
        EXPECT_EQ(color.blue, color.red);
        EXPECT_EQ(color.alpha, 1);
    }
    // A new session restores the default brightness of 100.
    startSession(HostVersion::CC2015);
    EXPECT_EQ(brightness(), 100);
}
