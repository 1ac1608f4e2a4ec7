// Capturing node colours: each selected node of the selected meshes takes the
// colour found under it in a raster or placed image, or on the bottommost
// selected mesh. A selected node that took no colour is deselected, so that
// the selection afterwards shows which nodes did. Each painted mesh is an
// edit of its own: when the host fails a call in its work, every node of it
// that the work changed gets its colour, opacity and selection back, the
// capture goes on with the next mesh, and answers 1 at the end.
#include "ColorCapture.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "../mesh/ArtHold.h"
#include "../mesh/SelectedArt.h"
#include "ColorNodes.h"

using namespace qx::s;

namespace qx {
namespace color {

namespace {

// How far inside the mesh border nodes are sampled with edge correction, in
// (u, v); the single-precision 0.05 in every build.
const AIReal kEdgeShift = AIReal(0.05f);

// Where node (i, j) is sampled: its own position, or with edge correction the
// point of the mesh at its (u, v) moved kEdgeShift inwards across each border
// it lies on. A point the host cannot give is thrown.
AIRealPoint SamplePoint(const CMeshNodes& g, AIMeshVertexIterator node, ai::int32 i, ai::int32 j,
                        bool edgeCorrection) {
    AIRealPoint out{0, 0};
    if (!edgeCorrection) {
        Check(sMeshVertexIterator->GetPoint(node, &out));
        return out;
    }
    AIReal u = 0, v = 0;
    Check(sMeshVertexIterator->GetUV(node, &u, &v));
    if (i == 0) u += kEdgeShift;
    else if (i == g.I) u -= kEdgeShift;
    if (j == 0) v += kEdgeShift;
    else if (j == g.J) v -= kEdgeShift;
    Check(sMesh->EvalPoint(g.mesh, u, v, &out));
    return out;
}

// Visits every selected node, i outer and j inner, with its sample point;
// `paint` writes the node's colour through g and answers whether it found
// one, and a node that took none is deselected.
template <class Paint>
void PaintSelectedNodes(CMeshNodes& g, bool edgeCorrection, Paint paint) {
    CVertexHold node;
    for (ai::int32 i = 0; i <= g.I; ++i)
        for (ai::int32 j = 0; j <= g.J; ++j) {
            g.Node(i, j, node);
            if (!g.Selected(node.v)) continue;
            if (!paint(node.v, SamplePoint(g, node.v, i, j, edgeCorrection))) g.Select(node.v, false);
        }
}

// ---- rasters ---------------------------------------------------------------
// The pixel layouts the capture reads: where each plane lands in the pixel's
// bytes (alpha is plane 0 in the alpha spaces), how many colour bytes there
// are and whether an alpha byte follows them.
struct PixelLayout {
    ai::int16 colorSpace;
    int planes;
    ai::int16 order[5];
    int colorBytes;  // 1 gray, 3 three-colour, 4 four-colour
    bool alpha;      // at byte colorBytes
};

const PixelLayout kLayouts[] = {
    {0, 1, {0}, 1, false},
    {1, 3, {0, 1, 2}, 3, false},
    {2, 4, {0, 1, 2, 3}, 4, false},
    {16, 2, {1, 0}, 1, true},
    {17, 4, {3, 0, 1, 2}, 3, true},
    {18, 5, {4, 0, 1, 2, 3}, 4, true},
};

// The layout of a colour space; null for the ones the capture does not handle.
const PixelLayout* LayoutOf(ai::int16 colorSpace) {
    for (const PixelLayout& layout : kLayouts)
        if (layout.colorSpace == colorSpace) return &layout;
    return nullptr;
}

// What one raster gives every node of one mesh.
struct RasterSource {
    ArtObject* raster = nullptr;
    AIRealMatrix toImage{};     // document to image space (x, y = -row)
    AIRasterRecord record{};
    const PixelLayout* layout = nullptr;  // null when no pixel of it can be read
    bool styleRead = false;
    HostPathStyle style{};  // the raster's fill tints gray images

