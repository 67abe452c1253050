// The main search window: the modeless dialog KESTWIN with the procedure MAINDIALOG, the
// program's only top-level window. It holds the search form (FIND, FROM, INCLUDE and EXCLUDE
// combo boxes whose lists are their histories, and the two option check boxes), keeps the
// form's control states in step with FIND, fills the SearchRequest and starts each command:
// Search, View, New Word, Clear All, Help, Exit, and About on its system menu.
#pragma once

#include <cstdint>

#include "form/program_windows.h"
#include "platform/windows.h"

// The restore timer and the help context of this window.
constexpr UINT RESTORE_TIMER_ID = 200;
constexpr UINT RestoreTimerPeriod = 250;
constexpr DWORD MainHelpContext = 1038;
// The results window's list box, which gets the focus back after a restore.
constexpr int IDC_RESULTS_LIST = 221;

// Length limits of the four combo boxes, and how many entries a history keeps.
constexpr int FindLimit = 35;
constexpr int FromLimit = 40;
constexpr int IncludeLimit = 15;
constexpr int ExcludeLimit = 15;
constexpr int HistorySize = 10;

// The form's controls, in the order FIND, FROM, INCLUDE, EXCLUDE: the combo boxes, their edit
// parts and the edit parts' procedures from before the filters were installed.
extern HWND comboBoxes[4];
extern HWND comboEdits[4];
extern FARPROC savedEditProcs[4];

BOOL MAINDIALOG(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Fills searchRequest from the form: every field but findPattern and multiWord. FIND is
// trimmed of blanks; a disabled INCLUDE or EXCLUDE gives the empty text and a disabled check
// box gives 0.
void ReadSearchFields();

// Adds the current text of each combo box to its history: newest first, once (matched without
// regard to case), never more than HistorySize entries.
void UpdateHistories(HWND hwnd);

// Enables and disables the controls from findText: Suppress Permutations only for a multi-word
// FIND; INCLUDE, EXCLUDE and their labels only for a one-word FIND.
void UpdateFieldStates();

// The Clear All command: FIND back to "*", FROM, INCLUDE and EXCLUDE emptied; the check boxes
// and histories stay as they are.
void ClearAllFields(HWND hwnd);
