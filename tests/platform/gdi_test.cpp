// Drawing: display contexts, text output, fonts, colours, inverting, and the
// composition of the screen from overlapping windows.
#include "window_test_support.h"

#include "platform/user/screen.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"
#include "pixel_font_backend.h"

#include <functional>

namespace {

// Runs drawing calls inside a window's WM_PAINT and checks what then stands on the screen. A test
// stores its drawing code in painter and creates a window of the CANVAS class; CanvasProc runs
// that code between BeginPaint and EndPaint, and the test reads characters and attributes back
// from the composed screen. painter is shared by the tests, so it must be set before the window
// that needs it is painted, and SetUp clears it between tests. Places are given in cells and
// converted to screen units, because one cell can be several units wide.
std::function<void(HWND, HDC)> painter;
int paints = 0;

// Places and sizes in cells, in the screen's units (a cell is one unit on a terminal).
int X(int cells) { return platform::CellsX(cells); }
int Y(int cells) { return platform::CellsY(cells); }
// Right and bottom are exclusive: Cells(2, 1, 8, 2) covers columns 2 to 7 of row 1. Brace
// initialisation rejects a narrowing int, hence the casts, so an edge must fit in 16 bits once
// converted to units.
RECT Cells(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(X(left)), static_cast<int16_t>(Y(top)), static_cast<int16_t>(X(right)),
                static_cast<int16_t>(Y(bottom))};
}

LRESULT CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++paints;
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even with no painter set, because they mark the window as
        // painted; without them WM_PAINT would keep coming back.
        HDC hdc = BeginPaint(hwnd, &ps);
        if (painter) painter(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class GdiTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "CANVAS";
        // A class may name a system colour instead of a brush, as its index plus one, since zero
        // means no background. The tests rely on this fill: cells nobody draws on read back with
        // background 15.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClass(&wc);
        paints = 0;
        // A painter left from an earlier test may hold references to that test's dead locals, so
        // it must be gone before a new window paints.
        painter = nullptr;
    }
    // A captioned window at cell (x, y), w x h cells.
    HWND Canvas(int x, int y, int w, int h, const char* caption = "Canvas") {
        // The frame takes a column on each side, the caption the top row and the border the bottom
        // one, so a canvas of 12 x 5 cells has a client area of 10 x 3.
        HWND hwnd =
            CreateWindow("CANVAS", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, X(x), Y(y), X(w), Y(h), 0, 0, 1, nullptr);
        Settle();
        return hwnd;
    }
    // Row `row` of cells of the canvas's client area as it shows on the screen (read back in
    // cells: a character of text stands in the cell its place falls in).
    std::string ClientRow(HWND hwnd, int row) {
        const std::vector<std::string> rows = driver::ScreenRows();
        RECT c = platform::ClientRectOnScreen(hwnd);
        const size_t left = static_cast<size_t>(platform::CellOfX(c.left));
        // at() throws for a row that is not on the screen, which fails the test instead of reading
        // past the vector. The right edge is exclusive, so the length is simply right minus left.
        return rows.at(static_cast<size_t>(platform::CellOfY(c.top) + row))
            .substr(left, static_cast<size_t>(platform::CellOfX(c.right)) - left);
    }
    CellAttr ClientAttr(HWND hwnd, int x, int y) {
        // The returned rows are dropped; the call is made for its effect on the screen, which is
        // then read directly in units.
        driver::ScreenRows();
        RECT c = platform::ClientRectOnScreen(hwnd);
        return platform::TheScreen().at(c.left + X(x), c.top + Y(y)).attr;
    }
};

TEST_F(GdiTest, ExtTextOutOpaqueAndClippedStaysInsideItsRectangle) {
    painter = [](HWND, HDC hdc) {
        SetBkColor(hdc, RGB(0, 0, 128));
        SetTextColor(hdc, RGB(255, 255, 255));
        RECT r = Cells(2, 1, 8, 2);
        // The text starts one cell left of the rectangle: 'a' falls in column 1 and is clipped,
        // 'b' to 'g' fill columns 2 to 7, and 'h' to 'j' are cut off on the right.
        ExtTextOut(hdc, X(1), Y(1), ETO_OPAQUE | ETO_CLIPPED, &r, "abcdefghij", 10, nullptr);
        TextOut(hdc, 0, Y(3), "plain", 5);
        TextOut(hdc, X(6), Y(3), "a\0b", 3);  // counted text: the zero byte is drawn, as a blank
    };
    HWND c = Canvas(0, 0, 16, 8);
    EXPECT_EQ(ClientRow(c, 1), "  bcdefg      ");
    EXPECT_EQ(ClientRow(c, 3).substr(0, 9), "plain a b");
    // MakeAttr takes the text colour first: white becomes 15 and RGB(0, 0, 128) becomes 4.
    EXPECT_EQ(ClientAttr(c, 2, 1), MakeAttr(15, 4));
    EXPECT_EQ(AttrBackground(ClientAttr(c, 9, 1)), 15);  // outside the rectangle: the window colour
}

