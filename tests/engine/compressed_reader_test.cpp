// The compressed reader: seeks and early ends (counted in words read), the pool test with its
// section skipping, the result codes, and damaged files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_format.h"
#include "engine_harness.h"
#include "platform/kernel/files.h"

using namespace enginetest;

namespace {

// '?' one letter, '*' any run: the meaning of a FIND word, written the plain way.
bool Glob(const char* p, const char* w) {
    if (*p == '\0') return *w == '\0';
    if (*p == '*') return Glob(p + 1, w) || (*w != '\0' && Glob(p, w + 1));
    if (*w == '\0') return false;
    return (*p == '?' || *p == *w) && Glob(p + 1, w + 1);
}

bool Spellable(const std::string& w, LetterPool pool) {
    for (char c : w) {
        uint8_t& n = pool.count[c - 'a'];
        if (n == 0) return false;
        if (n != UnlimitedCount) --n;
    }
    return true;
}

const std::vector<std::string> Sample = {
    "a",    "i",    "at",   "be",   "go",   "re",   "so",    "bat",   "cat",   "cot",  "cut",
    "dog",  "eat",  "rat",  "red",  "rot",  "sad",  "tea",   "cart",  "coat",  "dart", "read",
    "reed", "stop", "able", "rents", "stone", "tones", "zebra", "rested", "string", "singing",
};

class CompressedReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSearchState();
        path = dir.file("sample.vcb");
        CompileDictionary(path, Sample);
        sorted = Sample;
        SortDictionaryWords(sorted);
    }
    TempDir dir;
    std::string path;
    std::vector<std::string> sorted;
};

}  // namespace

TEST_F(CompressedReaderTest, ReadsOnlyTheSectionsAPatternNeeds) {
    struct Case {
        const char* pattern;
        int16_t minLength;
        char startLetter;
        std::vector<std::string> words;
        int32_t checked;  // words read, matching or not
    } cases[] = {
        // (3,c): cat cot cut, then dog sends the reader to (4,c): cart is too long.
        {"c?t", 0, 0, {"cat", "cot", "cut"}, 5},
        // (3,a) to the end of length 3, then the first word of length 4.
        {"?at", 0, 0, {"bat", "cat", "eat", "rat"}, 12},
        // (2,r) .. (6,r): re so | red rot sad | read reed stop | rents stone | rested string |
        // singing is of a later letter at the longest length that has words; (8,r) is the end.
        {"re*", 0, 0, {"re", "red", "read", "reed", "rents", "rested"}, 14},
        {"*", 5, 0, {"rents", "stone", "tones", "zebra", "rested", "string", "singing"}, 7},
        {"???", 0, 'd', {"dog", "eat", "rat", "red", "rot", "sad", "tea"}, 8},
        // s*g: (2,s) so, then all of length 3 up to tea, (4,s) stop, length 5 up to tones,
        // (6,s) string, length 7 singing, end.
        {"s*g", 0, 0, {"string", "singing"}, 18},
        {"*a", 0, 0, {"a", "tea", "zebra"}, static_cast<int32_t>(Sample.size())},
        {"z????", 0, 0, {"zebra"}, 2},
        // (3,t) is the last section of length 3: the marker after tea raises the length.
        {"t?a", 0, 0, {"tea"}, 2},
        // (3,u) is empty and after the last section: the seek lands on the marker.
        {"u??", 0, 0, {}, 1},
    };
    for (const Case& c : cases) {
        const ReaderRun run = CollectFrom(path, c.pattern, nullptr, c.minLength, c.startLetter);
        EXPECT_EQ(run.words, c.words) << c.pattern;
        EXPECT_EQ(run.code, CandidateNoMore) << c.pattern;
        EXPECT_EQ(run.checked, c.checked) << c.pattern;
        for (size_t i = 0; i < run.words.size(); ++i)
            EXPECT_EQ(run.lengths[i], static_cast<int>(run.words[i].size())) << c.pattern;
    }
}

