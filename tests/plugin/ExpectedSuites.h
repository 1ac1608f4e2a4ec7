// The suites and versions each build must request, written out for the tests
// apart from the plug-in's own tables.
#pragma once

#include <string>
#include <vector>

#include "sdk/QxBuild.h"

namespace qxt {

struct ExpectedSuite {
    const char* name;
    int cs6, cc17_0, later;  // later: CC 17.1, CC 2014, CC 2014.1, CC 2015
    int version() const {
        return QX_BUILD == QX_BUILD_CS6 ? cs6 : QX_BUILD == QX_BUILD_CC17_0 ? cc17_0 : later;
    }
};

// The shell's nine and the panel's two, in bracket order.
inline const std::vector<ExpectedSuite>& shellSuites() {
    static const std::vector<ExpectedSuite> rows = {
        {"AI Notifier Suite", 3, 4, 4},
        {"SP Blocks Suite", 2, 2, 2},
        {"AI Unicode String Suite", 7, 8, 8},
        {"AI Menu Suite", 10, 11, 11},
        {"AI User Suite", 10, 11, 12},
        {"SP Plug-ins Suite", 4, 4, 6},
        {"AI Context Suite", 6, 7, 7},
        {"SP Access Suite", 3, 3, 3},
        {"AI Data Filter Suite", 7, 8, 8},
        {"AI Panel Suite", 1, 2, 2},
        {"AI User Interface Theme Suite", 1, 2, 2},
    };
    return rows;
}

// The operations' eighteen, in bracket order.
inline const std::vector<ExpectedSuite>& operationSuites() {
    static const std::vector<ExpectedSuite> rows = {
        {"AI Real Math Suite", 2, 3, 3},
        {"AI Art Suite", 16, 17, 17},
        {"AI Path Suite", 10, 11, 11},
        {"AI Path Style Suite", 12, 13, 13},
        {"AI Art Style Suite", 6, 7, 7},
        {"AI Blend Style Suite", 4, 5, 5},
        {"AI Mesh Suite", 5, 6, 6},
        {"AI Mesh Hit Suite", 2, 3, 3},
        {"AI Mesh Selection Suite", 2, 3, 3},
        {"AI Mesh Patch Suite", 2, 3, 3},
        {"AI Mesh Vertex Suite", 3, 4, 4},
        {"AI Mesh Segment Suite", 2, 3, 3},
        {"AI Real Bezier Suite", 3, 4, 4},
        {"AI Random Suite", 4, 5, 5},
        {"AI Raster Suite", 9, 10, 10},
        {"AI Placed Suite", 7, 8, 8},
        {"AI MdMemory Suite", 2, 3, 3},
        {"AI Matching Art Suite", 6, 7, 7},
    };
    return rows;
}

// "name version" for the rows [first, last) of a table.
inline std::vector<std::string> suiteNames(const std::vector<ExpectedSuite>& rows, size_t first = 0,
                                           size_t last = size_t(-1)) {
    std::vector<std::string> out;
    for (size_t k = first; k < rows.size() && k < last; ++k)
        out.push_back(std::string(rows[k].name) + " " + std::to_string(rows[k].version()));
    return out;
}

// a followed by b.
inline std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace qxt
