// The standard controls, driven through their messages and the keyboard and
// mouse as a person would use them.
#include "pixel_font_backend.h"
#include "window_test_support.h"

#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>

namespace {

using platform::CellsX;

// A width in the screen's units as whole cells.
int CellsAcross(int units) { return units / CellsX(1); }

// The colours expected of a control that its parent does not colour.
CellAttr FaceAttrForTest() { return MakeAttr(0, 7); }

// The tests rely on the order and the sizes here. The edit comes first and so gets the first
// focus, and Tab leads from 106 to 221. The list box is five rows high and the scroll bar ten, and
// rows and thumb positions in the tests are worked out from that.
const char* kScript = R"(
CTRL DIALOG 0, 0, 220, 150
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Controls"
BEGIN
    EDITTEXT 201, 4, 4, 40, 12, ES_LOWERCASE | ES_AUTOHSCROLL
    COMBOBOX 105, 4, 20, 80, 50, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP
    COMBOBOX 106, 4, 38, 60, 30, CBS_DROPDOWN | WS_TABSTOP
    LISTBOX 221, 4, 64, 80, 40, WS_VSCROLL | LBS_NOTIFY | LBS_DISABLENOSCROLL | WS_TABSTOP
    CONTROL "", 300, "SCROLLBAR", SBS_VERT, 100, 4, 8, 80
    PUSHBUTTON "&Push", 10, 130, 4, 40, 14
    AUTOCHECKBOX "&Tick", 14, 130, 24, 50, 10
    DEFPUSHBUTTON "OK", 1, 130, 110, 40, 14
    LTEXT "Left", 11, 120, 40, 80, 8
    RTEXT "Right", 12, 120, 48, 80, 8
    CTEXT "Mid", 13, 120, 56, 80, 8
END
)";

// The log that Proc writes and NotesOf reads. Tests clear it midway when they want just the
// notifications of a later step.
std::vector<std::string> notes;

// Messages have the 16-bit layout: WM_COMMAND carries the control's id in wParam and the
// notification code in the high word of lParam. The note "105:1" is thus code 1 from control 105.
BOOL Proc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        notes.push_back(std::to_string(wParam) + ":" + std::to_string(HIWORD(lParam)));
        return TRUE;
    }
    if (message == WM_VSCROLL) {
        // The low word of lParam is the thumb position and the high word the control's handle,
        // which is zero for a window's own scroll bar. A note reads, for example, "scroll 5 29
        // from control".
        notes.push_back("scroll " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) +
                        (HIWORD(lParam) ? " from control" : ""));
        return TRUE;
    }
    return FALSE;
}

// Notifications of one control, in order.
std::vector<std::string> NotesOf(int id) {
    std::vector<std::string> out;
    // The colon closes the id, so that asking for 10 does not also collect the notes of 105 and
    // 106. Scroll notes begin with a word and never match.
    std::string prefix = std::to_string(id) + ":";
    for (const std::string& n : notes)
        if (n.rfind(prefix, 0) == 0) out.push_back(n.substr(prefix.size()));
    return out;
}

// Creates the scripted dialog afresh for each test and keeps the handles used most. Tests queue
// input through the driver, call Run to play it, and then look at the controls.
class ControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The script must be in place before CreateDialog looks up "CTRL" in it.
        UseScript(kScript);
        notes.clear();
        dialog = CreateDialog(1, "CTRL", 0, Proc);
        ASSERT_NE(dialog, 0);
        edit = GetDlgItem(dialog, 201);
        combo = GetDlgItem(dialog, 105);
        list = GetDlgItem(dialog, 221);
        Settle();
    }
    void TearDown() override {
        // A test may have destroyed the dialog itself, so the handle is checked before it is used.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        WindowTest::TearDown();
    }
    // Plays the queued keys, clicks and Check steps in order. Nothing typed has reached a control
    // before this, so what must be seen midway is captured inside a Check.
    void Run() { driver::RunModeless(dialog); }
    std::string Text(HWND h) { return driver::TextOf(h); }
    HWND dialog = 0, edit = 0, combo = 0, list = 0;
};

TEST_F(ControlsTest, EditTypesWithinItsLimitInLowerCase) {
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    // No SetFocus is needed: the edit is the first tab stop, and Proc returns TRUE for
    // WM_INITDIALOG, which leaves the first focus to the dialog.
    driver::Type("HeLLoWorld");
    Run();
    EXPECT_EQ(Text(edit), "hello");
    std::vector<std::string> n = NotesOf(201);
    // Five of the ten characters fit, and each sends one EN_CHANGE; the refused ones must send
    // none. EN_MAXTEXT is merely required to appear.
    EXPECT_EQ(std::count(n.begin(), n.end(), std::to_string(EN_CHANGE)), 5);
    EXPECT_NE(std::find(n.begin(), n.end(), std::to_string(EN_MAXTEXT)), n.end());
}

