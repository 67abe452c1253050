// The standard controls of the layer, as window classes every program can
// create: "STATIC", "BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR";
// and the clipboard the edit controls cut, copy and paste through.
//
// Controls draw themselves in the system fixed font, one character per cell:
// a push button as "[ OK ]" ("< OK >" when it is the default), a check box as
// "[X] text", an edit field and a list on the window colour, the mnemonic of a
// text underlined. Each sends its parent the notifications of its kind through
// WM_COMMAND (wParam the control id, lParam the control in the low word and
// the code in the high word) and asks the parent for colours with WM_CTLCOLOR.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

#include <string>

// Buttons: a click as the mouse or the keyboard gives it.
constexpr UINT BM_CLICK = WM_USER + 99;

// Owner-drawn list boxes and combo boxes.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    DWORD itemData;
};

// Scroll-bar controls (SB_CTL) also answer these.
constexpr UINT SBM_SETPOS = WM_USER + 0;
constexpr UINT SBM_GETPOS = WM_USER + 1;
constexpr UINT SBM_SETRANGE = WM_USER + 2;
constexpr UINT SBM_GETRANGE = WM_USER + 3;

// ---- Clipboard (text only) ----
constexpr UINT CF_TEXT = 1;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes a global block holding zero-terminated text; the clipboard owns it from then on.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A global block the clipboard keeps owning; 0 when empty.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// For tests and the layer itself: the clipboard's text.
std::string ClipboardText();
void SetClipboardText(const std::string& text);
