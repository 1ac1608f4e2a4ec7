// A started host session with the operations' suites held, small meshes
// built through the host's own suites, the selection read back as labels,
// the checks every operation must pass afterwards, and a fault sweep that
// fails each host call of an operation in turn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PluginState.h"
#include "host/document/Document.h"
#include "host/HostCore.h"
#include "host/shell/Shell.h"
#include "mesh/ColorOpacity.h"
#include "mesh/Suites.h"
#include "panel/Dispatcher.h"
#include "shell/Shell.h"

namespace qxt {

using qx::s::sArt;
using qx::s::sMesh;
using qx::s::sMeshSegmentIterator;
using qx::s::sMeshSelection;
using qx::s::sMeshVertexIterator;

// The selected points of a mesh as labels: "i,j" for node (i, j); "i,j+I"
// for the vertex after node (i, j) along I and "i,j+J" along J, with "#n"
// for the n-th of several (n from 2).
typedef std::set<std::string> Labels;

// Where a vertex between nodes is made: on the line leaving node (i, j)
// along `axis`, between it and the next node.
struct Between {
    ai::int32 i, j;
    AIMeshAxis axis;
};

class MeshOpTest : public ::testing::Test {
protected:
    void SetUp() override { StartSession(); }
    void TearDown() override {
        qxt::resetPluginState();
        qxh::watch().faults.clear();
    }

    // A fresh host with the shell's basic suite in place and the operation
    // suites held (nested brackets of a command only raise the count).
    void StartSession() {
        qxh::setCallLog(true);  // the fault sweeps compare it
        qxh::startSession(qxh::buildVersion());
        qxt::resetPluginState();
        gsSPBasic = qxh::basicSuite();
        gPluginRef = qxh::pluginRef();
        ASSERT_EQ(qx::s::AcquireSuites(), kNoErr);
    }

    // A new mesh of I x J cells on top of the first layer, nothing selected.
    ArtObject* NewMesh(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = nullptr;
        EXPECT_EQ(sArt->NewArt(kMeshArt, kPlaceAboveAll, nullptr, &mesh), kNoErr);
        EXPECT_EQ(sMesh->InitCartesian(mesh, cellsI, cellsJ), kNoErr);
        return mesh;
    }

    // Makes a vertex halfway between node (i, j) and the next node along
    // `axis`, through the host's knot insertion and split.
    void MakeBetween(ArtObject* mesh, const Between& at) {
        AIMeshVertexIterator node = nullptr;
        AIMeshSegmentIterator segment = nullptr;
        ASSERT_EQ(sMesh->GetNode(mesh, at.i, at.j, &node), kNoErr);
        const ai::int32 k =
            sMeshVertexIterator->GetSegmentIndex(node, at.axis, kAIMeshAxisIncreasing);
        ASSERT_GE(k, 0);
        ASSERT_EQ(sMeshVertexIterator->GetSegment(node, k, &segment), kNoErr);
        EXPECT_EQ(sMeshSegmentIterator->InsertKnots(segment, 0, 1), kNoErr);
        EXPECT_EQ(sMeshSegmentIterator->Split(segment, 0), kNoErr);
        sMeshSegmentIterator->Release(segment);
        sMeshVertexIterator->Release(node);
    }

    // Selects the points named by labels (every label must name a point).
    void Select(ArtObject* mesh, const Labels& labels) {
        AIMeshSelection selection = nullptr;
        ASSERT_EQ(sMesh->GetSelection(mesh, &selection), kNoErr);
        size_t found = 0;
        ForEachVertex(mesh, [&](const std::string& label, AIMeshVertexIterator v) {
            if (!labels.count(label)) return;
            sMeshSelection->SelectVertex(selection, v, true);
            ++found;
        });
        sMeshSelection->Release(selection);
        EXPECT_EQ(found, labels.size()) << "a label names no point";
    }

    // What is selected in the mesh, read through the host's suites.
    Labels Selected(ArtObject* mesh) {
        Labels out;
        AIMeshSelection selection = nullptr;
        EXPECT_EQ(sMesh->GetSelection(mesh, &selection), kNoErr);
        if (!selection) return out;
        ForEachVertex(mesh, [&](const std::string& label, AIMeshVertexIterator v) {
            if (sMeshSelection->ContainsVertex(selection, v)) out.insert(label);
        });
        sMeshSelection->Release(selection);
        return out;
    }

    // Every node, then every vertex between nodes, with its label.
    void ForEachVertex(ArtObject* mesh,
                       const std::function<void(const std::string&, AIMeshVertexIterator)>& f) {
        ai::int32 cellsI = 0, cellsJ = 0;
        ASSERT_EQ(sMesh->GetSize(mesh, &cellsI, &cellsJ), kNoErr);
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongI = axis == 0;
            const ai::int32 lines = alongI ? cellsJ : cellsI;
            for (ai::int32 line = 0; line <= lines; ++line) {
                AIMeshVertexIterator v = nullptr;
                ASSERT_EQ(sMesh->GetNode(mesh, alongI ? 0 : line, alongI ? line : 0, &v), kNoErr);
                ai::int32 k = -1, between = 0;
                for (;;) {
                    const bool node = k < 0 || sMeshVertexIterator->IsNode(v);
                    if (node) {
                        ++k;
                        between = 0;
                    } else {
                        ++between;
                    }
                    const ai::int32 i = alongI ? k : line, j = alongI ? line : k;
                    std::string label = std::to_string(i) + "," + std::to_string(j);
                    if (!node) {
                        label += alongI ? "+I" : "+J";
                        if (between > 1) label += "#" + std::to_string(between);
                    }
                    // Nodes are visited on both of their lines; report them once.
                    if (!node || alongI) f(label, v);
                    const ASErr step =
                        alongI ? sMeshVertexIterator->NextI(v) : sMeshVertexIterator->NextJ(v);
                    if (step != kNoErr || sMeshVertexIterator->AtEnd(v)) break;
                }
                sMeshVertexIterator->Release(v);
            }
        }
    }

