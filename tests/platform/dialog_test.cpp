// Dialogs from templates: creation, the keyboard interface, modal loops.
#include "window_test_support.h"

#include "platform/backends/terminal_look.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"
#include "pixel_font_backend.h"
#include "resources/program_resources.h"

#include <algorithm>
#include <functional>

// Notes what a dialog's procedure receives, as strings in a shared list, and is the procedure
// behind each template dialog built below. A modal test queues its keys, clicks and checks first
// and calls DialogBox last, since that call returns only once the dialog has ended; the queued
// steps run inside its loop. Escape or Cancel arrives as command 2, which ends the dialog with 77,
// so a result of 77 shows that it closed that way. Tests using CreateDialog get a handle at once,
// settle the queue themselves and destroy the window at the end.
BOOL Recorder::CALLBACK_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The answer goes back to the dialog manager: nonzero asks it to set the first focus, zero
    // says the procedure has seen to that.
    case WM_INITDIALOG: events.push_back("init"); return initAnswer;
    case WM_COMMAND:
        // Clicks and commands only; the edits' focus notices are not of interest here.
        if (HIWORD(lParam) == 0)
            events.push_back("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
        // Outside the test above, so the dialog ends on command 2 whatever the high word of lParam
        // holds.
        if (wParam == IDCANCEL) EndDialog(hwnd, 77);
        // Answers every command as handled, those left out of the list included.
        return TRUE;
    default: return FALSE;
    }
}

namespace {

using platform::CellOfX;
using platform::CellOfY;
using platform::CellsX;
using platform::CellsY;

// The order of the controls is the tab order the tests expect: 11, 13, 14, 15, 16, 1, 2. WS_GROUP
// on 14 and again on 16 makes the two check boxes a group of their own, which the arrow keys go
// round. Each label stands just before its edit, so that its mnemonic leads there. Moving or
// adding a control changes the expected lists below.
const char* kForm = R"(
FORM DIALOG 2, 2, 160, 96
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Form"
BEGIN
    LTEXT "&Name", 10, 4, 4, 30, 8
    EDITTEXT 11, 40, 2, 80, 12, ES_AUTOHSCROLL
    LTEXT "&Town", 12, 4, 20, 30, 8
    EDITTEXT 13, 40, 18, 80, 12
    AUTOCHECKBOX "&Keep", 14, 4, 36, 60, 10, WS_GROUP | WS_TABSTOP
    AUTOCHECKBOX "&Mail", 15, 4, 48, 60, 10
    PUSHBUTTON "&Apply", 16, 4, 70, 40, 14, WS_GROUP
    DEFPUSHBUTTON "OK", 1, 60, 70, 40, 14
    PUSHBUTTON "Cancel", 2, 110, 70, 40, 14
END
)";

class DialogTest : public WindowTest {
protected:
    // The list and the answer are static and outlive a test, so both are reset here. kForm is only
    // the starting script; tests of the program's own dialogs load its resources over it.
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kForm);
        Recorder::events.clear();
        Recorder::initAnswer = TRUE;
    }
};

