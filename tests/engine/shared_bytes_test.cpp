// Shared dictionary bytes: inside a scope the readers after the first take the file from memory
// (and, for a sound file, from its decoded words), and hand out exactly what a reader over its
// own stream hands out: the same words, lengths, left-over pools, codes and words read, the
// same yields, and the same stop. Outside a scope, and after it, nothing is shared.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine/dictionary_format.h"
#include "engine_harness.h"

using namespace enginetest;

namespace {

// A list with long runs of words that share first letters, of every length from 1 to 15, so
// that the pool test passes over whole runs and skips sections.
std::vector<std::string> ManyWords() {
    std::vector<std::string> words = {"a", "i", "at", "be", "cat", "dog", "zebra", "stone", "tones"};
    const std::vector<std::string> random = RandomWords(12345, 3000, "aeilnorstcdgmpbuy", 1, 15);
    words.insert(words.end(), random.begin(), random.end());
    return words;
}

struct Step {
    std::string word;
    int length;
    LetterPool left;
};

struct Drawn {
    std::vector<Step> steps;
    int code = -1;
    int64_t checked = 0;
    std::vector<int64_t> yields;  // wordsChecked at each progress message
};

std::vector<int64_t>* yieldLog = nullptr;
int32_t stopAt = -1;  // the yield that sets abortFlag (-1: none)

// Notes each yield of the host, and stops at the stopAt-th of a run.
void NoteYield() {
    if (yieldLog != nullptr) {
        yieldLog->push_back(wordsChecked);
        if (static_cast<int32_t>(yieldLog->size()) == stopAt) abortFlag = 1;
    }
}

struct Case {
    const char* pattern;
    const char* from;  // nullptr: no FROM letters
    int16_t minLength;
    int16_t startLetter;
};

// Runs one case on `reader`: the pattern set up, then every candidate drawn.
Drawn Draw(CompressedDictionaryReader& reader, const Case& c) {
    Drawn run;
    abortFlag = 0;
    yieldLog = &run.yields;
    const LetterPool pool = c.from != nullptr ? PoolOf(c.from) : LetterPool{};
    char out[MaxWordLength + 1];
    int code = reader.nextCandidate(out, c.pattern, &pool, c.minLength, c.startLetter);
    while (code == CandidateFound) {
        run.steps.push_back({out, reader.wordLength(), reader.leftOver()});
        code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
    }
    run.code = code;
    run.checked = wordsChecked;
    yieldLog = nullptr;
    return run;
}

void ExpectSameRun(const Drawn& shared, const Drawn& own, const std::string& what) {
    ASSERT_EQ(shared.steps.size(), own.steps.size()) << what;
    for (size_t i = 0; i < own.steps.size(); ++i) {
        EXPECT_EQ(shared.steps[i].word, own.steps[i].word) << what << " candidate " << i;
        EXPECT_EQ(shared.steps[i].length, own.steps[i].length) << what << " candidate " << i;
        EXPECT_EQ(0, std::memcmp(&shared.steps[i].left, &own.steps[i].left, sizeof(LetterPool)))
            << what << " pool left after " << own.steps[i].word;
    }
    EXPECT_EQ(shared.code, own.code) << what;
    EXPECT_EQ(shared.checked, own.checked) << what;
    EXPECT_EQ(shared.yields, own.yields) << what;
}

class SharedBytesTest : public testing::Test {
protected:
    void SetUp() override {
        InstallTestHost();
        testHost.onYield = NoteYield;
        ResetSearchState();
        path = dir.file("many.vcb");
        CompileDictionary(path, ManyWords());
        stopAt = -1;
    }
    void TearDown() override {
        InstallTestHost();
        stopAt = -1;
    }

