// The search and results window in search and view mode: the start once the window is visible,
// the state table (captions, buttons, the list) through a search, a pause, a resume and the
// end, Exit with and without its question, the temporary file on every way out, minimising
// with the main window, the layout on resize, and a file that cannot be created or viewed.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "engine/dictionary_compiler.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/user/commdlg.h"
#include "platform/user/gdi.h"
#include "platform/backends/headless_driver.h"
#include "platform/user/user_internal.h"
#include "results/results_window.h"
#include "results_fixture.h"
#include "vlistbox/virtual_list_box.h"
#include "results/program_search_host.h"

namespace {

using namespace results_test;
namespace fs = std::filesystem;
using platform::CellsX;
using platform::CellsY;

// What the window shows of its state.
struct Look {
    // The booleans in between record whether a button is enabled, not whether it is visible.
    std::string caption;
    bool del, save, pause;
    std::string pauseText;
    // Here `list` means that the list control carries the virtual list box's window property,
    // which the tests see during a pause, after a search with matches and while viewing, but not
    // while a search runs.
    bool ascii, list;
    bool operator==(const Look&) const = default;
};

// GoogleTest prints a Look through this operator when a comparison fails, so one failed EXPECT_EQ
// shows the whole state. It has to stay in the same namespace as Look to be found by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Look& l) {
    return out << '"' << l.caption << "\" delete " << l.del << " save " << l.save << " pause " << l.pause
               << " \"" << l.pauseText << "\" ascii " << l.ascii << " list " << l.list;
}

bool On(int id) { return IsWindowEnabled(GetDlgItem(resultsWindow, id)) != 0; }

// The initialisers go by position, so their order must follow the members of Look. Several
// neighbours are plain bools, and swapping two of them would still compile.
Look LookOfWindow() {
    return Look{driver::TextOf(resultsWindow),
                On(IDC_OUTPUT_DELETE),
                On(IDC_OUTPUT_SAVE),
                On(IDC_OUTPUT_PAUSE),
                driver::TextOf(GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE)),
                On(IDC_OUTPUT_SAVE_ASCII),
                GetProp(GetDlgItem(resultsWindow, IDC_OUTPUT_LIST), VirtualListBoxProperty) != 0};
}

// The window looks the same before the first tick as during the search: Pause is the one enabled
// button of the four, and the list is not attached yet. Running copies this value and therefore
// has to be defined after it.
const Look Waiting{"Searching", false, false, true, "&Pause", false, false};
const Look Running = Waiting;
const Look Paused{"Searching Paused", false, true, true, "&Resume", true, true};
// Delete stays disabled after a search even when there are matches; in these states it is enabled
// only for a viewed file.
const Look Completed{"Searching Completed", false, true, false, "&Pause", true, true};
const Look CompletedEmpty{"Searching Completed", false, false, false, "&Pause", false, false};
const Look Viewing{"View Search Results", true, true, false, "&Pause", true, true};

std::string Shown(int id) { return driver::TextOf(GetDlgItem(resultsWindow, id)); }

// Returns a lookup instead of a handle, because the script is queued before Run creates the
// window. The control is looked up when the target is called, and the id is captured by value
// because the lambda outlives this call.
driver::Target Button(int id) {
    return [id] { return GetDlgItem(resultsWindow, id); };
}

using fault_test::LongWordList;

// Each test queues its script first and then calls Run, which blocks until the window has gone.
// Locals that the steps capture by reference are filled during Run and checked after it, so they
// must live in the test body.
class ResultsWindowTest : public ResultsWindowSetting {
protected:
    void SetUp() override {
        ResultsWindowSetting::SetUp();
        // Keeps the name that the call returns, so that tests can look for the temporary file in
        // dir_ before, during and after a run.
        temporary = SetResultsFileName("");
    }

