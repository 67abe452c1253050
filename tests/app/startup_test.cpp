// Start-up and shutdown of the whole program: the clean-up a first instance makes, what a second
// instance leaves alone, the ways the program ends, and F1.
#include <sys/stat.h>

#include <memory>

#include "app/main_window.h"
#include "platform/user/resources.h"
#include "app/startup.h"
#include "engine/dictionary_compiler.h"
#include "engine/search_state.h"
#include "platform/backends/headless_driver.h"
#include "results/results_window.h"
#include "userdict/new_word.h"
#include "program_fixture.h"
#include "program_run.h"

namespace {

class StartupTest : public ProgramTest {
protected:
    // Runs the program with the script built so far; the script must end it.
    int Run(HINSTANCE previous = 0) {
        char commandLine[] = "";
        return KestrumMain(appInstance, previous, commandLine, SW_SHOWNORMAL);
    }
    void MakeReadOnly(const std::string& name) {
        chmod((workDir + "/" + name).c_str(), 0444);
    }
    // The files the clean-up is about: ours, other programs', read-only and not files at all.
    void MakeTemporaryFiles() {
        for (const char* name : {"x.{}", "7.{}", "1A.tmp", "beef.tmp", "FFFF.tmp", "Kest{}.tmp", "KST1001.tmp",
                                 "y.tmp", "notes.tmp", "12345.tmp", "z.vcb", "readme.txt"})
            WriteFile(name, "data");
        WriteFile("2B.tmp", "read-only");
        MakeReadOnly("2B.tmp");
        WriteFile(".1C.tmp", "hidden");
        MakeDirectory("d.{}");
        MakeDirectory("3D.tmp");
    }
};

TEST_F(StartupTest, FirstInstanceDeletesSubsetsAndOnlyItsOwnTemporaryFiles) {
    MakeTemporaryFiles();
    headless::Key(VK_ESCAPE);
    EXPECT_EQ(Run(0), 0);
    EXPECT_TRUE(failures().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{".1C.tmp", "12345.tmp", "2B.tmp", "3D.tmp", "d.{}",
                                                   "kestrum.ini", "notes.tmp", "readme.txt", "y.tmp",
                                                   "z.vcb"}));
}

TEST_F(StartupTest, SecondInstanceDeletesNothing) {
    MakeTemporaryFiles();
    OtherInstance other(registryDir);
    ASSERT_TRUE(other.running());
    ASSERT_TRUE(OtherInstanceRunning());
    headless::Key(VK_ESCAPE);
    EXPECT_EQ(Run(appInstance), 0);
    for (const char* name : {"x.{}", "7.{}", "1A.tmp", "beef.tmp", "FFFF.tmp", "Kest{}.tmp", "KST1001.tmp", "y.tmp"})
        EXPECT_TRUE(Exists(name)) << name;
}

// Where neither the registry nor a lock file in the working directory can be used, other
// instances may be running unseen: nothing is deleted, and the user is told why.
TEST_F(StartupTest, WithoutAWayToSeeOtherInstancesNothingIsDeletedAndItIsSaid) {
    MakeTemporaryFiles();
    const HINSTANCE kept = appInstance;
    ReleaseInstance();
    WriteFile("registry-is-a-file", "");
    SetInstanceRegistryDirectory(workDir + "/registry-is-a-file");
    MakeDirectory(".kestrum.lock");
    ASSERT_NE(AcquireInstance(), 0);
    ASSERT_TRUE(InstancesUnknown());
    ASSERT_TRUE(OtherInstanceRunning());
    headless::Answer(IDOK);
    headless::Key(VK_ESCAPE);
    EXPECT_EQ(Run(kept), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].caption, "Other Instances Unknown");
    EXPECT_NE(headless::Boxes()[0].text.find("left the temporary files of earlier runs in place"), std::string::npos);
    for (const char* name : {"x.{}", "7.{}", "1A.tmp", "beef.tmp", "FFFF.tmp", "y.tmp"})
        EXPECT_TRUE(Exists(name)) << name;
}

