// The dictionary compiler in the program (word lists, order, the temporary file) and
// kestrum-cli mkdict and words as a shell runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/dictionary_compiler.h"
#include "engine_harness.h"
#include "platform/kernel/files.h"

using namespace enginetest;

// Checks reading, ordering, filtering and writing of word lists by direct calls, then the same
// path through the shell when KESTRUM_CLI is defined. The direct tests hand over a vector of words
// that the calls fill or change in place. The shell tests go through Cli, which runs one command
// inside the test's own directory and catches its output, and Entries, which lists what the
// command left there. Tests that touch files each make their own TempDir, so they share nothing on
// disk. Injected faults outlast the call they are meant for and have to be cleared after it.
TEST(DictionaryCompiler, ReadsWordListsTheWayPeopleWriteThem) {
    TempDir dir;
    WriteText(dir.file("a.txt"),
              "cat\r\n"
              "  dog  \n"
              "\tbird\t\r\n"
              "\n"
              "Cat\n"
              "it's\n"
              "caf\xc3\xa9\n"
              "abcdefghijklmnop\n"  // 16 letters
              "abcdefghijklmno\n"
              "two words\n"
              "zebra");              // no line end
    std::vector<std::string> words;
    int32_t skipped = 0;
    ASSERT_EQ(ReadWordList(dir.file("a.txt").c_str(), words, skipped), CompileOk);
    EXPECT_EQ(words, (std::vector<std::string>{"cat", "dog", "bird", "abcdefghijklmno", "zebra"}));
    // The six are the blank line, "Cat" for its capital, "it's", the word with bytes outside a-z,
    // the 16-letter word and "two words". Blanks around a word and a carriage return don't count
    // against it, and a last line without a line end is still read.
    EXPECT_EQ(skipped, 6);

    EXPECT_EQ(ReadWordList(dir.file("missing.txt").c_str(), words, skipped), CompileCannotRead);
    // A directory exists but can't be read as a list, and gives the same code as a missing file.
    EXPECT_EQ(ReadWordList(dir.path().c_str(), words, skipped), CompileCannotRead);
}

// Length decides first and letters only within one length, so "b" comes before "aa" and "zz"
// before "cat". The second "dog" and the second "cat" go, which leaves seven of the nine words.
TEST(DictionaryCompiler, OrdersByLengthThenLettersAndDropsDuplicates) {
    std::vector<std::string> words = {"dog", "b", "cat", "ab", "a", "dog", "zz", "cat", "aa"};
    SortDictionaryWords(words);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "aa", "ab", "zz", "cat", "dog"}));
}

