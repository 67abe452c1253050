// Every operation of the program that writes a file, under every kind of injected fault, at
// every step: one test per operation and kind of fault, which fails the first, the second ...
// operation of that kind in turn until the work makes no more of them. For each run:
// - a run that reports success showed no message, and what it wrote is whole;
// - a run that failed said so, with one of the messages that operation has, and stopped
//   cleanly (no search left running, no stream left open);
// - once the next start has cleaned up, the directory holds what it held before (or the
//   operation's new file): no temporary file is left that a start would not remove;
// - nothing the user had is lost: every word of kestrum.usr is still in kestrum.usr or
//   kestrum.bak, a saved or exported file is never half-replaced, a settings file is old or new.
// Each test prints what the program did (runs, faults reached, outcomes, messages).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../support/faults.h"
#include "app/main_window.h"
#include "form/settings.h"
#include "app/startup.h"
#include "engine/dictionary_compiler.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/backends/headless_driver.h"
#include "results/results_window.h"
#include "results/save_view.h"
#include "results_fixture.h"
#include "userdict/new_word.h"

namespace results_test {
namespace {

namespace fs = std::filesystem;
using fault_test::AllFaultKinds;
using fault_test::FaultKind;

// The program's messages, as the resources give them.
const std::string CannotOpenOutput = "Unable to Open Output File.";                          // 16
const std::string NotResultsFile = "The File you are trying to Open is not a Kestrum File.";  // 18
const std::string CannotReload = "Kestrum Was Unable to Reload your Results File.";          // 34
const std::string CannotWriteResults =
    "Kestrum could not write its results to the disk, which may be full. The search has been "
    "stopped. The %ld matches written before that are kept and can be viewed and saved.";  // 41
const std::string CannotDelete = "Kestrum was Unable to Delete your Results File.";          // 49
const std::string CannotOpenSource = "Unable to Open Source File .";                         // 80
const std::string CannotOpenDestination = "Unable to Open Destination File.";                // 81
const std::string CopyFailed = "Copy Failed.";                                               // 82
const std::string CannotCreateSettings = "Unable to Create Kestrum.ini File";                // 98
const std::string CannotMakeFilesDirectory =
    "Kestrum was unable to create the directory specified in the FILES section of your "
    "Kestrum.ini file.";                                                                     // 99
const std::string DictionaryAbandoned =
    "Kestrum was Unable to Open its Dictionary. This search will be Abandoned.";             // 130
const std::string CannotCreateSubset =
    "Unable to create file for Dictionary Subset\n\nPlease check that files of type '.{}' "
    "have not\nbeen set to 'READ ONLY'";
std::string CannotWriteSubset(int n) {
    return "Unable to write the Dictionary Subset 2A3" + std::to_string(n) +
           ".{}.\n\nPlease check that the disk is not full.";
}
const std::string UsrCannotOpen = "Problem opening File: Kestrum.usr.";                       // 3
const std::string UsrCannotOpenTemporary = "Problem opening Temporary File.";                // 4
const std::string UsrWriteProtected =
    "User Dictionary is Write Protected. It must be set to Read/Write before the Update can "
    "be completed.";                                                                         // 5
const std::string UsrCannotWrite =
    "Problem writing Temporary File. Kestrum.usr is unchanged and the word was not added.";  // 10
const std::string UsrCannotKeepBackup =
    "Kestrum was unable to keep the previous User Dictionary as Kestrum.bak. Kestrum.usr is "
    "unchanged and the word was not added.";                                                 // 11
const std::string UsrCannotReplace =
    "Kestrum was unable to put the new User Dictionary in place of Kestrum.usr. Kestrum.usr "
    "is unchanged and the word was not added.";                                              // 12
const std::string UsrNotSynced =
    "The word was added, but Kestrum could not make sure that Kestrum.usr was written to the "
    "disk. Kestrum.bak holds the previous User Dictionary.";                                 // 13

// Whether the next first start deletes this file: subset files and the program's temporary
// names in the working directory, a Save's copies in the files directory (the rules of the
// start-up clean-up itself).
bool NextStartRemoves(const std::string& name, bool filesDirectory) {
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        if (name.size() < t.size()) return false;
        std::string end = name.substr(name.size() - t.size());
        for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return end == t;
    };
    if (name.empty() || name[0] == '.') return false;  // the clean-up never touches hidden files
    if (filesDirectory) return IsSaveTemporaryName(name.c_str());
    return endsWith(".{}") || (endsWith(".tmp") && IsProgramTemporaryName(name.c_str()));
}

std::vector<std::string> KeptByNextStart(const fs::path& dir, bool filesDirectory) {
    std::vector<std::string> kept;
    for (const std::string& name : fault_test::Entries(dir))
        if (!NextStartRemoves(name, filesDirectory)) kept.push_back(name);
    return kept;
}

// The words of a CR LF list.
std::set<std::string> Words(const std::string& list) {
    std::set<std::string> words;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find("\r\n", start);
        if (end == std::string::npos) end = list.size();
        if (end > start) words.insert(list.substr(start, end - start));
        start = end + 2;
    }
    return words;
}

