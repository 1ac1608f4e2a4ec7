// Grid lines of a mesh read back through the host's suites, and small
// builders for the knots, vertices, curves, colours and smooth flags of the
// meshes that the knot, vertex, corner and transfer tests start from, and
// the fault sweep that compares whole documents.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MeshOpFixture.h"
#include "host/document/Document.h"
#include "host/io/DocumentIO.h"
#include "host/mesh/Mesh.h"

namespace qxt {

// What lies on a stretch of grid line, in order: the kinds of its anchors
// (N node, V vertex between nodes, K knot), every Bezier point once, each
// node's and vertex's colour and opacity as text, and each vertex's smooth
// flags ("01": segment 0 (decreasing) then segment 1 (increasing)).
struct LineRead {
    std::string kinds;
    std::vector<std::pair<double, double>> points;
    std::vector<std::string> looks;
    std::vector<std::string> flags;

    bool operator==(const LineRead& o) const {
        return kinds == o.kinds && points == o.points && looks == o.looks && flags == o.flags;
    }
    // The same stretch read from its other end. A vertex's flags stay as
    // they are: its pair is recorded on its increasing segment either way.
    LineRead Reversed() const {
        LineRead r = *this;
        std::reverse(r.kinds.begin(), r.kinds.end());
        std::reverse(r.points.begin(), r.points.end());
        std::reverse(r.looks.begin(), r.looks.end());
        std::reverse(r.flags.begin(), r.flags.end());
        return r;
    }
};

inline void PrintTo(const LineRead& l, std::ostream* os) {
    *os << l.kinds << " points";
    for (const auto& p : l.points) *os << " (" << p.first << "," << p.second << ")";
    *os << " looks";
    for (const auto& s : l.looks) *os << " " << s;
    *os << " flags";
    for (const auto& s : l.flags) *os << " " << s;
}

inline std::string LookText(const HostColor& c, AIReal opacity) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d:%.9g,%.9g,%.9g,%.9g/%.9g", int(c.kind), double(c.c[0]), double(c.c[1]),
                  double(c.c[2]), double(c.c[3]), double(opacity));
    return buf;
}

inline HostColor Rgb(double r, double g, double b) {
    return HostColor{kHostThreeColor, {AIReal(r), AIReal(g), AIReal(b), 0}};
}

// The canonical dump at the precision of the build's reals: a flavour with
// 32-bit reals reads a point and writes it back rounded to a float, which
// the host (keeping doubles) would otherwise tell from the point it had.
inline std::string DumpAtRealPrecision() {
    const std::string dump = qxh::dumpDocument();
    if (sizeof(AIReal) == sizeof(double)) return dump;
    std::string out;
    for (size_t k = 0; k < dump.size();) {
        const char c = dump[k];
        const bool starts = (c >= '0' && c <= '9') || ((c == '-' || c == '.') && k + 1 < dump.size() &&
                                                       dump[k + 1] >= '0' && dump[k + 1] <= '9');
        const bool inWord = k > 0 && (std::isalnum(static_cast<unsigned char>(dump[k - 1])) || dump[k - 1] == '_');
        if (!starts || inWord) {
            out += c;
            ++k;
            continue;
        }
        char* end = nullptr;
        const double x = std::strtod(dump.c_str() + k, &end);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.6g", double(float(x)));
        out += buf;
        k = size_t(end - dump.c_str());
    }
    return out;
}

class MeshLinesTest : public MeshOpTest {
protected:
    // A node's or vertex's look, and a vertex's two smooth flags.
    static void AddPoint(LineRead& out, AIMeshVertexIterator v, bool node) {
        HostColor color{};
        AIReal opacity = 0;
        EXPECT_EQ(sMeshVertexIterator->GetColor(v, &color), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->GetOpacity(v, &opacity), kNoErr);
        out.looks.push_back(LookText(color, opacity));
        out.kinds += node ? 'N' : 'V';
        if (!node)
            out.flags.push_back(std::string(1, char('0' + sMeshVertexIterator->GetSmooth(v, 0))) +
                                char('0' + sMeshVertexIterator->GetSmooth(v, 1)));
    }

