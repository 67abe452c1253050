// A resized screen keeps every window within reach.
#include <gtest/gtest.h>

#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"
#include "test_support.h"

using platform::TopLevelWindows;

namespace {

// Places and sizes in cells, in the screen's units (a cell is one unit on a terminal).
int X(int cells) { return platform::CellsX(cells); }
int Y(int cells) { return platform::CellsY(cells); }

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
    // A window at cell (x, y), w x h cells; `owner`'s owned popup when it has one.
    HWND MakeWindow(int x, int y, int w, int h, HWND owner = 0, const char* caption = "T") {
        const DWORD style = (owner ? WS_POPUP : WS_OVERLAPPED) | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        return CreateWindow("DesktopTestWindow", caption, style, X(x), Y(y), X(w), Y(h), owner, 0, 0, nullptr);
    }
    // A click (double, when asked) on the second cell of an icon; the driver clicks in cells.
    void ClickIcon(HWND hwnd, bool doubleClick) {
        RECT icon = Rect(hwnd);
        headless::Click(platform::CellOfX(icon.left) + 1, platform::CellOfY(icon.top), doubleClick);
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
    HWND zoomed = MakeWindow(3, 2, 30, 8);
    ShowWindow(zoomed, SW_MAXIMIZE);
    headless::Resize(120, 40);
    headless::Pump();
    EXPECT_EQ(Rect(zoomed).right, X(120));  // the maximised window grows with the screen...
    EXPECT_EQ(Rect(zoomed).bottom, Y(40));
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
        {"larger than the screen: at the top", big, 0, 0},
        {"maximised: the whole screen", zoomed, 0, 0},
    };
    for (const Case& c : cases) {
        RECT r = Rect(c.hwnd);
        EXPECT_EQ(X(c.left), r.left) << c.what;
        EXPECT_EQ(Y(c.top), r.top) << c.what;
    }
    EXPECT_EQ(Rect(zoomed).right, X(40));  // ...and shrinks with it
    EXPECT_EQ(Rect(zoomed).bottom, Y(12));
    ShowWindow(zoomed, SW_RESTORE);
    EXPECT_EQ(Rect(zoomed).left, X(3));
    EXPECT_EQ(Rect(zoomed).right, X(33));
    EXPECT_EQ(Y(11), Rect(icon).top);  // the icon is on the new bottom row
    ShowWindow(icon, SW_RESTORE);
    RECT r = Rect(icon);
    EXPECT_LE(r.right, X(40));
    EXPECT_LE(r.top, Y(10));
}

}  // namespace

namespace {

TEST_F(DesktopTest, ADoubleClickOnAnIconRestoresItAndClosesItsMenu) {
    HWND hwnd = MakeWindow(4, 2, 30, 8);
    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd));
    size_t windows = 0;
    // The first click of the pair opens the icon's menu; the second restores the window.
    ClickIcon(hwnd, true);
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
    EXPECT_EQ(X(4), Rect(hwnd).left);
}

}  // namespace