class FaultTableTest;

// One operation of the table.
struct Operation {
    const char* name;
    // What a failure of it may say.
    std::vector<std::string> messages;
    // Once, before the runs.
    std::function<void(FaultTableTest&)> prepare;
    // One run: puts the files back as they were, runs the work (calling `arm` where the faults
    // are to be counted from), checks what only it can see and answers whether the work
    // reported success (the messages are checked by the table).
    std::function<bool(FaultTableTest&, fault_test::Arming& arm)> run;
    // What the working directory and the files directory hold once the next start has cleaned
    // up, after a success and after a failure.
    std::vector<std::string> keptAfterSuccess, keptAfterFailure, filesKept;
    // Of the working directory, what a failure may or may not leave.
    std::vector<std::string> mayGo;
    // Kinds of fault that the work never meets (no such operation in it).
    std::set<std::string> kindsNotMet;
};

void PrintTo(const Operation* op, std::ostream* out) { *out << op->name; }

class FaultTableTest : public ResultsWindowSetting,
                       public ::testing::WithParamInterface<std::tuple<const Operation*, FaultKind>> {
protected:
    void SetUp() override {
        ResultsWindowSetting::SetUp();
        fs::create_directories(dir_ / "files");
        ResetSettings();
    }
    void TearDown() override {
        ResetSettings();
        ResultsWindowSetting::TearDown();
    }

public:
    // Handles what is left in the queue (paints, posted commands of a closed window).
    static void DrainMessages() { headless::Pump(); }
    // A fresh start of the state a run uses, with answers for any message it shows.
    void Fresh() {
        headless::Clear();
        for (int i = 0; i < 6; ++i) headless::Answer(IDOK);
        failures.clear();
        ResetWindowState();
        searchRunning = 0;
        searchPaused = 0;
        lastSubsetFrom[0] = '\0';
        matchCount = 0;
        wordsChecked = 0;
        SetResultsFileName("");
    }

    fs::path dir() const { return dir_; }
    using ResultsWindowSetting::failures;
    // Bytes a run compares with: what a file held before, and what the work should write.
    std::string before, whole;
    std::vector<std::string> subsets;
    int searchWords = 0;
};

// ---- The search and its results file ----

// Where in a search the faults begin to count: before it starts (the file's creation first),
// once records are being appended again after the resume, just before the pause (which finishes the header and
// reopens the file for the list), just before the resume (which reopens it for appending).
enum class SearchStep { Create, Append, Finish, Resume };

void PrepareSearch(FaultTableTest& t) {
    // Every word of two and three letters: a search for "*" yields many times.
    std::vector<std::string> words = fault_test::TwoLetterWords();
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'z'; ++c) words.push_back(std::string{a, b, c});
    t.searchWords = static_cast<int>(words.size());
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
    ASSERT_EQ(BuildCatalogue(), 1);
}

