// The windows that the main window's Search, View and New Word commands open, each modal and
// owned by the main window. The main window reaches them only through these calls.
//
// The subset step of a validated search (RunSubsetStep) is declared with its dialog.
#pragma once

#include "app/subset_dialog.h"
#include "platform/windows.h"

// Opens the results window modally over `owner`: in search mode it runs the search of
// searchRequest; with viewMode set it shows a saved results file (and clears viewMode).
// Returns when the window has been closed.
void OpenResultsWindow(HWND owner);

// Opens the Add New Word dialog modally over `owner`.
void OpenNewWordDialog(HWND owner);
