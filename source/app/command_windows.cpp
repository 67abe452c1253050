#include "app/command_windows.h"

#include "app/main_window.h"
#include "platform/user/gdi.h"
#include "platform/user/program.h"
#include "results/results_window.h"
#include "userdict/new_word.h"

void OpenResultsWindow(HWND owner) {
    DialogBox(appInstance, "OUTPUT_DLG", owner, OUTPUTDLGPROC);
    // A window that could not be created has not taken the request for a view.
    viewMode = 0;
}

void OpenNewWordDialog(HWND owner) { DialogBox(appInstance, "NEW_WORD", owner, NEWWORDPROC); }
