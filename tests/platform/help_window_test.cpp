// The help window behind WinHelp, through the headless backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user/commdlg.h"
#include "platform/user/help_file.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char* HelpText =
    "#kestrum-help 1\n"
    "#contents 1\n"
    "#topic 1 Contents Page\n"
    "Read {the first|10} or {the second|20}.\n"
    "#topic 10 First Topic\n"
    "First text. Back to {contents|1}.\n"
    "#topic 20 Second Topic\n"
    "Second text.\n";

std::string Caption(HWND hwnd) {
    char text[80] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

HWND HelpWindow() { return FindWindow("KestrumHelpWindow", nullptr); }

class HelpWindowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        file_ = dir_ / "test.hlp";
        std::ofstream(file_) << HelpText;
    }
    void TearDown() override {
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
        HeadlessTest::TearDown();
    }
    TempDir dir_;
    std::string file_;
};

TEST_F(HelpWindowTest, OpensOnTheContentsOrOnAContext) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
    HWND help = HelpWindow();
    ASSERT_NE(0, help);
    headless::Pump();
    EXPECT_EQ("Help - Contents Page", Caption(help));
    std::string screen = headless::ScreenText();
    EXPECT_NE(std::string::npos, screen.find("Read the first or the second.")) << screen;
    EXPECT_NE(std::string::npos, screen.find("Contents")) << screen;

    // Asking again uses the same window.
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 20));
    EXPECT_EQ(help, HelpWindow());
    EXPECT_EQ("Help - Second Topic", Caption(help));
    EXPECT_EQ(help, GetFocus());

    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_QUIT, 0));
    EXPECT_EQ(0, HelpWindow());
}

TEST_F(HelpWindowTest, TabEnterFollowLinksAndBackspaceGoesBack) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
    HWND help = HelpWindow();
    std::string afterSecondLink, afterBack, afterContents;
    headless::Key(VK_TAB, '\t');
    headless::Key(VK_TAB, '\t');
    headless::Key(VK_RETURN, '\r');
    headless::Do([&] { afterSecondLink = Caption(help); });
    headless::Key(VK_BACK, '\b');
    headless::Do([&] { afterBack = Caption(help); });
    headless::Key(VK_TAB, '\t');
    headless::Key(VK_RETURN, '\r');  // the first link
    headless::Key(VK_TAB, '\t');
    headless::Key(VK_RETURN, '\r');  // its link to the contents
    headless::Do([&] { afterContents = Caption(help); });
    headless::Key(VK_ESCAPE, 27);
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ("Help - Second Topic", afterSecondLink);
    EXPECT_EQ("Help - Contents Page", afterBack);
    EXPECT_EQ("Help - Contents Page", afterContents);
    EXPECT_EQ(0, HelpWindow());  // Escape closed it
}

TEST_F(HelpWindowTest, AClickOnALinkFollowsIt) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
    HWND help = HelpWindow();
    headless::Pump();
    // "Read the first ..." is on the first text row; "the second" starts at column 18 of it.
    int row = -1, column = -1;
    std::vector<std::string> rows = headless::ScreenRows();
    for (size_t y = 0; y < rows.size(); ++y) {
        size_t at = rows[y].find("the second");
        if (at != std::string::npos) {
            row = static_cast<int>(y);
            column = static_cast<int>(at);
        }
    }
    ASSERT_GE(row, 0);
    headless::Click(column + 2, row);
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ("Help - Second Topic", Caption(help));
}

TEST_F(HelpWindowTest, ProblemsAreReportedToTheOwner) {
    struct Case {
        const char* what;
        std::string file;
        UINT command;
        DWORD data;
        const char* message;
    } cases[] = {
        {"missing file", dir_ / "none.hlp", HELP_INDEX, 0, "cannot be opened"},
        {"unknown context", file_, HELP_CONTEXT, 999, "no topic for context 999"},
    };
    std::ofstream(dir_ / "bad.hlp") << "#kestrum-help 1\n#topic 1 A\nsee {x|5}\n";
    for (const Case& c : cases) {
        headless::Answer(IDOK);
        EXPECT_FALSE(WinHelp(0, c.file.c_str(), c.command, c.data)) << c.what;
        ASSERT_FALSE(headless::Boxes().empty());
        EXPECT_NE(std::string::npos, headless::Boxes().back().text.find(c.message)) << headless::Boxes().back().text;
        EXPECT_EQ(0, HelpWindow()) << c.what;
    }
    headless::Answer(IDOK);
    EXPECT_FALSE(WinHelp(0, (dir_ / "bad.hlp").c_str(), HELP_INDEX, 0));
    EXPECT_NE(std::string::npos, headless::Boxes().back().text.find("line 3")) << headless::Boxes().back().text;
}