    // The case on a reader over its own stream, then on a reader of a scope that has already
    // read the file twice, each with the same yield interval.
    void Compare(const Case& c, uint32_t perYield) {
        const std::string what = std::string(c.pattern) + " from " + (c.from ? c.from : "(none)") + " min " +
                                 std::to_string(c.minLength) + " start " + std::to_string(c.startLetter) +
                                 " every " + std::to_string(perYield);
        Drawn own;
        {
            CompressedDictionaryReader keeper(path.c_str(), 2048);  // keeps wordsPerYield as set
            wordsChecked = 0;
            wordsPerYield = perYield;
            CompressedDictionaryReader reader(path.c_str(), 2048);
            ASSERT_FALSE(reader.readsSharedBytes());
            own = Draw(reader, c);
        }
        Drawn shared;
        {
            DictionaryBytesScope scope;
            CompressedDictionaryReader first(path.c_str(), 2048);
            EXPECT_FALSE(first.readsSharedBytes()) << "the first reader reads its stream";
            wordsChecked = 0;
            wordsPerYield = perYield;
            CompressedDictionaryReader second(path.c_str(), 2048);
            EXPECT_TRUE(second.readsSharedBytes());
            shared = Draw(second, c);
            // A third reader of the same scope, after the second has left its marks.
            wordsChecked = 0;
            wordsPerYield = perYield;
            CompressedDictionaryReader third(path.c_str(), 2048);
            EXPECT_TRUE(third.readsSharedBytes());
            ExpectSameRun(Draw(third, c), own, what + " (third reader)");
        }
        ExpectSameRun(shared, own, what);
    }

