// SearchYield through the program's host and the message queue of the headless backend: the
// progress messages, the throttle, the pause handshake, and stopping.
#include <gtest/gtest.h>

#include <functional>

#include "engine/compressed_dictionary_reader.h"
#include "engine_harness.h"
#include "platform/backends/headless.h"
#include "platform/user/dialogs.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/program_search_host.h"

using namespace enginetest;

namespace {

constexpr WPARAM PauseCommand = 224;
constexpr WPARAM ResumeCommand = 225;

struct ProgressRecord {
    int64_t checked;
    uint32_t perYield;
    uint8_t pause;
};
std::vector<ProgressRecord> progress;
std::function<void()> onProgress;

// Stands in for the results window: counts the progress messages and takes Pause, Resume and
// Exit the way that window does.
LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (wParam) {
        case PROGRESS_COMMAND:
            progress.push_back({wordsChecked, wordsPerYield, pauseState});
            if (onProgress) onProgress();
            return 0;
        case PauseCommand:
            pauseState = 1;
            return 0;
        case ResumeCommand:
            pauseState = 0;
            return 0;
        case IDCANCEL:
            abortFlag = 1;
            return 0;
        default:
            break;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SearchYieldTest : public testing::Test {
protected:
    void SetUp() override {
        static const bool started = PlatformInit(Backend::Headless);
        ASSERT_TRUE(started);
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = ProgressProc;
            wc.lpszClassName = "EngineTestProgress";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        window = CreateWindow("EngineTestProgress", "Searching", WS_OVERLAPPEDWINDOW, 0, 0, 40, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window, 0);
        headless::Clear();
        progress.clear();
        onProgress = nullptr;
        ResetSearchState();
        // Every two-letter word and a few hundred three-letter ones: 1000 words.
        std::vector<std::string> words;
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
        for (int i = 0; static_cast<int>(words.size()) < 1000; ++i)
            words.push_back(std::string{static_cast<char>('a' + i / 26 % 26), static_cast<char>('a' + i % 26), 'x'});
        path = dir.file("yield.vcb");
        CompileDictionary(path, words);
    }
    void TearDown() override {
        onProgress = nullptr;
        DestroyWindow(window);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        }
        progressWindow = 0;
    }

    // Runs "*" over the dictionary with the window as progressWindow; the clock moves `msPerWord`
    // between two candidates.
    ReaderRun Search(DWORD msPerWord = 0) {
        progressWindow = window;
        CompressedDictionaryReader reader(path.c_str(), 5120);
        ReaderRun run;
        const LetterPool none = {};
        char out[MaxWordLength + 1];
        int code = reader.nextCandidate(out, "*", &none, 0, 0);
        while (code == CandidateFound) {
            run.words.emplace_back(out);
            if (msPerWord != 0) AdvanceVirtualClock(msPerWord);
            code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
        }
        run.code = code;
        run.checked = wordsChecked;
        return run;
    }

    TempDir dir;
    std::string path;
    HWND window = 0;
};

}  // namespace

TEST_F(SearchYieldTest, FirstYieldAfter200WordsSetsTheMeasuredRate) {
    // One millisecond a word: 200 words in 199 ms is about 1005 words a second, so about a
    // hundred words a yield.
    const ReaderRun run = Search(1);
    EXPECT_EQ(run.code, CandidateNoMore);
    EXPECT_EQ(run.words.size(), 1000u);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[0].checked, 200);
    EXPECT_EQ(progress[0].perYield, 100u);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_EQ(progress[i].checked, 200 + 100 * static_cast<int32_t>(i));
    EXPECT_EQ(progress.size(), 9u);  // 200, 300, ... 1000
}

TEST_F(SearchYieldTest, RecomputesEveryTenthYieldAndTwiceAsOftenWhenMinimised) {
    // No time passes: the elapsed time counts as 10 ms.
    ReaderRun run = Search(0);
    ASSERT_GE(progress.size(), 1u);
    EXPECT_EQ(progress[0].perYield, 2000u);  // 200 words in 10 ms
    EXPECT_EQ(progress.size(), 1u);

    progress.clear();
    ResetSearchState();
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    run = Search(1);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[0].perYield, 51u);  // 100 / 2 + 1
    EXPECT_EQ(progress[1].checked, 204);  // the next multiple of 51
    ShowWindow(window, SW_RESTORE);
}

