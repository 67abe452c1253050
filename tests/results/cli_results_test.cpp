// kestrum-cli info and export as a shell runs them: output, messages and exit status.
#ifdef KESTRUM_CLI

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "results_fixture.h"

using namespace results_test;

namespace {

// What one run of the program left behind. `status` is the exit status, or -1 when the shell
// itself did not exit normally; `out` and `err` hold the whole of the two captured streams.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs kestrum-cli with `arguments` (already quoted for the shell) in the current directory.
CliRun RunCli(const std::string& arguments) {
    // The redirections are appended after `arguments`, so when these hold several commands or a
    // pipeline, they apply to its last command, and that one's output is what gets captured.
    const std::string command =
        std::string("'") + KESTRUM_CLI + "' " + arguments + " >cli.out 2>cli.err";
    // system() returns a wait status, not an exit status, so it has to be unpacked before a test
    // can compare it with 0, 1 or 2.
    const int raw = std::system(command.c_str());
    CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll("cli.out"), ReadAll("cli.err")};
    std::filesystem::remove("cli.out");
    std::filesystem::remove("cli.err");
    return run;
}

// Starts each test with found.kst, a finished results file of three records, and words.usr, a
// plain word list that info and export must refuse.
class CliResultsTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        // The request is set before the results are written because the header takes its texts
        // from it: these are the fields the info test expects back, along with the 123 words
        // checked.
        SetRequest("c?t", "tacox", false, true, false, "a", "");
        ASSERT_EQ(WriteResults({"act ", "cat ", "cot "}, 123), 1);
        // The results are written under the name 2A3.tmp; they are closed before the file is
        // renamed to the one the commands are given.
        CloseResultsFile();
        std::filesystem::rename(dir_ / "2A3.tmp", dir_ / "found.kst");
        WriteAll(dir_ / "words.usr", "cat\r\ndog\r\n");
    }
};

TEST_F(CliResultsTest, InfoShowsTheHeaderAndTheRecordCount) {
    CliRun run = RunCli("info found.kst");
    EXPECT_EQ(run.status, 0) << run.err;
    // Compared as a whole, so order and spacing count too: an empty field ends at its colon.
    // Matches Found is the number stored in the header, while Records is the count
    // ReadResultsHeader reports apart from it; here both are 3.
    EXPECT_EQ(run.out,
              "Line Width: 5\n"
              "Signature: 170260\n"
              "Matches Found: 3\n"
              "Words Checked: 123\n"
              "Find Field: c?t\n"
              "From Field: tacox\n"
              "Include Field: a\n"
              "Exclude Field:\n"
              "Use All FROM Letters: 1\n"
              "Suppress Permutations: 0\n"
              "Records: 3\n"
              "Partial Record Bytes: 0\n");
    EXPECT_EQ(run.err, "");
}

