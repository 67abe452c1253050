// The windows that the main window's Search, View and New Word commands open, each modal and
// owned by the main window. The main window reaches them only through these calls.
//
// For now the bodies in command_windows.cpp stand in for the subset dialog, the results window
// and the Add New Word dialog: they are replaced when those windows are built.
#pragma once

#include "platform/windows.h"

// The subset step of a validated search: answers 1 when the search may start, 0 when it must
// not (the user cancelled, or a subset could not be written).
int RunSubsetStep();

// Opens the results window modally over `owner`: in search mode it runs the search of
// searchRequest; with viewMode set it shows a saved results file (and clears viewMode).
// Returns when the window has been closed.
void OpenResultsWindow(HWND owner);

// Opens the Add New Word dialog modally over `owner`.
void OpenNewWordDialog(HWND owner);
