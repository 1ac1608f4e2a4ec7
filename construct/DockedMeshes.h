// Joining many docked meshes, or building a mesh from docked paths.
#pragma once

int MeshAddMany(int mode);
