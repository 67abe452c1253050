// The results file, the ASCII export and Delete under failing file operations. For every kind
// of fault at every step: either each step reports success and the file holds every record
// under a header that counts them, or a step reports the failure; a failed write is never
// taken for a finished file, and the export leaves either the whole report or nothing.
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "engine/dictionary_compiler.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/backends/headless_driver.h"
#include "results/results_window.h"
#include "../support/faults.h"
#include "results_fixture.h"

namespace results_test {
namespace {

using fault_test::AllFaultKinds;
using fault_test::FaultKind;

const char* const Before[] = {"a cost ", "a cots "};
const char* const After[] = {"a scot ", "as cot "};

class ResultsFaultTest : public ResultsTest {
protected:
    // A search with a pause: create, two records, finish, resume, two records, finish.
    // Answers true when every step reported success; stops at the first step that did not
    // (as the results window stops the search), and then expects the stop to have been shown
    // when the step is one that shows its own message.
    bool PausedSearch() {
        SetRequest("? ????", "acostx", true);
        if (CreateResultsFile() != 1) {
            EXPECT_EQ(resultsFile, nullptr);
            return false;
        }
        for (const char* text : Before) {
            ++matchCount;
            if (AppendResultRecord(text) != 1) return false;
        }
        wordsChecked = 10;
        if (FinishResultsFile(0) != 1) return ShownReloadError();
        if (ResultsStopReason() != ResultsStopNone) return KeptWhatTheFileHolds();
        if (ResumeResultsFile() != 1) return false;
        for (const char* text : After) {
            ++matchCount;
            if (AppendResultRecord(text) != 1) return false;
        }
        wordsChecked = 20;
        if (FinishResultsFile(0) != 1) return ShownReloadError();
        if (ResultsStopReason() != ResultsStopNone) return KeptWhatTheFileHolds();
        return true;
    }

    // Records that could not be written stopped the search (as the results window ends it): the
    // file keeps the whole records that reached it, in order, under a header that counts them.
    static bool KeptWhatTheFileHolds() {
        ResultsFileInfo info{};
        EXPECT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
        EXPECT_EQ(info.header.matchCount, info.recordCount);
        EXPECT_EQ(info.recordCount, matchCount);
        EXPECT_EQ(info.partialBytes, 0);
        const std::string all = "a cost    a cots    a scot    as cot    ";
        EXPECT_EQ(ReadAll("2A3.tmp").substr(127), all.substr(0, 10 * static_cast<size_t>(info.recordCount)));
        return false;
    }

    static bool ShownReloadError() {
        EXPECT_FALSE(headless::Boxes().empty());
        if (!headless::Boxes().empty()) {
            EXPECT_EQ(headless::Boxes().back().text,
                      "Kestrum Was Unable to Reload your Results File.");
        }
        return false;
    }
};

TEST_F(ResultsFaultTest, ASearchWithAPauseEitherKeepsEveryRecordOrSaysItFailed) {
    for (const FaultKind& kind : AllFaultKinds) {
        for (int nth = 1; nth <= 8; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            CloseResultsFile();
            headless::Clear();
            for (int i = 0; i < 3; ++i) headless::Answer(IDOK);
            matchCount = 0;
            DosInjectFault(kind.op, nth, kind.diskFull);
            const bool succeeded = PausedSearch();
            DosClearFaults();
            CloseResultsFile();
            if (!succeeded) continue;
            EXPECT_TRUE(headless::Boxes().empty());
            ResultsFileInfo info{};
            ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
            EXPECT_EQ(info.header.matchCount, 4);
            EXPECT_EQ(info.header.wordsChecked, 20);
            EXPECT_EQ(info.recordCount, 4);
            EXPECT_EQ(info.partialBytes, 0);
            EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").substr(127),
                      "a cost    a cots    a scot    as cot    ");
        }
    }
}

TEST_F(ResultsFaultTest, AnExportEitherWritesTheWholeReportOrNothing) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat ", "cot ", "cut "}, 77), 1);
    CloseResultsFile();
    const std::string source = ReadAll(dir_ / "2A3.tmp");
    ASSERT_EQ(ExportResultsToFile(0, "whole.asc", nullptr), ExportDone);
    const std::string whole = ReadAll(dir_ / "whole.asc");
    ASSERT_NE(whole.find("cat\r\ncot\r\ncut\r\n"), std::string::npos);

    for (const FaultKind& kind : AllFaultKinds) {
        for (int nth = 1; nth <= 4; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            headless::Clear();
            headless::Answer(IDOK);
            SetResultsFileName("");
            DosInjectFault(kind.op, nth, kind.diskFull);
            const int outcome = ExportResultsToFile(0, "out.asc", nullptr);
            DosClearFaults();
            if (outcome == ExportDone) {
                EXPECT_TRUE(headless::Boxes().empty());
                EXPECT_EQ(ReadAll(dir_ / "out.asc"), whole);
            } else if (!(fault_test::MayLeaveTheNewFile(kind) && ReadAll(dir_ / "out.asc") == whole)) {
                EXPECT_EQ(headless::Boxes().size(), 1u);
                EXPECT_FALSE(std::filesystem::exists(dir_ / "out.asc"));
            }
            EXPECT_EQ(ReadAll(dir_ / "2A3.tmp"), source);
            std::filesystem::remove(dir_ / "out.asc");
        }
    }
}

