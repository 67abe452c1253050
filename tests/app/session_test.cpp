// A whole session of the program on the headless backend, the one the leak check runs under
// valgrind (scripts/valgrind): a search paused and resumed, its list, Save, Save as ASCII,
// View of the saved file, Add New Word, Exit. Every file ends as it should, and no block of
// global memory is alive once the program has ended.
#include <string>
#include <vector>

#include <filesystem>

#include "../support/faults.h"
#include "engine/dictionary_compiler.h"
#include "platform/backends/headless_driver.h"
#include "program_run.h"
#include "results/results_window.h"

namespace {

class SessionTest : public ProgramRunTest {};

// A step that sends a command to the results window, as a click on its button would.
void ResultsCommand(int id) {
    headless::Do([id] { PostMessage(resultsWindow, WM_COMMAND, static_cast<WPARAM>(id), 0); },
                 "results command " + std::to_string(id));
}

void UntilWindow(const char* caption) {
    headless::WaitUntil([caption] { return FindWindow(nullptr, caption) != 0; }, caption);
}

TEST_F(SessionTest, ASearchPausedSavedViewedExportedAndAWordAddedLeavesNothingAlive) {
    // A search for "*" over these words yields several times.
    std::vector<std::string> words = fault_test::LongWordList();
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
    WriteFile("kestrum.ini", "[FILES]\r\nPATH=.\\files\r\n");
    MakeDirectory("files");
    const size_t liveBefore = GlobalLiveBlocks();

    EmptyField(0);
    headless::Type("*\r");
    headless::WaitUntil([] { return resultsWindow != 0 && wordsChecked >= 200; }, "the first yield");
    ResultsCommand(IDC_OUTPUT_PAUSE);
    headless::WaitUntil([] { return resultsWindow != 0 && searchPaused == 1; }, "paused");
    Check([] { EXPECT_TRUE(driver::ScreenShows("aa")); }, "the list while paused");
    ResultsCommand(IDC_OUTPUT_PAUSE);
    headless::WaitUntil([] { return resultsWindow != 0 && !IsWindowEnabled(GetDlgItem(resultsWindow, IDC_OUTPUT_PAUSE)); },
                        "the search is complete");
    headless::Key(VK_END);
    Check([] { EXPECT_TRUE(driver::ScreenShows("hzz")); }, "the end of the list");

    ResultsCommand(IDC_OUTPUT_SAVE);
    UntilWindow("Save Kestrum Results");
    headless::Type("kept.kst\r");
    headless::WaitUntil([] { return FindWindow(nullptr, "Save Kestrum Results") == 0; }, "saved");

    ResultsCommand(IDC_OUTPUT_SAVE_ASCII);
    UntilWindow("Save Results as ASCII File");
    headless::Type("kept.asc\r");
    headless::WaitUntil([] { return FindWindow(nullptr, "Save as ASCII") == 0 &&
                                    FindWindow(nullptr, "Save Results as ASCII File") == 0; },
                        "exported");
    headless::Key(VK_ESCAPE);
    headless::WaitUntil([] { return resultsWindow == 0 && IsWindowEnabled(mainWindow) != 0; }, "results closed");

    Command(IDC_VIEW);
    UntilWindow("View Kestrum File");
    headless::Type("kept.kst\r");
    headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "View Search Results"; },
                        "viewing");
    Check([] { EXPECT_TRUE(driver::ScreenShows("aa")); }, "the viewed list");
    headless::Key(VK_ESCAPE);
    headless::WaitUntil([] { return resultsWindow == 0 && IsWindowEnabled(mainWindow) != 0; }, "view closed");

    Command(IDC_NEW_WORD);
    UntilWindow("Add New Word");
    headless::Type("zyxw\r");
    headless::WaitUntil([this] { return Exists("kestrum.usr") && ReadFile("kestrum.usr") == "zyxw\r\n"; },
                        "the word added");
    headless::Key(VK_ESCAPE);
    headless::WaitUntil([] { return FindWindow(nullptr, "Add New Word") == 0; }, "dialog closed");

    RunProgram();
    EXPECT_EQ(BoxCount(), 0u);
    const size_t records = words.size();
    EXPECT_EQ(std::filesystem::file_size(workDir + "/files/kept.kst"), 127 + records * 17);
    const std::string report = ReadFile("files/kept.asc");
    EXPECT_NE(report.find("\r\naa\r\nab\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nhzz\r\n"), std::string::npos);
    // Nothing of the session is left: no temporary file, no block of global memory.
    for (const std::string& name : Entries()) {
        EXPECT_TRUE(name == "words.vcb" || name == "kestrum.ini" || name == "files" ||
                    name == "kestrum.usr" || name == "kestrum.bak")
            << name;
    }
    EXPECT_EQ(GlobalLiveBlocks(), liveBefore);
}

}  // namespace
