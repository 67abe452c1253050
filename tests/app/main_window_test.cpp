// The main search window in the running program: its template, the initial form, the field
// states that follow FIND, the histories, message 72 while typing, Clear All, Enter and Escape,
// New Word with another instance running, Help, Exit and Close, the restore timer, the colour
// change and About on the system menu.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/main_window.h"
#include "app/startup.h"
#include "form/validation.h"
#include "engine/dictionary_compiler.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "platform/user/dialogs.h"
#include "platform/user/menus.h"
#include "program_run.h"
#include "resources/program_resources.h"

namespace {

using Strings = std::vector<std::string>;

// The searches these tests start (to fill the histories) have a dictionary to read, so that
// they end as searches do, without the message of a directory that holds none.
class MainWindowTest : public ProgramRunTest {
protected:
    // The base set-up comes first because the dictionary is written into the working directory it
    // prepares. The words are sorted before they are written, and an ASSERT stops the test if the
    // dictionary could not be made.
    void SetUp() override {
        ProgramRunTest::SetUp();
        std::vector<std::string> words = {"cat", "dog", "god", "act"};
        SortDictionaryWords(words);
        ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
    }
};

// Items are compared position by position, not looked up by id. The order matters in a dialog
// template: it is the tab order, and the mnemonic of a label such as "&Find" moves the focus to
// the control that follows it.
TEST(MainWindowTemplate, MatchesTheFormTable) {
    const DialogTemplate* t = ProgramResourceScript().FindDialog("KESTWIN");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Kestrum for Windows");
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ((std::vector<int>{t->x, t->y, t->cx, t->cy}), (std::vector<int>{11, 24, 281, 162}));
    // The mask also names the maximize box and the sizing frame, which the expected value leaves
    // out, so the check fails if either is added to the window.
    EXPECT_EQ(t->style & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                          WS_THICKFRAME),
              WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    struct Item {
        int id;
        const char* cls;
        const char* text;
        int x, y, cx, cy;
    } expected[] = {
        {101, "STATIC", "&Find", 18, 21, 26, 8},       {105, "COMBOBOX", "", 50, 18, 183, 50},
        {102, "STATIC", "F&rom", 18, 37, 26, 8},       {106, "COMBOBOX", "", 50, 34, 214, 50},
        {103, "STATIC", "&Include", 18, 52, 26, 8},    {107, "COMBOBOX", "", 50, 49, 103, 50},
        {104, "STATIC", "E&xclude", 18, 68, 26, 8},    {108, "COMBOBOX", "", 50, 65, 103, 50},
        {112, "BUTTON", "Su&ppress Permutations", 16, 140, 87, 10},
        {111, "BUTTON", "&Use All FROM Letters", 16, 124, 84, 10},
        {113, "BUTTON", "&View", 201, 55, 46, 13},     {115, "BUTTON", "&New Word", 201, 74, 46, 13},
        {114, "BUTTON", "&Clear All", 201, 93, 46, 13}, {109, "BUTTON", "", 11, 7, 262, 105},
        {110, "BUTTON", "", 11, 115, 122, 41},         {2, "BUTTON", "&Exit", 192, 134, 36, 21},
        {998, "BUTTON", "&Help", 235, 134, 36, 21},    {1, "BUTTON", "&Search", 149, 134, 36, 21},
    };
    // Must stop the test on a mismatch, since the loop uses the same index for both tables and
    // would read past the end of the shorter one.
    ASSERT_EQ(t->items.size(), std::size(expected));
    for (size_t i = 0; i < t->items.size(); ++i) {
        const DialogItemTemplate& item = t->items[i];
        const Item& e = expected[i];
        EXPECT_EQ(item.id, e.id) << i;
        EXPECT_EQ(item.className, e.cls) << e.id;
        EXPECT_EQ(item.text, e.text) << e.id;
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy}))
            << e.id;
        if (item.className == "COMBOBOX") {
            // CBS_DROPDOWNLIST shares a bit with CBS_DROPDOWN, so the mask tells a field that can
            // be typed into from a pure list. CBS_SORT has to be absent, or the histories would be
            // shown alphabetically instead of newest first.
            EXPECT_EQ(item.style & (CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_SORT), CBS_DROPDOWN | CBS_AUTOHSCROLL)
                << e.id;
            // Of the four combo boxes, FIND alone has a vertical scroll bar.
            EXPECT_EQ((item.style & WS_VSCROLL) != 0, e.id == 105) << e.id;
        }
    }
    // Button types are numbers held in the low bits of the style, not separate flags, so they must
    // be masked out and compared whole. The indexes below are positions in the table above: 8 is
    // Suppress Permutations, 9 Use All FROM Letters, 13 the upper group box, 15 Exit and 17
    // Search.
    auto type = [&](size_t i) { return t->items[i].style & BS_TYPEMASK; };
    EXPECT_EQ(type(8), BS_AUTOCHECKBOX);
    // Suppress Permutations starts disabled because the initial FIND is a single word.
    EXPECT_NE(t->items[8].style & WS_DISABLED, 0u);
    EXPECT_EQ(type(9), BS_AUTOCHECKBOX);
    EXPECT_EQ(type(13), BS_GROUPBOX);
    EXPECT_EQ(type(15), BS_PUSHBUTTON);
    EXPECT_EQ(type(17), BS_DEFPUSHBUTTON);

    // Whole message texts are compared here, so that the tests which provoke a message can check a
    // part of it or its caption.
    const std::map<UINT, std::string>& s = ProgramResourceScript().strings;
    EXPECT_EQ(s.at(7), "You can not add New Words to Kestrum whilst other instances of Kestrum are Running.\n\n"
                       "Please close all other instances and try again.");
    EXPECT_EQ(s.at(8), "Add New Word Unavailable");
    EXPECT_EQ(s.at(72), "You cannot Include and Exclude the same letter(s).\n\nPlease alter your entry.");
    EXPECT_EQ(s.at(67), "Input Error");
}

