// The program's other dialog templates and its whole string table, read back from the
// resources built into the program and checked against the forms and texts the program's
// windows are written for: ids, kinds, texts, positions, sizes and the styles that matter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "resources/program_resources.h"

namespace {

// Holds the expected dialogs as plain data and compares them with what ProgramResourceScript()
// returns. Each Form value becomes one run of MatchesItsForm, which finds the template by name,
// checks its frame and font, then goes through its items and the form's rows in step, with IsKind
// translating a Kind into a window class and style bits. Styles that a Kind does not cover are
// tested separately by item position, so reordering the items of OUTPUT_DLG or NEW_WORD affects
// both tests. The string table is compared as one whole map. The tests only read the resources and
// can run in any order.
enum Kind { Label, RightText, BlackFrame, Push, DefaultPush, List, Edit };

// One expected control. Rows are matched by position and not by id, because -1 is shared by
// several labels and frames of the same dialog and could not single one out.
struct Row {
    int id;
    Kind kind;
    const char* text;
    int x, y, cx, cy;
};

// One expected dialog with its controls in template order. That order is part of the expectation:
// in a Windows dialog it also sets the order in which Tab moves between controls.
struct Form {
    const char* name;
    const char* caption;
    int x, y, cx, cy;
    DWORD style;    // the frame styles it must have
    DWORD without;  // and those it must not have
    std::vector<Row> rows;
};

// GoogleTest finds this overload through the namespace of Form, so it has to stay beside the type.
// Without it a failing case would print the parameter as raw bytes instead of the dialog's name.
void PrintTo(const Form& f, std::ostream* out) { *out << f.name; }

// Tells whether an item has the class and, for statics and buttons, the exact type a Kind stands
// for. Class names are compared as written, in upper case. List and Edit look at the class alone,
// so their styles need checks of their own.
bool IsKind(const DialogItemTemplate& item, Kind kind) {
    // The type in the low bits is a number, not a set of flags, so it is masked out and compared
    // whole. SS_LEFT and BS_PUSHBUTTON are both 0 and could not be found with a plain bit test. A
    // default button has type 1, so it counts as DefaultPush and fails as Push.
    DWORD s = item.style;
    switch (kind) {
    case Label: return item.className == "STATIC" && (s & SS_TYPEMASK) == SS_LEFT;
    case RightText: return item.className == "STATIC" && (s & SS_TYPEMASK) == SS_RIGHT;
    case BlackFrame: return item.className == "STATIC" && (s & SS_TYPEMASK) == SS_BLACKFRAME;
    case Push: return item.className == "BUTTON" && (s & BS_TYPEMASK) == BS_PUSHBUTTON;
    case DefaultPush: return item.className == "BUTTON" && (s & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    case List: return item.className == "LISTBOX";
    case Edit: return item.className == "EDIT";
    }
    // Reached only for a value outside the enumerators; a Kind added without a case above would
    // fail its rows here.
    return false;
}

// Needs no members: everything a case uses comes from its Form parameter.
class TemplateTest : public ::testing::TestWithParam<Form> {};

TEST_P(TemplateTest, MatchesItsForm) {
    const Form& f = GetParam();
    const DialogTemplate* t = ProgramResourceScript().FindDialog(f.name);
    // An assertion rather than an expectation, since each check below reads through the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, f.caption);
    // Dialog units are measured from the dialog's font, so the positions and sizes below give the
    // same layout only while face and point size stay the same.
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->fontPoints, 8);
    // Comparing the four numbers as one vector shows them together on failure. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<int>{t->x, t->y, t->cx, t->cy}), (std::vector<int>{f.x, f.y, f.cx, f.cy}));
    // Requires every bit of the mask and allows others beside it. A test for nonzero would be too
    // weak: WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a dialog with only a border would
    // pass it.
    EXPECT_EQ(t->style & f.style, f.style);
    // A mask of 0 forbids nothing and passes for any style. SAVE_ASCII_DLG gives WS_THICKFRAME
    // here, so a sizing border on it fails.
    EXPECT_EQ(t->style & f.without, 0u);
    // Stops the test on a different count, because the loop uses one index for both lists. An item
    // missing from the middle would otherwise also report every later row as wrong.
    ASSERT_EQ(t->items.size(), f.rows.size());
    for (size_t i = 0; i < f.rows.size(); ++i) {
        const DialogItemTemplate& item = t->items[i];
        const Row& r = f.rows[i];
        EXPECT_EQ(item.id, r.id) << i;
        // IsKind answers only true or false, so the message adds the class that was really found.
        EXPECT_TRUE(IsKind(item, r.kind)) << f.name << " item " << i << " class " << item.className;
        EXPECT_EQ(item.text, r.text) << i;
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), (std::vector<int>{r.x, r.y, r.cx, r.cy}))
            << i;
    }
}

