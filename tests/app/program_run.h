// Runs the whole program (KestrumMain) on a headless script: the test adds steps that type,
// click and look at the windows, RunProgram appends the Escape that ends it, runs it, and
// checks that it ended with exit code 0 and the script was used up as written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "program_fixture.h"

class ProgramRunTest : public ProgramTest {
protected:
    // Runs the program with the script built so far, ended by Escape in the main window.
    void RunProgram();

    // Focus on one of the four fields (0 FIND ... 3 EXCLUDE), with its text emptied.
    static void EmptyField(int field);
    static void FocusField(int field);
    // Steps that post a command (or system command) to the main window, as a click or a menu
    // choice would, so that a modal window it opens runs from the program's own loop.
    static void Command(WPARAM id);
    static void SysCommand(WPARAM id);
    // Steps after one that starts a search which passes validation: they let the windows that
    // run it take their turn, close the results window with Exit once the search is complete,
    // and wait until the main window is usable again.
    static void LetSearchEnd();
    // A check of the program's state at this point of the script.
    static void Check(std::function<void()> check, std::string label = "check");

    // The state of the main window's controls.
    static std::string Text(int id);
    static bool Enabled(int id);
    static bool Checked(int id);
    static std::vector<std::string> History(int id);
    // Boxes shown since the start of the run, and beeps.
    static size_t BoxCount() { return headless::Boxes().size(); }
};
