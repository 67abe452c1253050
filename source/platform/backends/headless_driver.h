// Helpers for tests that drive the program through the headless backend the
// way a person would: type into a field, press keys, click controls, choose
// from a system menu, answer the next message box, let time pass, look at
// the screen. Each helper adds steps to the headless script (see headless.h);
// windows are looked up when the step is delivered, so a script can name a
// dialog that does not exist yet.
//
// A test reads like what a person does:
//     driver::TypeInto(driver::Control("Kestrum for Windows", 107), "ab");
//     driver::TypeInto(driver::Control("Kestrum for Windows", 108), "b");
//     driver::WaitUntil([] { return !headless::Boxes().empty(); }, "the overlap message");
//     driver::Check([] { EXPECT_TRUE(driver::LastBoxShows(72, 67)); });
//     driver::Press(VK_RETURN);                    // OK on the message box
//     driver::Press(VK_ESCAPE);                    // Exit
//     RunTheProgram();                             // its message loop, until the script is done
// A message box with no answer queued (AnswerBox) is shown on the screen as a
// real modal dialog, and the script answers it with keys or clicks.
#pragma once

#include "platform/backends/headless.h"
#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace driver {

// A window found when a step runs.
using Target = std::function<HWND()>;
// The visible top-level window with this caption (the topmost if several).
HWND WindowCaptioned(const std::string& caption);
Target Window(const std::string& caption);
// Control `id` of the window with this caption.
Target Control(const std::string& caption, int id);
// The window that has the focus.
Target Focus();

struct Keys {
    bool shift = false, ctrl = false, alt = false;
};

// ---- Steps ----
void Type(const std::string& text);               // each character as a key
void Press(WPARAM vk, Keys keys = {});            // Enter, Tab, Escape, arrows... with their characters
void PressAlt(char letter);                       // Alt+letter: a mnemonic
void PressCtrl(char letter);                      // Ctrl+letter
void Click(Target target, bool doubleClick = false);               // the middle of its first row
void ClickCell(Target target, int dx, int dy, bool doubleClick = false);  // a cell of its window rectangle
void ClickAt(int x, int y, bool doubleClick = false);
// Presses the mouse button on a cell of the target, moves to the given cells, releases on the last.
void Drag(Target target, int dx, int dy, const std::vector<std::pair<int, int>>& path);
void TypeInto(Target target, const std::string& text);  // clicks into the field, selects all, types
// Opens the window's system menu with Alt+Space and chooses the item with
// this command id by its underlined letter.
void ChooseSystemMenu(Target window, UINT command);
void AnswerBox(int buttonId);                     // the next message box
void Wait(DWORD ms);
void Check(std::function<void()> check, const std::string& label = "check");
void WaitUntil(std::function<bool()> condition, const std::string& label = "condition");

// ---- Reading ----
std::string TextOf(HWND hwnd);
bool IsChecked(HWND button);
// The screen as it is once every window has painted what it has pending.
void PaintPending();
std::string Screen();                             // the whole screen, rows joined with "\n"
std::vector<std::string> ScreenRows();
bool ScreenShows(const std::string& text);
// The screen cells a window covers, row by row (trailing blanks removed).
std::vector<std::string> CellsOf(HWND hwnd);
// The last message box the headless backend recorded: its text and caption.
std::string LastBoxText();
std::string LastBoxCaption();
// Whether the last message box shown had the text (and, when given, the caption)
// of these string-table entries of appInstance: "expect message 72".
bool LastBoxShows(UINT textId, UINT captionId = 0);

// Steps that could not be carried out (a click that found no window...).
const std::vector<std::string>& Problems();
void ClearProblems();

// Runs the message loop of a modeless dialog (with IsDialogMessage) until the
// script is done or `until` holds; answers whether `until` came true.
bool RunModeless(HWND dialog, std::function<bool()> until = nullptr);

}  // namespace driver