// The texts are searched for on the drawn screen, not in the controls, so a caption that is cut
// off or painted over fails here.
TEST_F(DialogTest, MainWindowTemplateFitsTheScreenWithEveryTextWhole) {
    ASSERT_TRUE(LoadProgramResources(1));
    HWND main = CreateDialog(1, "KestWin", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(main, 0);
    Settle();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, CellsX(80));
    EXPECT_LE(r.bottom, CellsY(24));
    std::string screen = driver::Screen();
    for (const char* text : {"Kestrum for Windows", "Find", "From", "Include", "Exclude", "Suppress Permutations",
                             "Use All FROM Letters", "View", "New Word", "Clear All", "Exit", "Help", "Search"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    // Every control lies inside the client area.
    RECT client;
    GetClientRect(main, &client);
    for (int id : {101, 105, 102, 106, 103, 107, 104, 108, 112, 111, 113, 115, 114, 109, 110, 2, 998, 1}) {
        HWND c = GetDlgItem(main, id);
        ASSERT_NE(c, 0) << id;
        RECT cr;
        GetWindowRect(c, &cr);
        // GetWindowRect answers in screen coordinates while the client rectangle starts at 0,0, so
        // both corners are converted before they are compared.
        POINT tl{cr.left, cr.top}, br{cr.right, cr.bottom};
        ScreenToClient(main, &tl);
        ScreenToClient(main, &br);
        EXPECT_GE(tl.x, 0) << id;
        EXPECT_LE(br.x, client.right) << id;
        EXPECT_LE(br.y, client.bottom) << id;
    }
    DestroyWindow(main);
}

// The text a label shows: its window text without the mnemonic marks.
std::string ShownText(HWND h) {
    std::string text = driver::TextOf(h), out;
    // A mark is skipped and the character after it kept: "&Name" gives "Name", and "A && B" gives
    // "A & B". A mark at the very end has nothing to underline and stays.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// True for the controls that only draw a line around others: group boxes and the three static
// frames. The type sits in the low bits of the style, so the mask drops the window styles before
// comparing. The same number means different things to a button and a static, hence the class is
// looked at first.
bool IsOutline(HWND h) {
    char cls[16];
    GetClassName(h, cls, sizeof cls);
    DWORD type = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x0F;
    if (std::string(cls) == "BUTTON") return type == BS_GROUPBOX;
    return std::string(cls) == "STATIC" && (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME);
}

// Statics without text are left out: there is nothing to look for, and searching a row for an
// empty string would always succeed.
bool IsTextLabel(HWND h) {
    char cls[16];
    GetClassName(h, cls, sizeof cls);
    DWORD type = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & SS_TYPEMASK;
    return std::string(cls) == "STATIC" && !driver::TextOf(h).empty() &&
           (type == SS_LEFT || type == SS_RIGHT || type == SS_CENTER || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE);
}

// In every dialog of the program, each text lies clear of every other control (frames and group
// boxes, which enclose texts, aside) and is shown whole where it stands: a label whose box runs
// into its field would paint over the field's first cells. A frame or group box passes through
// nothing: every other control lies either wholly inside its outline or wholly outside it. So on
// this screen and on screens of pixels, where dialog units fall inside cells: cells of 8 x 16
// and, as at twice the resolution, of 16 x 32.
TEST_F(DialogTest, EveryProgramTemplateShowsItsTextsWholeAndClearOfOtherControls) {
    ASSERT_TRUE(LoadProgramResources(1));
    // Scale 0 keeps the backend the fixture set up; 1 and 2 put a backend with pixel units in its
    // place.
    for (int scale : {0, 1, 2}) {
        if (scale) {
            // Monospaced letters a cell wide, so that the screen reads back in cells.
            const ScreenUnits before = headless::TestUnits();
            // The units are changed only while the backend is made and put back straight after, so
            // the setting does not leak into later tests.
            headless::UseTestUnits(ScreenUnits{8 * scale, 16 * scale, 88 * scale, 160 * scale, true});
            InstallBackend(MakeHeadlessBackend(80, 24));
            headless::UseTestUnits(before);
        }
        for (const DialogTemplate& t : ProgramResourceScript().dialogs) {
            SCOPED_TRACE(t.name + (scale ? " in pixels, scale " + std::to_string(scale) : ""));
            HWND d = CreateDialog(1, t.name.c_str(), 0, Recorder::CALLBACK_Proc);
            ASSERT_NE(d, 0);
            // A template need not have WS_VISIBLE, and the texts are read off the screen, so each
            // dialog is shown explicitly.
            ShowWindow(d, SW_SHOWNORMAL);
            Settle();
            const std::vector<std::string> rows = driver::ScreenRows();
            std::vector<HWND> controls;
            for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
            for (HWND label : controls) {
                if (!IsTextLabel(label)) continue;
                const std::string text = ShownText(label);
                RECT lr;
                GetWindowRect(label, &lr);
                for (HWND other : controls) {
                    if (other == label || IsOutline(other)) continue;
                    RECT orc, overlap;
                    GetWindowRect(other, &orc);
                    // IntersectRect reports only a shared area, so a label that ends exactly where
                    // its field begins passes: edges at 40 and 40 do not overlap.
                    EXPECT_FALSE(IntersectRect(&overlap, &lr, &orc))
                        << "\"" << text << "\" runs into control " << GetDlgCtrlID(other);
                }
                // A box less than two rows high has room for one line only, so it must be as wide
                // as its text. Taller boxes are spared this width check.
                if (lr.bottom - lr.top < CellsY(2)) {
                    EXPECT_GE(lr.right - lr.left, platform::TextWidth(text)) << text;
                }
                // Guards the index below: a label placed under the last row stops the test instead
                // of reading past the rows.
                ASSERT_LT(CellOfY(lr.top), static_cast<int>(rows.size())) << text;
                // The text must stand in one piece on the label's top row.
                EXPECT_NE(rows[static_cast<size_t>(CellOfY(lr.top))].find(text), std::string::npos)
                    << text << "\n" << driver::Screen();
            }
            for (HWND outline : controls) {
                if (!IsOutline(outline)) continue;
                RECT frame, inside, cr, overlap;
                GetWindowRect(outline, &frame);
                inside = frame;
                InflateRect(&inside, -CellsX(1), -CellsY(1));  // within its lines
                for (HWND other : controls) {
                    if (other == outline || IsOutline(other)) continue;
                    GetWindowRect(other, &cr);
                    RECT within;
                    // A control lies inside when cutting it to the inner rectangle changes
                    // nothing. With a frame of 8..162 and cells 8 wide the inside is 16..154: a
                    // control at 17..105 comes back the same, one at 150..170 comes back as
                    // 150..154 and is not inside.
                    const bool whollyInside = IntersectRect(&within, &cr, &inside) && EqualRect(&within, &cr);
                    // The second way to pass is to share no area with the frame at all, so a
                    // control lying on the line or crossing it fails both.
                    EXPECT_TRUE(whollyInside || !IntersectRect(&overlap, &cr, &frame))
                        << "the frame at " << frame.left << "," << frame.top << " runs through control "
                        << GetDlgCtrlID(other) << " \"" << driver::TextOf(other) << "\"\n" << driver::Screen();
                }
            }
            DestroyWindow(d);
        }
    }
}

// On a screen of pixels a control that a template puts a few units into the line of its frame
// is moved inside whole where it fits, and else cut back to the inside (a cell in from each
// edge). Frames of 70 x 40 dialog units: 8..162 x 8..88 and 176..330 x 8..88 pixels.
TEST_F(DialogTest, OnAScreenOfPixelsControlsKeepOffTheirFramesLines) {
    // The expected pixels fit 2.2 pixels to a horizontal unit and 2 to a vertical one, fractions
    // dropped: the first frame's edges at 4 and 74 become 8 and 162. The button's 30..43 becomes
    // 60..86, but the inside ends at 88 - 16 = 72, so it moves up to 46..72. "Too big" starts as
    // 180..325 x 12..84, larger both ways than the inside of 184..322 x 24..72, and takes exactly
    // that.
    UseScript(R"(
GROUPS DIALOG 0, 0, 160, 60
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Groups"
BEGIN
    GROUPBOX "", 10, 4, 4, 70, 40
    PUSHBUTTON "Low", 11, 8, 30, 40, 13
    GROUPBOX "", 20, 80, 4, 70, 40
    LTEXT "Too big", 21, 82, 6, 66, 36
    LTEXT "Outside", 30, 4, 48, 40, 8
END
)");
    // Installed before the dialog is created, because the controls are placed in the units of the
    // backend in use at that time. The function measures each character as 8 pixels.
    InstallBackend(std::make_unique<PixelFontBackend>(
        [](const std::string& text) { return 8 * static_cast<int>(text.size()); }));
    HWND d = CreateDialog(1, "GROUPS", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(d, 0);
    // Gives left, top, right and bottom relative to the client area, so the caption and the
    // dialog's own place do not enter into the expected numbers.
    auto rectOf = [d](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(d, id), &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(d, &tl);
        ScreenToClient(d, &br);
        return std::vector<int>{tl.x, tl.y, br.x, br.y};
    };
    EXPECT_EQ(rectOf(11), (std::vector<int>{17, 46, 105, 72}));   // 60..86 moved up, its height kept
    EXPECT_EQ(rectOf(21), (std::vector<int>{184, 24, 322, 72}));  // taller than the inside: cut
    EXPECT_EQ(rectOf(30), (std::vector<int>{8, 96, 96, 112}));    // outside every frame: as placed
    DestroyWindow(d);
}

// The letters typed into the Add New Word field are all drawn, the first one included.
TEST_F(DialogTest, TheNewWordFieldShowsItsFirstLetter) {
    ASSERT_TRUE(LoadProgramResources(1));
    std::string drawn;
    // The dialog does not exist yet, so the queued steps name it by caption and control id instead
    // of holding a handle.
    driver::TypeInto(driver::Control("Add New Word", 201), "word");
    driver::Check([&] {
        RECT r;
        GetWindowRect(GetDlgItem(driver::WindowCaptioned("Add New Word"), 201), &r);
        // Reads as many cells as the word has letters, starting at the field's left edge; a first
        // letter lost or shifted gives a different string.
        drawn = driver::ScreenRows()[static_cast<size_t>(CellOfY(r.top))].substr(static_cast<size_t>(CellOfX(r.left)), 4);
    }, "read the field");
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(1, "NEW_WORD", 0, Recorder::CALLBACK_Proc), 77);
    EXPECT_EQ(drawn, "word");
}

// On a terminal without colour an entry field is still set apart from the face around it,
// empty or not: its cells are underlined, the face and the labels beside it are not.
TEST_F(DialogTest, WithoutColourEveryEntryFieldIsMarkedEmptyOrNot) {
    ASSERT_TRUE(LoadProgramResources(1));
    // Asks how the cell's attribute would be rendered with no colours at all, whatever the test
    // screen itself can show.
    auto underlined = [](int x, int y) {
        return RenditionFor(platform::TheScreen().at(x, y).attr, TerminalColours::None).underline;
    };
    struct Case {
        const char* dialog;
        int field;      // the control that holds the field (a combo box's is its edit part)
        int label;      // the label before it
        const char* typed;
    } cases[] = {
        {"KESTWIN", 105, 101, ""}, {"KESTWIN", 106, 102, "abc"}, {"KESTWIN", 107, 103, ""},
        {"KESTWIN", 108, 104, ""}, {"NEW_WORD", 201, -1, ""},    {"NEW_WORD", 201, -1, "word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.field) + " '" + c.typed + "'");
        HWND d = CreateDialog(1, c.dialog, 0, Recorder::CALLBACK_Proc);
        ASSERT_NE(d, 0);
        ShowWindow(d, SW_SHOWNORMAL);
        HWND field = GetDlgItem(d, c.field);
        // A combo box's first child is its edit part, which is the field to examine; a plain edit
        // has no child and is used as it is.
        if (HWND part = GetWindow(field, GW_CHILD)) field = part;
        SetWindowText(field, c.typed);
        SetFocus(GetDlgItem(d, 1) ? GetDlgItem(d, 1) : GetDlgItem(d, 2));  // the caret elsewhere
        Settle();
        RECT f;
        GetWindowRect(field, &f);
        // Wider than the longest typed text, "word", so the loop below also covers empty cells
        // after the letters.
        ASSERT_GT(f.right - f.left, CellsX(4));
        for (int x = f.left; x < f.right; ++x) EXPECT_TRUE(underlined(x, f.top)) << "field cell " << x;
        // The right edge is exclusive, so this is the first cell beyond the field.
        EXPECT_FALSE(underlined(f.right, f.top)) << "the face after the field";
        // A case with -1 has no label id to name; the dialog's first child serves instead.
        HWND label = c.label >= 0 ? GetDlgItem(d, c.label) : GetWindow(d, GW_CHILD);
        RECT l;
        GetWindowRect(label, &l);
        // A mnemonic letter is underlined in its own right and would look like a marked field, so
        // a cell without one is sampled.
        EXPECT_FALSE(underlined(l.left + CellsX(2), l.top)) << "the label's third letter (no mnemonic)";
        DestroyWindow(d);
    }
}

// A missing template is told apart by the call: CreateDialog gives 0, DialogBox gives -1. The
// lower-case "form" finds the template named FORM.
TEST_F(DialogTest, UnknownTemplateAndNamesWithoutRegardToCase) {
    EXPECT_EQ(CreateDialog(1, "NOSUCH", 0, Recorder::CALLBACK_Proc), 0);
    EXPECT_EQ(DialogBox(1, "NOSUCH", 0, Recorder::CALLBACK_Proc), -1);
    HWND d = CreateDialog(1, "form", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(d, 0);
    EXPECT_EQ(driver::TextOf(d), "Form");
    DestroyWindow(d);
}

// The one turn of a work loop that the search's yield and the export share.
TEST_F(DialogTest, PumpWaitingMessageHandlesOneMessageAndLeavesTheQuit) {
    HWND d = CreateDialog(1, "form", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(d, 0);
    Settle();
    // Empties the queue of what creating the dialog left behind, so that the two posted commands
    // are the only messages counted.
    while (PumpWaitingMessage(d) != PumpedNothing) {
    }
    Recorder::events.clear();
    PostMessage(d, WM_COMMAND, 5, 0);
    PostMessage(d, WM_COMMAND, 6, 0);
    EXPECT_EQ(PumpWaitingMessage(d), PumpedMessage);
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"command 5 0"}));
    EXPECT_EQ(PumpWaitingMessage(0), PumpedMessage);  // dispatched without a dialog too
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"command 5 0", "command 6 0"}));
    EXPECT_EQ(PumpWaitingMessage(d), PumpedNothing);

    PostQuitMessage(3);
    // The quit is reported but must stay queued: a work loop that swallowed it would leave the
    // main loop running. The PeekMessage below takes it out and finds the exit code 3 still in
    // wParam.
    EXPECT_EQ(PumpWaitingMessage(d), PumpedQuit);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));  // still there for the main loop
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(d);
}

