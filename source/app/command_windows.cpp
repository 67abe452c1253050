#include "app/command_windows.h"

#include "app/main_window.h"
#include "platform/gdi.h"

// Placeholders until the subset dialog, the results window and the Add New Word dialog exist:
// the search starts without subsets, and the windows show nothing.

int RunSubsetStep() { return 1; }

void OpenResultsWindow(HWND owner) {
    (void)owner;
    viewMode = 0;
    // As the results window leaves it once its work is done.
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void OpenNewWordDialog(HWND owner) { (void)owner; }