// The header and the record count of a results file, read past the file services (so that
// reading it does not count as one of the work's operations).
ResultsFileInfo Inspect(const char* path) {
    ResultsFileInfo info{};
    const std::string bytes = fault_test::ReadAll(path);
    if (bytes.size() < static_cast<size_t>(ResultsHeaderSize)) return info;
    DecodeResultsHeader(reinterpret_cast<const unsigned char*>(bytes.data()), &info.header);
    if (!IsResultsHeader(info.header)) return info;
    const size_t body = bytes.size() - ResultsHeaderSize;
    const size_t width = static_cast<size_t>(info.header.lineWidth);
    info.recordCount = static_cast<int32_t>(body / width);
    info.partialBytes = static_cast<int32_t>(body % width);
    return info;
}

// A search for "*" with a pause after its first yield, a resume, to its end, then Exit.
bool RunSearch(FaultTableTest& t, SearchStep step, fault_test::Arming& arm) {
    t.Fresh();
    SetRequest("*", "", false);
    static bool completed;
    static ResultsFileInfo info;
    static int64_t resumedAt;
    completed = false;
    info = {};
    resumedAt = 0;
    auto gone = [] { return resultsWindow == 0; };
    auto caption = [] { return driver::TextOf(resultsWindow); };
    // The window closed, or the search over (a fault can end it before any of the steps).
    auto ended = [=] { return gone() || caption() == "Searching Completed"; };
    auto post = [](WPARAM command) { PostMessage(resultsWindow, WM_COMMAND, command, 0); };
    if (step == SearchStep::Create) arm.arm();
    headless::WaitUntil([=] { return ended() || wordsChecked >= 200; }, "the first yield");
    headless::Do([=, &arm] {
        if (step == SearchStep::Finish) arm.arm();
        if (!gone() && searchRunning) post(IDC_OUTPUT_PAUSE);
    }, "pause");
    headless::WaitUntil([=] { return ended() || caption() == "Searching Paused"; }, "paused");
    headless::Do([=, &arm] {
        if (step == SearchStep::Resume) arm.arm();
        resumedAt = wordsChecked;
        if (!gone() && searchPaused) post(IDC_OUTPUT_PAUSE);
    }, "resume");
    // The next yield: records are being appended again.
    headless::WaitUntil([=] { return ended() || wordsChecked > resumedAt; }, "a later yield");
    headless::Do([=, &arm] {
        if (step == SearchStep::Append) arm.arm();
    }, "records from now on");
    headless::WaitUntil(ended, "completed");
    headless::Do([=] {
        completed = !gone() && caption() == "Searching Completed";
        if (completed) info = Inspect(resultsFileName);
        if (!gone()) post(IDCANCEL);
    }, "exit");
    EXPECT_EQ(DialogBox(appInstance, "OUTPUT_DLG", mainWindow, OUTPUTDLGPROC), 1);
    arm.settle();
    FaultTableTest::DrainMessages();

    // Stopped cleanly, whatever happened.
    EXPECT_EQ(t.failures, std::vector<std::string>{});
    EXPECT_EQ(resultsWindow, 0);
    EXPECT_EQ(searchRunning, 0);
    EXPECT_EQ(resultsFile, nullptr);
    if (completed) {
        // The header the list was shown with counts every record the file holds.
        EXPECT_EQ(info.header.matchCount, info.recordCount);
        EXPECT_EQ(info.partialBytes, 0);
        EXPECT_EQ(info.recordCount, matchCount);
    }
    const bool succeeded = completed && headless::Boxes().empty();
    if (succeeded) {
        EXPECT_EQ(info.recordCount, t.searchWords);
        EXPECT_EQ(info.header.wordsChecked, t.searchWords);
    }
    return succeeded;
}

Operation SearchOperation(const char* name, SearchStep step) {
    return {name,
            {CannotOpenOutput, NotResultsFile, CannotReload, CannotWriteResults, DictionaryAbandoned},
            PrepareSearch,
            [step](FaultTableTest& t, fault_test::Arming& arm) { return RunSearch(t, step, arm); },
            {"words.vcb"},
            {"words.vcb"},
            {},
            {},
            {"rename", "make directory", "sync"}};
}

// ---- The subset build ----