// DropSingleLetters edits the vector in place, keeps the order of what stays and returns how many
// words it removed. Words of two letters or more stay whatever the kept set holds: with an empty
// set "ab" and "it" are left and 4 is returned.
TEST(DictionaryCompiler, KeepsOnlyTheSingleLettersItIsGiven) {
    struct Case {
        const char* kept;
        std::vector<std::string> left;
    } cases[] = {
        {DefaultSingleLetters, {"a", "ab", "i", "it"}},
        {"", {"ab", "it"}},
        {"abcdefghijklmnopqrstuvwxyz", {"a", "e", "ab", "i", "it", "x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"a", "e", "ab", "i", "it", "x"};
        const int32_t dropped = DropSingleLetters(words, c.kept);
        EXPECT_EQ(words, c.left) << c.kept;
        // Of the six words, the default set leaves four and so must report 2; the full alphabet
        // leaves all six and must report 0.
        EXPECT_EQ(dropped, static_cast<int32_t>(6 - c.left.size())) << c.kept;
    }
}

TEST(DictionaryCompiler, FailuresLeaveTheTargetAsItWas) {
    TempDir dir;
    const std::string target = dir.file("out.vcb");
    // The target has to exist before the faults start, so that each case can show the old
    // dictionary surviving byte for byte.
    CompileDictionary(target, {"old"});
    const std::vector<uint8_t> before = ReadBytes(target);
    // Already in dictionary order, "new" with 3 letters before "words" with 5, so the final read
    // can be compared with this list directly.
    const std::vector<std::string> words = {"new", "words"};

    struct Case {
        // Each row makes the nth call of one file operation fail and names the code expected back.
        // Sync and close failures count as failed writes, while a failed rename has a code of its
        // own.
        const char* what;
        DosOp op;
        int nth;
        int expected;
    } cases[] = {
        {"cannot create", DosOp::Open, 1, CompileCannotCreate},
        {"disk full on the first write", DosOp::Write, 1, CompileWriteFailed},
        {"disk full on a later write", DosOp::Write, 2, CompileWriteFailed},
        {"final write fails at close", DosOp::Close, 1, CompileWriteFailed},
        {"cannot put it in place", DosOp::Rename, 1, CompileCannotReplace},
        {"cannot sync it to the disk", DosOp::Sync, 1, CompileWriteFailed},
    };
    for (const Case& c : cases) {
        DosInjectFault(c.op, c.nth, true);
        EXPECT_EQ(WriteDictionaryFile(target.c_str(), words), c.expected) << c.what;
        // Cleared before the checks, so that a fault can't reach the file access below or the next
        // row.
        DosClearFaults();
        EXPECT_EQ(ReadBytes(target), before) << c.what;
        // One entry means the target alone: no temporary file is left over, whichever step failed.
        // This count includes names that start with a dot.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.what;
    }

    // Here the refusal comes from the target's own read-only state, with no fault injected. The
    // state has to be lifted again before the write below, which must succeed.
    ASSERT_TRUE(DosSetReadOnly(target.c_str(), true));
    EXPECT_EQ(WriteDictionaryFile(target.c_str(), words), CompileCannotReplace);
    EXPECT_EQ(ReadBytes(target), before);
    ASSERT_TRUE(DosSetReadOnly(target.c_str(), false));

    EXPECT_EQ(WriteDictionaryFile(target.c_str(), words), CompileOk);
    EXPECT_EQ(CollectFrom(target, "*").words, words);
}

#ifdef KESTRUM_CLI

namespace {

// What one run gave: the exit status, or -1 if it did not end by a normal exit, and all it wrote
// to the two output streams.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs kestrum-cli with `arguments` (already quoted for the shell) in `dir`.
Result Cli(const TempDir& dir, const std::string& arguments) {
    // The cd lets tests use bare file names, which then also appear bare in the messages they
    // compare. The arguments go in unquoted, so the shell splits them and a test can pass an empty
    // argument as ''.
    const std::string command = "cd '" + dir.path() + "' && '" KESTRUM_CLI "' " + arguments + " >'" +
                                dir.file(".out") + "' 2>'" + dir.file(".err") + "'";
    const int raw = std::system(command.c_str());
    Result r;
    // std::system returns a wait status, not the exit code, so it has to be unpacked. No test
    // expects -1, so a run that ended in another way fails its status check.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<uint8_t> out = ReadBytes(dir.file(".out"));
    const std::vector<uint8_t> err = ReadBytes(dir.file(".err"));
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

// Names starting with a dot are passed over because Cli puts .out and .err in the same directory.
// The sort is needed since a directory iterator promises no order.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(CliMkdict, CompilesListsAndCountsWhatItSkipped) {
    TempDir dir;
    // The two lists hold 16 lines. "Cat", the blank line, "I" and "it's" are skipped, which leaves
    // 12 words; "e" and "x" are left out as single letters, which leaves 10; the second "dog",
    // "cat" and "a" are repeats, which leaves the 7 written.
    WriteText(dir.file("one.txt"), "stone\r\ncat\r\nCat\r\n\r\ndog\r\ne\r\na\r\nI\r\n");
    WriteText(dir.file("two.txt"), "dog\ncat\n  tones \nit's\nant\ni\nx\na");
    Result r = Cli(dir, "mkdict -o english.vcb one.txt two.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "7 words written\n"
              "4 lines skipped (not a word of 1 to 15 letters a-z)\n"
              "2 single letters left out (kept: a i)\n"
              "3 repeated words dropped\n");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"english.vcb", "one.txt", "two.txt"}));

    r = Cli(dir, "words english.vcb");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a\ni\nant\ncat\ndog\nstone\ntones\n");

    // Another set of single letters, given either way.
    for (const char* option : {"--single-letters xe", "--single-letters=ex"}) {
        // Now "a" from both lists and "i" are left out, which makes 3: single letters are counted
        // before repeats are dropped. The order of the letters in the option makes no difference
        // to the words.
        r = Cli(dir, std::string("mkdict ") + option + " -o letters.vcb one.txt two.txt");
        EXPECT_EQ(r.status, 0) << option << ": " << r.err;
        EXPECT_NE(r.err.find("3 single letters left out (kept: "), std::string::npos) << option << ": " << r.err;
        EXPECT_EQ(Cli(dir, "words letters.vcb").out, "e\nx\nant\ncat\ndog\nstone\ntones\n") << option;
    }
    // The quoted empty argument reaches the program as a real, empty value, so "e" and "a" both go
    // and no one-letter word remains.
    r = Cli(dir, "mkdict --single-letters '' -o letters.vcb one.txt");
    EXPECT_EQ(Cli(dir, "words letters.vcb").out, "cat\ndog\nstone\n");
    EXPECT_NE(r.err.find("(kept: none)"), std::string::npos) << r.err;
    std::filesystem::remove(dir.file("letters.vcb"));

    // The same words in another order, with other line ends and repeats: the same file.
    WriteText(dir.file("three.txt"), "tones\ndog\ni\nant\r\nstone\ncat\ndog\na\n");
    r = Cli(dir, "mkdict -o again.vcb three.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing bytes shows that the dictionary depends on the set of words alone, not on the
    // order, number or names of the lists or on the output's name.
    EXPECT_EQ(ReadBytes(dir.file("again.vcb")), ReadBytes(dir.file("english.vcb")));

    // An existing dictionary is replaced.
    WriteText(dir.file("four.txt"), "zebra\n");
    // The file name may also be joined to -o. The output below must be "zebra" alone, so the seven
    // old words are replaced and not added to.
    r = Cli(dir, "mkdict -oenglish.vcb four.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Cli(dir, "words english.vcb").out, "zebra\n");
}

TEST(CliMkdict, FailuresLeaveNoFileBehind) {
    TempDir dir;
    WriteText(dir.file("list.txt"), "cat\n");
    // Status 1 stands for a run that failed on its files, 2 for a command line that was refused.
    struct Case {
        const char* arguments;
        int status;
        const char* message;  // part of what standard error says
    } cases[] = {
        {"mkdict -o out.vcb missing.txt", 1, "cannot read the word list 'missing.txt'"},
        {"mkdict -o out.vcb list.txt missing.txt", 1, "cannot read the word list 'missing.txt'"},
        {"mkdict -o nodir/out.vcb list.txt", 1, "cannot create"},
        {"mkdict -o . list.txt", 1, "'.' is not a regular file; it was left as it is"},
        {"mkdict list.txt", 2, "-o OUT.vcb"},
        {"mkdict -o out.vcb", 2, "no word list"},
        {"mkdict -o", 2, "needs a file name"},
        {"mkdict -x -o out.vcb list.txt", 2, "unknown option '-x'"},
        {"mkdict -o a.vcb -o b.vcb list.txt", 2, "given twice"},
        {"mkdict --single-letters A -o out.vcb list.txt", 2, "letters a-z only"},
        {"mkdict -o out.vcb list.txt --single-letters", 2, "needs its letters"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
        // The second row matters here: list.txt is readable, yet the missing list after it must
        // still keep any output from appearing.
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"list.txt"})) << c.arguments;
    }

    // A read-only dictionary is left as it was.
    ASSERT_EQ(Cli(dir, "mkdict -o ro.vcb list.txt").status, 0);
    const std::vector<uint8_t> before = ReadBytes(dir.file("ro.vcb"));
    ASSERT_TRUE(DosSetReadOnly(dir.file("ro.vcb").c_str(), true));
    WriteText(dir.file("other.txt"), "dog\n");
    // The new list differs from the old one, so a dictionary that had been written over would show
    // in the byte comparison.
    const Result r = Cli(dir, "mkdict -o ro.vcb other.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot replace 'ro.vcb'"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(dir.file("ro.vcb")), before);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"list.txt", "other.txt", "ro.vcb"}));
}

