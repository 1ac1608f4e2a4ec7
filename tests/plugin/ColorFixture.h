// Meshes whose every node carries a colour and an opacity of its own, so
// that after a colour operation each node tells which node's record it holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MeshOpFixture.h"

namespace qxt {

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
};

}  // namespace qxt