// Nothing is typed before this check, so it sees the form exactly as start-up leaves it: FIND
// holds "*", which counts as one word, so INCLUDE and EXCLUDE are usable and Suppress Permutations
// is not.
TEST_F(MainWindowTest, StartsWithTheFormReadyAndEveryTextWhole) {
    Check([] {
        EXPECT_EQ(Text(IDC_FIND), "*");
        EXPECT_TRUE(Checked(IDC_USE_ALL_FROM));
        EXPECT_FALSE(Checked(IDC_SUPPRESS_PERMUTATIONS));
        EXPECT_FALSE(Enabled(IDC_SUPPRESS_PERMUTATIONS));
        for (int id : {IDC_INCLUDE, IDC_EXCLUDE, IDC_INCLUDE_LABEL, IDC_EXCLUDE_LABEL}) EXPECT_TRUE(Enabled(id)) << id;
        for (int id = IDC_FIND; id <= IDC_EXCLUDE; ++id) EXPECT_EQ(History(id), Strings{}) << id;
        EXPECT_EQ(GetFocus(), comboEdits[0]);
        char caption[64] = "";
        GetWindowText(mainWindow, caption, sizeof caption);
        EXPECT_STREQ(caption, "Kestrum for Windows");
        // The program's icon, and About after a separator at the end of the system menu.
        EXPECT_NE(GetClassWord(mainWindow, GCW_HICON), 0);
        HMENU menu = GetSystemMenu(mainWindow, FALSE);
        int items = GetMenuItemCount(menu);
        ASSERT_GE(items, 2);
        // About has to be the very last item. The separator before it is looked up by position,
        // since it has no command id of its own to search for.
        EXPECT_EQ(GetMenuItemID(menu, items - 1), IDM_ABOUT);
        char item[32] = "";
        GetMenuString(menu, IDM_ABOUT, item, sizeof item, MF_BYCOMMAND);
        EXPECT_STREQ(item, "&About...");
        EXPECT_NE(GetMenuState(menu, static_cast<UINT>(items - 2), MF_BYPOSITION) & MF_SEPARATOR, 0);
        // The texts are searched for without their ampersands, as they appear on the screen; a
        // label cut short by its control would not be found.
        std::string screen = headless::ScreenText();
        for (const char* text : {"Kestrum for Windows", "Find", "From", "Include", "Exclude", "Suppress Permutations",
                                 "Use All FROM Letters", "View", "New Word", "Clear All", "Exit", "Help", "Search"})
            EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    });
    RunProgram();
}

