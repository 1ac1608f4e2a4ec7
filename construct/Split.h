// Splitting meshes along a marked grid line.
#pragma once

int MeshCutter();
