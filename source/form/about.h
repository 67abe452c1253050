// The About box: the modal dialog ABOUT_DLG with the procedure ABOUTPROC. It shows the program's
// title in large bold type and the author and contact lines below it, in red on the dialog's
// background, drawn afresh at every paint. OK (or Enter) closes it; Escape does nothing.
#pragma once

#include "platform/windows.h"

// The two fonts, made for each painting and deleted before it ends.
constexpr int AboutTitleHeight = 30;
constexpr int AboutTitleWeight = 800;
constexpr int AboutBodyHeight = 18;
inline constexpr const char* AboutFontFace = "MS Sans Serif";
// The body lines are drawn this far in from the left and right edges.
constexpr int AboutBodyMargin = 5;

BOOL ABOUTPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
