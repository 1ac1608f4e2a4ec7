// Pictures of the document (PNG and SVG through cairo).
//
// The page is the union of the visible art's bounds plus a margin; document
// y runs up, so the picture is flipped. Hidden art is skipped, art opacity
// applies, colours show as three-colour (the host's conversion).
#pragma once

#include <string>

#include <cairo.h>

#include "host/document/Document.h"

namespace qxh {

// The part of the document a picture shows, in document units.
struct PageRect {
    double left = 0, top = 0, right = 0, bottom = 0;  // top > bottom
};
// Bounds of the visible art with a margin of 5 % of the larger side (at
// least 1 unit); a document with nothing visible gives 0..100 both ways.
PageRect pictureExtent();

// Both write through a temporary file renamed into place; the error names
// the path. PNG: `scale` pixels per document unit (a positive number), on
// white; a smaller scale when the page would pass 16384 pixels a side, or
// when the picture and the layers it composes aside at once would pass 2^26
// pixels: the largest that fits. So any page whose edges are finite numbers
// gives a picture. A mesh's shading in the SVG is a picture of at most 4096 x
// 4096 pixels, and the SVG says so in a comment when it had to be smaller
// than 4 pixels per unit, or left out because cairo cannot lay a picture that
// sparse (a mesh past about 2e158 units long). With `meshGrid`, every visible
// mesh's grid is drawn on top of the picture as a mesh tool shows it
// (renderMeshGrid).
bool renderSVG(const std::string& path, std::string* error, bool meshGrid = false);
bool renderPNG(const std::string& path, std::string* error, double scale = 1.0, bool meshGrid = false);
// Both pictures, the same as the two calls above give, drawn in one walk of
// the document, so that each mesh is sampled once for both.
bool renderPictures(const std::string& svgPath, const std::string& pngPath, std::string* error, double scale = 1.0,
                    bool meshGrid = false);

// Draws one art and its subtree into `cr`, whose user space is document
// space. Exposed for pictures of a part of the document.
void renderArt(cairo_t* cr, const ArtObject& art);
// A mesh's shading, called by renderArt: each cell a Coons patch coloured by
// the mesh's evaluation (MeshEval.h); cells whose sides hold knots or
// vertices between nodes are sampled into smaller patches. A mesh without a
// grid draws nothing. The shading is laid down faded by `opacity`.
void renderMesh(cairo_t* cr, const ArtObject& art, double opacity = 1);
// A mesh's grid over its shading: the segments, knots as dots, nodes as
// squares and vertices between nodes as diamonds (filled when selected), and
// the handles of the selected ones. Sizes are in device pixels.
void renderMeshGrid(cairo_t* cr, const ArtObject& art);

}  // namespace qxh
