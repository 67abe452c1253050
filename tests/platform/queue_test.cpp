// The message queue: send against post, WM_PAINT and WM_TIMER only when
// nothing else waits, PeekMessage with and without removing, characters from
// key strokes, WM_QUIT, and timers on the virtual clock.
#include "test_support.h"

#include "platform/user/window_internal.h"

namespace {

// A window class that logs every message it gets.
std::vector<std::string> logged;
// An empty name means the message is not logged, which keeps creation, focus and similar traffic
// out of the expected lists. Private messages are numbered from WM_USER, so WM_USER + 3 becomes
// "user3".
std::string Name(UINT m) {
    switch (m) {
        case WM_PAINT: return "paint";
        case WM_TIMER: return "timer";
        case WM_CHAR: return "char";
        case WM_KEYDOWN: return "keydown";
        case WM_KEYUP: return "keyup";
        case WM_SYSKEYDOWN: return "syskeydown";
        case WM_SYSCHAR: return "syschar";
        case WM_SYSKEYUP: return "syskeyup";
        default: return m >= WM_USER ? "user" + std::to_string(m - WM_USER) : "";
    }
}
// Timers and characters carry their wParam in the log, as in "timer:7" or "char:97" for 'a'. The
// entry is made before DefWindowProc runs, and passing WM_PAINT on to it is what validates the
// window; otherwise the paint would stay due and come back.
LRESULT CALLBACK_Log(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
    std::string name = Name(m);
    if (!name.empty()) {
        if (m == WM_TIMER || m == WM_CHAR || m == WM_SYSCHAR) name += ":" + std::to_string(w);
        logged.push_back(name);
    }
    return DefWindowProc(hwnd, m, w, l);
}

// The tests share one visible window whose procedure writes to the file-wide log. SetUp registers
// the class, creates the window and lets its first paint pass, then empties the log so that a test
// sees just what it caused. Time is virtual and moves through AdvanceVirtualClock or while the
// code waits on scripted steps.
class QueueTest : public CoreHeadlessTest {
protected:
    void SetUp() override {
        CoreHeadlessTest::SetUp();
        logged.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = CALLBACK_Log;
        wc.lpszClassName = "LogWindow";
        ASSERT_NE(0, RegisterClass(&wc));
        hwnd = CreateWindow("LogWindow", "log", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 20, 5, 0, 0, 0, nullptr);
        ASSERT_TRUE(IsWindow(hwnd));
        headless::Pump();  // the first paint
        logged.clear();
    }
    // Takes and dispatches everything that is due now; answers the log.
    std::vector<std::string> Drain() {
        // The log is copied and then emptied, so a second call reports just what came after the
        // first. Entries that SendMessage made earlier are part of the answer unless the test
        // cleared them.
        headless::Pump();
        std::vector<std::string> out = logged;
        logged.clear();
        return out;
    }
    HWND hwnd = 0;
};

// SendMessage calls the window procedure directly, so "user3" is logged while the two messages
// posted earlier still wait for a loop to fetch them.
TEST_F(QueueTest, SendRunsAtOncePostWaitsForTheLoopInOrder) {
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    SendMessage(hwnd, WM_USER + 3, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"user3"}, logged);
    logged.clear();
    EXPECT_EQ((std::vector<std::string>{"user1", "user2"}), Drain());
}

// The timer and the paint are due before anything is posted, yet both come after the posted
// messages, and the paint comes before the timer. A timer of 100 ms is due once the clock has
// moved exactly 100.
TEST_F(QueueTest, PaintAndTimerComeOnlyWhenNothingElseWaits) {
    SetTimer(hwnd, 7, 100, nullptr);
    AdvanceVirtualClock(100);
    InvalidateRect(hwnd, nullptr, TRUE);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"user1", "user2", "paint", "timer:7"}), Drain());
    // The paint was validated and the timer moved on: nothing more is due now.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(QueueTest, PeekWithoutRemovingLeavesTheMessageAndPaintStaysUntilValidated) {
    PostMessage(hwnd, WM_USER + 5, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_USER + 5, msg.message);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_USER + 5, msg.message);
    // Equal lower and upper bounds select a single message number.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(hwnd, msg.hwnd);
    EXPECT_EQ(1, msg.wParam);
    EXPECT_EQ(2, msg.lParam);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));

    // WM_PAINT is made from the update area and is not a stored message. Nothing is dispatched
    // here, so the window procedure gets no chance to validate, and the paint returns until
    // ValidateRect empties the area.
    InvalidateRect(hwnd, nullptr, FALSE);
    for (int i = 0; i < 2; ++i) {  // removing does not clear the update area
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(WM_PAINT, msg.message);
    }
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

