// A window's frame: the system menu with items of the program's own,
// minimising and restoring, moving and sizing with the keyboard and the mouse.
#include "window_test_support.h"

#include "platform/user/screen.h"
#include "platform/user/user_internal.h"
#include "pixel_font_backend.h"

#include <cstdlib>
#include <memory>

namespace {

const char* kScript = R"(
FRAME DIALOG 4, 4, 120, 60
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_VISIBLE
CAPTION "Frame"
BEGIN
    PUSHBUTTON "OK", 1, 10, 10, 40, 14
END
)";

std::vector<std::string> seen;

BOOL FrameProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU) return FALSE;  // opening the menu itself
        seen.push_back("syscommand " + std::to_string(wParam));
        return wParam == 3;  // the program's own item is handled here
    case WM_SIZE:
        seen.push_back("size " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "x" +
                       std::to_string(HIWORD(lParam)));
        return FALSE;
    default: return FALSE;
    }
}

class FrameTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kScript);
        seen.clear();
        frame = CreateDialog(1, "FRAME", 0, FrameProc);
        ASSERT_NE(frame, 0);
        HMENU menu = GetSystemMenu(frame, FALSE);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, 3, "&About...");
        Settle();
        seen.clear();
    }
    void Run() { driver::RunModeless(frame); }
    RECT Rect() {
        RECT r;
        GetWindowRect(frame, &r);
        return r;
    }
    // The screen cells the frame covers, across and down (what a click of the driver counts in).
    int CellsAcross() {
        RECT r = Rect();
        return platform::CellOfX(r.right - 1) - platform::CellOfX(r.left) + 1;
    }
    int CellsDown() {
        RECT r = Rect();
        return platform::CellOfY(r.bottom - 1) - platform::CellOfY(r.top) + 1;
    }
    HWND frame = 0;
};

TEST_F(FrameTest, SystemMenuShowsItsItemsAndCarriesTheProgramsOwn) {
    std::vector<std::string> screen;
    std::vector<std::string> separators;  // the cells of the menu's separator rows, as held
    UINT restoreState = 0, sizeState = 0;
    driver::Press(VK_SPACE, driver::Keys{false, false, true});
    driver::Check([&] {
        screen = driver::ScreenRows();
        // Each item a row of cells; what the cells show, and what each cell's first unit holds.
        RECT items = platform::ClientRectOnScreen(OpenMenuWindow());
        const int across = (items.right - items.left) / platform::CellsX(1);
        for (int y = items.top; y < items.bottom; y += platform::CellsY(1)) {
            std::string shown = screen[static_cast<size_t>(platform::CellOfY(y))].substr(
                static_cast<size_t>(platform::CellOfX(items.left)), static_cast<size_t>(across));
            if (shown.find_first_not_of('-') != std::string::npos) continue;
            std::string held;
            for (int i = 0; i < across; ++i) held += platform::TheScreen().at(items.left + platform::CellsX(i), y).ch;
            separators.push_back(held);
        }
        HMENU menu = GetSystemMenu(driver::WindowCaptioned("Frame"), FALSE);
        restoreState = GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND);
        sizeState = GetMenuState(menu, SC_SIZE, MF_BYCOMMAND);
    });
    driver::Type("r");  // Restore is greyed for a normal window: nothing happens
    driver::Press(VK_ESCAPE);
    driver::ChooseSystemMenu(driver::Window("Frame"), 3);
    Run();
    std::string all;
    for (const std::string& row : screen) all += row + "\n";
    for (const char* item : {"Restore", "Move", "Size", "Minimize", "Maximize", "Close", "About..."})
        EXPECT_NE(all.find(item), std::string::npos) << item << "\n" << all;
    // Separators are lines of the menu's frame, as the layer's own glyph.
    ASSERT_EQ(separators.size(), 2u) << all;
    for (const std::string& held : separators)
        EXPECT_EQ(held, std::string(held.size(), GlyphHorizontal));
    EXPECT_EQ(restoreState & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(sizeState & MF_GRAYED, 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"syscommand 3"}));
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(frame, FALSE)), 9);
    EXPECT_EQ(OpenMenuWindow(), 0);
}