// A crafted header's text fields reach the terminal (info, export) with every byte that is not
// printable ASCII shown as '?': no escape sequence (clear the screen, set the title) gets
// through.
TEST_F(CliResultsTest, TheHeaderTextsReachATerminalWithQuestionMarks) {
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("found.kst", &info), ResultsReadOk);
    // Starting from a header that reads correctly keeps its other fields valid, so the file is
    // still accepted and its texts get as far as the output.
    ResultsHeader crafted = info.header;
    std::snprintf(crafted.findText, sizeof crafted.findText, "\x1b[2J\x1b]0;owned\x07");
    std::snprintf(crafted.fromLetters, sizeof crafted.fromLetters, "ab\rc\x7f\x9b");
    std::snprintf(crafted.includeLetters, sizeof crafted.includeLetters, "\n");
    unsigned char bytes[ResultsHeaderSize];
    EncodeResultsHeader(crafted, bytes);
    std::string file = ReadAll(dir_ / "found.kst");
    // The encoded header replaces exactly as many bytes as it has, so the records behind it stay
    // where they were.
    file.replace(0, ResultsHeaderSize, reinterpret_cast<const char*>(bytes), ResultsHeaderSize);
    WriteAll(dir_ / "crafted.kst", file);

    // The report of export holds the same fields: on a terminal (script gives the run one)
    // they are shown with '?' too; a pipe or a file gets them byte for byte.
    if (std::system("command -v script >/dev/null 2>&1") == 0) {
        // RunCli puts the program's name in front, so the string has to begin with an ordinary
        // export, whose output is thrown away. The run that matters is the one under script, which
        // has a terminal as its output; the last cat passes what it showed on to cli.out.
        CliRun terminal = RunCli("export crafted.kst | cat >/dev/null; script -qec \"'" + std::string(KESTRUM_CLI) +
                                 "' export crafted.kst\" /dev/null | cat");
        EXPECT_NE(terminal.out.find("?[2J?]0;owned?"), std::string::npos) << terminal.out;
        EXPECT_EQ(terminal.out.find('\x1b'), std::string::npos);
        // RunCli sends the output to a file, not a terminal, so the escape bytes must come through
        // unchanged.
        CliRun piped = RunCli("export crafted.kst");
        EXPECT_NE(piped.out.find("\x1b[2J\x1b]0;owned\x07"), std::string::npos) << piped.out;
    }

    // Unlike export, info replaces the bytes even when its output goes to a file, as it does here.
    CliRun run = RunCli("info crafted.kst");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Find Field: ?[2J?]0;owned?\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("From Field: ab?c??\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Include Field: ?\n"), std::string::npos) << run.out;
    for (char c : run.out) {
        // Where char is signed, a byte of 128 or more would be negative; the cast gives its real
        // value for the test and the message.
        const unsigned char u = static_cast<unsigned char>(c);
        EXPECT_TRUE((u >= 32 && u < 127) || c == '\n') << static_cast<int>(u);
    }
}

// -o names a destination that is replaced in one step: a FIFO, a device or a directory there
// is refused (status 1) and left as it is; a link has its target replaced and stays a link.
TEST_F(CliResultsTest, OutputsThatAreNotFilesAreRefusedAndLinksFollowed) {
    WriteAll(dir_ / "list.txt", "cat\ncot\ndog\n");
    std::filesystem::create_directories(dir_ / "d");
    ASSERT_EQ(RunCli("mkdict -o d/small.vcb list.txt").status, 0);
    // Nothing reads from this FIFO, so a program that opened it for writing in the usual blocking
    // way would hang instead of refusing it.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0666), 0);
    std::filesystem::create_directories(dir_ / "folder");
    // Making a device node usually needs special rights; without them the device cases are left
    // out and the FIFO and the folder are still tested.
    const bool device = ::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string arguments;
        const char* inError;
    };
    std::vector<Case> cases;
    for (const char* name : {"pipe", "folder", "null"}) {
        if (!device && std::string(name) == "null") continue;
        const std::string path = (dir_ / name).string();
        cases.push_back({"search -C d -o '" + path + "' c?t", "' is not a regular file; it was left as it is"});
        cases.push_back({"export -o '" + path + "' found.kst", "Unable to Open Destination File."});
    }
    for (const Case& c : cases) {
        CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.err.find(c.inError), std::string::npos) << c.arguments << "\n" << run.err;
    }
    // A replacement made by renaming a new file over the name would have left a regular file here.
    EXPECT_EQ(std::filesystem::status(dir_ / "pipe").type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
    if (device) {
        EXPECT_EQ(std::filesystem::status(dir_ / "null").type(), std::filesystem::file_type::character);
    }

    std::filesystem::create_directories(dir_ / "kept");
    WriteAll(dir_ / "kept" / "report.asc", "old");
    WriteAll(dir_ / "kept" / "found.kst", "old");
    // The link texts are relative to the directory holding the links, so they lead to the two
    // "old" files in kept.
    std::filesystem::create_symlink("kept/report.asc", dir_ / "report.asc");
    std::filesystem::create_symlink("kept/found.kst", dir_ / "latest.kst");
    EXPECT_EQ(RunCli("export -o report.asc found.kst").status, 0);
    EXPECT_EQ(RunCli("search -C d -q -o '" + (dir_ / "latest.kst").string() + "' c?t").status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "report.asc"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "latest.kst"));
    EXPECT_NE(ReadAll(dir_ / "kept" / "report.asc").find("act\r\ncat\r\ncot\r\n"), std::string::npos);
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("kept/found.kst", &info), ResultsReadOk);
    // Of the three words in the dictionary, cat and cot fit c?t and dog does not. The "old" text
    // had no readable header, so this also shows that the target was replaced.
    EXPECT_EQ(info.recordCount, 2);
    // Just the two targets: no temporary file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "kept"), {}), 2);
}

