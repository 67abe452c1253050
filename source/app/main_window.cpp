/*
 * Runs the main dialog: MAINDIALOG receives each message and hands it to a handler for set-up,
 * commands, the system menu or the restore timer. Edits in FIND refresh searchRequest.findText,
 * which decides through UpdateFieldStates which other controls are enabled. A search then goes in
 * a fixed order: histories, rereading of the fields, validation, subset step, results window. The
 * window handles and saved edit procedures filled in by OnInitDialog are shared by the rest, so
 * nothing else may run before it.
 */
#include "app/main_window.h"

#include <cstring>

#include "form/about.h"
#include "app/command_windows.h"
#include "form/filters.h"
#include "app/startup.h"
#include "form/validation.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/user/dialogs.h"
#include "platform/user/gdi.h"
#include "platform/user/menus.h"
#include "resources/string_ids.h"

// These arrays are indexed by Field. A zero in savedEditProcs means that the edit field was not
// subclassed, and OnExit then leaves it alone.
HWND comboBoxes[4] = {0, 0, 0, 0};
HWND comboEdits[4] = {0, 0, 0, 0};
FARPROC savedEditProcs[4] = {0, 0, 0, 0};

namespace {

// The order must match the control ids: OnInitDialog finds each box as IDC_FIND + i, and
// UpdateHistories walks the ids from IDC_FIND to IDC_EXCLUDE.
enum Field { Find = 0, From = 1, Include = 2, Exclude = 3 };

HWND suppressCheckBox = 0;
HWND useAllCheckBox = 0;

// Puts the focus on FIND once the current message is done.
void FocusFind(HWND hwnd) {
    // TRUE says that the wParam is the handle of the control to focus, not a direction to move in.
    PostMessage(hwnd, WM_NEXTDLGCTL, comboBoxes[Find], TRUE);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Stops at the end of `a` or at the first difference, so neither string is read past its end. For
// "Cat" and "cats" the loop ends with `a` finished and `b` at 's', which makes them unequal.
bool EqualIgnoringCase(const char* a, const char* b) {
    while (*a != '\0' && LowerAscii(*a) == LowerAscii(*b)) {
        ++a;
        ++b;
    }
    return *a == '\0' && *b == '\0';
}

// The index of the history entry equal to `text` without regard to case, or -1.
int FindHistoryEntry(HWND combo, const char* text) {
    int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // A negative length is the list's error result. 255 is the longest entry that fits the
        // buffer with its terminator; longer ones are passed over.
        if (length < 0 || length > 255) continue;
        char entry[256];
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        entry[length] = '\0';
        if (EqualIgnoringCase(entry, text)) return i;
    }
    return -1;
}

// Leaves an empty string when the control is empty or cannot be read, so callers never see old
// buffer contents.
void ReadText(HWND hwnd, int id, char* buffer, int size) {
    if (GetDlgItemText(hwnd, id, buffer, size) == 0) buffer[0] = '\0';
}

// findText from the FIND list's selected entry. When the list closes with no entry selected,
// the field still shows what was typed, so that text is taken: an empty findText would leave
// the field states and multiWord saying one word while FIND holds several. The entry is read
// into a buffer of its own size, so an entry longer than findText cannot overrun it.
void ReadFindSelection() {
    HWND combo = comboBoxes[Find];
    LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
    searchRequest.findText[0] = '\0';
    if (index < 0) {
        ReadText(mainWindow, IDC_FIND, searchRequest.findText, FindTextSize);
        return;
    }
    LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // findText was emptied above, so returning here means an empty FIND.
    if (length <= 0 || length > 255) return;
    char entry[256];
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry));
    entry[length] = '\0';
    std::strncpy(searchRequest.findText, entry, FindTextSize - 1);
    searchRequest.findText[FindTextSize - 1] = '\0';
}

// Compares exact characters, so case matters. "abc" and "xcz" overlap at 'c'; an empty string on
// either side never overlaps.
bool Overlap(const char* include, const char* exclude) {
    for (const char* p = include; *p != '\0'; ++p) {
        if (std::strchr(exclude, *p) != nullptr) return true;
    }
    return false;
}

