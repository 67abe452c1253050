// The Analysing Dictionaries dialog (see subset_dialog.h).
#include "app/subset_dialog.h"

#include <cctype>
#include <cstdio>

#include "app/main_window.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "platform/windows.h"
#include "results/program_search_host.h"

uint16_t subsetCancelled = 0;

namespace {

int32_t shownMatches = 0;
HWND keptProgressWindow = 0;

void ShowCount(HWND dialog, int id, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetDlgItemText(dialog, id, text);
}

void OnStartWork(HWND dialog) {
    SetCursor(LoadCursor(0, IDC_WAIT));
    // A Cancel pressed before the build began ends the dialog without building: the first
    // reader of a build clears abortFlag, so the build itself would not see it.
    const int outcome = subsetCancelled ? SubsetsStopped : BuildSubsets(searchRequest.fromLetters);
    progressWindow = keptProgressWindow;
    SetCursor(LoadCursor(0, IDC_ARROW));
    EndDialog(dialog, outcome == SubsetsReady && subsetCancelled == 0 ? 1 : 0);
}

}  // namespace

int RunSubsetStep() {
    subsetsBuilt = 0;
    readerBufferSize = OneWordReaderBufferSize;
    if (searchRequest.multiWord == 0) return 1;
    readerBufferSize = MultiWordReaderBufferSize;
    // A multi-word search has no unlimited letters.
    for (char& c : searchRequest.fromLetters) {
        if (c == '\0') break;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (searchRequest.fromLetters[0] == '\0') return 1;
    // Only a dialog that ended with 1 has every subset ready; one that could not be shown (-1)
    // built nothing, and the search must not read subsets that are not there.
    if (DialogBox(appInstance, "SUBSETDLG", mainWindow, BUILDSUBSETDLG) != 1) return 0;
    subsetsBuilt = 1;
    return 1;
}

BOOL BUILDSUBSETDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            keptProgressWindow = progressWindow;
            progressWindow = dialog;
            shownMatches = 0;
            wordsChecked = 0;
            matchCount = 0;
            subsetCancelled = 0;
            SetTimer(dialog, SUBSET_TIMER_ID, SubsetTimerPeriod, nullptr);
            return TRUE;
        case WM_TIMER:
            // Until the dialog is on the screen the timer keeps firing.
            if (wParam == SUBSET_TIMER_ID && IsWindowVisible(dialog)) {
                KillTimer(dialog, SUBSET_TIMER_ID);
                PostMessage(dialog, START_WORK_MESSAGE, 0, 0);
            }
            return FALSE;
        case START_WORK_MESSAGE:
            OnStartWork(dialog);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) {
                subsetCancelled = 1;
                abortFlag = 1;
                return TRUE;
            }
            if (wParam == PROGRESS_COMMAND) {
                ShowCount(dialog, IDC_SUBSET_WORDS_CHECKED, wordsChecked);
                if (matchCount > shownMatches) {
                    shownMatches = matchCount;
                    ShowCount(dialog, IDC_SUBSET_MATCHES_FOUND, matchCount);
                }
                return TRUE;
            }
            return FALSE;
        case WM_MOUSEMOVE:
            SetCursor(LoadCursor(0, IDC_WAIT));
            return FALSE;
        case WM_DESTROY:
            KillTimer(dialog, SUBSET_TIMER_ID);
            return FALSE;
        default:
            return FALSE;
    }
}
