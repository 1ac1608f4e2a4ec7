// Setting the handles of selected mesh points.
#pragma once

namespace qx {
namespace handles {

// Makes handle pairs collinear.
int SmoothNodes(int alongI, int alongJ, int corners);
// Mode 0: handles at one third, 1: retracted.
int Nodes13or0(int mode, int betweenSelected, int alongI, int alongJ);
// Handles at 90 degrees to the other direction's.
int Angle90Deg(int turnJ, int turnI);

}  // namespace handles
}  // namespace qx