TEST_F(GdiTest, DrawTextCentresWrapsMeasuresAndUnderlinesMnemonics) {
    // Each paint appends three heights, so the comparison with exactly three values also fails if
    // the window is painted twice.
    std::vector<int> heights;
    RECT measured{};
    painter = [&](HWND, HDC hdc) {
        RECT r = Cells(0, 0, 12, 6);
        // "one two three" needs 13 cells and the rectangle has 12, so the line breaks after "two".
        // The 7 cells left are centred with 2 blanks before and 3 after, the odd one going to the
        // right.
        heights.push_back(DrawText(hdc, "one two three four", -1, &r, DT_CENTER | DT_WORDBREAK));
        RECT b = Cells(0, 4, 12, 5);
        // The ampersand takes no cell: "Save" is 4 wide and ends at column 11, so the underlined
        // 'S' stands in column 8.
        heights.push_back(DrawText(hdc, "&Save", -1, &b, DT_RIGHT | DT_SINGLELINE));
        // The bottom starts at 0, so the two rows found later must come from DrawText. The width
        // shrinks from 40 cells to the 4 of "cdef", the longer line, and nothing may be drawn over
        // rows 0 and 1.
        measured = Cells(0, 0, 40, 0);
        heights.push_back(DrawText(hdc, "ab\ncdef", -1, &measured, DT_CALCRECT));
    };
    HWND c = Canvas(0, 0, 14, 9);
    EXPECT_EQ(ClientRow(c, 0), "  one two   ");
    EXPECT_EQ(ClientRow(c, 1), " three four ");
    EXPECT_EQ(ClientRow(c, 4), "        Save");
    EXPECT_NE(ClientAttr(c, 8, 4) & AttrUnderline, 0);
    EXPECT_EQ(ClientAttr(c, 9, 4) & AttrUnderline, 0);
    EXPECT_EQ(heights, (std::vector<int>{Y(2), Y(1), Y(2)}));
    EXPECT_EQ(measured.right, X(4));
    EXPECT_EQ(measured.bottom, Y(2));
}

TEST_F(GdiTest, InvertRectSwapsTheColoursOfItsCells) {
    painter = [](HWND, HDC hdc) {
        TextOut(hdc, 0, 0, "row", 3);
        // Columns 0 and 1 are inverted while the 'w' in column 2 lies outside, so it serves as the
        // control with its black on white unchanged.
        RECT r = Cells(0, 0, 2, 1);
        InvertRect(hdc, &r);
    };
    HWND c = Canvas(0, 0, 10, 5);
    EXPECT_EQ(ClientRow(c, 0).substr(0, 3), "row");
    EXPECT_EQ(ClientAttr(c, 0, 0), MakeAttr(15, 0));
    EXPECT_EQ(ClientAttr(c, 2, 0), MakeAttr(0, 15));
}