void OnInitDialog(HWND hwnd) {
    mainWindow = hwnd;

    HMENU systemMenu = GetSystemMenu(hwnd, FALSE);
    AppendMenu(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(systemMenu, MF_STRING, IDM_ABOUT, "&About...");

    HICON icon = LoadIcon(appInstance, "KESTRUM_ICO");
    if (icon != 0) SetClassWord(hwnd, GCW_HICON, icon);
    SetClassWord(hwnd, GCW_HCURSOR, 0);

    BuildCatalogue();
    dialogFileName[0] = '\0';

    for (int i = 0; i < 4; ++i) comboBoxes[i] = GetDlgItem(hwnd, IDC_FIND + i);
    suppressCheckBox = GetDlgItem(hwnd, IDC_SUPPRESS_PERMUTATIONS);
    useAllCheckBox = GetDlgItem(hwnd, IDC_USE_ALL_FROM);

    SendMessage(comboBoxes[Find], CB_LIMITTEXT, FindLimit, 0);
    SendMessage(comboBoxes[From], CB_LIMITTEXT, FromLimit, 0);
    SendMessage(comboBoxes[Include], CB_LIMITTEXT, IncludeLimit, 0);
    SendMessage(comboBoxes[Exclude], CB_LIMITTEXT, ExcludeLimit, 0);

    CheckDlgButton(hwnd, IDC_SUPPRESS_PERMUTATIONS, 0);
    CheckDlgButton(hwnd, IDC_USE_ALL_FROM, 1);
    SetDlgItemText(hwnd, IDC_FIND, "*");

    for (int i = 0; i < 4; ++i) {
        POINT inside{1, 1};
        // The edit field is a child of the combo box and covers its top left corner. With no child
        // at that point the call gives back the combo box itself, hence both tests before
        // subclassing.
        HWND edit = ChildWindowFromPoint(comboBoxes[i], inside);
        comboEdits[i] = edit;
        savedEditProcs[i] = 0;
        if (edit == 0 || edit == comboBoxes[i]) continue;
        FARPROC filter = (i == Find) ? MakeProcInstance(EDITPROC, appInstance)
                                     : MakeProcInstance(EDITPROC2, appInstance);
        // SetWindowLong returns the procedure it replaces, which OnExit needs to put back.
        savedEditProcs[i] = SetWindowLong(edit, GWL_WNDPROC, filter);
    }
    findEditProc = savedEditProcs[Find];
    fromEditProc = savedEditProcs[From];
    fromEditWindow = comboEdits[From];

    FocusFind(hwnd);
}

BOOL OnFindCommand(WORD notification) {
    // While the selection is changing the edit field may still show the old text, so the text
    // comes from the list entry. For typing, the edit field itself is current.
    if (notification == CBN_SELCHANGE || notification == CBN_CLOSEUP) {
        ReadFindSelection();
        UpdateFieldStates();
    } else if (notification == CBN_EDITCHANGE) {
        ReadText(mainWindow, IDC_FIND, searchRequest.findText, FindTextSize);
        UpdateFieldStates();
    }
    return TRUE;
}

// Only warns about a shared letter: the typed text stays as it is, and OnSearch rereads both
// fields later.
BOOL OnIncludeExcludeCommand(HWND hwnd, WORD notification) {
    if (notification != CBN_EDITUPDATE) return TRUE;
    ReadText(hwnd, IDC_INCLUDE, searchRequest.includeLetters, IncludeLettersSize);
    ReadText(hwnd, IDC_EXCLUDE, searchRequest.excludeLetters, ExcludeLettersSize);
    if (Overlap(searchRequest.includeLetters, searchRequest.excludeLetters)) {
        MessageBeep(0);
        ShowMessage(hwnd, IDS_INCLUDE_EXCLUDE_TYPED, IDS_INPUT_ERROR_CAPTION, MB_ICONSTOP | MB_OK);
    }
    return TRUE;
}

// Histories are updated before validation, so a rejected search is remembered too. A failed
// validation or subset step returns before the results window opens.
BOOL OnSearch(HWND hwnd) {
    UpdateHistories(hwnd);
    ReadSearchFields();
    if (!ValidateSearch(hwnd)) return TRUE;
    SetCursor(LoadCursor(0, IDC_WAIT));
    if (!RunSubsetStep()) return TRUE;
    OpenResultsWindow(hwnd);
    FocusFind(hwnd);
    return TRUE;
}

// The original edit procedures go back while the edit fields still exist, so this must precede
// DestroyWindow. That call in turn brings WM_DESTROY to MAINDIALOG, which ends the program's
// message loop.
BOOL OnExit(HWND hwnd) {
    UnregisterCtl3dOnce();
    for (int i = 0; i < 4; ++i) {
        if (comboEdits[i] != 0 && savedEditProcs[i] != 0 && IsWindow(comboEdits[i])) {
            SetWindowLong(comboEdits[i], GWL_WNDPROC, savedEditProcs[i]);
        }
    }
    DeleteSubsetFiles();
    DestroyWindow(hwnd);
    return TRUE;
}

BOOL OnCommand(HWND hwnd, WPARAM id, LPARAM lParam) {
    WORD notification = HIWORD(lParam);
    switch (id) {
    case IDC_FIND:
        return OnFindCommand(notification);
    case IDC_INCLUDE:
    case IDC_EXCLUDE:
        return OnIncludeExcludeCommand(hwnd, notification);
    case IDOK:
        return OnSearch(hwnd);
    case IDC_CLEAR_ALL:
        ClearAllFields(hwnd);
        return TRUE;
    case IDC_VIEW:
        // Must be set before the window opens, since it selects viewing over searching;
        // OpenResultsWindow clears it again on return.
        viewMode = 1;
        OpenResultsWindow(hwnd);
        FocusFind(hwnd);
        return TRUE;
    case IDC_NEW_WORD:
        if (InstancesUnknown()) {
            ShowMessage(hwnd, IDS_INSTANCES_UNKNOWN_NEW_WORD, IDS_INSTANCES_UNKNOWN_CAPTION, MB_ICONSTOP | MB_OK);
        } else if (GetModuleUsage(appInstance) >= 2) {
            ShowMessage(hwnd, IDS_OTHER_INSTANCES, IDS_NEW_WORD_UNAVAILABLE_CAPTION,
                        MB_ICONSTOP | MB_OK);
        } else {
            OpenNewWordDialog(hwnd);
        }
        FocusFind(hwnd);
        return TRUE;
    case IDC_MAIN_HELP:
        WinHelp(hwnd, "kestrum.hlp", HELP_CONTEXT, MainHelpContext);
        FocusFind(hwnd);
        return TRUE;
    case IDCANCEL:
        return OnExit(hwnd);
    default:
        return FALSE;
    }
}

BOOL OnSysCommand(HWND hwnd, WPARAM command) {
    if (command == IDM_ABOUT) {
        DialogBox(appInstance, "ABOUT_DLG", hwnd, ABOUTPROC);
        return FALSE;
    }
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing: 0xF122 counts as SC_RESTORE, 0xF120. Returning FALSE afterwards leaves the
    // restoring to the default handling.
    if ((command & 0xFFF0) == SC_RESTORE) {
        if (resultsWindow != 0) SetTimer(hwnd, RESTORE_TIMER_ID, RestoreTimerPeriod, nullptr);
        SetWindowText(hwnd, MainWindowTitle);
    }
    return FALSE;
}

BOOL OnTimer(HWND hwnd, WPARAM id) {
    if (id != RESTORE_TIMER_ID) return FALSE;
    // The timer repeats until killed, and one run per restore is enough.
    KillTimer(hwnd, RESTORE_TIMER_ID);
    // The results window may have closed since the restore; the main window then stays usable.
    if (resultsWindow == 0 || !IsWindow(resultsWindow)) return TRUE;
    // Puts the modal state back: the owner is disabled and the results window takes input, with
    // the focus on its list.
    EnableWindow(hwnd, FALSE);
    EnableWindow(resultsWindow, TRUE);
    SetFocus(resultsWindow);
    PostMessage(resultsWindow, WM_NEXTDLGCTL, GetDlgItem(resultsWindow, IDC_RESULTS_LIST), TRUE);
    return TRUE;
}

}  // namespace

