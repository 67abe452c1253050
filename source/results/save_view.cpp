// Save, View and the file dialogs of the results (see save_view.h).
#include "results/save_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "form/program_windows.h"
#include "form/settings.h"
#include "platform/user/commdlg.h"
#include "platform/kernel/files.h"
#include "platform/kernel/lzexpand.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"

namespace {

// Controls of the results window.
constexpr int WordsCheckedValue = 401;
constexpr int MatchesFoundValue = 402;
constexpr int SaveButton = 222;
constexpr int DeleteButton = 223;

// Reports a failed file dialog (a cancel has the code 0 and is not reported).
void ReportDialogError(HWND owner, const char* text) {
    const DWORD code = CommDlgExtendedError();
    if (code == 0) return;
    char message[64];
    std::snprintf(message, sizeof message, "%s%0x", text, static_cast<unsigned>(code));
    MessageBox(owner, message, "WARNING", MB_ICONSTOP);
}

void FillDialogSettings(OPENFILENAME& ofn, HWND owner) {
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = dialogFileName;
    ofn.nMaxFile = sizeof dialogFileName;
    ofn.lpstrInitialDir = GetFilesDirectory();
}

// A name for the copy beside `destination`, in its directory, private to this instance.
std::string TemporaryBeside(const char* destination) {
    const std::string path(destination);
    const size_t slash = path.find_last_of("/\\");
    char name[16];
    std::snprintf(name, sizeof name, "KST%04X.tmp", static_cast<unsigned>(appInstance));
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// The size of a file in bytes, -1 when it cannot be opened.
long FileSize(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return -1;
    long size = DosSeek(file, 0, SEEK_END) == 0 ? DosTell(file) : -1;
    DosClose(file);
    return size;
}

void ShowNumber(HWND window, int id, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetDlgItemText(window, id, text);
}

}  // namespace

int RunOpenDialog(HWND owner) {
    OPENFILENAME ofn;
    FillDialogSettings(ofn, owner);
    ofn.lpstrFilter = OpenDialogFilters;
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = "View Kestrum File";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "*";
    if (GetOpenFileName(&ofn)) return 1;
    ReportDialogError(owner, "GetOpenFileName returned Error #");
    return 0;
}

int RunSaveDialog(HWND owner, const char* defaultExtension, const char* title, int filterIndex) {
    OPENFILENAME ofn;
    FillDialogSettings(ofn, owner);
    ofn.lpstrFilter = SaveDialogFilters;
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = defaultExtension;
    if (GetSaveFileName(&ofn)) return 1;
    ReportDialogError(owner, "GetSaveFileName returned Error #");
    return 0;
}

int CopyResultsFile(HWND owner, const char* destination) {
    OFSTRUCT of;
    const HFILE source = LZOpenFile(resultsFileName, &of, OF_READ);
    if (source < 0) {
        ShowMessage(owner, IDS_CANNOT_OPEN_SOURCE, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return -1;
    }
    // Saving the file onto itself: it already holds every byte, and creating the destination
    // would destroy the very file being read.
    if (DosSameFile(resultsFileName, destination)) {
        LZClose(source);
        return 0;
    }
    // A copy that would fill the destination's disk is not begun (its message says why).
    if (!RoomToCopyResults(owner, destination)) {
        LZClose(source);
        return -1;
    }
    // The copy is made beside the file it replaces (the target of a link, so the link stays a
    // link); a destination that is a directory, device or pipe is refused.
    const std::string replaced = DosReplacementTarget(destination);
    const bool exists = !replaced.empty() && DosAccess(replaced.c_str(), 0) == 0;
    const std::string temporary = replaced.empty() ? std::string() : TemporaryBeside(replaced.c_str());
    HFILE target = HFILE_ERROR;
    if (!replaced.empty() && !(exists && DosIsReadOnly(replaced.c_str())))
        target = LZOpenFile(temporary.c_str(), &of, OF_CREATE);
    if (target < 0) {
        LZClose(source);
        ShowMessage(owner, IDS_CANNOT_OPEN_DESTINATION, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return -1;
    }
    const LONG copied = LZCopy(source, target);
    LZClose(source);
    LZClose(target);
    // The copy is complete when every byte of the source reached the disk.
    bool ok = copied >= 0 && FileSize(temporary.c_str()) == copied &&
              FileSize(resultsFileName) == copied;
    // DosReplace syncs the copy, renames it into place and syncs the directory.
    if (ok) ok = DosReplace(temporary.c_str(), destination) == 0;
    if (!ok) {
        DosRemove(temporary.c_str());
        ShowMessage(owner, IDS_COPY_FAILED, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
    }
    return 0;
}

void SaveResults(HWND window) {
    dialogFileName[0] = '\0';
    if (RunSaveDialog(window, "kst", "Save Kestrum Results", 1) == 1)
        CopyResultsFile(window, dialogFileName);
}

int RestoreSearchFields(HWND window) {
    DosFile* file = DosOpen(resultsFileName, "rb");
    if (file == nullptr) {
        ShowMessage(mainWindow, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    unsigned char bytes[ResultsHeaderSize];
    const bool whole = DosRead(file, bytes, sizeof bytes) == sizeof bytes;
    DosClose(file);
    if (!whole) return 0;
    ResultsHeader header;
    DecodeResultsHeader(bytes, &header);
    if (header.signature != ResultsSignature) return 0;

    ShowNumber(window, MatchesFoundValue, header.matchCount);
    ShowNumber(window, WordsCheckedValue, header.wordsChecked);
    SetDlgItemText(mainWindow, IDC_FIND, header.findText);
    SetDlgItemText(mainWindow, IDC_FROM, header.fromLetters);
    SetDlgItemText(mainWindow, IDC_INCLUDE, header.includeLetters);
    SetDlgItemText(mainWindow, IDC_EXCLUDE, header.excludeLetters);
    CheckDlgButton(mainWindow, IDC_SUPPRESS_PERMUTATIONS, header.suppressPermutations ? 1 : 0);
    CheckDlgButton(mainWindow, IDC_USE_ALL_FROM, header.useAllFromLetters ? 1 : 0);
    if (header.matchCount != 0) EnableWindow(GetDlgItem(window, SaveButton), TRUE);
    EnableWindow(GetDlgItem(window, DeleteButton), TRUE);
    // The main window reads FIND again and sets its fields' states from it.
    PostMessage(mainWindow, WM_COMMAND, IDC_FIND,
                MAKELPARAM(GetDlgItem(mainWindow, IDC_FIND), CBN_EDITCHANGE));
    return 1;
}
