// The dialog manager: dialogs from the templates of a resource script, their
// keyboard interface, and the calls a dialog procedure makes on its controls.
//
// A dialog is a window of the class "DIALOG" whose window procedure calls the
// dialog procedure first and gives what it answers with 0 the standard
// handling: WM_NEXTDLGCTL, the default push button (DM_GETDEFID/DM_SETDEFID),
// WM_CLOSE as the Cancel command, keeping the focus across activation.
// The controls are created in template order, which is also the tab order.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

struct DialogTemplate;

// Modeless: answers the dialog, or 0 when the template is unknown or a control
// cannot be created. The dialog is shown if its template says WS_VISIBLE.
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// From a template held by the caller.
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param);

// Modal: disables the owner, runs its own message loop (each message goes to
// the WH_MSGFILTER hooks with MSGF_DIALOGBOX first, then IsDialogMessage) and
// answers the value given to EndDialog once the message being handled returns;
// -1 when the dialog cannot be created. A WM_QUIT met in the loop ends it and
// is posted again for the outer loop.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                           LPARAM param);
// Ends a modal dialog (hidden at once; destroyed when its loop ends) or hides a modeless one.
BOOL EndDialog(HWND dialog, int result);

// The keyboard interface: Tab and Shift+Tab over tab stops, arrows within a
// group, Enter for the default button, Escape for the Cancel button (id 2),
// mnemonics with '&' (Alt+letter, or the letter alone where the focus control
// takes no characters). Answers TRUE when the message was for the dialog; it
// has then been handled (and dispatched when it needed no special handling).
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// One turn of the loop that a long piece of work (a search's yield, an export) runs instead of
// the main loop: takes the next waiting message, if any, and handles it as a modeless dialog's
// loop does (through IsDialogMessage when `dialog` is a window, else translated and
// dispatched). A WM_QUIT is put back for the main loop and not handled.
enum PumpResult : int { PumpedNothing = 0, PumpedMessage = 1, PumpedQuit = 2 };
int PumpWaitingMessage(HWND dialog);

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// The dialog procedure of a dialog window (nullptr for other windows).
DLGPROC GetDialogProc(HWND dialog);
// Whether the window is a dialog that EndDialog has ended.
bool DialogHasEnded(HWND dialog);