TEST_F(FrameTest, MinimiseToAnIconAndRestore) {
    bool iconic = false;
    std::string bottom;
    driver::ChooseSystemMenu(driver::Window("Frame"), SC_MINIMIZE);
    driver::Check([&] {
        iconic = IsIconic(driver::WindowCaptioned("Frame"));
        bottom = driver::ScreenRows().back();
    });
    driver::ClickCell(driver::Window("Frame"), 1, 0);  // a click on the icon
    Run();
    EXPECT_TRUE(iconic);
    EXPECT_NE(bottom.find("Frame"), std::string::npos) << bottom;
    EXPECT_FALSE(IsIconic(frame));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "syscommand " + std::to_string(SC_MINIMIZE));
    EXPECT_EQ(seen[1], "size 1 0x0");
    EXPECT_EQ(seen[2], "syscommand " + std::to_string(SC_RESTORE));
    EXPECT_EQ(seen[3].substr(0, 7), "size 0 ");
}

TEST_F(FrameTest, TheMinimiseBoxOfTheCaptionMinimises) {
    driver::ClickCell(driver::Window("Frame"), CellsAcross() - 3, 0);
    Run();
    EXPECT_TRUE(IsIconic(frame));
}

TEST_F(FrameTest, MoveAndSizeWithTheKeyboard) {
    RECT before = Rect();
    driver::ChooseSystemMenu(driver::Window("Frame"), SC_MOVE);
    for (int i = 0; i < 3; ++i) driver::Press(VK_RIGHT);
    driver::Press(VK_DOWN);
    driver::Press(VK_RETURN);
    driver::ChooseSystemMenu(driver::Window("Frame"), SC_SIZE);
    driver::Press(VK_RIGHT);
    driver::Press(VK_RIGHT);
    driver::Press(VK_RETURN);
    driver::ChooseSystemMenu(driver::Window("Frame"), SC_SIZE);
    driver::Press(VK_DOWN);
    driver::Press(VK_ESCAPE);  // gives the size back
    Run();
    RECT after = Rect();
    // A key moves or sizes by a cell.
    EXPECT_EQ(after.left, before.left + platform::CellsX(3));
    EXPECT_EQ(after.top, before.top + platform::CellsY(1));
    EXPECT_EQ(after.right - after.left, before.right - before.left + platform::CellsX(2));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(FrameTest, DragTheCaptionToMoveAndTheCornerToSize) {
    RECT before = Rect();
    const int w = CellsAcross(), h = CellsDown();  // the drags count in cells
    driver::Drag(driver::Window("Frame"), 6, 0, {{7, 0}, {9, 2}});
    driver::Drag(driver::Window("Frame"), w - 1, h - 1, {{w + 1, h}});
    Run();
    RECT after = Rect();
    EXPECT_EQ(after.left, before.left + platform::CellsX(3));
    EXPECT_EQ(after.top, before.top + platform::CellsY(2));
    EXPECT_EQ(after.right - after.left, before.right - before.left + platform::CellsX(2));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + platform::CellsY(1));
}

TEST_F(FrameTest, AWindowLargerThanTheScreenKeepsItsCaptionOnIt) {
    UseScript(std::string(kScript) + R"(
HUGE DIALOG 200, 100, 300, 300
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE
CAPTION "Huge"
BEGIN
END
FIXED DIALOG 200, 100, 300, 300
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Fixed"
BEGIN
END
)");
    // A sizable one is made to fit the screen after its initialisation, and hears of it.
    HWND huge = CreateDialog(1, "HUGE", 0, FrameProc);
    RECT r;
    GetWindowRect(huge, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, platform::CellsY(24));
    EXPECT_EQ(r.right, platform::CellsX(80));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "size 0 " + std::to_string(platform::CellsX(78)) + "x" + std::to_string(platform::CellsY(22)));
    DestroyWindow(huge);
    // A fixed one keeps its size and is clipped, with its caption on the screen.
    HWND fixed = CreateDialog(1, "FIXED", 0, FrameProc);
    GetWindowRect(fixed, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GT(r.bottom, platform::CellsY(24));
    DestroyWindow(fixed);
}