TEST_F(ResultsFaultTest, ADeleteThatFailsKeepsTheFileAndTheList) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat "}), 1);
    const std::string bytes = ReadAll(dir_ / "2A3.tmp");
    const HWND window = MakeOwnerWindow();
    ASSERT_NE(window, 0);

    // The delete fails: message 49, the file stays and is open again for the list.
    headless::Answer(IDOK);
    DosInjectFault(DosOp::Remove, 1);
    EXPECT_EQ(DeleteResultsFile(window), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Kestrum was Unable to Delete your Results File.");
    EXPECT_NE(resultsFile, nullptr);
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp"), bytes);

    // The delete and then the reopening fail: both are said, and nothing is posted.
    headless::Clear();
    headless::Answer(IDOK);
    headless::Answer(IDOK);
    DosInjectFault(DosOp::Remove, 1);
    DosInjectFault(DosOp::Open, 1);
    EXPECT_EQ(DeleteResultsFile(window), 0);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::Boxes()[1].text, "Kestrum Was Unable to Reload your Results File.");
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp"), bytes);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    DestroyWindow(window);
}

// The results window over a search whose file operations fail: the window says so, the search
// ends, and the temporary file is gone once the window has closed.
class ResultsWindowFaultTest : public ResultsWindowSetting {
protected:
    void SetUp() override {
        ResultsWindowSetting::SetUp();
        // Every two-letter word: a search for "*" yields after 200 words and at its end.
        std::vector<std::string> words = fault_test::TwoLetterWords();
        SortDictionaryWords(words);
        ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
        ASSERT_EQ(BuildCatalogue(), 1);
        SetRequest("*", "", false);
    }
    int Run() { return DialogBox(appInstance, "OUTPUT_DLG", mainWindow, OUTPUTDLGPROC); }
    // An action due at once: while a search runs virtual time stands still.
    static void Then(std::function<void()> action, const char* label) {
        headless::Step step;
        step.delayMs = 0;
        step.action = std::move(action);
        step.label = label;
        headless::AddStep(std::move(step));
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : headless::Boxes()) texts.push_back(box.text);
        return texts;
    }
    // The working directory holds nothing but the dictionary.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename() != "words.vcb") names.push_back(entry.path().filename());
        return names;
    }
};

// A block of records that cannot be written ends the search there. The window stays open on
// what the file holds: its counters, the header and the list agree, and the message says how
// many matches were kept. Records of one word for "*" are 17 bytes: 3855 to a block.
TEST_F(ResultsWindowFaultTest, ABlockThatCannotBeWrittenEndsTheSearchWithTheRecordsKept) {
    std::vector<std::string> words = fault_test::LongWordList();  // 6084 words: two blocks
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
    ASSERT_EQ(BuildCatalogue(), 1);
    struct Case {
        int failingWrite;  // 1 is the provisional header
        bool diskFull;
        int kept;
        bool searchEnded;  // the search read every word before the failed block
    };
    for (const Case c : {Case{2, true, 0, false}, Case{2, false, 0, false}, Case{3, true, 3855, true}}) {
        SCOPED_TRACE("write #" + std::to_string(c.failingWrite));
        headless::Clear();
        DosClearFaults();
        DosInjectFault(DosOp::Write, c.failingWrite, c.diskFull);
        static std::string shownMatches;
        static ResultsFileInfo info;
        static std::string body;
        info = {};
        headless::Answer(IDOK);
        headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "Searching Completed"; },
                            "completed");
        headless::Do([] {
            shownMatches = driver::TextOf(GetDlgItem(resultsWindow, IDC_OUTPUT_MATCHES_FOUND));
            ReadResultsHeader(resultsFileName, &info);
            body = ReadAll(std::filesystem::path(resultsFileName));
            PostMessage(resultsWindow, WM_COMMAND, IDCANCEL, 0);
        }, "exit");
        EXPECT_EQ(Run(), 1);
        const std::string expected = "Kestrum could not write its results to the disk, which may be full. The search has "
                                     "been stopped. The " + std::to_string(c.kept) +
                                     " matches written before that are kept and can be viewed and saved.";
        EXPECT_EQ(Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(shownMatches, std::to_string(c.kept));
        EXPECT_EQ(info.header.matchCount, c.kept);
        EXPECT_EQ(info.recordCount, c.kept);
        EXPECT_EQ(info.partialBytes, 0);
        EXPECT_EQ(body.size(), 127u + 17u * static_cast<size_t>(c.kept));
        if (c.kept > 0) {
            EXPECT_EQ(body.substr(127, 17), "aa               ");
        }
        EXPECT_EQ(wordsChecked == static_cast<int64_t>(words.size()), c.searchEnded) << wordsChecked;
        EXPECT_EQ(resultsWindow, 0);
        EXPECT_EQ(resultsFile, nullptr);
        EXPECT_EQ(Left(), std::vector<std::string>{});
        EXPECT_EQ(failures, std::vector<std::string>{});
    }
    headless::Clear();
}