    // The fill, read once, when the first gray pixel asks for it; a style
    // the host will not give is thrown, since it decides the colour.
    const HostPathStyle* Fill() {
        if (!styleRead) {
            Check(sPathStyle->GetPathStyle(raster, &style));
            styleRead = true;
        }
        return style.fillPaint ? &style : nullptr;
    }
};

// The record of a gray pixel: a white pixel gives white, a black one the
// raster's fill colour when that is three- or four-colour; else plain gray.
void GrayRecord(RasterSource& src, std::uint8_t p0, CColorOpacity& record) {
    const HostPathStyle* fill = src.Fill();
    const HostColor* tint = fill ? &fill->fillColor : nullptr;
    if (tint && tint->kind == kHostThreeColor) {
        record.color.kind = kHostThreeColor;
        for (int k = 0; k < 3; ++k) {
            const double x = tint->c[k];
            record.color.c[k] = AIReal((1 - x) * p0 / 255 + x);
        }
    } else if (tint && tint->kind == kHostFourColor) {
        record.color.kind = kHostFourColor;
        for (int k = 0; k < 4; ++k) record.color.c[k] = AIReal((255.0 - p0) * double(tint->c[k]) / 255);
    } else {
        record.color.kind = kHostGrayColor;
        record.color.c[0] = AIReal(float(255 - p0) / 255.0f);
    }
}

// Paints one node from the pixel under `at`; false when it lies outside the
// image (its border included) or the image has no pixels the capture reads.
// A pixel the host will not copy is thrown.
bool PaintFromPixel(RasterSource& src, CMeshNodes& g, AIMeshVertexIterator node, const AIRealPoint& at) {
    AIRealPoint xy{0, 0};
    sMath->AIRealMatrixXformPoint(&src.toImage, &at, &xy);
    const AIReal width = AIReal(src.record.bounds.right), height = AIReal(src.record.bounds.bottom);
    // Strict, so that a coordinate that is not a number is outside too.
    if (!(xy.h > 0 && xy.h < width && xy.v > -height && xy.v < 0)) return false;
    const PixelLayout* layout = src.layout;
    if (!layout) return false;
    const ai::int32 column = ai::int32(xy.h), row = ai::int32(-xy.v);
    std::uint8_t p[8] = {};
    const AISlice area = {row, column, row + 1, column + 1, 0, layout->planes};
    AITile tile{};
    tile.data = p;
    tile.bounds = AIRect{column, row, column + 1, row + 1};
    tile.rowBytes = layout->planes;
    tile.colBytes = layout->planes;
    tile.planeBytes = 0;
    for (int k = 0; k < layout->planes; ++k) tile.channelInterleave[k] = layout->order[k];
    Check(sRaster->GetRasterTile(src.raster, &area, &tile, &area));

    CColorOpacity record;
    switch (layout->colorBytes) {
    case 3:
        record.color.kind = kHostThreeColor;
        for (int k = 0; k < 3; ++k) record.color.c[k] = AIReal(float(p[k]) / 255.0f);
        break;
    case 4:
        record.color.kind = kHostFourColor;
        for (int k = 0; k < 4; ++k) record.color.c[k] = AIReal(float(p[k]) / 255.0f);
        break;
    default: GrayRecord(src, p[0], record); break;
    }
    if (layout->alpha) record.opacity = AIReal(float(p[layout->colorBytes]) / 255.0f);
    g.Write(node, record);
    return true;
}

// ---- placed images -----------------------------------------------------------
// What the conversion of a placed image can clear: the selected flag of every
// art object in the document, with each mesh's point selection. The suites
// select a path's anchors only all together (its selected attribute), so a
// path comes back with its flag and all its anchors, or none: exact for a
// path selected as a whole. Groups are left alone: their own flag is set
// only with their whole subtree.
class CArtSelection {
public:
    // Reads it all; a failed step is thrown.
    void Record() {
        CSelectedArt art({kPathArt, kPlacedArt, kRasterArt, kMeshArt}, 0);
        Check(art.Result());
        for (ai::int32 k = 0; k < art.Count(); ++k) {
            ai::int16 type = 0;
            Check(sArt->GetArtType(art[k], &type));
            if (type == kMeshArt) {
                CSelectionHold selection;
                selection.Get(art[k]);
                fMeshes.emplace_back();
                fMeshes.back().Record(art[k], selection.s);
            } else {
                ai::int32 flag = 0;
                Check(sArt->GetArtUserAttr(art[k], kArtSelected, &flag));
                fFlags.push_back({art[k], flag & kArtSelected});
            }
        }
    }
    // Gives every art object what was recorded; every one is tried, and
    // then a failure is thrown.
    void Restore() {
        bool restored = true;
        for (const auto& f : fFlags) restored &= sArt->SetArtUserAttr(f.first, kArtSelected, f.second) == kNoErr;
        for (CSelectionKeep& mesh : fMeshes) {
            try {
                mesh.Restore();
            } catch (...) {
                restored = false;
            }
        }
        if (!restored) throw ASErr(kCantHappenErr);
    }

private:
    std::vector<std::pair<AIArtHandle, ai::int32>> fFlags;  // art other than meshes
    std::deque<CSelectionKeep> fMeshes;
};

// The placed image's pixels as a raster of their own: a duplicate of the
// image, converted, directly above it. The conversion deselects everything,
// so the document's selection is put back. The raster is left in `made`; on
// failure nothing of the two is left, and a selection that cannot be put
// back stops the capture, since the selection says what to paint.
void RasterFromPlaced(AIArtHandle placed, CNewArtHold& made) {
    CArtSelection saved;
    saved.Record();
    CNewArtHold duplicate;
    Check(sArt->DuplicateArt(placed, kPlaceAbove, placed, &duplicate.art));
    AIArtHandle raster = nullptr;
    Check(sPlaced->ConvertToRaster(duplicate.art, &raster, 0));
    duplicate.Keep();  // the conversion took it
    made.art = raster;
    saved.Restore();
}

// Paints the selected nodes of one mesh from the raster.
void CatchMeshFromRaster(CColorEdit& edit, ArtObject* raster, ArtObject* mesh, int edgeCorrection) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.TakeSelection();
    g.ReadSize();
    RasterSource src;
    src.raster = raster;
    // Without its matrix and record nothing of the mesh may change.
    AIRealMatrix matrix{};
    Check(sRaster->GetRasterMatrix(raster, &matrix));
    src.record.colorSpace = 255;
    src.record.bitsPerPixel = 0;
    Check(sRaster->GetRasterInfo(raster, &src.record));
    src.toImage = matrix;
    if (sMath->AIRealMatrixInvert(&src.toImage) != kNoErr || sMath->AIRealMatrixIsSingular(&src.toImage))
        throw ASErr(kCantHappenErr);
    // Only pixels that hold every byte the layout reads are sampled.
    src.layout = LayoutOf(src.record.colorSpace);
    if (src.layout && src.record.bitsPerPixel / 8 < src.layout->planes) src.layout = nullptr;
    PaintSelectedNodes(g, edgeCorrection != 0, [&](AIMeshVertexIterator node, const AIRealPoint& at) {
        return PaintFromPixel(src, g, node, at);
    });
}

// Paints the selected nodes of one mesh from the surface mesh.
void CatchMeshFromSurface(CColorEdit& edit, ArtObject* surface, ArtObject* mesh, int edgeCorrection) {
    CMeshNodes& g = edit.Mesh(mesh);
    g.TakeSelection();
    g.ReadSize();
    PaintSelectedNodes(g, edgeCorrection != 0, [&](AIMeshVertexIterator node, const AIRealPoint& at) {
        AIReal u = 0, v = 0;
        if (sMesh->FindUV(surface, at, &u, &v) != 1) return false;
        CColorOpacity record;
        Check(sMesh->EvalColor(surface, u, v, &record.color));
        Check(sMesh->EvalOpacity(surface, u, v, &record.opacity));
        g.Write(node, record);
        return true;
    });
}

}  // namespace

int _CatchFromRaster(ArtObject* raster, ArtObject* mesh, int edgeCorrection) {
    return RunEdit([&](CColorEdit& edit) { CatchMeshFromRaster(edit, raster, mesh, edgeCorrection); });
}

int _CatchFromMeshSurface(ArtObject* surface, ArtObject* mesh, int edgeCorrection) {
    return RunEdit([&](CColorEdit& edit) { CatchMeshFromSurface(edit, surface, mesh, edgeCorrection); });
}

int CatchFromRaster(int edgeCorrection) {
    CSelectedArt meshes(kMeshArt);
    CSelectedArt images({kRasterArt, kPlacedArt});
    if (meshes.Result() != kNoErr || images.Result() != kNoErr) return 1;  // nothing to work on
    if (meshes.Count() == 0 || images.Count() == 0) return 0;
    const AIArtHandle image = images[0];  // the topmost; any others are ignored
    CNewArtHold made;  // a placed image's raster, disposed of however the capture ends
    return RunCommand([&](auto each) {
        ai::int16 type = 0;
        Check(sArt->GetArtType(image, &type));
        AIArtHandle raster = image;
        if (type == kPlacedArt) {
            ai::int16 kind = 0;
            Check(sPlaced->GetPlacedType(image, &kind));
            if (kind != kPlacedImage) return;
            RasterFromPlaced(image, made);
            raster = made.art;
        } else if (type != kRasterArt) {
            return;
        }
        for (ai::int32 k = 0; k < meshes.Count(); ++k)
            each([&](CColorEdit& edit) { CatchMeshFromRaster(edit, raster, meshes[k], edgeCorrection); });
    });
}

int CatchFromMeshSurface(int edgeCorrection) {
    CSelectedArt meshes(kMeshArt);
    if (meshes.Result() != kNoErr) return 1;  // nothing to work on
    const ai::int32 count = meshes.Count();
    if (count < 2) return 0;
    return RunCommand([&](auto each) {
        for (ai::int32 k = 0; k + 1 < count; ++k)
            each([&](CColorEdit& edit) { CatchMeshFromSurface(edit, meshes[count - 1], meshes[k], edgeCorrection); });
    });
}

}  // namespace color
}  // namespace qx
