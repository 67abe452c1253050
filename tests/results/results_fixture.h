// Shared set-up of the results tests: a fresh temporary working directory, the headless
// backend, an instance handle with the program's own resources, and a clean
// search request and results state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/faults.h"
#include "app/main_window.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "platform/kernel/files.h"
#include "platform/backends/headless.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "results/export.h"
#include "results/results_file.h"
#include "results/results_window.h"
#include "resources/program_resources.h"
#include "results/program_search_host.h"

namespace results_test {

inline const std::string Stars = std::string(60, '*');

using fault_test::ReadAll;
using fault_test::WriteAll;

// Sets the request as the main window and validation would leave it.
inline void SetRequest(const char* find, const char* from, bool multiWord, bool useAll = false,
                       bool suppress = false, const char* include = "",
                       const char* exclude = "") {
    searchRequest = {};
    std::snprintf(searchRequest.findText, sizeof searchRequest.findText, "%s", find);
    std::snprintf(searchRequest.findPattern, sizeof searchRequest.findPattern, "%s", find);
    std::snprintf(searchRequest.fromLetters, sizeof searchRequest.fromLetters, "%s", from);
    std::snprintf(searchRequest.includeLetters, sizeof searchRequest.includeLetters, "%s",
                  include);
    std::snprintf(searchRequest.excludeLetters, sizeof searchRequest.excludeLetters, "%s",
                  exclude);
    searchRequest.multiWord = multiWord ? 1 : 0;
    searchRequest.useAllFromLetters = useAll ? 1 : 0;
    searchRequest.suppressPermutations = suppress ? 1 : 0;
}

// A plain top-level window to own message boxes and receive posted commands.
inline HWND MakeOwnerWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = appInstance;
        wc.lpszClassName = "ResultsTestOwner";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("ResultsTestOwner", "owner", WS_OVERLAPPED, 0, 0, 20, 10, 0, 0,
                        appInstance, nullptr);
}

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = PlatformInit(Backend::Headless);
        ASSERT_TRUE(initialised);
        headless::Clear();
        DosClearFaults();
        previous_ = std::filesystem::current_path();
        // A parameterised test's name has a "/" in it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrum-results-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        appInstance = 0x2A3;
        ASSERT_TRUE(LoadProgramResources(appInstance));
        CloseResultsFile();
        SetResultsFileName("");
        searchRequest = {};
        matchCount = 0;
        wordsChecked = 0;
        exportCancelled = 0;
        exportedCount = 0;
    }
    void TearDown() override {
        CloseResultsFile();
        DosClearFaults();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (auto& entry : std::filesystem::directory_iterator(dir_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs a search's life on the results file: create, one record per text (counted as the
    // driver counts them), finish. Returns FinishResultsFile's answer.
    int WriteResults(std::initializer_list<const char*> texts, int32_t checked = 0) {
        EXPECT_EQ(CreateResultsFile(), 1);
        for (const char* text : texts) {
            ++matchCount;
            EXPECT_EQ(AppendResultRecord(text), 1) << text;
        }
        wordsChecked = checked;
        return FinishResultsFile(0);
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// The results window's surroundings: a shown main window to own it, the state of the window
// and of the search as a start leaves it, and the script's failures collected (instead of
// ending the test binary) for the test to check.
class ResultsWindowSetting : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        headless::SetFailureHandler([this](const std::string& what) { failures.push_back(what); });
        mainWindow = MakeOwnerWindow();
        ASSERT_NE(mainWindow, 0);
        SetWindowText(mainWindow, MainWindowTitle);
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        ResetWindowState();
    }
    void TearDown() override {
        DestroyWindow(mainWindow);
        mainWindow = 0;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        }
        headless::SetFailureHandler(nullptr);
        ResultsTest::TearDown();
    }
    static void ResetWindowState() {
        resultsWindow = 0;
        progressWindow = 0;
        abortFlag = 0;
        pauseState = 0;
        viewMode = 0;
        subsetsBuilt = 0;
        readerBufferSize = OneWordReaderBufferSize;
    }

    std::vector<std::string> failures;
};

}  // namespace results_test
