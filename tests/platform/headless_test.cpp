// The headless backend: scripted steps on virtual time, answers to message
// boxes, and a failure instead of a hang when the script runs out.
#include "test_support.h"

#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

namespace {

class HeadlessScript : public CoreHeadlessTest {};

// Runs the ordinary message loop until WM_QUIT.
int RunLoop() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

TEST_F(HeadlessScript, ExhaustedScriptWhileWaitingFailsAndEndsTheLoop) {
    headless::Do([] {}, "only step");
    EXPECT_EQ(0, RunLoop());
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("exhausted"));
    EXPECT_NE(std::string::npos, failures[0].find("after step 1 of 1 (only step)"));
}

TEST_F(HeadlessScript, ConditionThatCanNeverComeTrueFailsToo) {
    headless::WaitUntil([] { return false; }, "never");
    EXPECT_EQ(0, RunLoop());
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("never"));
}

TEST_F(HeadlessScript, StepsComeInOrderWhenDueAndTimersFillTheGaps) {
    WNDCLASS wc{};
    static std::vector<std::string> seen;
    seen.clear();
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER) seen.push_back("timer@" + std::to_string(GetTickCount()));
        if (m == WM_CHAR) seen.push_back(std::string("char ") + static_cast<char>(w) + "@" + std::to_string(GetTickCount()));
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Seen";
    RegisterClass(&wc);
    HWND w = CreateWindow("seen", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 3, 0, 0, 0, nullptr);
    SetFocus(w);
    SetTimer(w, 1, 150, nullptr);
    headless::Type("a");
    headless::Wait(400);
    headless::Type("b");
    headless::WaitUntil([&] { return seen.size() >= 6; }, "two more timers");
    headless::Do([] { PostQuitMessage(9); }, "quit");
    EXPECT_EQ(9, RunLoop());
    std::vector<std::string> expected = {"char a@0", "timer@150", "timer@300", "char b@400", "timer@450", "timer@600"};
    EXPECT_EQ(expected, seen);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(0u, headless::StepsLeft());
}

TEST_F(HeadlessScript, BoxWithoutAnAnswerIsAFailureAndGetsItsDefaultButton) {
    CoreOnly core;  // no boxes of the window layer's own in this test
    EXPECT_EQ(IDNO, MessageBox(0, "Overwrite?", "Kestrum", MB_YESNO | MB_DEFBUTTON2));
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("Kestrum: Overwrite?"));
    ASSERT_EQ(1u, headless::Boxes().size());
    EXPECT_EQ(IDNO, headless::Boxes()[0].answer);
}

TEST_F(HeadlessScript, ScreenIsReadBackAsText) {
    CoreOnly core;  // the screen as written, without windows composed over it
    {
        // A character in the first unit of each cell, as text is drawn (a cell is a unit on a terminal).
        Screen& screen = platform::TheScreen();
        const std::string text = "Kestrum";
        for (int i = 0; i < static_cast<int>(text.size()); ++i)
            screen.put(platform::CellsX(2 + i), platform::CellsY(1), text[static_cast<size_t>(i)], DefaultAttr);
        screen.put(0, platform::CellsY(23), '>', DefaultAttr);
    }
    std::vector<std::string> rows = headless::ScreenRows();
    ASSERT_EQ(24u, rows.size());
    EXPECT_EQ("  Kestrum", rows[1]);
    EXPECT_EQ(">", rows[23]);
    headless::Resize(100, 30);
    headless::Pump();
    EXPECT_EQ(30u, headless::ScreenRows().size());
    EXPECT_EQ(platform::CellsX(100), GetSystemMetrics(SM_CXSCREEN));
}

TEST(HeadlessDefaultHandler, EndsTheProcessInsteadOfHanging) {
    ASSERT_EXIT(
        {
            PlatformInit(Backend::Headless);
            MSG msg;
            GetMessage(&msg, 0, 0, 0);
            std::_Exit(0);  // not reached
        },
        ::testing::ExitedWithCode(3), "script is exhausted");
}

}  // namespace