TEST_F(CompressedReaderTest, MatchesExactlyWhatTheWildcardsMean) {
    std::vector<std::string> patterns = {
        "*",   "?",    "??",  "a*",  "*a",   "a*a", "s*t*s", "*ing", "*?*",  "?*?", "**a", "a**",
        "?a*e?", "*ss*", "s?n*g", "*e?", "*t*e*", "t*s", "s*n*", "c?t", "*z*", "???????", "r*d",
        // One star: the word's two ends against the pattern's, the star empty or not.
        "sing*ing", "singing*", "*singing", "*?ing", "s?n*?ng", "re*ed", "rest*ed", "?*??????", "*??", "ab*le",
    };
    std::mt19937 random(7);
    const char alphabet[] = "aegnorst?*";
    for (int i = 0; i < 300; ++i) {
        std::string p;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) p += alphabet[random() % 10];
        patterns.push_back(p);
    }
    for (const std::string& p : patterns) {
        std::vector<std::string> want;
        for (const std::string& w : sorted)
            if (Glob(p.c_str(), w.c_str())) want.push_back(w);
        const ReaderRun run = CollectFrom(path, p.c_str());
        ASSERT_EQ(run.words, want) << p;
    }
}

TEST_F(CompressedReaderTest, PoolLimitsLengthAndLetters) {
    // Every word that fits and can be spelled is found, however the reader skips; no word is
    // longer than the pool, and the first longer one that fits ends the file.
    for (const char* pattern : {"*", "?*", "s*", "*t", "???", "*ing", "st*e", "s*g"}) {
        for (const char* from : {"abet", "tea", "stoneab", "gnisrt", "Sing", "zebraist"}) {
            const LetterPool pool = PoolOf(from);
            const ReaderRun run = CollectFrom(path, pattern, &pool);
            std::vector<std::string> want;
            for (const std::string& w : sorted)
                if (Glob(pattern, w.c_str()) && static_cast<int>(w.size()) <= pool.total && Spellable(w, pool))
                    want.push_back(w);
            EXPECT_EQ(run.words, want) << pattern << " from " << from;
            EXPECT_EQ(run.code, CandidateNoMore);
        }
    }
    const LetterPool four = PoolOf("abet");
    EXPECT_EQ(CollectFrom(path, "*", &four).words,
              (std::vector<std::string>{"a", "at", "be", "bat", "eat", "tea"}));
}

TEST(CompressedReader, PoolSkipsSectionsWhoseFirstLetterIsMissing) {
    TempDir dir;
    const std::string path = dir.file("skip.vcb");
    CompileDictionary(path, {"act", "bat", "bet", "bit", "cat", "tab", "aaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbb",
                             "ccccccccccccccc"});
    LetterPool pool = PoolOf("act");
    ReaderRun run = CollectFrom(path, "???", &pool);
    EXPECT_EQ(run.words, (std::vector<std::string>{"act", "cat"}));
    // act, bat (skips to c), cat, tab, and the first 15-letter word ends the file: bet and bit
    // are never read.
    EXPECT_EQ(run.checked, 5);

    // A letter fixed by the pattern is never skipped over: the word just fails.
    run = CollectFrom(path, "b??", &pool);
    EXPECT_TRUE(run.words.empty());

    // No later letter in the pool at length 15: the file is finished (-1).
    pool = PoolOf("A");
    ResetSearchState();
    CompressedDictionaryReader reader(path.c_str(), 2048);
    char out[MaxWordLength + 1];
    ASSERT_EQ(reader.nextCandidate(out, "???????????????", &pool, 0, 0), CandidateFound);
    EXPECT_STREQ(out, "aaaaaaaaaaaaaaa");
    EXPECT_EQ(reader.leftOver().total, 255 - 15);
    EXPECT_EQ(reader.leftOver().count[0], 255 - 15);
    EXPECT_EQ(reader.nextCandidate(out, nullptr, nullptr, 0, 0), CandidateNoMore);
    EXPECT_EQ(wordsChecked, 2);  // ccccccccccccccc is never read
}

