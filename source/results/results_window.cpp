// The search and results window OUTPUT_DLG (see results_window.h).
#include "results/results_window.h"

#include <cstdio>

#include "form/about.h"
#include "form/program_windows.h"
#include "engine/search_driver.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/ascii_dialog.h"
#include "results/list_source.h"
#include "results/results_file.h"
#include "results/save_view.h"
#include "vlistbox/virtual_list_box.h"
#include "results/program_search_host.h"

uint16_t searchRunning = 0;
uint16_t searchPaused = 0;
int32_t lastShownMatches = 0;
SearchTime pauseBegan = {0, 0};

namespace {

// The progress window from before this window opened, put back when its search completes.
HWND keptProgressWindow = 0;

// The six buttons that keep their distance from the window's bottom-right corner.
constexpr int MovingButtons[] = {IDCANCEL, IDC_OUTPUT_SAVE, IDC_OUTPUT_DELETE, IDC_OUTPUT_PAUSE,
                                 IDC_OUTPUT_SAVE_ASCII, IDC_OUTPUT_HELP};
constexpr int MovingButtonCount = static_cast<int>(sizeof MovingButtons / sizeof MovingButtons[0]);

// Layout metrics, in screen pixels, measured when the window opens.
struct LayoutMetrics {
    bool measured = false;
    int listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;  // list edges from the window's
    POINT buttonFromCorner[MovingButtonCount] = {};  // window corner minus button's top left
};
LayoutMetrics layout;

HWND List(HWND hwnd) { return GetDlgItem(hwnd, IDC_OUTPUT_LIST); }

void Enable(HWND hwnd, int id, bool on) { EnableWindow(GetDlgItem(hwnd, id), on ? TRUE : FALSE); }

void ShowNumber(HWND hwnd, int id, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetDlgItemText(hwnd, id, text);
}

void ShowCounters(HWND hwnd) {
    ShowNumber(hwnd, IDC_OUTPUT_WORDS_CHECKED, wordsChecked);
    ShowNumber(hwnd, IDC_OUTPUT_MATCHES_FOUND, matchCount);
}

// "Searching Found: %ld" or "Done Found: %ld" with matchCount in the main window's caption.
void MainCaption(const char* format) {
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<long>(matchCount));
    SetWindowText(mainWindow, text);
}

void FocusOnList(HWND hwnd) { PostMessage(hwnd, WM_NEXTDLGCTL, static_cast<WPARAM>(List(hwnd)), TRUE); }

void PostExit(HWND hwnd) { PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0); }

