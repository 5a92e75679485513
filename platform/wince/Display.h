#pragma once
// What the program asks about the screen: the resolution of a window's device context and the
// system colours. The device answered from its display driver. Here the values are the platform's
// own, which the window layer sets from the screen it shows its windows on
// (qel::SetScreenPixelsPerInch, SetSysColors); until it does, the screen has 96 dots per inch and
// captions are grey.
//
// One screen for the whole process: every window's device context reports the same resolution.
// The values may be set and read from any thread.

#include "wince/WinCETypes.h"

// The same declarations as the window layer's (a redeclaration of the same alias is allowed).
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
using COLORREF = DWORD;  // 0x00BBGGRR

// GetDeviceCaps indexes.
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// GetSysColor indexes. The device expects them combined with SYS_COLOR_INDEX_FLAG; the plain
// index is accepted too.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define SYS_COLOR_INDEX_FLAG 0x40000000

// The device context of a window (null: the screen's). Never null; release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// LOGPIXELSX / LOGPIXELSY of the screen; 0 for a null context or any other index.
int GetDeviceCaps(HDC dc, int index);

// The colour of a display element; 0 (black) for an index the platform does not know.
COLORREF GetSysColor(int index);
// Sets `count` colours; FALSE with ERROR_INVALID_PARAMETER (and nothing changed) when an index
// is unknown or the arrays are missing.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);

namespace qel {

// The resolution every device context reports from now on (values below 1 are ignored).
void SetScreenPixelsPerInch(int horizontal, int vertical);

}  // namespace qel