int FocusId() { return GetDlgCtrlID(GetFocus()); }

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
    std::vector<int> seen;
    // The reading is queued like a key press, so it sees the focus as it is between the key before
    // it and the one after.
    auto note = [&] { driver::Check([&] { seen.push_back(FocusId()); }, "note the focus"); };
    note();
    for (int i = 0; i < 7; ++i) {
        driver::Press(VK_TAB);
        note();
    }
    driver::Press(VK_TAB, driver::Keys{true, false, false});
    note();
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(DialogBox(1, "FORM", 0, Recorder::CALLBACK_Proc), 77);
    // The start, seven Tabs and one Shift+Tab: the sixth Tab reaches 2, the seventh wraps round to
    // 11, and Shift+Tab wraps back to 2.
    EXPECT_EQ(seen, (std::vector<int>{11, 13, 14, 15, 16, 1, 2, 11, 2}));
}

TEST_F(DialogTest, EnterEscapeMnemonicsAndArrowsPickTheirControls) {
    struct Case {
        const char* name;
        std::function<void()> keys;
        std::vector<std::string> events;  // after init, before the closing Escape
        int focus;                        // control with the focus at the end
    };
    const Case cases[] = {
        {"Enter in an edit presses the default button", [] { driver::Press(VK_RETURN); }, {"command 1 0"}, 11},
        {"a push button's mnemonic presses it without moving the focus", [] { driver::PressAlt('a'); },
         {"command 16 0"}, 11},
        {"Enter on a push button presses that button",
         [] {
             // Four Tabs from 11 pass 13, 14 and 15 and stop on 16. Enter then presses 16 and not
             // the default button 1.
             for (int i = 0; i < 4; ++i) driver::Press(VK_TAB);
             driver::Press(VK_RETURN);
         },
         {"command 16 0"}, 16},
        {"Alt+letter of a label moves to the next tab stop", [] { driver::PressAlt('t'); }, {}, 13},
        {"Alt+letter of a check box checks it", [] { driver::PressAlt('k'); }, {"command 14 0"}, 14},
        {"a letter alone is a mnemonic where the focus takes no characters",
         [] {
             // The focus must leave the edit first, where a plain "m" would be typed as text.
             driver::PressAlt('k');
             driver::Type("m");
         },
         {"command 14 0", "command 15 0"}, 15},
        {"arrows move within a group and wrap",
         [] {
             driver::PressAlt('k');
             // The first Down goes from 14 to 15, the second wraps back to 14 since 16 begins
             // another group. Moving the focus does not click, so only the mnemonic's own command
             // is listed.
             driver::Press(VK_DOWN);
             driver::Press(VK_DOWN);
         },
         {"command 14 0"}, 14},
        {"Space presses the focused check box",
         [] {
             driver::PressAlt('k');
             driver::Press(VK_DOWN);
             driver::Press(VK_SPACE);
         },
         {"command 14 0", "command 15 0"}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Clear();
        Recorder::events.clear();
        c.keys();
        int focus = 0;
        // Read before Escape, while the dialog and its focused control still exist.
        driver::Check([&] { focus = FocusId(); });
        driver::Press(VK_ESCAPE);
        EXPECT_EQ(DialogBox(1, "FORM", 0, Recorder::CALLBACK_Proc), 77);
        // A case lists only what its own keys cause; the opening "init" and the Cancel command
        // from the closing Escape are added here.
        std::vector<std::string> expected = {"init"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        expected.push_back("command 2 0");
        EXPECT_EQ(Recorder::events, expected);
        EXPECT_EQ(focus, c.focus);
    }
}

TEST_F(DialogTest, CheckBoxStateFollowsMnemonicsAndIsDlgButtonChecked) {
    // Both start at 9, which is no check state, so a reading that never took place cannot pass for
    // a result. One press leaves Keep checked; two leave Mail unchecked again.
    UINT keep = 9, mail = 9;
    driver::PressAlt('k');
    driver::PressAlt('m');
    driver::PressAlt('m');
    driver::Check([&] {
        HWND d = driver::WindowCaptioned("Form");
        keep = IsDlgButtonChecked(d, 14);
        mail = IsDlgButtonChecked(d, 15);
    });
    driver::Press(VK_ESCAPE);
    DialogBox(1, "FORM", 0, Recorder::CALLBACK_Proc);
    EXPECT_EQ(keep, 1u);
    EXPECT_EQ(mail, 0u);
}

// Kept outside the test because a window procedure has no parameter through which to receive it.
// It must be set before the replacement gets a message to pass on.
WNDPROC formerEditProc = nullptr;
LRESULT WantsEverything(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog manager asks this before it acts on a key; the answer makes it hand Enter and Tab
    // to the edit instead of pressing the default button or moving the focus.
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) Recorder::events.push_back("edit took Enter");
    return CallWindowProc(formerEditProc, hwnd, message, wParam, lParam);
}

TEST_F(DialogTest, AControlThatWantsAllKeysGetsEnterAndTab) {
    driver::Check([] {
        HWND edit = GetDlgItem(driver::WindowCaptioned("Form"), 11);
        // Done in a queued step, as the edit exists only while DialogBox runs. SetWindowLong
        // returns the procedure it replaces, which the new one calls for everything else.
        formerEditProc = reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WantsEverything)));
    });
    driver::Press(VK_RETURN);
    driver::Press(VK_TAB);
    int focus = 0;
    driver::Check([&] { focus = FocusId(); });
    // Closed with a click on Cancel, because the edit now claims Escape along with the other keys.
    driver::Click(driver::Control("Form", 2));
    EXPECT_EQ(DialogBox(1, "FORM", 0, Recorder::CALLBACK_Proc), 77);
    // No "command 1 0" here shows that Enter did not reach the default button; the focus still on
    // 11 shows the same for Tab.
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"init", "edit took Enter", "command 2 0"}));
    EXPECT_EQ(focus, 11);
}