TEST_F(GdiTest, FontsShowLargeOrBoldAndAreFreedWhenDeleted) {
    size_t before = GdiLiveObjects();
    TEXTMETRIC tm{};
    // Starts as TRUE so that the test fails if the painter never runs.
    BOOL deletedWhileSelected = TRUE;
    painter = [&](HWND, HDC hdc) {
        HFONT title = CreateFont(30, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ old = SelectObject(hdc, title);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(255, 0, 0));
        TextOut(hdc, 0, 0, "Title", 5);
        GetTextMetrics(hdc, &tm);
        // A font still selected into a display context must not be deleted. The call has to fail
        // and leave the font alive, so that the second DeleteObject, after the old font is back,
        // can free it; the live object count shows that it did.
        deletedWhileSelected = DeleteObject(title);
        SelectObject(hdc, old);
        DeleteObject(title);
        HFONT body = CreateFont(18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        old = SelectObject(hdc, body);
        TextOut(hdc, 0, Y(1), "body", 4);
        SelectObject(hdc, old);
        DeleteObject(body);
    };
    HWND c = Canvas(0, 0, 12, 5);
    CellAttr title = ClientAttr(c, 0, 0), body = ClientAttr(c, 0, 1);
    EXPECT_NE(title & AttrBold, 0);
    EXPECT_NE(title & AttrLarge, 0);
    EXPECT_EQ(AttrForeground(title), 9);    // red
    EXPECT_EQ(AttrBackground(title), 15);   // transparent: the window colour stays
    EXPECT_EQ(body & (AttrBold | AttrLarge), 0);
    // Even the large font reports a height of one cell, which is why "body" can be drawn at row 1
    // without touching the title.
    EXPECT_EQ(tm.tmHeight, Y(1));
    EXPECT_EQ(tm.tmAveCharWidth, X(1));
    EXPECT_FALSE(deletedWhileSelected);
    EXPECT_EQ(GdiLiveObjects(), before);
    EXPECT_FALSE(DeleteObject(GetStockObject(SYSTEM_FIXED_FONT)));
    HDC dc = GetDC(c);
    HGDIOBJ fixed = GetStockObject(SYSTEM_FIXED_FONT);
    EXPECT_NE(SelectObject(dc, fixed), 0);
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight + tm.tmExternalLeading, Y(1));
    EXPECT_EQ(ReleaseDC(c, dc), 1);
    // The context was given back by the call before, so a second release must report failure.
    EXPECT_EQ(ReleaseDC(c, dc), 0);
}

TEST_F(GdiTest, OverlappingWindowsComposeInZOrder) {
    painter = [](HWND hwnd, HDC hdc) {
        char caption[16];
        GetWindowText(hwnd, caption, sizeof caption);
        for (int y = 0; y < 3; ++y) TextOut(hdc, 0, Y(y), caption, 5);
    };
    HWND lower = Canvas(0, 0, 12, 5, "aaaaa");
    // This window spans columns 3 to 14 and its first client row is screen row 2. The lower one
    // spans columns 0 to 11, so on row 2 they overlap in columns 3 to 11.
    HWND upper = Canvas(3, 1, 12, 5, "bbbbb");
    std::vector<std::string> rows = driver::ScreenRows();
    EXPECT_EQ(rows[2].substr(1, 5), "aa|bb");  // the upper window's border and text over the lower's
    // The two flags make the call ignore the zero position and size, so the stacking order alone
    // changes.
    SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    rows = driver::ScreenRows();
    EXPECT_EQ(rows[2].substr(1, 5), "aaaaa");
    EXPECT_EQ(rows[2][11], '|');  // the lower window's right border
    EXPECT_EQ(rows[2][14], '|');  // and beyond it, the upper window's
    DestroyWindow(lower);
    rows = driver::ScreenRows();
    EXPECT_EQ(rows[2].substr(4, 5), "bbbbb");
    DestroyWindow(upper);
}

