// The subset step and its dialog "Analysing Dictionaries": which searches need subsets, the
// counters while the build runs, Cancel, reuse of an unchanged FROM, and the read-only subset
// file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/subset_dialog.h"
#include "engine/dictionary_compiler.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/backends/headless_driver.h"
#include "program_fixture.h"
#include "results/program_search_host.h"

namespace {

// Two-letter words over the whole alphabet and some three-letter ones: enough for the build to
// yield (and so to show its counters and see Cancel) several times.
std::vector<std::string> ManyWords(char last) {
    std::vector<std::string> words;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b, last});
    return words;
}

class SubsetDialogTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The layer forgets its classes when it shuts down at the end of each test.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SubsetTestMain";
        RegisterClass(&wc);
        mainWindow = CreateWindow("SubsetTestMain", "Kestrum for Windows", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 60,
                                  20, 0, 0, appInstance, nullptr);
        ASSERT_NE(mainWindow, 0);
        lastSubsetFrom[0] = '\0';
        progressWindow = 0;
    }
    void TearDown() override {
        DestroyWindow(mainWindow);
        mainWindow = 0;
        lastSubsetFrom[0] = '\0';
        ProgramTest::TearDown();
    }

    void Dictionary(const std::string& name, std::vector<std::string> words) {
        SortDictionaryWords(words);
        ASSERT_EQ(WriteDictionaryFile(name.c_str(), words), CompileOk);
    }
    void TwoDictionaries() {
        Dictionary("one.vcb", ManyWords('s'));
        Dictionary("two.vcb", ManyWords('t'));
        ASSERT_EQ(BuildCatalogue(), 2);
    }
    static void Request(const char* find, const char* from, uint16_t multiWord) {
        searchRequest = SearchRequest{};
        std::snprintf(searchRequest.findPattern, sizeof searchRequest.findPattern, "%s", find);
        std::snprintf(searchRequest.findText, sizeof searchRequest.findText, "%s", find);
        std::snprintf(searchRequest.fromLetters, sizeof searchRequest.fromLetters, "%s", from);
        searchRequest.multiWord = multiWord;
    }

    // Runs the step with the steps the test added, then one that never comes due, so that time
    // passes for the dialog's timer. Answers what the step answered; `stepsLeft` is what the
    // script still held when the dialog had closed.
    int Run() {
        headless::WaitUntil([] { return false; }, "the dialog closes by itself");
        const int answer = RunSubsetStep();
        stepsLeft = headless::StepsLeft();
        boxes = headless::Boxes();
        headless::Clear();
        return answer;
    }

    static std::string Subset(int n) { return SubsetFileName(n); }
    static std::string Shown(int id) {
        HWND dialog = driver::WindowCaptioned("Analysing Dictionaries");
        char text[32] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    size_t stepsLeft = 0;
    std::vector<headless::BoxRecord> boxes;
};

TEST_F(SubsetDialogTest, OnlyAMultiWordSearchWithFromLettersOpensTheDialog) {
    TwoDictionaries();
    struct Case {
        const char* find;
        const char* from;
        uint16_t multiWord;
        uint16_t bufferSize;
        const char* fromAfter;
    } cases[] = {
        {"c?t", "CaT", 0, 5120, "CaT"},  // one word: upper case stays unlimited
        {"c?t", "", 0, 5120, ""},
        {"? ???", "", 1, 2048, ""},      // multi-word without FROM: no subsets
    };
    for (const Case& c : cases) {
        Request(c.find, c.from, c.multiWord);
        subsetsBuilt = 1;
        EXPECT_EQ(RunSubsetStep(), 1) << c.find;
        EXPECT_EQ(subsetsBuilt, 0) << c.find;
        EXPECT_EQ(readerBufferSize, c.bufferSize) << c.find;
        EXPECT_STREQ(searchRequest.fromLetters, c.fromAfter) << c.find;
        EXPECT_FALSE(Exists(Subset(1))) << c.find;
    }
    EXPECT_EQ(headless::Boxes().size(), 0u);
    EXPECT_EQ(failures(), std::vector<std::string>{});
}

