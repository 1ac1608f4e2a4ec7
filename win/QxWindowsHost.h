// What the simulated host needs of the window stand-in beyond the Windows
// names: making a panel window and throwing windows away at the end of a
// session. Off Windows only; the plug-in never includes this.
#pragma once

#include "QxWindows.h"

#ifndef _WIN32

// Makes a window of the given client size whose procedure is `defaultProc`.
HWND QxCreateWindow(WNDPROC defaultProc, int width, int height);
// The client size; false for an invalid handle.
bool QxGetWindowSize(HWND hwnd, int* width, int* height);
void QxSetWindowSize(HWND hwnd, int width, int height);
// Invalidates the handle without sending anything (its procedure may live in
// a library that is about to be unloaded).
void QxDiscardWindow(HWND hwnd);
// How many windows are valid.
int QxWindowCount();

#endif  // _WIN32
