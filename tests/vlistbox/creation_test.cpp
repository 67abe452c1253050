// Creating and destroying the virtual list box, the protocol with its source, and its messages.
#include "vlb_fixture.h"

namespace vlb_test {
namespace {

using Log = std::vector<std::string>;

TEST_F(VirtualListBoxTest, RefusesANullCallbackOrAMissingListBoxWithAMessage) {
    struct Case {
        int id;
        VLBCallBack callback;
        const char* text;
    };
    for (const Case& c : {Case{PlainId, nullptr, "Invalid VLBCallBack"}, Case{999, TestCallBack, "Invalid List Box Id"}}) {
        SCOPED_TRACE(c.text);
        headless::Clear();
        headless::Answer(IDOK);
        HWND list = GetDlgItem(dialog, PlainId);
        LONG_PTR proc = GetWindowLong(list, GWL_WNDPROC);
        EXPECT_EQ(CreateVirtualListBox(1, dialog, c.id, c.callback), 0);
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::Boxes()[0].text, c.text);
        EXPECT_EQ(headless::Boxes()[0].owner, dialog);
        EXPECT_EQ(headless::Boxes()[0].flags, MB_ICONSTOP);
        EXPECT_EQ(headless::BeepCount(), 1);
        // The list box is left plain.
        EXPECT_EQ(GetProp(list, VirtualListBoxProperty), 0);
        EXPECT_EQ(GetWindowLong(list, GWL_WNDPROC), proc);
        EXPECT_TRUE(src.log.empty());
        EXPECT_EQ(GlobalLiveBlocks(), baseBlocks);
    }
}

TEST_F(VirtualListBoxTest, CreationAsksTheSourceInOrderAndShowsLineZeroSelected) {
    HWND list = Make(PlainId, 12, 4);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(TakeLog(), (Log{"INIT", "GETCOUNT", "ACTIVATE", "GETTOPLINE 0", "GETNEXT 0", "GETNEXT 1", "GETNEXT 2",
                              "DEACTIVATE"}));
    EXPECT_EQ(Shown(list), (Log{"line 0      ", "line 1      ", "line 2      ", "line 3      "}));
    EXPECT_EQ(Inverted(list), (std::vector<int>{0}));
    EXPECT_EQ(SendMessage(list, VLB_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, VLB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 100);
    EXPECT_EQ(SendMessage(list, VLB_GETCHARWIDTH, 0, 0), platform::CellsX(1));
    EXPECT_EQ(SendMessage(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.id, PlainId);
    EXPECT_EQ(s.multiSelect, 0);
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.columns, 12);
    EXPECT_EQ(s.caretLine, 0);
    EXPECT_EQ(s.topLine, 0);
    EXPECT_EQ(s.selCapacity, 4);
    // The parent chose the colours of the list.
    EXPECT_GT(ctlColorAsked, 0);
    // The list box's own procedure never ran for it: its own item list stays empty.
    EXPECT_EQ(CallWindowProc(savedListBoxProc, list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(VirtualListBoxTest, TheVerticalRangeIsScaledToAtMost32000) {
    struct Case {
        LONG lines;
        int maximum;
    };
    for (Case c : {Case{100, 91}, Case{31999, 31990}, Case{32000, 32000}, Case{10000000, 32000}, Case{10, 1},
                   Case{9, 0}, Case{3, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.lines);
        src.count = c.lines;
        HWND list = Make(PlainId, 10, 10);
        ASSERT_EQ(created, 1);
        int low = -1, high = -1;
        GetScrollRange(list, SB_VERT, &low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, c.maximum);
        EXPECT_EQ(thumbRangeMax, c.maximum);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    }
}

TEST_F(VirtualListBoxTest, OnlyAListBoxWithAHorizontalBarIsAskedForItsWidth) {
    HWND plain = Make(PlainId, 10, 3);
    Log log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GETWIDTH"), 0);
    DestroyVirtualListBox(plain);
    SetWindowLong(plain, GWL_WNDPROC, savedListBoxProc);
    TakeLog();

    src.width = 40;
    HWND wide = Make(WideId, 10, 3);
    log = TakeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], "GETWIDTH");
    int low = -1, high = -1;
    GetScrollRange(wide, SB_HORZ, &low, &high);
    EXPECT_EQ(high, 39);
    EXPECT_EQ(State(wide).hExtent, 40);
}

TEST_F(VirtualListBoxTest, ASourceThatFailsToStartLeavesTheControlForItsDestruction) {
    src.initAnswer = 0;
    HWND list = Make(PlainId, 10, 5);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(TakeLog(), (Log{"INIT"}));
    // Still subclassed, with its state attached...
    EXPECT_NE(GetProp(list, VirtualListBoxProperty), 0);
    EXPECT_GT(GlobalLiveBlocks(), baseBlocks);
    // ...until the dialog goes: the list is told and its memory freed (TearDown checks the blocks).
    DestroyWindow(dialog);
    EXPECT_EQ(TakeLog(), (Log{"TERM"}));
}

TEST_F(VirtualListBoxTest, DestroyAndRestoreGiveBackAPlainListBoxThatCanBeMadeVirtualAgain) {
    HWND list = Make(PlainId, 10, 5);
    LONG_PTR plainProc = savedListBoxProc;
    DestroyVirtualListBox(list);
    EXPECT_EQ(TakeLog().back(), "TERM");
    EXPECT_EQ(GetProp(list, VirtualListBoxProperty), 0);
    EXPECT_EQ(GlobalLiveBlocks(), baseBlocks);
    // Without the property the call does nothing.
    DestroyVirtualListBox(list);
    EXPECT_TRUE(TakeLog().empty());

    SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("plain item"));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    driver::PaintPending();
    EXPECT_EQ(Shown(list)[0].substr(0, 10), "plain item");
    SendMessage(list, LB_RESETCONTENT, 0, 0);

    src.count = 7;
    ASSERT_EQ(CreateVirtualListBox(1, dialog, PlainId, TestCallBack), 1);
    EXPECT_EQ(savedListBoxProc, plainProc);
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(Shown(list)[0], "line 0    ");
}

TEST_F(VirtualListBoxTest, CreatingItAgainOnAVirtualListBoxReplacesTheOldControl) {
    HWND list = Make(PlainId, 10, 5);
    LONG_PTR plainProc = savedListBoxProc;
    size_t oneControl = GlobalLiveBlocks();
    TakeLog();
    src.count = 4;
    ASSERT_EQ(CreateVirtualListBox(1, dialog, PlainId, TestCallBack), 1);
    EXPECT_EQ(TakeLog().front(), "TERM");
    EXPECT_EQ(GlobalLiveBlocks(), oneControl);
    EXPECT_EQ(savedListBoxProc, plainProc);
    EXPECT_EQ(SendMessage(list, VLB_GETCOUNT, 0, 0), 4);
}

TEST_F(VirtualListBoxTest, MinimisingSendsNoRequest) {
    HWND list = Make(PlainId, 10, 5);
    TakeLog();
    VirtualListBoxState before = State(list);
    SendMessage(list, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(TakeLog().empty());
    VirtualListBoxState after = State(list);
    EXPECT_EQ(after.rowText, before.rowText);
    EXPECT_EQ(after.rows, before.rows);
}

TEST_F(VirtualListBoxTest, FocusIsPassedOnToTheSource) {
    HWND list = Make(PlainId, 10, 5);
    SetFocus(GetDlgItem(dialog, IDOK));
    TakeLog();
    SetFocus(list);
    SetFocus(GetDlgItem(dialog, IDOK));
    EXPECT_EQ(TakeLog(), (Log{"ACTIVATE", "DEACTIVATE"}));
}

TEST_F(VirtualListBoxTest, SelectedTextIsTheWholeLineWithItsNumberCorrectedInPlace) {
    src.count = 50;
    src.hpos = 3;  // the source's horizontal position does not apply to the selected text
    HWND list = Make(PlainId, 10, 5);
    auto text = [&](WPARAM entry = 0) {
        return std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, entry, 0)));
    };
    EXPECT_EQ(text(), "line 0");
    EXPECT_EQ(src.log.back(), "GETTEXT 0");

    // A selected line the source no longer has: it clamps, and the control keeps the correction.
    HGLOBAL block = GetProp(list, VirtualListBoxProperty);
    static_cast<VirtualListBoxState*>(GlobalLock(block))->selectedLine = 70;
    GlobalUnlock(block);
    EXPECT_EQ(text(), "line 49");
    EXPECT_EQ(SendMessage(list, VLB_GETSEL, 0, 0), 49);

    // No selection: an empty line, and the source is not asked.
    static_cast<VirtualListBoxState*>(GlobalLock(block))->selCount = 0;
    GlobalUnlock(block);
    TakeLog();
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(VirtualListBoxTest, AnEmptySourceShowsBlankRowsAndNoStaleText) {
    src.count = 3;
    HWND list = Make(PlainId, 10, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 0, 0))), "line 0");
    DestroyVirtualListBox(list);
    SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);

    src.count = 0;
    list = Make(PlainId, 10, 4);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(RowLines(list), (std::vector<LONG>{-1, -1, -1, -1}));
    EXPECT_EQ(Shown(list), (Log(4, std::string(10, ' '))));
    EXPECT_TRUE(Inverted(list).empty());
    // The source copies nothing for a line it does not have; the answer is empty, not the last line.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 0, 0))), "");
    // Keys and clicks on it move nothing and touch no row that is not there.
    for (WPARAM key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_END, VK_HOME, VK_SPACE}) driver::Press(key);
    driver::ClickCell([list] { return list; }, 2, 2);
    Run(list);
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.topLine, 0);
    EXPECT_EQ(RowLines(list), (std::vector<LONG>{-1, -1, -1, -1}));
}

