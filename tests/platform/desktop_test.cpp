// A resized screen keeps every window within reach.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DesktopTest : public HeadlessTest {
protected:
    HWND MakeWindow(int x, int y, int w, int h) {
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = "DesktopTestWindow";
            RegisterClass(&wc);
            registered = true;
        }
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