void PrepareSubsets(FaultTableTest& t) {
    std::vector<std::string> a;
    for (char x : std::string("aest"))
        for (char y : std::string("aest"))
            for (char z : std::string("aest")) a.push_back(std::string{x, y, z});
    SortDictionaryWords(a);
    ASSERT_EQ(WriteDictionaryFile("a.vcb", a), CompileOk);
    std::vector<std::string> b = {"at", "eat", "sat", "seat", "zebra"};
    SortDictionaryWords(b);
    ASSERT_EQ(WriteDictionaryFile("b.vcb", b), CompileOk);
    ASSERT_EQ(BuildCatalogue(), 2);
    lastSubsetFrom[0] = '\0';
    ASSERT_EQ(BuildSubsets("aest"), SubsetsReady);
    t.subsets = {fault_test::ReadAll("2A31.{}"), fault_test::ReadAll("2A32.{}")};
    ASSERT_FALSE(t.subsets[0].empty());
}

bool RunSubsets(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    arm.arm();
    const int outcome = BuildSubsets("aest");
    arm.settle();
    const bool succeeded = outcome == SubsetsReady;
    if (succeeded) {
        EXPECT_STREQ(lastSubsetFrom, "aest");
        EXPECT_EQ(fault_test::ReadAll("2A31.{}"), t.subsets[0]);
        EXPECT_EQ(fault_test::ReadAll("2A32.{}"), t.subsets[1]);
    } else {
        // Never reused by the next search, which builds them again whole.
        EXPECT_TRUE(outcome == SubsetsCannotWrite || outcome == SubsetsStopped) << outcome;
        EXPECT_STREQ(lastSubsetFrom, "");
        EXPECT_EQ(BuildSubsets("aest"), SubsetsReady);
        EXPECT_EQ(fault_test::ReadAll("2A31.{}"), t.subsets[0]);
        EXPECT_EQ(fault_test::ReadAll("2A32.{}"), t.subsets[1]);
    }
    return succeeded;
}

// ---- Save, Save ASCII and Delete of a finished results file ----

void PrepareSave(FaultTableTest& t) {
    SetRequest("*", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    for (int i = 0; i < 3000; ++i) {
        ++matchCount;
        AppendResultRecord(i % 2 ? "abcdefghijklmn" : "zyx");
    }
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();
    t.whole = fault_test::ReadAll("2A3.tmp");
    ASSERT_GT(t.whole.size(), 20000u);  // several chunks of the copy
    t.before = "the previous results";
}

bool RunSave(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    fault_test::WriteAll(t.dir() / "files" / "saved.kst", t.before);
    arm.arm();
    const int code = CopyResultsFile(0, "files/saved.kst");
    arm.settle();
    const bool succeeded = headless::Boxes().empty();
    const std::string saved = fault_test::ReadAll(t.dir() / "files" / "saved.kst");
    // The old file or the whole copy, never a part of it.
    if (!(fault_test::MayLeaveTheNewFile(arm.kind()) && saved == t.whole)) {
        EXPECT_EQ(saved, succeeded ? t.whole : t.before);
    }
    EXPECT_EQ(fault_test::ReadAll("2A3.tmp"), t.whole);
    if (succeeded) {
        EXPECT_EQ(code, 0);
    } else {
        // -1 for a file that would not open, 0 after a copy that failed.
        EXPECT_EQ(code == -1, headless::Boxes()[0].text != CopyFailed);
    }
    return succeeded;
}

void PrepareExport(FaultTableTest& t) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(t.dir(), fs::current_path());
    ASSERT_EQ(CreateResultsFile(), 1);
    for (const char* text : {"cat ", "cot ", "cut "}) {
        ++matchCount;
        ASSERT_EQ(AppendResultRecord(text), 1);
    }
    wordsChecked = 77;
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();
    t.before = fault_test::ReadAll("2A3.tmp");
    ASSERT_EQ(ExportResultsToFile(0, "files/whole.asc", nullptr), ExportDone);
    t.whole = fault_test::ReadAll("files/whole.asc");
    ASSERT_NE(t.whole.find("cat\r\ncot\r\ncut\r\n"), std::string::npos);
    fs::remove("files/whole.asc");
}