namespace {

// An owner that is minimised takes the windows it owns down with it: only its own icon shows.
// Restored, it brings them back, and an owned window that was an icon itself comes back
// restored with it (a search window minimised along with the main window).
TEST_F(DesktopTest, OwnedWindowsGoWithTheirOwnerIntoItsIconAndComeBackWithIt) {
    struct Case {
        const char* what;
        int ownedBefore;  // SW_SHOW, SW_MINIMIZE or SW_HIDE before the owner goes down
        bool shownAfter;  // the owned window after the owner's restore
    } cases[] = {
        {"an open owned window", SW_SHOW, true},
        {"an owned window minimised first", SW_MINIMIZE, true},
        {"an owned window hidden on purpose", SW_HIDE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = MakeWindow(2, 1, 40, 12);
        SetWindowText(owner, "Owner");
        HWND owned = MakeWindow(10, 4, 30, 8, owner, "Owned");
        ASSERT_NE(owned, 0);
        const RECT ownedPlace = Rect(owned);
        ShowWindow(owned, c.ownedBefore);
        ShowWindow(owner, SW_MINIMIZE);
        headless::Pump();
        EXPECT_TRUE(IsIconic(owner));
        EXPECT_FALSE(IsWindowVisible(owned));
        const std::vector<std::string> rows = headless::ScreenRows();
        EXPECT_EQ(rows.back().find("Owned"), std::string::npos) << rows.back();
        EXPECT_LT(rows.back().find("Owner"), 11u) << rows.back();  // in the first icon's place

        ShowWindow(owner, SW_RESTORE);
        headless::Pump();
        EXPECT_FALSE(IsIconic(owner));
        EXPECT_EQ(IsWindowVisible(owned) != 0, c.shownAfter);
        if (c.shownAfter) {
            EXPECT_FALSE(IsIconic(owned));
            const RECT place = Rect(owned);
            EXPECT_TRUE(EqualRect(&ownedPlace, &place));
            EXPECT_NE(headless::ScreenText().find("Owned"), std::string::npos) << headless::ScreenText();
            RECT client;
            GetClientRect(owned, &client);
            EXPECT_EQ(client.right, X(28));  // its size was given back to it
        }
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
        DestroyWindow(owner);
    }
}

// The owner restored from its icon by a double click, the way a person does it.
TEST_F(DesktopTest, ADoubleClickOnTheOwnersIconBringsBackTheOwnedIconRestored) {
    HWND owner = MakeWindow(2, 1, 40, 12);
    HWND owned = MakeWindow(10, 4, 30, 8, owner, "Owned");
    ShowWindow(owned, SW_MINIMIZE);
    ShowWindow(owner, SW_MINIMIZE);
    ClickIcon(owner, true);
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_FALSE(IsIconic(owned));
    EXPECT_TRUE(IsWindowVisible(owned));
    EXPECT_EQ(GetTopWindow(0), owned);  // above its owner
}

}  // namespace

namespace {

// An icon shows its caption whole, and the icons after it make room when it grows; a row that
// is full goes on in the row above.
TEST_F(DesktopTest, IconsShowTheirWholeCaptions) {
    HWND first = MakeWindow(2, 1, 30, 8);
    HWND second = MakeWindow(4, 3, 30, 8);
    SetWindowText(first, "Searching Found: 7");
    SetWindowText(second, "Done Found: 12345");
    ShowWindow(first, SW_MINIMIZE);
    ShowWindow(second, SW_MINIMIZE);
    headless::Pump();
    std::string bottom = headless::ScreenRows().back();
    EXPECT_NE(bottom.find("Searching Found: 7"), std::string::npos) << bottom;
    EXPECT_NE(bottom.find("Done Found: 12345"), std::string::npos) << bottom;
    EXPECT_LT(bottom.find("Searching"), bottom.find("Done"));  // in the order they went down

    SetWindowText(first, "Searching Found: 123456");
    headless::Pump();
    bottom = headless::ScreenRows().back();
    EXPECT_NE(bottom.find("Searching Found: 123456"), std::string::npos) << bottom;
    EXPECT_NE(bottom.find("Done Found: 12345"), std::string::npos) << bottom;

    headless::Resize(40, 12);
    headless::Pump();
    const std::vector<std::string> rows = headless::ScreenRows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_NE(rows[11].find("Searching Found: 123456"), std::string::npos) << rows[11];
    EXPECT_NE(rows[10].find("Done Found: 12345"), std::string::npos) << rows[10];
    EXPECT_EQ(Rect(second).top, Y(10));
    EXPECT_TRUE(failures.empty());
}

// Restoring the owned window's icon while its owner is an icon brings the owner back too,
// through the owner's own restore command, with the owned window over it.
TEST_F(DesktopTest, RestoringAnOwnedIconWhoseOwnerIsAnIconRestoresBoth) {
    HWND owner = MakeWindow(2, 1, 40, 12);
    HWND owned = MakeWindow(10, 4, 30, 8, owner, "Owned");
    ShowWindow(owned, SW_MINIMIZE);
    ShowWindow(owner, SW_MINIMIZE);
    SendMessage(owned, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_FALSE(IsIconic(owned));
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_TRUE(IsWindowVisible(owned));
    EXPECT_EQ(GetTopWindow(0), owned);
    EXPECT_EQ(GetActiveWindow(), owned);
}

}  // namespace
