// Joining many docked meshes (meshes whose corners meet, tiling a strip or a
// grid of cells) into one mesh, or building a mesh from docked paths.
#pragma once

#include <vector>

#include "../sdk/AITypes.h"

// Two or more selected meshes: joins them (move mode when `mode` is 0);
// otherwise four or more selected paths: builds a mesh from them. 0, or 1
// when the meshes were not joined (the document is then as it was).
int MeshAddMany(int mode);

// Joins `count` meshes (index 0 the topmost selected). 0 when the joined
// mesh replaced them (the sources disposed of); else the first non-zero code
// of the steps, with the document as it was.
int _ManyMeshAdd(ArtObject** meshes, int count, int mode, ArtObject** result);

// Builds a mesh from `count` docked paths. 0. Nothing calls it.
int _ManyPathesAdd(ArtObject** paths, int count, ArtObject** result);

// One place where mesh corners meet.
struct ZS_POINTS4 {
    AIRealPoint pt;  // where the first corner found there lies
    ai::int32 count;  // corners here, 1 to 4
    struct {
        ai::int32 mesh;    // index in the list of selected meshes
        ai::int32 corner;  // 0 to 3
    } corners[4];          // the first `count` in the order found
};

// The whole join of docked meshes: the corner points they share, the check
// that they tile a strip or a grid, every mesh's place in the tiling, and the
// chain of two-mesh sewings that joins them.
class CManyMeshAdd {
public:
    CManyMeshAdd();
    ~CManyMeshAdd();
    CManyMeshAdd(const CManyMeshAdd&) = delete;
    CManyMeshAdd& operator=(const CManyMeshAdd&) = delete;

    void Init(ArtObject** meshes, int count, int mode, ArtObject** result);
    // Each corner into the first point within 0.5 of it; 1 for five corners
    // at one place, two of one mesh, or a size or node the host did not give.
    int FillPoints();
    // 0 when the points can be those of a strip or a rectangular grid.
    int CheckPoints();
    // The type of every cell; 0 when they make one strip or one grid.
    int CheckCells();
    // Plans every sewing, checks the plan, then sews; 0 when the joined mesh
    // stands, selected, with the first mesh's opacity and blending mode.
    int Add();
    int Mx1();
    int MxN();
    // The type of a cell with these corner counts, -1 for none.
    int GetCellType(int count0, int count1, int count2, int count3);
    int FillNeibors();
    // The sides towards the next cell in directions A and B of the grid;
    // 1 when the neighbours do not make one consistent lattice.
    int FillDirs();
    int FindNeibor(int mesh, int pointA, int pointB);
    // Moves the joined mesh above the first mesh's group when it is now that
    // group's only child: 0; else 1 to 6 (nothing moved).
    int DelGroupIfNeed();
    void GetParentGroup();
    void GetFirstMeshBlending();
    void Destoy();

    AIReal opacity;         // the first selected mesh's opacity; 1.0 until read
    ai::int32 blendingMode;  // its blending mode; 0 until read
    int blendingRead;       // 1 once both were read
    ArtObject** meshes;     // the host's list, index 0 the topmost; not owned
    int count;
    int mode;               // the sewings' add-a-row flag
    ArtObject** result;     // the caller's slot; never written
    std::vector<ZS_POINTS4> points;
    AIMeshVertexIterator vertex;  // the corner node being read
    int startCell;          // where the joining starts; -1 until set
    int pointsOf1, pointsOf2, pointsOf4;
    int stripEnds, gridCorners, stripMiddles, gridSides, innerCells;
    std::vector<int> cornerPoints;  // 4 per mesh: the point of each corner
    std::vector<int> neighbours;    // 4 per mesh: the mesh across each side, -1 none
    std::vector<int> used;
    std::vector<int> cellTypes;
    std::vector<int> dirs;          // 2 per mesh: the side towards the next cell in A and B, -1 none
    ArtObject* parentGroup;         // the group holding the first mesh, or null

    ArtObject* joined;              // the joined mesh once it stands
    std::vector<int> sizes;         // 2 per mesh: cells along I and J

private:
    // A planned sewing of two slots; slots 0 .. count - 1 are the meshes,
    // slot count + k the mesh sewing k makes.
    struct Sewing {
        int first, second;
        int a1, a2, b1, b2;
        int cellsI, cellsJ;  // of the mesh it makes
    };
    std::vector<Sewing> plan_;
    std::vector<int> slotSizes_;    // 2 per slot
    std::vector<int> slotCorners_;  // 4 per slot: corner points
    std::vector<int> sideA_, sideB_;  // every cell's sides in directions A and B

    int PlanSewing(int first, int second);
    int RunPlan();
    void ReleaseVertex();
};
