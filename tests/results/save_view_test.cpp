// Save, View and the file dialogs of the results: the copy byte for byte and what it never
// destroys, the Save As and Open dialogs as a person uses them, and the search form put back
// from a viewed file's header.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "form/settings.h"
#include "platform/user/commdlg.h"
#include "platform/backends/headless_driver.h"
#include "results/save_view.h"
#include "results/results_window.h"
#include "results_fixture.h"

namespace {

using namespace results_test;
namespace fs = std::filesystem;

class SaveViewTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetSettings();
        fs::create_directories(dir_ / "files");
        dialogFileName[0] = '\0';
        driver::ClearProblems();
    }
    void TearDown() override {
        EXPECT_TRUE(driver::Problems().empty());
        ResultsTest::TearDown();
    }

    // The temporary results file of a finished search with these matches.
    std::string Results(std::initializer_list<const char*> texts) {
        SetRequest("c??", "", false, true);
        EXPECT_EQ(WriteResults(texts, 1234), 1);
        CloseResultsFile();
        return ReadAll(dir_ / resultsFileName);
    }

    // Runs the copy with an OK queued for a message; answers its code and the message shown.
    int Copy(const char* destination, std::string* message) {
        headless::Clear();
        headless::Answer(IDOK);
        const int code = CopyResultsFile(0, destination);
        *message = "";
        if (!headless::Boxes().empty()) {
            EXPECT_EQ(headless::Boxes().size(), 1u);
            EXPECT_EQ(headless::Boxes()[0].caption, "Save Error");
            EXPECT_EQ(headless::Boxes()[0].flags, 0x10u);
            *message = headless::Boxes()[0].text;
        }
        return code;
    }

    // Names left in a directory by a copy that did not finish.
    static size_t Leftovers(const fs::path& dir) {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("KST", 0) == 0) ++n;
        return n;
    }
};