TEST(CompressedReader, UnlimitedLettersAndTheLeftOverPool) {
    TempDir dir;
    const std::string path = dir.file("u.vcb");
    CompileDictionary(path, {"a", "aa", "ab", "aaa", "eat", "tat", "teat"});
    struct Case {
        const char* from;
        std::vector<std::string> words;
    } cases[] = {
        {"A", {"a", "aa", "aaa"}},
        {"aT", {"a", "tat"}},
        {"Te", {}},
        {"aeT", {"a", "eat", "tat", "teat"}},
    };
    for (const Case& c : cases) {
        const LetterPool pool = PoolOf(c.from);
        ResetSearchState();
        CompressedDictionaryReader reader(path.c_str(), 5120);
        ReaderRun run = Collect(reader, "*", &pool);
        EXPECT_EQ(run.words, c.words) << c.from;
    }
    // What is left after "teat" from a, e and unlimited t.
    LetterPool pool = PoolOf("aeT");
    ResetSearchState();
    CompressedDictionaryReader reader(path.c_str(), 5120);
    char out[MaxWordLength + 1];
    int code = reader.nextCandidate(out, "teat", &pool, 0, 0);
    ASSERT_EQ(code, CandidateFound);
    const LetterPool& left = reader.leftOver();
    EXPECT_EQ(left.total, 255 - 4);
    EXPECT_EQ(left.count['a' - 'a'], 0);
    EXPECT_EQ(left.count['e' - 'a'], 0);
    EXPECT_EQ(left.count['t' - 'a'], 255 - 2);
    EXPECT_EQ(left.vowels, 0);
}

TEST(CompressedReader, DictionaryWithoutOneLetterWordsStartsAtLengthTwo) {
    TempDir dir;
    const std::string path = dir.file("two.vcb");
    CompileDictionary(path, {"at", "be", "cat"});
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes[IndexBytes], LengthMarker);
    for (const char* pattern : {"*", "?*", "b*"}) {
        const ReaderRun run = CollectFrom(path, pattern);
        ASSERT_FALSE(run.words.empty()) << pattern;
        EXPECT_EQ(run.lengths.front(), 2) << pattern;
    }
    EXPECT_EQ(CollectFrom(path, "*").words, (std::vector<std::string>{"at", "be", "cat"}));
}

TEST(CompressedReader, EmptyDictionaryIsValidAndYieldsNothing) {
    TempDir dir;
    const std::string path = dir.file("empty.vcb");
    CompileDictionary(path, {});
    for (const char* pattern : {"*", "a", "???????????????"}) {
        const ReaderRun run = CollectFrom(path, pattern);
        EXPECT_TRUE(run.words.empty());
        EXPECT_EQ(run.code, CandidateNoMore);
        EXPECT_EQ(run.checked, 0);
    }
}

TEST(CompressedReader, ResultCodes) {
    TempDir dir;
    const std::string good = dir.file("good.vcb");
    CompileDictionary(good, {"cat"});
    std::vector<uint8_t> bytes = ReadBytes(good);

    const std::string shortFile = dir.file("short.vcb");
    WriteBytes(shortFile, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1000));
    const std::string badMark = dir.file("badmark.vcb");
    std::vector<uint8_t> marked = bytes;
    marked[0] = 0x19;  // entry 0 is 1561
    WriteBytes(badMark, marked);
    const std::string text = dir.file("words.vcb");
    WriteText(text, "cat\r\ndog\r\n");

    EXPECT_EQ(CollectFrom(shortFile, "*").code, CandidateInvalidFile);
    EXPECT_EQ(CollectFrom(badMark, "*").code, CandidateInvalidFile);
    EXPECT_EQ(CollectFrom(text, "c?t").code, CandidateInvalidFile);
    EXPECT_EQ(CollectFrom(good, "").code, CandidateEmptyPattern);
    EXPECT_EQ(CollectFrom(good, "c?t").words, (std::vector<std::string>{"cat"}));

    // Continuing without ever having set up a pattern hands out nothing.
    ResetSearchState();
    CompressedDictionaryReader reader(good.c_str(), 5120);
    char out[MaxWordLength + 1];
    EXPECT_EQ(reader.nextCandidate(out, nullptr, nullptr, 0, 0), CandidateNoMore);
}