TEST_F(MainWindowTest, FieldsTakeNoMoreThanTheirLimits) {
    // A different letter in each field, so that INCLUDE and EXCLUDE do not overlap.
    const int limits[4] = {FindLimit, FromLimit, IncludeLimit, ExcludeLimit};
    // Each field gets five characters more than its limit: FIND a run of k, FROM of l, INCLUDE of
    // m and EXCLUDE of n. FIND stays a single word, so the last two fields remain enabled and can
    // be typed into.
    for (int field = 0; field < 4; ++field) {
        EmptyField(field);
        headless::Type(std::string(static_cast<size_t>(limits[field]) + 5, static_cast<char>('k' + field)));
    }
    Check([limits] {
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(Text(IDC_FIND + field),
                      std::string(static_cast<size_t>(limits[field]), static_cast<char>('k' + field)))
                << field;
    });
    RunProgram();
}

// What typing into FIND does to the controls that depend on it.
struct FieldStateCase {
    // Sent key by key, so the states are worked out again on the way and the test sees the result
    // of the last edit.
    const char* typed;  // typed into the emptied FIND; '\b' is a backspace
    bool multiWord;
};

void PrintTo(const FieldStateCase& c, std::ostream* out) { *out << c.typed; }

class FieldStateTest : public MainWindowTest, public ::testing::WithParamInterface<FieldStateCase> {};

// The states are a switch between two sets of controls: several words enable Suppress Permutations
// and disable INCLUDE, EXCLUDE and their labels, and one word does the reverse.
TEST_P(FieldStateTest, FollowsFind) {
    const FieldStateCase c = GetParam();
    EmptyField(0);
    for (const char* p = c.typed; *p != '\0'; ++p) {
        if (*p == '\b') {
            headless::Key(VK_BACK, '\b');
        } else {
            headless::Type(std::string(1, *p));
        }
    }
    Check([c] {
        EXPECT_EQ(searchRequest.multiWord, c.multiWord ? 1 : 0);
        EXPECT_EQ(Enabled(IDC_SUPPRESS_PERMUTATIONS), c.multiWord);
        for (int id : {IDC_INCLUDE, IDC_EXCLUDE, IDC_INCLUDE_LABEL, IDC_EXCLUDE_LABEL})
            EXPECT_EQ(Enabled(id), !c.multiWord) << id;
    });
    RunProgram();
}

// Four backspaces take "cat dog" back to "cat", so the form must return to the one-word state. A
// leading or trailing blank does not make a second word, while an exclamation mark makes the
// search a multiple one even when it stands alone.
INSTANTIATE_TEST_SUITE_P(Finds, FieldStateTest,
                         ::testing::Values(FieldStateCase{"cat dog", true}, FieldStateCase{"cat dog\b\b\b\b", false},
                                           FieldStateCase{"cat ", false}, FieldStateCase{" cat", false},
                                           FieldStateCase{"cat!", true}, FieldStateCase{"!", true},
                                           FieldStateCase{"5 !", true}, FieldStateCase{"c?t", false}));

