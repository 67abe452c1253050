// Keeping results beyond the search: Save copies the current results file to a file the user
// names, View opens such a file in the results window and puts its search back into the main
// window, Delete removes a viewed file (DeleteResultsFile, results_file.h). This module also
// runs the Open and Save As dialogs for the results window and the ASCII export.
//
// Both dialogs start in the files directory and return the chosen path in dialogFileName
// (form/program_windows.h), which the caller empties first.
#pragma once

#include "platform/types.h"

// Filter lists of the two dialogs: pairs of description and pattern.
inline constexpr char OpenDialogFilters[] = "Kestrum Files (*.kst)\0*.kst\0All Files (*.*)\0*.*\0";
inline constexpr char SaveDialogFilters[] =
    "Kestrum Files (*.kst)\0*.kst\0ASCII Files (*.asc)\0*.asc\0All Files (*.*)\0*.*\0";

// The Open dialog "View Kestrum File" owned by `owner`: 1 when the user chose an existing file
// (its path in dialogFileName), 0 otherwise. A failure of the dialog itself (not a cancel) is
// shown as "GetOpenFileName returned Error #" with the code in hexadecimal, caption "WARNING".
int RunOpenDialog(HWND owner);

// The Save As dialog with `title`, `defaultExtension` added to a name typed without one, and
// filter number `filterIndex` (1-based) selected first; it asks before a file is overwritten.
// 1 when the user chose a name (in dialogFileName), 0 otherwise; a failure is shown as
// "GetSaveFileName returned Error #" and the code, caption "WARNING".
int RunSaveDialog(HWND owner, const char* defaultExtension, const char* title, int filterIndex);

// Copies the current results file (resultsFileName) byte for byte to `destination`; messages
// are owned by `owner`, caption 32 "Save Error", stop icon. Answers -1 when a file could not
// be opened (80 "Unable to Open Source File ." for the source; 81 "Unable to Open Destination
// File." for a destination that is read-only, a directory, or cannot be created) or when the
// destination's disk has no room for the copy and its free-space floor (83, nothing begun), else
// 0, also after a failed copy (82 "Copy Failed.").
// The copy is written to a temporary file beside the destination and takes its place in one
// step only when it is complete, so an existing file is never half replaced and a failed copy
// leaves the destination as it was. A destination that is the current results file itself
// (under any name that leads to it) already holds every byte: nothing is copied and it stays
// unchanged.
int CopyResultsFile(HWND owner, const char* destination);

// Save in the results window: empties dialogFileName, runs the Save As dialog ("kst", "Save
// Kestrum Results", filter 1) and copies the current results file to the chosen name.
void SaveResults(HWND window);

// Puts the header of the current results file into the windows: its counters into the results
// window (401, 402), its search fields and options into the main window's form, which then
// brings its field states up to date; enables Delete, and Save when there are matches. Answers
// 1, or 0 when the file cannot be opened (16 "Unable to Open Output File." / 17 "File Error.",
// owned by the main window) or is not a results file (no message: the list has said so).
int RestoreSearchFields(HWND window);
