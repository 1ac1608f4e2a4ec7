// Meshes whose every node carries a colour and an opacity of its own, so
// that after a colour operation each node tells which node's record it holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MeshOpFixture.h"
#include "host/io/DocumentIO.h"

namespace qxt {

// The document's dump cut at its art: first what comes before the first
// art object in a layer (styles, key, the layer's own lines), then each
// art object of a layer with all it holds, in the host's order, which is
// also the order a command works on its selected meshes.
inline std::vector<std::string> ArtParts(const std::string& dump) {
    std::vector<std::string> parts(1);
    for (size_t at = 0; at < dump.size();) {
        size_t end = dump.find('\n', at);
        end = end == std::string::npos ? dump.size() : end + 1;
        const std::string line = dump.substr(at, end - at);
        const bool art = line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ' &&
                         line.find(" pixelPerfect ") != std::string::npos;
        if (art) parts.emplace_back();
        parts.back() += line;
        at = end;
    }
    return parts;
}

// A colour command gives back one mesh at a time: each art object is as
// it was before the command or as the clean run left it.
inline bool EachArtBeforeOrClean(const std::string& dump, const std::string& before, const std::string& clean) {
    const std::vector<std::string> got = ArtParts(dump), was = ArtParts(before), want = ArtParts(clean);
    if (got.size() != was.size() || got.size() != want.size()) return false;
    for (size_t k = 0; k < got.size(); ++k)
        if (got[k] != was[k] && got[k] != want[k]) return false;
    return true;
}

// A node's place (i, j).
typedef std::pair<int, int> At;

class ColorTest : public MeshOpTest {
protected:
    void SetUp() override {
        MeshOpTest::SetUp();
        Flags(1, 1);
    }

    static void Flags(int color, int opacity) {
        CColorOpacity::sm_bUseColor = color;
        CColorOpacity::sm_bUseOpacity = opacity;
        CColorOpacity::sm_bUseAll = 0;
    }

    // Node (i, j) gets the gray ink code / 64 and the opacity (63 - code) / 64
    // with code = 8 j + i, both exact in every build's reals.
    static int CodeOf(int i, int j) { return 8 * j + i; }

    ArtObject* PaintedMesh(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = NewMesh(cellsI, cellsJ);
        for (int j = 0; j <= cellsJ; ++j)
            for (int i = 0; i <= cellsI; ++i) {
                AIMeshVertexIterator v = nullptr;
                EXPECT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
                const HostColor c = {kHostGrayColor, {AIReal(CodeOf(i, j) / 64.0), 0, 0, 0}};
                sMeshVertexIterator->SetColor(v, &c);
                sMeshVertexIterator->SetOpacity(v, AIReal((63 - CodeOf(i, j)) / 64.0));
                sMeshVertexIterator->Release(v);
            }
        return mesh;
    }

