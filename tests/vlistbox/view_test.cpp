// The view of the virtual list box: keys, mouse, scroll bars, painting and resizing.
#include "vlb_fixture.h"

#include <memory>

#include "../platform/pixel_font_backend.h"

namespace vlb_test {
namespace {

using Log = std::vector<std::string>;

struct Press {
    WPARAM key;
    bool ctrl = false;
};

struct KeyCase {
    const char* name;
    LONG lines;
    std::vector<Press> before;  // keys that set the scene
    std::vector<Press> keys;    // the keys looked at: their SELCHANGE notices are counted
    LONG top, caret, selected;
    int selChanges;
};

std::string Selections(int n) {
    return std::to_string(n) + " x " + std::to_string(LBN_SELCHANGE);
}

TEST_F(VirtualListBoxTest, KeysMoveTheCaretAndTheSelectionWithinTheLines) {
    const KeyCase cases[] = {
        {"Down from the bottom row scrolls by one", 100, {{VK_NEXT}}, {{VK_DOWN}}, 1, 10, 10, 1},
        {"Page Down from the bottom row moves the top by 9", 100, {{VK_NEXT}}, {{VK_NEXT}}, 9, 18, 18, 1},
        {"the last page ends at the last line", 100, {}, std::vector<Press>(12, Press{VK_NEXT}), 90, 99, 99, 12},
        {"Page Down on the last page moves nothing but selects", 100, {{VK_END}}, {{VK_NEXT}}, 90, 99, 99, 1},
        {"Up from the top row scrolls by one", 100, {{VK_END}, {VK_PRIOR}}, {{VK_UP}}, 89, 89, 89, 1},
        {"Page Up from the top row moves the top by 9", 100, {{VK_END}, {VK_PRIOR}}, {{VK_PRIOR}}, 81, 81, 81, 1},
        {"Up at line 0 moves nothing", 100, {}, {{VK_UP}}, 0, 0, 0, 1},
        {"End shows the last page", 100, {}, {{VK_END}}, 90, 99, 99, 1},
        {"Home shows line 0 at the top", 100, {{VK_END}}, {{VK_HOME}}, 0, 0, 0, 1},
        {"Ctrl moves the caret only", 100, {}, {{VK_DOWN, true}, {VK_DOWN, true}, {VK_DOWN, true}}, 0, 3, 0, 0},
        {"Space then selects the caret line", 100, {{VK_DOWN, true}, {VK_DOWN, true}}, {{VK_SPACE}}, 0, 2, 2, 1},
        {"Ctrl End scrolls without selecting", 100, {}, {{VK_END, true}}, 90, 99, 0, 0},
        {"Page Down with fewer lines than rows", 3, {}, {{VK_NEXT}}, 0, 2, 2, 1},
        {"Down stops at the last line", 3, {{VK_NEXT}}, {{VK_DOWN}, {VK_DOWN}}, 0, 2, 2, 2},
        {"other keys do nothing", 100, {}, {{VK_LEFT}, {VK_RIGHT}, {VK_LEFT, true}}, 0, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        src.count = c.lines;
        HWND list = Make(PlainId, 10, 10);
        ASSERT_EQ(created, 1);
        for (const Press& p : c.before) driver::Press(p.key, driver::Keys{false, p.ctrl, false});
        headless::Do([] { notes.clear(); }, "forget");
        for (const Press& p : c.keys) driver::Press(p.key, driver::Keys{false, p.ctrl, false});
        Run(list);
        VirtualListBoxState s = State(list);
        EXPECT_EQ(s.topLine, c.top);
        EXPECT_EQ(s.caretLine, c.caret);
        EXPECT_EQ(s.selectedLine, c.selected);
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "221:1"), c.selChanges) << Selections(c.selChanges);
        // The rows always show the lines from the top line on, as far as there are lines.
        std::vector<LONG> lines = RowLines(list);
        for (int r = 0; r < 10; ++r) EXPECT_EQ(lines[static_cast<size_t>(r)], c.top + r < c.lines ? c.top + r : -1);
        // The selection shows inverted when it is in view.
        LONG row = s.selectedLine - s.topLine;
        EXPECT_EQ(Inverted(list), row >= 0 && row < 10 ? std::vector<int>{static_cast<int>(row)} : std::vector<int>{});
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    }
}

TEST_F(VirtualListBoxTest, ScrollingKeepsTheRowsInViewAndFetchesOnlyTheUncoveredOnes) {
    HWND list = Make(PlainId, 10, 5);
    driver::Press(VK_NEXT);
    headless::Do([&] { TakeLog(); }, "forget");
    driver::Press(VK_DOWN);
    headless::Do([&] { EXPECT_EQ(TakeLog(), (Log{"GETNEXT 4"})); }, "down");
    driver::Press(VK_NEXT);
    headless::Do([&] { EXPECT_EQ(TakeLog(), (Log{"GETNEXT 5", "GETNEXT 6", "GETNEXT 7", "GETNEXT 8"})); }, "page");
    driver::Press(VK_PRIOR);
    driver::Press(VK_PRIOR);
    headless::Do([&] { EXPECT_EQ(TakeLog(), (Log{"GETPREV 5", "GETPREV 4", "GETPREV 3", "GETPREV 2"})); }, "up");
    Run(list);
    EXPECT_EQ(State(list).topLine, 1);
    EXPECT_EQ(Shown(list), (Log{"line 1    ", "line 2    ", "line 3    ", "line 4    ", "line 5    "}));
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));
}