// mkdict never writes its dictionary over one of its own word lists (by identity: through a
// link too), never reads a dictionary as a word list, and never replaces what is not a regular
// file; a link to a file has its target replaced and stays a link.
TEST(CliMkdict, NeverWritesOverItsInputsOrWhatIsNotAFile) {
    TempDir dir;
    WriteText(dir.file("list.txt"), "cat\ndog\n");
    CompileDictionary(dir.file("e.vcb"), {"ant", "emu", "owl"});
    // The link's target is relative and so resolves inside the test directory. Writing to link.txt
    // would reach list.txt under another name, which comparing names alone would not notice.
    ASSERT_EQ(symlink("list.txt", dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.vcb").c_str(), 0666), 0);
    // Making a device node usually needs special rights. Failure is therefore accepted, and the
    // row that names "full" and the check of its type are left out.
    const bool device = mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::vector<uint8_t> list = ReadBytes(dir.file("list.txt"));
    const std::vector<uint8_t> dictionary = ReadBytes(dir.file("e.vcb"));
    struct Case {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"mkdict -o list.txt list.txt", "'list.txt' is both a word list and the output; nothing was written"},
        {"mkdict -o link.txt list.txt", "'list.txt' is both a word list and the output"},
        {"mkdict -o e.vcb list.txt e.vcb", "'e.vcb' is both a word list and the output"},
        {"mkdict -o new.vcb list.txt e.vcb", "'e.vcb' is a Kestrum dictionary, not a word list; nothing was written"},
        {"mkdict -o pipe.vcb list.txt", "'pipe.vcb' is not a regular file; it was left as it is"},
        {"mkdict -o full list.txt", "'full' is not a regular file; it was left as it is"},
    };
    for (const Case& c : cases) {
        if (!device && std::string(c.arguments).find("full") != std::string::npos) continue;
        const Result r = Cli(dir, c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
        // Both inputs are compared after each row, so a row that damages one is named in the
        // failure.
        EXPECT_EQ(ReadBytes(dir.file("list.txt")), list) << c.arguments;
        EXPECT_EQ(ReadBytes(dir.file("e.vcb")), dictionary) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.vcb"))) << c.arguments;
    }
    // The pipe must still be a pipe: replacing it by rename would have left a regular file under
    // the same name.
    EXPECT_EQ(std::filesystem::status(dir.file("pipe.vcb")).type(), std::filesystem::file_type::fifo);
    if (device) {
        EXPECT_EQ(std::filesystem::status(dir.file("full")).type(), std::filesystem::file_type::character);
    }

    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
    // The link is made before its target exists, which symlink allows; the next line creates the
    // file it leads to.
    ASSERT_EQ(symlink("sub/real.vcb", dir.file("out.vcb").c_str()), 0);
    CompileDictionary(dir.file("sub/real.vcb"), {"old"});
    const Result r = Cli(dir, "mkdict -o out.vcb list.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out.vcb")));
    EXPECT_EQ(CollectFrom(dir.file("sub/real.vcb"), "*").words, (std::vector<std::string>{"cat", "dog"}));
    // The directory the link leads to must hold real.vcb and nothing else, so no temporary file
    // may stay there either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("sub")), {}), 1);
}