TEST_F(ControlsTest, EditKeysSelectionAndClear) {
    struct Case {
        const char* name;
        // Queues the input of the case; the loop below plays it with Run.
        std::function<void()> keys;
        const char* text;
    };
    const Case cases[] = {
        {"shift-selection replaced by typing",
         [] {
             driver::Type("abcdef");
             driver::Press(VK_HOME);
             // The first member of Keys is Shift and the second Ctrl. From the start, two
             // Shift+Right select "ab", which the x then replaces.
             driver::Press(VK_RIGHT, driver::Keys{true, false, false});
             driver::Press(VK_RIGHT, driver::Keys{true, false, false});
             driver::Type("x");
         },
         "xcdef"},
        {"backspace and delete",
         [] {
             driver::Type("abcd");
             // Backspace at the end takes the d; Home and Delete then take the a.
             driver::Press(VK_BACK);
             driver::Press(VK_HOME);
             driver::Press(VK_DELETE);
         },
         "bc"},
        {"select all and clear, as a program does it",
         [] {
             driver::Type("abc");
             // This lambda captures nothing, so it finds the edit through the caption of its
             // window. As a Check it runs after the typing, when there is text to clear.
             driver::Check([] {
                 HWND e = GetDlgItem(driver::WindowCaptioned("Controls"), 201);
                 // Start and end are packed into lParam, and an end of 0xFFFF reaches to the end
                 // of the text.
                 SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
                 SendMessage(e, WM_CLEAR, 0, 0);
             });
         },
         ""},
        {"cut and paste with the keyboard",
         [] {
             driver::Type("abc");
             // Selects the c alone. Cut and then pasted at the start, it turns "abc" into "cab".
             driver::Press(VK_LEFT, driver::Keys{true, false, false});
             driver::PressCtrl('x');
             driver::Press(VK_HOME);
             driver::PressCtrl('v');
         },
         "cab"},
        {"copy with Ctrl+Insert, paste with Shift+Insert",
         [] {
             driver::Type("ab");
             driver::Press(VK_HOME, driver::Keys{true, false, false});
             driver::Press(VK_INSERT, driver::Keys{false, true, false});
             // End drops the selection first; otherwise the paste would replace "ab" instead of
             // adding to it.
             driver::Press(VK_END);
             driver::Press(VK_INSERT, driver::Keys{true, false, false});
         },
         "abab"},
        {"undo takes back the last run of typing, and undo again brings it back",
         [] {
             driver::Type("ab");
             // Moving the caret separates the two runs of typing, so undo takes back "xy" and
             // leaves "ab".
             driver::Press(VK_HOME);
             driver::Type("xy");
             driver::PressCtrl('z');
         },
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty, focused edit with the headless input and its counters
        // cleared, so that no case sees what the one before it left.
        SetWindowText(edit, "");
        SetFocus(edit);
        headless::Clear();
        c.keys();
        Run();
        EXPECT_EQ(Text(edit), c.text);
    }
    // Continues from the last case, which ended just after an undo: a second undo restores "xyab".
    // Another case put at the end of the table would break this.
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "xyab");
    // Text set by the program ends the undo history, so there is nothing left to take back.
    SetWindowText(edit, "new");
    EXPECT_FALSE(SendMessage(edit, EM_CANUNDO, 0, 0));
}

// A character beyond ASCII (an accented letter from the terminal) is refused with a beep: the
// screen cannot show it, and a name typed into a file dialog must not come to hold it.
TEST_F(ControlsTest, EditRefusesCharactersBeyondAsciiWithABeep) {
    SetWindowText(edit, "");
    SetFocus(edit);
    headless::Clear();
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, the b would become part of \xE9.
    driver::Type("a\xE9" "b\x80");
    Run();
    EXPECT_EQ(Text(edit), "ab");
    // One beep for each of the two refused characters, and none for the a and the b.
    EXPECT_EQ(headless::BeepCount(), 2);
}

TEST_F(ControlsTest, EditScrollsToKeepTheCaretInView) {
    SetFocus(edit);
    driver::Type("abcdefghijklmnop");
    std::vector<std::string> atEnd, atHome;
    POINT caretAtEnd{};
    // Cells and caret are read here, while the caret is still at the end; the Home queued next
    // scrolls the text back.
    driver::Check([&] {
        atEnd = driver::CellsOf(edit);
        GetCaretPos(&caretAtEnd);
    });
    driver::Press(VK_HOME);
    driver::Check([&] { atHome = driver::CellsOf(edit); });
    Run();
    RECT r;
    GetClientRect(edit, &r);
    // The expectations below follow from a width of 11 cells, so a change of the script or of the
    // conversion of units shows here first.
    ASSERT_EQ(r.right, CellsX(11));
    const int width = CellsAcross(r.right);
    // The caret needs a cell of its own after the last character, so 10 of the 16 letters show:
    // "ghijklmnop", with the caret in column 10. After Home, all 11 cells hold letters.
    EXPECT_EQ(atEnd[0], std::string("abcdefghijklmnop").substr(16 - (width - 1)));
    EXPECT_EQ(caretAtEnd.x, CellsX(width - 1));
    EXPECT_EQ(atHome[0], std::string("abcdefghijklmnop").substr(0, static_cast<size_t>(width)));
    EXPECT_EQ(Text(edit), "abcdefghijklmnop");
}

TEST_F(ControlsTest, ClipboardHoldsOneGlobalBlockThatEmptyingFrees) {
    // Emptied before counting, so that a block left by an earlier copy is not part of the count.
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    size_t before = GlobalLiveBlocks();
    SetWindowText(edit, "word");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "word");
    EXPECT_EQ(GlobalLiveBlocks(), before + 1);
    SendMessage(edit, WM_COPY, 0, 0);
    // The second copy replaces the first: its block is freed and the count stays one above the
    // start.
    EXPECT_EQ(GlobalLiveBlocks(), before + 1);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GlobalLiveBlocks(), before);
    SendMessage(edit, WM_PASTE, 0, 0);  // an empty clipboard pastes nothing
    EXPECT_EQ(Text(edit), "word");
}

