// One row of a suite table: which host suite, which version, and the global
// that receives it. The shell's and the operations' brackets walk such tables.
#pragma once

#include "../sdk/AITypes.h"

struct SSuiteInit {
    const char* name;   // the suite's name as the host knows it
    ai::int32 version;  // the version this build requests
    void* suite;        // address of the suite global (a pointer); null: row skipped
};

// The suite global a row names, as the basic suite writes it.
inline const void** SuiteSlot(const SSuiteInit& row) {
    return static_cast<const void**>(row.suite);
}