    // Takes the words by value, sorts them, and keeps the sorted list so that a search for "*" can
    // be compared with it record by record. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    void Dictionary(std::vector<std::string> words) {
        SortDictionaryWords(words);
        ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
        ASSERT_EQ(BuildCatalogue(), 1);
        dictionary = words;
    }

    // Runs the window with the script built so far; answers DialogBox's answer.
    int Run() {
        // The modal call returns only when the window is closed, so the script must contain a step
        // that closes it, unless the window is expected to close by itself.
        const int answer = DialogBox(appInstance, "OUTPUT_DLG", mainWindow, OUTPUTDLGPROC);
        // Read directly after the dialog ends: 0 means that the whole script was used up and no
        // check was silently skipped.
        stepsLeft = headless::StepsLeft();
        return answer;
    }

    // A check once the steps before have been handled. While a search runs, virtual time
    // stands still, so a check there is due at once (`now`); otherwise a moment later, when
    // what the steps before caused has been painted.
    static void Step(std::function<void()> check, const std::string& label = "check", bool now = false) {
        headless::Step step;
        step.delayMs = now ? 0 : 1;
        step.action = std::move(check);
        step.label = label;
        headless::AddStep(std::move(step));
    }
    static void During(std::function<void()> check, const std::string& label) { Step(std::move(check), label, true); }
    static void Until(std::function<bool()> condition, const std::string& label) {
        headless::WaitUntil(std::move(condition), label);
    }
    // The script is queued while resultsWindow is still 0, so the handle is tested before its text
    // is read. The caption is captured by copy because the condition runs long after this call has
    // returned.
    static void UntilCaption(const std::string& caption) {
        Until([caption] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == caption; }, caption);
    }
    // Queues Escape, which a dialog receives as IDCANCEL, the id of the Exit button. What follows
    // depends on the state: a question while a search runs, none when it is paused, completed or
    // viewing.
    static void Exit() { driver::Press(VK_ESCAPE); }

    // The records of the temporary file, blanks removed.
    std::vector<std::string> Records() {
        const std::string bytes = ReadAll(dir_ / temporary);
        std::vector<std::string> records;
        // The record width is the program's current global, not a value read from the file, so
        // this fits the file of the latest search. It must be above zero, or the loop below would
        // not advance.
        const size_t width = static_cast<size_t>(resultsLineWidth);
        // Records follow the header directly, with no separators. The bound accepts whole records
        // only: with a width of 5, three bytes left over at the end are ignored.
        for (size_t at = ResultsHeaderSize; at + width <= bytes.size(); at += width) {
            std::string r = bytes.substr(at, width);
            // "cat  " becomes "cat". For a record of blanks alone, find_last_not_of gives npos,
            // adding 1 wraps it to 0, and the record becomes an empty string.
            r.erase(r.find_last_not_of(' ') + 1);
            records.push_back(r);
        }
        return records;
    }
    bool TemporaryExists() const { return fs::exists(dir_ / temporary); }

    std::string temporary;
    std::vector<std::string> dictionary;
    size_t stepsLeft = 0;
};