// The procedure that Shout passes messages on to. It is stored when Shout is installed and put
// back at the end of the test.
WNDPROC savedEditProc = nullptr;
// What the subclass procedures saw, in order. Each test that uses it clears it first.
std::vector<std::string> chain;
// Stands in front of an edit: it turns characters to upper case, swallows `!` with a beep, and
// passes every other message on unchanged.
LRESULT Shout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        // Recorded before the `!` is dropped, so the log counts every character that arrived,
        // refused or not.
        chain.push_back(std::string("filter saw ") + static_cast<char>(wParam));
        if (wParam == '!') {
            MessageBeep(0);
            return 0;
        }
        wParam = static_cast<WPARAM>(std::toupper(static_cast<int>(wParam)));
    }
    return CallWindowProc(savedEditProc, hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, ComboEditPartIsARealChildThatCanBeSubclassed) {
    POINT p{1, 1};
    // A point inside the combo box must find a separate child window there, not the combo box
    // itself.
    HWND part = ChildWindowFromPoint(combo, p);
    ASSERT_NE(part, combo);
    ASSERT_NE(part, 0);
    char cls[16];
    GetClassName(part, cls, sizeof cls);
    EXPECT_STREQ(cls, "EDIT");
    chain.clear();
    // SetWindowLong returns the procedure it replaces, which Shout needs for everything it does
    // not handle itself.
    savedEditProc = reinterpret_cast<WNDPROC>(SetWindowLong(part, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Shout)));
    // The limit is sent to the combo box but must bind its edit part, as the focus set on the
    // combo box must move there too.
    SendMessage(combo, CB_LIMITTEXT, 4, 0);
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), part);
    driver::Type("ab!cde");
    Run();
    // Of the six characters the filter swallows `!`, and the e would be a fifth in a field limited
    // to 4. Four are left, each with one CBN_EDITUPDATE and one CBN_EDITCHANGE.
    EXPECT_EQ(Text(combo), "ABCD");
    EXPECT_EQ(chain.size(), 6u);
    EXPECT_EQ(headless::BeepCount(), 2);  // the refused '!' and the character past the limit
    std::vector<std::string> n = NotesOf(105);
    EXPECT_EQ(std::count(n.begin(), n.end(), std::to_string(CBN_EDITCHANGE)), 4);
    EXPECT_EQ(std::count(n.begin(), n.end(), std::to_string(CBN_EDITUPDATE)), 4);
    // Text the program sets is not an edit of the user's.
    notes.clear();
    SetDlgItemText(dialog, 105, "*");
    EXPECT_EQ(Text(combo), "*");
    EXPECT_TRUE(NotesOf(105).empty());
    // Putting the former procedure back restores the plain edit.
    SetWindowLong(part, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(savedEditProc));
    // The character goes straight to the part; the log staying at 6 shows that Shout is no longer
    // called.
    SendMessage(part, WM_CHAR, 'x', 0);
    EXPECT_EQ(chain.size(), 6u);
}

// Each subclass keeps the procedure it replaced in a variable of its own. With a single one
// shared, Inner would end up calling itself without end.
WNDPROC innerSaved = nullptr, outerSaved = nullptr;
LRESULT Inner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) chain.push_back("inner");
    return CallWindowProc(innerSaved, hwnd, message, wParam, lParam);
}
LRESULT Outer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) chain.push_back("outer");
    return CallWindowProc(outerSaved, hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, SubclassesChainAndComeOffInTurn) {
    chain.clear();
    innerSaved = reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Inner)));
    outerSaved = reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Outer)));
    // The second SetWindowLong returns Inner, not the edit's own procedure; this is what links the
    // two into a chain.
    EXPECT_EQ(outerSaved, Inner);
    SendMessage(edit, WM_CHAR, 'a', 0);
    EXPECT_EQ(chain, (std::vector<std::string>{"outer", "inner"}));
    // Taken off in the reverse order of installing: first Inner comes back to the front, then the
    // edit's own procedure. So a passes through both, b through Inner alone and c through neither.
    SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(outerSaved));
    SendMessage(edit, WM_CHAR, 'b', 0);
    SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(innerSaved));
    SendMessage(edit, WM_CHAR, 'c', 0);
    EXPECT_EQ(chain, (std::vector<std::string>{"outer", "inner", "inner"}));
    EXPECT_EQ(Text(edit), "abc");  // every character reached the edit itself
}

TEST_F(ControlsTest, ComboListMessagesAndHistory) {
    for (const char* s : {"cat", "dog", "Emu"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Inserted at index 0, giving ant, cat, dog, Emu.
    SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("ant"));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
    // A start of 0xFFFF searches from the beginning. Case is ignored, so "EMU" finds index 3, but
    // the whole entry must match: "em" finds nothing.
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, 0xFFFF, reinterpret_cast<LPARAM>("EMU")), 3);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, 0xFFFF, reinterpret_cast<LPARAM>("em")), CB_ERR);
    // Returns the number of entries left. With cat gone, dog moves up to index 1.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 1, 0), 3);
    char text[16];
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "dog");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Selecting an entry by message also puts its text into the edit part.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Text(combo), "Emu");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 9, 0), CB_ERR);
    // Changes made by the program send no notifications; those are kept for what the user does.
    EXPECT_TRUE(NotesOf(105).empty());
}

