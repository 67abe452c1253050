// The subset step of a search: before a multi-word search with FROM letters, the modal dialog
// SUBSETDLG ("Analysing Dictionaries", procedure BUILDSUBSETDLG) runs the subset build of the
// engine (engine/subsets.h) and shows its progress, and Cancel stops it. The engine knows no
// dialog: it only reports through progressWindow and stops on abortFlag.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The dialog's timer: it starts the build once the dialog is visible.
constexpr UINT SUBSET_TIMER_ID = 320;
constexpr UINT SubsetTimerPeriod = 150;
// The dialog's counters: words read from the dictionaries, and words written to subset files.
constexpr int IDC_SUBSET_WORDS_CHECKED = 101;
constexpr int IDC_SUBSET_MATCHES_FOUND = 100;

// 1 once Cancel has been pressed in the open dialog.
extern uint16_t subsetCancelled;

// Sets subsetsBuilt and readerBufferSize for the search of searchRequest. A one-word search and
// a multi-word search without FROM letters need no subsets: answers 1. For a multi-word search
// the FROM letters are lower-cased in place and the dialog runs, owned by the main window; the
// answer is 1 (and subsetsBuilt 1) when every subset is ready, 0 when the search must not start
// (Cancel, a subset that could not be written, a dictionary that could not be opened, or a
// dialog that could not be shown).
int RunSubsetStep();

// The dialog procedure of SUBSETDLG.
BOOL BUILDSUBSETDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
