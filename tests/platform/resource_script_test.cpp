// The resource script reader, and the program's own script.
#include "platform/constants.h"
#include "platform/kernel/kernel.h"
#include "platform/user/resource_script.h"
#include "platform/user/resources.h"
#include "resources/program_resources.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const char* kSample = R"(// a sample of every statement
SAMPLE_ICO ICON "sample.ico"
/* a block
   comment */
Sample_Dlg DIALOG DISCARDABLE 10, 20, 100, 0x40
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Say ""hi"""
FONT 8, "MS Sans Serif"
{
    LTEXT "&Name:", -1, 4, 4, 30, 8
    RTEXT "0", 401, 40, 4, 20, 8, NOT WS_GROUP
    CTEXT "mid", 402, 40, 14, 20, 8
    EDITTEXT 201, 4, 20, 60, 12, ES_LOWERCASE
    COMBOBOX 105, 4, 34, 60, 50, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL
    LISTBOX 221, 4, 50, 60, 30, LBS_OWNERDRAWFIXED | NOT WS_BORDER
    AUTOCHECKBOX "&Use", 111, 70, 4, 30, 10, WS_DISABLED
    CHECKBOX "Plain", 112, 70, 14, 30, 10
    GROUPBOX "", 109, 0, 0, 100, 60
    PUSHBUTTON "&Cancel", IDCANCEL, 70, 30, 30, 12
    DEFPUSHBUTTON "OK", 1, 70, 44, 30, 12
    CONTROL "", -1, "static", SS_BLACKFRAME, 2, 2, 96, 56
    CONTROL "bar", 300, "ScrollBar", SBS_VERT | WS_TABSTOP, 90, 0, 8, 60, WS_EX_TOPMOST
}

STRINGTABLE
BEGIN
    1, "tab\there"
    2 "two lines\nand a \\ backslash"
    0x10, "quote "" inside"
END
)";

TEST(ResourceScript, ReadsEveryStatementOfASample) {
    ResourceScript script;
    ResourceScriptError error;
    ASSERT_TRUE(ParseResourceScript(kSample, script, error)) << error.Describe("sample.rc");

    ASSERT_EQ(script.icons.size(), 1u);
    EXPECT_EQ(script.icons[0].file, "sample.ico");
    // Names are found without regard to case, but otherwise must match exactly: "SampleDlg"
    // without the underscore finds nothing.
    EXPECT_NE(script.FindIcon("sample_ico"), nullptr);

    const DialogTemplate* d = script.FindDialog("SAMPLE_DLG");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(script.FindDialog("sample_dlg"), d);
    EXPECT_EQ(script.FindDialog("SampleDlg"), nullptr);
    EXPECT_EQ(d->line, 5);
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->cx, 100);
    EXPECT_EQ(d->cy, 0x40);
    EXPECT_EQ(d->style, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    EXPECT_EQ(d->caption, "Say \"hi\"");
    EXPECT_EQ(d->fontPoints, 8);
    EXPECT_EQ(d->fontFace, "MS Sans Serif");
    // This has to stop the test on a mismatch, because the loop below indexes the 13 expected
    // entries by the number of items read.
    ASSERT_EQ(d->items.size(), 13u);

    struct Expected {
        const char* cls;
        const char* text;
        int id;
        DWORD style;
    };
    const DWORD base = WS_CHILD | WS_VISIBLE;
    // Each style is the statement's defaults plus what the script adds, less what NOT takes away.
    // RTEXT loses WS_GROUP, and LISTBOX loses WS_BORDER but keeps LBS_NOTIFY and WS_VSCROLL, which
    // the script does not mention. CONTROL starts from the base alone, so the scroll bar has
    // WS_TABSTOP just because it is written out. Class names come back in upper case, and the id
    // -1 may occur more than once.
    const Expected expected[] = {
        {"STATIC", "&Name:", -1, base | SS_LEFT | WS_GROUP},
        {"STATIC", "0", 401, base | SS_RIGHT},
        {"STATIC", "mid", 402, base | SS_CENTER | WS_GROUP},
        {"EDIT", "", 201, base | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_LOWERCASE},
        {"COMBOBOX", "", 105, base | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP},
        {"LISTBOX", "", 221, base | LBS_NOTIFY | WS_VSCROLL | LBS_OWNERDRAWFIXED},
        {"BUTTON", "&Use", 111, base | BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED},
        {"BUTTON", "Plain", 112, base | BS_CHECKBOX | WS_TABSTOP},
        {"BUTTON", "", 109, base | BS_GROUPBOX},
        {"BUTTON", "&Cancel", 2, base | BS_PUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "OK", 1, base | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"STATIC", "", -1, base | SS_BLACKFRAME},
        {"SCROLLBAR", "bar", 300, base | SBS_VERT | WS_TABSTOP},
    };
    for (size_t i = 0; i < d->items.size(); ++i) {
        // Names the item's index in a failure, since the expectations below are the same for each
        // item.
        SCOPED_TRACE(i);
        EXPECT_EQ(d->items[i].className, expected[i].cls);
        EXPECT_EQ(d->items[i].text, expected[i].text);
        EXPECT_EQ(d->items[i].id, expected[i].id);
        EXPECT_EQ(d->items[i].style, expected[i].style);
        EXPECT_EQ(d->items[i].line, 10 + static_cast<int>(i));
    }
    // The value after a CONTROL's four coordinates is its extended style, kept apart from the
    // ordinary one.
    EXPECT_EQ(d->items[12].exStyle, WS_EX_TOPMOST);
    EXPECT_EQ(d->items[4].cy, 50);

    // The expected texts are ordinary C++ literals, so "\t" here is a real tab that the reader
    // must have made from a backslash and a 't'. A doubled quote becomes one quote, and the
    // hexadecimal id 0x10 is stored as 16.
    EXPECT_EQ(script.strings.at(1), "tab\there");
    EXPECT_EQ(script.strings.at(2), "two lines\nand a \\ backslash");
    EXPECT_EQ(script.strings.at(16), "quote \" inside");
}

TEST(ResourceScript, ReportsEveryFaultWithItsLine) {
    struct Case {
        const char* script;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", 3, "unknown control statement 'BUTTONX'"},
        {"D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOPE\nBEGIN\nEND\n", 2, "unknown name 'WS_NOPE'"},
        {"STRINGTABLE\nBEGIN\n  1, \"open\n  2, \"x\"\nEND\n", 3, "string is not closed"},
        {"STRINGTABLE\nBEGIN\n  1, \"bad \\q escape\"\nEND\n", 3, "unknown escape \\q"},
        {"STRINGTABLE\nBEGIN\n  1, \"a\"\n\n  1, \"b\"\nEND\n", 5, "defined twice"},
        {"STRINGTABLE\nBEGIN\n  1, \"a\"\n", 3, "not closed by END"},
        {"D DIALOG 0, 0, 10\nBEGIN\nEND\n", 2, "expected ','"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 5, 0, 0, 1, 1\n LTEXT \"b\", 5, 0, 0, 1, 1\nEND\n", 4,
         "control id 5 is used twice"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\nEND\nd DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", 4, "dialog 'd' is defined twice"},
        {"X MENU\nBEGIN\nEND\n", 1, "unknown resource type 'MENU'"},
        {"#include \"x.h\"\n", 1, "included file \"x.h\" cannot be read"},
        {"\n#if 1\n", 2, "'#if' is not supported"},
        {"#define A\n", 1, "#define A needs a number"},
        {"#define A 1\n#define A 2\n", 2, "A is defined twice with different values"},
        {"#define A 1 B\n", 1, "unexpected text after the directive"},
        {"#pragma pack\n", 1, "#pragma once"},
        {"/* open\n\ncomment", 1, "comment is not closed"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1 @\nEND\n", 3, "unexpected character '@'"},
        {"STRINGTABLE\nBEGIN\n 12x, \"a\"\nEND\n", 3, "malformed number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ResourceScript script;
        ResourceScriptError error;
        EXPECT_FALSE(ParseResourceScript(c.script, script, error));
        EXPECT_EQ(error.line, c.line);
        // A part of the message is enough, so wording around it can change without touching the
        // table.
        EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.message;
        // Nothing read before the fault may remain. In the case of the dialog defined twice, the
        // first one was complete, and still no dialog is handed out.
        EXPECT_TRUE(script.dialogs.empty());
        EXPECT_TRUE(script.strings.empty());
    }
    // The third member is left empty, so Describe falls back on the name it is given. The include
    // tests below show the other case, where the included file is named instead.
    ResourceScriptError e{7, "what", {}};
    EXPECT_EQ(e.Describe("kestrum.rc"), "kestrum.rc(7): what");
}

// Ids written once in a header that the script and the C++ sources both include.
TEST(ResourceScript, NamesFromAnIncludedHeaderStandForTheirNumbers) {
    const std::map<std::string, std::string> files = {
        {"ids.h", "// ids\n#pragma once\n#define IDS_HELLO 16  // greeting\n#define IDC_OK_BUTTON 0x21\n"
                  "#include \"more.h\"\n"},
        {"more.h", "#pragma once\n#define IDS_BYE 17\n#include \"ids.h\"\n"},
        {"bad.h", "#define IDS_X 3\nSTRINGTABLE\n"},
        {"loop.h", "#include \"loop.h\"\n"},
    };
    std::vector<std::string> asked;
    // Serves headers from the map in place of the disk and records each name asked for, which
    // shows how often a header is really loaded. Returning false means that the file cannot be
    // read.
    const ResourceIncludeLoader loader = [&](const std::string& name, std::string& text) {
        asked.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return false;
        text = it->second;
        return true;
    };
    const std::string script =
        "#include \"ids.h\"\n#include \"ids.h\"\n"
        "STRINGTABLE\nBEGIN\n  IDS_HELLO, \"hello\"\n  IDS_BYE \"bye\"\nEND\n"
        "D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", IDC_OK_BUTTON, 0, 0, 1, 1\nEND\n";
    ResourceScript parsed;
    ResourceScriptError error;
    ASSERT_TRUE(ParseResourceScript(script, parsed, error, loader)) << error.Describe("test.rc");
    EXPECT_EQ(parsed.strings, (std::map<UINT, std::string>{{16, "hello"}, {17, "bye"}}));
    // The defined name stands for 0x21, that is 33, as the control's id; hexadecimal defines work
    // as they do in the script itself.
    EXPECT_EQ(parsed.FindDialog("D")->items.at(0).id, 0x21);
    // #pragma once: each header is read once however often it is included.
    EXPECT_EQ(asked, (std::vector<std::string>{"ids.h", "more.h"}));

    struct Case {
        const char* script;
        const char* described;
    };
    // A fault inside a header is reported with the header's name and its line there, not with the
    // line of the #include. A fault in the script itself uses the name passed to Describe.
    const Case faults[] = {
        {"#include \"bad.h\"\n", "bad.h(2): an included file may hold only"},
        {"\n#include \"loop.h\"\n", "loop.h(1): #include \"loop.h\" is nested too deeply"},
        {"#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n IDS_NONE, \"x\"\nEND\n", "test.rc(4): unknown name 'IDS_NONE'"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.script);
        // The same error object serves each case, so a parse must also overwrite the file name
        // left by the one before: after "loop.h" the last case has to name test.rc again.
        EXPECT_FALSE(ParseResourceScript(c.script, parsed, error, loader));
        // Finding the text at position 0 means that the description starts with it; the rest of
        // the message is left open.
        EXPECT_EQ(error.Describe("test.rc").rfind(c.described, 0), 0u) << error.Describe("test.rc");
    }
}

// Checks the program's own script for what its code depends on: the names it opens, the order of
// the controls and single style bits. Styles are masked, so changes to bits that do not matter
// here leave the test passing.
TEST(ProgramResources, HoldEveryTemplateTheProgramOpens) {
    const ResourceScript& script = ProgramResourceScript();
    // Names as the program's code spells them.
    for (const char* name : {"KestWin", "OUTPUT_DLG", "subsetDlg", "SAVE_ASCII_DLG", "NEW_WORD", "ABOUT_DLG"})
        EXPECT_NE(script.FindDialog(name), nullptr) << name;
    const IconResource* icon = script.FindIcon("KESTRUM_ICO");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->data.empty());

    const DialogTemplate* main = script.FindDialog("KESTWIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->caption, "Kestrum for Windows");
    // Without a maximize box and a thick frame the main window keeps its size.
    EXPECT_EQ(main->style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(main->style & WS_THICKFRAME, 0u);
    EXPECT_NE(main->style & WS_VISIBLE, 0u);
    // Template order is the tab order.
    std::vector<int> ids;
    for (const DialogItemTemplate& item : main->items) ids.push_back(item.id);
    // The numbered items below rely on this order, counted from 0: item 1 is control 105, item 8
    // is control 112 and item 17 is control 1. Moving a control in the script means adjusting both
    // this list and those positions.
    EXPECT_EQ(ids, (std::vector<int>{101, 105, 102, 106, 103, 107, 104, 108, 112, 111, 113, 115, 114, 109, 110,
                                     2, 998, 1}));
    // The button kind is a number in the low bits and not a set of flags, so it is masked with
    // BS_TYPEMASK and compared whole.
    EXPECT_EQ(main->items[8].style & (WS_DISABLED | BS_TYPEMASK), WS_DISABLED | BS_AUTOCHECKBOX);
    EXPECT_EQ(main->items[1].style & WS_VSCROLL, WS_VSCROLL);
    // The kind of combo box is held in the two lowest bits. CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST
    // is 3, so testing the one bit would accept both; masking with 3 tells them apart.
    for (int combo : {1, 3, 5, 7}) EXPECT_EQ(main->items[static_cast<size_t>(combo)].style & 3, CBS_DROPDOWN);
    EXPECT_EQ(main->items[3].style & WS_VSCROLL, 0u);
    EXPECT_EQ(main->items[17].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    const DialogTemplate* out = script.FindDialog("OUTPUT_DLG");
    ASSERT_NE(out, nullptr);
    const DialogItemTemplate& list = out->items[0];
    EXPECT_EQ(list.id, 221);
    // WS_HSCROLL is in the mask but not in the expected value, so this also checks that the list
    // has no horizontal scroll bar.
    EXPECT_EQ(list.style & (LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL | LBS_NOINTEGRALHEIGHT | WS_HSCROLL),
              LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL | LBS_NOINTEGRALHEIGHT);
    const DialogTemplate* about = script.FindDialog("ABOUT_DLG");
    ASSERT_NE(about, nullptr);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a result of 0 rules out a
    // plain border as well.
    EXPECT_EQ(about->style & WS_CAPTION, 0u);
    EXPECT_EQ(about->style & WS_SYSMENU, 0u);
}

// The set of ids is compared exactly, so adding or removing a string in the script means changing
// the list here too, and a new caption belongs in the second list as well.
TEST(ProgramResources, StringTableHoldsEveryMessageWithinItsLimits) {
    const ResourceScript& script = ProgramResourceScript();
    std::set<UINT> ids;
    for (const auto& [id, text] : script.strings) ids.insert(id);
    const std::set<UINT> expected = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  16,  17,
                                     18,  19,  20,  21,  32,  34,  40,  41,  42,  43,  48,  49,  50,  51,  64,
                                     65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  80,  81,  82,
                                     83,  96,  97,  98,  99,  112, 113, 114, 115, 116, 117, 128, 129, 130, 131,
                                     144, 145, 146, 147};
    EXPECT_EQ(ids, expected);
    // Message texts are loaded into 255-byte buffers, captions into 55.
    const std::set<UINT> captions = {6, 8, 17, 19, 32, 40, 48, 51, 65, 67, 74, 97, 129};
    for (const auto& [id, text] : script.strings) {
        // One byte is kept for the terminator: 254 characters fill a buffer of 255, and 54 one of
        // 55.
        EXPECT_LE(text.size(), 254u) << id;
        if (captions.count(id)) {
            EXPECT_LE(text.size(), 54u) << id;
        }
    }
    // The last seven characters must be the relative path, whose backslash is a single character
    // in the stored text.
    EXPECT_EQ(script.strings.at(96).substr(script.strings.at(96).size() - 7), ".\\files");
    EXPECT_EQ(script.strings.at(114), std::string(60, '*') + "\n\n");
    // This text is a format with two long values. Changing a placeholder here without changing the
    // arguments passed with it would break the output.
    EXPECT_EQ(script.strings.at(116), "Words Checked: %9ld\nWords Found: %9ld\n\n");
    EXPECT_EQ(script.strings.at(66).find("\n\n"), std::string::npos);
    EXPECT_NE(script.strings.at(72).find("\n\n"), std::string::npos);
    EXPECT_EQ(script.strings.at(146), "Kestrum for Windows");
}

// kestrum-cli registers the table kestrum-rc wrote out at build time instead of parsing the
// script: every string must come out as the parsed script has it, and nothing else.
TEST(ProgramResources, StringsAloneAreTheParsedTableByteForByte) {
    const ResourceScript& script = ProgramResourceScript();
    ASSERT_FALSE(script.strings.empty());
    ASSERT_TRUE(LoadProgramStrings(9));
    // Well above the 254 characters that the test before allows, so no string is cut and the
    // comparison covers the whole text.
    char text[1024];
    for (const auto& [id, expected] : script.strings) {
        const int n = LoadString(9, id, text, sizeof text);
        // A count of zero or less becomes an empty string, since a negative value turned into
        // size_t would be a huge length.
        EXPECT_EQ(std::string(text, static_cast<size_t>(n > 0 ? n : 0)), expected) << id;
    }
    // The loop above shows that the parsed strings are present; this one counts the ids that give
    // any text at all. Equal numbers then mean that the table holds no extra string. An empty
    // string would not be counted, as LoadString returns 0 for it.
    size_t defined = 0;
    for (UINT id = 0; id < 0xFFFF; ++id)
        if (LoadString(9, id, text, sizeof text) > 0) ++defined;
    EXPECT_EQ(defined, script.strings.size());
    // The strings alone: no template or icon of its own.
    EXPECT_EQ(FindDialogTemplate(9, "KESTWIN"), nullptr);
    EXPECT_EQ(FindIconResource(9, "KESTRUM_ICO"), nullptr);
    // Instance 9 is cleared again, with its strings replaced by an empty table, so that later
    // tests do not find them.
    UnregisterResources(9);
    RegisterStringTable(9, {});
}

}  // namespace

namespace {

// Follows one registry through its whole use: instance 5 gets the program's resources, instance 6
// gets none, and instance 0 is the fallback. The order matters, because the lookups for instance 6
// must come before and after instance 0 is filled.
TEST(ResourceRegistry, ProgramResourcesServeLoadStringAndTemplatesByInstance) {
    ASSERT_TRUE(LoadProgramResources(5));
    char text[256];
    ASSERT_GT(LoadString(5, 72, text, sizeof text), 0);
    EXPECT_STREQ(text, "You cannot Include and Exclude the same letter(s).\n\nPlease alter your entry.");
    EXPECT_NE(FindDialogTemplate(5, "kestwin"), nullptr);
    EXPECT_NE(FindIconResource(5, "Kestrum_Ico"), nullptr);
    EXPECT_EQ(FindDialogTemplate(6, "KESTWIN"), nullptr);  // another instance has none of its own

    // A faulty script registers nothing and keeps what the instance had.
    ResourceScriptError error;
    // The dialog has three numbers where four are needed, so the text fails to parse.
    EXPECT_FALSE(RegisterResourceScriptText(5, "X DIALOG 0, 0, 1\n", &error));
    EXPECT_EQ(error.line, 1);
    EXPECT_NE(FindDialogTemplate(5, "KESTWIN"), nullptr);

    // The resources of instance 0 serve every instance without its own; numbers name resources too.
    ASSERT_TRUE(RegisterResourceScriptText(0, "7 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", &error));
    // A dialog named by the number 7 is found through MAKEINTRESOURCE(7), which passes the number
    // in place of a string.
    EXPECT_NE(FindDialogTemplate(6, MAKEINTRESOURCE(7)), nullptr);
    // Instance 5 has resources of its own, so a name it lacks is not looked up in instance 0. The
    // fallback goes by instance, not by single resource.
    EXPECT_EQ(FindDialogTemplate(5, MAKEINTRESOURCE(7)), nullptr);
    // Left registered, instance 0 would go on serving dialog 7 to instances without resources in
    // later tests.
    UnregisterResources(0);
    UnregisterResources(5);
    EXPECT_EQ(FindDialogTemplate(5, "KESTWIN"), nullptr);
}

}  // namespace