TEST_F(ControlsTest, ComboChoosingFromTheListWithKeysAndMouse) {
    for (const char* s : {"cat", "dog", "emu"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(combo);
    notes.clear();
    std::vector<std::string> dropped;
    std::string afterDown;
    driver::Press(VK_DOWN);  // closed: the next entry goes into the edit
    // The text is read here because the later keys change it again.
    driver::Check([&] { afterDown = driver::TextOf(GetDlgItem(driver::WindowCaptioned("Controls"), 105)); });
    driver::Press(VK_F4);
    driver::Check([&] { dropped = driver::CellsOf(GetDlgItem(driver::WindowCaptioned("Controls"), 105)); });
    driver::Press(VK_DOWN);
    driver::Press(VK_RETURN);  // closes the list; not the default button
    Run();
    EXPECT_EQ(afterDown, "cat");
    // Row 0 is the combo box's own field; the entries of the dropped list start at row 1.
    ASSERT_GE(dropped.size(), 4u);
    EXPECT_EQ(dropped[1].substr(0, 3), "cat");
    EXPECT_EQ(dropped[2].substr(0, 3), "dog");
    EXPECT_EQ(dropped[3].substr(0, 3), "emu");
    EXPECT_NE(dropped[1].find('^'), std::string::npos);  // the list's scroll bar
    EXPECT_EQ(Text(combo), "dog");
    // The first CBN_SELCHANGE belongs to the Down pressed while the list was closed. After that
    // come opening, moving to dog, accepting and closing.
    EXPECT_EQ(NotesOf(105), (std::vector<std::string>{std::to_string(CBN_SELCHANGE), std::to_string(CBN_DROPDOWN),
                                                       std::to_string(CBN_SELCHANGE), std::to_string(CBN_SELENDOK),
                                                       std::to_string(CBN_CLOSEUP)}));
    // Control 1 is the default button: the Enter that closed the list must not press it as well.
    EXPECT_TRUE(NotesOf(1).empty());
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));

    notes.clear();
    headless::Clear();
    RECT r;
    GetWindowRect(combo, &r);
    driver::ClickCell([this] { return combo; }, CellsAcross(r.right - r.left) - 1, 0);  // the drop button
    // Cells are counted from the combo box, so row 3 lies below its own field, in the dropped
    // list.
    driver::ClickCell([this] { return combo; }, 1, 3);                     // the third entry
    Run();
    EXPECT_EQ(Text(combo), "emu");
    EXPECT_EQ(NotesOf(105), (std::vector<std::string>{std::to_string(CBN_DROPDOWN), std::to_string(CBN_SELCHANGE),
                                                       std::to_string(CBN_SELENDOK), std::to_string(CBN_CLOSEUP)}));
}

