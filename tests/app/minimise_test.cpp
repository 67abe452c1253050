// A search minimised and restored: the results window goes into the main window's icon and
// comes back with it, modal over the main window again.
#include <string>
#include <vector>

#include "engine/dictionary_compiler.h"
#include "platform/backends/headless_driver.h"
#include "platform/user/user_internal.h"
#include "program_run.h"
#include "results/results_window.h"

namespace {

class MinimiseTest : public ProgramRunTest {};

TEST_F(MinimiseTest, ASearchMinimisedShowsOneIconAndRestoringTheMainWindowBringsBackTheResultsWindow) {
    std::vector<std::string> words;
    // The loops give 26 * 26 * 5 = 3380 words, aaa to zze, so plenty are left to check when the
    // script sees wordsChecked reach 200 and minimises the window in mid-search.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'e'; ++c) words.push_back(std::string{a, b, c});
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);

    // From here to RunProgram the calls only queue steps. The lambdas run later, inside the
    // program's own message loop.
    EmptyField(0);
    headless::Type("*\r");
    headless::WaitUntil([] { return resultsWindow != 0 && wordsChecked >= 200; }, "the first yield");
    // Posted, not sent, so the step returns at once and the program's loop handles the minimise as
    // it would a user's.
    headless::Do([] { PostMessage(resultsWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0); }, "minimise the results window");
    headless::WaitUntil([] { return IsIconic(mainWindow) && IsIconic(resultsWindow); }, "both minimised");
    Check([] {
        // The results window is iconic and yet hidden, which is how the pair shows as a single
        // icon.
        EXPECT_FALSE(IsWindowVisible(resultsWindow));
        // One icon, the main window's, at the start of the bottom row; nothing after it.
        const std::vector<std::string> rows = driver::ScreenRows();
        RECT icon;
        GetWindowRect(mainWindow, &icon);
        EXPECT_EQ(icon.left, 0);
        // Adding a cell's width less one rounds a partly covered cell up. With cells 8 wide, a
        // right edge of 36 becomes 43 and gives cell 5, where 36 alone would give cell 4, still
        // partly icon.
        const int iconEnd = platform::CellOfX(icon.right + platform::CellsX(1) - 1);  // the first cell after it
        EXPECT_EQ(rows.back().find_first_not_of(' ', static_cast<size_t>(iconEnd)), std::string::npos)
            << rows.back();
    }, "one icon");
    headless::Do([] { PostMessage(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0); }, "restore the main window");
    // A fixed wait, not a wait for a condition, so a window that fails to come back shows as a
    // failed expectation below.
    headless::Wait(300);
    Check([] {
        EXPECT_FALSE(IsIconic(mainWindow));
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        EXPECT_TRUE(IsWindowVisible(resultsWindow));
        EXPECT_FALSE(IsIconic(resultsWindow));
        EXPECT_TRUE(IsWindowEnabled(resultsWindow));
        EXPECT_EQ(GetFocus(), GetDlgItem(resultsWindow, IDC_RESULTS_LIST));
        EXPECT_TRUE(driver::ScreenShows("Words Checked:")) << driver::Screen();
    }, "the results window back, modal");
    LetSearchEnd();
    RunProgram();
}

// A search that ends while both windows are icons: the main window's icon shows the whole
// "Done Found: N", and restoring either window brings both back, the results window modal over
// the main window.
class RestoreAfterTheEndTest : public ProgramRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoreAfterTheEndTest, RestoringEitherWindowRestoresBothInTheirModalOrder) {
    const bool restoreResults = GetParam();
    std::vector<std::string> words;
    // 26 * 26 = 676 two-letter words, and "*" matches them all, hence the "Done Found: 676"
    // expected on the icon.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);

    EmptyField(0);
    headless::Type("*\r");
    // searchRunning is tested as well, so that the minimise is posted during the search and the
    // end comes while both windows are icons.
    headless::WaitUntil([] { return resultsWindow != 0 && searchRunning == 1 && wordsChecked >= 200; },
                        "the first yield");
    headless::Do([] { PostMessage(resultsWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0); }, "minimise the results window");
    headless::WaitUntil([] { return resultsWindow != 0 && driver::TextOf(resultsWindow) == "Searching Completed"; },
                        "the search ends");
    Check([] {
        EXPECT_TRUE(IsIconic(mainWindow));
        EXPECT_TRUE(driver::ScreenRows().back().find("Done Found: 676") != std::string::npos)
            << driver::ScreenRows().back();
    }, "the whole caption on the icon");
    // The parameter picks the window that gets the restore; the expectations after it are the same
    // for both.
    headless::Do([restoreResults] { PostMessage(restoreResults ? resultsWindow : mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0); },
                 "restore");
    headless::Wait(300);
    Check([] {
        EXPECT_FALSE(IsIconic(mainWindow));
        EXPECT_TRUE(IsWindowVisible(mainWindow));
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        EXPECT_FALSE(IsIconic(resultsWindow));
        EXPECT_TRUE(IsWindowVisible(resultsWindow));
        EXPECT_EQ(GetActiveWindow(), resultsWindow);
        EXPECT_EQ(GetFocus(), GetDlgItem(resultsWindow, IDC_RESULTS_LIST));
    }, "both back, the results window modal");
    headless::Key(VK_ESCAPE);
    // The main window must be enabled again before RunProgram's own Escape, which would otherwise
    // arrive while the results window is still modal.
    headless::WaitUntil([] { return resultsWindow == 0 && IsWindowEnabled(mainWindow) != 0; }, "closed");
    RunProgram();
}

INSTANTIATE_TEST_SUITE_P(Either, RestoreAfterTheEndTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& c) { return c.param ? "Results" : "Main"; });

}  // namespace
