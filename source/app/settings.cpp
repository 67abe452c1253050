/*
 * Keeps the files directory in one static buffer, moves it between memory and the settings file,
 * and hands the free-space floor to the results code. An empty buffer means nothing is chosen yet,
 * so the default is filled in before use. LoadSettings passes the path it reads through
 * SetFilesDirectory, which changes the buffer but not the file; SaveSettings must follow for a
 * change to last.
 */
#include "app/settings.h"

#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/windows.h"
#include "results/results_file.h"

namespace {

char filesDirectory[FilesDirectorySize] = "";

void EnsureDefault() {
    if (filesDirectory[0] == '\0') std::strcpy(filesDirectory, FILES_DEFAULT_PATH);
}

void Complain(UINT textId) {
    ShowMessage(0, textId, SETTINGS_PROBLEM_CAPTION, MB_ICONSTOP | MB_OK);
}

}  // namespace

// Points into the shared buffer, so a later SetFilesDirectory or ResetSettings changes the text
// under the caller.
const char* GetFilesDirectory() {
    EnsureDefault();
    return filesDirectory;
}

void ResetSettings() { filesDirectory[0] = '\0'; }

bool SaveSettings() {
    EnsureDefault();
    if (!WritePrivateProfileString(SETTINGS_SECTION, SETTINGS_PATH_KEY, filesDirectory,
                                   SETTINGS_FILE_NAME)) {
        Complain(CANNOT_CREATE_SETTINGS_TEXT);
        return false;
    }
    return true;
}

bool SetFilesDirectory(const char* path) {
    EnsureDefault();
    size_t length = std::strlen(path);
    if (length > static_cast<size_t>(FilesDirectoryMaxLength)) {
        // It cannot be kept whole, and a shortened path would name another folder.
        Complain(CANNOT_CREATE_DIRECTORY_TEXT);
        return false;
    }
    // A missing directory is created; an empty path is refused like a failed creation. Each
    // refusal leaves the buffer as it was.
    if (length > 0 && DosAccess(path, 0) == 0) {
        if (!DosIsDirectory(path)) {
            Complain(PATH_IS_A_FILE_TEXT);
            return false;
        }
    } else if (length == 0 || DosMakeDirectory(path) != 0) {
        Complain(CANNOT_CREATE_DIRECTORY_TEXT);
        return false;
    }
    std::memcpy(filesDirectory, path, length + 1);
    return true;
}

// Answers bytes, or -1 for malformed text. A bare number counts units of 2^20: "500" gives
// 524288000 and "2GB" 2147483648, but "2 GB" fails, as no blank may precede the unit.
long long ParseKeepFree(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return -1;
    long long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        // Tested after each digit, so a long run of digits cannot overflow.
        if (number > (1ll << 30)) return -1;  // beyond any disk
    }
    long long unit = 1ll << 20;
    if (*p == 'M' || *p == 'm') {
        ++p;
    } else if (*p == 'G' || *p == 'g') {
        unit = 1ll << 30;
        ++p;
    }
    // B counts only after M or G, so "5B" is refused.
    if (p != text && (p[-1] == 'M' || p[-1] == 'm' || p[-1] == 'G' || p[-1] == 'g') && (*p == 'B' || *p == 'b')) ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '\0') return -1;
    // Dividing the limit avoids overflow in the product; with G the largest number is 1048576.
    if (number > (1ll << 50) / unit) return -1;
    return number * unit;
}

void LoadFreeSpaceSetting() {
    long long floor = -1;
    if (DosAccess(SETTINGS_FILE_NAME, 0) == 0) {
        char value[64];
        GetPrivateProfileString(SETTINGS_SECTION, SETTINGS_KEEPFREE_KEY, "", value, static_cast<int>(sizeof value),
                                SETTINGS_FILE_NAME);
        floor = ParseKeepFree(value);
    }
    SetResultsFreeSpaceFloor(floor);
}

void LoadSettings() {
    EnsureDefault();
    LoadFreeSpaceSetting();
    if (DosAccess(SETTINGS_FILE_NAME, 0) != 0) {
        SaveSettings();
        return;
    }
    // Read with room to spare, so that a value too long to keep is seen as such instead of
    // arriving cut to the buffer.
    char value[2 * FilesDirectorySize + 2];
    GetPrivateProfileString(SETTINGS_SECTION, SETTINGS_PATH_KEY, filesDirectory, value,
                            static_cast<int>(sizeof value), SETTINGS_FILE_NAME);
    SetFilesDirectory(value);
}