TEST(CompressedReader, SectionsBeyondTheLongestLengthEndTheFile) {
    TempDir dir;
    const std::string path = dir.file("long.vcb");
    CompileDictionary(path, {"a", "abcdefghijklmno", "zzzzzzzzzzzzzzz"});
    // The permutation squeeze can ask for a length beyond 15.
    for (int16_t minLength : {int16_t{16}, int16_t{25}, int16_t{40}, int16_t{32767}}) {
        const ReaderRun run = CollectFrom(path, "*", nullptr, minLength);
        EXPECT_TRUE(run.words.empty()) << minLength;
        EXPECT_EQ(run.code, CandidateNoMore);
        EXPECT_EQ(run.checked, 0) << minLength;
    }
    EXPECT_EQ(CollectFrom(path, "????????????????").checked, 0);  // 16 letters
    // The first-letter skip at length 15 stops instead of seeking further.
    EXPECT_EQ(CollectFrom(path, "a*", nullptr, 15).words, (std::vector<std::string>{"abcdefghijklmno"}));
    // A start letter outside a-z counts as 'a'.
    EXPECT_EQ(CollectFrom(path, "*", nullptr, 0, '{').words.size(), 3u);
}

TEST(CompressedReader, FirstReaderOfASearchResetsTheFlags) {
    TempDir dir;
    const std::string path = dir.file("f.vcb");
    CompileDictionary(path, {"cat"});
    abortFlag = 1;
    pauseState = 2;
    wordsPerYield = 7;
    {
        CompressedDictionaryReader first(path.c_str(), 5120);
        EXPECT_EQ(abortFlag, 0);
        EXPECT_EQ(pauseState, 0);
        EXPECT_EQ(wordsPerYield, 200u);
        abortFlag = 1;
        CompressedDictionaryReader second(path.c_str(), 5120);
        EXPECT_EQ(abortFlag, 1);  // another reader is alive: not a new search
        EXPECT_EQ(openReaders, 2);
    }
    EXPECT_EQ(openReaders, 0);
}

TEST(CompressedReader, SixteenthReaderGetsNoFile) {
    TempDir dir;
    const std::string path = dir.file("f.vcb");
    CompileDictionary(path, {"cat"});
    enginetest::testHost.stops.clear();
    std::vector<std::unique_ptr<CompressedDictionaryReader>> readers;
    for (int i = 0; i < 16; ++i) readers.push_back(std::make_unique<CompressedDictionaryReader>(path.c_str(), 2048));
    char out[MaxWordLength + 1];
    const LetterPool none = {};
    EXPECT_EQ(readers[14]->nextCandidate(out, "cat", &none, 0, 0), CandidateFound);
    EXPECT_EQ(readers[15]->nextCandidate(out, "cat", &none, 0, 0), CandidateNoFile);
    EXPECT_EQ(readers[15]->nextCandidate(out, nullptr, nullptr, 0, 0), CandidateNoFile);
    EXPECT_TRUE(enginetest::testHost.stops.empty());
    EXPECT_EQ(abortFlag, 0);
}

TEST(CompressedReader, OpenFailureShowsItsMessagesAndStopsTheSearch) {
    TempDir dir;
    enginetest::testHost.stops.clear();
    ResetSearchState();
    {
        CompressedDictionaryReader reader(dir.file("missing.vcb").c_str(), 5120);
        EXPECT_EQ(abortFlag, 1);
        EXPECT_EQ(wordsPerYield, 1u);
        char out[MaxWordLength + 1];
        const LetterPool none = {};
        EXPECT_EQ(reader.nextCandidate(out, "*", &none, 0, 0), CandidateNoFile);
    }
    ASSERT_EQ(enginetest::testHost.stops.size(), 1u);
    EXPECT_EQ(enginetest::testHost.stops[0].text, enginetest::CannotOpenStop);
}