TEST_F(ControlsTest, AClickOutsideADroppedListClosesItChoosingNothing) {
    for (const char* s : {"cat", "dog"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Text that matches no entry, so a choice made by mistake would show.
    SetDlgItemText(dialog, 105, "typed");
    SetFocus(combo);
    notes.clear();
    RECT r;
    GetWindowRect(combo, &r);
    driver::ClickCell([this] { return combo; }, CellsAcross(r.right - r.left) - 1, 0);
    driver::ClickCell([this] { return dialog; }, 60, 18);  // the dialog's face, far from the list
    Run();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(combo), "typed");
    // CBN_SELENDCANCEL takes the place of CBN_SELENDOK, and there is no CBN_SELCHANGE.
    EXPECT_EQ(NotesOf(105), (std::vector<std::string>{std::to_string(CBN_DROPDOWN), std::to_string(CBN_SELENDCANCEL),
                                                       std::to_string(CBN_CLOSEUP)}));
    // The mouse capture must be free again, or later clicks would still go to the window holding
    // it.
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ControlsTest, AListWithoutScrollBarAndTabOutOfADroppedList) {
    HWND plain = GetDlgItem(dialog, 106);
    for (const char* s : {"ab", "cd"}) SendMessage(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(plain);
    std::vector<std::string> dropped;
    driver::Press(VK_F4);
    driver::Check([&] { dropped = driver::CellsOf(plain); });
    // With nothing selected, Down picks the first entry; Tab then closes the list, keeps "ab" and
    // moves the focus on.
    driver::Press(VK_DOWN);
    driver::Press(VK_TAB);
    Run();
    ASSERT_GE(dropped.size(), 3u);
    EXPECT_EQ(dropped[1], "ab");  // no scroll bar beside the entries
    EXPECT_EQ(dropped[2], "cd");
    EXPECT_EQ(Text(plain), "ab");
    EXPECT_FALSE(SendMessage(plain, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 221);  // the next tab stop
}

TEST_F(ControlsTest, ListBoxSelectsWithKeysAndMouseAndShowsItsScrollBarAlways) {
    std::vector<std::string> cells = driver::CellsOf(list);
    // The list is still empty here, yet its scroll bar is drawn from arrow to arrow, because of
    // LBS_DISABLENOSCROLL.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].back(), '^');
    EXPECT_EQ(cells[4].back(), 'v');
    for (int i = 0; i < 8; ++i) {
        std::string s = "item" + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    SetFocus(list);
    // The first Down selects item0, so six of them end on item5. With five rows, the list must
    // then begin at item1.
    for (int i = 0; i < 6; ++i) driver::Press(VK_DOWN);
    std::vector<std::string> shown;
    driver::Check([&] { shown = driver::CellsOf(GetDlgItem(driver::WindowCaptioned("Controls"), 221)); });
    driver::ClickCell([this] { return list; }, 0, 0, true);
    Run();
    EXPECT_EQ(shown[0].substr(0, 5), "item1");  // scrolled to keep item5 in view
    EXPECT_EQ(shown[4].substr(0, 5), "item5");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);  // the double-clicked top row
    std::vector<std::string> n = NotesOf(221);
    // Six changes come from the Down keys and two from the double click. LBN_DBLCLK must come
    // after all of them.
    EXPECT_EQ(std::count(n.begin(), n.end(), std::to_string(LBN_SELCHANGE)), 8);
    EXPECT_EQ(n.back(), std::to_string(LBN_DBLCLK));
    char text[16];
    // LB_GETTEXT returns the length of the text, here 5 for "item3".
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "item3");
}

TEST_F(ControlsTest, ScrollBarsReportArrowsPagesAndTheDraggedThumb) {
    HWND bar = GetDlgItem(dialog, 300);
    SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    driver::ClickCell([bar] { return bar; }, 0, 9);  // the arrow at the bottom
    driver::ClickCell([bar] { return bar; }, 0, 5);  // below the thumb
    // Proc logs the messages but never moves the thumb, so it is still in row 1, just below the
    // arrow. Between the arrows are 8 rows, one for the thumb, leaving 7 steps: 2 steps down is
    // 2/7 of 100, or 29, then 5/7 gives 71 and 7/7 gives 100.
    driver::Drag([bar] { return bar; }, 0, 1, {{0, 3}, {0, 6}, {0, 8}});
    Run();
    std::vector<std::string> scrolls;
    for (const std::string& n : notes)
        if (n.rfind("scroll", 0) == 0) scrolls.push_back(n);
    // The codes are SB_LINEDOWN (1), SB_PAGEDOWN (3), SB_THUMBPOSITION (4), SB_THUMBTRACK (5) and
    // SB_ENDSCROLL (8). Each of the three actions ends with an 8.
    EXPECT_EQ(scrolls, (std::vector<std::string>{"scroll 1 0 from control", "scroll 8 0 from control",
                                                  "scroll 3 0 from control", "scroll 8 0 from control",
                                                  "scroll 5 29 from control", "scroll 5 71 from control",
                                                  "scroll 5 100 from control", "scroll 4 100 from control",
                                                  "scroll 8 0 from control"}));
}

std::vector<std::string> frameScrolls;
WNDPROC savedListProc = nullptr;
// Logs the list box's own scroll messages and passes them on, so that the list still scrolls. They
// go to the list itself, not to the dialog, so Proc would not see them.
LRESULT RecordScroll(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) frameScrolls.push_back(std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)));
    return CallWindowProc(savedListProc, hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, AListBoxFrameScrollBarTracksItsThumb) {
    for (int i = 0; i < 20; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    frameScrolls.clear();
    savedListProc = reinterpret_cast<WNDPROC>(SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(RecordScroll)));
    RECT r;
    GetWindowRect(list, &r);
    // The scroll bar is part of the list box's frame and takes up its last column.
    int column = CellsAcross(r.right - r.left) - 1;
    driver::ClickCell([this] { return list; }, column, 4);  // the arrow at the bottom
    // Twenty entries in five rows let the top index run from 0 to 15. The track has 3 rows, one
    // for the thumb, so there are 2 steps: the first gives 7.5, reported as 8, and the second 15.
    driver::Drag([this] { return list; }, column, 1, {{column, 2}, {column, 3}});
    Run();
    EXPECT_EQ(frameScrolls, (std::vector<std::string>{"1 0", "8 0", "5 8", "5 15", "4 15", "8 0"}));
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 15);
}

