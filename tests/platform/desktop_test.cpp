// A resized screen keeps every window within reach.
#include <gtest/gtest.h>

#include "platform/window_internal.h"
#include "test_support.h"

using platform::TopLevelWindows;

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DesktopTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "DesktopTestWindow";
        RegisterClass(&wc);
    }
    HWND MakeWindow(int x, int y, int w, int h) {
        return CreateWindow("DesktopTestWindow", "T", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, y,
                            w, h, 0, 0, 0, nullptr);
    }
    RECT Rect(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
};

TEST_F(DesktopTest, WindowsOutOfReachMoveBackOntoTheScreen) {
    HWND inside = MakeWindow(2, 1, 20, 6);
    HWND right = MakeWindow(60, 3, 20, 6);
    HWND low = MakeWindow(10, 16, 20, 6);
    HWND big = MakeWindow(5, 5, 70, 20);
    HWND icon = MakeWindow(30, 2, 20, 6);
    ShowWindow(icon, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(icon));
    headless::Resize(40, 12);
    headless::Pump();
    EXPECT_TRUE(failures.empty());

    struct Case {
        const char* what;
        HWND hwnd;
        int left, top;
    } cases[] = {
        {"still reachable: stays", inside, 2, 1},
        {"past the right edge", right, 20, 3},
        {"below the last row: just above the icons", low, 10, 5},
        {"larger than the screen", big, 0, 5},
    };
    for (const Case& c : cases) {
        RECT r = Rect(c.hwnd);
        EXPECT_EQ(c.left, r.left) << c.what;
        EXPECT_EQ(c.top, r.top) << c.what;
    }
    EXPECT_EQ(11, Rect(icon).top);  // the icon is on the new bottom row
    ShowWindow(icon, SW_RESTORE);
    RECT r = Rect(icon);
    EXPECT_LE(r.right, 40);
    EXPECT_LE(r.top, 10);
}

}  // namespace

namespace {

TEST_F(DesktopTest, ADoubleClickOnAnIconRestoresItAndClosesItsMenu) {
    HWND hwnd = MakeWindow(4, 2, 30, 8);
    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd));
    RECT icon = Rect(hwnd);
    size_t windows = 0;
    // The first click of the pair opens the icon's menu; the second restores the window.
    headless::Click(icon.left + 1, icon.top, true);
    headless::Do([&] { windows = TopLevelWindows().size(); });
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_EQ(1u, windows);  // no menu left open
    EXPECT_EQ(4, Rect(hwnd).left);
}

}  // namespace
