#include "app/startup.h"

#include <string>

#include "app/main_window.h"
#include "form/settings.h"
#include "results/keep_free.h"
#include "results/program_search_host.h"
#include "results/results_file.h"
#include "platform/user/dialogs.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "resources/string_ids.h"

namespace {

HHOOK helpHook = 0;
bool ctl3dUnregistered = false;

constexpr UINT OpenFileLimit = 40;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

void LoadSettings() {
    LoadFreeSpaceSetting();
    if (DosAccess(SETTINGS_FILE_NAME, 0) != 0) {
        SaveSettings();
        return;
    }
    // Read with room to spare, so that a value too long to keep is seen as such instead of
    // arriving cut to the buffer.
    char value[2 * FilesDirectorySize + 2];
    GetPrivateProfileString(SETTINGS_SECTION, SETTINGS_PATH_KEY, GetFilesDirectory(), value,
                            static_cast<int>(sizeof value), SETTINGS_FILE_NAME);
    SetFilesDirectory(value);
}

void UnregisterCtl3dOnce() {
    if (ctl3dUnregistered) return;
    ctl3dUnregistered = true;
    Ctl3dUnregister(appInstance);
}

void DeleteMatchingFiles(const char* pattern, bool (*wanted)(const char* name)) {
    // The names come without the pattern's directory; it is put back in front of each.
    const std::string text(pattern);
    const size_t cut = text.find_last_of("/\\");
    const std::string directory = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    for (const std::string& name : DosFindFiles(pattern)) {
        if (wanted != nullptr && !wanted(name.c_str())) continue;
        DosRemove((directory + name).c_str());
    }
}

namespace {

// Whether `text`, from `from` on, is one to four hexadecimal digits and then ".tmp".
bool IsHexThenTmp(const std::string& text, size_t from) {
    if (text.size() < from + 5 || text.size() > from + 8) return false;
    if (!EqualNoCase(text.substr(text.size() - 4), ".tmp")) return false;
    for (size_t i = from; i + 4 < text.size(); ++i) {
        if (!IsHexDigit(text[i])) return false;
    }
    return true;
}

}  // namespace

bool IsSaveTemporaryName(const char* name) {
    const std::string text(name);
    return text.size() > 3 && EqualNoCase(text.substr(0, 3), "KST") && IsHexThenTmp(text, 3);
}

bool IsProgramTemporaryName(const char* name) {
    std::string text(name);
    if (EqualNoCase(text, "Kest{}.tmp")) return true;
    return IsHexThenTmp(text, 0) || IsSaveTemporaryName(name);
}

LRESULT HelpKeyHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        WinHelp(mainWindow, "kestrum.hlp", HELP_INDEX, 0);
    }
    return CallNextHookEx(helpHook, code, wParam, lParam);
}

void RemoveHelpHook() {
    if (helpHook != 0) UnhookWindowsHookEx(helpHook);
    helpHook = 0;
}

int KestrumMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)commandLine;
    (void)showCommand;
    appInstance = instance;
    InstallProgramSearchHost();
    ctl3dUnregistered = false;
    Ctl3dRegister(appInstance);
    Ctl3dAutoSubclass(appInstance);
    SetHandleCount(OpenFileLimit);

    if (previous == 0) {
        DeleteMatchingFiles("*.{}");
        DeleteMatchingFiles("*.tmp", IsProgramTemporaryName);
    } else if (InstancesUnknown()) {
        // Another instance may be using them: they stay, and the user is told why.
        ShowMessage(0, IDS_INSTANCES_UNKNOWN_CLEANUP, IDS_INSTANCES_UNKNOWN_CAPTION, MB_ICONSTOP | MB_OK);
    }

    LoadSettings();
    if (previous == 0) {
        // A Save cut short by a crash leaves its copy beside the destination. Besides the
        // working directory only the files directory is cleaned: the program keeps no record
        // of other directories it saved into, and a name alone does not make a file there ours.
        std::string files = GetFilesDirectory();
        if (!files.empty() && files.back() != '\\' && files.back() != '/') files += '\\';
        files += "*.tmp";
        DeleteMatchingFiles(files.c_str(), IsSaveTemporaryName);
    }

    FARPROC hookProc = MakeProcInstance(HelpKeyHook, appInstance);
    if (hookProc == 0) {
        UnregisterCtl3dOnce();
        return 0;
    }
    helpHook = SetWindowsHookEx(WH_MSGFILTER, hookProc, appInstance, GetCurrentTask());

    SetResultsFileName("");

    mainWindow = CreateDialog(appInstance, "KestWin", 0, MAINDIALOG);
    if (mainWindow == 0) {
        RemoveHelpHook();
        UnregisterCtl3dOnce();
        return 0;
    }

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        // The dialog-message handling shows the main window's messages to the message-filter
        // hook (F1) once; the loop does not call the hook itself.
        if (mainWindow != 0 && IsWindow(mainWindow) && IsDialogMessage(mainWindow, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    mainWindow = 0;
    UnregisterCtl3dOnce();
    return static_cast<int>(msg.wParam);
}