// The last argument names each case after its dialog, as in
// Forms/TemplateTest.MatchesItsForm/SUBSETDLG. These names must be unique and use only letters,
// digits and underscores, so a second Form for the same dialog would need another naming rule. The
// caption "Analysing Dictionaries" is also what the subset dialog tests look their window up by.
INSTANTIATE_TEST_SUITE_P(
    Forms, TemplateTest,
    ::testing::Values(
        Form{"OUTPUT_DLG", "Searching", 10, 10, 240, 230,
             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
             {{221, List, "", 8, 50, 223, 130},
              {223, Push, "&Delete", 69, 189, 45, 15},
              {222, Push, "&Save", 127, 189, 45, 15},
              {2, DefaultPush, "&Exit", 185, 189, 45, 15},
              {-1, BlackFrame, "", 12, 8, 121, 42},
              {-1, Label, "Words Checked:", 17, 16, 55, 9},
              {401, RightText, "0", 83, 16, 43, 8},
              {-1, Label, "Matches Found:", 17, 32, 55, 9},
              {402, RightText, "0", 83, 32, 43, 8},
              {224, Push, "&Pause", 69, 210, 45, 15},
              {225, Push, "Save &ASCII", 127, 210, 45, 15},
              {998, Push, "&Help", 185, 210, 45, 15}}},
        Form{"SUBSETDLG", "Analysing Dictionaries", 41, 18, 141, 90, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0,
             {{2, Push, "&Cancel", 92, 70, 41, 14},
              {-1, Label, "Please Wait...", 4, 4, 70, 12},
              {-1, BlackFrame, "", 14, 22, 115, 41},
              {-1, Label, "Words Checked:", 19, 32, 64, 8},
              {-1, Label, "Matches Found:", 19, 44, 57, 8},
              {101, RightText, "0", 80, 32, 47, 8},
              {100, RightText, "0", 80, 44, 47, 8}}},
        Form{"SAVE_ASCII_DLG", "Save as ASCII", 69, 52, 148, 98, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_THICKFRAME,
             {{2, DefaultPush, "Cancel", 106, 79, 36, 14},
              {-1, Label, "Saving Kestrum Output to ASCII File.", 8, 12, 131, 8},
              {-1, Label, "Please Wait...", 41, 27, 64, 8},
              {-1, Label, "Words Saved:", 12, 57, 54, 8},
              {100, RightText, "0", 81, 57, 48, 8},
              {-1, BlackFrame, "", 4, 7, 140, 38},
              {-1, BlackFrame, "", 4, 49, 140, 24}}},
        Form{"NEW_WORD", "Add New Word", 12, 72, 214, 64, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
             {{-1, Label, "&Enter Word to be Added:", 6, 12, 92, 10},
              {201, Edit, "", 93, 8, 117, 13},
              {202, DefaultPush, "&Add Word", 68, 36, 42, 19},
              {2, Push, "&Cancel", 115, 36, 42, 19},
              {998, Push, "&Help", 162, 36, 42, 19}}}),
    [](const ::testing::TestParamInfo<Form>& param) { return std::string(param.param.name); });