// Follows a search from the first step to the closed window. The state before the first tick is
// only stored by the script and is compared after Run.
TEST_F(ResultsWindowTest, StartsOnceVisibleAndShowsTheMatchesWhenComplete) {
    Dictionary({"cat", "cot", "cut", "dog", "act", "cats", "at"});
    // The pattern stands for exactly one letter between c and t, so "cat", "cot" and "cut" match,
    // while "act", "cats" and "at" are there to be rejected.
    SetRequest("c?t", "", false);
    Look atStart;
    // Starts as true so that the EXPECT_FALSE after the run also fails if the step that sets it
    // never ran.
    bool fileAtStart = true;
    HWND owner = 0;
    headless::Do([&] {
        atStart = LookOfWindow();
        fileAtStart = TemporaryExists();
        owner = GetWindow(resultsWindow, GW_OWNER);
    }, "before the first tick");
    UntilCaption("Searching Completed");
    Step([&] {
        EXPECT_EQ(LookOfWindow(), Completed);
        EXPECT_EQ(Shown(IDC_OUTPUT_MATCHES_FOUND), "3");
        EXPECT_EQ(Shown(IDC_OUTPUT_WORDS_CHECKED), std::to_string(wordsChecked));
        EXPECT_EQ(progressWindow, 0);  // put back
        EXPECT_EQ(driver::TextOf(mainWindow), "Kestrum for Windows");
        // Each record is padded to the line width of 5, so two blanks stand between three-letter
        // words. The header's lineWidth checked below is the same 5.
        EXPECT_TRUE(driver::ScreenShows("cat  cot  cut"));
        EXPECT_EQ(Records(), (std::vector<std::string>{"cat", "cot", "cut"}));
        ResultsFileInfo info;
        ASSERT_EQ(ReadResultsHeader(temporary.c_str(), &info), ResultsReadOk);
        EXPECT_EQ(info.header.matchCount, 3);
        EXPECT_EQ(info.header.wordsChecked, wordsChecked);
        EXPECT_EQ(info.header.lineWidth, 5);
    });
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(atStart, Waiting);
    EXPECT_FALSE(fileAtStart);
    EXPECT_EQ(owner, mainWindow);
    EXPECT_EQ(stepsLeft, 0u);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(progressWindow, 0);
    // Leaving the window sets the flag even though this search had already run to its end.
    EXPECT_EQ(abortFlag, 1);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Completion without matches leaves every button in Look disabled and the list unattached, yet the
// temporary file exists until Exit.
TEST_F(ResultsWindowTest, ASearchWithoutMatchesEndsWithNothingToSaveOrList) {
    Dictionary({"cat", "dog"});
    SetRequest("q?q", "", false);
    UntilCaption("Searching Completed");
    Step([&] {
        EXPECT_EQ(LookOfWindow(), CompletedEmpty);
        EXPECT_EQ(Shown(IDC_OUTPUT_MATCHES_FOUND), "0");
        // With no records the file consists of its header alone, 127 bytes.
        EXPECT_EQ(fs::file_size(dir_ / temporary), 127u);
    });
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Pause, a pause during which time passes, Resume and the end: one search, one file.
TEST_F(ResultsWindowTest, PauseShowsWhatWasFoundAndResumeGoesOnInTheSameFile) {
    // The list must be long enough for the search to be still running when the script sees 200
    // words checked; otherwise there would be nothing to pause.
    Dictionary(LongWordList());
    // "*" matches every word, so the match count must end equal to the dictionary size and the
    // records must equal the sorted dictionary.
    SetRequest("*", "", false);
    SearchTime startBeforePause{};
    size_t sizeAtPause = 0;
    Until([] { return wordsChecked >= 200; }, "the first yield");
    driver::Click(Button(IDC_OUTPUT_PAUSE));
    Step([&] {
        EXPECT_EQ(LookOfWindow(), Paused);
        // 2 is the value while the search stands still; after Resume it is back at 0.
        EXPECT_EQ(pauseState, 2);
        EXPECT_EQ(searchRunning, 0);
        EXPECT_EQ(Shown(IDC_OUTPUT_MATCHES_FOUND), std::to_string(matchCount));
        EXPECT_EQ(Shown(IDC_OUTPUT_WORDS_CHECKED), std::to_string(wordsChecked));
        // The header counts what was found so far, and the list shows it.
        ResultsFileInfo info;
        ASSERT_EQ(ReadResultsHeader(temporary.c_str(), &info), ResultsReadOk);
        EXPECT_EQ(info.header.matchCount, matchCount);
        EXPECT_EQ(info.recordCount, matchCount);
        EXPECT_TRUE(driver::ScreenShows("aa"));
        // Both values are kept for later steps: the start time to measure how far Resume moves it,
        // the size to show that the file does not grow during the pause.
        startBeforePause = searchStartTime;
        sizeAtPause = fs::file_size(dir_ / temporary);
    }, "paused");
    // Virtual time, not real waiting. It gives the pause a known minimum length for the bounds
    // checked after Resume.
    headless::Wait(1000);
    Step([&] { EXPECT_EQ(fs::file_size(dir_ / temporary), sizeAtPause); }, "nothing written while paused");
    // The same button as before, now captioned "&Resume".
    driver::Click(Button(IDC_OUTPUT_PAUSE));
    Step([&] {
        EXPECT_EQ(LookOfWindow(), Running);
        EXPECT_EQ(searchRunning, 1);
        EXPECT_EQ(pauseState, 0);
        // The throttle does not count the pause.
        const int32_t moved = ElapsedMilliseconds(startBeforePause, searchStartTime);
        // Resume moves the start time forward by the length of the pause: the 1000 ms waited plus
        // the few milliseconds of the steps around it. The upper bound of 1100 leaves room for
        // those but would catch a pause credited twice.
        EXPECT_GE(moved, 1000);
        EXPECT_LT(moved, 1100);
    }, "resumed", true);
    UntilCaption("Searching Completed");
    Step([&] {
        EXPECT_EQ(LookOfWindow(), Completed);
        EXPECT_EQ(matchCount, static_cast<int32_t>(dictionary.size()));
        // Comparing the complete list shows that no word was lost, repeated or reordered where the
        // search stopped and went on.
        EXPECT_EQ(Records(), dictionary);
        ResultsFileInfo info;
        ASSERT_EQ(ReadResultsHeader(temporary.c_str(), &info), ResultsReadOk);
        EXPECT_EQ(info.header.matchCount, matchCount);
    }, "completed");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(stepsLeft, 0u);
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Exit is pressed twice during one search: the first question is answered No and the search must
// continue, the second is answered Yes and the search must stop early.
TEST_F(ResultsWindowTest, ExitDuringASearchAsksAndNoLetsItGoOn) {
    Dictionary(LongWordList());
    SetRequest("*", "", false);
    // Answers are queued before the run and used in order, one per message box, so No has to come
    // first.
    headless::Answer(IDNO);
    headless::Answer(IDYES);
    Until([] { return wordsChecked >= 200; }, "the first yield");
    Exit();
    Step([&] {
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::Boxes()[0].text, "Do You Really Want to End Search?");
        EXPECT_EQ(headless::Boxes()[0].caption, "Exiting");
        // 0x24 is MB_YESNO (0x04) with MB_ICONQUESTION (0x20).
        EXPECT_EQ(headless::Boxes()[0].flags, 0x24u);
        EXPECT_EQ(headless::Boxes()[0].owner, resultsWindow);
        EXPECT_EQ(LookOfWindow(), Running);
        EXPECT_EQ(searchRunning, 1);
    }, "answered No", true);
    // Going from 200 to at least 2000 words proves that the search really continued after No, not
    // merely that the window stayed open.
    Until([] { return wordsChecked >= 2000; }, "the search went on");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(headless::Boxes().size(), 2u);
    EXPECT_LT(wordsChecked, static_cast<int32_t>(dictionary.size()));  // stopped
    EXPECT_EQ(searchRunning, 0);
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// No answer is queued, because a paused search is given up without a message box; the empty box
// list after the run confirms it.
TEST_F(ResultsWindowTest, ExitWhilePausedStopsTheSearchWithoutAQuestion) {
    Dictionary(LongWordList());
    SetRequest("*", "", false);
    Until([] { return wordsChecked >= 200; }, "the first yield");
    driver::Click(Button(IDC_OUTPUT_PAUSE));
    UntilCaption("Searching Paused");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_LT(wordsChecked, static_cast<int32_t>(dictionary.size()));
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// The program ends while a search runs (the main window is destroyed, and its results window
// with it): the search stops and its temporary file goes too.
TEST_F(ResultsWindowTest, EndingTheProgramDuringASearchLeavesNoTemporaryFile) {
    Dictionary(LongWordList());
    SetRequest("*", "", false);
    Until([] { return wordsChecked >= 200; }, "the first yield");
    // Destroying an owner destroys its owned windows as well, so the results window goes in the
    // middle of the search without Exit or a question.
    During([] { DestroyWindow(mainWindow); }, "the main window goes");
    // This condition is never true, so the script does not run out while the windows are going
    // down. The step is still queued after Run and is dropped by headless::Clear below.
    headless::WaitUntil([] { return false; }, "nothing more");
    Run();
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_LT(wordsChecked, static_cast<int32_t>(dictionary.size()));
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_FALSE(TemporaryExists());
    headless::Clear();
    mainWindow = MakeOwnerWindow();  // for the fixture's end
}

TEST_F(ResultsWindowTest, ATemporaryFileThatCannotBeCreatedIsReportedAndTheWindowCloses) {
    Dictionary({"cat"});
    SetRequest("c?t", "", false);
    // The file is written first and made read-only afterwards. Its text also serves as evidence
    // that the failed creation neither truncated nor replaced it.
    WriteAll(dir_ / temporary, "kept");
    ASSERT_EQ(chmod((dir_ / temporary).c_str(), 0444), 0);
    headless::Answer(IDOK);
    headless::WaitUntil([] { return false; }, "the window closes by itself");
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Unable to Open Output File.");
    EXPECT_EQ(headless::Boxes()[0].caption, "File Error.");
    // 0x10 is the stop icon with a plain OK button, since MB_OK is 0.
    EXPECT_EQ(headless::Boxes()[0].flags, 0x10u);
    EXPECT_EQ(wordsChecked, 0);  // no search without a stream
    EXPECT_EQ(ReadAll(dir_ / temporary), "kept");
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Removes the waiting step that could never be satisfied, so that it is not left for the
    // fixture's end.
    headless::Clear();
}

// While both windows are down, the main window's caption carries the match count. The results
// window keeps updating its matches field but leaves its words-checked field alone.
TEST_F(ResultsWindowTest, MinimisingTakesTheMainWindowAlongWithTheCountInItsCaption) {
    Dictionary(LongWordList());
    SetRequest("*", "", false);
    std::string checkedBefore;
    Until([] { return wordsChecked >= 200; }, "the first yield");
    During([&] {
        checkedBefore = Shown(IDC_OUTPUT_WORDS_CHECKED);
        PostMessage(resultsWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }, "minimise");
    int32_t shownThen = 0;
    // Waits until the count has at least doubled, for example from 200 to 400, so that a change in
    // the fields would show. The iconic tests come first, and std::stol is reached only after the
    // step before has filled the string; an empty one would make it throw.
    Until([&] { return IsIconic(resultsWindow) && IsIconic(mainWindow) && wordsChecked >= 2 * std::stol(checkedBefore); },
          "both down");
    During([&] {
        shownThen = lastShownMatches;
        // Comparing matches with words checked makes sense here because "*" matches every word, so
        // the two counts grow together.
        EXPECT_GT(lastShownMatches, std::stol(checkedBefore));
        EXPECT_EQ(driver::TextOf(mainWindow), "Searching Found: " + std::to_string(lastShownMatches));
        EXPECT_EQ(Shown(IDC_OUTPUT_MATCHES_FOUND), std::to_string(lastShownMatches));
        EXPECT_EQ(Shown(IDC_OUTPUT_WORDS_CHECKED), checkedBefore);  // not while minimised
    }, "minimised");
    UntilCaption("Searching Completed");
    Step([&] {
        // Completing the search does not restore the windows by itself; only the caption changes,
        // to "Done Found:" with the final count.
        EXPECT_TRUE(IsIconic(mainWindow));
        EXPECT_EQ(driver::TextOf(mainWindow), "Done Found: " + std::to_string(dictionary.size()));
        // Restored, as the main window's restore timer leaves them: this window modal again.
        ShowWindow(mainWindow, SW_RESTORE);
        EnableWindow(mainWindow, FALSE);
        SetFocus(resultsWindow);
    }, "completed");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// With the program's own main window: minimised together during a search, the main window
// restored brings the results window back as the modal one through its timer 200.
TEST_F(ResultsWindowTest, RestoringTheMainWindowMakesTheResultsWindowModalAgain) {
    Dictionary(LongWordList());
    // The fixture's plain owner makes way for the program's real main dialog, whose creation sets
    // mainWindow, as the assertions below confirm.
    DestroyWindow(mainWindow);
    const HWND main = CreateDialog(appInstance, "KESTWIN", 0, MAINDIALOG);
    ASSERT_NE(main, 0);
    ASSERT_EQ(mainWindow, main);
    SetRequest("*", "", false);
    Until([] { return wordsChecked >= 200; }, "the first yield");
    During([] { PostMessage(resultsWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0); }, "minimise");
    // Posted as a command instead of clicked, because a minimised window shows no button to click.
    During([] { PostMessage(resultsWindow, WM_COMMAND, IDC_OUTPUT_PAUSE, 0); }, "pause");
    UntilCaption("Searching Paused");
    Step([&] {
        EXPECT_TRUE(IsIconic(main));
        EXPECT_TRUE(IsIconic(resultsWindow));
        // The owner of a modal dialog is normally disabled. While both are minimised it has to be
        // enabled, or the user could not restore it.
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(driver::TextOf(main), "Searching Found: " + std::to_string(lastShownMatches));
        PostMessage(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    }, "restore the main window");
    // Lets virtual time pass so that the main window's timer can fire before the next step looks
    // at the result.
    headless::Wait(300);
    Step([&] {
        EXPECT_FALSE(IsIconic(main));
        EXPECT_EQ(driver::TextOf(main), "Kestrum for Windows");
        EXPECT_FALSE(IsWindowEnabled(main));
        EXPECT_TRUE(IsWindowEnabled(resultsWindow));
        const HWND focus = GetFocus();
        // Focus may be on the dialog itself or on one of its controls; either shows that input has
        // returned to it.
        EXPECT_TRUE(focus == resultsWindow || IsChild(resultsWindow, focus));
    }, "modal again");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(TemporaryExists());
    EXPECT_EQ(failures, std::vector<std::string>{});
    DestroyWindow(main);
    mainWindow = MakeOwnerWindow();  // for the fixture's end
}

TEST_F(ResultsWindowTest, HelpOpensItsTopicAndAboutComesFromTheSystemMenu) {
    Dictionary({"cat"});
    SetRequest("c?t", "", false);
    // A minimal help file. Topic 1032 is the one the Help button must ask for, and its title is
    // what the help window's caption is compared with after the run.
    WriteAll(dir_ / "kestrum.hlp",
             "#kestrum-help 1\n#contents 1\n\n#topic 1 Contents\nAll.\n\n#topic 1032 The results window\nIt "
             "counts.\n");
    std::string helpCaption;
    bool aboutOverResults = false;
    UntilCaption("Searching Completed");
    driver::Click(Button(IDC_OUTPUT_HELP));
    Step([&] {
        HWND help = FindWindow("KestrumHelpWindow", nullptr);
        helpCaption = driver::TextOf(help);
        // The help window is closed before About is requested, so that the next wait is not
        // satisfied by the help window being active.
        WinHelp(resultsWindow, "kestrum.hlp", HELP_QUIT, 0);
        PostMessage(resultsWindow, WM_SYSCOMMAND, IDM_ABOUT, 0);
    }, "help shown");
    // The test for 0 keeps a moment without an active window from being taken for the About box.
    Until([] { return GetActiveWindow() != resultsWindow && GetActiveWindow() != 0; }, "the About box");
    Step([&] {
        aboutOverResults = GetWindow(GetActiveWindow(), GW_OWNER) == resultsWindow &&
                           driver::ScreenShows("Written by the Kestrum developers");
    }, "about shown");
    driver::Press(VK_RETURN);
    Step([&] { SetFocus(resultsWindow); }, "back");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(helpCaption, "Help - The results window");
    EXPECT_TRUE(aboutOverResults);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Delete always asks first, No the default, however it is chosen; Yes removes the viewed file
// and closes the window. A plain letter typed in the list is not the "&Delete" mnemonic.
TEST_F(ResultsWindowTest, DeleteInViewModeAsksFirstAndOnYesRemovesTheViewedFileAndCloses) {
    // `choose` and `answer` do not act at once: they queue steps, and so must be called in script
    // order before Run. `asked` and `deleted` are what the run is expected to show.
    struct Case {
        const char* name;
        std::function<void()> choose, answer;
        bool asked, deleted;
    };
    auto inList = [] { Step([] { SetFocus(GetDlgItem(resultsWindow, IDC_OUTPUT_LIST)); }, "focus the list"); };
    // The question has No as its default button, so Enter keeps the file. Tab moves from No to
    // Yes, and Space then presses it. In the last case the letters go to the list, so neither a
    // question nor a deletion may follow.
    const Case cases[] = {
        {"click, Enter", [] { driver::Click(Button(IDC_OUTPUT_DELETE)); }, [] { driver::Press(VK_RETURN); }, true, false},
        {"click, Escape, Enter", [] { driver::Click(Button(IDC_OUTPUT_DELETE)); },
         [] { driver::Press(VK_ESCAPE); driver::Press(VK_RETURN); }, true, false},
        {"click, Yes", [] { driver::Click(Button(IDC_OUTPUT_DELETE)); }, [] { driver::PressAlt('y'); }, true, true},
        {"Alt+D, Tab, Space", [] { driver::PressAlt('d'); }, [] { driver::Press(VK_TAB); driver::Press(VK_SPACE); },
         true, true},
        {"d in the list", [&] { inList(); driver::Type("dD"); }, [] {}, false, false},
    };
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat"}, 5), 1);
    CloseResultsFile();
    fs::create_directories(dir_ / "files");
    // The bytes are kept in memory because the cases that answer Yes delete the viewed copy, and
    // each case starts by writing it anew.
    const std::string saved = ReadAll(dir_ / temporary);
    std::string viewedName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also empties the recorded boxes, so that the count checked below belongs to this case
        // alone.
        headless::Clear();
        WriteAll(dir_ / "files" / "one.kst", saved);
        // Set again for each case, because the window puts it back to 0 when it starts viewing.
        viewMode = 1;
        Until([] { return FindWindow(nullptr, "View Kestrum File") != 0; }, "the Open dialog");
        driver::Type("one.kst");
        driver::Press(VK_RETURN);
        UntilCaption("View Search Results");
        c.choose();
        if (c.asked) Until([] { return FindWindow(nullptr, "Delete Results File") != 0; }, "the question");
        // Taken while the file is still being viewed, since closing the window puts the temporary
        // file's name back into resultsFileName.
        Step([&] { viewedName = resultsFileName; }, "the name");
        c.answer();
        // After a refusal the window must still be open and the script has to close it. After a
        // deletion it closes by itself, so no Exit is queued.
        if (!c.deleted) {
            Step([] { EXPECT_NE(resultsWindow, 0); }, "still viewing");
            Exit();
        }
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(fs::exists(dir_ / "files" / "one.kst"), !c.deleted);
        ASSERT_EQ(headless::Boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const headless::BoxRecord& box = headless::Boxes()[0];
            EXPECT_EQ(box.text, "Delete " + viewedName + "?");
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
        EXPECT_EQ(resultsWindow, 0);
        EXPECT_EQ(resultsFile, nullptr);
        EXPECT_EQ(failures, std::vector<std::string>{});
    }
}

// Maximised on a large screen, then the screen shrinks: the window follows the screen, and its
// buttons, scroll bar and caption buttons stay on it.
TEST_F(ResultsWindowTest, AMaximisedWindowFollowsAShrinkingScreen) {
    Dictionary({"cat", "cot", "cut"});
    SetRequest("c?t", "", false);
    headless::Resize(120, 40);
    UntilCaption("Searching Completed");
    Step([] { SendMessage(resultsWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }, "maximise");
    // CellsOf gives one entry per row of the window, so 40 means that it fills the height of the
    // 120 by 40 screen.
    Step([] { EXPECT_EQ(driver::CellsOf(resultsWindow).size(), 40u); }, "maximised");
    headless::Resize(80, 24);
    Step([] {
        RECT w, exit;
        GetWindowRect(resultsWindow, &w);
        EXPECT_EQ(w.right, CellsX(80));
        EXPECT_EQ(w.bottom, CellsY(24));
        // IDCANCEL is the Exit button. Had the layout not been redone for 80 by 24, it would lie
        // beyond the new right and bottom edges.
        GetWindowRect(GetDlgItem(resultsWindow, IDCANCEL), &exit);
        EXPECT_LE(exit.right, CellsX(80));
        EXPECT_LE(exit.bottom, CellsY(24));
        EXPECT_TRUE(driver::ScreenShows("< Exit >")) << driver::Screen();  // its own, the default button
    }, "after the shrink");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(ResultsWindowTest, ResizingKeepsTheButtonsAtTheirDistanceFromTheCorner) {
    Dictionary({"cat", "cot", "cut"});
    SetRequest("c?t", "", false);
    struct Distances {
        std::vector<int> values;
        bool operator==(const Distances&) const = default;
    };
    // Gives 16 numbers: for six controls the distance of their top left corner from the window's
    // right and bottom edges (0 to 11), then the list's left, top, right and bottom margins (12 to
    // 15). The comparisons below rely on this order.
    auto measure = [] {
        RECT w, r;
        GetWindowRect(resultsWindow, &w);
        std::vector<int> v;
        for (int id : {2, 222, 223, 224, 225, 998}) {
            GetWindowRect(GetDlgItem(resultsWindow, id), &r);
            v.push_back(w.right - r.left);
            v.push_back(w.bottom - r.top);
        }
        GetWindowRect(GetDlgItem(resultsWindow, IDC_OUTPUT_LIST), &r);
        v.push_back(r.left - w.left);
        v.push_back(r.top - w.top);
        v.push_back(w.right - r.right);
        v.push_back(w.bottom - r.bottom);
        return v;
    };
    // The list's line height, and its client height after the resize.
    auto lineHeight = [] {
        HWND list = GetDlgItem(resultsWindow, IDC_OUTPUT_LIST);
        HDC hdc = GetDC(list);
        HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(hdc, &tm);
        SelectObject(hdc, old);
        ReleaseDC(list, hdc);
        // The list's height is expected to be a multiple of this sum, the glyph height plus the
        // gap between lines.
        return tm.tmHeight + tm.tmExternalLeading;
    };
    int line = 0, widerListHeight = 0;
    std::vector<int> before, wider, smaller;
    RECT tiny{};
    UntilCaption("Searching Completed");
    Step([&] {
        before = measure();
        RECT w;
        GetWindowRect(resultsWindow, &w);
        // Despite the name `wider`, the window becomes six cells wider and two rows lower, so both
        // directions are tested in one step.
        MoveWindow(resultsWindow, 0, 0, w.right - w.left + CellsX(6), w.bottom - w.top - CellsY(2), TRUE);
    }, "resize");
    Step([&] {
        wider = measure();
        line = lineHeight();
        RECT client;
        GetClientRect(GetDlgItem(resultsWindow, IDC_OUTPUT_LIST), &client);
        widerListHeight = client.bottom;
        MoveWindow(resultsWindow, 0, 0, CellsX(30), CellsY(8), TRUE);
    }, "shrink");
    Step([&] {
        smaller = measure();
        GetWindowRect(GetDlgItem(resultsWindow, IDC_OUTPUT_LIST), &tiny);
    }, "small");
    Exit();
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(before.size(), 16u);
    // The list keeps its edges' distances, but for its bottom edge, which comes to lie on a
    // whole line (within a line above where it was).
    EXPECT_EQ(std::vector<int>(wider.begin(), wider.begin() + 15), std::vector<int>(before.begin(), before.begin() + 15));
    // Has to come before the remainder below, which would otherwise divide by zero.
    ASSERT_GT(line, 0);
    EXPECT_EQ(widerListHeight % line, 0) << widerListHeight;
    // The height is rounded down to whole lines, so the bottom margin can only grow, and by less
    // than one line. With lines of 16, a space of 100 gives a list of 96 and a margin larger by 4.
    EXPECT_GE(wider[15], before[15]);
    EXPECT_LT(wider[15], before[15] + line);
    // Too small for the list: its buttons still keep their places, the list has no height.
    EXPECT_EQ(std::vector<int>(smaller.begin(), smaller.begin() + 12),
              std::vector<int>(before.begin(), before.begin() + 12));
    // With no room left, the height must stop at zero and not turn negative, which would put the
    // bottom edge above the top one.
    EXPECT_GE(tiny.bottom - tiny.top, 0);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(ResultsWindowTest, ViewShowsASavedFileAndExitLeavesIt) {
    SetRequest("c?t", "", false);
    // 77 words checked goes with only two records, so the number shown later can only come from
    // the file's header.
    ASSERT_EQ(WriteResults({"cat", "cot"}, 77), 1);
    CloseResultsFile();
    fs::create_directories(dir_ / "files");
    WriteAll(dir_ / "files" / "two.kst", ReadAll(dir_ / temporary));
    // With the temporary file gone, what the window shows must come from the copy in "files".
    fs::remove(dir_ / temporary);
    viewMode = 1;
    Until([] { return FindWindow(nullptr, "View Kestrum File") != 0; }, "the Open dialog");
    driver::Type("two.kst");
    driver::Press(VK_RETURN);
    UntilCaption("View Search Results");
    Step([&] {
        EXPECT_EQ(LookOfWindow(), Viewing);
        EXPECT_EQ(Shown(IDC_OUTPUT_WORDS_CHECKED), "77");
        EXPECT_EQ(Shown(IDC_OUTPUT_MATCHES_FOUND), "2");
        EXPECT_TRUE(driver::ScreenShows("cat  cot"));
        EXPECT_EQ(viewMode, 0);
    }, "viewing");
    Exit();
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(fs::exists(dir_ / "files" / "two.kst"));
    // Closing a view puts the temporary file's name back and leaves the viewed file on disk.
    EXPECT_STREQ(resultsFileName, temporary.c_str());
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(ResultsWindowTest, ViewOfAFileThatIsNotAResultsFileClosesTheWindow) {
    fs::create_directories(dir_ / "files");
    // 200 bytes is longer than the 127 of an empty results file, so the file is not refused for
    // being too short to hold a header.
    WriteAll(dir_ / "files" / "junk.kst", std::string(200, 'x'));
    viewMode = 1;
    headless::Answer(IDOK);
    Until([] { return FindWindow(nullptr, "View Kestrum File") != 0; }, "the Open dialog");
    driver::Type("junk.kst");
    driver::Press(VK_RETURN);
    // No Exit is queued: the window has to close by itself once the message is answered.
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "The File you are trying to Open is not a Kestrum File.");
    EXPECT_TRUE(fs::exists(dir_ / "files" / "junk.kst"));
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Needs no window or dictionary: it sets the start time, lets the virtual clock run for the length
// of the pause and compares the moved start time.
TEST_F(ResultsWindowTest, CreditPausedTimeMovesTheSearchClockByThePause) {
    struct Case {
        SearchTime start;
        DWORD paused;
        SearchTime after;
    } cases[] = {
        {{100, 900}, 1250, {102, 150}},
        {{5, 0}, 999, {5, 999}},
        {{7, 500}, 0, {7, 500}},
    };
    for (const Case& c : cases) {
        searchStartTime = c.start;
        // Must be taken before the clock is advanced, because the pause is credited from this
        // moment to the time of the call.
        const SearchTime began = GetSearchTime();
        AdvanceVirtualClock(c.paused);
        CreditPausedTime(began);
        EXPECT_EQ(searchStartTime.seconds, c.after.seconds) << c.paused;
        EXPECT_EQ(searchStartTime.milliseconds, c.after.milliseconds) << c.paused;
    }
}

}  // namespace
