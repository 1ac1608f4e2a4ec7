// Small meshes for the density, zero-width row, split and bridge tests: a
// grid with bent lines, knots, a vertex between nodes and painted nodes, and
// sides whose inner line is pulled onto them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "MeshLines.h"
#include "host/io/DocumentIO.h"

namespace qxt {

class ConstructTest : public MeshLinesTest {
protected:
    ai::int32 SizeI(ArtObject* mesh) { return Size(mesh).first; }
    ai::int32 SizeJ(ArtObject* mesh) { return Size(mesh).second; }
    std::pair<ai::int32, ai::int32> Size(ArtObject* mesh) {
        ai::int32 i = 0, j = 0;
        EXPECT_EQ(sMesh->GetSize(mesh, &i, &j), kNoErr);
        return {i, j};
    }

    void Deselect(ArtObject* mesh, const Labels& labels) {
        AIMeshSelection selection = nullptr;
        ASSERT_EQ(sMesh->GetSelection(mesh, &selection), kNoErr);
        ForEachVertex(mesh, [&](const std::string& label, AIMeshVertexIterator v) {
            if (labels.count(label)) sMeshSelection->SelectVertex(selection, v, false);
        });
        sMeshSelection->Release(selection);
    }
    bool FlagOn(ArtObject* mesh) {
        ai::int32 flag = 0;
        EXPECT_EQ(sArt->GetArtUserAttr(mesh, kArtSelected, &flag), kNoErr);
        return (flag & kArtSelected) != 0;
    }

    AIReal Opacity(ArtObject* mesh, ai::int32 i, ai::int32 j) {
        AIMeshVertexIterator node = nullptr;
        AIReal opacity = -1;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->GetOpacity(node, &opacity), kNoErr);
        sMeshVertexIterator->Release(node);
        return opacity;
    }
    void SetOpacity(ArtObject* mesh, ai::int32 i, ai::int32 j, AIReal opacity) {
        AIMeshVertexIterator node = nullptr;
        EXPECT_EQ(sMesh->GetNode(mesh, i, j, &node), kNoErr);
        EXPECT_EQ(sMeshVertexIterator->SetOpacity(node, opacity), kNoErr);
        sMeshVertexIterator->Release(node);
    }

    // An I x J mesh with something on every kind of point: the line j = 0
    // bent with two knots on its first cell, a vertex between nodes (0, 0)
    // and (0, 1), line i = 0 bent, and every node painted its own colour.
    ArtObject* Rich(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = NewMesh(cellsI, cellsJ);
        AddKnots(mesh, 0, 0, kAIMeshIAxis, 2);
        Bend(mesh, 0, 0, kAIMeshIAxis, 0.25);
        MakeBetween(mesh, Between{0, 0, kAIMeshJAxis});
        Bend(mesh, 0, 0, kAIMeshJAxis, -0.125);
        for (ai::int32 i = 0; i <= cellsI; ++i)
            for (ai::int32 j = 0; j <= cellsJ; ++j)
                Paint(mesh, std::to_string(i) + "," + std::to_string(j),
                      Rgb(0.1 * i, 0.2 * j, 0.5), AIReal(0.25 + 0.125 * ((i + j) % 5)));
        return mesh;
    }

    // Pulls the line one inwards of `side` onto the side: every cross chain
    // gets all four points on the side's node, and the inner node moves there.
    void Collapse(ArtObject* mesh, int side, double leave = 0) {
        const auto [cellsI, cellsJ] = Size(mesh);
        const ai::int32 last = side % 2 == 0 ? cellsI : cellsJ;
        for (ai::int32 n = 0; n <= last; ++n) {
            ai::int32 i = side == 1 ? cellsI : side == 3 ? 0 : n;
            ai::int32 j = side == 0 ? 0 : side == 2 ? cellsJ : n;
            const AIMeshAxis axis = side % 2 == 0 ? kAIMeshJAxis : kAIMeshIAxis;
            const bool down = side == 1 || side == 2;
            // The segment from the lower node of the pair, increasing.
            AIMeshSegmentIterator s = Segment(mesh, down && axis == kAIMeshIAxis ? i - 1 : i,
                                              down && axis == kAIMeshJAxis ? j - 1 : j, axis);
            const auto at = NodePoint(mesh, i, j);
            for (ai::int32 p = 0; p < 4; ++p) {
                AIRealPoint q{AIReal(at.first), AIReal(at.second)};
                // `leave` keeps the first chain that long (to test the limit).
                if (n == 0 && leave > 0 && p == (down ? 0 : 3)) q.h += AIReal(leave);
                EXPECT_EQ(sMeshSegmentIterator->SetPoints(s, p, &q), kNoErr);
            }
            sMeshSegmentIterator->Release(s);
        }
    }

    // A grid with its far line bent and knotted and one node painted.
    ArtObject* Bent(ai::int32 cellsI, ai::int32 cellsJ) {
        ArtObject* mesh = NewMesh(cellsI, cellsJ);
        AddKnots(mesh, 0, cellsJ, kAIMeshIAxis, 2);
        Bend(mesh, 0, cellsJ, kAIMeshIAxis, 0.25);
        Paint(mesh, "1,1", qxt::Rgb(0.2, 0.4, 0.6), AIReal(0.75));
        return mesh;
    }

    // A 1 x 4 mesh, its long sides bent; between nodes j = 1 and 2, side
    // i = 0 holds knot, vertex (selected), knot, knot, and side i = 1 knot,
    // vertex (selected), knot, vertex.
    ArtObject* Strip() {
        ArtObject* mesh = NewMesh(1, 4);
        for (ai::int32 i = 0; i <= 1; ++i) {
            AddKnots(mesh, i, 1, kAIMeshJAxis, 4);
            AIMeshSegmentIterator s = Segment(mesh, i, 1, kAIMeshJAxis);
            if (i == 1) {
                EXPECT_EQ(sMeshSegmentIterator->Split(s, 3), kNoErr);
            }
            EXPECT_EQ(sMeshSegmentIterator->Split(s, 1), kNoErr);
            sMeshSegmentIterator->Release(s);
            Bend(mesh, i, 0, kAIMeshJAxis, i ? 0.25 : -0.125);
        }
        Paint(mesh, "1,1+J#2", qxt::Rgb(0.1, 0.1, 0.9), AIReal(0.75));
        Paint(mesh, "0,1+J", qxt::Rgb(0.9, 0.1, 0.1), AIReal(0.5));
        Paint(mesh, "1,1+J", qxt::Rgb(0.1, 0.9, 0.1), AIReal(0.25));
        Select(mesh, {"0,1+J", "1,1+J"});
        return mesh;
    }

    // Every point of the whole mesh that matters to its shape and colours.
    std::vector<LineRead> Shape(ArtObject* mesh) { return ReadAllLines(mesh); }
};

}  // namespace qxt
