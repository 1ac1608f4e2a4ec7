// Pictures from PNG files as art of the document: the command line's way of
// giving a session a raster image or a placed image to capture colours from.
#pragma once

#include <string>

#include "host/document/Document.h"

namespace qxh {

// Reads a PNG file into an image: three-colour (colour space 1) when every
// pixel is opaque, else three-colour with alpha (17), light values as the
// file holds them (alpha not premultiplied); the matrix is left as identity.
// False, with the reason in *error, when the file cannot be read.
bool readPNGImage(const std::string& path, Image& out, std::string* error);

// Adds the PNG as a selected raster (type kRasterArt) or placed image
// (kPlacedArt, kind 1) at the bottom of the first layer, under everything
// else, stretched over the bounds of the selected meshes, or at one unit per
// pixel with its lower left corner at the origin when no mesh is selected.
// Answers the new art, or null with the reason in *error.
ArtObject* addPNGArt(const std::string& path, std::int16_t type, std::string* error);

}  // namespace qxh