TEST_F(VirtualListBoxTest, MultipleSelectionGrowsItsArrayWithShift) {
    src.count = 20;
    HWND list = Make(MultipleId, 10, 3);
    VirtualListBoxState s = State(list);
    EXPECT_EQ(s.multiSelect, 1);
    EXPECT_EQ(s.selCapacity, 3);
    for (int i = 0; i < 4; ++i) driver::Press(VK_DOWN, driver::Keys{true, false, false});
    Run(list);
    s = State(list);
    // The new control's selection (one entry, naming no line yet) is extended by each line.
    EXPECT_EQ(s.selCount, 5);
    EXPECT_EQ(s.selCapacity, 6);
    auto* lines = static_cast<int32_t*>(GlobalLock(static_cast<HGLOBAL>(SendMessage(list, VLB_GETSEL, 0, 0))));
    EXPECT_EQ(std::vector<LONG>(lines, lines + 5), (std::vector<LONG>{-1, 1, 2, 3, 4}));
    GlobalUnlock(s.selLines);
    // Rows 2 to 4 are in view (top line 2): all three selected lines are inverted.
    EXPECT_EQ(s.topLine, 2);
    EXPECT_EQ(Inverted(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 2, 0))), "line 2");
    // An entry past the selection names no line.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendMessage(list, VLB_GETSELTEXT, 5, 0))), "");

    // Without Shift a new selection starts.
    driver::Press(VK_UP);
    Run(list);
    EXPECT_EQ(State(list).selCount, 1);
    EXPECT_EQ(Inverted(list), (std::vector<int>{1}));
}

}  // namespace
}  // namespace vlb_test