TEST(CompressedReader, OutOfFileHandlesAddsTheFilesMessage) {
    TempDir dir;
    const std::string path = dir.file("f.vcb");
    CompileDictionary(path, {"cat"});
    // The sanitizer build's type checks need file descriptors of their own the first time they
    // meet a class: let them meet the reader before the process runs out of descriptors.
    { CompressedDictionaryReader warm(path.c_str(), 5120); }
    enginetest::testHost.stops.clear();
    ResetSearchState();

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
    bool stopped = false;
    {
        CompressedDictionaryReader reader(path.c_str(), 5120);
        stopped = abortFlag == 1;
    }
    for (int fd : taken) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(stopped);
    ASSERT_EQ(enginetest::testHost.stops.size(), 2u);
    EXPECT_EQ(enginetest::testHost.stops[0].text, enginetest::CannotOpenStop);
    EXPECT_EQ(enginetest::testHost.stops[1].text, enginetest::NoMoreFilesStop);
}

// ---- Damaged files ----

namespace {

// Checks what a reader handed out from a damaged file: real words only, each as long as the
// reader says, fitting the pattern and spellable from the pool.
void ExpectSaneRun(const ReaderRun& run, const char* pattern, const LetterPool* pool, const std::string& what) {
    ASSERT_NE(run.code, CandidateFound) << what;
    ASSERT_LE(run.words.size(), 1000000u) << what << ": the reader never ended";
    for (size_t i = 0; i < run.words.size(); ++i) {
        const std::string& w = run.words[i];
        ASSERT_GE(w.size(), 1u) << what;
        ASSERT_LE(w.size(), static_cast<size_t>(MaxWordLength)) << what;
        for (char c : w) {
            ASSERT_TRUE(c >= 'a' && c <= 'z') << what << ": " << w;
        }
        ASSERT_EQ(run.lengths[i], static_cast<int>(w.size())) << what;
        ASSERT_TRUE(Glob(pattern, w.c_str())) << what << ": " << w;
        if (pool != nullptr && pool->total != 0) {
            ASSERT_TRUE(Spellable(w, *pool)) << what << ": " << w;
        }
    }
}

std::vector<uint8_t> ValidIndexFor(size_t fileSize) {
    std::vector<uint8_t> bytes(IndexBytes);
    for (int e = 0; e < IndexEntries; ++e) PutLE32(bytes.data() + 4 * e, e == 0 ? IndexBytes : static_cast<uint32_t>(fileSize));
    return bytes;
}

}  // namespace

TEST(DamagedDictionary, TruncatedAnywhereGivesTheWordsBeforeTheCut) {
    TempDir dir;
    const std::string whole = dir.file("whole.vcb");
    std::vector<std::string> words = Sample;
    SortDictionaryWords(words);
    CompileDictionary(whole, words);
    const std::vector<uint8_t> bytes = ReadBytes(whole);
    const std::string cut = dir.file("cut.vcb");
    for (size_t size = IndexBytes; size < bytes.size(); ++size) {
        WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        const ReaderRun run = CollectFrom(cut, "*");
        ASSERT_LE(run.words.size(), words.size());
        ASSERT_TRUE(std::equal(run.words.begin(), run.words.end(), words.begin())) << size;
        ASSERT_EQ(run.code, CandidateNoMore);
    }
}

