// Character filters of the edit fields. Each is a replacement window procedure installed over
// an edit control: it looks at every typed character before the control does, and passes it on
// (perhaps converted) to the procedure the control had before, or refuses it with the standard
// beep. Only typed characters are filtered; text that arrives another way (a paste, WM_SETTEXT)
// is not, and validation works on whatever the field holds. Undo requests are refused in every
// filtered field.
//
//   EDITPROC    FIND                    to lower case, '/' to '?'; backspace, blank, ! * ?,
//                                       digits and letters pass
//   EDITPROC2   FROM, INCLUDE, EXCLUDE  to lower case except in FROM; backspace and letters pass
//   LOWERALPHA  Add New Word            no conversion; backspace and letters pass
#pragma once

#include "platform/windows.h"

// The procedures the filters pass accepted messages to. The main window fills the first two
// when it installs its filters: EDITPROC uses the FIND edit part's, EDITPROC2 the FROM edit
// part's (all four edit parts have the same standard procedure, so it serves INCLUDE and
// EXCLUDE too). The Add New Word dialog fills the third when it installs LOWERALPHA.
extern FARPROC findEditProc;
extern FARPROC fromEditProc;
extern FARPROC newWordEditProc;
// The FROM field's edit part: EDITPROC2 keeps the case of what is typed while it has the focus.
extern HWND fromEditWindow;

LRESULT EDITPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EDITPROC2(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LOWERALPHA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
