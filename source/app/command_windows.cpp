#include "app/command_windows.h"

#include "app/main_window.h"
#include "platform/gdi.h"
#include "platform/program.h"
#include "userdict/new_word.h"

// Placeholder until the results window exists: it shows nothing.

void OpenResultsWindow(HWND owner) {
    (void)owner;
    viewMode = 0;
    // As the results window leaves it once its work is done.
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void OpenNewWordDialog(HWND owner) { DialogBox(appInstance, "NEW_WORD", owner, NEWWORDPROC); }