TEST_F(HelpWindowTest, TheProgramsHelpOpensOnEachContextItAsksFor) {
    std::string here = __FILE__;
    for (int up = 0; up < 3; ++up) here = here.substr(0, here.find_last_of('/'));
    std::string file = here + "/resources/kestrum.hlp";
    struct Case {
        DWORD context;
        const char* title;
    } cases[] = {{1038, "The search form"}, {1032, "The results window"}, {1026, "Adding words to your dictionary"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_CONTEXT, c.context));
        EXPECT_EQ(std::string("Help - ") + c.title, Caption(HelpWindow()));
    }
    ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_INDEX, 0));
    EXPECT_EQ("Help - Kestrum Help Contents", Caption(HelpWindow()));
}

}  // namespace

namespace {

// A hook like the program's own: F1 in any modal loop of the program opens the help contents.
std::string hookFile;
HHOOK f1Hook = 0;
int helpOpened = 0;
LRESULT HelpKeyHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        if (WinHelp(0, hookFile.c_str(), HELP_INDEX, 0)) ++helpOpened;
    }
    return CallNextHookEx(f1Hook, code, wParam, lParam);
}

TEST_F(HelpWindowTest, F1InAMessageBoxOrAFileDialogOpensTheHelp) {
    hookFile = file_;
    helpOpened = 0;
    f1Hook = SetWindowsHookEx(WH_MSGFILTER, HelpKeyHook, 0, GetCurrentTask());
    HWND helpInBox = 0;

    // A message box shown on the screen: F1, then Enter answers it (the help window must not
    // have taken the box's keys away for good: focus the box again first).
    headless::WaitUntil([] { return FindWindow(nullptr, "Question") != 0; }, "message box");
    headless::Key(VK_F1);
    headless::Do([&] {
        helpInBox = HelpWindow();
        SetFocus(FindWindow(nullptr, "Question"));
    });
    headless::Key(VK_RETURN, '\r');
    int answer = MessageBox(0, "Go on?", "Question", MB_OKCANCEL);
    EXPECT_EQ(1, helpOpened);
    EXPECT_NE(0, helpInBox);
    EXPECT_EQ(IDOK, answer);
    WinHelp(0, file_.c_str(), HELP_QUIT, 0);

    // The Open dialog.
    char name[128] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrTitle = "Pick";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    headless::WaitUntil([] { return FindWindow(nullptr, "Pick") != 0; }, "open dialog");
    headless::Key(VK_F1);
    headless::Do([&] { helpInBox = HelpWindow(); });
    headless::Do([] { PostMessage(FindWindow(nullptr, "Pick"), WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(2, helpOpened);
    EXPECT_NE(0, helpInBox);
    UnhookWindowsHookEx(f1Hook);
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
}

}  // namespace

namespace {

int f1Seen = 0;
HHOOK countHook = 0;
LRESULT CountF1(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) ++f1Seen;
    return CallNextHookEx(countHook, code, wParam, lParam);
}

BOOL PlainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

const char* PlainScript = R"(
PLAIN DIALOG 2, 2, 120, 40
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Plain"
BEGIN
    EDITTEXT 101, 4, 4, 60, 12, WS_TABSTOP
    DEFPUSHBUTTON "OK", 1, 70, 4, 40, 14, WS_TABSTOP
END
)";

// The main window of the program is a modeless dialog whose messages its loop hands to
// IsDialogMessage; a modal dialog runs a loop of its own. F1 reaches the hook once in each.
TEST_F(HelpWindowTest, TheHookSeesF1OnceInModelessAndModalDialogs) {
    ResourceScriptError error;
    ASSERT_TRUE(RegisterResourceScriptText(7, PlainScript, &error)) << error.message;
    f1Seen = 0;
    countHook = SetWindowsHookEx(WH_MSGFILTER, CountF1, 0, GetCurrentTask());

    HWND modeless = CreateDialog(7, "PLAIN", 0, PlainDialog);
    ASSERT_NE(0, modeless);
    headless::Key(VK_F1);
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!IsDialogMessage(modeless, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    EXPECT_EQ(1, f1Seen);
    DestroyWindow(modeless);

    headless::WaitUntil([] { return FindWindow(nullptr, "Plain") != 0; }, "modal dialog");
    headless::Key(VK_F1);
    headless::Key(VK_RETURN, '\r');
    EXPECT_EQ(IDOK, DialogBox(7, "PLAIN", 0, PlainDialog));
    EXPECT_EQ(2, f1Seen);
    UnhookWindowsHookEx(countHook);
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
}

}  // namespace

namespace {

class HelpScrollTest : public HelpWindowTest {};

TEST_F(HelpScrollTest, TheScrollBarAndTheKeysScrollTheText) {
    std::string text = "#kestrum-help 1\n#topic 1 Long\n";
    for (int i = 1; i <= 60; ++i) text += " line " + std::to_string(i) + "\n";
    std::ofstream(file_) << text;
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
    headless::Pump();
    std::vector<std::string> rows = headless::ScreenRows();
    // The bar stands beside the text rows, below the commands and the title.
    size_t commands = 0;
    while (commands < rows.size() && rows[commands].find("Contents") == std::string::npos) ++commands;
    ASSERT_LT(commands + 2, rows.size()) << headless::ScreenText();
    for (size_t y : {commands, commands + 1}) EXPECT_EQ(std::string::npos, rows[y].find('^')) << rows[y];
    int bar = static_cast<int>(rows[commands + 2].find("^|"));
    ASSERT_GT(bar, 0) << headless::ScreenText();
    int down = -1;
    for (size_t y = commands + 3; y < rows.size(); ++y)
        if (static_cast<int>(rows[y].size()) > bar && rows[y][static_cast<size_t>(bar)] == 'v') down = static_cast<int>(y);
    ASSERT_GT(down, 0);
    auto firstLine = [] {
        for (const std::string& row : headless::ScreenRows()) {
            size_t at = row.find(" line ");
            if (at != std::string::npos) return std::stoi(row.substr(at + 6));
        }
        return -1;
    };
    std::vector<int> seen;
    // What the screen shows once the program has drawn it (it draws when it waits).
    auto see = [&] {
        headless::Wait(1);
        headless::Do([&] { seen.push_back(firstLine()); });
    };
    headless::Click(bar, down);                 // the arrow: one line
    see();
    headless::Click(bar, down - 1);             // the track below the thumb: a page
    see();
    headless::Key(VK_HOME);
    see();
    headless::Key(VK_NEXT);
    see();
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ASSERT_EQ(4u, seen.size());
    int page = static_cast<int>(rows.size());  // a page is less than the screen
    EXPECT_EQ(2, seen[0]);
    EXPECT_GT(seen[1], 2 + 5);
    EXPECT_LT(seen[1], 2 + page);
    EXPECT_EQ(1, seen[2]);
    EXPECT_EQ(seen[1] - 1, seen[3]);  // Page Down from the top goes as far as a page of the bar
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
}

// A bare help file name is the working directory's file when it has one, else the first help
// directory's; names with a directory part are taken as they are.
TEST_F(HelpWindowTest, FindsAHelpFileTheWorkingDirectoryLacksInTheHelpDirectories) {
    TempDir work, installed, other;
    std::ofstream(installed / "Found.hlp") << HelpText;
    std::ofstream(other / "found.hlp") << HelpText;
    AddHelpDirectory(installed.path().c_str());
    AddHelpDirectory(other.path().c_str());
    const fs::path before = fs::current_path();
    fs::current_path(work.path());

    EXPECT_EQ(installed / "found.hlp", ResolveHelpFile("found.hlp"));  // found without regard to case
    EXPECT_EQ("missing.hlp", ResolveHelpFile("missing.hlp"));
    EXPECT_EQ("sub/found.hlp", ResolveHelpFile("sub/found.hlp"));
    ASSERT_TRUE(WinHelp(0, "found.hlp", HELP_CONTEXT, 20));
    headless::Pump();
    EXPECT_EQ("Help - Second Topic", Caption(HelpWindow()));
    WinHelp(0, "found.hlp", HELP_QUIT, 0);

    std::ofstream("found.hlp") << "#kestrum-help 1\n#topic 5 Own Topic\nOwn text.\n";
    EXPECT_EQ("found.hlp", ResolveHelpFile("found.hlp"));
    ASSERT_TRUE(WinHelp(0, "found.hlp", HELP_INDEX, 0));
    headless::Pump();
    EXPECT_EQ("Help - Own Topic", Caption(HelpWindow()));
    WinHelp(0, "found.hlp", HELP_QUIT, 0);
    fs::current_path(before);
}

// Every line of the program's longest topic can be scrolled to: End shows its last line, and
// a line wider than the window is shown wrapped, not cut at the window's edge.
TEST_F(HelpScrollTest, EveryLineOfTheProgramsHelpCanBeReached) {
    std::string here = __FILE__;
    for (int up = 0; up < 3; ++up) here = here.substr(0, here.find_last_of('/'));
    const std::string source = here + "/resources/kestrum.hlp";
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Load(source.c_str()));
    const HelpTopic* longest = nullptr;
    for (const HelpTopic& t : help.Topics())
        if (!longest || LayoutHelpTopic(t, 73).size() > LayoutHelpTopic(*longest, 73).size()) longest = &t;
    ASSERT_TRUE(WinHelp(0, source.c_str(), HELP_CONTEXT, longest->context));
    HWND window = HelpWindow();
    RECT client;
    GetClientRect(window, &client);
    // The window's text in cells: a cell of margin each side, the commands and the title above.
    const int columns = client.right / platform::CellsX(1) - 2, rows = client.bottom / platform::CellsY(1) - 2;
    const std::vector<HelpDisplayLine> lines = LayoutHelpTopic(*longest, columns);
    ASSERT_GT(static_cast<int>(lines.size()), rows) << "the topic fits without scrolling";
    std::string last;
    for (const HelpDisplayLine& l : lines)
        if (l.text.find_first_not_of(' ') != std::string::npos) last = l.text;
    SendMessage(window, WM_KEYDOWN, VK_END, 0);
    headless::Pump();
    EXPECT_NE(headless::ScreenText().find(last.substr(last.find_first_not_of(' '))), std::string::npos)
        << last << "\n" << headless::ScreenText();
}

}  // namespace