    // From node (i, j) along `axis` in the increasing sense, to the next
    // node, or with toEnd to the end of the line.
    LineRead ReadLine(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, bool toEnd = false) {
        LineRead out;
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        if (!node) return out;
        AddPoint(out, node, true);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, axis, kAIMeshAxisIncreasing);
        AIMeshSegmentIterator segment = nullptr;
        if (k >= 0) {
            EXPECT_EQ(sMeshVertexIterator->GetSegment(node, k, &segment), kNoErr);
        }
        sMeshVertexIterator->Release(node);
        if (!segment) return out;
        for (bool first = true;; first = false) {
            const ai::int32 count = sMeshSegmentIterator->CountPoints(segment);
        out.kinds += std::string(size_t(sMeshSegmentIterator->CountKnots(segment)), 'K');
            for (ai::int32 p = first ? 0 : 1; p < count; ++p) {
                AIRealPoint at{0, 0};
                EXPECT_EQ(sMeshSegmentIterator->GetPoints(segment, p, &at), kNoErr);
                out.points.emplace_back(at.h, at.v);
            }
            AIMeshVertexIterator end = nullptr;
            EXPECT_EQ(sMeshSegmentIterator->GetEnd(segment, &end), kNoErr);
            const bool isNode = sMeshVertexIterator->IsNode(end) != 0;
            AddPoint(out, end, isNode);
            sMeshVertexIterator->Release(end);
            if ((isNode && !toEnd) || sMeshSegmentIterator->NextOnAxis(segment) != kNoErr) break;
        }
        sMeshSegmentIterator->Release(segment);
        return out;
    }

    // The chain that leaves node (i, j) along `axis` in `sense`, read from
    // that node.
    LineRead ReadChain(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, AIMeshAxisSense sense) {
        if (sense == kAIMeshAxisIncreasing) return ReadLine(mesh, i, j, axis);
        return ReadLine(mesh, axis == kAIMeshIAxis ? i - 1 : i, axis == kAIMeshJAxis ? j - 1 : j, axis).Reversed();
    }

    // Every line of the mesh from its first node to its end.
    std::vector<LineRead> ReadAllLines(ArtObject* mesh) {
        std::vector<LineRead> lines;
        ai::int32 cellsI = 0, cellsJ = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &cellsI, &cellsJ), kNoErr);
        for (ai::int32 j = 0; j <= cellsJ; ++j) lines.push_back(ReadLine(mesh, 0, j, kAIMeshIAxis, true));
        for (ai::int32 i = 0; i <= cellsI; ++i) lines.push_back(ReadLine(mesh, i, 0, kAIMeshJAxis, true));
        return lines;
    }

    // The segment that leaves node (i, j) along `axis` in the increasing
    // sense, `skip` segments further on; released by the caller.
    AIMeshSegmentIterator Segment(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, int skip = 0) {
        AIMeshVertexIterator node = nullptr;
        AIMeshSegmentIterator segment = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, axis, kAIMeshAxisIncreasing);
        EXPECT_EQ(sMeshVertexIterator->GetSegment(node, k, &segment), kNoErr);
        sMeshVertexIterator->Release(node);
        for (int n = 0; n < skip; ++n) EXPECT_EQ(sMeshSegmentIterator->NextOnAxis(segment), kNoErr);
        return segment;
    }

    void AddKnots(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, ai::int32 count, int skip = 0) {
        AIMeshSegmentIterator segment = Segment(mesh, i, j, axis, skip);
        EXPECT_EQ(sMeshSegmentIterator->InsertKnots(segment, 0, count), kNoErr);
        sMeshSegmentIterator->Release(segment);
    }

    // Moves every control (not the anchors) of the chain from node (i, j)
    // along `axis` off the straight line, each by its own amount.
    void Bend(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, double by) {
        AIMeshSegmentIterator segment = Segment(mesh, i, j, axis);
        double step = by;
        for (;;) {
            const ai::int32 count = sMeshSegmentIterator->CountPoints(segment);
            for (ai::int32 p = 0; p < count; ++p) {
                if (p % 3 == 0) continue;
                AIRealPoint at{0, 0};
                sMeshSegmentIterator->GetPoints(segment, p, &at);
                at.h += AIReal(axis == kAIMeshIAxis ? 0.0 : step);
                at.v += AIReal(axis == kAIMeshIAxis ? step : 0.0);
                EXPECT_EQ(sMeshSegmentIterator->SetPoints(segment, p, &at), kNoErr);
                step += by / 8;
            }
            AIMeshVertexIterator end = nullptr;
            sMeshSegmentIterator->GetEnd(segment, &end);
            const bool isNode = sMeshVertexIterator->IsNode(end) != 0;
            sMeshVertexIterator->Release(end);
            if (isNode || sMeshSegmentIterator->NextOnAxis(segment) != kNoErr) break;
        }
        sMeshSegmentIterator->Release(segment);
    }

    // Gives the point named by `label` (labels of MeshOpTest) a colour and
    // an opacity.
    void Paint(ArtObject* mesh, const std::string& label, const HostColor& color, AIReal opacity) {
        int found = 0;
        ForEachVertex(mesh, [&](const std::string& l, AIMeshVertexIterator v) {
            if (l != label) return;
            EXPECT_EQ(sMeshVertexIterator->SetColor(v, &color), kNoErr);
            EXPECT_EQ(sMeshVertexIterator->SetOpacity(v, opacity), kNoErr);
            ++found;
        });
        EXPECT_EQ(found, 1) << label;
    }

    // Sets smooth flag k of the point named by `label`.
    void SetFlag(ArtObject* mesh, const std::string& label, ai::int32 k, bool on) {
        int found = 0;
        ForEachVertex(mesh, [&](const std::string& l, AIMeshVertexIterator v) {
            if (l != label) return;
            EXPECT_EQ(sMeshVertexIterator->SetSmooth(v, k, on), kNoErr);
            ++found;
        });
        EXPECT_EQ(found, 1) << label;
    }

    // The smooth flag of node (i, j)'s segment in (axis, sense); -1 when it
    // has none there.
    int NodeFlag(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, AIMeshAxisSense sense) {
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, axis, sense);
        const int flag = k < 0 ? -1 : sMeshVertexIterator->GetSmooth(node, k);
        sMeshVertexIterator->Release(node);
        return flag;
    }

    void SetNodeFlag(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis, AIMeshAxisSense sense, bool on) {
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        const ai::int32 k = sMeshVertexIterator->GetSegmentIndex(node, axis, sense);
        EXPECT_GE(k, 0);
        EXPECT_EQ(sMeshVertexIterator->SetSmooth(node, k, on), kNoErr);
        sMeshVertexIterator->Release(node);
    }

    std::pair<double, double> NodePoint(ArtObject* mesh, ai::int32 i, ai::int32 j) {
        AIMeshVertexIterator node = nullptr;
        AIRealPoint at{0, 0};
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->GetPoint(node, &at), kNoErr);
        sMeshVertexIterator->Release(node);
        return {at.h, at.v};
    }

    std::string NodeLook(ArtObject* mesh, ai::int32 i, ai::int32 j) {
        AIMeshVertexIterator node = nullptr;
        HostColor color{};
        AIReal opacity = 0;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->GetColor(node, &color), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->GetOpacity(node, &opacity), kNoErr);
        sMeshVertexIterator->Release(node);
        return LookText(color, opacity);
    }

    // The mesh art of the document, topmost first.
    std::vector<ArtObject*> Meshes() {
        std::vector<ArtObject*> out;
        qxh::forEachArt([&](ArtObject* a) {
            if (a->type == kMeshArt) out.push_back(a);
        });
        return out;
    }

    // The host's own test of its mesh model.
    void ExpectSound(ArtObject* mesh) {
        ASSERT_TRUE(qxh::isLive(mesh));
        ASSERT_TRUE(mesh->mesh);
        std::string why;
        EXPECT_TRUE(qxh::checkMeshInvariants(*mesh->mesh, &why)) << why;
    }

    static std::vector<ArtObject*> PathArts() {
        std::vector<ArtObject*> out;
        qxh::forEachArt([&](ArtObject* a) {
            if (a->type == kPathArt) out.push_back(a);
        });
        return out;
    }

    // The sweep of an operation, comparing whole dumps (at the precision of
    // the build's reals, which a restored value takes): after each failed
    // call the document is exactly as before, or exactly the clean run's
    // result. Where neither can hold, `named` (given the failed call and the
    // clean run's dump) names the call and checks what is left instead, with
    // its reason (a disposal refused once the result stood complete: see
    // JoinTest::CleanResultBeside). Where a call that cannot report its
    // failure was made to fail (AnswersDirectly, and `alsoSilent`), as many
    // meshes and paths as the clean result, each sound.
    void WholeOrNothingSweep(
        const std::function<void()>& build, const std::function<void()>& op,
        const std::function<bool(const std::string& faulted, const std::string& clean)>& named = nullptr,
        const std::vector<std::string>& alsoSilent = {}) {
        StartSession();
        build();
        op();
        const std::string clean = DumpAtRealPrecision();
        const size_t meshes = Meshes().size(), paths = PathArts().size();
        ConstructionSweep(build, op, [&](const std::string& faulted) {
            if (DumpAtRealPrecision() == clean) return true;
            if (named && named(faulted, clean)) return true;
            bool silent = AnswersDirectly(faulted);
            for (const std::string& fn : alsoSilent) silent = silent || faulted == fn;
            if (!silent) return false;
            if (Meshes().size() != meshes || PathArts().size() != paths) return false;
            for (ArtObject* m : Meshes()) ExpectSound(m);
            return true;
        });
    }

    // The fault sweep of a construction: after each failed call nothing is
    // open or misused and the document is exactly as before, unless
    // `finished` says that the result stands complete (a failure while the
    // sources were being disposed of, or in a step after the result was
    // checked) and has checked it.
    void ConstructionSweep(const std::function<void()>& build, const std::function<void()>& op,
                           const std::function<bool(const std::string& faulted)>& finished) {
        std::string before;
        FaultSweep([&] { StartSession(); },
                   [&] {
                       build();
                       before = DumpAtRealPrecision();
                   },
                   op,
                   [&](const std::string& faulted) {
                       ExpectClean(faulted);
                       if (faulted.empty()) return;
                       if (finished(faulted)) return;
                       EXPECT_EQ(DumpAtRealPrecision(), before);
                   });
    }

    // The fault sweep with two failures in each run: the k-th call of the
    // clean run, and then the first disposal after it (none when that call
    // is a disposal itself). Work in place that fails part-way disposes of
    // the mesh so that its backup copy takes its place; when the host
    // refuses that too, the copy goes and the mesh stays as far as it got.
    // After every run nothing is open or misused and there are as many
    // meshes as `build` made, each sound.
    void RefusedDisposalSweep(const std::function<void()>& build, const std::function<void()>& op) {
        StartSession();
        build();
        const size_t meshes = Meshes().size();
        qxh::watch().clearLog();
        op();
        const std::vector<qxh::Call> clean = qxh::watch().calls;
        int refusals = 0, disposals = 0;  // disposals: of the clean run, before call k
        for (size_t k = 0; k < clean.size(); ++k) {
            if (clean[k].fn == "Art.DisposeArt") {
                ++disposals;
                continue;
            }
            int nth = 0;
            for (size_t m = 0; m <= k; ++m) nth += clean[m].fn == clean[k].fn;
            SCOPED_TRACE(testing::Message() << "call " << k + 1 << " of " << clean.size() << ": " << clean[k].fn
                                            << " #" << nth << ", then the next disposal");
            StartSession();
            build();
            qxh::watch().clearLog();
            qxh::watch().faults.failNth(clean[k].fn, nth);
            qxh::watch().faults.failNth("Art.DisposeArt", disposals + 1);
            op();
            EXPECT_GE(qxh::watch().faults.injected, 1);
            refusals += qxh::watch().faults.injected == 2;
            qxh::watch().faults.clear();
            ExpectClean(clean[k].fn);
            EXPECT_EQ(Meshes().size(), meshes) << "a refused disposal of the mesh leaves the mesh, not its copy too";
            for (ArtObject* m : Meshes()) ExpectSound(m);
        }
        EXPECT_GT(refusals, 0) << "no failure reached a disposal";
    }
};

// The same with the shell's suites held as a command holds them, for work
// that names its art through host strings.
class NamingMeshLinesTest : public MeshLinesTest {
protected:
    void SetUp() override { StartSession(); }
    void TearDown() override {
        ReleaseSuites();
        MeshLinesTest::TearDown();
    }
    void StartSession() {
        MeshLinesTest::StartSession();
        ASSERT_EQ(AcquireSuites(), kNoErr);
    }
};

}  // namespace qxt