TEST_F(DialogTest, InitDialogAnswerDecidesWhetherTheFirstTabStopGetsTheFocus) {
    Recorder::initAnswer = TRUE;
    HWND a = CreateDialog(1, "FORM", 0, Recorder::CALLBACK_Proc);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 11);
    DestroyWindow(a);
    Recorder::initAnswer = FALSE;
    HWND b = CreateDialog(1, "FORM", 0, Recorder::CALLBACK_Proc);
    // Answering 0 leaves the focus to the procedure, which here posts WM_NEXTDLGCTL.
    PostMessage(b, WM_NEXTDLGCTL, GetDlgItem(b, 13), TRUE);
    // Sent, not posted, so the text is in place before the posted focus change is handled in
    // Settle. The selection then covers all five letters of "Leeds", 0 to 5.
    SendDlgItemMessage(b, 13, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Leeds"));
    Settle();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 13);
    // Moving there with WM_NEXTDLGCTL selects the edit's whole text.
    EXPECT_EQ(SendDlgItemMessage(b, 13, EM_GETSEL, 0, 0), MAKELRESULT(0, 5));
    // With lParam 0 the message carries a direction, not a handle: wParam 0 goes to the next tab
    // stop, 13 to 14, and 1 goes back again.
    PostMessage(b, WM_NEXTDLGCTL, 0, 0);
    Settle();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 14);
    PostMessage(b, WM_NEXTDLGCTL, 1, 0);
    Settle();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 13);
    DestroyWindow(b);
}