TEST_F(VirtualListBoxTest, RowsAreCutAndPaddedToTheColumnsOnTheParentsColours) {
    src.text = [](LONG n) { return n == 1 ? std::string("a line much longer than the list") : "#" + std::to_string(n); };
    ctlColorBrush = CreateSolidBrush(RGB(0, 0, 128));
    HWND list = Make(PlainId, 8, 3);
    EXPECT_EQ(Shown(list), (Log{"#0      ", "a line m", "#2      "}));
    VirtualListBoxState s = State(list);
    auto* text = static_cast<char*>(GlobalLock(s.rowText));
    EXPECT_EQ(std::string(text + 9), "a line m");  // each row is zero-terminated after its columns
    GlobalUnlock(s.rowText);
    EXPECT_GT(ctlColorAsked, 0);
    DestroyWindow(dialog);
    DeleteObject(ctlColorBrush);
}

TEST_F(VirtualListBoxTest, ASourceThatRunsDryLeavesTheRemainingRowsBlank) {
    src.stopAfter = 2;
    HWND list = Make(PlainId, 10, 6);
    EXPECT_EQ(RowLines(list), (std::vector<LONG>{0, 1, 2, -1, -1, -1}));
    EXPECT_EQ(Shown(list)[3], std::string(10, ' '));
    EXPECT_EQ(Shown(list)[5], std::string(10, ' '));
}

TEST_F(VirtualListBoxTest, AClickSelectsItsRowAndADoubleClickTellsTheParent) {
    src.count = 3;
    HWND list = Make(PlainId, 10, 8);
    auto target = [list] { return list; };
    SetFocus(GetDlgItem(dialog, IDOK));
    driver::ClickCell(target, 3, 1);
    headless::Do([&] {
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(State(list).caretLine, 1);
        EXPECT_EQ(State(list).selectedLine, 1);
    }, "row 1");
    // Below the last line: the last line.
    driver::ClickCell(target, 3, 6);
    headless::Do([&] { EXPECT_EQ(State(list).selectedLine, 2); }, "below");
    driver::ClickCell(target, 3, 0, true);
    driver::RunModeless(dialog);
    EXPECT_EQ(State(list).selectedLine, 0);
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));
    EXPECT_EQ(notes, (Log{"221:1", "221:1", "221:1", "221:2"}));
}

TEST_F(VirtualListBoxTest, TheScrollBarMovesTheViewOnlyWhenTheThumbIsReleased) {
    HWND list = Make(PlainId, 10, 10);
    // Thumb at the maximum: the last full page, the caret on its top line, the selection kept.
    SendMessage(list, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(91, 0));
    EXPECT_EQ(State(list).topLine, 0);
    SendMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(91, 0));
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.topLine, 90);
    EXPECT_EQ(s.caretLine, 90);
    EXPECT_EQ(s.selectedLine, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 91);
    for (WPARAM ignored : {SB_TOP, SB_BOTTOM, SB_ENDSCROLL}) SendMessage(list, WM_VSCROLL, ignored, 0);
    EXPECT_EQ(State(list).topLine, 90);
    // Arrows and pages scroll and keep the caret inside the window.
    SendMessage(list, WM_VSCROLL, SB_PAGEUP, 0);
    s = State(list);
    EXPECT_EQ(s.topLine, 81);
    EXPECT_EQ(s.caretLine, 81);
    SendMessage(list, WM_VSCROLL, SB_LINEDOWN, 0);
    s = State(list);
    EXPECT_EQ(s.topLine, 82);
    EXPECT_EQ(s.caretLine, 82);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 82);  // trunc(82 x 91 / 90)
    EXPECT_EQ(s.selectedLine, 0);
    EXPECT_TRUE(notes.empty());
}

