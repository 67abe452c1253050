// The Add New Word dialog NEW_WORD (see new_word.h).
#include "userdict/new_word.h"

#include "form/filters.h"
#include "engine/search_state.h"
#include "platform/user/commdlg.h"
#include "platform/user/program.h"
#include "platform/windows.h"

namespace {

// The procedure instance of LOWERALPHA while the dialog is open.
FARPROC lowerAlphaInstance = 0;

// Set while an update runs. Its scans hand control to the message loop, where another press
// of Add Word could start a second update over the same files; that press is refused, so that
// each update runs to its end before the next begins.
bool updateRunning = false;

// Room for more than the edit's limit: a text put into the field by other means than typing
// is read whole and refused whole, never cut to a shorter word.
constexpr int NewWordTextSize = 64;

void FocusOnEdit(HWND dialog) {
    PostMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dialog, IDC_NEW_WORD_EDIT)),
                TRUE);
}

}  // namespace

BOOL NEWWORDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            HWND edit = GetDlgItem(dialog, IDC_NEW_WORD_EDIT);
            lowerAlphaInstance = MakeProcInstance(LOWERALPHA, appInstance);
            newWordEditProc = SetWindowLong(edit, GWL_WNDPROC, lowerAlphaInstance);
            SendMessage(edit, EM_LIMITTEXT, MaxWordLength, 0);
            return TRUE;
        }
        case WM_COMMAND:
            switch (wParam) {
                case IDC_ADD_WORD: {
                    if (updateRunning) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    char text[NewWordTextSize] = {};
                    GetDlgItemText(dialog, IDC_NEW_WORD_EDIT, text, sizeof text);
                    updateRunning = text[0] != '\0';
                    const bool added = updateRunning && AddNewWord(text, dialog) == ADDWORD_OK;
                    updateRunning = false;
                    if (added && IsWindow(dialog)) {
                        SendDlgItemMessage(dialog, IDC_NEW_WORD_EDIT, EM_SETSEL, 0,
                                           MAKELPARAM(0, 0xFFFF));
                        SendDlgItemMessage(dialog, IDC_NEW_WORD_EDIT, WM_CLEAR, 0, 0);
                    }
                    FocusOnEdit(dialog);
                    return TRUE;
                }
                case IDC_NEW_WORD_HELP:
                    WinHelp(dialog, "kestrum.hlp", HELP_CONTEXT, NewWordHelpContext);
                    FocusOnEdit(dialog);
                    return TRUE;
                case IDCANCEL:
                    SetWindowLong(GetDlgItem(dialog, IDC_NEW_WORD_EDIT), GWL_WNDPROC, newWordEditProc);
                    FreeProcInstance(lowerAlphaInstance);
                    lowerAlphaInstance = 0;
                    EndDialog(dialog, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
