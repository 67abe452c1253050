/*
 * Keeps the files directory in one static buffer, where it can be read, replaced or written to the
 * settings file. A zero first byte marks it as unset, and the functions that use the path fill in
 * the default first. Adopting a path does not save it; that takes a separate call of SaveSettings.
 */
#include "form/settings.h"

#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/windows.h"
#include "resources/string_ids.h"

namespace {

char filesDirectory[FilesDirectorySize] = "";

void EnsureDefault() {
    if (filesDirectory[0] == '\0') std::strcpy(filesDirectory, FILES_DEFAULT_PATH);
}

void Complain(UINT textId) {
    ShowMessage(0, textId, IDS_SETTINGS_PROBLEM_CAPTION, MB_ICONSTOP | MB_OK);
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
        Complain(IDS_CANNOT_CREATE_SETTINGS);
        return false;
    }
    return true;
}

bool SetFilesDirectory(const char* path) {
    EnsureDefault();
    size_t length = std::strlen(path);
    if (length > static_cast<size_t>(FilesDirectoryMaxLength)) {
        // It cannot be kept whole, and a shortened path would name another folder.
        Complain(IDS_CANNOT_CREATE_DIRECTORY);
        return false;
    }
    // The length is tested first, so an empty path goes straight to the refusal below without a
    // disk access.
    if (length > 0 && DosAccess(path, 0) == 0) {
        if (!DosIsDirectory(path)) {
            Complain(IDS_PATH_IS_A_FILE);
            return false;
        }
    } else if (length == 0 || DosMakeDirectory(path) != 0) {
        Complain(IDS_CANNOT_CREATE_DIRECTORY);
        return false;
    }
    // Reached only after the checks, so a refusal keeps the old path. The extra byte is the
    // terminator: 127 characters fill the buffer exactly.
    std::memcpy(filesDirectory, path, length + 1);
    return true;
}
