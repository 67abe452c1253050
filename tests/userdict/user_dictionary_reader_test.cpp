/*
 * Runs the user dictionary reader over small files written for the purpose and checks which words
 * it hands out. Reading is a pass: the first nextCandidate call gives a pattern and a letter pool,
 * and later calls with null for both continue until a code other than CandidateFound comes back.
 * An empty pool leaves the letters unrestricted, so most tests look at the file format and the
 * pattern alone. The reader keeps its place in the file between passes, so tests that need the
 * whole file construct a new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/search_state.h"
#include "platform/backends/headless.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "engine/user_dictionary_reader.h"
#include "results/program_search_host.h"

namespace {

LetterPool NoLetters() {
    return LetterPool{};
}

// A pool of the given lower-case letters, each usable once.
LetterPool PoolOf(const std::string& letters) {
    // The letters must be 'a' to 'z', since each one indexes count directly. A repeated letter
    // raises its count, and total and vowels must agree with the counts: "tacodg" gives a total of
    // 6 with 2 vowels.
    LetterPool pool{};
    for (char c : letters) {
        ++pool.count[c - 'a'];
        ++pool.total;
        if (IsVowelLetter(c)) ++pool.vowels;
    }
    return pool;
}

// Gives each test a file path of its own and freshly set globals, with helpers that write the file
// and run a pass to its end.
class UserDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes the platform start once per process, in the first test's SetUp, and
        // later tests reuse its result. The headless state is then cleared for each test.
        static bool initialised = PlatformInit(Backend::Headless);
        ASSERT_TRUE(initialised);
        headless::Clear();
        appInstance = 0x31;
        ASSERT_TRUE(LoadProgramResources(appInstance));
        // The process id and test name keep tests running at the same time in separate processes
        // from sharing a file.
        path_ = std::filesystem::temp_directory_path() /
                ("kestrum-usr-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".usr");
        // These globals outlive a test, and some tests compare wordsChecked with an exact number,
        // so counting has to start from zero.
        wordsChecked = 0;
        progressWindow = 0;
    }
    void TearDown() override {
        // The error_code overload reports a failure without throwing, so cleaning up cannot fail a
        // test.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    void WriteFile(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a reader opens it. Opening also truncates, which lets one test write several files in
        // turn.
        std::ofstream(path_, std::ios::binary) << bytes;
    }

    // Every candidate the reader hands out for `pattern` with `pool`.
    std::vector<std::string> Candidates(UserDictionaryReader& reader, const char* pattern,
                                        const LetterPool& pool, int* lastCode = nullptr) {
        std::vector<std::string> words;
        // Room for the longest word and its terminating NUL.
        char out[MaxWordLength + 1];
        int code = reader.nextCandidate(out, pattern, &pool, 0, 0);
        while (code == CandidateFound) {
            words.emplace_back(out);
            // Null for the pattern and the pool continues the pass; giving the pattern again would
            // start a new one.
            code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
        }
        // This is the code that ended the loop, so it is never CandidateFound.
        if (lastCode) *lastCode = code;
        return words;
    }

    std::vector<std::string> AllWords(const std::string& bytes) {
        WriteFile(bytes);
        // A new reader for each call starts at the head of the file just written.
        UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
        LetterPool none = NoLetters();
        return Candidates(reader, "*", none);
    }

    std::filesystem::path path_;
};

using Words = std::vector<std::string>;

TEST_F(UserDictionaryTest, ReadsEveryWellFormedLineAndPassesOverTheRest) {
    struct Case {
        const char* what;
        std::string bytes;
        Words words;
    };
    // Over-long lines must be dropped whole: 25 q's do not become a word of 15 and one of 10, and
    // the "abc" after 300 r's is not a word. The control bytes row gives its length, 14, because
    // the literal holds a NUL that would otherwise end the string at "ca".
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF lines", "a\r\ncat\r\ndog\r\nable\r\n", {"a", "cat", "dog", "able"}},
        {"LF-only lines", "cat\ndog\nable\n", {"cat", "dog", "able"}},
        {"last line without end", "cat\r\nzebra", {"cat", "zebra"}},
        {"blank and blank-led lines", "\r\ncat\r\n\n  dog\r\n dig\r\nbird\r\n", {"cat", "bird"}},
        {"fifteen letters is a word", "abcdefghijklmno\r\n", {"abcdefghijklmno"}},
        {"sixteen letters is not", "abcdefghijklmnop\r\ncat\r\n", {"cat"}},
        {"a long line is one line", std::string(25, 'q') + "\r\nzip\r\n", {"zip"}},
        {"very long line", std::string(300, 'r') + "abc\r\nend", {"end"}},
        {"capitals, digits, others", "Cat\r\nc4t\r\nca-t\r\ncat \r\nca\tt\r\ncot\r\n", {"cot"}},
        {"a CR ends the line", "cat\rdog\r\nbee\r\r\n", {"cat", "dog", "bee"}},
        {"lone CR line ends", "cat\rdog\rqqq\r", {"cat", "dog", "qqq"}},
        {"control bytes", std::string("ca\0t\r\n\x1a\r\nant\r\n", 14), {"ant"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AllWords(c.bytes), c.words) << c.what;
}

TEST_F(UserDictionaryTest, OneStarPatternsMatchTheWordsEnds) {
    // The words are in no order of length: each is matched by its own length.
    WriteFile("singing\r\nsing\r\nring\r\nstring\r\ngin\r\nsings\r\nrings\r\ningot\r\n");
    // A star may stand for no letters, but the parts around it may not overlap. So "sing*ing"
    // needs at least 7 letters and passes over "sing", while "?*?ing" needs at least 5 and passes
    // over "sing" and "ring".
    const struct {
        const char* pattern;
        Words words;
    } cases[] = {
        {"*ing", {"singing", "sing", "ring", "string"}},
        {"s*", {"singing", "sing", "string", "sings"}},
        {"?*?ing", {"singing", "string"}},
        {"sing*ing", {"singing"}},
        {"sing*", {"singing", "sing", "sings"}},
        {"*?s", {"sings", "rings"}},
        {"?*", {"singing", "sing", "ring", "string", "gin", "sings", "rings", "ingot"}},
        {"ingot*x", {}},
    };
    const LetterPool none = NoLetters();
    for (const auto& c : cases) {
        UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
        EXPECT_EQ(Candidates(reader, c.pattern, none), c.words) << c.pattern;
    }
}

TEST_F(UserDictionaryTest, RandomFilesYieldOnlyWordsOfTheFormat) {
    // Bytes drawn mostly from what a word list holds, with the odd stray byte.
    const std::string alphabet = "abcdexyzABZ09 \r\n\n\r\t-\x1a\xff";
    // The fixed seed makes the same 300 files on every run, so the round number in a failure
    // message is enough to find the file again. Unsigned arithmetic wraps, as the generator needs.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    size_t wordsSeen = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const uint32_t length = next() % 400;
        for (uint32_t i = 0; i < length; ++i) {
            // About one byte in four comes from the alphabet and the rest are lower-case letters.
            // Line ends added about once in 12 bytes keep many lines short enough to be words.
            bytes += (next() % 4 == 0) ? alphabet[next() % alphabet.size()]
                                       : static_cast<char>('a' + next() % 26);
            if (next() % 12 == 0) bytes += "\r\n";
        }
        for (const std::string& w : AllWords(bytes)) {
            ++wordsSeen;
            ASSERT_GE(w.size(), 1u) << round;
            ASSERT_LE(w.size(), static_cast<size_t>(MaxWordLength)) << round;
            for (char c : w) ASSERT_TRUE(c >= 'a' && c <= 'z') << round << " " << w;
        }
    }
    // Without this the test would also pass if the reader returned nothing.
    EXPECT_GT(wordsSeen, 300u);  // the files did hold words
}

TEST_F(UserDictionaryTest, AFixedLengthPatternStopsAtTheFirstLongerWord) {
    WriteFile("cat\r\ndog\r\nable\r\nbird\r\n");
    UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
    LetterPool none = NoLetters();
    int code = -1;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Candidates(reader, "???", none, &code), (Words{"cat", "dog"}));
    EXPECT_EQ(code, CandidateNoMore);
    EXPECT_EQ(wordsChecked, 3);  // cat, dog, and able, which ended the file
}

TEST_F(UserDictionaryTest, ShorterWordsThanThePatternAreNotEvenCounted) {
    WriteFile("a\r\ncat\r\ndog\r\nable\r\nbird\r\nzebra\r\n");
    UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
    LetterPool none = NoLetters();
    EXPECT_EQ(Candidates(reader, "????", none), (Words{"able", "bird"}));
    // The shorter a, cat and dog add nothing to the count, while zebra is counted although it is
    // too long and is not handed out.
    EXPECT_EQ(wordsChecked, 3);  // able, bird, zebra
}

TEST_F(UserDictionaryTest, ANewPatternGoesOnFromWhereThePreviousPassStopped) {
    WriteFile("cat\r\ndog\r\nable\r\nbird\r\n");
    UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
    LetterPool none = NoLetters();
    // Both passes use the same reader on purpose, because a new pattern does not rewind the file.
    EXPECT_EQ(Candidates(reader, "c??", none), (Words{"cat"}));
    // dog's later first letter ended the length for "c??", and able, read next, was too long:
    // the next pass starts after able.
    EXPECT_EQ(Candidates(reader, "*", none), (Words{"bird"}));
}

TEST_F(UserDictionaryTest, TakesLettersFromThePool) {
    WriteFile("cat\r\n");
    struct Case {
        const char* letters;
        bool passes;
    };
    // "tcx" has three letters but no a, so cat cannot be spelt; the spare z in "tacz" does no
    // harm.
    for (const Case& c : {Case{"tac", true}, Case{"tcx", false}, Case{"tacz", true}}) {
        UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
        LetterPool pool = PoolOf(c.letters);
        char out[MaxWordLength + 1];
        int code = reader.nextCandidate(out, "???", &pool, 0, 0);
        EXPECT_EQ(code == CandidateFound, c.passes) << c.letters;
    }

    UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
    LetterPool pool = PoolOf("tac");
    char out[MaxWordLength + 1];
    ASSERT_EQ(reader.nextCandidate(out, "???", &pool, 0, 0), CandidateFound);
    EXPECT_STREQ(out, "cat");
    const LetterPool& left = reader.leftOver();
    EXPECT_EQ(left.total, 0);
    EXPECT_EQ(left.vowels, 0);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(left.count[i], 0) << char('a' + i);
    EXPECT_EQ(pool.total, 3);  // the caller's pool is untouched
}

TEST_F(UserDictionaryTest, LeavesTheUnusedLettersForFurtherWords) {
    WriteFile("cat\r\ncats\r\n");
    UserDictionaryReader reader(path_.c_str(), UserDictionaryBufferSize);
    LetterPool pool = PoolOf("tacodg");
    char out[MaxWordLength + 1];
    ASSERT_EQ(reader.nextCandidate(out, "*", &pool, 0, 0), CandidateFound);
    EXPECT_STREQ(out, "cat");
    const LetterPool& left = reader.leftOver();
    // Taking c, a and t from "tacodg" leaves o, d and g: three letters, one of them a vowel.
    EXPECT_EQ(left.total, 3);
    EXPECT_EQ(left.vowels, 1);
    EXPECT_EQ(left.count['o' - 'a'], 1);
    EXPECT_EQ(left.count['a' - 'a'], 0);
    // cats needs an s: not spellable, so the file ends there.
    EXPECT_NE(reader.nextCandidate(out, nullptr, nullptr, 0, 0), CandidateFound);
}

TEST_F(UserDictionaryTest, AMissingFileIsAnEmptyDictionary) {
    // The answer is queued before the reader is constructed, ready for a message box about the
    // file.
    headless::Answer(IDOK);
    UserDictionaryReader reader((path_.string() + ".none").c_str(), UserDictionaryBufferSize);
    EXPECT_EQ(reader.readNextWord(), 0);
    // The reader still counts as valid without its file; the missing file shows in
    // CandidateNoFile, a different code from the CandidateNoMore that ends an ordinary pass.
    EXPECT_EQ(reader.isValid(), 1);
    char out[MaxWordLength + 1];
    LetterPool none = NoLetters();
    EXPECT_EQ(reader.nextCandidate(out, "*", &none, 0, 0), CandidateNoFile);
    // The flag is global and SetUp does not reset it, so it is cleared here for the tests that
    // follow.
    abortFlag = 0;
}

}  // namespace
