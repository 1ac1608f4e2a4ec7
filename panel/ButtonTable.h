// The constant description of the panel: the 37 push buttons (grid place,
// picture, function id, tooltip), the two check boxes and the version text.
// The panel window builds its widgets from these accessors alone.
#pragma once

#include "../win/QxWindows.h"

// Button table; an index above 36 answers 0 or null.
unsigned int BtnsGetCount();                         // 37
void BtnsGetArea(int* width, int* height);           // 227 x 264; null pointers skipped
int BtnGetFuncID(unsigned int index);                // 131..167
const char* BtnGetPicStr(unsigned int index);        // "BMPP" resource name
int BtnGetPicID(unsigned int index);
const WCHAR* BtnGetTooltip(unsigned int index);
// The button's square in client pixels; writes nothing for an index above 36.
void BtnGetDimentions(unsigned int index, int* x, int* y, int* w, int* h);

// Places of the two check boxes and their pictures: a w x h thing centred in
// its 18 x 18 cell.
void BtnCbColorGetPos(int* x, int* y, int w, int h);
void BtnCbOpacityGetPos(int* x, int* y, int w, int h);
void BtnImgColorGetPos(int* x, int* y, int w, int h);
void BtnImgOpacityGetPos(int* x, int* y, int w, int h);

const WCHAR* BtnCbColorGetTooltip();    // "Affect the color of nodes"
const WCHAR* BtnCbOpacityGetTooltip();  // "Affect the opacity of nodes"
const char* BtnImgColorGetPicStr();     // "IMG_CB_COLOR"
const char* BtnImgOpacityGetPicStr();   // "IMG_CB_OPACITY"
int BtnImgColorGetPicID();              // 100
int BtnImgOpacityGetPicID();            // 101

const WCHAR* BtnsVersionGetTooltip();  // "Quiltrix\n0.41.4"