TEST_F(ResultsWindowFaultTest, TheWriteErrorBoxTakesTheKeyboardWhenItOpens) {
    // A block that cannot be written, with the box on the screen and no answer queued: its own
    // loop runs, with the results window's move of the focus to its list already waiting, and a
    // key closes it.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        SCOPED_TRACE(key);
        headless::Clear();
        DosInjectFault(DosOp::Write, 2, true);
        headless::WaitUntil([] { return FindWindow(nullptr, "Search Stopped") != 0; }, "the message");
        driver::Press(key);
        headless::WaitUntil([] { return FindWindow(nullptr, "Search Stopped") == 0 && resultsWindow != 0 &&
                                        driver::TextOf(resultsWindow) == "Searching Completed"; },
                            "the box closed");
        headless::Do([] { PostMessage(resultsWindow, WM_COMMAND, IDCANCEL, 0); }, "exit");
        EXPECT_EQ(Run(), 1);
        DosClearFaults();
        EXPECT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(resultsWindow, 0);
        EXPECT_EQ(failures, std::vector<std::string>{});
        headless::Clear();
    }
}

TEST_F(ResultsWindowFaultTest, RecordsThatCannotBeWrittenAtAPauseEndTheSearchThere) {
    // Resumed, the search would have gone on with a gap where the block was lost.
    DosInjectFault(DosOp::Write, 2, true);  // the first block after the provisional header
    headless::Answer(IDOK);
    headless::WaitUntil([] { return wordsChecked >= 200; }, "the first yield");
    driver::Click([] { return GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE); });
    static std::string caption;
    headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "Searching Completed"; },
                        "completed");
    headless::Do([] {
        caption = driver::TextOf(GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE));
        PostMessage(resultsWindow, WM_COMMAND, IDCANCEL, 0);
    }, "exit");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Kestrum could not write its results to the disk, which may be full. "
                                                "The search has been stopped. The 0 matches written before that are "
                                                "kept and can be viewed and saved."});
    EXPECT_EQ(caption, "&Pause");
    EXPECT_LT(wordsChecked, 26 * 26);  // the search went no further
    EXPECT_EQ(searchRunning, 0);
    EXPECT_EQ(searchPaused, 0);
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(Left(), std::vector<std::string>{});
    EXPECT_EQ(failures, std::vector<std::string>{});
    headless::Clear();
}

TEST_F(ResultsWindowFaultTest, AFileThatCannotBeOpenedAtTheEndClosesTheWindow) {
    // Opens: 1 the dictionary's reader, 2 the user dictionary's test, ... so every open from
    // the first yield on fails. The search's own stream has finished the header as it closed,
    // so only the list's open is left to fail: it says so and the window closes.
    headless::Answer(IDOK);
    headless::WaitUntil([] { return wordsChecked >= 200; }, "the first yield");
    Then([] { for (int n = 1; n <= 8; ++n) DosInjectFault(DosOp::Open, n); }, "opens fail");
    headless::WaitUntil([] { return false; }, "the window closes by itself");
    EXPECT_EQ(Run(), 1);
    DosClearFaults();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to Open Output File."});
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(Left(), std::vector<std::string>{});
    EXPECT_EQ(failures, std::vector<std::string>{});
    headless::Clear();
}

TEST_F(ResultsWindowFaultTest, AResumeThatCannotReopenTheFileEndsTheSearch) {
    headless::Answer(IDOK);
    headless::WaitUntil([] { return wordsChecked >= 200; }, "the first yield");
    driver::Click([] { return GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE); });
    headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "Searching Paused"; },
                        "paused");
    Then([] { DosInjectFault(DosOp::Open, 1); }, "the reopening fails");
    driver::Click([] { return GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE); });
    headless::Wait(1000);
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to Open Output File."});
    EXPECT_LT(wordsChecked, 26 * 26);  // the search went no further
    EXPECT_EQ(searchRunning, 0);
    EXPECT_EQ(resultsFile, nullptr);
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(Left(), std::vector<std::string>{});
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(ResultsWindowFaultTest, ATemporaryFileThatCannotBeDeletedKeepsItsStartUpName) {
    headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "Searching Completed"; },
                        "completed");
    Then([] { DosInjectFault(DosOp::Remove, 1); }, "the delete fails");
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 1);
    // Left under the "*.tmp" name that the next first start deletes.
    EXPECT_EQ(Left(), std::vector<std::string>{"2A3.tmp"});
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace results_test
