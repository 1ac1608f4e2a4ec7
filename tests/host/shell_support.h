// Shared by the shell-side host tests.
#pragma once

#include <gtest/gtest.h>

#include "host/shell/Shell.h"

// A suite of the running host session through its basic suite.
template <class T>
const T* acquire(const char* name, ai::int32 version) {
    const void* suite = nullptr;
    EXPECT_EQ(qxh::basicSuite()->AcquireSuite(name, version, &suite), kNoErr) << name << " " << version;
    return static_cast<const T*>(suite);
}
