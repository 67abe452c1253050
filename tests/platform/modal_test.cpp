// Modal dialogs: a dialog that runs long work inside one of its handlers and
// pumps messages itself, with a second dialog and a message box opened from
// within that work; and the owner's state around modal loops.
#include "window_test_support.h"

namespace {

// Queues key presses, clicks and checks through `driver`, then enters a modal loop that plays
// them, and afterwards examines what happened. DialogBox and MessageBox block, so the whole script
// must be queued before the call. The templates give an owner window, a dialog whose handler pumps
// messages itself, and a dialog opened from within that pumping. The procedures report through
// `log`, `answer`, `stopWork` and `mainEnabledDuringWork`, and the order of the `log` entries
// shows how the nested loops unwind. Since these are globals, the fixture resets the ones that
// later tests depend on.
const char* kScript = R"(
MAIN DIALOG 0, 0, 200, 80
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Main"
BEGIN
    PUSHBUTTON "&Go", 1, 10, 10, 40, 14
END
WORK DIALOG 10, 10, 160, 60
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Work"
BEGIN
    RTEXT "0", 20, 10, 8, 40, 8
    PUSHBUTTON "&Second", 10, 10, 30, 50, 14
    PUSHBUTTON "E&xit", 2, 80, 30, 50, 14
END
SECOND DIALOG 20, 20, 120, 50
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Second"
BEGIN
    PUSHBUTTON "&Ask", 30, 10, 20, 40, 14
    PUSHBUTTON "Cancel", 2, 60, 20, 40, 14
END
)";

constexpr UINT StartWork = WM_USER + 1;
std::vector<std::string> log;
bool stopWork = false;
int answer = 0;
HWND mainWindow = 0;
bool mainEnabledDuringWork = true;

BOOL SecondProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    if (wParam == 30) {
        // Blocks inside this handler until the box is answered, so the log line follows the answer
        // and comes before the dialog can report its own end.
        answer = MessageBox(hwnd, "Carry on?", "Question", MB_YESNO | MB_ICONQUESTION);
        log.push_back("answer " + std::to_string(answer));
    }
    if (wParam == IDCANCEL) EndDialog(hwnd, 3);
    return TRUE;
}

BOOL WorkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Posted, not called directly, so that WM_INITDIALOG returns first and the work runs from
        // the dialog's own message loop.
        PostMessage(hwnd, StartWork, 0, 0);
        return TRUE;
    case StartWork: {
        log.push_back("work starts");
        mainEnabledDuringWork = IsWindowEnabled(mainWindow) != 0;
        // The turn limit ends the work even if the script never presses Exit, so a broken test
        // fails instead of hanging.
        long turns = 0;
        // The work hands every waiting message on, as a long search does.
        while (!stopWork && ++turns < 200000) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                // PeekMessage has taken the quit message off the queue, so it is posted again for
                // the enclosing modal loop. The break leaves only the inner loop; `stopWork` ends
                // the outer one.
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    stopWork = true;
                    break;
                }
                // IsDialogMessage must come first, since it turns Alt+letter, Tab and Escape into
                // dialog actions. Only what it declines is translated and dispatched.
                if (!IsDialogMessage(hwnd, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            // The counter changes every 50 turns and wraps at 1000: turn 50 shows 1, turn 50000
            // shows 0 again.
            if (turns % 50 == 0) SetDlgItemInt(hwnd, 20, static_cast<UINT>(turns / 50 % 1000), FALSE);
        }
        log.push_back("work returns");
        return TRUE;
    }
    case WM_COMMAND:
        // Reached from the work's own DispatchMessage or IsDialogMessage, so the StartWork handler
        // is still on the stack while the second dialog runs.
        if (wParam == 10) log.push_back("second returned " + std::to_string(DialogBox(1, "SECOND", hwnd, SecondProc)));
        if (wParam == IDCANCEL) {
            log.push_back("exit");
            // Both are needed: EndDialog sets the result but does not break the running while
            // loop, and DialogBox cannot return until that loop has.
            stopWork = true;
            EndDialog(hwnd, 5);
        }
        return TRUE;
    default: return FALSE;
    }
}

BOOL MainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::vector<int> filterCodes;
HHOOK filterHook = 0;
LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    // Records a code only when it differs from the last one, so a long run of messages from one
    // loop leaves a single entry.
    if (filterCodes.empty() || filterCodes.back() != code) filterCodes.push_back(code);
    return CallNextHookEx(filterHook, code, wParam, lParam);
}

class ModalTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kScript);
        log.clear();
        filterCodes.clear();
        stopWork = false;
        answer = 0;
        // A modeless owner, so that the tests can see it disabled during a modal loop and enabled
        // afterwards.
        mainWindow = CreateDialog(1, "MAIN", 0, MainProc);
        filterHook = SetWindowsHookEx(WH_MSGFILTER, FilterHook, 1, GetCurrentTask());
    }
    void TearDown() override {
        UnhookWindowsHookEx(filterHook);
        if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
        WindowTest::TearDown();
    }
};