// Covers style bits that IsKind ignores. Items are picked by their index in the template, which
// matches the row order of the forms above: in OUTPUT_DLG 0 is the list and 10 is "Save &ASCII",
// the eleventh row. An item inserted earlier shifts these numbers too.
TEST(TemplateStyles, TheListAndTheFieldHaveTheStylesTheirWindowsRelyOn) {
    const ResourceScript& script = ProgramResourceScript();
    const DialogItemTemplate& list = script.FindDialog("OUTPUT_DLG")->items[0];
    // With LBS_OWNERDRAWFIXED the list's parent paints the entries, and LBS_NOTIFY sends it
    // selection changes and double clicks. LBS_NOREDRAW keeps the list from repainting as its
    // contents change, and LBS_DISABLENOSCROLL leaves the scroll bar visible but disabled when
    // everything fits.
    const DWORD listStyles = LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOREDRAW | LBS_NOINTEGRALHEIGHT |
                             LBS_DISABLENOSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    EXPECT_EQ(list.style & listStyles, listStyles);
    EXPECT_EQ(list.style & WS_HSCROLL, 0u);
    // Delete, Save and Save ASCII start disabled.
    for (size_t i : {1u, 2u, 10u})
        EXPECT_NE(script.FindDialog("OUTPUT_DLG")->items[i].style & WS_DISABLED, 0u) << i;
    // Index 1 is the edit field; index 0 is the label before it, whose mnemonic moves the focus to
    // the next control that can take it, so the two belong together in this order.
    const DialogItemTemplate& field = script.FindDialog("NEW_WORD")->items[1];
    EXPECT_EQ(field.style & (ES_LOWERCASE | WS_BORDER | WS_TABSTOP), ES_LOWERCASE | WS_BORDER | WS_TABSTOP);
    // Indexes 2 to 4 are the Add Word, Cancel and Help buttons, each of which must be reachable
    // with Tab.
    for (size_t i : {2u, 3u, 4u}) EXPECT_NE(script.FindDialog("NEW_WORD")->items[i].style & WS_TABSTOP, 0u) << i;
}

