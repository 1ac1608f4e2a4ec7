// Building one mesh from a set of selected open paths whose ends meet
// (docked paths) so that they form the lines of a grid: every path becomes
// the mesh segment between two neighbouring nodes.
#pragma once

#include <vector>

#include "../sdk/AITypes.h"

struct CPANode;

// One selected open path.
struct CPAPath {
    int used;          // 1 while the path belongs to the grid, 0 once thrown out
    ArtObject* path;
    CPANode* start;    // the node at its first anchor; null once thrown out
    CPANode* end;      // the node at its last anchor
    int dir;           // 0 undirected, 1 along I, 2 along J
    int reversed;      // 1 when it runs from end to start in its direction's increasing sense
};

// One place where path ends meet.
struct CPANode {
    int count;                     // undirected paths in `paths`, as last refreshed
    AIRealPoint pt;                // the end point that made the node; never moved
    std::vector<CPAPath*> paths;   // the paths ending here, in order of arrival
    int i, j;                      // grid indices, -1 until numbered
    int walk = 0;                  // the ring walk that last directed one of its paths
    int directedInWalk = 0;        // how many of its paths that walk directed
};

class CManyPathesToMesh {
public:
    CManyPathesToMesh();
    ~CManyPathesToMesh();
    CManyPathesToMesh(const CManyPathesToMesh&) = delete;
    CManyPathesToMesh& operator=(const CManyPathesToMesh&) = delete;

    // One record per open path of `arts`; closed paths, and paths without
    // anchors, are left out of the set and never touched.
    void Init(ArtObject** arts, int count, ArtObject** result);
    // 0 when the mesh was built: it stands selected above the topmost path
    // (or above the selected groups that held only the paths), and the paths
    // are gone. Otherwise the first non-zero code of a step, with nothing in
    // the document changed.
    int Go();

    int FillPoints();
    int FindUnusedPathesAndNodes();
    int DeleteUnused();
    int Check();
    int FillSegsDirs();
    int FillPerimeter(CPANode* corner, int* cellsAlongI, int* cellsAlongJ);
    int Fill_1xN(CPANode* corner, int direction, int cellCount);
    int Fill_0xN(CPANode* node, int direction, int pathCount);
    int Check2();
    int CreateMesh();
    void DeletePathes();
    int DelGroups();
    int CheckGroupChildrens(ArtObject* group, ArtObject* mesh);

    void Destoy();
    int IsAllPathesWithDirs();
    CPANode* FindFirstNode();
    void SaveAllUndirSegsCount();
    void Colorize();

    int pathCount;
    ArtObject** result;
    std::vector<CPANode*> nodes;
    std::vector<CPAPath*> paths;
    int cells;
    int cellsI, cellsJ;
    int corners, sides, inners;
    int cornerLinks;
    int usedCount;

private:
    int readFailed_ = 0;  // a path could not be read: the set is refused
    int walk_ = 0;        // ring walks so far
    ArtObject* made_ = nullptr;
    int CopyPathIntoSegment(const CPAPath* p, AIMeshSegmentIterator segment);
};