TEST_F(VirtualListBoxTest, TheScrollBarWorksWithTheMouseForTenMillionLines) {
    src.count = 10000000;
    HWND list = Make(PlainId, 14, 10);
    auto target = [list] { return list; };
    driver::Press(VK_END);
    headless::Do([&] {
        EXPECT_EQ(State(list).topLine, 9999990);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), 32000);
    }, "end");
    // A click on the bar's down arrow scrolls one line.
    driver::ClickCell(target, 14, 9);
    headless::Do([&] { EXPECT_EQ(State(list).topLine, 9999990); }, "no further");
    driver::ClickCell(target, 14, 0);
    headless::Do([&] { EXPECT_EQ(State(list).topLine, 9999989); }, "up one");
    // Dragging the thumb to the middle of the track and releasing it there.
    driver::Drag(target, 14, 8, {{14, 5}});
    Run(list);
    LONG top = State(list).topLine;
    EXPECT_GT(top, 4000000);
    EXPECT_LT(top, 6000000);
    EXPECT_EQ(Shown(list)[0], Pad("line " + std::to_string(top), 14));
    // The thumb shows where the view is.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), static_cast<int>(top * 32000.0 / (10000000 - 10)));
}

TEST_F(VirtualListBoxTest, HorizontalScrollingAsksTheSourceAndRefreshesTheRows) {
    src.width = 12;
    src.text = [](LONG n) { return "0123456789abcdefghij" + std::to_string(n); };
    HWND list = Make(WideId, 8, 3);
    TakeLog();
    SendMessage(list, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(TakeLog(), (Log{"HLINERIGHT", "GETLINE 0", "GETNEXT 0", "GETNEXT 1"}));
    EXPECT_EQ(Shown(list)[0], "12345678");
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 1);
    SendMessage(list, WM_HSCROLL, SB_PAGEDOWN, 0);
    SendMessage(list, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(src.hpos, 12);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 11);  // at most the extent - 1
    TakeLog();
    SendMessage(list, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(4, 0));
    EXPECT_EQ(TakeLog().front(), "HSETPOS 4");
    EXPECT_EQ(Shown(list)[1], "456789ab");
    SendMessage(list, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(9, 0));
    EXPECT_TRUE(TakeLog().empty());
    // A list without the horizontal bar ignores it.
    DestroyVirtualListBox(list);
    SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    HWND plain = Make(PlainId, 8, 3);
    TakeLog();
    SendMessage(plain, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(TakeLog().empty());
}

// A source of 40 items laid out as many to a line as the list's columns hold, 5 columns each.
void ItemsSource(TestSource& src) {
    src.items = 40;
    src.perLine = [](int columns) { return std::max(1, columns / 5); };
}

void ResizeTo(HWND list, int columns, int rows) {
    const SIZE size = ListSizeFor(list, columns, rows);
    SetWindowPos(list, 0, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(VirtualListBoxTest, AResizeKeepsTheCaretLinesFirstItemInView) {
    ItemsSource(src);
    HWND list = Make(PlainId, 10, 5);  // 2 items a line: 20 lines
    ASSERT_EQ(State(list).lineCount, 20);
    driver::Press(VK_NEXT);
    driver::Press(VK_NEXT);
    driver::Press(VK_DOWN);
    Run(list);
    ASSERT_EQ(State(list).caretLine, 9);  // items 18 and 19
    TakeLog();

    ResizeTo(list, 5, 6);  // 1 item a line: 40 lines; item 18 is now line 18
    EXPECT_EQ(TakeLog(), (Log{"GETITEMSPERLINE", "INIT", "GETITEMSPERLINE", "GETCOUNT", "ACTIVATE", "GETTOPLINE 18",
                              "GETNEXT 18", "GETNEXT 19", "GETNEXT 20", "GETNEXT 21", "GETNEXT 22", "DEACTIVATE"}));
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.rows, 6);
    EXPECT_EQ(s.columns, 5);
    EXPECT_EQ(s.selCapacity, 6);
    EXPECT_EQ(s.lineCount, 40);
    EXPECT_EQ(s.topLine, 18);
    EXPECT_EQ(s.caretLine, 18);
    EXPECT_EQ(s.selectedLine, 18);
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));

    // Near the end the clamp decides the top; the caret stays on the item's line.
    driver::Press(VK_END);
    Run(list);
    ResizeTo(list, 20, 6);  // 4 items a line: 10 lines; item 39 is on line 9
    s = State(list);
    EXPECT_EQ(s.lineCount, 10);
    EXPECT_EQ(s.caretLine, 9);
    EXPECT_EQ(s.topLine, 4);
    EXPECT_EQ(Inverted(list), (std::vector<int>{5}));
    // The vertical range follows the new lines and rows: 10 - 6 + 1.
    int low, high;
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high, 5);
}

