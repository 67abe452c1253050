// The Open and Save As dialogs (see commdlg.h): modal dialogs of the layer built from the
// template below, showing a FileDialogModel and passing it what the user does.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/file_dialog_model.h"
#include "platform/user/program.h"
#include "platform/user/resource_script.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace {

// RunFileDialog sets this to 0 before it checks its arguments, so a FALSE with 0 here means the
// user cancelled, and a FALSE with another value names the failure. CommDlgExtendedError hands it
// out, and it keeps its value until the next dialog is asked for.
DWORD lastError = 0;

// The dialog, in dialog units (it fits an 80 x 24 screen).
constexpr const char* DialogScript = R"(
FILEDIALOG DIALOG 2, 2, 276, 134
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Open"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "File &Name:", -1, 6, 6, 96, 9
    EDITTEXT 1152, 6, 16, 96, 12, ES_AUTOHSCROLL | WS_TABSTOP
    LISTBOX 1120, 6, 32, 96, 64, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    LTEXT "&Directories:", -1, 110, 6, 96, 9
    LTEXT "", 1088, 110, 16, 96, 9, SS_NOPREFIX
    LISTBOX 1121, 110, 32, 96, 64, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    LTEXT "List Files of &Type:", -1, 6, 104, 96, 9
    COMBOBOX 1136, 6, 114, 96, 40, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON "OK", 1, 214, 6, 54, 14, WS_GROUP | WS_TABSTOP
    PUSHBUTTON "Cancel", 2, 214, 24, 54, 14, WS_GROUP | WS_TABSTOP
    AUTOCHECKBOX "&Read Only", 1040, 214, 68, 54, 12, WS_GROUP | WS_TABSTOP
END
)";

// Parses DialogScript on the first call and keeps the outcome. The script object is static, so it
// outlives the call that hands out a pointer obtained from it.
const DialogTemplate* Template() {
    static ResourceScript script;
    static bool parsed = false;
    static bool ok = false;
    if (!parsed) {
        ResourceScriptError error;
        ok = ParseResourceScript(DialogScript, script, error);
        // Set whether or not the parse worked: after a failure later calls answer nullptr at once,
        // which RunFileDialog reports as CDERR_LOADRESFAILURE.
        parsed = true;
    }
    return ok ? script.FindDialog("FILEDIALOG") : nullptr;
}

// The state of one running dialog. It lives on RunFileDialog's stack and the window holds just a
// pointer to it. The order of the fields matters, because RunFileDialog fills them by position in
// a braced list.
struct DialogState {
    FileDialogModel model;
    OPENFILENAME* ofn;
    bool save;
    std::string title;
    std::vector<std::string> dirs;  // the directory list's entries, by index
    std::string chosen;             // the real path of the chosen file
    bool readOnly = false;
};

// The pointer is there once WM_INITDIALOG has stored it; WM_COMMAND tests it for null before use.
DialogState* StateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLong(dialog, DWL_USER)); }

// The directory as the label shows it: the caller's form of the path, its start cut (with
// "...") when it is wider than the label.
std::string ShownDirectory(HWND dialog, const std::string& real) {
    // The label shows the same form of path the caller would get, so a directory below the working
    // directory appears as a relative path.
    const std::string shown = FileDialogModel::CallerPath(real);
    RECT r;
    GetClientRect(GetDlgItem(dialog, FileDialogDirLabel), &r);
    // At least the dots.
    const int room = std::max<int>(r.right, platform::TextWidth("..."));
    if (platform::TextWidth(shown) <= room) return shown;
    // The longest end of the path that fits after the dots, as the screen measures it.
    size_t tail = 0;
    while (tail < shown.size() && platform::TextWidth("..." + shown.substr(shown.size() - tail - 1)) <= room) ++tail;
    // With one unit a character and room for 10, "/home/user/docs" gives tail = 7 and shows as
    // "...er/docs". With room for just the dots, tail stays 0 and the dots stand alone.
    return "..." + shown.substr(shown.size() - tail);
}