// The copy a Save cut short leaves beside its destination goes from the files directory as
// well, when no other instance runs; other files there, and copies in other directories, stay.
TEST_F(StartupTest, AFirstInstanceDeletesTheCopiesOfSavesCutShortInTheFilesDirectory) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first instance" : "second instance");
        WriteFile("kestrum.ini", "[FILES]\r\nPATH=.\\kept\r\n");
        MakeDirectory("kept");
        MakeDirectory("elsewhere");
        for (const char* name : {"kept/KST1001.tmp", "kept/kst0a.TMP", "kept/1A.tmp", "kept/notes.tmp",
                                 "kept/KST12345.tmp", "kept/found.kst", "elsewhere/KST1001.tmp"})
            WriteFile(name, "data");
        std::unique_ptr<OtherInstance> other;
        if (!first) {
            other = std::make_unique<OtherInstance>(registryDir);
            ASSERT_TRUE(other->running());
        }
        headless::Key(VK_ESCAPE);
        EXPECT_EQ(Run(first ? 0 : appInstance), 0);
        EXPECT_TRUE(failures().empty());
        EXPECT_NE(Exists("kept/KST1001.tmp"), first);
        EXPECT_NE(Exists("kept/kst0a.TMP"), first);
        for (const char* name : {"kept/1A.tmp", "kept/notes.tmp", "kept/KST12345.tmp", "kept/found.kst",
                                 "elsewhere/KST1001.tmp"})
            EXPECT_TRUE(Exists(name)) << name;
    }
}

TEST_F(StartupTest, ProgramTemporaryNames) {
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {{"1.tmp", true},       {"1A2B.tmp", true},  {"abcd.TMP", true}, {"Kest{}.tmp", true},
                 {"KEST{}.TMP", true},  {"12345.tmp", false}, {".tmp", false},   {"G1.tmp", false},
                 {"1A.tmp.bak", false}, {"1A .tmp", false},   {"Kest{}x.tmp", false}, {"kest.tmp", false},
                 {"KST1A2B.tmp", true}, {"kst1.TMP", true},   {"KST.tmp", false},  {"KST12345.tmp", false},
                 {"KSTG1.tmp", false},  {"XST1A.tmp", false}, {"KST1A.tmpx", false}};
    for (const Case& c : cases) EXPECT_EQ(IsProgramTemporaryName(c.name), c.ours) << c.name;
    // In the files directory only a Save's copies are this program's.
    for (const char* name : {"KST1A2B.tmp", "kst1.TMP"}) EXPECT_TRUE(IsSaveTemporaryName(name)) << name;
    for (const char* name : {"1A.tmp", "Kest{}.tmp", "KST.tmp", "KST12345.tmp", "notes.tmp"})
        EXPECT_FALSE(IsSaveTemporaryName(name)) << name;
}

