// A mesh vertex's handles by direction, the direction of one axis through a
// vertex, and the angle wrap the handle operations share.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "../sdk/AITypes.h"

// The four directions of a vertex, in the order the records below keep them.
enum NodeDirection { kIPlus = 0, kIMinus = 1, kJPlus = 2, kJMinus = 3 };

// A vertex's position and, per direction, its segment index (-1 where it has
// none) and that segment's handle (the position where it has none).
struct SNodeHandles {
    AIRealPoint p{0, 0};
    ai::int32 k[4] = {-1, -1, -1, -1};
    AIRealPoint h[4] = {};
};

// The position of node (i, j); a failed read is thrown.
AIRealPoint ZF_NodePosition(ArtObject* mesh, ai::int32 i, ai::int32 j);

// Reads the position, the four indices and every existing handle; a failed
// read is thrown as the host's code.
void ZF_ReadNodeHandles(AIMeshVertexIterator vertex, SNodeHandles& out);

// The direction of the vertex's I axis (doI) or J axis, pointing the
// increasing way: the angle from p to the increasing handle, or pi plus the
// angle to the decreasing one where there is no increasing segment. A
// retracted handle has no direction of its own: it takes its partner's
// reversed, and with both retracted the direction towards the far vertex of
// its segment. Reads handles from `n` (which may hold changed copies).
AIReal ZF_AxisAngle(AIMeshVertexIterator vertex, const SNodeHandles& n, bool doI);

// Both axis directions of a vertex (as ZF_AxisAngle), each brought below
// or at pi by one subtraction of 2 pi where it lies above.
void ZF_NodeAxisAngles(AIMeshVertexIterator vertex, const SNodeHandles& n, AIReal& aI, AIReal& aJ);

// Brings a difference of two angles into (-pi, pi], each test once, in the
// order the handle operations rely on.
AIReal ZF_WrapAngle(AIReal d);

// pi and 2 pi as host reals (single precision in the 32-bit build).
const AIReal kQxPi = AIReal(3.141592653589793);
const AIReal kQxTwoPi = AIReal(6.283185307179586);
const AIReal kQxHalfPi = AIReal(1.5707963267948966);

// p + the point at `length` and `angle`, through the host's real math. A
// result the host did not write is thrown, so that no handle is set from it.
AIRealPoint ZF_PointAtAngle(const AIRealPoint& p, AIReal length, AIReal angle);

// h reflected through p: 2p - h, through the host's real math; thrown as
// above.
AIRealPoint ZF_ReflectPoint(const AIRealPoint& p, const AIRealPoint& h);

// Reflects the vertex's handle in (axis, sense) through p, where it has a
// segment that way; a failing host call is thrown.
void ZF_ReflectHandle(AIMeshVertexIterator vertex, const AIRealPoint& p, AIMeshAxis axis,
                      AIMeshAxisSense sense);