// Works from searchRequest.findText, not from the control, so callers must refresh that first.
// Several words enable the suppress box and disable Include and Exclude with their labels; one
// word does the reverse.
void UpdateFieldStates() {
    int multiWord = IsMultiWordFind(searchRequest.findText);
    EnableWindow(suppressCheckBox, multiWord ? TRUE : FALSE);
    BOOL oneWord = multiWord ? FALSE : TRUE;
    EnableWindow(comboBoxes[Include], oneWord);
    EnableWindow(comboBoxes[Exclude], oneWord);
    EnableWindow(GetDlgItem(mainWindow, IDC_INCLUDE_LABEL), oneWord);
    EnableWindow(GetDlgItem(mainWindow, IDC_EXCLUDE_LABEL), oneWord);
}

void ReadSearchFields() {
    ReadText(mainWindow, IDC_FIND, searchRequest.findText, FindTextSize);
    TrimBlanks(searchRequest.findText);
    ReadText(mainWindow, IDC_FROM, searchRequest.fromLetters, FromLettersSize);
    ReadText(mainWindow, IDC_INCLUDE, searchRequest.includeLetters, IncludeLettersSize);
    ReadText(mainWindow, IDC_EXCLUDE, searchRequest.excludeLetters, ExcludeLettersSize);
    // A disabled field keeps its text on screen, so it must be dropped here. Letters typed in
    // Include before FIND became several words would otherwise still restrict the search. The
    // check boxes below likewise count as off while disabled.
    if (!IsWindowEnabled(comboBoxes[Include])) searchRequest.includeLetters[0] = '\0';
    if (!IsWindowEnabled(comboBoxes[Exclude])) searchRequest.excludeLetters[0] = '\0';
    searchRequest.suppressPermutations =
        IsWindowEnabled(suppressCheckBox) && IsDlgButtonChecked(mainWindow, IDC_SUPPRESS_PERMUTATIONS) ? 1 : 0;
    searchRequest.useAllFromLetters =
        IsWindowEnabled(useAllCheckBox) && IsDlgButtonChecked(mainWindow, IDC_USE_ALL_FROM) ? 1 : 0;
}