TEST_F(ControlsTest, ButtonsClickUnlessDisabledOrReleasedElsewhere) {
    HWND push = GetDlgItem(dialog, 10), tick = GetDlgItem(dialog, 14);
    driver::Click([push] { return push; });
    driver::Click([tick] { return tick; });
    driver::Drag([push] { return push; }, 2, 0, {{2, 5}});  // pressed, then released away from it
    // Disabled within a Check so that the click and the drag queued before it still meet an
    // enabled button.
    driver::Check([push] { EnableWindow(push, FALSE); });
    driver::Click([push] { return push; });
    Run();
    // Just the first click counts: neither the press released elsewhere nor the click on the
    // disabled button adds a BN_CLICKED, whose code is 0.
    EXPECT_EQ(NotesOf(10), (std::vector<std::string>{"0"}));
    EXPECT_EQ(NotesOf(14), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(driver::IsChecked(tick));
    EXPECT_EQ(driver::CellsOf(tick)[0].substr(0, 3), "[X]");
    EXPECT_EQ(headless::BeepCount(), 0);  // a disabled button's click goes to the dialog, silently
}

TEST_F(ControlsTest, StaticTextsAreAlignedInTheirRectangles) {
    RECT r;
    GetClientRect(GetDlgItem(dialog, 11), &r);
    int w = CellsAcross(r.right);
    std::string left = driver::CellsOf(GetDlgItem(dialog, 11))[0];
    std::string right = driver::CellsOf(GetDlgItem(dialog, 12))[0];
    std::string mid = driver::CellsOf(GetDlgItem(dialog, 13))[0];
    EXPECT_EQ(left, "Left");
    // Right-aligned text is preceded by the width less its 5 characters. For centred text, half of
    // what is left over is rounded down.
    EXPECT_EQ(right, std::string(static_cast<size_t>(w - 5), ' ') + "Right");
    EXPECT_EQ(mid, std::string(static_cast<size_t>((w - 3) / 2), ' ') + "Mid");
}

// Held outside the test because ColouringProc has to return it. The test creates it before the
// dialog and deletes it after.
HBRUSH yellow = 0;
// WM_CTLCOLOR brings the device context in wParam, the control in the low word of lParam and its
// kind in the high word. The returned brush is the background; for all other controls Proc answers
// FALSE and their colours stay as they are.
BOOL ColouringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLOR && HIWORD(lParam) == CTLCOLOR_STATIC && GetDlgCtrlID(LOWORD(lParam)) == 12) {
        SetTextColor(static_cast<HDC>(wParam), RGB(255, 0, 0));
        return static_cast<BOOL>(yellow);
    }
    return Proc(hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, TheParentColoursItsControlsThroughWmCtlcolor) {
    // The dialog made by SetUp uses Proc, so it is replaced by one from the same script with the
    // colouring procedure.
    DestroyWindow(dialog);
    yellow = CreateSolidBrush(RGB(255, 255, 0));
    dialog = CreateDialog(1, "CTRL", 0, ColouringProc);
    std::vector<std::string> rows = driver::ScreenRows();
    RECT coloured, plain;
    GetWindowRect(GetDlgItem(dialog, 12), &coloured);
    GetWindowRect(GetDlgItem(dialog, 11), &plain);
    CellAttr c = platform::TheScreen().at(coloured.right - 1, coloured.top).attr;
    CellAttr p = platform::TheScreen().at(plain.left, plain.top).attr;
    // Pure red and pure yellow are expected as entries 9 and 11 of the screen's colours.
    EXPECT_EQ(AttrForeground(c), 9);
    EXPECT_EQ(AttrBackground(c), 11);
    EXPECT_EQ(p, FaceAttrForTest());
    // The dialog goes before the brush it paints with. TearDown then finds no window left to
    // destroy.
    DestroyWindow(dialog);
    DeleteObject(yellow);
}

// A control that holds global memory while it lives, as the program's list does.
LRESULT Holder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) SetProp(hwnd, "MEM", GlobalAlloc(GHND, 64));
    // RemoveProp takes the property off the window and returns the handle, so the block is freed
    // once and no property is left behind.
    if (message == WM_DESTROY) GlobalFree(RemoveProp(hwnd, "MEM"));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ControlsTest, DestroyingADialogFreesWhatItsControlsHeld) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Holder;
    wc.lpszClassName = "HOLDER";
    ASSERT_NE(RegisterClass(&wc), 0);
    // Counted while the fixture's own dialog is open, so the differences below belong to the
    // second dialog alone.
    size_t memory = GlobalLiveBlocks(), objects = GdiLiveObjects();
    // Two controls name the class in different case, and the dialog is asked for as "hold": class
    // and dialog names are matched without regard to case.
    UseScript(std::string(kScript) + R"(
HOLD DIALOG 0, 0, 100, 60
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Hold"
BEGIN
    CONTROL "", 50, "Holder", 0, 4, 4, 40, 12
    CONTROL "", 51, "HOLDER", 0, 4, 20, 40, 12
    EDITTEXT 52, 4, 36, 40, 12
END
)");
    HWND d = CreateDialog(1, "hold", 0, Proc);
    ASSERT_NE(d, 0);
    Settle();
    // One block for each of the two Holder controls; the edit beside them takes none.
    EXPECT_EQ(GlobalLiveBlocks(), memory + 2);
    DestroyWindow(d);
    EXPECT_EQ(GlobalLiveBlocks(), memory);
    EXPECT_EQ(GdiLiveObjects(), objects);
}

}  // namespace

// ---- On a screen of pixels with a proportional font ----
namespace {

// Letters of the test's own widths, in pixels of cells 8 x 16: 'i' and 'l' 4, 'm' and 'w' 12,
// every other character 8.
int Pixels(const std::string& text) {
    // The sum is what the tests expect of any measured text: "mil" is 12 + 4 + 4 = 20 pixels,
    // where three cells would be 24.
    int width = 0;
    for (char c : text) width += c == 'i' || c == 'l' ? 4 : c == 'm' || c == 'w' ? 12 : 8;
    return width;
}

// The labels are mostly wide or narrow letters, so that a position counted in cells would differ
// from a measured one: "mmm" is 36 pixels, "iii" 12, and three cells 24.
const char* kMeasured = R"(
MEAS DIALOG 0, 0, 200, 120
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Measured"
BEGIN
    EDITTEXT 201, 4, 4, 40, 12, ES_AUTOHSCROLL
    PUSHBUTTON "mmm", 10, 4, 24, 60, 14
    PUSHBUTTON "iii", 11, 4, 40, 60, 14
    CTEXT "mwm", 12, 4, 60, 80, 8
    RTEXT "lil", 13, 4, 70, 80, 8
    LISTBOX 221, 100, 4, 40, 40, LBS_NOTIFY
    LTEXT "mmmmm mmm", 14, 100, 60, 40, 16
    AUTOCHECKBOX "wim", 15, 100, 80, 60, 10
    GROUPBOX "mmmmmmmmmm", 16, 100, 96, 60, 20
    COMBOBOX 17, 4, 96, 60, 40, CBS_DROPDOWN
END
)";

