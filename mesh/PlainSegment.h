// Turning the chain between two neighbouring nodes of a mesh into one plain
// cubic, so that a grid-line insertion cuts it in one place and a chain copy
// can cut it again as it needs.
// Uses the operations' suites (qx::s), so it runs inside a command.
#pragma once

#include "../sdk/AITypes.h"

// From node (i, j) in the direction (axis, sense): joins the segment at its
// end vertex as long as that vertex lies between nodes, then deletes every
// knot of the merged segment, so that a single cubic runs from the node to
// the next one. A node without a segment that way, or a failing host step,
// is thrown as the host's code (the chain is then as far as it got).
void ZF_MakeSegmentPlain(ArtObject* mesh, ai::int32 i, ai::int32 j, AIMeshAxis axis,
                         AIMeshAxisSense sense);
