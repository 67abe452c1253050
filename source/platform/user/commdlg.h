// The common file dialogs: Open and Save As, as modal dialogs of the layer, and the code that
// tells why the last one failed.
//
// Each dialog has a file name field, the list of the files of the current directory that the
// chosen file type lets through, the list of its subdirectories (with ".." for the parent),
// "List Files of Type" with the caller's filters, OK and Cancel, and a "Read Only" check box
// unless OFN_HIDEREADONLY hides it. Typing a wildcard in the name field lists the files it
// matches; typing a directory goes there.
//
// The path returned is relative to the working directory when the file lies below it, else
// absolute. It is never cut: a path that does not fit the caller's buffer makes the call fail
// with FNERR_BUFFERTOOSMALL. The dialog never changes the working directory unless the caller
// leaves out OFN_NOCHANGEDIR, in which case the directory of the chosen file becomes the working
// directory, as on the platform the program was written for.
#pragma once

#include <string>

#include "platform/types.h"

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and pattern ("*.kst;*.asc"), each ended by a zero,
                         // the list by a second zero
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; the filter selected at the start, and the one chosen
    LPSTR lpstrFile;     // in: the initial name (or empty); out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the chosen file's name without its directory (may be null)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;  // null: "Open" or "Save As"
    DWORD Flags;
    UINT nFileOffset;     // out: where the name starts in lpstrFile
    UINT nFileExtension;  // out: where the extension starts (after the dot), 0 for none
    LPCSTR lpstrDefExt;   // appended (with a dot) to a name typed without extension; "*" or
                          // empty: none
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
using LPOPENFILENAME = OPENFILENAME*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;

// Extended error codes.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_LOADSTRFAILURE = 0x0005;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_LOCKRESFAILURE = 0x0008;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the file dialogs (for tests and for code that drives them).
constexpr int FileDialogNameEdit = 1152;
constexpr int FileDialogFileList = 1120;
constexpr int FileDialogDirList = 1121;
constexpr int FileDialogDirLabel = 1088;
constexpr int FileDialogTypeCombo = 1136;
constexpr int FileDialogReadOnly = 1040;

// Run the dialog. TRUE when the user chose a file (its path is in lpstrFile); FALSE after a
// cancel (CommDlgExtendedError then answers 0) or a failure (a nonzero code).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// Why the last file dialog answered FALSE: 0 for a cancel, else one of the codes above.
DWORD CommDlgExtendedError();

// ---- Help ----
// Shows the help file `file` in the layer's help window: HELP_INDEX (HELP_CONTENTS) its contents
// topic, HELP_CONTEXT the topic of context number `data`; HELP_QUIT closes the window. One help
// window serves the whole program; asking again shows the new topic in it. A help file that
// cannot be read, or a context it has no topic for, is reported in a message box owned by
// `owner`; the answer is then FALSE.
//
// A bare file name (no directory part) that the working directory does not hold is looked for in
// the help directories, in the order they were added; the working directory's own file always
// comes first.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data);

// Adds a directory in which WinHelp looks for a help file that the working directory does not
// hold (an installed program's shared data directory).
void AddHelpDirectory(const char* directory);

// The file WinHelp reads for `file`: `file` itself when it exists or names a directory part,
// else the first help directory's file of that name that exists, else `file` unchanged.
std::string ResolveHelpFile(const char* file);
