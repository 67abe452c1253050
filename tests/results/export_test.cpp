/*
 * Checks the text export of a results file: what the report looks like, when the export hands
 * control to its caller, and what remains after a cancel or a failure. The tests fill a results
 * file through the fixture, then export it either to disk or to a sink in memory and compare the
 * text. Requests, counts, the cancel flag and the source file's name are program globals, so each
 * test must set its request before writing records and choose any other source before exporting. A
 * hook passed to the export stands for the dialog: one hook records its calls, one cancels, and
 * the last test uses the real message pump with a fake dialog window.
 */
#include <cstring>
#include <vector>

#include "platform/windows.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

// The report as the export writes it, with "\n" for each CR LF.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The CR goes in before the LF, so "act\n" becomes "act\r\n". Text that already holds CR
        // LF would gain a second CR, so callers pass plain "\n" only.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// `fields` must end without a line break and `options` must begin with one, because nothing is put
// between them. With no option selected, `options` is just "\n", which ends the Exclude Field
// line.
std::string ReportHead(const std::string& fields, const std::string& options, long checked,
                       long found) {
    char counters[128];
    // Counts are right-aligned in nine columns: 123 is printed as six blanks and the digits, after
    // the blank that follows the colon.
    std::snprintf(counters, sizeof counters, "Words Checked: %9ld\nWords Found: %9ld\n\n",
                  checked, found);
    return Stars + "\n\n" + "Results from Kestrum Search\n\n" + fields + options + counters +
           Stars + "\n\n";
}

class StringSink final : public ExportSink {
public:
    // Accepts everything, so exports through this sink meet no write error; failing writes are
    // tested on real files with injected faults.
    bool Write(const char* bytes, size_t count) override {
        text.append(bytes, count);
        return true;
    }
    std::string text;
};

// These two vectors outlive a test, so a test that uses them clears them before its export.
std::vector<HWND> hookCalls;
std::vector<int32_t> countsAtHook;
// Leaves exportCancelled alone, so the export carries on after each call.
void RecordHook(HWND dialog) {
    hookCalls.push_back(dialog);
    countsAtHook.push_back(exportedCount);
}
// Only raises the flag; the export itself has to notice it once the hook returns.
void CancelHook(HWND) {
    exportCancelled = 1;
}

}  // namespace

TEST_F(ResultsTest, ExportWritesTheReportAndOneTrimmedLinePerRecord) {
    SetRequest("c?t", "tacox", false, true, false);
    // The records are stored with a trailing blank, which the expected lines below no longer have.
    ASSERT_EQ(WriteResults({"act ", "cat ", "cot "}, 123), 1);
    CloseResultsFile();

    ASSERT_EQ(ExportResultsToFile(0, "out.asc", nullptr), ExportDone);
    const std::string expected =
        Crlf(ReportHead("Find Field: c?t\nFrom Field: tacox\nInclude Field: \nExclude Field: ",
                        "\nUse All Source Selected\n", 123, 3) +
             "act\ncat\ncot\n");
    EXPECT_EQ(ReadAll(dir_ / "out.asc"), expected);
    EXPECT_EQ(exportedCount, 3);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(ResultsTest, ExportShowsTheOptionsBetweenExcludeAndTheCounters) {
    struct Case {
        bool useAll, suppress;
        std::string between;  // from the end of "Exclude Field: e" to "Words Checked:"
    };
    const Case cases[] = {
        {false, false, "\n"},
        {true, false, "\nUse All Source Selected\n"},
        {false, true, "\nSuppress Permutations Selected\n"},
        {true, true, "\nUse All Source Selected\n\nSuppress Permutations Selected\n"},
    };
    for (const Case& c : cases) {
        // The one-letter include and exclude values show that each lands on its own line, and "e"
        // marks where the options begin.
        SetRequest("c?t", "tacox", false, c.useAll, c.suppress, "i", "e");
        ASSERT_EQ(WriteResults({"cat "}, 5), 1);
        StringSink sink;
        ASSERT_EQ(ExportResultsToSink(0, sink, nullptr), ExportDone);
        const std::string expected = Crlf(
            ReportHead("Find Field: c?t\nFrom Field: tacox\nInclude Field: i\nExclude Field: e",
                       c.between, 5, 1) +
            "cat\n");
        EXPECT_EQ(sink.text, expected) << c.useAll << c.suppress;
    }
}

TEST_F(ResultsTest, ExportTrimsMultiWordRecordsAndSkipsAPartialOne) {
    SetRequest("1  4", "acost", true);  // the report shows FIND as typed, not the pattern
    std::strcpy(searchRequest.findPattern, "? ????");
    ASSERT_EQ(WriteResults({"a cost ", "a scot "}, 10), 1);
    CloseResultsFile();
    std::string bytes = ReadAll(dir_ / "2A3.tmp");
    // Four more bytes are too few for a record such as "a cost ", so the reader must drop them
    // instead of exporting a third line.
    WriteAll(dir_ / "2A3.tmp", bytes + "a co");

    StringSink sink;
    ASSERT_EQ(ExportResultsToSink(0, sink, nullptr), ExportDone);
    const std::string tail = Crlf(Stars + "\n\na cost\na scot\n");
    // Without this check a short report would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(sink.text.size(), tail.size());
    // The tail runs from the last row of stars to the end of the report, so an extra line before,
    // between or after the two records would fail here.
    EXPECT_EQ(sink.text.substr(sink.text.size() - tail.size()), tail);
    EXPECT_NE(sink.text.find(Crlf("Find Field: 1  4\n")), std::string::npos);
}

TEST_F(ResultsTest, ExportHandsControlToTheDialogEveryThreeHundredLines) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // 650 lines pass two multiples of 300, and the last 50 must not cause a third call of the
    // hook.
    for (int i = 0; i < 650; ++i) {
        ++matchCount;
        ASSERT_EQ(AppendResultRecord("cat "), 1);
    }
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();

    hookCalls.clear();
    countsAtHook.clear();
    ASSERT_EQ(ExportResultsToFile(0x42, "all.asc", RecordHook), ExportDone);
    // The export passes the handle through to the hook unchanged, so a made-up value will do here.
    EXPECT_EQ(hookCalls, (std::vector<HWND>{0x42, 0x42}));
    EXPECT_EQ(countsAtHook, (std::vector<int32_t>{300, 600}));
    EXPECT_EQ(exportedCount, 650);
}

