// Where the keyboard goes around modal loops and the help window: a message box takes the
// keyboard when it opens and gives it back to the window the user was in, even when its owner
// is held by another modal dialog; keys never reach a disabled window; a focus move posted to a
// dialog that has meanwhile lost the activation (to the help window, to a message box) waits
// for the dialog's next activation instead of taking the activation back.
#include "window_test_support.h"

#include <fstream>

#include "platform/user/commdlg.h"

namespace {

const char* kScript = R"(
MAIN DIALOG 0, 0, 200, 80
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Main"
BEGIN
    EDITTEXT 100, 10, 10, 80, 12
    PUSHBUTTON "&Help", 101, 10, 30, 40, 14
    PUSHBUTTON "&Box", 102, 60, 30, 40, 14
    PUSHBUTTON "Exit", 2, 110, 30, 40, 14
END
HELD DIALOG 10, 10, 160, 60
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Held"
BEGIN
    EDITTEXT 200, 10, 10, 80, 12
    PUSHBUTTON "&Ask", 201, 10, 30, 40, 14
    PUSHBUTTON "&Off", 202, 60, 30, 40, 14
    PUSHBUTTON "Cancel", 2, 110, 30, 40, 14
END
)";

HWND mainWindow = 0;
std::string helpFile;

// The main window opens help and puts its focus back on its field afterwards, as the program's
// Help buttons do; "&Box" asks a question with a focus move already waiting.
BOOL MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    if (wParam == 101) {
        WinHelp(hwnd, helpFile.c_str(), HELP_CONTEXT, 7);
        PostMessage(hwnd, WM_NEXTDLGCTL, GetDlgItem(hwnd, 100), TRUE);
    } else if (wParam == 102) {
        PostMessage(hwnd, WM_NEXTDLGCTL, GetDlgItem(hwnd, 100), TRUE);
        MessageBox(hwnd, "Go on?", "Question", MB_OK);
    } else if (wParam == IDCANCEL) {
        DestroyWindow(hwnd);
    }
    return TRUE;
}

// A modal dialog over the main window whose "&Ask" shows a message box owned by the main
// window (as the help hook's error does) and whose "&Off" disables its own focused button.
BOOL HeldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    if (wParam == 201) MessageBox(mainWindow, "No help", "Help", MB_OK | MB_ICONSTOP);
    if (wParam == 202) EnableWindow(GetDlgItem(hwnd, 202), FALSE);
    if (wParam == IDCANCEL) EndDialog(hwnd, 9);
    return TRUE;
}

std::string Text(HWND dialog, int id) { return driver::TextOf(GetDlgItem(dialog, id)); }
HWND Held() { return driver::WindowCaptioned("Held"); }

class FocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kScript);
        helpFile = dir_ / "test.hlp";
        std::ofstream(helpFile) << "#kestrum-help 1\n#contents 1\n#topic 1 Contents\nAll.\n#topic 7 Main\nText.\n";
        mainWindow = CreateDialog(1, "MAIN", 0, MainProc);
        ASSERT_NE(mainWindow, 0);
        SetFocus(GetDlgItem(mainWindow, 100));
    }
    void TearDown() override {
        WinHelp(0, "", HELP_QUIT, 0);
        if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
        WindowTest::TearDown();
    }
    TempDir dir_;
};

TEST_F(FocusTest, AMessageBoxOwnedByAHeldWindowGivesTheKeyboardBackToTheDialogItWasOpenedFrom) {
    driver::PressAlt('a');
    driver::WaitUntil([] { return driver::WindowCaptioned("Help") != 0; }, "the box");
    driver::Press(VK_RETURN);  // the box's loop runs: no answer is queued
    driver::Type("xy");
    driver::Check([] {
        EXPECT_EQ(GetActiveWindow(), Held());
        EXPECT_EQ(Text(Held(), 200), "xy");
        EXPECT_EQ(Text(mainWindow, 100), "");
    });
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(1, "HELD", mainWindow, HeldProc), 9);
    EXPECT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(GetActiveWindow(), mainWindow);
}

TEST_F(FocusTest, KeysNeverReachADisabledWindow) {
    // A focus left under the held main window: the keys are refused there with a beep.
    driver::Check([] { SetFocus(GetDlgItem(mainWindow, 100)); });
    driver::Type("q");
    driver::Press(VK_ESCAPE);
    driver::Check([] {
        EXPECT_EQ(Text(mainWindow, 100), "");
        EXPECT_NE(Held(), 0);
        EXPECT_EQ(headless::BeepCount(), 2);
    });
    // A disabled control that keeps the focus leaves the keys to its dialog: Escape works.
    driver::Check([] { SetFocus(GetDlgItem(Held(), 202)); });
    driver::Press(VK_RETURN);  // "&Off" disables itself
    driver::Check([] { EXPECT_EQ(GetFocus(), GetDlgItem(Held(), 202)); });
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(1, "HELD", mainWindow, HeldProc), 9);
}

TEST_F(FocusTest, TheHelpButtonLeavesTheHelpWindowOnTopWithTheKeyboardAndEscapeClosesOnlyIt) {
    static HWND help = 0;
    driver::PressAlt('h');
    driver::Check([] {
        help = FindWindow("KestrumHelpWindow", nullptr);
        EXPECT_NE(help, 0);
        EXPECT_EQ(GetActiveWindow(), help);
        EXPECT_EQ(GetFocus(), help);
        EXPECT_EQ(platform::TopLevelWindows().front(), help);
    });
    driver::Type("zz");
    driver::Press(VK_ESCAPE);
    driver::Check([] {
        EXPECT_FALSE(IsWindow(help));
        EXPECT_TRUE(IsWindow(mainWindow));
        EXPECT_EQ(Text(mainWindow, 100), "");
        // The focus move the button asked for, once the main window is active again.
        EXPECT_EQ(GetActiveWindow(), mainWindow);
        EXPECT_EQ(GetFocus(), GetDlgItem(mainWindow, 100));
    });
    driver::Press(VK_ESCAPE);  // now the main window's Exit
    MSG msg;
    while (IsWindow(mainWindow) && GetMessage(&msg, 0, 0, 0))
        if (!IsDialogMessage(mainWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
}

TEST_F(FocusTest, AMessageBoxTakesTheKeyboardEvenWithAFocusMoveWaitingForItsOwner) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        SCOPED_TRACE(key);
        headless::Clear();
        driver::Check([] { EXPECT_EQ(GetFocus(), GetDlgItem(driver::WindowCaptioned("Question"), IDOK)); });
        driver::Press(key);
        SendMessage(mainWindow, WM_COMMAND, 102, 0);
        EXPECT_EQ(driver::WindowCaptioned("Question"), 0);
        EXPECT_EQ(headless::StepsLeft(), 0u);
        headless::Pump();
        EXPECT_EQ(GetFocus(), GetDlgItem(mainWindow, 100));
    }
}

}  // namespace