TEST_F(SearchYieldTest, PauseParksTheSearchUntilResume) {
    // The Pause command arrives with the first progress message.
    onProgress = [this] {
        if (progress.size() == 1) PostMessage(window, WM_COMMAND, PauseCommand, 0);
    };
    int64_t checkedWhilePaused = -1;
    uint8_t stateWhilePaused = 0;
    headless::Do([&] {
        checkedWhilePaused = wordsChecked;
        stateWhilePaused = pauseState;
        PostMessage(window, WM_COMMAND, ResumeCommand, 0);
    }, "resume");
    const ReaderRun run = Search(0);
    EXPECT_EQ(stateWhilePaused, 2);
    EXPECT_EQ(checkedWhilePaused, 200);  // parked in the first yield: not one word more read
    EXPECT_EQ(run.code, CandidateNoMore);
    EXPECT_EQ(run.words.size(), 1000u);
    EXPECT_EQ(pauseState, 0);
    EXPECT_EQ(headless::StepsLeft(), 0u);
}

TEST_F(SearchYieldTest, ExitDuringThePauseStopsTheSearch) {
    onProgress = [this] {
        if (progress.size() == 1) PostMessage(window, WM_COMMAND, PauseCommand, 0);
    };
    headless::Do([this] { PostMessage(window, WM_COMMAND, IDCANCEL, 0); }, "exit");
    const ReaderRun run = Search(0);
    EXPECT_EQ(run.code, CandidateStopped);
    EXPECT_EQ(run.checked, 200);
    EXPECT_EQ(run.words.size(), 199u);  // the 200th word was read, never handed out
}

TEST_F(SearchYieldTest, StopTakesEffectAtTheYieldThatDispatchesIt) {
    onProgress = [this] {
        if (progress.size() == 3) PostMessage(window, WM_COMMAND, IDCANCEL, 0);
    };
    const ReaderRun run = Search(1);
    EXPECT_EQ(run.code, CandidateStopped);
    EXPECT_EQ(run.checked, 400);  // yields at 200, 300, 400: the third one stops
    EXPECT_EQ(progress.size(), 3u);
}

TEST_F(SearchYieldTest, StopWithoutAProgressWindow) {
    // kestrum-cli has no window: a stop flag raised from outside is still seen at the yield.
    CompressedDictionaryReader reader(path.c_str(), 5120);
    abortFlag = 1;
    const ReaderRun run = Collect(reader, "*");
    EXPECT_EQ(run.code, CandidateStopped);
    EXPECT_EQ(run.checked, 200);
    EXPECT_TRUE(progress.empty());
}

TEST_F(SearchYieldTest, QuitDuringASearchStopsItAndStaysQueued) {
    PostQuitMessage(7);
    const ReaderRun run = Search(0);
    EXPECT_EQ(run.code, CandidateStopped);
    EXPECT_EQ(abortFlag, 1);
    MSG msg;
    bool sawQuit = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) sawQuit = msg.wParam == 7;
    EXPECT_TRUE(sawQuit);
}

TEST_F(SearchYieldTest, YieldsAtEveryMultipleWhateverReadersDrawInBetween) {
    // Readers of one search take turns, one candidate each, while the words between two yields
    // change now and then (the progress message keeps them as set): every yield falls exactly
    // where wordsChecked reaches a multiple of the words a yield in force, and none is missed.
    progressWindow = window;
    CompressedDictionaryReader all(path.c_str(), 5120);
    CompressedDictionaryReader alsoAll(path.c_str(), 2048);
    CompressedDictionaryReader someEnds(path.c_str(), 5120);
    CompressedDictionaryReader starsTwice(path.c_str(), 5120);
    CompressedDictionaryReader* readers[] = {&all, &alsoAll, &someEnds, &starsTwice};
    const char* patterns[] = {"*", "*", "?*x", "*a*"};
    uint32_t every = 7;
    onProgress = [&every] { wordsPerYield = every; };
    wordsPerYield = every;
    std::vector<int64_t> want;
    const LetterPool none = {};
    char out[MaxWordLength + 1];
    bool drawing[4] = {true, true, true, true};
    bool started[4] = {};
    for (int step = 0; drawing[0] || drawing[1] || drawing[2] || drawing[3]; ++step) {
        const int r = step % 4;
        if (!drawing[r]) continue;
        if (step % 50 == 0) wordsPerYield = every = every == 7 ? 5 : 7;
        const int64_t before = wordsChecked;
        const int code = started[r] ? readers[r]->nextCandidate(out, nullptr, nullptr, 0, 0)
                                    : readers[r]->nextCandidate(out, patterns[r], &none, 0, 0);
        started[r] = true;
        for (int64_t c = before + 1; c <= wordsChecked; ++c)
            if (c % every == 0) want.push_back(c);
        ASSERT_NE(code, CandidateStopped);
        drawing[r] = code == CandidateFound;
    }
    EXPECT_EQ(wordsChecked, 4 * 1000);  // each reads every word
    EXPECT_GT(want.size(), 500u);
    std::vector<int64_t> got;
    for (const ProgressRecord& p : progress) got.push_back(p.checked);
    EXPECT_EQ(got, want);
}