// Every text of the string table, as the program's windows and messages show it.
TEST(StringTable, HoldsEveryTextAsTheProgramShowsIt) {
    // The map sorts by id, so the order of the entries here is free, but a repeated id would
    // silently keep its first text. Texts are compared character by character, including line
    // breaks and format specifiers: 66 and 72 have the same wording and differ only in one line
    // break against two. A changed %s or %ld must agree with the arguments of the code that
    // formats the text.
    const std::map<UINT, std::string> expected = {
        {1, "One or more of your FIND patterns exceeded the word length maximum."},
        {64, "Kestrum will ignore any part of the FIND pattern defined after the ! wildcard. If you select OK Kestrum will continue its search but will ignore these characters.\n\nSelect CANCEL to edit your FIND field."},
        {65, "Invalid Pattern Warning"},
        {66, "You cannot Include and Exclude the same letter(s).\nPlease alter your entry."},
        {67, "Input Error"},
        {68, "Your FIND field exceeded the maximum permitted length of 35 characters.\n\nPlease Amend Your Entry"},
        {69, "Your FIND includes letters not found in your FROM field.\n\nThere can be no matches for this search definition."},
        {70, "Your FIND length exceeds that of the FROM field.\n\nThere can be no matches for this search definition."},
        {71, "Multiple Word Searches must contain an entry in the FROM field."},
        {75, "Your FIND pattern exceeds the maximum number of 15 words supported by Kestrum\n\nPlease Amend Your Entry."},
        {76, "You have not supplied a FIND pattern.\n\nPlease Amend Your Entry."},
        {7, "You can not add New Words to Kestrum whilst other instances of Kestrum are Running.\n\nPlease close all other instances and try again."},
        {8, "Add New Word Unavailable"},
        {72, "You cannot Include and Exclude the same letter(s).\n\nPlease alter your entry."},
        {19, "Other Instances Unknown"},
        {20, "Kestrum cannot tell whether other instances of Kestrum are running in this directory (its instance registry and a lock file here are both unusable), so it will not add New Words now."},
        {21, "Kestrum cannot tell whether other instances of Kestrum are running in this directory (its instance registry and a lock file here are both unusable), so it has left the temporary files of earlier runs in place."},
        {2, "The word to be added already exists."},
        {3, "Problem opening File: Kestrum.usr."},
        {4, "Problem opening Temporary File."},
        {5, "User Dictionary is Write Protected. It must be set to Read/Write before the Update can be completed."},
        {6, "Dictionary Update Failed."},
        {9, "The word to be added must be 1 to 15 letters from a to z, with no blanks, digits or other characters."},
        {10, "Problem writing Temporary File. Kestrum.usr is unchanged and the word was not added."},
        {11, "Kestrum was unable to keep the previous User Dictionary as Kestrum.bak. Kestrum.usr is unchanged and the word was not added."},
        {12, "Kestrum was unable to put the new User Dictionary in place of Kestrum.usr. Kestrum.usr is unchanged and the word was not added."},
        {13, "The word was added, but Kestrum could not make sure that Kestrum.usr was written to the disk. Kestrum.bak holds the previous User Dictionary."},
        {16, "Unable to Open Output File."},
        {17, "File Error."},
        {18, "The File you are trying to Open is not a Kestrum File."},
        {32, "Save Error"},
        {34, "Kestrum Was Unable to Reload your Results File."},
        {48, "Delete Error"},
        {49, "Kestrum was Unable to Delete your Results File."},
        {50, "Delete %s?"},
        {51, "Delete Results File"},
        {73, "Do You Really Want to End Search?"},
        {74, "Exiting"},
        {40, "Search Stopped"},
        {41, "Kestrum could not write its results to the disk, which may be full. The search has been stopped. The %ld matches written before that are kept and can be viewed and saved."},
        {42, "The search has been stopped because its results would leave less than %s free on the disk (KEEPFREE in Kestrum.ini sets this). The %ld matches found so far are kept."},
        {43, "The search has been stopped at %ld matches, the most a Kestrum results file can count. The matches found so far are kept."},
        {80, "Unable to Open Source File ."},
        {81, "Unable to Open Destination File."},
        {82, "Copy Failed."},
        {83, "There is not enough free space for this copy: it needs %s and must leave %s free on the disk (KEEPFREE in Kestrum.ini sets this). Nothing has been saved."},
        {96, "Kestrum was unable to use the file path specified in Kestrum.ini as the name is already being used for a file. Kestrum will continue but will use the default path of .\\files"},
        {97, "Problem Processing Kestrum.ini"},
        {98, "Unable to Create Kestrum.ini File"},
        {99, "Kestrum was unable to create the directory specified in the FILES section of your Kestrum.ini file."},
        {112, "Find Field: %s\nFrom Field: %s\nInclude Field: %s\nExclude Field: %s"},
        {113, "Results from Kestrum Search\n\n"},
        {114, "************************************************************\n\n"},
        {115, "\nUse All Source Selected\n"},
        {116, "Words Checked: %9ld\nWords Found: %9ld\n\n"},
        {117, "\nSuppress Permutations Selected\n"},
        {128, "There are no more files available from Windows. Make more files available by increasing the 'Files = nn' line in your config.sys file."},
        {129, "Unable to Open Dictionary"},
        {130, "Kestrum was Unable to Open its Dictionary. This search will be Abandoned."},
        {131, "Kestrum found no dictionary it could read in this directory, so nothing was searched."},
        {144, "Written by the Kestrum developers"},
        {145, "Questions and suggestions are welcome"},
        {146, "Kestrum for Windows"},
        {147, "through the project's issue tracker"},
    };
    // Compares both maps whole, so a text added to the resources without an entry above fails just
    // as a missing or altered one does.
    EXPECT_EQ(ProgramResourceScript().strings, expected);
}

}  // namespace