TEST(DamagedDictionary, BrokenBodiesEndTheFile) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        std::vector<std::string> words;  // what "*" still gets
    } cases[] = {
        {"byte 251 in a word", {254, 0, 15, 0, 225, 251}, {"aa"}},
        {"byte 252 first", {252, 0, 225}, {}},
        {"byte 253 after a prefix", {0, 225, 0, 253}, {"a"}},
        {"byte 255 after a digram", {254, 254, 0, 15, 255}, {}},
        {"marker past length 15", std::vector<uint8_t>(15, 254), {}},
        {"prefix equal to the length", {0, 225, 1, 226}, {"a"}},
        {"prefix beyond the previous word", {254, 0, 15, 254, 254, 254, 3, 225, 225}, {"aa"}},
        {"digram overshooting a one-letter word", {0, 15}, {}},
        {"digram overshooting a later one-letter word", {0, 225, 0, 15}, {"a"}},
        {"digram overshooting a later word's last letter", {254, 254, 0, 15, 225, 15, 15}, {"aaa"}},
        {"digram overshooting the last letter", {254, 254, 0, 15, 16}, {}},
        {"prefix byte inside a word", {254, 0, 225, 0}, {}},
        {"marker inside a word", {254, 0, 225, 254, 225}, {}},
        // After a word of 9 literals, one of 7 literals whose eighth byte, which a digram would
        // be, is not a code at all.
        {"marker as the eighth code of a word",
         {254, 254, 254, 254, 254, 254, 254, 254, 0, 225, 225, 225, 225, 225, 225, 225, 225, 225,
          0, 225, 225, 225, 225, 225, 225, 225, 254},
         {"aaaaaaaaa"}},
        {"byte 251 as the eighth code of a word",
         {254, 254, 254, 254, 254, 254, 254, 254, 0, 225, 225, 225, 225, 225, 225, 225, 225, 225,
          0, 225, 225, 225, 225, 225, 225, 225, 251},
         {"aaaaaaaaa"}},
        {"prefix byte as the eighth code of a word",
         {254, 254, 254, 254, 254, 254, 254, 254, 0, 225, 225, 225, 225, 225, 225, 225, 225, 225,
          0, 225, 225, 225, 225, 225, 225, 225, 3},
         {"aaaaaaaaa"}},
    };
    TempDir dir;
    const std::string path = dir.file("broken.vcb");
    for (const Case& c : cases) {
        // Each body alone, where the reader is near the end of its buffer, and followed by
        // more bytes, where it decodes whole words from the buffer at once.
        for (size_t tail : {0, 64, 200}) {
            std::vector<uint8_t> bytes = ValidIndexFor(IndexBytes + c.body.size() + tail);
            bytes.insert(bytes.end(), c.body.begin(), c.body.end());
            bytes.insert(bytes.end(), tail, 225);
            WriteBytes(path, bytes);
            ResetSearchState();
            CompressedDictionaryReader reader(path.c_str(), 5120);
            const ReaderRun run = Collect(reader, "*");
            EXPECT_EQ(run.words, c.words) << c.what << ", tail " << tail;
            EXPECT_EQ(run.code, CandidateNoMore) << c.what;
            EXPECT_TRUE(reader.bodyDamaged()) << c.what << ", tail " << tail;
        }
    }
}

TEST(DamagedDictionary, RandomBodiesNeverBreakTheReader) {
    std::mt19937 random(1234);
    TempDir dir;
    const std::string path = dir.file("random.vcb");
    const char* patterns[] = {"*", "?", "a*", "*e", "s*t*s", "??????", "c?t", "?*?", "zz*"};
    const char* pools[] = {"", "aet", "abcdefghijklmnopqrstuvwxyz", "A", "eeeeeZ", "qwertyuiop"};
    for (int round = 0; round < 3000; ++round) {
        const size_t bodySize = random() % 300;
        std::vector<uint8_t> bytes = ValidIndexFor(IndexBytes + bodySize);
        // Some rounds keep a mangled index too: entries pointing anywhere, even into the index.
        if (round % 3 == 0)
            for (int e = 1; e < IndexEntries; ++e) PutLE32(bytes.data() + 4 * e, static_cast<uint32_t>(random() % 2200));
        for (size_t i = 0; i < bodySize; ++i) {
            // Mostly bytes that occur, with some that do not.
            const uint32_t r = static_cast<uint32_t>(random() % 100);
            bytes.push_back(r < 10 ? static_cast<uint8_t>(random() % 15)
                            : r < 15 ? LengthMarker
                            : r < 18 ? static_cast<uint8_t>(251 + random() % 5)
                                     : static_cast<uint8_t>(15 + random() % 236));
        }
        WriteBytes(path, bytes);
        const char* pattern = patterns[round % 9];
        const LetterPool pool = PoolOf(pools[round % 6]);
        const int16_t minLength = static_cast<int16_t>(round % 7 == 0 ? random() % 30 : 0);
        ResetSearchState();
        CompressedDictionaryReader reader(path.c_str(), 5120);
        const ReaderRun run = Collect(reader, pattern, &pool, minLength, 0);
        ExpectSaneRun(run, pattern, &pool, "round " + std::to_string(round));
        // A second pattern on the same reader starts from what the first one left in `word`.
        const char* again = patterns[(round + 4) % 9];
        const ReaderRun second = Collect(reader, again, &pool, static_cast<int16_t>(random() % 16), 0);
        ExpectSaneRun(second, again, &pool, "round " + std::to_string(round) + ", second pattern");
    }
}