// Like ControlsTest, but on a backend that measures text with Pixels, so that coordinates are
// pixels and not cells.
class ProportionalControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Installed before the dialog is created, because the controls get their sizes from the
        // screen then in use.
        InstallBackend(std::make_unique<PixelFontBackend>(Pixels));
        UseScript(kMeasured);
        dialog = CreateDialog(1, "MEAS", 0, Proc);
        ASSERT_NE(dialog, 0);
        edit = GetDlgItem(dialog, 201);
        list = GetDlgItem(dialog, 221);
        Settle();
    }
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        WindowTest::TearDown();
    }
    // Where on client row `y` of a control the characters stand: each anchored character with
    // its x, "c@x" joined by blanks (the glyphs of lines left out).
    static std::string Anchors(HWND control, int y) {
        driver::ScreenRows();
        const RECT r = platform::ClientRectOnScreen(control);
        std::string out;
        for (int x = r.left; x < r.right; ++x) {
            const char c = platform::TheScreen().at(x, r.top + y).ch;
            if (c > ' ') out += (out.empty() ? "" : " ") + std::string(1, c) + "@" + std::to_string(x - r.left);
        }
        return out;
    }
    // Sends the button messages straight to the control, in pixels of its client area, since the
    // driver's clicks are given in cells.
    static void ClickAt(HWND control, WORD x, WORD y) {
        SendMessage(control, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        SendMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    HWND dialog = 0, edit = 0, list = 0;
};

TEST_F(ProportionalControlsTest, TheCaretStandsAfterTheMeasuredTextBeforeIt) {
    SetFocus(edit);
    for (const char* text : {"mw", "il", "mil", "abc"}) {
        SetWindowText(edit, text);
        const WORD end = static_cast<WORD>(std::strlen(text));
        // An empty selection at the end of the text is how a program places the caret there.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(end, end));
        POINT caret{};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, Pixels(text)) << text;
        EXPECT_EQ(caret.y, 0);
    }
    SetWindowText(edit, "wil");
    EXPECT_EQ(Anchors(edit, 0), "w@0 i@12 l@16");
}

TEST_F(ProportionalControlsTest, TheSelectionCoversItsMeasuredCharacters) {
    SetFocus(edit);
    SetWindowText(edit, "mwil");  // the characters begin at 0, 12, 24 and 28; the text ends at 32
    // Characters 1 and 2, the w and the i, cover pixels 12 to 27. The field is then read up to
    // pixel 39, beyond the end of the text at 32, to see that nothing more is highlighted.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 3));
    driver::ScreenRows();
    const RECT r = platform::ClientRectOnScreen(edit);
    const int highlight = AttrBackground(platform::HighlightAttr());
    std::string covered;  // '#' where a unit of the field's row is highlighted
    for (int x = 0; x < 40; ++x)
        covered += AttrBackground(platform::TheScreen().at(r.left + x, r.top).attr) == highlight ? '#' : '.';
    EXPECT_EQ(covered, std::string(12, '.') + std::string(16, '#') + std::string(12, '.'));
}

TEST_F(ProportionalControlsTest, AClickPutsTheCaretBeforeTheCharacterUnderIt) {
    SetFocus(edit);
    SetWindowText(edit, "mwil");  // the characters begin at 0, 12, 24 and 28; the text ends at 32
    struct Case {
        WORD x;
        int caret;
    };
    // Each pair takes the last pixel of one character and the first of the next. Anything from 32
    // on is past the text and puts the caret at its end.
    const Case cases[] = {{0, 0}, {11, 0}, {12, 1}, {23, 1}, {24, 2}, {27, 2}, {28, 3}, {31, 3}, {32, 4}, {80, 4}};
    for (const Case& c : cases) {
        ClickAt(edit, c.x, 4);
        EXPECT_EQ(LOWORD(SendMessage(edit, EM_GETSEL, 0, 0)), c.caret) << "a click at " << c.x;
    }
    // A drag selects from the character pressed on to the one released on.
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(13, 4));
    // Pixel 13 lies in the w, character 1, and pixel 29 in the l, character 3. The selection runs
    // from 1 up to but not including 3.
    SendMessage(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(29, 4));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(29, 4));
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELRESULT(1, 3));
}

TEST_F(ProportionalControlsTest, AFieldScrollsByTheMeasuredText) {
    RECT r;
    GetClientRect(edit, &r);
    // The sums below depend on this width: 88 pixels hold seven m's, 84 pixels, but not eight.
    ASSERT_EQ(r.right, 88);
    SetFocus(edit);
    // Eight m's are 96 pixels: the field scrolls by one m so that the caret stays inside it.
    driver::Type("mmmmmmmm");
    driver::Check([&] {
        POINT caret{};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, 7 * 12);
        EXPECT_EQ(Anchors(edit, 0).substr(0, 9), "m@0 m@12 ");
    });
    // An 'i' after them takes the caret past the edge again: one more m scrolls out.
    driver::Type("i");
    driver::Check([&] {
        POINT caret{};
        GetCaretPos(&caret);
        // At 84 + 4 = 88 the caret would stand on the edge, which is already outside, so another
        // 12 pixels scroll out and it ends at 76.
        EXPECT_EQ(caret.x, 7 * 12 + 4 - 12);
    });
    driver::Press(VK_HOME);
    driver::Check([&] {
        POINT caret{};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, 0);
    });
    driver::RunModeless(dialog);
}

