// What the program's windows share: the main window and the results window know each other
// through these handles and flags, the results window reads and writes the search form by its
// control ids, and the Open and Save As dialogs of both keep one chosen path. The main window
// (app/) and the results window (results/) both build on this; it knows neither.
#pragma once

#include <cstdint>

#include "platform/windows.h"

// Control ids of KESTWIN.
constexpr int IDC_FIND_LABEL = 101;
constexpr int IDC_FROM_LABEL = 102;
constexpr int IDC_INCLUDE_LABEL = 103;
constexpr int IDC_EXCLUDE_LABEL = 104;
constexpr int IDC_FIND = 105;
constexpr int IDC_FROM = 106;
constexpr int IDC_INCLUDE = 107;
constexpr int IDC_EXCLUDE = 108;
constexpr int IDC_USE_ALL_FROM = 111;
constexpr int IDC_SUPPRESS_PERMUTATIONS = 112;
constexpr int IDC_VIEW = 113;
constexpr int IDC_CLEAR_ALL = 114;
constexpr int IDC_NEW_WORD = 115;
constexpr int IDC_MAIN_HELP = 998;

// The About item of the system menus of the main and results windows.
constexpr UINT IDM_ABOUT = 3;

// The main window's caption, put back after a search wrote its progress there.
inline constexpr const char* MainWindowTitle = "Kestrum for Windows";

// Buffer size of the Open and Save As dialogs' chosen path.
constexpr int DialogFileNameSize = 128;

extern HWND mainWindow;        // the main window, from its initialisation on
extern HWND resultsWindow;     // the results window while it exists, else 0 (set by that window)
extern uint16_t viewMode;      // 1 asks the results window to show a saved file (it clears it)
extern char dialogFileName[DialogFileNameSize];  // the Open / Save As dialogs' path
