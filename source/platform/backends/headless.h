// The headless backend: no terminal. A test scripts the input (steps that are
// due after a delay of virtual time, or once a condition holds), queues the
// answers to message boxes, reads the screen back as text and inspects the
// boxes that were shown.
//
// Rules:
// - Steps are delivered one at a time, in order, when the program asks for
//   input and has no input left to process; a step is due once its delay has
//   passed since the previous step was delivered and its condition (if any) holds.
// - When the program waits and no step is due, virtual time jumps to whichever
//   comes first: the next timer, or the time the next step becomes due.
// - When the program waits and the script is exhausted (or the next step's
//   condition can never come true because nothing else is pending), the
//   failure handler is called with the script's position, and the wait answers
//   WM_QUIT so that loops end. The default handler prints the failure and ends
//   the process with status 3, so a test fails instead of hanging.
// - A message box takes the next queued answer; with none queued it is a
//   failure too (and answers the box's default button) unless the window layer
//   shows boxes of its own on the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/types.h"

namespace headless {

struct Step {
    InputEvent event;                 // kind None: nothing is typed (an action or a pause)
    DWORD delayMs = 0;                // virtual time after the previous step
    std::function<bool()> when;       // due only once this answers true (empty: always)
    std::function<void()> action;     // run when the step is delivered, before its event
    std::string label;                // shown in failure messages
    // The pointer's (x, y) is a screen cell (put in the cell's middle on a screen finer than
    // cells); false: the screen's units.
    bool cells = true;
};

// Script building. Keys: vk with the character it types (0 for none).
void Clear();                          // forgets the script, the answers and the records
void AddStep(Step step);
void Key(WPARAM vk, char ch = 0, bool shift = false, bool ctrl = false, bool alt = false);
void Type(const std::string& text);   // one key step per character
void Click(int x, int y, bool doubleClick = false, uint8_t button = 0);
void Wait(DWORD ms);                   // lets virtual time pass (timers fire)
void Do(std::function<void()> action, std::string label = "action");
void WaitUntil(std::function<bool()> condition, std::string label = "condition");
void Resize(int width, int height);
size_t StepsLeft();
size_t StepsDelivered();

// Message-box answers, used in order.
void Answer(int buttonId);
size_t AnswersLeft();

struct BoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    int answer;
};
const std::vector<BoxRecord>& Boxes();
int BeepCount();
std::vector<UINT> Beeps();

// The handler called when the script is exhausted while the program waits,
// or a box finds no answer. Empty restores the default (print and exit 3).
void SetFailureHandler(std::function<void(const std::string& what)> handler);
int FailureCount();

// The units of the headless screen (see ScreenUnits). A terminal's by default; the screen of
// pixels of a desktop window when KESTRUM_TEST_UNITS is "WxH" (for example "8x16": cells of
// 8 x 16 pixels, text of 8 pixels a character, base units of 11/10 of a cell across and a cell
// down, so that a layout in these units falls on the same cells as on a terminal). A script's
// coordinates (Click, Resize) are cells all the same; the backend puts a click in the middle of
// its cell. Takes effect at the next backend made.
ScreenUnits TestUnits();
void UseTestUnits(const ScreenUnits& units);

// The screen as text rows (trailing blanks removed) after the layer has
// presented it; on a screen finer than cells, each cell shows what was drawn in it (see
// Screen::rowsInCells).
std::string ScreenText();
std::vector<std::string> ScreenRows();

// Runs the layer's queue until nothing is due now: posted and input messages
// are translated and dispatched, due timers and paints are handled. Never
// waits and never takes a step that is not yet due.
void Pump();

}  // namespace headless

std::unique_ptr<BackendDriver> MakeHeadlessBackend(int width = 80, int height = 24);
