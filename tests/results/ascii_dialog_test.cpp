// The Save as ASCII dialog as a person uses it: the file name asked for, the report written
// with "Words Saved:" counting in steps of 300, Cancel during the export, a cancelled file
// dialog, and the failures with their messages.
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "form/settings.h"
#include "platform/user/commdlg.h"
#include "platform/backends/headless_driver.h"
#include "results/ascii_dialog.h"
#include "results/save_view.h"
#include "results_fixture.h"

namespace {

using namespace results_test;
namespace fs = std::filesystem;

constexpr const char* SaveTitle = "Save Results as ASCII File";

class StringSink final : public ExportSink {
public:
    bool Write(const char* bytes, size_t count) override {
        text.append(bytes, count);
        return true;
    }
    std::string text;
};

// Every text put into "Words Saved:" while the dialog lives.
std::vector<std::string> savedCounts;
FARPROC countProc = 0;
LRESULT RecordCount(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) savedCounts.emplace_back(reinterpret_cast<const char*>(lParam));
    return CallWindowProc(countProc, hwnd, message, wParam, lParam);
}

class AsciiDialogTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetSettings();
        fs::create_directories(dir_ / "files");
        driver::ClearProblems();
        savedCounts.clear();
        owner_ = MakeOwnerWindow();
    }
    void TearDown() override {
        DestroyWindow(owner_);
        EXPECT_TRUE(driver::Problems().empty());
        ResultsTest::TearDown();
    }

    // A finished one-word search with `records` matches; answers the report the export writes.
    std::string Results(int records) {
        SetRequest("*", "", false, true);
        EXPECT_EQ(CreateResultsFile(), 1);
        for (int i = 0; i < records; ++i) {
            ++matchCount;
            EXPECT_EQ(AppendResultRecord(i % 2 ? "cat" : "dog"), 1);
        }
        EXPECT_EQ(FinishResultsFile(0), 1);
        CloseResultsFile();
        StringSink sink;
        EXPECT_EQ(ExportResultsToSink(0, sink, nullptr), ExportDone);
        exportedCount = 0;
        return sink.text;
    }

    // Steps for the Save As dialog: wait for it, note what it shows, type the name and Enter.
    void ChooseName(const std::string& name) {
        driver::WaitUntil([] { return FindWindow(nullptr, SaveTitle) != 0; }, "Save As");
        driver::Check([this] {
            HWND save = FindWindow(nullptr, SaveTitle);
            filterShown_ = SendDlgItemMessage(save, FileDialogTypeCombo, CB_GETCURSEL, 0, 0);
            // "Words Saved:" of the export dialog underneath starts at 0; its refreshes from
            // here on are recorded.
            HWND count = GetDlgItem(FindWindow(nullptr, "Save as ASCII"), IDC_WORDS_SAVED);
            countShownFirst_ = driver::TextOf(count);
            countProc = SetWindowLong(count, GWL_WNDPROC, MakeProcInstance(RecordCount, appInstance));
        });
        driver::Type(name);
        driver::Press(VK_RETURN);
    }
    // The export starts on the dialog's timer, once it is visible: the script lets time pass
    // while the dialog waits for it (and is left over when the export ends first).
    static void LetTheTimerRun() { driver::Wait(5000); }

    int Run() { return DialogBox(appInstance, "SAVE_ASCII_DLG", owner_, ASCII_DLGPROC); }

    HWND owner_ = 0;
    LRESULT filterShown_ = -1;
    std::string countShownFirst_;
};

TEST_F(AsciiDialogTest, WritesTheReportAndCountsTheLinesInStepsOfThreeHundred) {
    const std::string report = Results(650);
    ChooseName("report");
    LetTheTimerRun();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(filterShown_, 1);  // "ASCII Files (*.asc)", the second filter
    EXPECT_EQ(countShownFirst_, "0");
    EXPECT_STREQ(dialogFileName, "files/report.asc");
    EXPECT_EQ(ReadAll(dir_ / "files" / "report.asc"), report);
    // 300 and 600 were shown; the final count, 650, never was.
    EXPECT_EQ(savedCounts, (std::vector<std::string>{"300", "600"}));
    EXPECT_EQ(exportedCount, 650);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(AsciiDialogTest, CancelDuringTheExportLeavesNoFileBehind) {
    Results(2000);
    ChooseName("cut");
    driver::WaitUntil([] { return exportedCount >= 300; }, "export under way");
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(exportCancelled, 1);
    EXPECT_LT(exportedCount, 2000);
    EXPECT_FALSE(fs::exists(dir_ / "files" / "cut.asc"));
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(AsciiDialogTest, CancellingTheFileDialogWritesNothing) {
    Results(3);
    driver::WaitUntil([] { return FindWindow(nullptr, SaveTitle) != 0; }, "Save As");
    driver::Press(VK_ESCAPE);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(fs::is_empty(dir_ / "files"));
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(exportCancelled, 0);
}

TEST_F(AsciiDialogTest, AFileThatCannotBeOpenedIsReportedAndTheDialogCloses) {
    const std::string report = Results(3);
    const std::string viewedBytes = ReadAll(dir_ / resultsFileName);
    WriteAll(dir_ / "files" / "viewed.kst", viewedBytes);
    struct Case {
        const char* what;
        const char* source;
        const char* typed;
        const char* message;
        bool destinationFails = false;
    };
    const Case cases[] = {
        {"no results file", "files/gone.kst", "a", "Unable to Open Source File ."},
        {"destination cannot be created", "", "b", "Unable to Open Destination File.", true},
        // An export over the very file it reads would destroy it.
        {"destination is the viewed file", "files/viewed.kst", "viewed.kst",
         "Unable to Open Destination File."},
    };
    for (const Case& c : cases) {
        headless::Clear();
        SetResultsFileName(c.source);
        ChooseName(c.typed);
        if (c.destinationFails) {
            // Once the name is chosen: the export's second open, its destination, fails.
            driver::Check([] { DosInjectFault(DosOp::Open, 2); });
        }
        LetTheTimerRun();
        headless::Answer(IDYES);  // asked only before replacing an existing file
        headless::Answer(IDOK);
        EXPECT_EQ(Run(), 1) << c.what;
        ASSERT_FALSE(headless::Boxes().empty()) << c.what;
        const headless::BoxRecord& box = headless::Boxes().back();
        EXPECT_EQ(box.text, c.message) << c.what;
        EXPECT_EQ(box.caption, "File Error.") << c.what;
        EXPECT_EQ(box.flags, 0x10u) << c.what;
    }
    EXPECT_EQ(ReadAll(dir_ / "files" / "viewed.kst"), viewedBytes);
    EXPECT_FALSE(fs::exists(dir_ / "files" / "b.asc"));
    EXPECT_FALSE(fs::exists(dir_ / "files" / "a.asc"));
}

}  // namespace