TEST_F(DialogTest, FocusComesBackToTheSameControlAfterAModalBox) {
    HWND d = CreateDialog(1, "FORM", 0, Recorder::CALLBACK_Proc);
    SendMessage(d, WM_NEXTDLGCTL, GetDlgItem(d, 15), TRUE);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), 15);
    bool disabledDuringBox = false;
    // Queued before the box opens and run in its loop, the only time at which the dialog is
    // disabled.
    driver::Check([&] { disabledDuringBox = !IsWindowEnabled(d); });
    driver::Press(VK_RETURN);
    EXPECT_EQ(MessageBox(GetDlgItem(d, 13), "Sure?", "Ask", MB_OK), IDOK);  // a control as owner: its dialog is disabled
    EXPECT_TRUE(disabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(d));
    EXPECT_EQ(GetActiveWindow(), d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 15);
    DestroyWindow(d);
}

TEST_F(DialogTest, DlgItemCallsReadAndWriteControls) {
    HWND d = CreateDialog(1, "FORM", 0, Recorder::CALLBACK_Proc);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // Blanks around a number are accepted, trailing letters are not. "-3" counts only when a
    // signed value is asked for, and 70000 fails as it is above 65535. Each failure gives 0 with
    // ok FALSE, so the flag alone tells it from a real zero.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE}, {" 7 ", FALSE, 7, TRUE},  {"-3", TRUE, static_cast<UINT>(-3), TRUE},
        {"-3", FALSE, 0, FALSE}, {"12x", FALSE, 0, FALSE}, {"70000", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(d, 11, c.text);
        // Neither TRUE nor FALSE, so the call has to write the flag in both outcomes.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(d, 11, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(d, 11, 65535, FALSE);
    char text[8];
    // Four bytes hold three characters and the terminator; the result counts the characters
    // without it.
    EXPECT_EQ(GetDlgItemText(d, 11, text, 4), 3);
    EXPECT_STREQ(text, "655");  // cut to the buffer, never past it
    SetDlgItemInt(d, 11, static_cast<UINT>(-12), TRUE);
    EXPECT_EQ(driver::TextOf(GetDlgItem(d, 11)), "-12");
    CheckDlgButton(d, 15, 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 15), 1u);
    EXPECT_EQ(SendDlgItemMessage(d, 15, BM_GETCHECK, 0, 0), 1);
    // The buffer still holds "655" from the call above, so the empty string shows that a missing
    // control clears it.
    EXPECT_EQ(GetDlgItemText(d, 999, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EnableWindow(GetDlgItem(d, 16), FALSE);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 16)));
    DestroyWindow(d);
}

TEST_F(DialogTest, EscapeDoesNothingWhenTheCancelButtonIsDisabledAndCloseIsCancel) {
    driver::Check([] { EnableWindow(GetDlgItem(driver::WindowCaptioned("Form"), 2), FALSE); });
    driver::Press(VK_ESCAPE);
    // Enabled again because closing from the system menu also goes through Cancel. The list then
    // holds a single "command 2 0", so the earlier Escape sent none, and one beep is all the whole
    // run makes.
    driver::Check([] { EnableWindow(GetDlgItem(driver::WindowCaptioned("Form"), 2), TRUE); });
    driver::ChooseSystemMenu(driver::Window("Form"), SC_CLOSE);
    EXPECT_EQ(DialogBox(1, "FORM", 0, Recorder::CALLBACK_Proc), 77);
    EXPECT_EQ(Recorder::events, (std::vector<std::string>{"init", "command 2 0"}));
    EXPECT_EQ(headless::BeepCount(), 1);
}

}  // namespace