TEST_F(MainWindowTest, ChoosingAHistoryEntryUpdatesTheFieldStates) {
    // FROM is filled first because a search for several words is refused with a message when FROM
    // is empty, and the check below expects no box.
    EmptyField(1);
    headless::Type("catdog");
    EmptyField(0);
    headless::Type("cat dog\r");
    LetSearchEnd();
    EmptyField(0);
    headless::Type("cat\r");
    LetSearchEnd();
    // The search for "cat" came last, so it heads the history and has enabled INCLUDE again.
    // Choosing the older entry therefore has to change the states back.
    Check([] {
        EXPECT_EQ(History(IDC_FIND), (Strings{"cat", "cat dog"}));
        EXPECT_TRUE(Enabled(IDC_INCLUDE));
        EXPECT_EQ(BoxCount(), 0u);
    });
    // Alt+Down opens the list, Down moves to the second entry, Enter takes it.
    FocusField(0);
    headless::Key(VK_DOWN, 0, false, false, true);
    headless::Key(VK_DOWN);
    headless::Key(VK_RETURN, '\r');
    // The chosen text must reach searchRequest and the dependent controls just as typed text does.
    Check([] {
        EXPECT_EQ(Text(IDC_FIND), "cat dog");
        EXPECT_STREQ(searchRequest.findText, "cat dog");
        EXPECT_FALSE(Enabled(IDC_INCLUDE));
        EXPECT_TRUE(Enabled(IDC_SUPPRESS_PERMUTATIONS));
    });
    RunProgram();
}

// No search is started here, so findText and multiWord come from the typing alone. Closing the
// list without a choice must not overwrite them with an empty selection.
TEST_F(MainWindowTest, ClosingTheListWithNothingChosenKeepsTheTypedFind) {
    EmptyField(0);
    headless::Type("cat dog");
    // F4 opens the list (nothing in it matches) and closes it again.
    headless::Key(VK_F4);
    headless::Key(VK_F4);
    Check([] {
        EXPECT_EQ(Text(IDC_FIND), "cat dog");
        EXPECT_STREQ(searchRequest.findText, "cat dog");
        EXPECT_EQ(searchRequest.multiWord, 1);
        EXPECT_FALSE(Enabled(IDC_INCLUDE));
        EXPECT_TRUE(Enabled(IDC_SUPPRESS_PERMUTATIONS));
    });
    RunProgram();
}

TEST_F(MainWindowTest, DisabledIncludeAndExcludeAreNotPartOfTheSearch) {
    // INCLUDE and EXCLUDE have to be filled before FIND gets its second word, since that disables
    // them and they would take no more typing.
    EmptyField(2);
    headless::Type("ab");
    EmptyField(3);
    headless::Type("xy");
    EmptyField(0);
    headless::Type("cat dog");
    EmptyField(1);
    headless::Type("catdog");
    // Queued as a step so that the box is checked at this point of the key sequence, when the two
    // words in FIND have already enabled it.
    Check([] { SendMessage(GetDlgItem(mainWindow, IDC_SUPPRESS_PERMUTATIONS), BM_SETCHECK, 1, 0); });
    headless::Key(VK_RETURN, '\r');
    LetSearchEnd();
    // The disabled INCLUDE keeps its text "ab" on the form, but the request gets empty strings for
    // both fields. What a search uses therefore has to be read from searchRequest, not from the
    // controls.
    Check([] {
        EXPECT_EQ(Text(IDC_INCLUDE), "ab");
        EXPECT_STREQ(searchRequest.findText, "cat dog");
        EXPECT_STREQ(searchRequest.fromLetters, "catdog");
        EXPECT_STREQ(searchRequest.includeLetters, "");
        EXPECT_STREQ(searchRequest.excludeLetters, "");
        EXPECT_EQ(searchRequest.suppressPermutations, 1);
        EXPECT_EQ(searchRequest.useAllFromLetters, 1);
        EXPECT_STREQ(searchRequest.findPattern, "cat dog");
    });
    // Back to one word: INCLUDE and EXCLUDE count again, Suppress Permutations does not.
    EmptyField(0);
    // The blanks around the pattern are dropped, so the request holds "c*". The check mark on
    // Suppress Permutations is never removed, yet the request has 0 because its box is disabled
    // again.
    headless::Type("  c*  ");
    headless::Key(VK_RETURN, '\r');
    LetSearchEnd();
    Check([] {
        EXPECT_STREQ(searchRequest.findText, "c*");
        EXPECT_STREQ(searchRequest.includeLetters, "ab");
        EXPECT_STREQ(searchRequest.excludeLetters, "xy");
        EXPECT_EQ(searchRequest.suppressPermutations, 0);
        EXPECT_EQ(BoxCount(), 0u);
    });
    RunProgram();
}

