// Stand-ins for every operation the dispatcher reaches: each records the call
// it received and the state the dispatcher had set up around it.
#pragma once

#include <string>
#include <vector>

namespace qxt {

struct OpCall {
    std::string call;    // e.g. "MakeMeshGrid(0,1)", "qx::color::Shift(J,dec)"
    int useColor;        // CColorOpacity::sm_bUseColor during the call
    int useOpacity;      // CColorOpacity::sm_bUseOpacity during the call
    int shellDepth;      // gAcquireCount
    int operationDepth;  // qx::s::sAcquireCount
    int contextDepth;    // application contexts pushed on the host
    int operationSuites; // operation suite globals set
};

std::vector<OpCall>& opCalls();
// When set, the next operation throws after recording its call.
bool& throwInNextOp();

}  // namespace qxt
