// Setting the handles of selected mesh points.
#pragma once

#include "../sdk/AITypes.h"

namespace qx {
namespace handles {

// Makes handle pairs collinear (alongI, alongJ), or the two handles of each
// selected corner node (corners).
int SmoothNodes(int alongI, int alongJ, int corners);
// Mode 0: handles at one third of the way to the neighbour, 1: retracted.
// With betweenSelected only handles towards a selected vertex, and of those
// only along I (alongI), along J (alongJ) or both.
int Nodes13or0(int mode, int betweenSelected, int alongI, int alongJ);
// Turns the J handles (turnJ), the I handles (turnI) or both of every
// selected node so that the two directions cross at 90 degrees.
int Angle90Deg(int turnJ, int turnI);

// The workers on one mesh; each answers 0 and leaves selection, positions,
// colours and topology as they were. A failing host call ends the work on
// that mesh: every handle and smooth flag written so far goes back to what
// it was, and the worker answers 1.
int _SmoothNodes(ArtObject* mesh, int alongI, int alongJ, int corners);
int _Nodes13(ArtObject* mesh, int betweenSelected, int alongI, int alongJ);
int _Nodes0(ArtObject* mesh, int betweenSelected, int alongI, int alongJ);
int _Angle90Deg(ArtObject* mesh, int turnJ, int turnI);

// The work of _Angle90Deg and _Nodes13 on one mesh, for operations that
// undo their own work when a step fails: a failing host call is thrown as
// the host's code, after the mesh's handles and flags are written back.
void Angle90DegOnMesh(ArtObject* mesh, int turnJ, int turnI);
// With `partnerRule`, a handle within 0.5 of its vertex takes the direction
// of the opposite handle of its axis reversed, where that one lies further
// out; otherwise (and always without it) it is pointed at its far vertex.
void Nodes13OnMesh(ArtObject* mesh, int betweenSelected, int alongI, int alongJ, bool partnerRule = false);

// Puts the two handles on one straight line through p, each keeping its
// length: both turn by the same amount about their mean direction. A pair
// with a retracted handle is left as it is: the retracted one has no
// direction and already lies opposite its partner.
void MakeHandlesOpposite(const _t_AIRealPoint& p, _t_AIRealPoint& h1, _t_AIRealPoint& h2);

}  // namespace handles
}  // namespace qx