TEST_F(MainWindowTest, TypingALetterIntoBothIncludeAndExcludeShowsMessage72AtOnce) {
    // EXCLUDE holds "b" before INCLUDE gets "a", so there is no overlap yet and the first check
    // finds no box.
    EmptyField(3);
    headless::Type("b");
    EmptyField(2);
    headless::Type("a");
    Check([] { EXPECT_EQ(BoxCount(), 0u); });
    // Both answers are queued before the keys, because each message box waits for one before the
    // typing can go on.
    headless::Answer(IDOK);
    headless::Answer(IDOK);
    FocusField(2);
    headless::Type("bc");
    Check([] {
        // Once for "ab" and again for "abc": the check runs at each edit while the overlap lasts.
        ASSERT_EQ(BoxCount(), 2u);
        const headless::BoxRecord& box = headless::Boxes()[0];
        EXPECT_EQ(box.text, "You cannot Include and Exclude the same letter(s).\n\nPlease alter your entry.");
        EXPECT_EQ(box.caption, "Input Error");
        EXPECT_EQ(box.flags, 0x10);
        EXPECT_EQ(box.owner, mainWindow);
        // Each of the two boxes comes with one beep. The letters themselves are kept: the message
        // reports the overlap but does not undo the edit.
        EXPECT_EQ(headless::BeepCount(), 2);
        EXPECT_EQ(Text(IDC_INCLUDE), "abc");
        EXPECT_EQ(Text(IDC_EXCLUDE), "b");
    });
    RunProgram();
}

TEST_F(MainWindowTest, HistoriesKeepTheTenNewestOnceEachNewestFirst) {
    // Eleven searches, "a*" to "k*", are one more than the list holds, so "a*" has dropped out by
    // the check.
    for (char c = 'a'; c <= 'k'; ++c) {
        EmptyField(0);
        headless::Type(std::string(1, c) + "*\r");
        LetSearchEnd();
    }
    Check([] {
        EXPECT_EQ(History(IDC_FIND), (Strings{"k*", "j*", "i*", "h*", "g*", "f*", "e*", "d*", "c*", "b*"}));
        EXPECT_EQ(Text(IDC_FIND), "k*");
    });
    // An entry searched again moves to the top; the full list drops its last entry first.
    EmptyField(0);
    headless::Type("e*\r");
    LetSearchEnd();
    // Nine entries remain, not ten: the full list first loses "b*" at its end, then "e*" is taken
    // from its old place and put on top. The next repeat, "k*", finds only nine entries, so
    // nothing is dropped and the count stays at nine.
    Check([] { EXPECT_EQ(History(IDC_FIND), (Strings{"e*", "k*", "j*", "i*", "h*", "g*", "f*", "d*", "c*"})); });
    EmptyField(0);
    headless::Type("k*\r");
    LetSearchEnd();
    Check([] { EXPECT_EQ(History(IDC_FIND), (Strings{"k*", "e*", "j*", "i*", "h*", "g*", "f*", "d*", "c*"})); });
    // Matching ignores case: the newer spelling replaces the older.
    EmptyField(0);
    headless::Type("*");
    EmptyField(1);
    headless::Type("abc\r");
    LetSearchEnd();
    EmptyField(1);
    headless::Type("ABC\r");
    LetSearchEnd();
    // FROM was searched as "abc" and then as "ABC", which leaves a single entry in the newer
    // spelling. INCLUDE was empty in every search, and an empty text is not added.
    Check([] {
        EXPECT_EQ(History(IDC_FROM), Strings{"ABC"});
        EXPECT_EQ(History(IDC_FIND).front(), "*");
        EXPECT_EQ(History(IDC_INCLUDE), Strings{});
        EXPECT_EQ(BoxCount(), 0u);
    });
    RunProgram();
}

