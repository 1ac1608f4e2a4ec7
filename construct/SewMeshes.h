// Sewing the two topmost selected meshes into one, and the steps of that
// sewing that the docked-mesh joiner also takes. Corners and sides are
// numbered 0 = (0,0), 1 = (I,0), 2 = (I,J), 3 = (0,J); side s joins corners
// s and s + 1.
#pragma once

#include <vector>

#include "../mesh/MeshPart.h"
#include "../sdk/AITypes.h"

// Sews the two topmost selected meshes into a new mesh, by their facing
// sides: reverseOrder pairs each facing corner with the other mesh's far end,
// secondPair takes the other side through each facing corner, addRow puts a
// row of cells between the sides instead of making them one line. 0 when the
// new mesh replaced the two (selected, the sources disposed of), 1 otherwise:
// the document is then as it was.
int MeshAddTwo(int reverseOrder, int secondPair, int addRow);

// The facing corners A1 and A2, their neighbours B1 and B2 (the first pair of
// sides A-B) and the other neighbours C1 and C2 (the second pair), guided by
// the selected vertices of each mesh. Changes nothing. 0, or 1 when a host
// query it depends on failed (nothing written then).
int _Analize2MeshesBeforeAdd(ArtObject** mesh1, ArtObject** mesh2, int* A1, int* A2, int* B1,
                             int* B2, int* C1, int* C2);

// A new mesh directly above mesh 1 that sews side a1-b1 of mesh 1 to side
// a2-b2 of mesh 2, a1 meeting a2 and b1 meeting b2: in move mode the two
// sides become one line, with addRow a row of cells lies between them. The
// seams are equalised and aligned on duplicates of the two meshes, so both
// stay exactly as they were; neither is disposed of. 0 and *newMesh when the
// new mesh was made; 1 otherwise, with nothing left in the document.
int _MeshAdd(ArtObject** mesh1, ArtObject** mesh2, int a1, int a2, int b1, int b2, int addRow,
             ArtObject** newMesh);

// Cuts cells of the side that has fewer cells (side s1 of mesh 1 or s2 of
// mesh 2) until both have as many; new nodes get opacities interpolated
// across their cell. 0, or 1 for a side number outside 0..3, a side without
// cells, or a grid line the host refused (the lines cut so far stay).
int EqualizeSewSides(ArtObject** mesh1, ArtObject** mesh2, int s1, int s2);

// Moves two seam nodes to their midpoint (their cross handles keep their
// offsets) and gives both the mean of their colours and opacities; axis1 and
// axis2 (0 I, 1 J) are the axes their seams run along. Colours of kinds that
// cannot be mixed stay as they are; only the opacity is averaged then. A
// failed host step is thrown as its code.
void Align2NodesPosTanAndColors(_AIMeshVertexIterator* node1, _AIMeshVertexIterator* node2,
                                int axis1, int axis2);

// How two meshes lie in the mesh that sews them, worked out from their sizes
// alone, so that a chain of sewings can be planned before any is made.
struct ZS_SewLayout {
    int s1, s2;                  // the sewn sides
    int sameDirection;           // 1 when both sides run from a towards b alike
    int n, p, q, r;              // cells along the seam; across mesh 1; across mesh 2; the added row
    int cellsI1, cellsJ1;        // mesh 1 once its seam has n cells
    int cellsI2, cellsJ2;        // mesh 2 the same
    int cellsI, cellsJ;          // the sewn mesh
    ZS_RestoreMeshData from1, to1, from2, to2;  // placement of each mesh
    int cornerFrom[4];           // per corner of the sewn mesh: 4 * mesh (0, 1) + its corner
};

// Fills `layout` for meshes of I1 x J1 and I2 x J2 cells. 0, or 1 when a
// corner pair shares no side or a size is not at least one cell.
int ZF_SewLayout(int cellsI1, int cellsJ1, int cellsI2, int cellsJ2, int a1, int a2, int b1, int b2,
                 int addRow, ZS_SewLayout* layout);

// v pieces spread over w parts (w <= v): each part gets v / w, and the
// remainder r goes one each to the parts k * w / (r + 1), k = 1 .. r.
std::vector<int> ZF_SpreadOver(int v, int w);

// The side joining corners a and b, or -1 when they are the same or opposite.
int ZF_SideOfCorners(int a, int b);