TEST_F(FrameTest, TextsTooWideForTheirCellsGrowIntoFreeCells) {
    UseScript(std::string(kScript) + R"(
NARROW DIALOG 0, 0, 160, 40
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Narrow"
BEGIN
    LTEXT "Saving Kestrum Output to ASCII File.", 1, 4, 4, 124, 8
    LTEXT "Blocked by its neighbour", 2, 4, 16, 40, 8
    LTEXT "x", 3, 50, 16, 20, 8
    RTEXT "Right aligned text", 4, 90, 28, 40, 8
END
)");
    HWND d = CreateDialog(1, "NARROW", 0, FrameProc);
    Settle();
    EXPECT_EQ(driver::CellsOf(GetDlgItem(d, 1))[0], "Saving Kestrum Output to ASCII File.");
    RECT r;
    GetWindowRect(GetDlgItem(d, 2), &r);
    RECT x;
    GetWindowRect(GetDlgItem(d, 3), &x);
    EXPECT_EQ(r.right, x.left);  // up to the neighbour and no further
    EXPECT_EQ(driver::CellsOf(GetDlgItem(d, 4))[0].find("Right aligned text"), 0u);
    DestroyWindow(d);
}

}  // namespace

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && wParam == 3) {
        seen.push_back("syscommand 3");
        return 0;
    }
    if (message == WM_VSCROLL && wParam != SB_ENDSCROLL) {
        seen.push_back("vscroll " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Frames on a terminal (a cell a unit) and on the screen of pixels above.
class FrameUnitsTest : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (GetParam()) InstallBackend(std::make_unique<PixelFontBackend>());
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "FramePlain";
        RegisterClass(&wc);
        seen.clear();
    }
    static int X(int cells) { return platform::CellsX(cells); }
    static int Y(int cells) { return platform::CellsY(cells); }
    // A window with every part of a frame at cell (x, y), w x h cells.
    static HWND Framed(const char* caption, int x, int y, int w, int h) {
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME |
                            WS_VSCROLL | WS_VISIBLE;
        return CreateWindow("FramePlain", caption, style, X(x), Y(y), X(w), Y(h), 0, 0, 1, nullptr);
    }
};

TEST_P(FrameUnitsTest, EveryPartOfTheFrameIsHitWhereItIsDrawn) {
    HWND w = Framed("Parts", 2, 1, 30, 8);
    RECT r;
    GetWindowRect(w, &r);
    // Points from the window's top left corner: the last unit of a part and the first of the next.
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {0, 0, HTCAPTION},  // the caption's row runs over the frame's corner
        {X(1), 0, HTSYSMENU},
        {X(4) - 1, Y(1) - 1, HTSYSMENU},
        {X(4), 0, HTCAPTION},
        {X(23) - 1, 0, HTCAPTION},
        {X(23), Y(1) - 1, HTREDUCE},
        {X(26) - 1, 0, HTREDUCE},
        {X(26), 0, HTZOOM},
        {X(29) - 1, 0, HTZOOM},
        {X(29), 0, HTCAPTION},
        {X(1) - 1, Y(1), HTBORDER},
        {X(1), Y(1), HTCLIENT},
        {X(28) - 1, Y(7) - 1, HTCLIENT},
        {X(28), Y(1), HTVSCROLL},
        {X(29) - 1, Y(7) - 1, HTVSCROLL},
        {X(29), Y(3), HTRIGHT},
        {X(5), Y(7), HTBOTTOM},
        {X(29), Y(7), HTBOTTOMRIGHT},
        {X(30) - 1, Y(8) - 1, HTBOTTOMRIGHT},
        {X(30), Y(3), HTNOWHERE},
    };
    for (const Case& c : cases) {
        const LPARAM at = MAKELPARAM(static_cast<WORD>(r.left + c.x), static_cast<WORD>(r.top + c.y));
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, at), c.hit) << c.x << "," << c.y;
    }
}

TEST_P(FrameUnitsTest, TheCaptionIsCentredByTheWidthOfItsText) {
    HWND w = Framed("imm", 2, 1, 30, 8);
    Settle();
    driver::ScreenRows();
    RECT r;
    GetWindowRect(w, &r);
    // The title's room: between the system menu's box and the minimise box.
    const int roomLeft = r.left + X(4), roomRight = r.left + X(23);
    std::vector<int> at;
    std::string title;
    for (int x = roomLeft; x < roomRight; ++x)
        if (char ch = platform::TheScreen().at(x, r.top).ch; ch != ' ') {
            at.push_back(x);
            title += ch;
        }
    ASSERT_EQ(title, "imm");
    EXPECT_EQ(at[1] - at[0], platform::TextWidth("i"));
    EXPECT_EQ(at[2] - at[1], platform::TextWidth("m"));
    const int before = at[0] - roomLeft, after = roomRight - (at[0] + platform::TextWidth("imm"));
    EXPECT_LE(std::abs(before - after), 1) << before << " " << after;
    // The row under the caption's text is the caption's too, to the cell's last unit.
    EXPECT_EQ(AttrBackground(platform::TheScreen().at(at[0], r.top + Y(1) - 1).attr),
              AttrBackground(platform::TheScreen().at(at[0], r.top).attr));
}