// "Delete FILE?" with Yes and No, No the default: answers whether the user chose Yes.
bool ConfirmDelete(HWND hwnd) {
    char question[256 + ResultsFileNameSize];
    std::snprintf(question, sizeof question, LoadText(IDS_DELETE_QUESTION), resultsFileName);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", LoadText(IDS_DELETE_CAPTION));
    return MessageBox(hwnd, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void SetPointer(bool busy) { SetCursor(LoadCursor(0, busy ? IDC_WAIT : IDC_ARROW)); }

bool ListIsVirtual(HWND hwnd) { return GetProp(List(hwnd), VirtualListBoxProperty) != 0; }

// The list box becomes a plain, empty list box again.
void RemoveResultsList(HWND hwnd) {
    HWND list = List(hwnd);
    if (!ListIsVirtual(hwnd)) return;
    DestroyVirtualListBox(list);
    SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    // Nothing to scroll in an empty list: the thumb the control left goes back to the top.
    SetScrollRange(list, SB_VERT, 0, 0, TRUE);
    SetScrollPos(list, SB_VERT, 0, TRUE);
}

// The list box is made virtual over the results file. A failure (its message has been shown)
// closes the window; a control whose source refused the file is taken off at once, so that
// no resize before the window has gone asks the source again (and shows the message again).
bool ShowResultsList(HWND hwnd) {
    if (CreateVirtualListBox(appInstance, hwnd, IDC_OUTPUT_LIST, ResultsListCallBack)) return true;
    RemoveResultsList(hwnd);
    PostExit(hwnd);
    return false;
}

void MeasureLayout(HWND hwnd) {
    RECT window, list;
    GetWindowRect(hwnd, &window);
    GetWindowRect(List(hwnd), &list);
    layout.listLeft = list.left - window.left;
    layout.listTop = list.top - window.top;
    layout.listRight = window.right - list.right;
    layout.listBottom = window.bottom - list.bottom;
    for (int i = 0; i < MovingButtonCount; ++i) {
        RECT button;
        GetWindowRect(GetDlgItem(hwnd, MovingButtons[i]), &button);
        layout.buttonFromCorner[i] = POINT{static_cast<int16_t>(window.right - button.left),
                                           static_cast<int16_t>(window.bottom - button.top)};
    }
    layout.measured = true;
}

// The list box's line height while it is virtual, else 0.
int ListLineHeight(HWND list) {
    HGLOBAL block = static_cast<HGLOBAL>(GetProp(list, VirtualListBoxProperty));
    if (block == 0) return 0;
    auto* state = static_cast<VirtualListBoxState*>(GlobalLock(block));
    if (state == nullptr) return 0;
    const int height = state->lineHeight;
    GlobalUnlock(block);
    return height;
}

void LayOut(HWND hwnd) {
    if (!layout.measured) return;
    HWND list = List(hwnd);
    RECT window, listRect, listClient;
    GetWindowRect(hwnd, &window);
    GetWindowRect(list, &listRect);
    GetClientRect(list, &listClient);
    const int windowWidth = window.right - window.left;
    const int windowHeight = window.bottom - window.top;
    int height = windowHeight - layout.listTop - layout.listBottom;
    // A list of whole lines: its frame (what its window has beyond its client area) plus as
    // many lines as fit into the rest. A window made smaller than the frame leaves a list of
    // no lines.
    const int frame = (listRect.bottom - listRect.top) - (listClient.bottom - listClient.top);
    const int lineHeight = ListLineHeight(list);
    if (lineHeight > 0 && height > frame) height = (height - frame) / lineHeight * lineHeight + frame;
    if (height < 0) height = 0;
    int width = windowWidth - layout.listLeft - layout.listRight;
    if (width < 0) width = 0;
    SetWindowPos(list, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);

    POINT corner{window.right, window.bottom};
    ScreenToClient(hwnd, &corner);
    for (int i = 0; i < MovingButtonCount; ++i) {
        SetWindowPos(GetDlgItem(hwnd, MovingButtons[i]), 0, corner.x - layout.buttonFromCorner[i].x,
                     corner.y - layout.buttonFromCorner[i].y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL OnInitDialog(HWND hwnd) {
    resultsWindow = hwnd;
    keptProgressWindow = progressWindow;
    progressWindow = hwnd;
    HMENU systemMenu = GetSystemMenu(hwnd, FALSE);
    AppendMenu(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(systemMenu, MF_STRING, IDM_ABOUT, "&About...");
    pauseState = 0;
    lastShownMatches = 0;
    searchPaused = 0;
    searchRunning = 0;
    MeasureLayout(hwnd);

    if (viewMode != 1) {
        SetTimer(hwnd, START_TIMER_ID, StartTimerPeriod, nullptr);
        return TRUE;
    }
    viewMode = 0;
    SetWindowText(hwnd, "View Search Results");
    dialogFileName[0] = '\0';
    if (!RunOpenDialog(mainWindow) || SetResultsFileName(dialogFileName) == nullptr) {
        PostExit(hwnd);
        return FALSE;
    }
    // When the list source refuses the file it has said why, and the window closes.
    if (!ShowResultsList(hwnd)) return FALSE;
    RestoreSearchFields(hwnd);
    Enable(hwnd, IDC_OUTPUT_DELETE, true);
    Enable(hwnd, IDC_OUTPUT_PAUSE, false);
    Enable(hwnd, IDC_OUTPUT_SAVE_ASCII, true);
    return FALSE;
}

BOOL OnStartWork(HWND hwnd) {
    // Only once, and never for a window that has already been closed.
    if (resultsWindow != hwnd || searchRunning || searchPaused) return TRUE;
    SetPointer(true);
    searchRunning = 1;
    const LetterPool pool = StartingPool();
    if (!CreateResultsFile()) {
        // The search never runs without a stream.
        searchRunning = 0;
        progressWindow = keptProgressWindow;
        SetPointer(false);
        MessageBeep(0);
        ShowMessage(hwnd, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP | MB_OK);
        PostExit(hwnd);
        return TRUE;
    }
    const int16_t code = SearchWords(hwnd, searchRequest.findPattern, pool, "", 0, 0, 0);
    CloseResultsFile();

    if (searchRunning == 0) {
        // Ended by Exit while running or paused: Exit left the deletion to us, now that the
        // driver has returned and no stream is open. The name was reset by Exit.
        DosRemove(resultsFileName);
        SetPointer(false);
        return FALSE;
    }

    searchRunning = 0;
    Enable(hwnd, IDC_OUTPUT_PAUSE, false);
    SetWindowText(hwnd, "Searching Completed");
    if (IsIconic(mainWindow))
        MainCaption("Done Found: %ld");
    else
        SetWindowText(mainWindow, MainWindowTitle);
    progressWindow = keptProgressWindow;
    SetPointer(false);
    // A search its results file stopped keeps the records the file holds: the header counts
    // exactly those, and the counters show them.
    const bool stopped = ResultsStopReason() != ResultsStopNone;
    const bool finished = stopped ? FinishResultsFile(hwnd) == 1 : true;
    ShowCounters(hwnd);
    FocusOnList(hwnd);
    if (stopped && finished) ResultsStopMessage(hwnd);
    // Nothing found because nothing could be searched: said so, not shown as an empty result.
    if (code != 3 && matchCount == 0 && !SearchHadDictionary())
        ShowMessage(hwnd, IDS_NOTHING_SEARCHED, IDS_OPEN_DICTIONARY_CAPTION, MB_ICONSTOP | MB_OK);
    if (matchCount != 0) {
        Enable(hwnd, IDC_OUTPUT_SAVE, true);
        Enable(hwnd, IDC_OUTPUT_SAVE_ASCII, true);
        if (!finished || (!stopped && !FinishResultsFile(hwnd)))
            PostExit(hwnd);
        else
            ShowResultsList(hwnd);
    } else if (!finished) {
        PostExit(hwnd);
    }
    return TRUE;
}

void OnProgress(HWND hwnd) {
    if (!IsIconic(hwnd)) {
        ShowNumber(hwnd, IDC_OUTPUT_WORDS_CHECKED, wordsChecked);
        if (matchCount > lastShownMatches) {
            lastShownMatches = matchCount;
            ShowNumber(hwnd, IDC_OUTPUT_MATCHES_FOUND, matchCount);
        }
    } else if (matchCount > lastShownMatches) {
        lastShownMatches = matchCount;
        MainCaption("Searching Found: %ld");
        ShowNumber(hwnd, IDC_OUTPUT_MATCHES_FOUND, matchCount);
    }
}

// Ends the window. A search still in progress (running, or suspended in a pause) deletes the
// temporary file itself once its driver has returned; otherwise it is deleted here.
void EndResultsWindow(HWND hwnd, bool searchInProgress) {
    resultsWindow = 0;
    EndDialog(hwnd, 1);
    SetResultsFileName("");
    if (!searchInProgress) {
        CloseResultsFile();
        DosRemove(resultsFileName);
    }
    progressWindow = 0;
    abortFlag = 1;
}

BOOL OnExit(HWND hwnd) {
    bool inProgress = searchPaused == 1;
    if (searchRunning == 1) {
        pauseBegan = GetSearchTime();
        if (ShowMessage(hwnd, IDS_END_SEARCH_QUESTION, IDS_EXITING_CAPTION, MB_ICONQUESTION | MB_YESNO) != IDYES) {
            CreditPausedTime(pauseBegan);
            return FALSE;
        }
        abortFlag = 1;
        searchRunning = 0;
        inProgress = true;
    }
    EndResultsWindow(hwnd, inProgress);
    return TRUE;
}

void CompletePause(HWND hwnd) {
    pauseBegan = GetSearchTime();
    SetDlgItemText(hwnd, IDC_OUTPUT_PAUSE, "&Resume");
    SetWindowText(hwnd, "Searching Paused");
    // The search stands between two writes while it is parked in its yield.
    CloseResultsFile();
    if (ResultsStopReason() != ResultsStopNone) {
        // The records gathered for the pause could not be written: the search ends here, as
        // it would at its next record, and completes with what the file holds.
        SetDlgItemText(hwnd, IDC_OUTPUT_PAUSE, "&Pause");
        SetWindowText(hwnd, "Searching");
        pauseState = 0;
        abortFlag = 1;
        return;
    }
    searchRunning = 0;
    searchPaused = 1;
    // The pointer follows searchRunning, as it does when the mouse moves.
    SetPointer(false);
    if (!FinishResultsFile(hwnd)) {
        // Records were lost or the file cannot be read back (FinishResultsFile has said so): a
        // search resumed on it would end with a header that counts records the file lacks.
        searchPaused = 0;
        EndResultsWindow(hwnd, true);
        return;
    }
    ShowCounters(hwnd);
    FocusOnList(hwnd);
    if (matchCount != 0) {
        ShowResultsList(hwnd);
        Enable(hwnd, IDC_OUTPUT_SAVE_ASCII, true);
        Enable(hwnd, IDC_OUTPUT_SAVE, true);
    }
}

void Resume(HWND hwnd) {
    RemoveResultsList(hwnd);
    searchRunning = 1;
    searchPaused = 0;
    SetPointer(true);
    SetDlgItemText(hwnd, IDC_OUTPUT_PAUSE, "&Pause");
    SetWindowText(hwnd, "Searching");
    Enable(hwnd, IDC_OUTPUT_SAVE, false);
    Enable(hwnd, IDC_OUTPUT_SAVE_ASCII, false);
    InvalidateRect(List(hwnd), nullptr, TRUE);
    if (!ResumeResultsFile()) {
        // Without its stream the search would count matches it cannot keep: it ends here.
        MessageBeep(0);
        ShowMessage(hwnd, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP | MB_OK);
        searchRunning = 0;
        searchPaused = 0;
        abortFlag = 1;
        EndResultsWindow(hwnd, true);
        return;
    }
    pauseState = 0;
    CreditPausedTime(pauseBegan);
}

void OnPause(HWND hwnd) {
    if (searchPaused == 1) {
        Resume(hwnd);
    } else if (pauseState == 0) {
        // Only a running search can be asked to pause; the yield that dispatched this command
        // sets pauseState to 2 as soon as it returns, so the command posted again finds the
        // search stopped.
        if (searchRunning != 1) return;
        pauseState = 1;
        PostMessage(hwnd, WM_COMMAND, IDC_OUTPUT_PAUSE, 0);
    } else if (pauseState == 2) {
        CompletePause(hwnd);
    }
}

BOOL OnCommand(HWND hwnd, WPARAM id) {
    switch (id) {
        case PROGRESS_COMMAND:
            OnProgress(hwnd);
            return FALSE;
        case IDC_OUTPUT_PAUSE:
            OnPause(hwnd);
            return FALSE;
        case IDOK:
        case IDCANCEL:
            return OnExit(hwnd);
        case IDC_OUTPUT_SAVE:
            SaveResults(hwnd);
            FocusOnList(hwnd);
            return FALSE;
        case IDC_OUTPUT_DELETE:
            // A saved file is gone for good: always asked first, No the default.
            if (ConfirmDelete(hwnd)) DeleteResultsFile(hwnd);
            else FocusOnList(hwnd);
            return FALSE;
        case IDC_OUTPUT_SAVE_ASCII:
            DialogBox(appInstance, "SAVE_ASCII_DLG", hwnd, ASCII_DLGPROC);
            FocusOnList(hwnd);
            return FALSE;
        case IDC_OUTPUT_HELP:
            WinHelp(hwnd, "kestrum.hlp", HELP_CONTEXT, ResultsHelpContext);
            FocusOnList(hwnd);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL OnSysCommand(HWND hwnd, WPARAM command) {
    if ((command & 0xFFF0) == SC_MINIMIZE) {
        // The main window goes down with this one; its restore makes this window modal again.
        EnableWindow(mainWindow, TRUE);
        SetFocus(mainWindow);
        PostMessage(mainWindow, WM_SYSCOMMAND, command, 0);
        if (searchRunning == 1) MainCaption("Searching Found: %ld");
    } else if (command == IDM_ABOUT) {
        DialogBox(appInstance, "ABOUT_DLG", hwnd, ABOUTPROC);
    }
    return FALSE;
}

}  // namespace

int DeleteResultsFile(HWND hwnd) {
    if (RemoveResultsFile()) {
        PostExit(hwnd);
        return 1;
    }
    ShowMessage(hwnd, IDS_UNABLE_TO_DELETE, IDS_DELETE_ERROR_CAPTION, MB_ICONSTOP);
    // The list goes on reading the file it still shows.
    if (!ReopenResultsFile()) ShowMessage(hwnd, IDS_UNABLE_TO_RELOAD, IDS_DELETE_ERROR_CAPTION, MB_ICONSTOP);
    return 0;
}

void CreditPausedTime(const SearchTime& began) {
    const int64_t paused = ElapsedMilliseconds(began, GetSearchTime());
    if (paused <= 0) return;
    const int64_t start = static_cast<int64_t>(searchStartTime.seconds) * 1000 + searchStartTime.milliseconds + paused;
    searchStartTime.seconds = static_cast<int32_t>(start / 1000);
    searchStartTime.milliseconds = static_cast<int32_t>(start % 1000);
}

BOOL OUTPUTDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(hwnd);
        case WM_TIMER:
            // Until the window is on the screen the timer keeps firing.
            if (wParam == START_TIMER_ID && IsWindowVisible(hwnd)) {
                KillTimer(hwnd, START_TIMER_ID);
                PostMessage(hwnd, START_WORK_MESSAGE, 0, 0);
            }
            return FALSE;
        case START_WORK_MESSAGE:
            return OnStartWork(hwnd);
        case WM_COMMAND:
            return OnCommand(hwnd, wParam);
        case WM_SYSCOMMAND:
            return OnSysCommand(hwnd, wParam);
        case WM_MOUSEMOVE:
            SetPointer(searchRunning == 1);
            return FALSE;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) LayOut(hwnd);
            return FALSE;
        case WM_DESTROY:
            KillTimer(hwnd, START_TIMER_ID);
            // Destroyed without Exit (with the main window, as the program ends): the same way
            // out, without the question. A search in progress stops at its next yield and
            // deletes the temporary file once its stream is closed.
            if (resultsWindow == hwnd) {
                const bool inProgress = searchRunning == 1 || searchPaused == 1;
                searchRunning = 0;
                resultsWindow = 0;
                SetResultsFileName("");
                if (!inProgress) {
                    CloseResultsFile();
                    DosRemove(resultsFileName);
                }
                progressWindow = 0;
                abortFlag = 1;
            }
            layout.measured = false;
            return FALSE;
        default:
            return FALSE;
    }
}
