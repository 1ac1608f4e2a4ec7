// A host session with the built plug-in loaded; no misuse may be left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/HostCore.h"
#include "host/shell/Shell.h"

class LoadedPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        qxh::setCallLog(true);  // tests read it
        qxh::startSession(qxh::buildVersion());
        std::string error;
        ASSERT_TRUE(qxh::loadPlugin(QX_PLUGIN_PATH, &error)) << error;
    }
    void TearDown() override {
        qxh::unloadPlugin();
        const auto& misuse = qxh::watch().misuse;
        EXPECT_TRUE(misuse.empty()) << (misuse.empty() ? "" : misuse.front().fn + ": " + misuse.front().what);
    }
};
