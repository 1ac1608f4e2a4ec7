// Building a mesh between two paths, and where the ends of paths meet.
#pragma once

#include <vector>

#include "../sdk/AITypes.h"

// One place where ends of selected paths meet: the first end that came
// there, and every path end found there, in order of arrival (never empty).
struct CCommonPoint {
    struct SPathAndDir {
        ArtObject* path;
        ai::int32 dir;  // 0 the path starts here, 1 it ends here, 2 both its ends are here
    };
    AIRealPoint point;
    std::vector<SPathAndDir> paths;
};

// The two end anchors of one selected path.
struct SPathEnds {
    ArtObject* path;
    AIRealPoint first;
    AIRealPoint last;
};

// A one-cell mesh between the two topmost selected paths, the first along
// side j = 0 and the second along j = 1, joined at the closest ends (reverse
// flips the second path's end); the paths are then disposed of. 0 when the
// mesh was made; 1 when it was not (the document then as before).
int Sew2Pathes(long reverse);

// Shows, in a debug alert, where the ends of the selected paths meet. The
// document is not touched. Always 0.
int SewPathesNew();

// Index of the first common point within 1e-4 of the point, or -1.
ai::int32 SearchPoint(const AIRealPoint& point, const std::vector<CCommonPoint>& common);

// Chooses the nearest pair of eligible ends (0 first anchor, 1 last) of A
// and B; selected end anchors alone are eligible when any is. 0 when it
// wrote both ends; 1 when either path has fewer than two anchors or cannot
// be read (the ends then as they were).
int ChooseSewEnds(ArtObject* a, ArtObject* b, ai::int32& endA, ai::int32& endB);

// Paints nodes (0, 0) and (1, 0) with A's colour, stroke first, and (0, 1)
// and (1, 1) with B's, with the paths' opacities under the flags. 0, or the
// host's code of a failing step.
int SetSewMeshCornerColors(ArtObject* mesh, ArtObject* a, ArtObject* b);
