// The candidate loop's search for a run of letters every match must hold, in the words decoded
// ahead: in every mode the reader hands out the same candidates, lengths and codes, reads the
// same number of words, yields at the same counts and stops at the same word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine_harness.h"

using namespace enginetest;

namespace {

struct Drawn {
    std::vector<std::string> words;
    std::vector<int> lengths;
    std::vector<int64_t> yields;  // wordsChecked at each yield
    int code = -1;
    int64_t checked = 0;
};

Drawn Draw(const std::string& path, const char* pattern, const char* from, uint32_t perYield, int stopAtYield,
         DictionaryReader::LiteralSearch mode) {
    const DictionaryReader::LiteralSearch before = DictionaryReader::UseLiteralSearch(mode);
    InstallTestHost();
    ResetSearchState();
    Drawn run;
    testHost.stopAtYield = stopAtYield;
    testHost.onYield = [&run] { run.yields.push_back(wordsChecked); };
    {
        CompressedDictionaryReader keeper(path.c_str(), 5120);  // keeps wordsPerYield as set
        wordsChecked = 0;
        wordsPerYield = perYield;
        CompressedDictionaryReader reader(path.c_str(), 5120);
        const LetterPool pool = from != nullptr ? PoolOf(from) : LetterPool{};
        char out[MaxWordLength + 1];
        int code = reader.nextCandidate(out, pattern, &pool, 0, 0);
        while (code == CandidateFound) {
            run.words.emplace_back(out);
            run.lengths.push_back(reader.wordLength());
            code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
        }
        run.code = code;
        run.checked = wordsChecked;
    }
    InstallTestHost();
    DictionaryReader::UseLiteralSearch(before);
    return run;
}

TEST(LiteralSearch, EveryModeHandsOutWhatTheWordByWordLoopDoes) {
    TempDir dir;
    const std::string path = dir.file("many.vcb");
    std::vector<std::string> words = RandomWords(2024, 6000, "aabceiqquzzst", 1, 15);
    for (const char* w : {"pizza", "quiz", "jazz", "buzz", "zzz", "quartz", "queue", "abc", "xylophone"}) words.push_back(w);
    CompileDictionary(path, words);

    const struct Case {
        const char* pattern;
        const char* from;  // nullptr: no FROM letters
    } cases[] = {
        {"*zz*", nullptr},   {"*qu*", nullptr},    {"*xyl*", nullptr}, {"?*ss*", nullptr},
        {"*a*zz*", nullptr}, {"*quiz*", nullptr},  {"??*cb", nullptr}, {"*zzz*", nullptr},
        {"*q?u*", nullptr},  {"*abce*", nullptr},  {"?a*", nullptr},   {"*zz*", "abcezzqui"},
        {"*qu*", "AQUIZST"}, {"*nothing*", nullptr}, {"*zz", nullptr},     {"?a*zz", nullptr},
        {"*q?z", nullptr},   {"?*uiz", nullptr},    {"*ing", nullptr},  {"*cb", "ABCEIQUZ"},
    };
    using Mode = DictionaryReader::LiteralSearch;
    for (const Case& c : cases) {
        for (uint32_t perYield : {200u, 7u, 1u}) {
            for (int stopAt : {0, 3}) {
                SCOPED_TRACE(std::string(c.pattern) + " from " + (c.from ? c.from : "(none)") + " every " +
                             std::to_string(perYield) + " stop at " + std::to_string(stopAt));
                const Drawn plain = Draw(path, c.pattern, c.from, perYield, stopAt, Mode::Off);
                for (const Mode mode : {Mode::Plain, Mode::Vector}) {
                    const Drawn fast = Draw(path, c.pattern, c.from, perYield, stopAt, mode);
                    EXPECT_EQ(plain.words, fast.words);
                    EXPECT_EQ(plain.lengths, fast.lengths);
                    EXPECT_EQ(plain.yields, fast.yields);
                    EXPECT_EQ(plain.code, fast.code);
                    EXPECT_EQ(plain.checked, fast.checked);
                }
                if (stopAt == 0 && perYield == 200u && std::string(c.pattern) == "*zz*" && c.from == nullptr) {
                    EXPECT_EQ(plain.code, CandidateNoMore);
                    EXPECT_GT(plain.words.size(), 50u);  // the case has matches to find
                }
            }
        }
    }
}

}  // namespace
