// The search and results window: the modal dialog OUTPUT_DLG with the procedure OUTPUTDLGPROC,
// opened by the main window's Search and View.
//
// In search mode it creates the temporary results file, runs the search driver inside its own
// START_WORK_MESSAGE handler (so every other message of the program, its own buttons included,
// is dispatched by the search's yield), shows the two counters, and lets the user pause, resume
// and end the search. At a pause and at the end the matches appear in a virtual list box over
// control 221, fed by the results list source. In view mode (viewMode set) it asks for a saved
// results file and shows that instead. Save, Save ASCII, Help and About work in both modes;
// Delete in view mode only.
//
// The window talks to a running search only through pauseState, abortFlag and resultsFile.
// Every way out deletes the temporary file, and never while a stream to it is open.
//
// States:            caption                 Delete Save  Pause/Resume  Save ASCII
//   waiting          "Searching"             off    off   "&Pause" on   off
//   searching        "Searching"             off    off   "&Pause" on   off
//   pause requested  "Searching"             off    off   "&Pause" on   off
//   paused           "Searching Paused"      off    m>0   "&Resume" on  m>0
//   completed        "Searching Completed"   off    m>0   off           m>0
//   viewing          "View Search Results"   on     m>0   off           on
// (m: matchCount, or the viewed header's.) Exit and Help are always enabled.
#pragma once

#include <cstdint>

#include "engine/search_state.h"
#include "platform/types.h"

// The timer that starts the search once the window is visible.
constexpr UINT START_TIMER_ID = 100;
constexpr UINT StartTimerPeriod = 150;

// Controls of OUTPUT_DLG.
constexpr int IDC_OUTPUT_LIST = 221;
constexpr int IDC_OUTPUT_SAVE = 222;
constexpr int IDC_OUTPUT_DELETE = 223;
constexpr int IDC_OUTPUT_PAUSE = 224;
constexpr int IDC_OUTPUT_SAVE_ASCII = 225;
constexpr int IDC_OUTPUT_HELP = 998;
constexpr int IDC_OUTPUT_WORDS_CHECKED = 401;
constexpr int IDC_OUTPUT_MATCHES_FOUND = 402;
constexpr DWORD ResultsHelpContext = 1032;

// Process-wide state of the window.
extern uint16_t searchRunning;     // 1 from the start of the search until it ends, pauses or is ended
extern uint16_t searchPaused;      // 1 while the search is paused
extern int32_t lastShownMatches;   // the highest matchCount shown so far
extern SearchTime pauseBegan;      // when the pause or the end-of-search question began

// Moves searchStartTime forward by the time since `began`, so that the yield throttle does not
// count time spent paused or answering the end-of-search question.
void CreditPausedTime(const SearchTime& began);

// The Delete command: closes the stream and deletes the current file. On success posts the
// Exit command (WM_COMMAND, IDCANCEL) to `hwnd` and returns 1. On failure shows message 49
// (caption 48), reopens the file for reading so the list goes on working (message 34, caption
// 48, if that fails too) and returns 0.
int DeleteResultsFile(HWND hwnd);

BOOL OUTPUTDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