TEST_F(SubsetDialogTest, BuildsOneSubsetPerDictionaryWhileShowingItsCounters) {
    TwoDictionaries();
    Request("? ???", "CATdogs", 1);
    std::string caption, checked, found;
    HWND owner = 0;
    bool mainDisabled = false;
    // Once the build has yielded and found words, the dialog shows the counters it was given.
    headless::WaitUntil([] { return matchCount > 0 && wordsChecked > 0; }, "the build has found words");
    headless::Do([&] {
        HWND dialog = driver::WindowCaptioned("Analysing Dictionaries");
        owner = GetWindow(dialog, GW_OWNER);
        mainDisabled = !IsWindowEnabled(mainWindow);
        caption = driver::ScreenShows("Please Wait...") ? "shown" : "";
        checked = Shown(IDC_SUBSET_WORDS_CHECKED);
        found = Shown(IDC_SUBSET_MATCHES_FOUND);
        EXPECT_EQ(progressWindow, dialog);
    }, "look at the dialog");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(stepsLeft, 1u);  // closed by itself, without the last step
    EXPECT_EQ(owner, mainWindow);
    EXPECT_TRUE(mainDisabled);
    EXPECT_EQ(caption, "shown");
    EXPECT_NE(checked, "0");
    EXPECT_NE(found, "0");
    EXPECT_EQ(subsetsBuilt, 1);
    EXPECT_EQ(readerBufferSize, 2048);
    EXPECT_STREQ(searchRequest.fromLetters, "catdogs");
    EXPECT_STREQ(lastSubsetFrom, "catdogs");
    EXPECT_EQ(progressWindow, 0);  // put back
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(appInstance));
    EXPECT_EQ(Subset(1), std::string(hex) + "1.{}");
    EXPECT_TRUE(Exists(Subset(1)));
    EXPECT_TRUE(Exists(Subset(2)));
    EXPECT_FALSE(Exists(Subset(3)));
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    EXPECT_EQ(failures(), std::vector<std::string>{});
}

TEST_F(SubsetDialogTest, UnchangedFromLettersReuseTheSubsetsAtOnce) {
    TwoDictionaries();
    Request("? ???", "catdogs", 1);
    ASSERT_EQ(Run(), 1);
    const std::string first = ReadFile(Subset(1));
    // Marked, so that a rebuild would show.
    WriteFile(Subset(1), first + "x");

    Request("?? ??", "catdogs", 1);
    bool shown = false;
    headless::Do([&] { shown = driver::ScreenShows("Analysing Dictionaries"); }, "look");
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(stepsLeft, 1u);
    EXPECT_EQ(subsetsBuilt, 1);
    EXPECT_EQ(wordsChecked, 0);
    EXPECT_EQ(ReadFile(Subset(1)), first + "x");
    EXPECT_EQ(failures(), std::vector<std::string>{});
}

TEST_F(SubsetDialogTest, CancelStopsTheBuildAndTheNextSearchBuildsAgain) {
    TwoDictionaries();
    Request("? ???", "catdogs", 1);
    headless::WaitUntil([] { return wordsChecked > 0; }, "the build runs");
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(subsetCancelled, 1);
    EXPECT_EQ(subsetsBuilt, 0);
    EXPECT_STREQ(lastSubsetFrom, "");
    EXPECT_FALSE(Exists(Subset(2)));  // stopped in the first dictionary

    Request("? ???", "catdogs", 1);
    EXPECT_EQ(Run(), 1);
    EXPECT_GT(wordsChecked, 0);
    EXPECT_STREQ(lastSubsetFrom, "catdogs");
    EXPECT_TRUE(Exists(Subset(2)));
    EXPECT_EQ(failures(), std::vector<std::string>{});
}

TEST_F(SubsetDialogTest, CancelBeforeTheBuildBeginsBuildsNothing) {
    TwoDictionaries();
    Request("? ???", "catdogs", 1);
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(wordsChecked, 0);
    EXPECT_FALSE(Exists(Subset(1)));
    EXPECT_EQ(subsetsBuilt, 0);
}

TEST_F(SubsetDialogTest, AReadOnlySubsetFileStopsTheSearchWithItsMessage) {
    TwoDictionaries();
    WriteFile(Subset(1), "old");
    ASSERT_EQ(chmod(Subset(1).c_str(), 0444), 0);
    Request("? ???", "catdogs", 1);
    headless::Answer(IDOK);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Unable to create file for Dictionary Subset\n\nPlease check that files of type '.{}' have not\n"
              "been set to 'READ ONLY'");
    EXPECT_EQ(boxes[0].flags & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_EQ(failures(), std::vector<std::string>{});
    EXPECT_EQ(subsetsBuilt, 0);
    EXPECT_EQ(ReadFile(Subset(1)), "old");
    EXPECT_STREQ(lastSubsetFrom, "");
}

}  // namespace