TEST_F(ProportionalControlsTest, TextsStandByTheirMeasuredWidthsAndMarksByCells) {
    struct Case {
        int id;
        // Zero when the text starts at the top. Buttons and the check box centre a line of 16
        // pixels in their height: (28 - 16) / 2 = 6 and (20 - 16) / 2 = 2.
        int row;  // the client row the text stands on
        const char* anchors;
    };
    // The buttons are 132 x 28: "[ mmm ]" is 68 wide, "[ iii ]" 44; the statics 176 wide, but
    // for the one of 88 x 32, where "mmmmm mmm" (104) breaks after its blank; the check box's
    // mark is three cells, its label after a fourth; the group box's label holds what fits
    // between two cells each side of its 132; the combo box's drop button is its last cell.
    const Case cases[] = {
        {10, 6, "[@32 m@48 m@60 m@72 ]@92"},
        {11, 6, "[@44 i@60 i@64 i@68 ]@80"},
        {12, 0, "m@70 w@82 m@94"},
        {13, 0, "l@164 i@168 l@172"},
        {14, 0, "m@0 m@12 m@24 m@36 m@48"},
        {14, 16, "m@0 m@12 m@24"},
        {15, 2, "[@0 ]@16 w@32 i@44 m@48"},
        {16, 0, "m@16 m@28 m@40 m@52 m@64 m@76 m@88 m@100"},
        {17, 0, "v@124"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Anchors(GetDlgItem(dialog, c.id), c.row), c.anchors) << c.id << " row " << c.row;
}

TEST_F(ProportionalControlsTest, AListsRowsAreACellHighAndCutToWhatFitsByMeasure) {
    for (const char* s : {"mmmmmmmmmm", "il", "ab"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT r;
    GetClientRect(list, &r);
    // As many m's as fit whole in the list's width, none cut at its edge.
    std::string fits;
    // Builds the expected string from the list's real width: an m is added as long as all of its
    // 12 pixels fit.
    for (int x = 0; x + 12 <= r.right; x += 12) fits += (x ? " m@" : "m@") + std::to_string(x);
    ASSERT_GE(r.right, 5 * 12);
    EXPECT_EQ(Anchors(list, 0), fits);
    EXPECT_EQ(Anchors(list, 16), "i@0 l@4");
    EXPECT_EQ(Anchors(list, 32), "a@0 b@8");
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 16);
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, 32);
    EXPECT_EQ(item.bottom, 48);
    // Pixel 47 is the last of the third row, and pixel 16, clicked next, the first of the second:
    // both edges of a 16-pixel row are tested.
    ClickAt(list, 3, 2 * 16 + 15);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    ClickAt(list, 3, 16);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
}

}  // namespace

// On a screen of pixels whose screen draws the controls, a scroll bar control's thumb follows
// the pointer pixel by pixel: taken inside its cell and moved down by less than a cell, it reports
// the position those pixels stand for along the free track.
class PixelScrollBarTest : public WindowTest {};

TEST_F(PixelScrollBarTest, AThumbDraggedByPixelsReportsThePositionOfThosePixels) {
    // The second argument makes this a screen that draws the controls itself; the measure is left
    // empty because no text positions are tested here.
    InstallBackend(std::make_unique<PixelFontBackend>(PixelFontBackend::Measure{}, true));
    UseScript(kScript);
    notes.clear();
    HWND dialog = CreateDialog(1, "CTRL", 0, Proc);
    ASSERT_NE(dialog, 0);
    HWND bar = GetDlgItem(dialog, 300);
    SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    RECT r;
    GetClientRect(bar, &r);
    const int cell = platform::CellsY(1), cells = r.bottom / cell;
    // Two arrows and the thumb take three cells; the thumb can travel over the rest. With 10 cells
    // of 16 pixels that is 112 pixels for the range 0 to 100.
    const int freePixels = (cells - 3) * cell;  // the track less the thumb's cell
    ASSERT_GT(freePixels, 4 * cell);
    const int take = cell + 2;  // two pixels into the thumb
    // Sent directly to the bar, because the driver's drag moves by whole cells and this test needs
    // single pixels.
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, static_cast<WORD>(take)));
    // Both distances are less than a cell, so a thumb that moved cell by cell could not report the
    // right position for both.
    for (int by : {5, 11}) {
        SCOPED_TRACE(by);
        notes.clear();
        SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, static_cast<WORD>(take + by)));
        // The position is rounded to the nearest: over 112 free pixels, 5 give 4 and 11 give 10.
        // Distances count from where the thumb was taken, so the two pixels inside it do not
        // matter.
        const std::string expected =
            "scroll " + std::to_string(SB_THUMBTRACK) + " " + std::to_string((by * 100 + freePixels / 2) / freePixels);
        ASSERT_EQ(notes.size(), 1u);
        // The blank after the number is compared too, so that an expected 4 does not match a
        // reported 42.
        EXPECT_EQ(notes[0].substr(0, expected.size() + 1), expected + " ");
    }
    // Ends the drag before the dialog is destroyed.
    SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(4, static_cast<WORD>(take + 11)));
    DestroyWindow(dialog);
}