    TempDir dir;
    std::string path;
};

const Case Cases[] = {
    {"*", "anagramsolution", 0, 0},  // the multi-word levels
    {"*", "stone", 0, 0},
    {"*", "aeilnorst", 4, 'n'},      // an ordered level: minimum length and start letter
    {"*", "zzyyb", 0, 0},            // few words pass, most sections skipped
    {"*", "aeiLnorst", 0, 0},        // an unlimited letter
    {"*", "qqq", 0, 0},              // nothing in the pool starts a word
    {"*", nullptr, 0, 0},            // no FROM letters: every word
    {"*", nullptr, 12, 0},
    {"c?t", nullptr, 0, 0},
    {"re*", "aeilnorstcdgmp", 0, 0},
    {"s*t*s", nullptr, 0, 0},
    {"???", "aeinst", 0, 'd'},
    {"*ing", nullptr, 0, 0},
};

TEST_F(SharedBytesTest, ASharedReaderHandsOutWhatItsOwnStreamWould) {
    for (const Case& c : Cases) {
        for (uint32_t perYield : {200u, 7u, 1u}) Compare(c, perYield);
    }
}

TEST_F(SharedBytesTest, AStopAtAYieldStopsAtTheSameWord) {
    for (int32_t stop : {1, 2, 5}) {
        stopAt = stop;
        Compare({"*", "anagramsolution", 0, 0}, 13);
        Compare({"*", "aeilnorst", 0, 0}, 3);
    }
}

TEST_F(SharedBytesTest, NothingIsSharedOutsideAScopeOrAfterIt) {
    {
        CompressedDictionaryReader a(path.c_str(), 2048);
        CompressedDictionaryReader b(path.c_str(), 2048);
        EXPECT_FALSE(b.readsSharedBytes());
    }
    {
        DictionaryBytesScope scope;
        CompressedDictionaryReader a(path.c_str(), 2048);
        CompressedDictionaryReader b(path.c_str(), 2048);
        EXPECT_TRUE(b.readsSharedBytes());
    }
    // A new scope (the next search) reads the file as it is now.
    CompileDictionary(path, {"cat", "dog"});
    DictionaryBytesScope scope;
    CompressedDictionaryReader a(path.c_str(), 2048);
    CompressedDictionaryReader b(path.c_str(), 2048);
    ASSERT_TRUE(b.readsSharedBytes());
    const Drawn run = Draw(b, {"*", nullptr, 0, 0});
    ASSERT_EQ(run.steps.size(), 2u);
    EXPECT_EQ(run.steps[0].word, "cat");
    EXPECT_EQ(run.steps[1].word, "dog");
}

TEST_F(SharedBytesTest, AFileThatWillNotOpenStillStopsTheSearchWithItsMessage) {
    DictionaryBytesScope scope;
    const std::string missing = dir.file("missing.vcb");
    for (int attempt = 0; attempt < 2; ++attempt) {
        enginetest::testHost.stops.clear();
        CompressedDictionaryReader reader(missing.c_str(), 2048);
        EXPECT_EQ(abortFlag, 1);
        EXPECT_FALSE(reader.readsSharedBytes());
        char out[MaxWordLength + 1];
        const LetterPool none = {};
        EXPECT_EQ(reader.nextCandidate(out, "*", &none, 0, 0), CandidateNoFile);
        ASSERT_EQ(enginetest::testHost.stops.size(), 1u);
        EXPECT_EQ(enginetest::testHost.stops[0].text, enginetest::CannotOpenStop);
    }
}

// Files the decoded table must not stand for: the readers still read them from the shared
// bytes, with the byte decoder, and agree with their own streams.
TEST_F(SharedBytesTest, AFileWhoseIndexAndBodyDisagreeIsNotDecodedAhead) {
    CompileDictionary(path, {"at", "be", "cat", "cot", "dog", "stone"});
    const std::vector<uint8_t> sound = ReadBytes(path);
    auto index = [](const std::vector<uint8_t>& bytes) {
        uint32_t entries[IndexEntries];
        for (int e = 0; e < IndexEntries; ++e) entries[e] = GetLE32(bytes.data() + 4 * e);
        return std::vector<uint32_t>(entries, entries + IndexEntries);
    };
    auto decodes = [&](const std::vector<uint8_t>& bytes) {
        const std::vector<uint32_t> v = index(bytes);
        uint32_t entries[IndexEntries];
        std::copy(v.begin(), v.end(), entries);
        return CheckAndDecodeDictionary(bytes, entries) != nullptr;
    };
    ASSERT_TRUE(decodes(sound));
    const std::unique_ptr<DecodedDictionary> table = [&] {
        const std::vector<uint32_t> v = index(sound);
        uint32_t entries[IndexEntries];
        std::copy(v.begin(), v.end(), entries);
        return CheckAndDecodeDictionary(sound, entries);
    }();
    ASSERT_EQ(table->size(), 6u);
    EXPECT_EQ(std::string(table->text[2].data()), "cat ");
    EXPECT_EQ(table->letterSet[5], (1u << ('s' - 'a')) | (1u << ('t' - 'a')) | (1u << ('o' - 'a')) |
                                       (1u << ('n' - 'a')) | (1u << ('e' - 'a')));

    const uint32_t catAt = GetLE32(sound.data() + 4 * IndexEntry(3, 'c' - 'a'));
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"an entry inside a word", [&](std::vector<uint8_t>& b) { PutLE32(b.data() + 4 * IndexEntry(3, 'c' - 'a'), catAt + 1); }},
        {"an entry in the part of another length",
         [&](std::vector<uint8_t>& b) { PutLE32(b.data() + 4 * IndexEntry(4, 'c' - 'a'), catAt); }},
        {"an entry past the end", [&](std::vector<uint8_t>& b) {
             PutLE32(b.data() + 4 * IndexEntry(15, 'z' - 'a'), static_cast<uint32_t>(b.size() + 10));
         }},
        {"a marker at the end", [&](std::vector<uint8_t>& b) { b.push_back(LengthMarker); }},
        {"a byte that never occurs", [&](std::vector<uint8_t>& b) { b[catAt + 1] = 252; }},
        {"a file cut inside a word", [&](std::vector<uint8_t>& b) { b.pop_back(); }},
    };
    const Case cases[] = {{"*", "stonecat", 0, 0}, {"*", nullptr, 0, 0}, {"c?t", nullptr, 0, 0}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = sound;
        d.apply(bytes);
        EXPECT_FALSE(decodes(bytes)) << d.what;
        WriteBytes(path, bytes);
        for (const Case& c : cases) Compare(c, 200);
    }
}

}  // namespace
