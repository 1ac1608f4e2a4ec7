/*
 * Starts each load moving colour only, with opacity and whole-record copies off.
 */
#include "ColorOpacity.h"

int CColorOpacity::sm_bUseColor = 1;
int CColorOpacity::sm_bUseOpacity = 0;
int CColorOpacity::sm_bUseAll = 0;