TEST_P(FrameUnitsTest, IconsAreAsWideAsTheirMarksAndMeasuredCaptions) {
    HWND wide = Framed("mmmm", 2, 1, 30, 8), narrow = Framed("iiii", 4, 2, 30, 8);
    ShowWindow(wide, SW_MINIMIZE);
    ShowWindow(narrow, SW_MINIMIZE);
    Settle();
    RECT a, b;
    GetWindowRect(wide, &a);
    GetWindowRect(narrow, &b);
    const int bottomRow = GetSystemMetrics(SM_CYSCREEN) - Y(1);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, bottomRow);
    EXPECT_EQ(a.bottom - a.top, Y(1));
    // The mark's cells and a blank cell, then the caption; a blank cell between icons.
    EXPECT_EQ(a.right, X(4) + platform::TextWidth("mmmm"));
    EXPECT_EQ(b.left, a.right + X(1));
    EXPECT_EQ(b.right, b.left + X(4) + platform::TextWidth("iiii"));
    driver::ScreenRows();
    const std::vector<int> stops = platform::TextStops("mmmm");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(platform::TheScreen().at(X(4) + stops[i], bottomRow).ch, 'm') << i;
}

TEST_P(FrameUnitsTest, TheSystemMenuFitsItsWidestItemAndTakesAClickOnItsRow) {
    HWND w = Framed("Menu", 2, 1, 30, 8);
    HMENU menu = GetSystemMenu(w, FALSE);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 3, "&mmmmmmmmmmmmmmmm");
    Settle();
    RECT items{};
    int width = 0;
    driver::Press(VK_SPACE, driver::Keys{false, false, true});
    driver::Check([&] {
        items = platform::ClientRectOnScreen(OpenMenuWindow());
        RECT wr;
        GetWindowRect(OpenMenuWindow(), &wr);
        width = wr.right - wr.left;
    });
    // The last unit of the last row: the program's own item.
    headless::Do([&] {
        for (InputKind kind : {InputKind::MouseDown, InputKind::MouseUp}) {
            InputEvent e;
            e.kind = kind;
            e.x = static_cast<int16_t>(items.left + X(2));
            e.y = static_cast<int16_t>(items.top + Y(9) - 1);
            platform::QueueInput(e);
        }
    });
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The mark's cell and two more beside the text, and the border's cell each side.
    EXPECT_EQ(width, platform::TextWidth("mmmmmmmmmmmmmmmm") + X(5));
    EXPECT_EQ(items.bottom - items.top, Y(9));
    EXPECT_EQ(seen, (std::vector<std::string>{"syscommand 3"}));
}

TEST_P(FrameUnitsTest, BoxesOffTheCellsOfTheScreenReadBackWhole) {
    // Windows a few units off the screen's cells and half a cell wider than their cells, with a
    // FrameRect box in the client area (on a terminal, where every unit is a cell, the first alone).
    struct Case {
        int offX;  // in eighths of a cell
        std::vector<std::string> cells;
    } cases[] = {
        {3,  // ends within the cell of its last column
         {
             "+[-]Boxy[_]+",
             "| +--+     |",
             "| |  |     |",
             "| +--+     |",
             "+----------+",
         }},
        {6,  // reaches into one more cell of the screen
         {
             "+[-] Boxy[_]+",
             "|  +--+     |",
             "|  |  |     |",
             "|  +--+     |",
             "+-----------+",
         }},
    };
    for (const Case& c : cases) {
        const int offX = X(1) * c.offX / 8, offY = Y(1) * 5 / 16;
        if (c.offX != 3 && offX == 0) continue;
        SCOPED_TRACE(c.offX);
        HWND w = CreateWindow("FramePlain", "Boxy", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                              X(2) + offX, Y(1) + offY, X(12) + X(1) / 2, Y(5) + Y(1) * 7 / 16, 0, 0, 1, nullptr);
        Settle();
        HDC dc = GetDC(w);
        RECT box{static_cast<int16_t>(X(1) + X(1) / 4), 0, static_cast<int16_t>(X(5) + X(1) * 3 / 8),
                 static_cast<int16_t>(Y(3))};
        FrameRect(dc, &box, 0);
        ReleaseDC(w, dc);
        EXPECT_EQ(driver::CellsOf(w), c.cells);
        DestroyWindow(w);
    }
}