TEST_F(ResultsTest, ACancelledExportLeavesNoFileBehind) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    // More than 300 records are needed, or the hook would not be reached and nothing would be
    // cancelled.
    for (int i = 0; i < 400; ++i) {
        ++matchCount;
        ASSERT_EQ(AppendResultRecord("cat "), 1);
    }
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();

    // A cancel also ends with ExportDone, so a caller cannot tell it from a full export by the
    // result; only the flag and the missing file show it.
    EXPECT_EQ(ExportResultsToFile(0, "cancel.asc", CancelHook), ExportDone);
    EXPECT_EQ(exportedCount, 300);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancel.asc"));
}

TEST_F(ResultsTest, ExportOfAViewedFileReadsThatFile) {
    SetRequest("d?g", "", false);
    ASSERT_EQ(WriteResults({"dig ", "dog "}), 1);
    CloseResultsFile();
    // Moving the first file away frees its name for the second search, which leaves two results
    // files with different requests.
    std::filesystem::rename(dir_ / "2A3.tmp", dir_ / "Saved.kst");
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat "}), 1);
    CloseResultsFile();

    // The name differs from the file on disk in case, so the lookup must ignore case. The report
    // must then take its fields from that file's header, as the current request is still "c?t".
    SetResultsFileName("saved.kst");
    StringSink sink;
    ASSERT_EQ(ExportResultsToSink(0, sink, nullptr), ExportDone);
    EXPECT_NE(sink.text.find("Find Field: d?g\r\n"), std::string::npos);
    EXPECT_NE(sink.text.find("dig\r\ndog\r\n"), std::string::npos);
    EXPECT_EQ(sink.text.find("cat"), std::string::npos);
}