    // After any operation: nothing left open, nothing misused, the
    // structural-copy flag down. `faulted` names a host call that was made
    // to fail: when it was a release, the one handle it kept stays open.
    void ExpectClean(const std::string& faulted = "") {
        auto& open = qxh::watch().open;
        const auto kept = [&](const char* kind) { return LeftOpenBy(faulted) == kind ? 1 : 0; };
        for (const char* kind : {"iterator", "selection", "list", "string"})
            EXPECT_EQ(open[kind], kept(kind)) << kind;
        EXPECT_TRUE(qxh::watch().misuse.empty())
            << qxh::watch().misuse.front().fn << ": " << qxh::watch().misuse.front().what;
        EXPECT_EQ(CColorOpacity::sm_bUseAll, 0);
    }

    // What kind of handle a failed call of `fn` leaves open, if any.
    static std::string LeftOpenBy(const std::string& fn) {
        if (fn == "MeshVertex.Release" || fn == "MeshSegment.Release") return "iterator";
        if (fn == "MeshSelection.Release") return "selection";
        if (fn == "MdMemory.MdMemoryDisposeHandle") return "list";
        if (fn == "UnicodeString.Dispose") return "string";
        return "";
    }

    // A command as a click runs it: the shell's bracket, the application
    // context and the dispatcher. Combination bit 0 is [Alt], bit 1 [Ctrl].
    ASErr Click(int funcId, int combination) {
        return BtnsRunQxFunc(funcId, (combination & 1) != 0, (combination & 2) != 0, true, true);
    }
};

// Runs `op` on the fixture that `build` makes, once cleanly and then once
// for every host call the clean run made, failing that call (the n-th call
// of its name). `check` runs after every run, with the name of the failed
// call ("" for the clean run). Each run starts from a fresh session.
inline void FaultSweep(const std::function<void()>& startSession,
                       const std::function<void()>& build, const std::function<void()>& op,
                       const std::function<void(const std::string& faulted)>& check) {
    startSession();
    build();
    qxh::watch().clearLog();
    op();
    const std::vector<qxh::Call> clean = qxh::watch().calls;
    check("");
    ASSERT_FALSE(clean.empty());
    for (size_t k = 0; k < clean.size(); ++k) {
        int nth = 0;
        for (size_t m = 0; m <= k; ++m) nth += clean[m].fn == clean[k].fn;
        SCOPED_TRACE(testing::Message() << "call " << k + 1 << " of " << clean.size() << ": "
                                        << clean[k].fn << " #" << nth);
        startSession();
        build();
        qxh::watch().clearLog();
        qxh::watch().faults.failNth(clean[k].fn, nth);
        op();
        EXPECT_EQ(qxh::watch().faults.injected, 1);
        qxh::watch().faults.clear();
        check(clean[k].fn);
    }
}

// Host calls that answer directly, with no code: a failed one hands back a
// plain answer the plug-in cannot tell from a real one, so what it decides
// may differ from the clean run. These are the only calls after whose
// failure a sweep accepts any sound result; a call that answers a code is
// checked by the plug-in.
inline bool AnswersDirectly(const std::string& fn) {
    static const char* const kDirect[] = {
        // "No": equal, a node, in the selection, empty, whole, smooth.
        "MeshVertex.IsEqual", "MeshVertex.IsNode", "MeshSelection.ContainsVertex", "MeshSelection.IsEmpty",
        "MeshSelection.IsFull", "MeshVertex.GetSmooth",
        // "At the end": a walk stops early.
        "MeshVertex.AtEnd", "MeshSegment.AtEnd",
        // No knots, a real answer; 0 points or segments, which the plug-in
        // refuses where it checks the count against the knots and otherwise
        // reads as nothing to do; the index -1, no segment that way, a real
        // answer on a border.
        "MeshVertex.CountSegments", "MeshVertex.GetSegmentIndex", "MeshSegment.CountKnots",
        "MeshSegment.CountPoints",
        // 0: transparent, normal blending, no length; the divide writes nothing.
        "BlendStyle.GetOpacity", "BlendStyle.GetBlendingMode", "Bezier.AIRealBezierLength",
        "Bezier.AIRealBezierDivide"};
    for (const char* d : kDirect)
        if (fn == d) return true;
    // The real maths answers 0 or writes nothing; only the inversion answers
    // a code.
    return fn.rfind("Math.", 0) == 0 && fn != "Math.AIRealMatrixInvert";
}

}  // namespace qxt