// Mouse input at points of the screen, in its units.
void QueueMouse(std::initializer_list<std::pair<InputKind, POINT>> events) {
    for (const auto& [kind, at] : events) {
        InputEvent e;
        e.kind = kind;
        e.x = at.x;
        e.y = at.y;
        platform::QueueInput(e);
    }
}

TEST_P(FrameUnitsTest, TheFrameScrollBarHasArrowsACellLongAndItsThumbFollowsTheMouse) {
    HWND w = Framed("Bar", 2, 1, 30, 8);  // a bar of six cells: the arrows, and four of track
    Settle();
    const RECT client = platform::ClientRectOnScreen(w);
    auto on = [&](int down) {
        return POINT{static_cast<int16_t>(client.right + X(1) / 2), static_cast<int16_t>(client.top + down)};
    };
    driver::ScreenRows();
    const Screen& screen = platform::TheScreen();
    EXPECT_EQ(screen.at(client.right, client.top).ch, '^');
    EXPECT_EQ(screen.at(client.right, client.top + Y(1)).ch, '#');
    EXPECT_EQ(screen.at(client.right, client.top + Y(2)).ch, ':');
    EXPECT_EQ(screen.at(client.right, client.bottom - Y(1)).ch, 'v');
    headless::Do([&] {
        QueueMouse({{InputKind::MouseDown, on(Y(1) - 1)}, {InputKind::MouseUp, on(Y(1) - 1)}});  // the arrow's last row
        QueueMouse({{InputKind::MouseDown, on(Y(5))}, {InputKind::MouseUp, on(Y(5))}});          // the other arrow
        QueueMouse({{InputKind::MouseDown, on(Y(3))}, {InputKind::MouseUp, on(Y(3))}});          // below the thumb
    });
    // The thumb taken at its cell and dragged to the track's last cell: the end of the range. Each
    // step comes when the one before has been taken, as a person's do.
    headless::Do([&] { QueueMouse({{InputKind::MouseDown, on(Y(1))}}); });
    headless::Do([&] { QueueMouse({{InputKind::MouseMove, on(Y(2))}}); });
    headless::Do([&] { QueueMouse({{InputKind::MouseUp, on(Y(4))}}); });
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Tracked a cell down, a third of the way along the track's free three cells.
    EXPECT_EQ(seen, (std::vector<std::string>{"vscroll 0 0", "vscroll 1 0", "vscroll 3 0", "vscroll 5 33",
                                              "vscroll 4 100"}));
}

TEST_P(FrameUnitsTest, KeysMoveAndSizeAWindowByACellAndTheMouseByItsUnits) {
    HWND w = Framed("Keys", 2, 1, 30, 8);
    Settle();
    RECT before;
    GetWindowRect(w, &before);
    driver::ChooseSystemMenu(driver::Window("Keys"), SC_MOVE);
    driver::Press(VK_RIGHT);
    driver::Press(VK_DOWN);
    driver::Press(VK_RETURN);
    driver::ChooseSystemMenu(driver::Window("Keys"), SC_SIZE);
    driver::Press(VK_LEFT);
    driver::Press(VK_RETURN);
    // The sizing corner taken at its last unit and let go three units further on each way.
    headless::Do([&] {
        RECT r;
        GetWindowRect(w, &r);
        const POINT from{static_cast<int16_t>(r.right - 1), static_cast<int16_t>(r.bottom - 1)};
        QueueMouse({{InputKind::MouseDown, from}});
    });
    headless::Do([&] {
        RECT r;
        GetWindowRect(w, &r);
        QueueMouse({{InputKind::MouseUp, POINT{static_cast<int16_t>(r.right + 2), static_cast<int16_t>(r.bottom + 2)}}});
    });
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left + X(1));
    EXPECT_EQ(after.top, before.top + Y(1));
    EXPECT_EQ(after.right - after.left, before.right - before.left - X(1) + 3);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 3);
}

INSTANTIATE_TEST_SUITE_P(TerminalAndPixels, FrameUnitsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Pixels" : "Terminal"; });

}  // namespace