bool RunExport(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    arm.arm();
    const int outcome = ExportResultsToFile(0, "files/out.asc", nullptr);
    arm.settle();
    const bool succeeded = outcome == ExportDone;
    if (succeeded) {
        EXPECT_TRUE(headless::Boxes().empty());
        EXPECT_EQ(fault_test::ReadAll("files/out.asc"), t.whole);
    } else {
        EXPECT_EQ(headless::Boxes().size(), 1u);
        if (!(fault_test::MayLeaveTheNewFile(arm.kind()) && fault_test::ReadAll("files/out.asc") == t.whole)) {
            EXPECT_FALSE(fs::exists("files/out.asc"));
        }
    }
    EXPECT_EQ(fault_test::ReadAll("2A3.tmp"), t.before);
    std::error_code ignored;
    fs::remove("files/out.asc", ignored);
    return succeeded;
}

void PrepareDelete(FaultTableTest& t) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(CreateResultsFile(), 1);
    for (const char* text : {"cat ", "cot "}) {
        ++matchCount;
        ASSERT_EQ(AppendResultRecord(text), 1);
    }
    ASSERT_EQ(FinishResultsFile(0), 1);
    CloseResultsFile();
    t.before = fault_test::ReadAll("2A3.tmp");
}

bool RunDelete(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    // The file as the list shows it: open for reading.
    fault_test::WriteAll("2A3.tmp", t.before);
    resultsFile = DosOpen("2A3.tmp", "rb");
    EXPECT_NE(resultsFile, nullptr);
    FaultTableTest::DrainMessages();
    arm.arm();
    const int deleted = DeleteResultsFile(mainWindow);
    arm.settle();
    MSG msg;
    const bool exitPosted = PeekMessage(&msg, mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE) != 0;
    const bool succeeded = deleted == 1;
    EXPECT_EQ(exitPosted, succeeded);
    if (succeeded) {
        EXPECT_TRUE(headless::Boxes().empty());
        EXPECT_FALSE(fs::exists("2A3.tmp"));
    } else {
        // Message 49; the file is kept and open again for the list, or message 34 says it
        // could not be.
        EXPECT_FALSE(headless::Boxes().empty());
        if (!headless::Boxes().empty()) {
            EXPECT_EQ(headless::Boxes()[0].text, CannotDelete);
        }
        EXPECT_EQ(fault_test::ReadAll("2A3.tmp"), t.before);
        EXPECT_EQ(resultsFile != nullptr, headless::Boxes().size() == 1);
    }
    CloseResultsFile();
    return succeeded;
}

// ---- The user dictionary ----

void PrepareUserDictionary(FaultTableTest& t) {
    std::vector<std::string> words = {"cat", "dog"};
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("main.vcb", words), CompileOk);
    t.before = "at\r\nowl\r\nKept\r\nable\r\n";
    t.whole = "at\r\nemu\r\nowl\r\nable\r\nKept\r\n";
}

bool RunUserDictionary(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    std::error_code ignored;
    for (const char* name : {"kestrum.usr", "kestrum.bak", "Kest{}.tmp"}) fs::remove(name, ignored);
    fault_test::WriteAll("kestrum.usr", t.before);
    fault_test::WriteAll("kestrum.bak", "older\r\n");
    arm.arm();
    const int16_t result = AddNewWord("emu", 0);
    arm.settle();
    const bool succeeded = result == ADDWORD_OK;
    const std::string usr = fault_test::ReadAll("kestrum.usr");
    const std::string bak = fault_test::ReadAll("kestrum.bak");
    if (succeeded) {
        EXPECT_EQ(usr, t.whole);
        EXPECT_EQ(bak, t.before);
    } else if (result == ADDWORD_NOT_SYNCED) {
        EXPECT_TRUE(fault_test::MayLeaveTheNewFile(arm.kind()));
        EXPECT_EQ(usr, t.whole);
        EXPECT_EQ(bak, t.before);
    } else {
        EXPECT_EQ(usr, t.before) << "result " << result;
        EXPECT_TRUE(bak == "older\r\n" || bak == t.before) << "a backup that is neither: " << bak;
        if (!headless::Boxes().empty()) {
            EXPECT_EQ(headless::Boxes().back().caption, "Dictionary Update Failed.");
        }
    }
    // Not one word lost.
    std::set<std::string> kept = Words(usr);
    const std::set<std::string> backedUp = Words(bak);
    kept.insert(backedUp.begin(), backedUp.end());
    for (const std::string& word : Words(t.before)) EXPECT_EQ(kept.count(word), 1u) << word;
    EXPECT_FALSE(fs::exists("Kest{}.tmp"));
    return succeeded;
}

