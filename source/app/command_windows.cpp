#include "app/command_windows.h"

#include "app/main_window.h"
#include "platform/gdi.h"
#include "platform/program.h"
#include "userdict/new_word.h"

// Placeholders until the subset dialog and the results window exist: the search starts without
// subsets, and the results window shows nothing.

int RunSubsetStep() { return 1; }

void OpenResultsWindow(HWND owner) {
    (void)owner;
    viewMode = 0;
    // As the results window leaves it once its work is done.
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void OpenNewWordDialog(HWND owner) { DialogBox(appInstance, "NEW_WORD", owner, NEWWORDPROC); }