// Fills both lists and the directory label again from the model. It must run after a change of
// directory or pattern, since the controls hold copies of the names.
void Refresh(HWND dialog, DialogState& s) {
    HWND files = GetDlgItem(dialog, FileDialogFileList);
    HWND dirs = GetDlgItem(dialog, FileDialogDirList);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : s.model.files())
        SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    // Row n of the directory list stands for s.dirs[n], so the list must keep the order of
    // insertion. The template gives it no sorting style; with one, a double click could open
    // another directory.
    s.dirs = s.model.directories();
    for (const std::string& name : s.dirs) {
        // The brackets are for display: "src" is listed as "[src]", while the model is given the
        // bare name from s.dirs.
        std::string shown = "[" + name + "]";
        SendMessage(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SetDlgItemText(dialog, FileDialogDirLabel, ShownDirectory(dialog, s.model.directory()).c_str());
}

// Puts the current pattern in the name field and selects it, so that the next key typed replaces
// it.
void ShowPattern(HWND dialog, DialogState& s) {
    SetDlgItemText(dialog, FileDialogNameEdit, s.model.patternText().c_str());
    // The low word is the start of the selection and the high word its end; 0xFFFF lies beyond the
    // 255 characters the field accepts, so the whole text is selected.
    SendDlgItemMessage(dialog, FileDialogNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

std::string SelectedText(HWND list) {
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    // A negative index means that no row is selected. The empty answer makes the caller leave the
    // name field alone.
    if (index < 0) return "";
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return "";
    // One byte more than the length, for the zero that LB_GETTEXT writes after the text.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    // Cuts the string at that zero, so that its size no longer counts the spare byte.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void OpenSelectedDirectory(HWND dialog, DialogState& s) {
    LRESULT index = SendDlgItemMessage(dialog, FileDialogDirList, LB_GETCURSEL, 0, 0);
    // Covers both no selection (a negative index) and a row without an entry in s.dirs.
    if (index < 0 || static_cast<size_t>(index) >= s.dirs.size()) return;
    // If the model refuses the directory, the lists and the name field stay as they were.
    if (s.model.changeDirectory(s.dirs[static_cast<size_t>(index)])) {
        Refresh(dialog, s);
        // Replaces a file name left over from the old directory by the pattern.
        ShowPattern(dialog, s);
    }
}

// Runs for the OK button and for a double click on a file. The model judges the typed text; this
// function shows messages, asks about overwriting, and closes the dialog once a path is settled.
void Ok(HWND dialog, DialogState& s) {
    // With the focus in the directory list, OK means "open this directory", and the name field is
    // not looked at.
    if (GetFocus() == GetDlgItem(dialog, FileDialogDirList)) {
        OpenSelectedDirectory(dialog, s);
        return;
    }
    // Room for the 255 characters that EM_LIMITTEXT allows in WM_INITDIALOG, and the closing zero.
    // The two numbers belong together.
    char typed[256];
    GetDlgItemText(dialog, FileDialogNameEdit, typed, sizeof typed);
    // Stay without a message doesn't say whether anything changed, so the directory and pattern
    // are compared with this copy. Typing "*.txt" while "*.*" is in use differs, and the lists are
    // filled again.
    std::string before = s.model.directory() + "|" + s.model.patternText();
    FileDialogModel::Decision d = s.model.submit(typed);
    switch (d.outcome) {
    case FileDialogModel::Outcome::Stay:
        if (!d.message.empty()) {
            MessageBox(dialog, d.message.c_str(), s.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        } else if (before != s.model.directory() + "|" + s.model.patternText()) {
            Refresh(dialog, s);
            ShowPattern(dialog, s);
        }
        SetFocus(GetDlgItem(dialog, FileDialogNameEdit));
        return;
    case FileDialogModel::Outcome::AskOverwrite:
        // Any answer but Yes leaves the dialog open with the typed name still in the field.
        if (MessageBox(dialog, d.message.c_str(), s.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            SetFocus(GetDlgItem(dialog, FileDialogNameEdit));
            return;
        }
        break;
    case FileDialogModel::Outcome::Chosen: break;
    }
    // Reached for Chosen and for an overwrite the user confirmed; the other outcomes have
    // returned.
    s.chosen = d.path;
    // Read before EndDialog, while the check box is still there to be asked.
    s.readOnly = IsDlgButtonChecked(dialog, FileDialogReadOnly) == BST_CHECKED;
    // RunFileDialog takes 1 as "a file was chosen"; Cancel ends the dialog with 0.
    EndDialog(dialog, 1);
}

BOOL FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* s = reinterpret_cast<DialogState*>(lParam);
        // Stored before the controls are filled, because the WM_COMMAND branch can find the state
        // nowhere else.
        SetWindowLong(dialog, DWL_USER, lParam);
        SetWindowText(dialog, s->title.c_str());
        HWND types = GetDlgItem(dialog, FileDialogTypeCombo);
        // Filters are added in the model's order, so a row of the combo box is also the 0-based
        // index that selectFilter takes.
        for (const FileFilter& f : s->model.filters())
            SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        if (s->model.filterIndex() >= 0)
            SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(s->model.filterIndex()), 0);
        // A hidden box is left unset, and RunFileDialog then leaves the caller's OFN_READONLY bit
        // alone too.
        if (s->ofn->Flags & OFN_HIDEREADONLY)
            ShowWindow(GetDlgItem(dialog, FileDialogReadOnly), SW_HIDE);
        else
            CheckDlgButton(dialog, FileDialogReadOnly, (s->ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessage(dialog, FileDialogNameEdit, EM_LIMITTEXT, 255, 0);
        Refresh(dialog, *s);
        std::string initial = s->ofn->lpstrFile ? s->ofn->lpstrFile : "";
        // Either kind of slash ends the directory part: "docs/report.txt" starts the field with
        // "report.txt". A path that ends in a slash leaves nothing, and the pattern is shown
        // instead.
        size_t slash = initial.find_last_of("/\\");
        if (slash != std::string::npos) initial = initial.substr(slash + 1);
        if (initial.empty()) {
            ShowPattern(dialog, *s);
        } else {
            SetDlgItemText(dialog, FileDialogNameEdit, initial.c_str());
            SendDlgItemMessage(dialog, FileDialogNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        }
        SetFocus(GetDlgItem(dialog, FileDialogNameEdit));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        DialogState* s = StateOf(dialog);
        if (!s) return FALSE;
        // The control's id comes in wParam and its notification code in the high word of lParam.
        WORD code = HIWORD(lParam);
        switch (wParam) {
        case IDOK: Ok(dialog, *s); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case FileDialogFileList:
            // Both clicks copy the name into the field. The double click must do so first, because
            // Ok reads the name back from there.
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                std::string name = SelectedText(GetDlgItem(dialog, FileDialogFileList));
                if (!name.empty()) SetDlgItemText(dialog, FileDialogNameEdit, name.c_str());
                if (code == LBN_DBLCLK && !name.empty()) Ok(dialog, *s);
            }
            return TRUE;
        case FileDialogDirList:
            // A single click just moves the selection; a double click goes into the directory.
            if (code == LBN_DBLCLK) OpenSelectedDirectory(dialog, *s);
            return TRUE;
        case FileDialogTypeCombo:
            if (code == CBN_SELCHANGE) {
                LRESULT index = SendDlgItemMessage(dialog, FileDialogTypeCombo, CB_GETCURSEL, 0, 0);
                if (index >= 0) {
                    s->model.selectFilter(static_cast<int>(index));
                    Refresh(dialog, *s);
                    ShowPattern(dialog, *s);
                }
            }
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// Checks the caller's structure, runs the dialog, then moves the working directory, delivers the
// path and updates the caller's filter index and flags. After a cancel or an error those two are
// left as they came.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    lastError = 0;
    if (!ofn) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Tested before the other fields are read, since a structure of another size may lay them out
    // differently.
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Hooks and templates of the caller's own are not offered by this layer.
    if (ofn->Flags & OFN_ENABLEHOOK) {
        lastError = CDERR_NOHOOK;
        return FALSE;
    }
    if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        lastError = CDERR_NOTEMPLATE;
        return FALSE;
    }
    const DialogTemplate* templ = Template();
    if (!templ) {
        lastError = CDERR_LOADRESFAILURE;
        return FALSE;
    }
    // The model keeps a reference to *ofn. The dialog is modal, so both the structure and this
    // local state outlive it.
    DialogState s{FileDialogModel(*ofn, save), ofn, save, "", {}, "", false};
    // An empty title counts as none and gets the default, like a null one.
    s.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    int result = DialogBoxIndirectParam(appInstance, *templ, ofn->hwndOwner, FileDialogProc,
                                        reinterpret_cast<LPARAM>(&s));
    if (result == -1) {
        lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (result != 1) return FALSE;  // cancelled: no error
    // Without OFN_NOCHANGEDIR the chosen file's directory becomes the working directory, and the
    // path is given from there.
    std::string previous;
    // `previous` ends up non-empty only if the working directory was really changed, and so also
    // tells whether there is something to undo.
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) previous = cwd;
        // The closing slash is kept, so "/b.txt" gives "/" and not an empty string.
        std::string dir = s.chosen.substr(0, s.chosen.find_last_of('/') + 1);
        if (previous.empty() || dir.empty() || chdir(dir.c_str()) != 0) previous.clear();
    }
    // Must follow chdir, as CallerPath works from the working directory: after a move to "/a", the
    // file "/a/b.txt" is delivered relative to it.
    DWORD error = FileDialogModel::Deliver(s.chosen, *ofn);
    if (error) {
        // A path that could not be delivered leaves the caller where it was, so the move is
        // undone.
        if (!previous.empty() && chdir(previous.c_str()) != 0) {
            // The old directory has gone; the new one stays the working directory.
        }
        lastError = error;
        return FALSE;
    }
    // The model counts filters from 0 and the caller's structure from 1: the second filter is 1
    // here and 2 there.
    if (s.model.filterIndex() >= 0) ofn->nFilterIndex = static_cast<DWORD>(s.model.filterIndex() + 1);
    if (!(ofn->Flags & OFN_HIDEREADONLY)) {
        if (s.readOnly) ofn->Flags |= OFN_READONLY;
        else ofn->Flags &= ~OFN_READONLY;
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return lastError; }