TEST_F(SaveViewTest, ASavedFileIsTheResultsFileByteForByte) {
    const std::string bytes = Results({"cat", "cot", "cut"});
    std::string message;
    EXPECT_EQ(Copy("files/first.kst", &message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadAll(dir_ / "files" / "first.kst"), bytes);

    // Over an existing, longer file: the whole file is replaced.
    WriteAll(dir_ / "files" / "old.kst", std::string(5000, 'x'));
    EXPECT_EQ(Copy("files\\OLD.KST", &message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadAll(dir_ / "files" / "old.kst"), bytes);
    EXPECT_FALSE(fs::exists(dir_ / "files" / "OLD.KST"));  // the existing name is kept
    EXPECT_EQ(Leftovers(dir_ / "files"), 0u);

    // A viewed saved file is copied as it is.
    SetResultsFileName("files/first.kst");
    EXPECT_EQ(Copy("again.kst", &message), 0);
    EXPECT_EQ(ReadAll(dir_ / "again.kst"), bytes);
    EXPECT_TRUE(fs::exists(dir_ / "files" / "first.kst"));
}

TEST_F(SaveViewTest, SavingTheFileBeingReadOntoItselfLeavesItUnchanged) {
    const std::string bytes = Results({"cat", "cot"});
    const std::string temporary = resultsFileName;
    WriteAll(dir_ / "files" / "viewed.kst", bytes);
    fs::create_hard_link(dir_ / "files" / "viewed.kst", dir_ / "other-name.kst");
    struct Case {
        const char* viewed;
        const char* destination;
    };
    const Case cases[] = {
        {"files/viewed.kst", "files/viewed.kst"},
        {"files/viewed.kst", "FILES\\Viewed.KST"},
        {"files/viewed.kst", "./files/../files/viewed.kst"},
        {"files/viewed.kst", "other-name.kst"},  // another name of the same file
        {"", temporary.c_str()},                  // the temporary file of a search
    };
    for (const Case& c : cases) {
        SetResultsFileName(c.viewed);
        std::string message;
        EXPECT_EQ(Copy(c.destination, &message), 0) << c.destination;
        EXPECT_EQ(message, "") << c.destination;
        EXPECT_EQ(ReadAll(dir_ / resultsFileName), bytes) << c.destination;
    }
    EXPECT_EQ(Leftovers(dir_ / "files") + Leftovers(dir_), 0u);
}

TEST_F(SaveViewTest, ACopyThatCannotBeMadeIsReportedAndDestroysNothing) {
    const std::string bytes = Results({"cat"});
    WriteAll(dir_ / "files" / "locked.kst", "kept");
    ASSERT_TRUE(DosSetReadOnly("files/locked.kst", true));
    fs::create_directories(dir_ / "files" / "folder.kst");
    ASSERT_EQ(::mkfifo((dir_ / "files" / "pipe.kst").c_str(), 0666), 0);
    const bool device = ::mknod((dir_ / "files" / "null.kst").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char* what;
        const char* source;
        const char* destination;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no source", "missing.kst", "files/a.kst", -1, "Unable to Open Source File ."},
        {"read-only destination", "", "files/locked.kst", -1, "Unable to Open Destination File."},
        {"directory", "", "files/folder.kst", -1, "Unable to Open Destination File."},
        {"no such directory", "", "nowhere/a.kst", -1, "Unable to Open Destination File."},
        {"FIFO", "", "files/pipe.kst", -1, "Unable to Open Destination File."},
        {"device", "", "files/null.kst", -1, "Unable to Open Destination File."},
    };
    for (const Case& c : cases) {
        if (!device && std::string(c.what) == "device") continue;
        SetResultsFileName(c.source);
        std::string message;
        EXPECT_EQ(Copy(c.destination, &message), c.code) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    EXPECT_EQ(ReadAll(dir_ / "files" / "locked.kst"), "kept");
    EXPECT_FALSE(fs::exists(dir_ / "files" / "a.kst"));
    EXPECT_EQ(fs::status(dir_ / "files" / "pipe.kst").type(), fs::file_type::fifo);
    if (device) {
        EXPECT_EQ(fs::status(dir_ / "files" / "null.kst").type(), fs::file_type::character);
    }
    EXPECT_EQ(Leftovers(dir_ / "files"), 0u);
}

// Saving over a link: the file it points to is replaced in its own directory, the link stays.
TEST_F(SaveViewTest, ASaveOverALinkReplacesTheFileItPointsTo) {
    const std::string bytes = Results({"cat", "dog"});
    fs::create_directories(dir_ / "archive");
    WriteAll(dir_ / "archive" / "kept.kst", "older results");
    fs::create_symlink("../archive/kept.kst", dir_ / "files" / "latest.kst");
    std::string message;
    EXPECT_EQ(Copy("files/latest.kst", &message), 0);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(fs::is_symlink(dir_ / "files" / "latest.kst"));
    EXPECT_EQ(ReadAll(dir_ / "archive" / "kept.kst"), bytes);
    EXPECT_EQ(Leftovers(dir_ / "files") + Leftovers(dir_ / "archive"), 0u);
}

// One fault at each step of a save over an existing file: the saved file is either what it was
// or the whole copy, never a part; a failure says "Copy Failed." or names the file it could not
// open; no temporary file is left.
TEST_F(SaveViewTest, AFaultAtAnyStepOfASaveNeverHalfReplacesTheFile) {
    std::string bytes;
    {
        SetRequest("*", "", false);
        EXPECT_EQ(CreateResultsFile(), 1);
        for (int i = 0; i < 3000; ++i) {
            ++matchCount;
            AppendResultRecord(i % 2 ? "abcdefghijklmn" : "zyx");
        }
        EXPECT_EQ(FinishResultsFile(0), 1);
        CloseResultsFile();
        bytes = ReadAll(dir_ / resultsFileName);
        ASSERT_GT(bytes.size(), 20000u);  // several chunks of the copy
    }
    int failures = 0;
    for (const fault_test::FaultKind& kind : fault_test::AllFaultKinds) {
        for (int nth = 1; nth <= 8; ++nth) {
            WriteAll(dir_ / "files" / "saved.kst", "the previous results");
            headless::Clear();
            headless::Answer(IDOK);
            DosInjectFault(kind.op, nth, kind.diskFull);
            const int code = CopyResultsFile(0, "files/saved.kst");
            DosClearFaults();
            const std::string where = std::string(kind.name) + " #" + std::to_string(nth);
            const std::string saved = ReadAll(dir_ / "files" / "saved.kst");
            if (headless::Boxes().empty()) {
                EXPECT_EQ(code, 0) << where;
                EXPECT_EQ(saved, bytes) << where;
            } else {
                ++failures;
                EXPECT_TRUE(saved == "the previous results" ||
                            (fault_test::MayLeaveTheNewFile(kind) && saved == bytes))
                    << where;
                EXPECT_EQ(code == -1, headless::Boxes()[0].text != "Copy Failed.") << where;
            }
            EXPECT_EQ(Leftovers(dir_ / "files"), 0u) << where;
        }
    }
    EXPECT_GT(failures, 6);
}

// Save as the results window runs it: the Save As dialog in the files directory, the name typed,
// the question before an existing file is replaced, and a cancel that saves nothing.
TEST_F(SaveViewTest, SaveAsksForTheNameAndBeforeReplacingAFile) {
    const std::string bytes = Results({"cat", "cot"});
    WriteAll(dir_ / "files" / "old.kst", "old");
    const HWND window = MakeOwnerWindow();
    static std::string shown;
    auto dialogOpen = [] { return FindWindow(nullptr, "Save Kestrum Results") != 0; };

    driver::WaitUntil(dialogOpen, "Save As");
    driver::Wait(1);
    driver::Check([] {
        HWND d = FindWindow(nullptr, "Save Kestrum Results");
        const LRESULT type = SendDlgItemMessage(d, FileDialogTypeCombo, CB_GETCURSEL, 0, 0);
        shown = std::to_string(type) + "|" + driver::TextOf(GetDlgItem(d, FileDialogDirLabel));
    });
    driver::Type("new");
    driver::Press(VK_RETURN);
    SaveResults(window);
    EXPECT_EQ(shown, "0|files");  // the first filter, in the files directory
    EXPECT_STREQ(dialogFileName, "files/new.kst");
    EXPECT_EQ(ReadAll(dir_ / "files" / "new.kst"), bytes);
    EXPECT_TRUE(headless::Boxes().empty());

    // An existing name: the question, answered No, then Yes.
    driver::WaitUntil(dialogOpen, "Save As");
    driver::Type("old");
    driver::AnswerBox(IDNO);
    driver::Press(VK_RETURN);
    driver::Check([] { EXPECT_NE(FindWindow(nullptr, "Save Kestrum Results"), 0); });
    driver::AnswerBox(IDYES);
    driver::Press(VK_RETURN);
    SaveResults(window);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_NE(headless::Boxes()[0].text.find("already exists"), std::string::npos);
    EXPECT_EQ(ReadAll(dir_ / "files" / "old.kst"), bytes);

    // Cancel: nothing is saved, nothing is said.
    headless::Clear();
    driver::WaitUntil(dialogOpen, "Save As");
    driver::Type("never");
    driver::Press(VK_ESCAPE);
    SaveResults(window);
    EXPECT_FALSE(fs::exists(dir_ / "files" / "never.kst"));
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_STREQ(dialogFileName, "");
    DestroyWindow(window);
}

TEST_F(SaveViewTest, AFailedDialogShowsItsErrorCodeInHexadecimal) {
    // A path that does not fit the 128 bytes of dialogFileName makes the dialog fail.
    const std::string deep(100, 'd');
    fs::create_directories(dir_ / "files" / deep);
    WriteAll(dir_ / "files" / deep / "results-with-a-long-name.kst", "x");
    const HWND window = MakeOwnerWindow();
    for (int open = 1; open >= 0; --open) {
        headless::Clear();
        const char* title = open ? "View Kestrum File" : "Save Kestrum Results";
        driver::WaitUntil([title] { return FindWindow(nullptr, title) != 0; }, title);
        driver::Type(deep + "/results-with-a-long-name.kst");
        driver::AnswerBox(IDYES);  // Save As asks before the existing file is replaced
        driver::AnswerBox(IDOK);
        driver::Press(VK_RETURN);
        dialogFileName[0] = '\0';
        const int chosen = open ? RunOpenDialog(window)
                                : RunSaveDialog(window, "kst", "Save Kestrum Results", 1);
        EXPECT_EQ(chosen, 0);
        ASSERT_FALSE(headless::Boxes().empty()) << title;
        const headless::BoxRecord& box = headless::Boxes().back();
        EXPECT_EQ(box.text, std::string(open ? "GetOpenFileName" : "GetSaveFileName") +
                                " returned Error #3003");
        EXPECT_EQ(box.caption, "WARNING");
        EXPECT_EQ(box.flags, 0x10u);
        EXPECT_EQ(box.owner, window);
        EXPECT_STREQ(dialogFileName, "");
    }
    DestroyWindow(window);
}

// Delete in view mode removes the viewed file only: the temporary file of the instance, which
// the results window deletes itself when it closes, is not touched.
TEST_F(SaveViewTest, DeletingAViewedFileLeavesTheTemporaryFileAlone) {
    const std::string bytes = Results({"cat"});
    const std::string temporary = resultsFileName;
    WriteAll(dir_ / "files" / "viewed.kst", bytes);
    SetResultsFileName("files/viewed.kst");
    resultsFile = DosOpen(resultsFileName, "rb");
    const HWND window = MakeOwnerWindow();
    EXPECT_EQ(DeleteResultsFile(window), 1);
    EXPECT_FALSE(fs::exists(dir_ / "files" / "viewed.kst"));
    EXPECT_EQ(ReadAll(dir_ / temporary), bytes);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, IDCANCEL);  // the results window closes
    EXPECT_TRUE(headless::Boxes().empty());
    DestroyWindow(window);
}

// View: the main window's form and the results window's counters and buttons from the header.
class RestoreFieldsTest : public SaveViewTest {
protected:
    static BOOL ResultsProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
    void SetUp() override {
        SaveViewTest::SetUp();
        main_ = CreateDialog(appInstance, "KESTWIN", 0, MAINDIALOG);
        ASSERT_NE(main_, 0);
        results_ = CreateDialog(appInstance, "OUTPUT_DLG", main_, ResultsProc);
        ASSERT_NE(results_, 0);
    }
    void TearDown() override {
        DestroyWindow(results_);
        DestroyWindow(main_);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        }  // the main window's end posts the quit of the program
        mainWindow = 0;
        SaveViewTest::TearDown();
    }
    std::string Text(HWND window, int id) { return driver::TextOf(GetDlgItem(window, id)); }
    bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; }

    HWND main_ = 0;
    HWND results_ = 0;
};