TEST(DamagedDictionary, PrefixBeyondThePreviousWordAfterASeek) {
    // "aa", then at length 5 a word that claims 3 letters in common with a word of 2: the
    // reader must not take the blank after "aa" for a letter, whichever way it gets there.
    std::vector<uint8_t> body = {254, 0, 15, 254, 254, 254, 3, 225, 225};
    body.insert(body.end(), 64, 225);
    std::vector<uint8_t> bytes = ValidIndexFor(IndexBytes + body.size());
    PutLE32(bytes.data() + 4 * IndexEntry(2, 0), IndexBytes + 1);
    PutLE32(bytes.data() + 4 * IndexEntry(5, 0), IndexBytes + 6);
    bytes.insert(bytes.end(), body.begin(), body.end());
    TempDir dir;
    const std::string path = dir.file("seek.vcb");
    WriteBytes(path, bytes);
    ResetSearchState();
    CompressedDictionaryReader reader(path.c_str(), 5120);
    EXPECT_EQ(Collect(reader, "??").words, (std::vector<std::string>{"aa"}));
    const ReaderRun run = Collect(reader, "*", nullptr, 5);
    EXPECT_TRUE(run.words.empty());
    EXPECT_TRUE(reader.bodyDamaged());
}

// ---- The run decoder against the plain path ----

namespace {

// What one reader hands out for a few patterns in turn, with the state it ends in.
struct Trace {
    std::vector<ReaderRun> runs;
    bool damaged = false;
    bool operator==(const Trace& other) const {
        if (runs.size() != other.runs.size() || damaged != other.damaged) return false;
        for (size_t i = 0; i < runs.size(); ++i) {
            const ReaderRun& a = runs[i];
            const ReaderRun& b = other.runs[i];
            if (a.words != b.words || a.lengths != b.lengths || a.code != b.code || a.checked != b.checked)
                return false;
        }
        return true;
    }
};

struct Draw {
    const char* pattern;
    const char* pool;
    int16_t minLength;
};

Trace TraceOf(const std::string& path, int16_t bufferSize, const std::vector<Draw>& draws, bool runs) {
    CompressedDictionaryReader::UseRunDecoder(runs);
    ResetSearchState();
    Trace trace;
    {
        CompressedDictionaryReader reader(path.c_str(), bufferSize);
        for (const Draw& d : draws) {
            const LetterPool pool = PoolOf(d.pool);
            trace.runs.push_back(Collect(reader, d.pattern, &pool, d.minLength, 0));
        }
        trace.damaged = reader.bodyDamaged();
    }
    CompressedDictionaryReader::UseRunDecoder(true);
    return trace;
}

std::string Describe(const Trace& t) {
    std::string s;
    for (const ReaderRun& r : t.runs) {
        s += "[" + std::to_string(r.words.size()) + " words, code " + std::to_string(r.code) + ", checked " +
             std::to_string(r.checked) + (r.words.empty() ? "" : ", last " + r.words.back()) + "] ";
    }
    return s + (t.damaged ? "damaged" : "sound");
}

// Words of every length with long shared prefixes, runs of letters that make no digram (so
// that a word takes up to 15 code bytes) and runs that are all digrams.
std::vector<std::string> MixedWords(std::mt19937& random, size_t count) {
    const char* alphabets[] = {"abcdefghijklmnopqrstuvwxyz", "bdfghjkmpquvwxyz", "aeilnortsc", "etaoinshr"};
    std::vector<std::string> words;
    std::string last = "a";
    while (words.size() < count) {
        const size_t length = 1 + random() % MaxWordLength;
        const char* letters = alphabets[random() % 4];
        const size_t n = std::strlen(letters);
        std::string w = last.substr(0, std::min(last.size(), static_cast<size_t>(random() % (length + 1))));
        w.resize(std::min(w.size(), length));
        while (w.size() < length) w += letters[random() % n];
        words.push_back(w);
        last = w;
    }
    return words;
}

const std::vector<Draw> Draws = {
    {"*", "", 0}, {"s*", "", 0}, {"?a?e?", "", 0}, {"*", "etaoinsrlc", 0}, {"*", "", 9}, {"b*", "ABDEGU", 3},
};

}  // namespace

