// The host's document: layers, the art tree and every property the suites
// read and write. The host computes in double; values are rounded once into
// AIReal where a record crosses to the plug-in.
//
// ArtObject is the host's art; the plug-in only ever sees its address.
// Disposed art stays allocated (flagged) until the session ends, so that a
// later call on its handle is recognised as misuse instead of a crash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/AITypes.h"

namespace qxh {

struct Pt {
    double h = 0, v = 0;
    bool operator==(const Pt& o) const { return h == o.h && v == o.v; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
};

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

struct Color {
    std::int32_t kind = kHostGrayColor;  // 0 gray, 1 four-colour, 5 three-colour
    std::array<double, 4> c{0, 0, 0, 0};
    bool operator==(const Color& o) const { return kind == o.kind && c == o.c; }
};

struct PathStyle {
    bool fill = true;
    Color fillColor{kHostGrayColor, {0, 0, 0, 0}};  // white
    bool stroke = true;
    Color strokeColor{kHostGrayColor, {1, 0, 0, 0}};  // black
    double strokeWidth = 1;
    std::int32_t lineCap = 0;
    bool operator==(const PathStyle& o) const {
        return fill == o.fill && fillColor == o.fillColor && stroke == o.stroke &&
               strokeColor == o.strokeColor && strokeWidth == o.strokeWidth && lineCap == o.lineCap;
    }
};

struct PathSegment {
    Pt p, in, out;
    bool corner = false;
    bool selected = false;
    bool operator==(const PathSegment& o) const {
        return p == o.p && in == o.in && out == o.out && corner == o.corner && selected == o.selected;
    }
};

// Pixels of a raster or of a placed image's embedded picture: `planes` bytes
// per pixel, row 0 at the top, planes interleaved in the order of the colour
// space (alpha first in the alpha spaces).
struct Image {
    std::int32_t width = 0, height = 0;
    std::int16_t colorSpace = kRasterRGBColorSpace;
    std::vector<std::uint8_t> pixels;
    Matrix matrix;  // image space (x, y = -row) to document
    int planes() const;  // from the colour space
    bool operator==(const Image& o) const {
        return width == o.width && height == o.height && colorSpace == o.colorSpace &&
               pixels == o.pixels && matrix == o.matrix;
    }
};

struct Mesh;  // the mesh model (host/mesh/Mesh.h)
// Deep copy and destruction of a mesh; defined with the mesh model.
std::unique_ptr<Mesh> copyMesh(const Mesh& m);
struct MeshDeleter {
    void operator()(Mesh* m) const;
};

}  // namespace qxh

struct ArtObject {
    std::int16_t type = kGroupArt;
    ArtObject* parent = nullptr;
    std::vector<ArtObject*> children;  // groups and compound paths; topmost first
    // Where the art last stood among its parent's children: a guess, checked
    // before use, so that walking children by next sibling costs a constant
    // per step.
    std::size_t siblingHint = 0;
    bool isLayer = false;              // a layer's root group
    bool disposed = false;

    std::string name;
    bool selected = false;  // the art-level flag
    bool hidden = false;
    bool pixelPerfect = true;
    double opacity = 1.0;
    std::int32_t blendMode = 0;
    std::string graphicStyle;  // name of the applied style, empty for none

    // paths
    std::vector<qxh::PathSegment> segments;
    bool closed = false;
    qxh::PathStyle style;  // paths and rasters

    // rasters (the picture) and placed art (kind and embedded picture)
    qxh::Image image;
    std::int16_t placedKind = kPlacedImage;

    // meshes; null until a grid is made
    std::unique_ptr<qxh::Mesh, qxh::MeshDeleter> mesh;
};

namespace qxh {

struct GraphicStyle {
    std::string name;
    PathStyle style;  // what applying the style gives a path
    AIArtStyleHandle handle() const { return reinterpret_cast<AIArtStyleHandle>(const_cast<GraphicStyle*>(this)); }
};

struct Document {
    std::vector<ArtObject*> layers;  // topmost first
    std::vector<std::unique_ptr<GraphicStyle>> styles;
    ArtObject* keyArt = nullptr;
};

Document& document();
// Empties the document (all art disposed, styles removed) and adds one layer.
void resetDocument();

// ---- tree services shared by the suites, the file format and the pictures --
// Art is nested at most this deep: a layer's art is at level 1, the art in a
// group of it at level 2, and so on. The file refuses deeper art, and the
// host never makes it: placing art where it or its subtree would pass this
// is refused, so that every document can be written.
constexpr int kMaxArtDepth = 256;
// Makes art of a type with host defaults (unselected, opacity 1, pixel-perfect,
// default path style; a raster's fill off). Not yet in the tree.
ArtObject* makeArt(std::int16_t type);
ArtObject* makeLayer(const std::string& name);  // appended below the existing layers
// Puts `art` (not in the tree) by paint order against `ref`; false when the
// order or reference is refused, or when art would pass kMaxArtDepth there.
bool placeArt(ArtObject* art, std::int16_t order, ArtObject* ref);
void detachArt(ArtObject* art);       // out of its parent, kept alive
void disposeArt(ArtObject* art);      // detach, flag it and its subtree disposed
ArtObject* duplicateArt(const ArtObject* art);  // deep copy, unselected, not placed
bool isLive(const ArtObject* art);    // made in this session and not disposed
// Pre-order walk of the whole document, topmost first.
void forEachArt(const std::function<void(ArtObject*)>& f);
void forEachArtIn(ArtObject* root, const std::function<void(ArtObject*)>& f);
// Selection: a group's attribute applies to the subtree; a mesh's to every vertex.
void setSelected(ArtObject* art, bool on);
bool isSelected(const ArtObject* art);  // groups: at least one leaf and all leaves selected
// Tight curve bounds (stroke ignored); false for empty art.
bool artBounds(const ArtObject* art, double& left, double& top, double& right, double& bottom);

}  // namespace qxh
