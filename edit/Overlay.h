// Diagnostic overlays: paths along the grid lines, the axes and the corner
// nodes, drawn as ordinary art directly above each selected mesh, and the
// mark makers that the handle overlay shares. The plug-in never reads this
// art back; names and graphic styles are for the artist.
#pragma once

#include <string>

#include "../sdk/AITypes.h"

// Paths along the selected grid lines, a path per longest selected run,
// broken also at every node or after every segment as asked.
int MakeMeshGrid(int breakAtNodes, int breakAfterEachSegment);
// 0 axes and corner nodes, 1 corner nodes, 2 axes; anything else makes nothing.
int MakeMeshCornerNodesAndCoords(int mode);

// The workers, one mesh each: 0 when done, 1 when they stopped (nothing of
// theirs is left in the document then).
int _MakeMeshGridThroughLines(ArtObject* mesh, int breakAtNodes, int breakAfterEachSegment);
int _MakeMeshCornerNodesAndCoords(ArtObject* mesh, int mode);

// ---- marks ---------------------------------------------------------------------
// Each makes one open or closed path of corner anchors (controls on the
// anchors), unfilled, stroked as listed, inside `reference` as its bottom
// child, or above all art when `reference` is null; a style and a name are
// applied when given. 0, or the host's code of the step that failed: the
// half-made path is disposed of again then.

// One anchor, black, width 1.
ASErr MakePoint(AIRealPoint* point, ArtObject* reference, const char* name, AIArtStyleHandle style);
// a to b, black, width 1.
ASErr MakeSimpleLine(AIRealPoint* a, AIRealPoint* b, ArtObject* reference, const char* name,
                     AIArtStyleHandle style);
// a to b in (red, green, blue) of `width`.
ASErr MakeLine(AIRealPoint* a, AIRealPoint* b, ArtObject* reference, const char* name, AIArtStyleHandle style,
               AIReal red, AIReal green, AIReal blue, AIReal width);
// A closed square of half-size h round (x, y), from its lower left corner
// upwards, in (red, green, blue) of `width`; no style.
ASErr MakeSquare(AIReal x, AIReal y, AIReal h, ArtObject* reference, const char* name, AIReal red, AIReal green,
                 AIReal blue, AIReal width);
// A closed black square of whole half-size h round (x, y), from its upper
// right corner downwards.
ASErr MakeSquareMark(AIReal x, AIReal y, ai::int32 h, const char* name, ArtObject* reference);

// Names built from grid indices, in decimal: a node "i,j"; a grid line "J=n"
// for a line of constant j (axis non-zero) and "I=n" for one of constant i.
std::string MakeNodeName(ai::int32 i, ai::int32 j);
std::string MakeAxisName(int axis, ai::int32 n);

// ---- shared by the overlays ------------------------------------------------------

// The document's graphic style of that name; null when there is none or the
// lookup answers an error, since the style only decides a look. Only the
// string service's error is thrown.
AIArtStyleHandle FindGraphicStyle(const char* name);

// These throw the host's code (or the string service's error) on failure.
// A new named group by paint order against `reference`; nothing is left
// behind when naming it fails.
ArtObject* NewOverlayGroup(ArtObject* reference, ai::int16 order, const char* name);
