// The program's entry point and outer frame: start-up (3-D look, open-file limit, clean-up of
// stale temporary files by a first instance, settings, the F1 hook, the results file name, the
// main window), the message loop, and shutdown.
#pragma once

#include "platform/windows.h"

// Runs the program in the working directory. `previous` is nonzero when another instance is
// running; the command line and the show command are not used. Answers the exit code carried
// by the quit message, or 0 when the hook or the main window could not be made.
// The caller has started the window layer and registered the program's resources.
int KestrumMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The settings' start-up step. A missing settings file is created with the current directory
// (the default) and nothing is checked. Otherwise PATH is read (a missing key means the default)
// and given to SetFilesDirectory. KEEPFREE is handed to the results file first
// (LoadFreeSpaceSetting). The settings file itself is never changed here.
void LoadSettings();

// Unregisters the 3-D look the first time it is called and does nothing afterwards.
void UnregisterCtl3dOnce();

// Deletes every ordinary file that matches `pattern` (wildcards * and ?, in the working
// directory or in the directory the pattern names; no directories, no hidden files) and that
// `wanted` accepts (every match when it is null). Files that cannot be deleted, read-only ones
// for instance, stay; nothing is reported.
void DeleteMatchingFiles(const char* pattern, bool (*wanted)(const char* name) = nullptr);

// Whether a "*.tmp" name is one this program makes: a results temporary file (one to four
// hexadecimal digits, the instance handle, then ".tmp"), the copy a Save writes beside its
// destination ("KST", one to four hexadecimal digits, ".tmp") or the user dictionary's
// temporary "Kest{}.tmp". The start-up clean-up of the working directory deletes only these,
// so that temporary files of other programs in the same folder are left alone. Names are
// compared without regard to case.
bool IsProgramTemporaryName(const char* name);
// Whether a name is that of a Save's copy ("KST", one to four hexadecimal digits, ".tmp"):
// what the start-up clean-up deletes in the files directory.
bool IsSaveTemporaryName(const char* name);

// The message-filter hook: F1 pressed anywhere in the program (dialogs, message boxes, menus)
// opens the contents of "kestrum.hlp". The key stroke is passed on as usual.
LRESULT HelpKeyHook(int code, WPARAM wParam, LPARAM lParam);
// Removes the hook (the main window's destruction); harmless when it is not installed.
void RemoveHelpHook();
