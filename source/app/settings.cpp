#include "app/settings.h"

#include <cstring>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/windows.h"

namespace {

char filesDirectory[FilesDirectorySize] = "";

void EnsureDefault() {
    if (filesDirectory[0] == '\0') std::strcpy(filesDirectory, FILES_DEFAULT_PATH);
}

void Complain(UINT textId) {
    ShowMessage(0, textId, SETTINGS_PROBLEM_CAPTION, MB_ICONSTOP | MB_OK);
}

}  // namespace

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

void LoadSettings() {
    EnsureDefault();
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
