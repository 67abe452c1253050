/*
 * Builds a script step by step and then runs the whole program against it. Helpers such as
 * EmptyField, Command and Check only queue work, so their order in the test is the order of the
 * script. RunProgram comes after them, since it appends the last Escape and hands control to
 * KestrumMain. Readers such as Text and History look at live windows, so they belong inside a
 * step.
 */
#include "program_run.h"
#include "platform/user/dialogs.h"
#include "platform/user/menus.h"

#include "app/startup.h"

void ProgramRunTest::RunProgram() {
    headless::Key(VK_ESCAPE);
    char commandLine[] = "";
    EXPECT_EQ(KestrumMain(appInstance, OtherInstanceRunning() ? appInstance : 0, commandLine, SW_SHOWNORMAL), 0);
    // Steps left over mean that the program ended before the script did.
    EXPECT_EQ(headless::StepsLeft(), 0u);
    EXPECT_EQ(failures(), std::vector<std::string>{});
    EXPECT_EQ(headless::AnswersLeft(), 0u);
}

void ProgramRunTest::EmptyField(int field) {
    // The field number is captured by value because the step runs after this function has
    // returned; comboEdits is read only then, when the window exists.
    headless::Do([field] {
        SetWindowText(comboEdits[field], "");
        SetFocus(comboEdits[field]);
    }, "empty field " + std::to_string(field));
}

void ProgramRunTest::FocusField(int field) {
    headless::Do([field] { SetFocus(comboEdits[field]); }, "focus field " + std::to_string(field));
}

void ProgramRunTest::Command(WPARAM id) {
    // The 16-bit layout of WM_COMMAND: the control's handle in the low word and notification 0, a
    // click, in the high word.
    headless::Do([id] { PostMessage(mainWindow, WM_COMMAND, id, MAKELPARAM(GetDlgItem(mainWindow, id), 0)); },
                 "command " + std::to_string(id));
}

void ProgramRunTest::SysCommand(WPARAM id) {
    headless::Do([id] { PostMessage(mainWindow, WM_SYSCOMMAND, id, 0); }, "system command " + std::to_string(id));
}

void ProgramRunTest::LetSearchEnd() {
    // The results window has run the search once its Pause button is off; Exit closes it.
    headless::WaitUntil([] { return resultsWindow != 0 && !IsWindowEnabled(GetDlgItem(resultsWindow, 224)); },
                        "the search is complete");
    headless::Key(VK_ESCAPE);
    headless::WaitUntil([] { return resultsWindow == 0 && IsWindowEnabled(mainWindow) != 0; },
                        "the results window has closed");
}

void ProgramRunTest::Check(std::function<void()> check, std::string label) {
    // A moment later, so that what the steps before it caused has been painted.
    headless::Step step;
    step.delayMs = 1;
    step.action = std::move(check);
    step.label = std::move(label);
    headless::AddStep(std::move(step));
}

std::string ProgramRunTest::Text(int id) {
    char buffer[256] = "";
    GetDlgItemText(mainWindow, id, buffer, sizeof buffer);
    return buffer;
}

bool ProgramRunTest::Enabled(int id) { return IsWindowEnabled(GetDlgItem(mainWindow, id)) != 0; }

bool ProgramRunTest::Checked(int id) { return IsDlgButtonChecked(mainWindow, id) != 0; }

std::vector<std::string> ProgramRunTest::History(int id) {
    std::vector<std::string> entries;
    HWND combo = GetDlgItem(mainWindow, id);
    LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char entry[256] = "";
        // An entry of 255 characters just fits with its terminator. A longer one is listed as an
        // empty string, so the count still matches the combo box.
        if (SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256)
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        entries.push_back(entry);
    }
    return entries;
}
