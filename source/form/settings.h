// The program's one setting: the files directory, where the user keeps saved results files and
// ASCII exports. It lives in ".\kestrum.ini", section "FILES", key "PATH", is read once at
// start-up (LoadSettings, app/startup.h) and is the first folder the Open and Save dialogs show.
#pragma once

#include "platform/types.h"

// The settings file, its section and key, and the directory used until a setting replaces it.
inline constexpr const char* SETTINGS_FILE_NAME = ".\\kestrum.ini";
inline constexpr const char* SETTINGS_SECTION = "FILES";
inline constexpr const char* SETTINGS_PATH_KEY = "PATH";
inline constexpr const char* FILES_DEFAULT_PATH = ".\\files";
// The free space a results file must leave on its disk, in section FILES: a whole number of
// megabytes, or of gigabytes with G (M and MB, G and GB are taken too). Missing or not such a
// number: the smaller of 5% of the disk and 2 GB.
inline constexpr const char* SETTINGS_KEEPFREE_KEY = "KEEPFREE";

// Room for the directory's path and its terminator. A path read from the settings file is at
// most FilesDirectoryMaxLength characters; a longer one is refused whole, never cut.
constexpr int FilesDirectorySize = 128;
constexpr int FilesDirectoryMaxLength = FilesDirectorySize - 1;

// The files directory: FILES_DEFAULT_PATH until the start-up (LoadSettings) adopts a usable
// setting.
const char* GetFilesDirectory();

// Writes PATH = the files directory into the settings file, creating it if needed; shows
// message 98 when that fails. Answers whether it was written.
bool SaveSettings();

// Adopts `path` as the files directory when it names a directory, or when it names nothing and
// the directory can be made. A path naming a file gets message 96; one that cannot be made
// (an empty or too long path included) gets message 99. A refused path leaves the directory as
// it was. Answers whether the path was adopted.
bool SetFilesDirectory(const char* path);

// Back to the state before the first LoadSettings (for tests).
void ResetSettings();