// FROM is empty, so Enter brings up the message instead of a search. The history is filled all the
// same, which lets the user pick the refused text again and correct it.
TEST_F(MainWindowTest, ATextThatFailsValidationIsStillAddedToTheHistory) {
    EmptyField(0);
    headless::Type("cat dog");
    headless::Answer(IDOK);
    headless::Key(VK_RETURN, '\r');
    Check([] {
        ASSERT_EQ(BoxCount(), 1u);
        EXPECT_EQ(headless::Boxes()[0].text, "Multiple Word Searches must contain an entry in the FROM field.");
        EXPECT_EQ(History(IDC_FIND), Strings{"cat dog"});
        EXPECT_EQ(GetFocus(), comboEdits[0]);
    });
    RunProgram();
}

TEST_F(MainWindowTest, ClearAllResetsTheFieldsButNotTheOptionsOrHistories) {
    // This search puts "abc" into the FROM history, which has to survive Clear All.
    EmptyField(1);
    headless::Type("abc\r");
    LetSearchEnd();
    EmptyField(2);
    headless::Type("x");
    EmptyField(3);
    headless::Type("y");
    EmptyField(0);
    headless::Type("cat dog");
    // Both options are set to the opposite of their initial state, so that a reset of either would
    // show. FIND comes last in the typing because its second word disables INCLUDE and EXCLUDE.
    Check([] {
        SendMessage(GetDlgItem(mainWindow, IDC_SUPPRESS_PERMUTATIONS), BM_SETCHECK, 1, 0);
        SendMessage(GetDlgItem(mainWindow, IDC_USE_ALL_FROM), BM_SETCHECK, 0, 0);
        EXPECT_FALSE(Enabled(IDC_INCLUDE));
    });
    // Alt+C, the mnemonic of the Clear All button.
    headless::Key('C', 'c', false, false, true);
    // With FIND back at "*" the one-word states return. Suppress Permutations ends up disabled but
    // still checked, since only its availability follows FIND.
    Check([] {
        EXPECT_EQ(Text(IDC_FIND), "*");
        EXPECT_EQ(Text(IDC_FROM), "");
        EXPECT_EQ(Text(IDC_INCLUDE), "");
        EXPECT_EQ(Text(IDC_EXCLUDE), "");
        EXPECT_STREQ(searchRequest.findText, "*");
        for (int id : {IDC_INCLUDE, IDC_EXCLUDE, IDC_INCLUDE_LABEL, IDC_EXCLUDE_LABEL}) EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_FALSE(Enabled(IDC_SUPPRESS_PERMUTATIONS));
        EXPECT_TRUE(Checked(IDC_SUPPRESS_PERMUTATIONS));
        EXPECT_FALSE(Checked(IDC_USE_ALL_FROM));
        EXPECT_EQ(History(IDC_FROM), Strings{"abc"});
        EXPECT_EQ(GetFocus(), comboEdits[0]);
        EXPECT_EQ(BoxCount(), 0u);
    });
    RunProgram();
}

TEST_F(MainWindowTest, NewWordIsRefusedWhileAnotherInstanceRuns) {
    // A local object, so the other instance stays alive until the test ends and is there for the
    // whole of RunProgram.
    OtherInstance other(registryDir);
    ASSERT_TRUE(other.running());
    headless::Answer(IDOK);
    headless::Key('N', 'n', false, false, true);
    Check([] {
        ASSERT_EQ(BoxCount(), 1u);
        const headless::BoxRecord& box = headless::Boxes()[0];
        EXPECT_EQ(box.caption, "Add New Word Unavailable");
        // The first 40 characters are enough to recognise the message; its full text is compared
        // in the template test.
        EXPECT_EQ(box.text.substr(0, 40), "You can not add New Words to Kestrum whi");
        EXPECT_EQ(box.flags, 0x10);
        EXPECT_EQ(box.owner, mainWindow);
        EXPECT_EQ(GetActiveWindow(), mainWindow);
        EXPECT_EQ(GetFocus(), comboEdits[0]);
    });
    RunProgram();
}

