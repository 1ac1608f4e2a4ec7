// What the document file and picture tests share: a fresh session, a scratch
// folder, and builders that put art straight into the model.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/document/Document.h"
#include "host/io/DocumentIO.h"
#include "host/HostCore.h"

namespace docio {

namespace fs = std::filesystem;

inline fs::path sourceDir() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The names in a folder, sorted, separated by spaces.
inline std::string listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

// Reads `text` as a document given through a pipe, as `--document /dev/stdin`
// would: a thread writes it while the reader reads.
inline bool readThroughPipe(const std::string& text, std::string* error) {
    int ends[2];
    if (::pipe(ends) != 0) {
        *error = "no pipe";
        return false;
    }
    std::thread writer([&text, fd = ends[1]] {
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(fd);
    });
    const bool read = qxh::readDocumentFile("/dev/fd/" + std::to_string(ends[0]), error);
    ::close(ends[0]);
    writer.join();
    return read;
}

struct DocIOTest : ::testing::Test {
    fs::path dir;  // emptied scratch folder of this test

    void SetUp() override {
        qxh::startSession(qxh::buildVersion());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("qx-docio-" + std::to_string(getpid())) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        // The process's folder too once it is empty; one still in use stays.
        std::error_code ec;
        fs::remove(dir.parent_path(), ec);
    }

    static ArtObject* layer() { return qxh::document().layers.front(); }

    // Art of a type as the bottom child of `parent`.
    static ArtObject* add(std::int16_t type, ArtObject* parent, const std::string& name = "") {
        ArtObject* a = qxh::makeArt(type);
        EXPECT_TRUE(qxh::placeArt(a, kPlaceInsideOnBottom, parent));
        a->name = name;
        return a;
    }

    // A closed path through corner points.
    static ArtObject* polygon(ArtObject* parent, std::initializer_list<qxh::Pt> pts) {
        ArtObject* p = add(kPathArt, parent);
        for (const qxh::Pt& q : pts) {
            qxh::PathSegment s;
            s.p = s.in = s.out = q;
            s.corner = true;
            p->segments.push_back(s);
        }
        p->closed = true;
        return p;
    }

    static ArtObject* rect(ArtObject* parent, double l, double b, double r, double t) {
        return polygon(parent, {{l, b}, {r, b}, {r, t}, {l, t}});
    }
};

inline qxh::Color rgb(double r, double g, double b) { return qxh::Color{kHostThreeColor, {r, g, b, 0}}; }
inline qxh::Color gray(double g) { return qxh::Color{kHostGrayColor, {g, 0, 0, 0}}; }
inline qxh::Color cmyk(double c, double m, double y, double k) { return qxh::Color{kHostFourColor, {c, m, y, k}}; }

}  // namespace docio