// A dictionary cut to nothing is passed over by the search, which says so and ends with status
// 1; its name reaches the terminal without its control bytes.
TEST_F(CliResultsTest, SearchReportsAnEmptyDictionary) {
    WriteAll(dir_ / "list.txt", "cat\ncot\n");
    std::filesystem::create_directories(dir_ / "d");
    ASSERT_EQ(RunCli("mkdict -o d/small.vcb list.txt").status, 0);
    WriteAll(dir_ / "d" / "\x1b[2J.vcb", "");
    CliRun run = RunCli("search -C d c?t");
    EXPECT_EQ(run.status, 1);
    // The damaged dictionary does not stop the search: the words of small.vcb are still printed,
    // although the status is 1.
    EXPECT_EQ(run.out, "cat\ncot\n");
    EXPECT_NE(run.err.find("kestrum-cli search: '?[2J.vcb' is damaged (not a whole Kestrum dictionary); it is not searched"),
              std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

// The expected report comes from the export function called in this process, so the command is
// held to the same bytes, CR LF line ends included.
TEST_F(CliResultsTest, ExportWritesTheReportToAFileOrToStandardOutput) {
    SetResultsFileName("found.kst");
    ASSERT_EQ(ExportResultsToFile(0, "expected.asc", nullptr), ExportDone);
    const std::string expected = ReadAll(dir_ / "expected.asc");
    // Guards the comparisons below: two reports equally lacking their records would otherwise
    // pass.
    ASSERT_NE(expected.find("act\r\ncat\r\ncot\r\n"), std::string::npos);

    CliRun toFile = RunCli("export -o out.asc found.kst");
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadAll(dir_ / "out.asc"), expected);

    CliRun toStdout = RunCli("export found.kst");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
}

// Status 1 means that the command was understood but a file failed it; status 2 means that the
// command line itself was wrong, as with a missing name, one name too many or an unknown option.
TEST_F(CliResultsTest, FailuresAndUsageErrorsHaveTheirExitStatus) {
    const std::string notResults = "The File you are trying to Open is not a Kestrum File.";
    struct Case {
        const char* arguments;
        int status;
        std::string inError;  // a text the error output must hold
    };
    const Case cases[] = {
        {"info words.usr", 1, notResults},
        {"info .", 1, notResults},
        {"info missing.kst", 1, "Unable to Open Output File."},
        {"export words.usr", 1, notResults},
        {"export -o x.asc words.usr", 1, notResults},
        {"export missing.kst", 1, "Unable to Open Source File ."},
        {"export -o nodir/x.asc found.kst", 1, "Unable to Open Destination File."},
        {"export -o found.kst found.kst", 1, "Unable to Open Destination File."},
        {"info", 2, ""},
        {"info a.kst b.kst", 2, ""},
        {"info -q found.kst", 2, ""},
        {"export", 2, ""},
        {"export -o", 2, ""},
        {"export -x found.kst", 2, ""},
    };
    for (const Case& c : cases) {
        CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.inError), std::string::npos) << c.arguments << "\n" << run.err;
        // Whatever its wording, a failure must say something on the error output.
        if (c.status != 0) {
            EXPECT_NE(run.err, "") << c.arguments;
        }
    }
    // The refused source must not leave a destination file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.asc"));
    ResultsFileInfo info{};
    EXPECT_EQ(ReadResultsHeader("found.kst", &info), ResultsReadOk);  // never overwritten
    EXPECT_EQ(info.recordCount, 3);
}

}  // namespace

#endif