TEST_F(MainWindowTest, NewWordIsRefusedWhenOtherInstancesCannotBeSeen) {
    // The instance taken by the fixture is given up first, so that it can be acquired again under
    // the broken registry. With a plain file where the registry directory should be, and a
    // directory holding the name .kestrum.lock, AcquireInstance still succeeds but
    // InstancesUnknown reports true.
    ReleaseInstance();
    WriteFile("registry-is-a-file", "");
    SetInstanceRegistryDirectory(workDir + "/registry-is-a-file");
    MakeDirectory(".kestrum.lock");
    ASSERT_NE(AcquireInstance(), 0);
    ASSERT_TRUE(InstancesUnknown());
    headless::Answer(IDOK);  // the start-up's: no clean-up
    headless::Answer(IDOK);
    headless::Key('N', 'n', false, false, true);
    Check([] {
        ASSERT_EQ(BoxCount(), 2u);
        // Index 1, because box 0 is the one shown at start-up. New Word is refused here even
        // though no other instance was found: not knowing counts as a reason to refuse.
        const headless::BoxRecord& box = headless::Boxes()[1];
        EXPECT_EQ(box.caption, "Other Instances Unknown");
        EXPECT_NE(box.text.find("so it will not add New Words now"), std::string::npos);
        EXPECT_EQ(FindWindow(nullptr, "Add New Word"), 0);
    });
    RunProgram();
}

TEST_F(MainWindowTest, NewWordOpensItsDialogWhenNoOtherInstanceRuns) {
    headless::Key('N', 'n', false, false, true);
    // The dialog opens some time after the key, so the test waits for its window before it looks
    // at the state of the main one.
    headless::WaitUntil([] { return FindWindow(nullptr, "Add New Word") != 0; }, "Add New Word");
    Check([] {
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        EXPECT_EQ(BoxCount(), 0u);
    });
    headless::Key(VK_ESCAPE);
    // Closing the dialog must enable the main window again and return the focus to FIND, or the
    // form could not be used from the keyboard.
    Check([] {
        EXPECT_EQ(FindWindow(nullptr, "Add New Word"), 0);
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        EXPECT_EQ(GetFocus(), comboEdits[0]);
    });
    RunProgram();
}

TEST_F(MainWindowTest, ColourChangeReachesTheThreeDimensionalLook) {
    // Only the difference is checked, so the starting value of the counter does not matter.
    unsigned before = Ctl3dColorGeneration();
    Check([] { SendMessage(mainWindow, WM_SYSCOLORCHANGE, 0, 0); });
    RunProgram();
    EXPECT_EQ(Ctl3dColorGeneration(), before + 1);
}

// Exit deletes this instance's subset files, numbered 1 up to the catalogue size; Close does not.
class SubsetCleanupTest : public ProgramRunTest {
protected:
    // Two .vcb files give a catalogue of two, so Exit removes subset files 1 and 2 and leaves
    // number 3. Empty files will do, as no search is run on them.
    void SetUp() override {
        ProgramRunTest::SetUp();
        WriteFile("one.vcb", "");
        WriteFile("two.vcb", "");
    }
    // Made once the program runs (a first instance deletes stale ones at start).
    static void MakeSubsetFiles() {
        headless::Do([] {
            for (int n = 1; n <= 3; ++n) {
                DosFile* f = DosOpen(SubsetFileName(n), "wb");
                DosClose(f);
            }
            DosClose(DosOpen(OtherInstanceSubset().c_str(), "wb"));
        }, "subset files");
    }
    // A subset file of another instance (another handle).
    static std::string OtherInstanceSubset() {
        char name[16];
        // Flipping the lowest bit gives a handle that is sure to differ from this instance's. A
        // handle of 12 hexadecimal, for example, becomes 13 and the name "131.{}". Eight hex
        // digits, the four fixed characters and the closing zero still fit in 16 bytes.
        std::snprintf(name, sizeof name, "%X1.{}", static_cast<unsigned>(appInstance ^ 1));
        return name;
    }
};