TEST(RunDecoder, HandsOutWhatThePlainPathDoes) {
    if (!CompressedDictionaryReader::UseRunDecoder(true)) GTEST_SKIP() << "this processor has no run decoder";
    std::mt19937 random(99);
    TempDir dir;
    const std::string path = dir.file("mixed.vcb");
    CompileDictionary(path, MixedWords(random, 6000));
    for (int16_t buffer : {int16_t{5120}, int16_t{2048}, int16_t{256}}) {
        const Trace plain = TraceOf(path, buffer, Draws, false);
        const Trace runs = TraceOf(path, buffer, Draws, true);
        ASSERT_GT(plain.runs[0].words.size(), 5000u);
        EXPECT_FALSE(plain.damaged);
        EXPECT_TRUE(runs == plain) << "buffer " << buffer << "\nruns:  " << Describe(runs) << "\nplain: " << Describe(plain);
    }
}

TEST(RunDecoder, OneStarPatternsOverWordsOfEveryLength) {
    // Ends of 0 to 10 characters taken from words of 1 to 15 letters, some letters made '?':
    // short and long ends, words whose end lies past the first 9 letters, words too short.
    std::mt19937 random(5);
    TempDir dir;
    const std::string path = dir.file("lengths.vcb");
    std::vector<std::string> words = MixedWords(random, 3000);
    CompileDictionary(path, words);
    SortDictionaryWords(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (int round = 0; round < 150; ++round) {
        const std::string& w = words[random() % words.size()];
        const size_t head = random() % 11;
        const size_t tail = random() % 11;
        // A head and tail longer than the word ask for a longer one, which may not exist.
        const bool fits = head + tail <= w.size();
        std::string p = w.substr(0, std::min(head, w.size())) + "*" + w.substr(w.size() - std::min(tail, w.size()));
        for (char& c : p)
            if (c != '*' && random() % 4 == 0) c = '?';
        std::vector<std::string> want;
        for (const std::string& x : words)
            if (Glob(p.c_str(), x.c_str())) want.push_back(x);
        ResetSearchState();
        const ReaderRun run = CollectFrom(path, p.c_str());
        ASSERT_EQ(run.words, want) << p;
        if (fits) {
            ASSERT_FALSE(want.empty()) << p;  // the word it was taken from
        }
    }
}

TEST(RunDecoder, EndsADamagedFileWhereThePlainPathDoes) {
    // A sound file with a few bytes changed or cut short: the run must stop before the damage
    // and let the plain path end the file there, with the same words, counts and flag.
    if (!CompressedDictionaryReader::UseRunDecoder(true)) GTEST_SKIP() << "this processor has no run decoder";
    std::mt19937 random(7);
    TempDir dir;
    const std::string sound = dir.file("sound.vcb");
    CompileDictionary(sound, MixedWords(random, 1500));
    const std::vector<uint8_t> bytes = ReadBytes(sound);
    const std::string path = dir.file("damaged.vcb");
    const uint8_t kinds[] = {LengthMarker, 251, 255, 0, 14, 15, 224, 225, 250};
    int damagedFiles = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = bytes;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < changes; ++k) {
            const size_t at = IndexBytes + random() % (damaged.size() - IndexBytes);
            damaged[at] = round % 2 == 0 ? kinds[random() % 9] : static_cast<uint8_t>(random());
        }
        if (round % 5 == 0) damaged.resize(IndexBytes + random() % (damaged.size() - IndexBytes));
        WriteBytes(path, damaged);
        const int16_t buffer = round % 3 == 0 ? 256 : 5120;
        const Trace plain = TraceOf(path, buffer, Draws, false);
        const Trace runs = TraceOf(path, buffer, Draws, true);
        if (plain.damaged) ++damagedFiles;
        ASSERT_TRUE(runs == plain) << "round " << round << "\nruns:  " << Describe(runs) << "\nplain: " << Describe(plain);
    }
    EXPECT_GT(damagedFiles, 100);
}