TEST_F(VirtualListBoxTest, AResizeSetsTheRangeAndThePageForTheNewRows) {
    struct Case {
        const char* what;
        LONG lines;
        int rowsBefore, rowsAfter;
        int maximum, page;
    };
    for (const Case& c : {Case{"fewer rows", 40, 10, 5, 36, 5}, Case{"more rows", 40, 5, 10, 31, 10},
                          Case{"nothing to scroll until it shrinks", 8, 10, 4, 5, 4},
                          Case{"everything in view once it grows", 20, 4, 30, 0, 30},
                          Case{"a page scaled to the range", 100000, 10, 20, 32000, 6}}) {
        SCOPED_TRACE(c.what);
        src.count = c.lines;
        HWND list = Make(PlainId, 10, c.rowsBefore);
        ResizeTo(list, 10, c.rowsAfter);
        ASSERT_EQ(State(list).rows, c.rowsAfter);
        int low = -1, high = -1;
        GetScrollRange(list, SB_VERT, &low, &high);
        EXPECT_EQ(high, c.maximum);
        EXPECT_EQ(thumbRangeMax, c.maximum);
        EXPECT_EQ(platform::FrameScrollBar(list, SB_VERT).page, c.page);  // 20 x 32000 / (100000 - 20) for the last
        // The thumb at the end of the new range shows the last page.
        SendMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(c.maximum), 0));
        EXPECT_EQ(State(list).topLine, std::max<LONG>(0, c.lines - c.rowsAfter));
        EXPECT_EQ(GetScrollPos(list, SB_VERT), c.maximum);
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    }
}

TEST_F(VirtualListBoxTest, AResizeOfAMultipleSelectionListSelectsTheCaretLine) {
    src.count = 30;
    HWND list = Make(MultipleId, 10, 4);
    for (int i = 0; i < 6; ++i) driver::Press(VK_DOWN, driver::Keys{true, false, false});
    Run(list);
    ASSERT_EQ(State(list).selCount, 7);
    ResizeTo(list, 10, 2);
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.selCapacity, 2);
    EXPECT_EQ(s.selCount, 1);
    EXPECT_EQ(s.caretLine, 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 0, 0))), "line 6");
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));
}

// Where the screen's font draws letters of their own widths, the rows keep to the list's fixed
// pitch: each character stands charWidth units after the one before it, so that the columns of
// the lines stay under each other.
TEST_F(VirtualListBoxTest, OnAProportionalScreenEachCharacterKeepsItsColumn) {
    DestroyWindow(dialog);
    InstallBackend(std::make_unique<PixelFontBackend>());
    dialog = CreateDialog(1, "LINES", 0, LinesProc);
    ASSERT_NE(dialog, 0);
    baseBlocks = GlobalLiveBlocks();
    src.text = [](LONG n) { return n % 2 ? std::string("mmm x m") : std::string("iii x i"); };
    HWND list = Make(PlainId, 10, 4);
    ASSERT_EQ(created, 1);
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.lineHeight, platform::CellsY(1));
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.columns, platform::CellsX(10) / s.charWidth);
    // Shown reads the character at the top left of each cell; here a cell is charWidth across.
    ASSERT_EQ(s.charWidth, platform::CellsX(1));
    EXPECT_EQ(Shown(list), (Log{"iii x i   ", "mmm x m   ", "iii x i   ", "mmm x m   "}));
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));
}

}  // namespace
}  // namespace vlb_test