TEST_F(GdiTest, FramesAreLineGraphicsThatReadBackAsAscii) {
    // A bordered window with a FrameRect box, a frame static and a group box in its client area.
    painter = [](HWND, HDC hdc) {
        RECT r = Cells(1, 0, 6, 3);
        FrameRect(hdc, &r, 0);
    };
    // Without a caption the client area starts at cell (1, 1). The children and the FrameRect box
    // are placed relative to it, so client column 8 is column 9 in the picture.
    HWND w = CreateWindow("CANVAS", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, X(24), Y(7), 0, 0, 1, nullptr);
    HWND frame =
        CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, X(8), 0, X(5), Y(3), w, 0, 1, nullptr);
    HWND group = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, X(15), 0, X(6), Y(5), w, 0, 1, nullptr);
    ASSERT_NE(frame, 0);
    ASSERT_NE(group, 0);
    Settle();
    const std::vector<std::string> picture{
        "+----------------------+",
        "| +---+  +---+  +----+ |",
        "| |   |  |   |  |    | |",
        "| +---+  +---+  |    | |",
        "|               |    | |",
        "|               +----+ |",
        "+----------------------+",
    };
    EXPECT_EQ(driver::CellsOf(w), picture);
    // Underneath, every line cell holds the glyph of its place, not the ASCII character, in its
    // first unit.
    const Screen& screen = platform::TheScreen();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 24; ++x) {
            char shown = picture[static_cast<size_t>(y)][static_cast<size_t>(x)], held = screen.at(X(x), Y(y)).ch;
            if (shown == ' ') continue;
            // Line glyphs use codes 1 to 31, below the printable characters, so a frame cell can
            // be told from a typed '+', '-' or '|'.
            EXPECT_TRUE(held > 0 && held < 32) << "cell " << x << "," << y << " holds '" << held << "'";
            EXPECT_EQ(GlyphAscii(held), shown) << "cell " << x << "," << y;
        }
    // The outer frame, the FrameRect box, the static and the group box, in screen cells with
    // exclusive right and bottom edges; hence the - 1 for the far corners.
    for (RECT box : {RECT{0, 0, 24, 7}, RECT{2, 1, 7, 4}, RECT{9, 1, 14, 4}, RECT{16, 1, 22, 6}}) {
        EXPECT_EQ(screen.at(X(box.left), Y(box.top)).ch, GlyphTopLeft);
        EXPECT_EQ(screen.at(X(box.right - 1), Y(box.top)).ch, GlyphTopRight);
        EXPECT_EQ(screen.at(X(box.left), Y(box.bottom - 1)).ch, GlyphBottomLeft);
        EXPECT_EQ(screen.at(X(box.right - 1), Y(box.bottom - 1)).ch, GlyphBottomRight);
        EXPECT_EQ(screen.at(X(box.left + 1), Y(box.top)).ch, GlyphHorizontal);
        EXPECT_EQ(screen.at(X(box.left), Y(box.top + 1)).ch, GlyphVertical);
    }
    DestroyWindow(w);
}

TEST_F(GdiTest, ALineOfPiecesPutsEachPieceWhereTheMeasuredTextBeforeItEnds) {
    // Installed before the window exists, so that it is created and painted with proportional
    // text: 'm' is 14 units wide and 'i' 2.
    InstallBackend(std::make_unique<PixelFontBackend>());
    const CellAttr plain = MakeAttr(0, 15), marked = MakeAttr(15, 4);
    painter = [&](HWND hwnd, HDC) {
        ScreenTextLine line;
        line.pieces = {{"mi", plain}, {"im", marked}, {"mmmm", plain}};
        platform::PutClientTextLine(hwnd, X(1), 0, X(6), line);  // room for one 'm' of the last piece
    };
    HWND c = Canvas(0, 0, 20, 5);
    driver::ScreenRows();
    const RECT client = platform::ClientRectOnScreen(c);
    auto at = [&](int x) { return platform::TheScreen().at(client.left + X(1) + x, client.top); };
    // Offsets are in units from the start of the line: "mi" ends at 14 + 2 = 16, "im" at 32, and
    // the first 'm' of the last piece at 46. A second would end at 60, beyond the width given, so
    // 46 stays blank.
    struct Case {
        int x;
        char ch;
        CellAttr attr;
    } cases[] = {{0, 'm', plain}, {14, 'i', plain}, {16, 'i', marked}, {18, 'm', marked}, {32, 'm', plain},
                 {46, ' ', plain}};
    for (const Case& k : cases) {
        EXPECT_EQ(at(k.x).ch, k.ch) << k.x;
        if (k.ch != ' ') {
            EXPECT_EQ(at(k.x).attr, k.attr) << k.x;
        }
    }
}

TEST_F(GdiTest, CursorsAndTheProgramIcon) {
    HCURSOR wait = LoadCursor(0, IDC_WAIT), arrow = LoadCursor(0, IDC_ARROW);
    ASSERT_NE(wait, 0);
    SetCursor(wait);
    EXPECT_TRUE(CursorIsHourglass());
    // SetCursor returns the cursor it replaces.
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_FALSE(CursorIsHourglass());
    UseScript("APP_ICO ICON \"app.ico\"\n");
    // The script spells the name in capitals, so this also checks that names match without regard
    // to case.
    EXPECT_NE(LoadIcon(1, "app_ico"), 0);
    EXPECT_EQ(LoadIcon(1, "other"), 0);
}

}  // namespace