TEST_F(SearchYieldTest, YieldsAtEveryMultipleWhenTheCountIsMovedBetweenDraws) {
    // The count of words read set anew between two draws (a new search starting over, a
    // count from elsewhere added, even a count put back): the reader still yields exactly
    // where wordsChecked reaches a multiple, never at the multiple it was heading for before.
    progressWindow = window;
    CompressedDictionaryReader reader(path.c_str(), 5120);
    onProgress = [] { wordsPerYield = 7; };  // as the progress message keeps it
    wordsPerYield = 7;
    const LetterPool none = {};
    char out[MaxWordLength + 1];
    const int64_t movedTo[] = {0, 1, 6, 7, 8, 13, 14, 20, 2, 700, 699, 3, 0};
    std::vector<int64_t> want;
    int code = reader.nextCandidate(out, "*", &none, 0, 0);
    for (int step = 0; code == CandidateFound; ++step) {
        if (step % 9 == 0) wordsChecked = movedTo[(step / 9) % std::size(movedTo)];
        const int64_t before = wordsChecked;
        code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
        for (int64_t c = before + 1; c <= wordsChecked; ++c)
            if (c % 7 == 0) want.push_back(c);
    }
    EXPECT_EQ(code, CandidateNoMore);
    EXPECT_GT(want.size(), 100u);
    std::vector<int64_t> got;
    for (const ProgressRecord& p : progress) got.push_back(p.checked);
    // The first draw's yields came before the first move.
    ASSERT_GE(got.size(), want.size());
    got.erase(got.begin(), got.end() - static_cast<ptrdiff_t>(want.size()));
    EXPECT_EQ(got, want);
}

TEST_F(SearchYieldTest, ManyYieldsWithoutAWindowRunToTheEnd) {
    // Each yield takes one message from the queue, so a long search that yields thousands of
    // times is never taken for a program idly polling (each round yields at least once).
    for (int round = 0; round < 1500; ++round) {
        ResetSearchState();
        CompressedDictionaryReader reader(path.c_str(), 5120);
        const ReaderRun run = Collect(reader, "*");
        ASSERT_EQ(run.code, CandidateNoMore) << "round " << round;
        ASSERT_EQ(run.words.size(), 1000u) << "round " << round;
    }
}

namespace {

BOOL CancelDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == PROGRESS_COMMAND) {
        progress.push_back({wordsChecked, wordsPerYield, pauseState});
        if (progress.size() == 1) pauseState = 1;  // as if Pause had been pressed
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        abortFlag = 1;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

TEST_F(SearchYieldTest, TheProgressDialogKeepsItsKeyboardDuringAYield) {
    // Escape reaches the progress dialog as its Cancel command while the search is parked.
    ASSERT_TRUE(LoadProgramResources(0));
    HWND dialog = CreateDialog(0, "SUBSETDLG", 0, CancelDialogProc);
    ASSERT_NE(dialog, 0);
    ShowWindow(dialog, SW_SHOW);
    headless::Key(VK_ESCAPE);
    std::swap(window, dialog);
    const ReaderRun run = Search(0);
    std::swap(window, dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(run.code, CandidateStopped);
    EXPECT_EQ(run.checked, 200);
    EXPECT_EQ(headless::StepsLeft(), 0u);
}