TEST(CliWords, RefusesWhatIsNotADictionary) {
    TempDir dir;
    CompileDictionary(dir.file("good.vcb"), {"a", "cat", "dog", "stone"});
    std::vector<uint8_t> damaged = ReadBytes(dir.file("good.vcb"));
    // The words are stored in order of length, so the cut at the end hits only "stone". The three
    // words before it are still printed, though the status is 1.
    damaged.resize(damaged.size() - 3);  // "stone" loses its codes
    WriteBytes(dir.file("cut.vcb"), damaged);
    // Too short to hold the index at the head of a dictionary. The empty file is a separate case
    // with its own message.
    WriteBytes(dir.file("short.vcb"), std::vector<uint8_t>(100, 0));
    WriteBytes(dir.file("empty.vcb"), {});
    struct Case {
        const char* arguments;
        int status;
        const char* out;
        const char* message;
    } cases[] = {
        {"words good.vcb", 0, "a\ncat\ndog\nstone\n", ""},
        {"words GOOD.VCB", 0, "a\ncat\ndog\nstone\n", ""},  // found without regard to case
        {"words short.vcb", 1, "", "'short.vcb' is not a Kestrum dictionary"},
        {"words empty.vcb", 1, "", "'empty.vcb' is damaged: it is empty"},
        {"words cut.vcb", 1, "a\ncat\ndog\n", "'cut.vcb' is damaged after its first 3 words"},
        {"words missing.vcb", 1, "", "cannot read 'missing.vcb'"},
        {"words .", 1, "", "cannot read '.'"},
        {"words", 2, "", "no FILE given"},
        {"words good.vcb cut.vcb", 2, "", "only one FILE"},
        {"words -q good.vcb", 2, "", "unknown option '-q'"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.arguments;
        // An empty message is found in any text, so for the rows that succeed the status and the
        // output decide.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
}

TEST(CliWords, ReportsABodyDamagedInTheMiddle) {
    TempDir dir;
    CompileDictionary(dir.file("good.vcb"), {"a", "cat", "dog", "stone"});
    std::vector<uint8_t> bytes = ReadBytes(dir.file("good.vcb"));
    // The file keeps its full length, unlike one that was cut short, so the damage can be found
    // only in the contents. The report and the words printed first must be the same as for a cut
    // file.
    bytes[bytes.size() - 3] = 255;  // the first code of "stone"
    WriteBytes(dir.file("bad.vcb"), bytes);
    const Result r = Cli(dir, "words bad.vcb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a\ncat\ndog\n");
    EXPECT_NE(r.err.find("'bad.vcb' is damaged after its first 3 words"), std::string::npos) << r.err;
}

TEST(Cli, HelpAndUsageErrors) {
    TempDir dir;
    struct Case {
        const char* arguments;
        int status;
        const char* text;  // in standard output for help, in standard error otherwise
    } cases[] = {
        {"--help", 0, "mkdict"},
        {"-h", 0, "words"},
        {"mkdict --help", 0, "Usage: kestrum-cli mkdict [--single-letters LETTERS] -o OUT.vcb WORDLIST..."},
        {"mkdict --help", 0, "the one-letter words other than a and i"},
        {"--version", 0, "kestrum-cli "},
        {"words --help", 0, "Usage: kestrum-cli words FILE"},
        {"", 2, "Usage: kestrum-cli SUBCOMMAND"},
        {"frobnicate", 2, "unknown subcommand 'frobnicate'"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        // Help that was asked for goes to standard output with status 0; usage shown because of a
        // mistake, such as no arguments at all, goes to standard error with status 2.
        const std::string& where = c.status == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << c.arguments << ": " << where;
    }
}

#endif
