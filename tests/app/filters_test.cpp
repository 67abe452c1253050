// The character filters of the search fields and of the Add New Word field, typed into the
// running program's form: conversions, refusals with a beep, undo, and pasted text.
#include "form/filters.h"

#include <cstring>

#include "platform/user/controls.h"
#include "platform/user/user_internal.h"
#include "program_run.h"

namespace {

using platform::CellsX;
using platform::CellsY;

// One row of the typing table. The expected beeps count the refused characters: "a,.b" typed into
// FIND gives "ab" and 2 beeps, one for the comma and one for the full stop.
struct TypingCase {
    const char* name;
    // Used both as the index given to EmptyField and as the offset from IDC_FIND, so the ids of
    // the four fields must stay consecutive and in this order.
    int field;           // 0 FIND, 1 FROM, 2 INCLUDE, 3 EXCLUDE
    std::string typed;   // typed key by key
    std::string result;  // the field's text afterwards
    int beeps;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class FilterTypingTest : public ProgramRunTest, public ::testing::WithParamInterface<TypingCase> {};

// The keys and the check are queued first and take effect only once RunProgram runs the form, so
// the check sees the field after the last key.
TEST_P(FilterTypingTest, TypedCharacters) {
    const TypingCase c = GetParam();
    EmptyField(c.field);
    for (char ch : c.typed) {
        if (ch == '\x1a') {
            headless::Key('Z', ch, false, true);
        } else if (static_cast<unsigned char>(ch) >= 128) {
            // The cast above is needed because plain char may be signed, which would make '\xe9'
            // negative. Such a character goes in with no virtual key.
            headless::Key(0, ch);
        } else if (ch == '\b') {
            headless::Key(VK_BACK, ch);
        } else {
            headless::Type(std::string(1, ch));
        }
    }
    Check([c] {
        EXPECT_EQ(Text(IDC_FIND + c.field), c.result);
        EXPECT_EQ(headless::BeepCount(), c.beeps);
        EXPECT_EQ(BoxCount(), 0u);
    });
    RunProgram();
}

// FROM given "a 1?*b" refuses the blank, the digit, the question mark and the asterisk, hence "ab"
// and 4 beeps. A hex escape swallows every hex digit after it, so a letter from a to f must not
// directly follow "\x1a" or "\xe9" in a new row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTypingTest,
    ::testing::Values(
        TypingCase{"FindConvertsCaseAndSlash", 0, "Ab/3*! ", "ab?3*! ", 0},
        TypingCase{"FindRefusesPunctuation", 0, "a,.b", "ab", 2},
        TypingCase{"FindTakesBackspace", 0, "abc\b", "ab", 0},
        TypingCase{"FindRefusesControlAndHighCharacters", 0, "a\x1a\xe9", "a", 2},
        TypingCase{"FromKeepsCase", 1, "Ab", "Ab", 0},
        TypingCase{"FromRefusesBlankDigitAndPattern", 1, "a 1?*b", "ab", 4},
        TypingCase{"IncludeLowersCase", 2, "Ab", "ab", 0},
        TypingCase{"ExcludeLowersCase", 3, "XyZ", "xyz", 0},
        TypingCase{"ExcludeRefusesBlankAndDigit", 3, " 5", "", 2},
        TypingCase{"IncludeRefusesControlAndHighCharacters", 2, "\x1a\xe9q\b", "", 2}),
    [](const ::testing::TestParamInfo<TypingCase>& param) { return std::string(param.param.name); });

// Calls the procedures directly with no window, so a filter has to answer EM_UNDO itself with 0.
TEST(FilterProcedures, UndoIsRefusedInEveryFilteredField) {
    for (WNDPROC filter : {EDITPROC, EDITPROC2, LOWERALPHA}) EXPECT_EQ(filter(0, EM_UNDO, 0, 0), 0);
}

class FilterTest : public ProgramRunTest {};

TEST_F(FilterTest, UndoChangesNothingInTheForm) {
    EmptyField(1);
    headless::Type("abc");
    Check([] {
        EXPECT_EQ(SendMessage(comboEdits[1], EM_UNDO, 0, 0), 0);
        EXPECT_EQ(Text(IDC_FROM), "abc");
    });
    RunProgram();
}

TEST_F(FilterTest, PastedTextIsNotFiltered) {
    EmptyField(1);
    Check([] {
        SetWindowText(comboEdits[1], "");
        const char text[] = "A1 ,b";
        // sizeof counts the closing zero, which CF_TEXT requires. Once SetClipboardData succeeds
        // the block belongs to the clipboard, so the test must not free it.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
        std::memcpy(GlobalLock(block), text, sizeof text);
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(mainWindow));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    });
    // Shift+Insert: a paste that types no character.
    headless::Key(VK_INSERT, 0, true);
    // The blank and the digit would each beep if typed into FROM; here they arrive whole and
    // silently.
    Check([] {
        EXPECT_EQ(Text(IDC_FROM), "A1 ,b");
        EXPECT_EQ(headless::BeepCount(), 0);
        // The clipboard gives its block back.
        OpenClipboard(mainWindow);
        EmptyClipboard();
        CloseClipboard();
    });
    RunProgram();
}

TEST_F(FilterTest, LowerAlphaTakesLettersOnlyAndTheFieldStoresThemInLowerCase) {
    // Static, so that the separately queued steps, which capture nothing, share the one handle.
    static HWND edit = 0;
    Check([] {
        edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LOWERCASE, CellsX(1), CellsY(1),
                            CellsX(20), CellsY(1), mainWindow, 900, appInstance, nullptr);
        ASSERT_NE(edit, 0);
        // The previous procedure is kept in newWordEditProc and is put back before the window is
        // destroyed.
        newWordEditProc = SetWindowLong(edit, GWL_WNDPROC, MakeProcInstance(LOWERALPHA, appInstance));
        SetFocus(edit);
    });
    // The digit and the blank are refused, leaving "abc"; Ctrl+Z is the third beep, and the
    // backspace then leaves "ab". The capital is lowered by the ES_LOWERCASE style of the field.
    headless::Type("Ab1 c");
    headless::Key('Z', '\x1a', false, true);
    headless::Key(VK_BACK, '\b');
    Check([] {
        char text[32] = "";
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, "ab");
        EXPECT_EQ(headless::BeepCount(), 3);
        SetWindowLong(edit, GWL_WNDPROC, newWordEditProc);
        DestroyWindow(edit);
        SetFocus(comboEdits[0]);
    });
    RunProgram();
}

}  // namespace