// ---- The settings file ----

const std::string UserSettings = "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=.\\files\r\n";

bool RunSettingsSave(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    fault_test::WriteAll("kestrum.ini", UserSettings);
    fs::create_directories("elsewhere");
    ResetSettings();
    EXPECT_TRUE(SetFilesDirectory("elsewhere"));
    arm.arm();
    const bool saved = SaveSettings();
    arm.settle();
    EXPECT_EQ(saved, headless::Boxes().empty());
    const std::string written = "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=elsewhere\r\n";
    const std::string now = fault_test::ReadAll("kestrum.ini");
    if (!(fault_test::MayLeaveTheNewFile(arm.kind()) && now == written)) {
        EXPECT_EQ(now, saved ? written : UserSettings);
    }
    return saved;
}

bool RunSettingsFirstStart(FaultTableTest& t, fault_test::Arming& arm) {
    t.Fresh();
    std::error_code ignored;
    fs::remove("kestrum.ini", ignored);
    ResetSettings();
    arm.arm();
    LoadSettings();
    arm.settle();
    EXPECT_STREQ(GetFilesDirectory(), ".\\files");
    const bool written = headless::Boxes().empty();
    // The whole file, or none at all for the next start to write.
    if (written || (fault_test::MayLeaveTheNewFile(arm.kind()) && fs::exists("kestrum.ini"))) {
        EXPECT_EQ(fault_test::ReadAll("kestrum.ini"), "[FILES]\r\nPATH=.\\files\r\n");
    } else {
        EXPECT_FALSE(fs::exists("kestrum.ini"));
    }
    return written;
}

const Operation Operations[] = {
    SearchOperation("results file create", SearchStep::Create),
    SearchOperation("results file append", SearchStep::Append),
    SearchOperation("results file finish", SearchStep::Finish),
    SearchOperation("results file resume", SearchStep::Resume),
    {"subset build",
     {CannotCreateSubset, CannotWriteSubset(1), CannotWriteSubset(2), DictionaryAbandoned},
     PrepareSubsets, RunSubsets, {"a.vcb", "b.vcb"}, {"a.vcb", "b.vcb"}, {}, {},
     {"make directory", "sync"}},  // subsets are scratch files: never synced
    {"save",
     {CannotOpenSource, CannotOpenDestination, CopyFailed},
     PrepareSave, RunSave, {}, {}, {"saved.kst"}, {}, {"delete", "make directory"}},
    {"save ascii",
     {CannotOpenSource, CannotOpenDestination, CopyFailed, NotResultsFile},
     PrepareExport, RunExport, {}, {}, {"out.asc"}, {}, {"delete", "make directory"}},
    {"delete",
     {CannotDelete, CannotReload},
     PrepareDelete, RunDelete, {}, {}, {}, {},
     {"open", "read", "write", "disk full", "rename", "make directory", "sync"}},
    // A failed update leaves kestrum.bak the old backup or a whole copy of the list.
    {"user dictionary update",
     {UsrCannotOpen, UsrCannotOpenTemporary, UsrWriteProtected, UsrCannotWrite, UsrCannotKeepBackup,
      UsrCannotReplace, UsrNotSynced, DictionaryAbandoned},
     PrepareUserDictionary, RunUserDictionary,
     {"kestrum.bak", "kestrum.usr", "main.vcb"}, {"kestrum.bak", "kestrum.usr", "main.vcb"}, {},
     {}, {"delete", "make directory"}},
    {"settings file save",
     {CannotCreateSettings},
     [](FaultTableTest&) {}, RunSettingsSave,
     {"elsewhere", "kestrum.ini"}, {"elsewhere", "kestrum.ini"}, {}, {}, {"delete", "make directory"}},
    {"settings file first start",
     {CannotCreateSettings, CannotMakeFilesDirectory},
     [](FaultTableTest&) {}, RunSettingsFirstStart,
     {"kestrum.ini"}, {}, {}, {"kestrum.ini"}, {"read", "delete", "make directory"}},
};

