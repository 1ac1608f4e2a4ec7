// From a button's function id, the modifier keys and the check boxes to one
// call of one operation.
#pragma once

#include "../sdk/AITypes.h"

// Runs the command inside the shell's suite bracket and the host's
// application context; the context pop's code. Called by the panel window.
ASErr BtnsRunQxFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity);

// Stores the check boxes in the colour and opacity flags and calls the
// operation inside the operations' suite bracket; the bracket's closing code.
ASErr RunQXFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity);