TEST_F(SubsetCleanupTest, ExitDeletesThisInstancesSubsetFiles) {
    MakeSubsetFiles();
    std::string third;
    // The name is asked for while the program runs and is read after RunProgram returns, so the
    // string has to live in the test itself.
    headless::Do([&third] { third = SubsetFileName(3); });
    RunProgram();
    Strings expected{OtherInstanceSubset(), third, "kestrum.ini", "one.vcb", "two.vcb"};
    // Entries are compared in sorted order, and where the subset names fall depends on the
    // instance handle.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
}

TEST_F(SubsetCleanupTest, CloseLeavesThem) {
    MakeSubsetFiles();
    SysCommand(SC_CLOSE);
    char commandLine[] = "";
    // KestrumMain is called directly, with a queued close command to end it, so the test checks
    // the exit code and the collected failures itself.
    EXPECT_EQ(KestrumMain(appInstance, 0, commandLine, SW_SHOWNORMAL), 0);
    // Three subset files of this instance, one of the other, the settings file and the two
    // dictionaries make seven.
    EXPECT_EQ(Entries().size(), 7u);
    EXPECT_EQ(failures(), Strings{});
}

// After a restore, the results window of a running search becomes modal again.
BOOL StandInResultsProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(MainWindowTest, RestoreMakesTheResultsWindowModalAgain) {
    Check([] {
        // A bare dialog from the program's own template takes the place of a running search; its
        // procedure answers nothing but the initial message.
        resultsWindow = CreateDialog(appInstance, "OUTPUT_DLG", mainWindow, StandInResultsProc);
        ASSERT_NE(resultsWindow, 0);
        ShowWindow(resultsWindow, SW_SHOW);
        // The state a minimised search leaves: the main window usable, its caption the progress.
        EnableWindow(mainWindow, TRUE);
        SetWindowText(mainWindow, "Searching Found: 12");
        SetFocus(mainWindow);
        // The system uses the low four bits of the WM_SYSCOMMAND parameter for itself, so the
        // added 3 proves that the program masks them off before comparing. The caption is reset at
        // once, but the main window stays enabled until the timer fires.
        SendMessage(mainWindow, WM_SYSCOMMAND, SC_RESTORE + 3, 0);
        char caption[64] = "";
        GetWindowText(mainWindow, caption, sizeof caption);
        EXPECT_STREQ(caption, "Kestrum for Windows");
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
    });
    headless::Wait(260);
    Check([] {
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        EXPECT_TRUE(IsWindowEnabled(resultsWindow));
        EXPECT_EQ(GetFocus(), GetDlgItem(resultsWindow, IDC_RESULTS_LIST));
        // The timer fired once and is gone.
        EXPECT_FALSE(KillTimer(mainWindow, RESTORE_TIMER_ID));
        // The window is destroyed and its handle cleared, and the main window is enabled again, so
        // that the program can go on and be ended in the normal way.
        DestroyWindow(resultsWindow);
        resultsWindow = 0;
        EnableWindow(mainWindow, TRUE);
        SetFocus(comboEdits[0]);
    });
    RunProgram();
}

TEST_F(MainWindowTest, RestoreWithoutAResultsWindowLeavesTheMainWindowUsable) {
    Check([] {
        // With no results window a restore must not start the timer, and KillTimer returning false
        // shows that none exists.
        SendMessage(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_FALSE(KillTimer(mainWindow, RESTORE_TIMER_ID));
        resultsWindow = CreateDialog(appInstance, "OUTPUT_DLG", mainWindow, StandInResultsProc);
        SendMessage(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
        // The results window closes before the timer fires.
        DestroyWindow(resultsWindow);
        // The handle is cleared as well, so the pending timer finds no results window. If it
        // disabled the main window all the same, nothing would be left to enable it again.
        resultsWindow = 0;
    });
    headless::Wait(300);
    Check([] {
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        EXPECT_FALSE(KillTimer(mainWindow, RESTORE_TIMER_ID));
    });
    RunProgram();
}

}  // namespace
