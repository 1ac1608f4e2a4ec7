// Diagnostic overlay of mesh points with their handles.
#pragma once

// A mark per point and per handle.
int MakeMeshDotsGroup();
