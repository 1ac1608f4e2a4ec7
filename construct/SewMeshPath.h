// Growing a mesh by one row of cells laid along a path.
#pragma once

int AddRowFromPath(long reverse, int changeSide);
