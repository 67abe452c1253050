// kestrum-cli info and export as a shell runs them: output, messages and exit status.
#ifdef KESTRUM_CLI

#include <sys/wait.h>

#include <cstdio>

#include "results_fixture.h"

using namespace results_test;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs kestrum-cli with `arguments` (already quoted for the shell) in the current directory.
CliRun RunCli(const std::string& arguments) {
    const std::string command =
        std::string("'") + KESTRUM_CLI + "' " + arguments + " >cli.out 2>cli.err";
    const int raw = std::system(command.c_str());
    CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll("cli.out"), ReadAll("cli.err")};
    std::filesystem::remove("cli.out");
    std::filesystem::remove("cli.err");
    return run;
}

class CliResultsTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        SetRequest("c?t", "tacox", false, true, false, "a", "");
        ASSERT_EQ(WriteResults({"act ", "cat ", "cot "}, 123), 1);
        CloseResultsFile();
        std::filesystem::rename(dir_ / "2A3.tmp", dir_ / "found.kst");
        WriteAll(dir_ / "words.usr", "cat\r\ndog\r\n");
    }
};

TEST_F(CliResultsTest, InfoShowsTheHeaderAndTheRecordCount) {
    CliRun run = RunCli("info found.kst");
    EXPECT_EQ(run.status, 0) << run.err;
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

TEST_F(CliResultsTest, ExportWritesTheReportToAFileOrToStandardOutput) {
    SetResultsFileName("found.kst");
    ASSERT_EQ(ExportResultsToFile(0, "expected.asc", nullptr), ExportDone);
    const std::string expected = ReadAll(dir_ / "expected.asc");
    ASSERT_NE(expected.find("act\r\ncat\r\ncot\r\n"), std::string::npos);

    CliRun toFile = RunCli("export -o out.asc found.kst");
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadAll(dir_ / "out.asc"), expected);

    CliRun toStdout = RunCli("export found.kst");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
}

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
        if (c.status != 0) {
            EXPECT_NE(run.err, "") << c.arguments;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.asc"));
    ResultsFileInfo info{};
    EXPECT_EQ(ReadResultsHeader("found.kst", &info), ResultsReadOk);  // never overwritten
    EXPECT_EQ(info.recordCount, 3);
}

}  // namespace

#endif
