// The virtual list box when global memory runs out: at creation, on a resize and when the
// selection array must grow. The parent is told LBN_ERRSPACE and nothing is lost or leaked.
#include "vlb_fixture.h"

namespace vlb_test {
namespace {

using Log = std::vector<std::string>;
// The parent's notes print the notification code through int16_t; the same cast is needed here, or
// a negative code such as LBN_ERRSPACE would not match as text.
const std::string ErrSpace = std::to_string(static_cast<int16_t>(LBN_ERRSPACE));

class MemoryTest : public VirtualListBoxTest {
protected:
    // Faults go first, so that none is still pending while the base class destroys the dialog and
    // counts the live blocks.
    void TearDown() override {
        GlobalClearFaults();
        VirtualListBoxTest::TearDown();
    }
};

TEST_F(MemoryTest, CreationThatRunsOutFreesWhatItHadAndLeavesTheListBoxPlain) {
    struct Case {
        int id;
        int allocation;  // the state, the row text, the row lines, the selection array
    };
    // MultipleId with 4 lets three allocations succeed and fails the selection array, so three
    // blocks have to be given back.
    for (Case c : {Case{PlainId, 1}, Case{PlainId, 2}, Case{PlainId, 3}, Case{MultipleId, 3}, Case{MultipleId, 4}}) {
        SCOPED_TRACE(std::to_string(c.id) + " allocation " + std::to_string(c.allocation));
        HWND list = GetDlgItem(dialog, c.id);
        LONG_PTR proc = GetWindowLong(list, GWL_WNDPROC);
        notes.clear();
        GlobalInjectFault(c.allocation);
        EXPECT_EQ(CreateVirtualListBox(1, dialog, c.id, TestCallBack), 0);
        GlobalClearFaults();
        EXPECT_EQ(notes, (Log{std::to_string(c.id) + ":" + ErrSpace}));
        EXPECT_EQ(GlobalLiveBlocks(), baseBlocks);
        EXPECT_EQ(GetProp(list, VirtualListBoxProperty), 0);
        EXPECT_EQ(GetWindowLong(list, GWL_WNDPROC), proc);
        // The source heard nothing, not even VLBCB_INIT: memory is obtained before it is asked.
        EXPECT_TRUE(TakeLog().empty());
    }
}

TEST_F(MemoryTest, AResizeThatRunsOutKeepsTheControlWorkingAtItsOldSize) {
    for (int allocation : {1, 2, 3}) {
        SCOPED_TRACE(allocation);
        // The state already exists on a resize, so the count starts at the row text and the third
        // allocation is the selection array.
        int id = allocation == 3 ? MultipleId : PlainId;
        HWND list = Make(id, 10, 5);
        ASSERT_EQ(created, 1);
        driver::Press(VK_NEXT);
        Run(list);
        TakeLog();
        notes.clear();
        GlobalInjectFault(allocation);
        const SIZE wider = ListSizeFor(list, 20, 8);
        SetWindowPos(list, 0, 0, 0, wider.cx, wider.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GlobalClearFaults();
        EXPECT_EQ(notes, (Log{std::to_string(id) + ":" + ErrSpace}));
        EXPECT_TRUE(TakeLog().empty());
        VirtualListBoxState s = State(list);
        EXPECT_EQ(s.rows, 5);
        EXPECT_EQ(s.columns, 10);
        EXPECT_EQ(s.caretLine, 4);
        // It still paints, scrolls and selects.
        EXPECT_EQ(Shown(list)[0], Pad("line 0", 20));
        driver::Press(VK_DOWN);
        Run(list);
        EXPECT_EQ(State(list).topLine, 1);
        EXPECT_EQ(Shown(list)[4], Pad("line 5", 20));
        // A later resize that finds memory lays it out anew.
        const SIZE widest = ListSizeFor(list, 22, 9);
        // This differs from the 20 by 8 the window already has; an unchanged size would bring no
        // new layout.
        SetWindowPos(list, 0, 0, 0, widest.cx, widest.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(State(list).rows, 9);
        EXPECT_EQ(State(list).columns, 22);
        EXPECT_EQ(Shown(list)[0], Pad("line 5", 22));  // the caret line at the top
        DestroyVirtualListBox(list);
        // Allocations 1 and 2 use the same list, so its saved procedure goes back before Make runs
        // on it again.
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
        EXPECT_EQ(GlobalLiveBlocks(), baseBlocks);
    }
}

TEST_F(MemoryTest, ASelectionThatCannotGrowStaysAsItWas) {
    HWND list = Make(MultipleId, 10, 3);
    driver::Press(VK_DOWN, driver::Keys{true, false, false});
    driver::Press(VK_DOWN, driver::Keys{true, false, false});
    Run(list);
    VirtualListBoxState before = State(list);
    ASSERT_EQ(before.selCount, before.selCapacity);
    notes.clear();
    GlobalInjectFault(1);
    driver::Press(VK_DOWN, driver::Keys{true, false, false});
    Run(list);
    // The fault must last through Run, which is where the queued key is handled.
    GlobalClearFaults();
    VirtualListBoxState after = State(list);
    EXPECT_EQ(after.selCount, before.selCount);
    EXPECT_EQ(after.selCapacity, before.selCapacity);
    EXPECT_EQ(after.caretLine, 3);
    EXPECT_EQ(notes, (Log{std::to_string(MultipleId) + ":" + ErrSpace}));
}

}  // namespace
}  // namespace vlb_test