// The second window is created without WS_VISIBLE, so no paint of its own disturbs the order.
// Filtering by window passes over its older message, the range 5 to 10 then picks WM_USER + 9, and
// zeros, meaning no filter, finally yield the message that was passed over.
TEST_F(QueueTest, FiltersSelectByWindowAndRange) {
    HWND other = CreateWindow("LogWindow", "", WS_OVERLAPPED, 0, 0, 5, 5, 0, 0, 0, nullptr);
    PostMessage(other, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    PostMessage(hwnd, WM_USER + 9, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_USER + 2, msg.message);
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 5, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(WM_USER + 9, msg.message);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(other, msg.hwnd);
}

// Destroying the window must drop both its waiting message and its timer. The clock moves 50 ms,
// well past the 10 ms period, to show that the timer is gone.
TEST_F(QueueTest, MessagesOfADestroyedWindowAreDropped) {
    HWND other = CreateWindow("LogWindow", "", WS_OVERLAPPED, 0, 0, 5, 5, 0, 0, 0, nullptr);
    PostMessage(other, WM_USER + 1, 0, 0);
    SetTimer(other, 1, 10, nullptr);
    DestroyWindow(other);
    EXPECT_FALSE(PostMessage(other, WM_USER + 2, 0, 0));
    AdvanceVirtualClock(50);
    EXPECT_TRUE(Drain().empty());
}

// Of the three plain strokes, 'a', 'B' and F1, just 'B' is typed with Shift, hence 0, 1, 0. F1
// yields no character, and Alt+X comes as the system variants with 120 for 'x'. Each character
// must arrive between its key's down and up messages.
TEST_F(QueueTest, KeysBecomeCharactersThroughTranslateMessage) {
    SetFocus(hwnd);
    headless::Type("aB");
    headless::Key(VK_F1);
    headless::Key('X', 'x', false, false, true);  // Alt+X
    MSG msg;
    std::vector<int> shifts;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // The key state must match the message just taken, not the end of the script, so it is
        // sampled here before the next message is fetched.
        if (msg.message == WM_KEYDOWN) shifts.push_back(GetKeyState(VK_SHIFT) < 0);
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::vector<std::string> expected = {"keydown", "char:97",  "keyup",      "keydown",     "char:66",
                                         "keyup",   "keydown",  "keyup",      "syskeydown",  "syschar:120",
                                         "syskeyup"};
    EXPECT_EQ(expected, logged);
    EXPECT_EQ((std::vector<int>{0, 1, 0}), shifts);
    EXPECT_EQ(0, GetKeyState(VK_SHIFT) & 0x8000);
}

// The quit request waits behind the message posted before it. GetMessage then returns FALSE, with
// the exit code in wParam.
TEST_F(QueueTest, QuitEndsGetMessageAfterWhatWasPostedBefore) {
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostQuitMessage(4);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(WM_USER + 1, msg.message);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(WM_QUIT, msg.message);
    EXPECT_EQ(4, msg.wParam);
}

// With a window, SetTimer answers the id it was given. The quit step comes at 1000 ms, so the
// timer fires six times, at 150 to 900, and the next one at 1050 is not reached. A second
// KillTimer finds nothing and fails.
TEST_F(QueueTest, TimersFireOnTheVirtualClockAndStopWhenKilled) {
    EXPECT_EQ(100, SetTimer(hwnd, 100, 150, nullptr));
    DWORD start = GetTickCount();
    headless::Wait(1000);
    headless::Do([] { PostQuitMessage(0); }, "quit");
    std::vector<DWORD> fired;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_TIMER) fired.push_back(GetTickCount() - start);
        DispatchMessage(&msg);
    }
    // GetMessage waits; virtual time jumps from timer to timer until the step is due.
    EXPECT_EQ((std::vector<DWORD>{150, 300, 450, 600, 750, 900}), fired);
    EXPECT_TRUE(failures.empty());
    logged.clear();

    EXPECT_TRUE(KillTimer(hwnd, 100));
    EXPECT_FALSE(KillTimer(hwnd, 100));
    AdvanceVirtualClock(1000);
    EXPECT_EQ(std::vector<std::string>{}, Drain());
}

// The first deadline is 100. Setting the timer again at 90 moves it to 190, so nothing is due at
// 110 and the message comes at 190.
TEST_F(QueueTest, SettingATimerAgainRestartsItAndTimerProcsGetTheirCalls) {
    SetTimer(hwnd, 5, 100, nullptr);
    AdvanceVirtualClock(90);
    SetTimer(hwnd, 5, 100, nullptr);  // restarts from now
    AdvanceVirtualClock(20);
    EXPECT_TRUE(Drain().empty());
    AdvanceVirtualClock(80);
    EXPECT_EQ(std::vector<std::string>{"timer:5"}, Drain());
    KillTimer(hwnd, 5);

    // A lambda passed as a plain function pointer cannot capture, so the list has to be static. It
    // outlives the test, hence the clear when tests are repeated in one process.
    static std::vector<UINT> calls;
    calls.clear();
    // Without a window the id passed in is not used: the call picks one and returns it, and that
    // value is needed to kill the timer. The callback runs when Pump dispatches the timer message.
    UINT id = SetTimer(0, 0, 30, [](HWND, UINT, UINT timerId, DWORD) { calls.push_back(timerId); });
    ASSERT_NE(0, id);
    AdvanceVirtualClock(30);
    headless::Pump();
    AdvanceVirtualClock(30);
    headless::Pump();
    EXPECT_EQ((std::vector<UINT>{id, id}), calls);
    EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(QueueTest, AnEmptyPollingLoopLetsTimeReachTheNextTimer) {
    // A loop that only peeks (as a paused search does) must not spin with
    // virtual time standing still.
    SetTimer(hwnd, 9, 500, nullptr);
    headless::Wait(1000);
    MSG msg;
    bool gotTimer = false;
    // The limit turns a clock that stands still into a failed test instead of an endless loop.
    for (int i = 0; i < 5000 && !gotTimer; ++i) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) gotTimer = msg.message == WM_TIMER;
    }
    EXPECT_TRUE(gotTimer);
    EXPECT_GE(GetTickCount(), 500u);
}

// The scripted step runs while WaitMessage blocks and posts the message 40 ms later. WaitMessage
// returns without taking it, so PeekMessage still finds it and the clock has moved exactly 40.
TEST_F(QueueTest, WaitMessageReturnsWhenSomethingIsThere) {
    DWORD start = GetTickCount();
    headless::Wait(40);
    headless::Do([this] { PostMessage(hwnd, WM_USER + 4, 0, 0); });
    WaitMessage();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_USER + 4, msg.message);
    EXPECT_EQ(40u, GetTickCount() - start);
}

}  // namespace
