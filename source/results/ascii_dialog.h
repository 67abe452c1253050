// Save ASCII: the dialog SAVE_ASCII_DLG with its procedure ASCII_DLGPROC. It asks for the name
// of the export file (Save As, "asc"), then writes the report of the current results file
// (export.h) while "Words Saved:" counts the lines in steps of ExportYieldLines, and can be
// cancelled, which removes the incomplete file. The results window runs it modally, owned by
// itself, and ignores its result (1 when the export was not cancelled, 0 when it was).
#pragma once

#include "platform/types.h"

// The dialog's timer (150 ms), which starts the work once the dialog is visible, and the
// control that shows the number of lines written.
constexpr UINT EXPORT_TIMER_ID = 520;
constexpr UINT ExportTimerPeriod = 150;
constexpr int IDC_WORDS_SAVED = 100;

BOOL ASCII_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Writes the export file named by dialogFileName from the current results file, owned by the
// dialog: 1 when it ran (also when cancelled), 0 when a file could not be opened or written
// (the message was shown, caption 17 "File Error.").
int ExportResultsAsText(HWND dialog);