    // Which node's colour, and which node's opacity, node (i, j) holds now
    // ({-1, -1} for a value no node had).
    std::pair<At, At> Holds(ArtObject* mesh, int i, int j) {
        AIMeshVertexIterator v = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &v), kNoErr);
        HostColor c{};
        AIReal o = 0;
        sMeshVertexIterator->GetColor(v, &c);
        sMeshVertexIterator->GetOpacity(v, &o);
        sMeshVertexIterator->Release(v);
        auto place = [](double code) {
            const int n = int(code);
            return code == n && n >= 0 && n < 64 ? At{n % 8, n / 8} : At{-1, -1};
        };
        return {c.kind == kHostGrayColor ? place(c.c[0] * 64) : At{-1, -1}, place(63 - o * 64.0)};
    }

    // Every node's colour source, row by row as "i,j" texts, for readable
    // failures: node (i, j) is expected to hold the colour of source(i, j).
    template <class Source>
    void ExpectColors(ArtObject* mesh, Source source, bool opacityToo = true) {
        ai::int32 cellsI = 0, cellsJ = 0;
        sMesh->GetSize(mesh, &cellsI, &cellsJ);
        for (int j = 0; j <= cellsJ; ++j)
            for (int i = 0; i <= cellsI; ++i) {
                const At want = source(i, j);
                const auto got = Holds(mesh, i, j);
                EXPECT_EQ(got.first, want) << "colour of node " << i << "," << j;
                if (opacityToo) {
                    EXPECT_EQ(got.second, want) << "opacity of node " << i << "," << j;
                }
            }
    }

    void ExpectUnchanged(ArtObject* mesh) {
        ExpectColors(mesh, [](int i, int j) { return At{i, j}; });
    }

    // The labels of a block of nodes, i0..i1 by j0..j1.
    static Labels Block(int i0, int i1, int j0, int j1) {
        Labels out;
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) out.insert(std::to_string(i) + "," + std::to_string(j));
        return out;
    }
    static Labels Join(Labels a, const Labels& b) {
        a.insert(b.begin(), b.end());
        return a;
    }

    // The art-level selected flag on, no vertex selected.
    void SelectArtOnly(ArtObject* mesh) {
        ASSERT_EQ(sArt->SetArtUserAttr(mesh, kArtSelected, kArtSelected), kNoErr);
        AIMeshSelection s = nullptr;
        ASSERT_EQ(sMesh->GetSelection(mesh, &s), kNoErr);
        ForEachVertex(mesh, [&](const std::string&, AIMeshVertexIterator v) {
            sMeshSelection->SelectVertex(s, v, false);
        });
        sMeshSelection->Release(s);
    }

    // The rule of a command over several meshes: a failure in one mesh's
    // work gives that mesh back as it was, the command goes on with the next
    // and answers 1. `build` makes a document on which the clean run changes
    // at least two art objects; `run` runs the command. With the first or the
    // last call of a mesh's own query or write failed, the first or the last
    // art the clean run changes is as before and all the rest as the clean
    // run left it. A failed request for the art to work on (or, capturing
    // from a placed image, for the art whose selection it keeps) changes
    // nothing.
    void ExpectEachMeshItsOwnEdit(const std::function<void()>& build, const std::function<int()>& run) {
        StartSession();
        build();
        const std::string before = qxh::dumpDocument();
        qxh::watch().clearLog();
        ASSERT_EQ(run(), 0);
        const std::vector<qxh::Call> calls = qxh::watch().calls;
        const std::string clean = qxh::dumpDocument();
        const std::vector<std::string> was = ArtParts(before), done = ArtParts(clean);
        ASSERT_EQ(was.size(), done.size());
        std::vector<size_t> changed;
        for (size_t k = 0; k < was.size(); ++k)
            if (was[k] != done[k]) changed.push_back(k);
        ASSERT_GE(changed.size(), 2u) << "the fixture gives the command fewer than two meshes to change";
        for (const char* fn : {"MeshVertex.SetColor", "Mesh.GetSize", "MatchingArt.GetMatchingArt"}) {
            int count = 0;
            for (const qxh::Call& c : calls) count += c.fn == fn;
            ASSERT_GT(count, 0) << fn;
            for (const bool first : {true, false}) {
                SCOPED_TRACE(testing::Message() << (first ? "first " : "last ") << fn);
                StartSession();
                build();
                qxh::watch().faults.failNth(fn, first ? 1 : count);
                const int answer = run();
                EXPECT_EQ(qxh::watch().faults.injected, 1);
                qxh::watch().faults.clear();
                ExpectClean();
                EXPECT_EQ(answer, 1);
                const std::vector<std::string> got = ArtParts(qxh::dumpDocument());
                ASSERT_EQ(got.size(), was.size());
                if (std::string(fn) == "MatchingArt.GetMatchingArt") {
                    EXPECT_EQ(qxh::dumpDocument(), before);
                    continue;
                }
                const size_t back = first ? changed.front() : changed.back();
                for (size_t k = 0; k < got.size(); ++k) {
                    EXPECT_EQ(got[k], k == back ? was[k] : done[k])
                        << "art part " << k << (k == back ? " as before" : " as the clean run left it");
                }
            }
        }
    }
};

}  // namespace qxt
