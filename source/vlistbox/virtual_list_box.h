// The virtual list box: an ordinary list box of a dialog turned into a window onto a data
// source of any length. It never adds items to the list box. It keeps only the visible rows in
// memory and asks its data source, a VLBCallBack, for each line it needs, one request at a time.
//
// Lines are numbered from 0 with 32-bit signed numbers; -1 marks a row that shows no line. Each
// line is a string in the system fixed font, cut or padded with blanks to the visible columns.
//
// The state of a control is one moveable global block, VirtualListBoxState, stored under the
// list box's window property "VLB" and locked only while one message is handled. Other parts of
// the program may read it through the property (locks nest, so a data source may do so while it
// answers a request).
#pragma once

#include <cstdint>

#include "platform/windows.h"

// The data source. `line` points at a line number or is null; the source may write a corrected
// line number back through it. `buffer` is the shared line buffer (or null): the source writes
// one zero-terminated line of at most 259 characters into it.
using VLBCallBack = LONG (*)(WORD listBoxId, WORD request, LONG* line, LPSTR buffer);

// Requests to the data source.
constexpr WORD VLBCB_INIT = 1;            // at creation (0 = failure) and on every resize
constexpr WORD VLBCB_TERM = 2;            // on destroy, before the buffers are freed
constexpr WORD VLBCB_ACTIVATE = 3;        // focus gained; before each fill at creation and resize
constexpr WORD VLBCB_DEACTIVATE = 4;      // focus lost; after each fill at creation and resize
constexpr WORD VLBCB_GETCOUNT = 5;        // number of lines
constexpr WORD VLBCB_GETWIDTH = 6;        // horizontal extent (only with WS_HSCROLL)
constexpr WORD VLBCB_GETTEXT = 7;         // a selected line, whole, from its first column
constexpr WORD VLBCB_GETLINE = 8;         // first row of a refresh at the same top line
constexpr WORD VLBCB_GETTOPLINE = 9;      // first row after the view moved to a new top line
constexpr WORD VLBCB_GETNEXT = 13;        // the line after *line (0 = there is none)
constexpr WORD VLBCB_GETPREV = 14;        // the line before *line (0 = there is none)
constexpr WORD VLBCB_HSETPOS = 15;        // horizontal thumb released at *line
constexpr WORD VLBCB_HLINELEFT = 16;      // the results of 15 to 19: the new horizontal position
constexpr WORD VLBCB_HLINERIGHT = 17;
constexpr WORD VLBCB_HPAGELEFT = 18;
constexpr WORD VLBCB_HPAGERIGHT = 19;
constexpr WORD VLBCB_GETITEMSPERLINE = 20;  // on resize, before and after VLBCB_INIT

// Messages the control answers besides the standard ones.
constexpr UINT VLB_GETCOUNT = WM_USER + 1;      // lineCount
constexpr UINT VLB_GETSELCOUNT = WM_USER + 2;   // selCount
constexpr UINT VLB_GETCHARWIDTH = WM_USER + 3;  // charWidth
constexpr UINT VLB_GETSELTEXT = WM_USER + 4;    // the line buffer with the selected line (entry
                                                // wParam of selLines with LBS_MULTIPLESEL)
constexpr UINT VLB_GETSEL = WM_USER + 5;        // selectedLine, or the handle of selLines
constexpr UINT VLB_SETVIEW = WM_USER + 8;       // wParam 1: line lParam at the top; 0: refresh

// The window property that holds the state handle.
inline constexpr const char* VirtualListBoxProperty = "VLB";

// Size of the shared line buffer handed to the source with every text request.
constexpr int VLBLineBufferSize = 260;
// The widest row and the most rows a control keeps (its rows and columns are 8-bit counts).
constexpr int VLBMaxColumns = 255;
constexpr int VLBMaxRows = 255;

// The state of one control, in global memory. Buffers are moveable global blocks that belong to
// it: rowText holds rows x (columns + 1) characters (each row cut and padded to `columns`, then
// zero-terminated), rowLines the line shown by each row (-1 for none), selLines (only with
// LBS_MULTIPLESEL) the selected lines.
struct VirtualListBoxState {
    uint16_t id;            // dialog control id of the list box
    uint16_t multiSelect;   // nonzero with LBS_MULTIPLESEL
    RECT clientRect;        // client rectangle of the list box
    uint16_t charWidth;     // average character width of the system fixed font
    uint16_t lineHeight;    // tmHeight + tmExternalLeading of the system fixed font
    uint8_t rows;           // visible rows, at least 1
    uint8_t columns;        // visible character columns, at least 1
    int32_t caretLine;      // line at the keyboard position
    int32_t lineCount;      // lines in the source
    int32_t hExtent;        // horizontal extent given by the source (with WS_HSCROLL)
    int32_t topLine;        // line shown in the first row
    int32_t selCount;       // number of selected lines
    int32_t selCapacity;    // entries in selLines
    VLBCallBack callback;   // the data source
    HGLOBAL rowText;
    HGLOBAL rowLines;
    HGLOBAL selLines;
    int32_t selectedLine;   // the selected line without LBS_MULTIPLESEL
};

// Shared by every virtual list box of the process:
// the list box's own window procedure, as it was when the control last subclassed a list box.
// An owner that wants its plain list box back calls DestroyVirtualListBox and then puts this
// back with SetWindowLong(listBox, GWL_WNDPROC, savedListBoxProc).
extern FARPROC savedListBoxProc;
// The maximum of the vertical scroll range, set at creation and after each resize; every thumb
// conversion uses it.
extern int thumbRangeMax;
// The line buffer handed to the source; valid until the next request.
extern char vlbLineBuffer[VLBLineBufferSize];

// Turns list box `listBoxId` of `dialog` into a virtual list box fed by `callback`. Returns 1 if
// the control was created; 0 after a message ("Invalid VLBCallBack", "Invalid List Box Id"), after
// LBN_ERRSPACE to the dialog when global memory ran out (nothing is left allocated then), or when
// the source answered VLBCB_INIT with 0 (the list box then stays subclassed with its state, and
// its WM_DESTROY tears the control down).
WORD CreateVirtualListBox(HINSTANCE instance, HWND dialog, int listBoxId, VLBCallBack callback);

// Sends VLBCB_TERM and frees the state and its buffers, and removes the property. It does not
// put the list box's own window procedure back. Does nothing for a list box without the property.
void DestroyVirtualListBox(HWND listBox);

// The control's window procedure (installed over the list box by CreateVirtualListBox).
LRESULT VirtualListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
