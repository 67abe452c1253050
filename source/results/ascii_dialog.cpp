// The Save as ASCII dialog (see ascii_dialog.h).
#include "results/ascii_dialog.h"

#include <cstdio>

#include "form/program_windows.h"
#include "engine/search_state.h"
#include "platform/windows.h"
#include "results/export.h"
#include "results/save_view.h"
#include "results/program_search_host.h"

namespace {

// Runs an export inside a modal dialog, one message at a time. Initialisation resets the shared
// state and asks for a file name, a timer waits for the window to show, and a posted message then
// does the whole export before closing the dialog. Cancel and progress commands reach the same
// procedure and communicate through exportCancelled and exportedCount.
void ShowSavedCount(HWND dialog) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(exportedCount));
    SetDlgItemText(dialog, IDC_WORDS_SAVED, text);
}

}  // namespace

int ExportResultsAsText(HWND dialog) {
    return ExportResultsToFile(dialog, dialogFileName, ExportPumpMessages) == ExportDone ? 1 : 0;
}

BOOL ASCII_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            exportCancelled = 0;
            exportedCount = 0;
            dialogFileName[0] = '\0';
            // Without a chosen name the dialog closes with 1, the same result as an uncancelled
            // export.
            if (RunSaveDialog(dialog, "asc", "Save Results as ASCII File", 2) == 1)
                SetTimer(dialog, EXPORT_TIMER_ID, ExportTimerPeriod, nullptr);
            else
                EndDialog(dialog, 1);
            return TRUE;
        case WM_TIMER:
            // While the dialog is still hidden the timer keeps running, so this test repeats every
            // 150 ms.
            if (wParam == EXPORT_TIMER_ID && IsWindowVisible(dialog)) {
                PostMessage(dialog, START_WORK_MESSAGE, 0, 0);
                KillTimer(dialog, EXPORT_TIMER_ID);
            }
            return FALSE;
        case START_WORK_MESSAGE:
            SetCursor(LoadCursor(0, IDC_WAIT));
            ExportResultsAsText(dialog);
            SetCursor(LoadCursor(0, IDC_ARROW));
            // The result depends on the cancel flag alone; the value returned by
            // ExportResultsAsText is not used.
            EndDialog(dialog, exportCancelled == 0 ? 1 : 0);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) {
                // Only sets the flag; the dialog is closed by the START_WORK_MESSAGE case once the
                // export returns.
                exportCancelled = 1;
                return TRUE;
            }
            if (wParam == EXPORT_PROGRESS_COMMAND) ShowSavedCount(dialog);
            return FALSE;
        case WM_MOUSEMOVE:
            SetCursor(LoadCursor(0, IDC_WAIT));
            return FALSE;
        default:
            return FALSE;
    }
}
