// Loading and messaging without a plug-in: what the host answers before a
// plug-in is loaded and when a library is not a plug-in. Loading the real
// plug-in is covered by the integration tests.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "host/shell/Shell.h"
#include "sdk/ShellSuites.h"

using namespace qxh;

TEST(ShellLoader, NothingLoadedAnswersEveryMessageNonZero) {
    startSession(HostVersion::CC2015);
    EXPECT_FALSE(pluginLoaded());
    EXPECT_EQ(pluginMain(), nullptr);
    EXPECT_NE(sendStartup(), kNoErr);
    EXPECT_NE(sendAbout(), kNoErr);
    EXPECT_NE(sendMessage("SP Access", "Unload"), kNoErr);
    EXPECT_NE(startPlugin(), kNoErr);
    EXPECT_NE(reloadPlugin(), kNoErr);
    EXPECT_EQ(sendNotify(kAIApplicationStartedNotifier), kNoErr);  // nobody registered
    EXPECT_EQ(globalsSlot(), nullptr);
    unloadPlugin();  // harmless
}

TEST(ShellLoader, LibrariesThatAreNotPlugInsAreRefused) {
    startSession(HostVersion::CC2015);
    std::string error;
    EXPECT_FALSE(loadPlugin("/nonexistent/Quiltrix.so", &error));
    EXPECT_FALSE(error.empty());

    // The window stand-in is a shared library without an entry point.
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&IsWindow), &info));
    error.clear();
    EXPECT_FALSE(loadPlugin(info.dli_fname, &error));
    EXPECT_NE(error.find("PluginMain"), std::string::npos) << error;
    EXPECT_FALSE(pluginLoaded());
    EXPECT_TRUE(resources().empty());
}

TEST(ShellLoader, PluginReferenceIsStableAndBasicSuiteIsTheHosts) {
    startSession(HostVersion::CS6);
    SPPluginRef ref = pluginRef();
    EXPECT_NE(ref, nullptr);
    startSession(HostVersion::CC2015);
    EXPECT_EQ(pluginRef(), ref);
    ASSERT_NE(basicSuite(), nullptr);
    EXPECT_NE(basicSuite()->AcquireSuite, nullptr);
}
