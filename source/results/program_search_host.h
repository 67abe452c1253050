// The program's host of a search: the user dictionary of the working directory, the results
// file as the record sink, the window layer's message queue as the yield, and message boxes for
// the stops. kestrum, kestrum-cli and the tests that run searches the way the program does
// install it before their first search.
#pragma once

#include "platform/types.h"

// The window that follows the running search or subset build: it receives PROGRESS_COMMAND at
// every yield and owns the messages that stop the work; 0 for none.
extern HWND progressWindow;

// A progress dialog posts this to itself to begin its long work (first user message + 100).
constexpr UINT START_WORK_MESSAGE = 1124;
// The command id of the WM_COMMAND posted to progressWindow at every yield of a search.
constexpr UINT PROGRESS_COMMAND = 1125;

// Makes the program's host the one searches use (again).
void InstallProgramSearchHost();

// The message pump of a yield: posts PROGRESS_COMMAND to progressWindow (to the program's own
// queue when there is none), dispatches what is waiting (parking here while the search is
// paused), and answers 1 when the work is to stop (abortFlag, or the program is closing), else 0.
int PumpSearchMessages();