TEST_P(FaultTableTest, EndsWholeOrSaysItFailedAndLosesNothing) {
    const Operation& op = *std::get<0>(GetParam());
    const FaultKind kind = std::get<1>(GetParam());
    op.prepare(*this);
    if (HasFatalFailure()) return;
    // What the files directory holds besides the operation's own file.
    std::vector<std::string> filesBefore = fault_test::Entries(dir_ / "files");

    int succeeded = 0, failed = 0;
    std::map<std::string, int> shown;
    const int reached = fault_test::ForEachStep(kind, [&](fault_test::Arming& arm) {
        const bool success = op.run(*this, arm);
        if (!arm.reached()) return;
        const std::vector<headless::BoxRecord> boxes = headless::Boxes();
        if (success) {
            ++succeeded;
            EXPECT_EQ(boxes.size(), 0u) << "a success that showed a message";
        } else {
            ++failed;
            EXPECT_FALSE(boxes.empty()) << "a failure that said nothing";
        }
        for (const headless::BoxRecord& box : boxes) {
            ++shown[box.text];
            // A count in a message stands where its text has the number's format.
            std::string text = std::regex_replace(box.text, std::regex("[0-9]+ matches"), "%ld matches");
            EXPECT_NE(std::find(op.messages.begin(), op.messages.end(), text), op.messages.end())
                << "a message this operation does not have: " << box.text;
        }
        // Once the next start has cleaned up.
        std::vector<std::string> kept = success ? op.keptAfterSuccess : op.keptAfterFailure;
        kept.push_back("files");
        std::vector<std::string> left = KeptByNextStart(dir_, false);
        if (!success) {
            for (const std::string& name : op.mayGo) {
                kept.erase(std::remove(kept.begin(), kept.end(), name), kept.end());
                left.erase(std::remove(left.begin(), left.end(), name), left.end());
            }
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept);
        std::vector<std::string> files = filesBefore;
        files.insert(files.end(), op.filesKept.begin(), op.filesKept.end());
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        std::vector<std::string> filesLeft = KeptByNextStart(dir_ / "files", true);
        // The operation's own file may be missing after a failure (an export that wrote nothing).
        for (const std::string& name : op.filesKept)
            if (std::find(filesLeft.begin(), filesLeft.end(), name) == filesLeft.end())
                files.erase(std::remove(files.begin(), files.end(), name), files.end());
        EXPECT_EQ(filesLeft, files);
    });

    std::string messages;
    for (const auto& [text, count] : shown) {
        const size_t cut = text.find('\n');
        messages += (messages.empty() ? "" : "; ") + text.substr(0, cut) + " x" + std::to_string(count);
    }
    std::printf("[ faults   ] %s | %s | %d step(s) failed | %d ended whole, %d stopped | %s\n", op.name,
                kind.name, reached, succeeded, failed, messages.empty() ? "-" : messages.c_str());
    if (op.kindsNotMet.count(kind.name)) {
        EXPECT_EQ(reached, 0) << "the work now makes operations of this kind";
    } else {
        EXPECT_GT(reached, 0) << "no fault of this kind reached the work";
    }
}

std::string Name(const ::testing::TestParamInfo<FaultTableTest::ParamType>& info) {
    std::string name = std::string(std::get<0>(info.param)->name) + "_" + fault_test::Identifier(std::get<1>(info.param));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultTableTest,
                         ::testing::Combine(::testing::Values(&Operations[0], &Operations[1], &Operations[2],
                                                              &Operations[3], &Operations[4], &Operations[5],
                                                              &Operations[6], &Operations[7], &Operations[8],
                                                              &Operations[9], &Operations[10]),
                                            ::testing::ValuesIn(AllFaultKinds)),
                         Name);

}  // namespace
}  // namespace results_test