TEST_F(ModalTest, LongWorkKeepsWorkingWhileADialogAndAMessageBoxOpenFromIt) {
    std::vector<std::string> screenDuringBox;
    bool boxModalOverSecond = false;
    // Waits for the first log entry, because Alt+S is meant for the work's own pumping, not for
    // the dialog before the work starts.
    driver::WaitUntil([] { return !log.empty(); }, "the work has started");
    driver::PressAlt('s');
    driver::WaitUntil([] { return driver::WindowCaptioned("Second") != 0; }, "the second dialog is open");
    driver::PressAlt('a');
    driver::WaitUntil([] { return driver::WindowCaptioned("Question") != 0; }, "the question is shown");
    // The state is captured while the box is up; once DialogBox returns there is nothing left to
    // look at.
    driver::Check([&] {
        screenDuringBox = driver::ScreenRows();
        boxModalOverSecond = !IsWindowEnabled(driver::WindowCaptioned("Second")) &&
                             !IsWindowEnabled(driver::WindowCaptioned("Work"));
    });
    driver::PressAlt('n');  // the box's "&No"
    driver::Press(VK_ESCAPE);
    // Control 2 is Exit, whose id equals IDCANCEL. It ends the work dialog with 5, after Escape
    // has ended the second dialog with 3.
    driver::Click(driver::Control("Work", 2));
    int result = DialogBox(1, "WORK", mainWindow, WorkProc);

    EXPECT_EQ(result, 5);
    // IDNO is 7. "exit" precedes "work returns" because the button's handler runs nested inside
    // the work.
    EXPECT_EQ(log, (std::vector<std::string>{"work starts", "answer 7", "second returned 3", "exit", "work returns"}));
    EXPECT_FALSE(mainEnabledDuringWork);
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    EXPECT_TRUE(boxModalOverSecond);
    bool shown = false;
    for (const std::string& row : screenDuringBox) shown = shown || row.find("Carry on?") != std::string::npos;
    EXPECT_TRUE(shown);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].caption, "Question");
    // The second dialog's loop and the box's loop each showed their messages to the filter hook.
    EXPECT_NE(std::find(filterCodes.begin(), filterCodes.end(), MSGF_DIALOGBOX), filterCodes.end());
    EXPECT_NE(std::find(filterCodes.begin(), filterCodes.end(), MSGF_MESSAGEBOX), filterCodes.end());
    EXPECT_FALSE(IsWindow(driver::WindowCaptioned("Work")));
}

TEST_F(ModalTest, EndDialogReturnsOnlyAfterTheHandlerThatWasRunningReturns) {
    driver::WaitUntil([] { return !log.empty(); }, "the work has started");
    driver::PressAlt('x');
    EXPECT_EQ(DialogBox(1, "WORK", mainWindow, WorkProc), 5);
    // "exit" came from inside the work's own pumping, and the box only ended after the work returned.
    EXPECT_EQ(log, (std::vector<std::string>{"work starts", "exit", "work returns"}));
    EXPECT_EQ(GetActiveWindow(), mainWindow);
}

TEST_F(ModalTest, QuitMessageEndsTheModalLoopAndIsPostedAgain) {
    HWND second = 0;
    // Runs inside the second dialog's loop, so it can note the window's handle before the quit
    // message closes it.
    driver::Check([&] {
        second = driver::WindowCaptioned("Second");
        PostQuitMessage(4);
    });
    // The answer is -1, not a value from EndDialog, which tells the caller that the dialog was cut
    // short.
    EXPECT_EQ(DialogBox(1, "SECOND", mainWindow, SecondProc), -1);
    EXPECT_NE(second, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    MSG msg;
    // The loop must put the quit message back with its code 4, or an outer loop would never learn
    // of it.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4);
}

TEST_F(ModalTest, MessageBoxKeysAndIcons) {
    struct Case {
        UINT flags;
        std::function<void()> keys;
        int expected;
        const char* icon;
    };
    // Escape answers OK in a box with only that button and Cancel where there is one. A Yes/No box
    // has neither, so Escape leaves it open and Alt+N has to close it. Tab moves from OK to Cancel
    // before Return presses it.
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, [] { driver::Press(VK_RETURN); }, IDOK, "(X)"},
        {MB_OK, [] { driver::Press(VK_ESCAPE); }, IDOK, nullptr},
        {MB_OKCANCEL | MB_ICONQUESTION, [] { driver::Press(VK_ESCAPE); }, IDCANCEL, "(?)"},
        {MB_OKCANCEL, [] { driver::Press(VK_TAB); driver::Press(VK_RETURN); }, IDCANCEL, nullptr},
        {MB_YESNO | MB_ICONQUESTION, [] { driver::Press(VK_RETURN); }, IDYES, "(?)"},
        {MB_YESNO | MB_DEFBUTTON2, [] { driver::Press(VK_RETURN); }, IDNO, nullptr},
        {MB_YESNO, [] { driver::Press(VK_ESCAPE); driver::PressAlt('n'); }, IDNO, nullptr},
        {MB_YESNO, [] { driver::Click(driver::Control("Box", IDNO)); }, IDNO, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        headless::Clear();
        bool iconShown = false;
        // Queued ahead of the keys, since they close the box. Without an expected icon the flag
        // stays false.
        driver::Check([&] { iconShown = c.icon && driver::ScreenShows(c.icon); });
        c.keys();
        EXPECT_EQ(MessageBox(mainWindow, "Line one\n\nLine three", "Box", c.flags), c.expected);
        EXPECT_EQ(iconShown, c.icon != nullptr);
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        EXPECT_EQ(driver::WindowCaptioned("Box"), 0);
    }
}

TEST_F(ModalTest, QueuedAnswersStillAnswerBoxesWithoutShowingThem) {
    driver::AnswerBox(IDNO);
    EXPECT_EQ(MessageBox(mainWindow, "Sure?", "Ask", MB_YESNO), IDNO);
    // The box is recorded although it took its answer from the queue.
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Sure?");
}

}  // namespace