TEST_F(ResultsTest, ExportFailuresAreShownAndWriteNothing) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat "}), 1);
    CloseResultsFile();
    // A plain word list opens without trouble but has no results header, so it reaches the second
    // message and not the first.
    WriteAll(dir_ / "words.usr", "cat\r\ndog\r\n");

    struct Case {
        const char* source;
        const char* destination;
        const char* text;
        const char* leftBehind;  // a file that must not exist afterwards, or null
    };
    // The last row names the source itself in another case: opening it for writing would destroy
    // the results, so the export must refuse. That file has to survive, hence the null.
    const Case cases[] = {
        {"missing.kst", "a.asc", "Unable to Open Source File .", "a.asc"},
        {"words.usr", "b.asc", "The File you are trying to Open is not a Kestrum File.", "b.asc"},
        {"2A3.tmp", "nodir/c.asc", "Unable to Open Destination File.", nullptr},
        {"2A3.tmp", "2a3.TMP", "Unable to Open Destination File.", nullptr},
    };
    const HWND dialog = MakeOwnerWindow();
    ASSERT_NE(dialog, 0);
    for (const Case& c : cases) {
        // Drops the boxes of the previous case, so that the count below belongs to this one; the
        // answer has to be queued before the export shows its box.
        headless::Clear();
        headless::Answer(IDOK);
        SetResultsFileName(c.source);
        EXPECT_EQ(ExportResultsToFile(dialog, c.destination, nullptr), ExportFailed) << c.text;
        ASSERT_EQ(headless::Boxes().size(), 1u) << c.text;
        EXPECT_EQ(headless::Boxes()[0].text, c.text);
        EXPECT_EQ(headless::Boxes()[0].caption, "File Error.");
        EXPECT_EQ(headless::Boxes()[0].flags, 0x10);
        EXPECT_EQ(headless::Boxes()[0].owner, dialog);
        EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").size(), 127u + 5);  // the source is intact
        if (c.leftBehind) {
            EXPECT_FALSE(std::filesystem::exists(dir_ / c.leftBehind));
        }
    }
}

TEST_F(ResultsTest, AnExportThatCannotBeWrittenIsReportedAndRemoved) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat ", "cot "}), 1);
    CloseResultsFile();
    // The faults are set after CloseResultsFile, whose own close would otherwise be counted as the
    // first.
    DosInjectFault(DosOp::Write, 1, true);
    DosInjectFault(DosOp::Close, 2);  // 1 closes the source, 2 the export
    headless::Answer(IDOK);
    EXPECT_EQ(ExportResultsToFile(0, "full.asc", nullptr), ExportFailed);
    // One box is expected although both a write and the close are made to fail.
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Copy Failed.");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "full.asc"));
}

namespace {

// A stand-in for the Save as ASCII dialog: Cancel (command 2) sets the export's flag, and the
// "Words Saved:" refreshes (command 300) are recorded with the count they would show.
std::vector<int32_t> progressShown;
LRESULT FakeExportDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        exportCancelled = 1;
        return 0;
    }
    if (message == WM_COMMAND && wParam == EXPORT_PROGRESS_COMMAND) {
        // Reads the count when the message is delivered, not when it was posted, so a refresh
        // handled late would record a higher number.
        progressShown.push_back(exportedCount);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeFakeExportDialog() {
    // A window class can be registered only once under a name; the flag stays false after a failed
    // attempt, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = FakeExportDialog;
        wc.hInstance = appInstance;
        wc.lpszClassName = "FakeExportDialog";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("FakeExportDialog", "Save as ASCII", WS_OVERLAPPED, 0, 0, 30, 10, 0, 0,
                        appInstance, nullptr);
}

}  // namespace

TEST_F(ResultsTest, ThePumpDeliversCancelAndTheProgressRefresh) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    for (int i = 0; i < 1000; ++i) {
        ++matchCount;
        ASSERT_EQ(AppendResultRecord("cat "), 1);
    }
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();
    const HWND dialog = MakeFakeExportDialog();
    ASSERT_NE(dialog, 0);

    // Without Cancel: "Words Saved:" refreshed at 300, 600 and 900 lines, not with the final count.
    progressShown.clear();
    ASSERT_EQ(ExportResultsToFile(dialog, "all.asc", ExportPumpMessages), ExportDone);
    // Empties the queue after the export, so a refresh still waiting there would appear as a
    // fourth entry.
    headless::Pump();
    EXPECT_EQ(progressShown, (std::vector<int32_t>{300, 600, 900}));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "all.asc"));

    // Cancel pressed while lines are written: seen at the first pump, after line 300.
    exportedCount = 0;
    progressShown.clear();
    // Posted before the export starts, the command waits in the queue until the hook first pumps
    // messages, just as a press during the first 300 lines would.
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(ExportResultsToFile(dialog, "cancel.asc", ExportPumpMessages), ExportDone);
    EXPECT_EQ(exportedCount, 300);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancel.asc"));

    // The program is told to quit meanwhile: the export still ends, the quit waits for the loop.
    exportCancelled = 0;
    // Clears what the cancelled run left behind, so the 1000 below can only come from this run.
    exportedCount = 0;
    PostQuitMessage(7);
    EXPECT_EQ(ExportResultsToFile(dialog, "quit.asc", ExportPumpMessages), ExportDone);
    EXPECT_EQ(exportedCount, 1000);
    MSG msg;
    // The pump must leave the quit message for the main loop with its exit code, 7. Taking it off
    // the queue here also keeps it from reaching later code.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7);
    DestroyWindow(dialog);
}