// Each way of ending the program gives exit code 0 and leaves no window, hook or flag behind.
struct EndCase {
    const char* name;
    void (*script)();
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class StartupEndTest : public StartupTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StartupEndTest, EndsWithExitCodeZero) {
    GetParam().script();
    EXPECT_EQ(Run(0), 0);
    EXPECT_TRUE(failures().empty());
    EXPECT_EQ(abortFlag, 1);
    EXPECT_EQ(mainWindow, 0);
    EXPECT_EQ(FindWindow(nullptr, "Kestrum for Windows"), 0);
    // The F1 hook went with the window: an F1 now asks for no help (there is no help file, so
    // asking would show a box).
    MSG f1{};
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    CallMsgFilter(&f1, MSGF_DIALOGBOX);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(FindWindow("KestrumHelpWindow", nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartupEndTest,
    ::testing::Values(
        EndCase{"Escape", [] { headless::Key(VK_ESCAPE); }},
        EndCase{"ExitMnemonic", [] { headless::Key('E', 'e', false, false, true); }},
        EndCase{"CloseFromSystemMenu",
                [] { headless::Do([] { SendMessage(mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0); }, "close"); }}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST_F(StartupTest, WithoutItsMainWindowTemplateTheProgramEndsAtOnceWithZero) {
    UnregisterResources(appInstance);
    RegisterStringTable(appInstance, {});
    EXPECT_EQ(Run(0), 0);
    EXPECT_TRUE(failures().empty());
    EXPECT_EQ(headless::StepsDelivered(), 0u);
}

}  // namespace

namespace {

// F1 opens the help contents wherever the user is; the Help button opens the main window's topic.
class HelpTest : public ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        WriteFile("kestrum.hlp",
                  "#kestrum-help 1\n#contents 1\n#topic 1 All topics\nEverything.\n"
                  "#topic 1038 The form\nFields.\n#topic 1026 New words\nWords.\n#topic 1032 Results\nList.\n");
    }
    static std::string HelpCaption() {
        HWND help = FindWindow("KestrumHelpWindow", nullptr);
        char caption[64] = "";
        if (help != 0) GetWindowText(help, caption, sizeof caption);
        return caption;
    }
    // Closes the help window and gives the focus back to FIND.
    static void CloseHelp() {
        Check([] {
            WinHelp(mainWindow, "kestrum.hlp", HELP_QUIT, 0);
            SetActiveWindow(mainWindow);
            SetFocus(comboEdits[0]);
        }, "close help");
    }
};

TEST_F(HelpTest, F1InTheMainWindowOpensTheContentsAndTheKeyGoesOnAsUsual) {
    headless::Key(VK_F1);
    Check([] { EXPECT_EQ(HelpCaption(), "Help - All topics"); });
    CloseHelp();
    RunProgram();
}

TEST_F(HelpTest, F1InAMessageBoxOpensTheContents) {
    OtherInstance other(registryDir);
    ASSERT_TRUE(other.running());
    // New Word is refused in a message box; F1 there, then OK.
    headless::Key('N', 'n', false, false, true);
    headless::WaitUntil([] { return FindWindow(nullptr, "Add New Word Unavailable") != 0; }, "message box");
    headless::Key(VK_F1);
    Check([] { EXPECT_EQ(HelpCaption(), "Help - All topics"); });
    Check([] { SetFocus(FindWindow(nullptr, "Add New Word Unavailable")); });
    headless::Key(VK_RETURN, '\r');
    Check([] { EXPECT_EQ(FindWindow(nullptr, "Add New Word Unavailable"), 0); });
    CloseHelp();
    RunProgram();
}

TEST_F(HelpTest, F1InTheAboutBoxOpensTheContents) {
    SysCommand(IDM_ABOUT);
    headless::WaitUntil([] { return GetActiveWindow() != mainWindow; }, "about box");
    headless::Key(VK_F1);
    static HWND about = 0;
    Check([] {
        EXPECT_EQ(HelpCaption(), "Help - All topics");
        WinHelp(mainWindow, "kestrum.hlp", HELP_QUIT, 0);
        // The About box is still there, over the main window; Enter closes it.
        about = GetActiveWindow();
        EXPECT_NE(about, mainWindow);
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
    });
    headless::Key(VK_RETURN, '\r');
    Check([] { EXPECT_FALSE(IsWindow(about)); });
    RunProgram();
}

TEST_F(HelpTest, TheHelpButtonOpensTheSearchFormTopic) {
    headless::Key('H', 'h', false, false, true);
    Check([] {
        EXPECT_EQ(HelpCaption(), "Help - The form");
    });
    CloseHelp();
    Check([] { EXPECT_EQ(GetFocus(), comboEdits[0]); });
    RunProgram();
}

}  // namespace

namespace {

// The window a Help button is pressed in, and how it is reached from the main window.
struct HelpButtonCase {
    const char* name;
    const char* window;  // its caption once it is ready
    const char* topic;   // the help window's caption
};
void PrintTo(const HelpButtonCase& c, std::ostream* os) { *os << c.name; }

void MakeDictionary() {
    std::vector<std::string> words{"ant", "bee", "cat"};
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
}

// Opens the case's window and waits until it is ready.
void OpenTheWindow(const std::string& window) {
    if (window == "Add New Word") {
        headless::Key('N', 'n', false, false, true);
    } else if (window == "Searching Completed") {
        headless::Do([] { SetFocus(comboEdits[0]); }, "focus FIND");
        headless::Key(VK_RETURN, '\r');
    }
    headless::WaitUntil([window] { return driver::WindowCaptioned(window) != 0; }, window);
}

// Closes it with Escape, and waits until the main window is usable again.
void CloseTheWindow(const std::string& window) {
    if (window == "Kestrum for Windows") return;  // the run's own Escape ends the program
    headless::Key(VK_ESCAPE);
    headless::WaitUntil([window] { return driver::WindowCaptioned(window) == 0 && IsWindowEnabled(mainWindow); },
                        window + " closed");
}

class HelpButtonTest : public HelpTest, public ::testing::WithParamInterface<HelpButtonCase> {};

// The Help button brings the help window up on top with the keyboard, as F1 does; letters typed
// stay there, and Escape closes the help window and nothing else.
TEST_P(HelpButtonTest, PutsTheHelpWindowOnTopAndEscapeClosesOnlyIt) {
    const std::string window = GetParam().window, topic = GetParam().topic;
    MakeDictionary();
    OpenTheWindow(window);
    static HWND below = 0, help = 0;
    Check([window] { below = driver::WindowCaptioned(window); });
    headless::Key('H', 'h', false, false, true);
    Check([topic] {
        help = FindWindow("KestrumHelpWindow", nullptr);
        EXPECT_EQ(HelpCaption(), topic);
        EXPECT_EQ(GetActiveWindow(), help);
        EXPECT_EQ(driver::WindowCaptioned(topic), help);  // the topmost of its caption...
        RECT r;
        GetWindowRect(help, &r);
        POINT middle{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        HWND over = WindowFromPoint(middle);  // (its text pane)
        while (over && (GetWindowLong(over, GWL_STYLE) & WS_CHILD)) over = GetParent(over);
        EXPECT_EQ(over, help);  // ...and over the window it came from
    }, "help on top");
    headless::Type("ab");
    headless::Key(VK_ESCAPE);
    Check([] {
        EXPECT_FALSE(IsWindow(help));
        EXPECT_TRUE(IsWindow(below));
        EXPECT_EQ(GetActiveWindow(), below);
        EXPECT_EQ(Text(IDC_FIND), "*");
        if (HWND edit = GetDlgItem(below, IDC_NEW_WORD_EDIT); edit && below != mainWindow) {
            EXPECT_EQ(driver::TextOf(edit), "");
        }
    }, "help closed, the window still there");
    CloseTheWindow(window);
    RunProgram();
}

INSTANTIATE_TEST_SUITE_P(Windows, HelpButtonTest,
                         ::testing::Values(HelpButtonCase{"Main", "Kestrum for Windows", "Help - The form"},
                                           HelpButtonCase{"NewWord", "Add New Word", "Help - New words"},
                                           HelpButtonCase{"Results", "Searching Completed", "Help - Results"}),
                         [](const ::testing::TestParamInfo<HelpButtonCase>& c) { return c.param.name; });

// Without the help file, F1 shows its message once, in a real message box answered from the
// keyboard, and the keyboard then goes back to the window F1 was pressed in.
class MissingHelpTest : public ProgramRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingHelpTest, F1ShowsOneMessageAndTheKeyboardGoesBackToTheWindow) {
    const std::string window = GetParam();
    MakeDictionary();
    OpenTheWindow(window);
    headless::Key(VK_F1);
    headless::WaitUntil([] { return driver::WindowCaptioned("Help") != 0; }, "the message");
    headless::Key(VK_RETURN, '\r');
    if (window == "Add New Word") {
        headless::Type("ab");
        Check([] {
            EXPECT_EQ(driver::TextOf(GetDlgItem(driver::WindowCaptioned("Add New Word"), IDC_NEW_WORD_EDIT)), "ab");
            EXPECT_EQ(Text(IDC_FIND), "*");
        }, "typed into the dialog");
    }
    Check([window] {
        EXPECT_EQ(driver::WindowCaptioned("Help"), 0);
        EXPECT_EQ(GetActiveWindow(), driver::WindowCaptioned(window));
        EXPECT_EQ(BoxCount(), 1u);
    }, "one message");
    CloseTheWindow(window);
    RunProgram();
}

INSTANTIATE_TEST_SUITE_P(Windows, MissingHelpTest,
                         ::testing::Values("Kestrum for Windows", "Add New Word", "Searching Completed"));

}  // namespace