TEST_F(RestoreFieldsTest, ViewingAFilePutsItsSearchBack) {
    SetRequest("a cost", "tocsaxyz", true, false, true);
    ASSERT_EQ(WriteResults({"a cost", "a cots"}, 98765), 1);
    CloseResultsFile();
    WriteAll(dir_ / "files" / "two.kst", ReadAll(dir_ / resultsFileName));
    SetResultsFileName("files/two.kst");

    EXPECT_EQ(RestoreSearchFields(results_), 1);
    headless::Pump();
    EXPECT_EQ(Text(results_, 401), "98765");
    EXPECT_EQ(Text(results_, 402), "2");
    EXPECT_EQ(Text(main_, IDC_FIND), "a cost");
    EXPECT_EQ(Text(main_, IDC_FROM), "tocsaxyz");
    EXPECT_EQ(IsDlgButtonChecked(main_, IDC_SUPPRESS_PERMUTATIONS), 1u);
    EXPECT_EQ(IsDlgButtonChecked(main_, IDC_USE_ALL_FROM), 0u);
    EXPECT_TRUE(Enabled(results_, 222));
    EXPECT_TRUE(Enabled(results_, 223));
    // Two FIND words: the main window has disabled INCLUDE and EXCLUDE from the FIND it read.
    EXPECT_FALSE(Enabled(main_, IDC_INCLUDE));
    EXPECT_FALSE(Enabled(main_, IDC_EXCLUDE));
    EXPECT_TRUE(Enabled(main_, IDC_SUPPRESS_PERMUTATIONS));
    EXPECT_STREQ(searchRequest.findText, "a cost");
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(RestoreFieldsTest, AFileWithoutMatchesEnablesDeleteButNotSave) {
    SetRequest("q?", "", false, true, false, "ab", "xy");
    ASSERT_EQ(WriteResults({}, 7), 1);
    CloseResultsFile();
    EXPECT_EQ(RestoreSearchFields(results_), 1);
    headless::Pump();
    EXPECT_EQ(Text(results_, 402), "0");
    EXPECT_FALSE(Enabled(results_, 222));
    EXPECT_TRUE(Enabled(results_, 223));
    EXPECT_EQ(Text(main_, IDC_INCLUDE), "ab");
    EXPECT_EQ(Text(main_, IDC_EXCLUDE), "xy");
    EXPECT_EQ(IsDlgButtonChecked(main_, IDC_USE_ALL_FROM), 1u);
    EXPECT_TRUE(Enabled(main_, IDC_INCLUDE));
}

TEST_F(RestoreFieldsTest, AFileThatIsNotResultsOrCannotBeOpenedRestoresNothing) {
    WriteAll(dir_ / "notes.kst", std::string(200, 'n'));
    SetResultsFileName("notes.kst");
    EXPECT_EQ(RestoreSearchFields(results_), 0);
    EXPECT_TRUE(headless::Boxes().empty());  // the list has said so
    EXPECT_EQ(Text(main_, IDC_FIND), "*");
    EXPECT_FALSE(Enabled(results_, 223));

    // A FIFO under a results file's name is refused at once: no writer is waited for.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.kst").c_str(), 0666), 0);
    for (const char* name : {"gone.kst", "pipe.kst"}) {
        SetResultsFileName(name);
        headless::Clear();
        headless::Answer(IDOK);
        EXPECT_EQ(RestoreSearchFields(results_), 0) << name;
        ASSERT_EQ(headless::Boxes().size(), 1u) << name;
        EXPECT_EQ(headless::Boxes()[0].text, "Unable to Open Output File.") << name;
        EXPECT_EQ(headless::Boxes()[0].caption, "File Error.") << name;
        EXPECT_EQ(headless::Boxes()[0].owner, main_) << name;
    }
}

}  // namespace
