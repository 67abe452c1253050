// Menus: the system menu of a window (and popup menus built the same way).
//
// The system menu holds Restore, Move, Size, Minimize, Maximize, a separator
// and Close; a program may append items of its own (their WM_SYSCOMMAND ids
// reach its window procedure). It opens with Alt+Space or a click on the "[-]"
// box of the caption, and is worked with the arrow keys, Enter, Escape, the
// underlined letters or the mouse. Items that do not apply to the window's
// state (Restore of a normal window, Size of a fixed one...) are greyed.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

#include <string>

HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Shows the menu at (x, y) on the screen and runs it modally; the chosen
// item's id goes to `owner` as WM_COMMAND. Answers TRUE if an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// The open menu's window while a menu runs (0 otherwise), for tests.
HWND OpenMenuWindow();