void UpdateHistories(HWND hwnd) {
    for (int id = IDC_FIND; id <= IDC_EXCLUDE; ++id) {
        HWND combo = GetDlgItem(hwnd, id);
        char text[256];
        if (GetWindowText(combo, text, static_cast<int>(sizeof text)) == 0) continue;
        // Case is ignored, so the newest spelling replaces the old one. With room left in the list
        // dog, CAT, emu, typing "cat" finds index 1, deletes it and inserts at the top, giving
        // cat, dog, emu.
        int found = FindHistoryEntry(combo, text);
        int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        if (count >= HistorySize) SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(count - 1), 0);
        if (found < 0) {
            SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text));
            found = 0;
        }
        SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
        SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Selecting entry 0 shows it in the edit field, so ReadSearchFields, which runs next in
        // OnSearch, finds the same text there.
        SendMessage(combo, CB_SETCURSEL, 0, 0);
    }
}

void ClearAllFields(HWND hwnd) {
    SetDlgItemText(hwnd, IDC_FIND, "*");
    for (int i = From; i <= Exclude; ++i) {
        HWND edit = comboEdits[i];
        if (edit == 0) continue;
        // The low word is the start and the high word the end of the selection, so 0 to 0xFFFF
        // covers the whole text for WM_CLEAR to delete.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        SendMessage(edit, WM_CLEAR, 0, 0);
    }
    // Packed as OnCommand unpacks it, with the notification in the high word. It makes
    // OnFindCommand reread the "*" and enable the fields that go with one word.
    PostMessage(hwnd, WM_COMMAND, IDC_FIND, MAKELPARAM(comboBoxes[Find], CBN_EDITCHANGE));
    FocusFind(hwnd);
}

BOOL MAINDIALOG(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(hwnd);
        // FALSE tells the dialog manager not to set the default focus, since OnInitDialog has
        // already asked for it to go to FIND.
        return FALSE;
    case WM_COMMAND:
        return OnCommand(hwnd, wParam, lParam);
    case WM_CLOSE:
        UnregisterCtl3dOnce();
        DestroyWindow(hwnd);
        return TRUE;
    case WM_DESTROY:
        // Both WM_CLOSE and OnExit destroy the window and so arrive here, which makes this the
        // place for work that each way out needs.
        abortFlag = 1;
        RemoveHelpHook();
        PostQuitMessage(0);
        return FALSE;
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, wParam);
    case WM_TIMER:
        return OnTimer(hwnd, wParam);
    case WM_SYSCOLORCHANGE:
        Ctl3dColorChange();
        return TRUE;
    default:
        return FALSE;
    }
}
