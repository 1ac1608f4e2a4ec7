// Capturing node colours: each selected node of the selected meshes takes the
// colour found under it in a raster or placed image, or on the bottommost
// selected mesh. A selected node that took no colour is deselected, so that
// the selection afterwards shows which nodes did.
#include "ColorCapture.h"

#include <cstdint>
#include <vector>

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
// it lies on. False when the host could not say.
bool SamplePoint(const CMeshNodes& g, AIMeshVertexIterator node, ai::int32 i, ai::int32 j,
                 bool edgeCorrection, AIRealPoint& out) {
    if (!edgeCorrection) return sMeshVertexIterator->GetPoint(node, &out) == kNoErr;
    AIReal u = 0, v = 0;
    if (sMeshVertexIterator->GetUV(node, &u, &v) != kNoErr) return false;
    if (i == 0) u += kEdgeShift;
    else if (i == g.I) u -= kEdgeShift;
    if (j == 0) v += kEdgeShift;
    else if (j == g.J) v -= kEdgeShift;
    return sMesh->EvalPoint(g.mesh, u, v, &out) == kNoErr;
}

// Visits every selected node, i outer and j inner, with its sample point;
// `paint` answers whether the node took a colour, and a node that did not
// (or whose sample point the host could not give) is deselected.
template <class Paint>
void PaintSelectedNodes(const CMeshNodes& g, bool edgeCorrection, Paint paint) {
    CVertexHold node;
    for (ai::int32 i = 0; i <= g.I; ++i)
        for (ai::int32 j = 0; j <= g.J; ++j) {
            if (!g.Node(i, j, node) || !g.Selected(node.v)) continue;
            AIRealPoint at{0, 0};
            if (!SamplePoint(g, node.v, i, j, edgeCorrection, at) || !paint(node.v, at))
                g.Select(node.v, false);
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
    bool styleOk = false;
    HostPathStyle style{};  // the raster's fill tints gray images

    // The fill, read once, when the first gray pixel asks for it.
    const HostPathStyle* Fill() {
        if (!styleRead) {
            styleRead = true;
            styleOk = sPathStyle->GetPathStyle(raster, &style) == kNoErr;
        }
        return styleOk && style.fillPaint ? &style : nullptr;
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
// image (its border included) or the pixel cannot be read.
bool PaintFromPixel(RasterSource& src, AIMeshVertexIterator node, const AIRealPoint& at) {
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
    if (sRaster->GetRasterTile(src.raster, &area, &tile, &area) != kNoErr) return false;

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
    record.Write(node);
    return true;
}

// ---- placed images -----------------------------------------------------------
// The selected vertices of one mesh, in the host's vertex order.
struct PointSelection {
    ArtObject* mesh;
    std::vector<char> selected;
    std::size_t count = 0;  // of selected vertices
};

// Reads which vertices of the mesh are selected; a failure is thrown.
PointSelection SavePointSelection(ArtObject* mesh) {
    PointSelection saved{mesh, {}, 0};
    CSelectionHold selection;
    selection.Get(mesh);
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(mesh, &vertex.v));
    while (!sMeshVertexIterator->AtEnd(vertex.v)) {
        const bool on = sMeshSelection->ContainsVertex(selection.s, vertex.v) != 0;
        saved.selected.push_back(on ? 1 : 0);
        saved.count += on;
        Check(sMeshVertexIterator->Next(vertex.v));
    }
    return saved;
}

// Gives the mesh the point selection it had; the fewer changes way round:
// clear and select the few, or select all and deselect the few.
void RestorePointSelection(const PointSelection& saved) {
    const bool few = saved.count < saved.selected.size() / 2;
    Check(sArt->SetArtUserAttr(saved.mesh, kArtSelected, few ? 0 : kArtSelected));
    if (saved.count == (few ? 0 : saved.selected.size())) return;
    CSelectionHold selection;
    selection.Get(saved.mesh);
    CVertexHold vertex;
    Check(sMesh->GetStartVertex(saved.mesh, &vertex.v));
    for (std::size_t k = 0; k < saved.selected.size() && !sMeshVertexIterator->AtEnd(vertex.v);
         ++k) {
        if ((saved.selected[k] != 0) == few) sMeshSelection->SelectVertex(selection.s, vertex.v, few);
        Check(sMeshVertexIterator->Next(vertex.v));
    }
}

// Art made for the length of a capture, disposed of on every path.
class CArtHold {
public:
    AIArtHandle art = nullptr;
    CArtHold() = default;
    ~CArtHold() {
        if (art) sArt->DisposeArt(art);
    }
    CArtHold(const CArtHold&) = delete;
    CArtHold& operator=(const CArtHold&) = delete;
};

// The placed image's pixels as a raster of their own: a duplicate of the
// image, converted, directly above it. The conversion deselects everything,
// so the meshes' point selections and the image's own flag are put back.
// The raster is left in `made`; on failure nothing of the two is left.
void RasterFromPlaced(AIArtHandle placed, const CSelectedArt& meshes, CArtHold& made) {
    std::vector<PointSelection> saved;
    for (ai::int32 k = 0; k < meshes.Count(); ++k) saved.push_back(SavePointSelection(meshes[k]));
    CArtHold duplicate;
    Check(sArt->DuplicateArt(placed, kPlaceAbove, placed, &duplicate.art));
    AIArtHandle raster = nullptr;
    Check(sPlaced->ConvertToRaster(duplicate.art, &raster, 0));
    duplicate.art = nullptr;  // the conversion took it
    made.art = raster;
    // Every mesh gets its selection back even when one cannot; then a
    // failure stops the capture, since the selection says what to paint.
    bool restored = true;
    for (const PointSelection& s : saved) {
        try {
            RestorePointSelection(s);
        } catch (...) {
            restored = false;
        }
    }
    sArt->SetArtUserAttr(placed, kArtSelected, kArtSelected);
    if (!restored) throw ASErr(kCantHappenErr);
}

}  // namespace

int _CatchFromRaster(ArtObject* raster, ArtObject* mesh, int edgeCorrection) {
    try {
        CMeshNodes g(mesh);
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
        if (sMath->AIRealMatrixInvert(&src.toImage) != kNoErr ||
            sMath->AIRealMatrixIsSingular(&src.toImage))
            throw 0;
        // Only pixels that hold every byte the layout reads are sampled.
        src.layout = LayoutOf(src.record.colorSpace);
        if (src.layout && src.record.bitsPerPixel / 8 < src.layout->planes) src.layout = nullptr;
        PaintSelectedNodes(g, edgeCorrection != 0, [&](AIMeshVertexIterator node, const AIRealPoint& at) {
            return PaintFromPixel(src, node, at);
        });
    } catch (...) {
        return 1;
    }
    return 0;
}

int _CatchFromMeshSurface(ArtObject* surface, ArtObject* mesh, int edgeCorrection) {
    try {
        CMeshNodes g(mesh);
        g.TakeSelection();
        g.ReadSize();
        PaintSelectedNodes(g, edgeCorrection != 0, [&](AIMeshVertexIterator node, const AIRealPoint& at) {
            AIReal u = 0, v = 0;
            if (sMesh->FindUV(surface, at, &u, &v) != 1) return false;
            CColorOpacity record;
            if (sMesh->EvalColor(surface, u, v, &record.color) != kNoErr ||
                sMesh->EvalOpacity(surface, u, v, &record.opacity) != kNoErr)
                return false;
            record.Write(node);
            return true;
        });
    } catch (...) {
        return 1;
    }
    return 0;
}

int CatchFromRaster(int edgeCorrection) {
    CSelectedArt meshes(kMeshArt);
    CSelectedArt images({kRasterArt, kPlacedArt});
    if (meshes.Count() == 0 || images.Count() == 0) return 0;
    const AIArtHandle image = images[0];  // the topmost; any others are ignored
    ai::int16 type = 0;
    if (sArt->GetArtType(image, &type) != kNoErr) return 0;
    if (type == kRasterArt) {
        for (ai::int32 k = 0; k < meshes.Count(); ++k) _CatchFromRaster(image, meshes[k], edgeCorrection);
    } else if (type == kPlacedArt) {
        ai::int16 kind = 0;
        if (sPlaced->GetPlacedType(image, &kind) != kNoErr || kind != kPlacedImage) return 0;
        CArtHold raster;  // disposed of however the capture ends
        try {
            RasterFromPlaced(image, meshes, raster);
        } catch (...) {
            return 0;
        }
        for (ai::int32 k = 0; k < meshes.Count(); ++k)
            _CatchFromRaster(raster.art, meshes[k], edgeCorrection);
    }
    return 0;
}

int CatchFromMeshSurface(int edgeCorrection) {
    CSelectedArt meshes(kMeshArt);
    const ai::int32 count = meshes.Count();
    if (count < 2) return 0;
    for (ai::int32 k = 0; k + 1 < count; ++k) _CatchFromMeshSurface(meshes[count - 1], meshes[k], edgeCorrection);
    return 0;
}

}  // namespace color
}  // namespace qx
