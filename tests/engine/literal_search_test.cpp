// The candidate loop's search for a run of letters every match must hold, in the words decoded
// ahead, and the reader's pass over the words that lack a rare letter of the pattern: in every
// mode the reader hands out the same candidates, lengths and codes, reads the same number of
// words, yields at the same counts, stops at the same word and ends a damaged file at the same
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine_harness.h"

using namespace enginetest;

namespace {

struct Drawn {
    std::vector<std::string> words;
    std::vector<int> lengths;
    std::vector<int64_t> yields;  // wordsChecked at each yield
    int code = -1;
    int64_t checked = 0;
    // Where a stop at a yield left the reader: the candidates drawn on after it, the code and
    // count they end with, and whether the file was found damaged.
    std::vector<std::string> after;
    int codeAfter = -1;
    int64_t checkedAfter = 0;
    bool damaged = false;
};

Drawn Draw(const std::string& path, const char* pattern, const char* from, uint32_t perYield, int stopAtYield,
         DictionaryReader::LiteralSearch mode, bool letterPass = false, int16_t bufferSize = 5120) {
    const DictionaryReader::LiteralSearch before = DictionaryReader::UseLiteralSearch(mode);
    const bool passBefore = DictionaryReader::UseLetterPass(letterPass);
    InstallTestHost();
    ResetSearchState();
    Drawn run;
    testHost.stopAtYield = stopAtYield;
    testHost.onYield = [&run] { run.yields.push_back(wordsChecked); };
    {
        CompressedDictionaryReader keeper(path.c_str(), 5120);  // keeps wordsPerYield as set
        wordsChecked = 0;
        wordsPerYield = perYield;
        CompressedDictionaryReader reader(path.c_str(), bufferSize);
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
        if (code == CandidateStopped) {
            abortFlag = 0;
            testHost.stopAtYield = 0;
            while ((code = reader.nextCandidate(out, nullptr, nullptr, 0, 0)) == CandidateFound) run.after.emplace_back(out);
            run.codeAfter = code;
            run.checkedAfter = wordsChecked;
        }
        run.damaged = reader.bodyDamaged();
    }
    InstallTestHost();
    DictionaryReader::UseLiteralSearch(before);
    DictionaryReader::UseLetterPass(passBefore);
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
                for (const auto& [mode, letterPass] : {std::pair{Mode::Plain, false}, {Mode::Vector, false},
                                                        {Mode::Off, true}, {Mode::Vector, true}}) {
                    SCOPED_TRACE(std::string("letter pass ") + (letterPass ? "on" : "off"));
                    const Drawn fast = Draw(path, c.pattern, c.from, perYield, stopAt, mode, letterPass);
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

namespace {

// Words as a sorted list has them: each shares a random part of the one before, the rest drawn
// from mostly common letters, now and then z, q or x.
std::vector<std::string> ListLikeWords(uint32_t seed, size_t count) {
    const std::string common = "aaeeiioouulnnrrsstttcbdfghkmpvy";
    std::vector<std::string> words = RandomWords(seed, static_cast<int>(count), common, 1, MaxWordLength);
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (size_t i = 1; i < words.size(); ++i) {
        std::string& w = words[i];
        const std::string& before = words[i - 1];
        const size_t keep = std::min<size_t>(next() % (w.size() + 1), before.size());
        w.replace(0, keep, before, 0, keep);
        if (next() % 6 == 0) w[next() % w.size()] = "zqxz"[next() % 4];
        if (next() % 40 == 0 && w.size() > 2) w.replace(next() % (w.size() - 1), 2, "zz");
    }
    return words;
}

// Draw on a reader that decodes from the bytes its search shares (the second reader of a file
// in a DictionaryBytesScope: the whole file in memory).
Drawn DrawShared(const std::string& path, const char* pattern, const char* from, uint32_t perYield, int stopAtYield,
                 DictionaryReader::LiteralSearch mode, bool letterPass) {
    DictionaryBytesScope scope;
    return Draw(path, pattern, from, perYield, stopAtYield, mode, letterPass);
}

void ExpectSame(const Drawn& plain, const Drawn& fast) {
    EXPECT_EQ(plain.words, fast.words);
    EXPECT_EQ(plain.lengths, fast.lengths);
    EXPECT_EQ(plain.yields, fast.yields);
    EXPECT_EQ(plain.code, fast.code);
    EXPECT_EQ(plain.checked, fast.checked);
    EXPECT_EQ(plain.after, fast.after);
    EXPECT_EQ(plain.codeAfter, fast.codeAfter);
    EXPECT_EQ(plain.checkedAfter, fast.checkedAfter);
    EXPECT_EQ(plain.damaged, fast.damaged);
}

}  // namespace

// The words without the pattern's rare letter are passed over undecoded: the same candidates,
// counts and yields as when every word is decoded and tested, a stop at any yield included, and
// the reader left where the words after the stop come out the same.
TEST(LiteralSearch, PassingOverWordsWithoutARareLetterChangesNothing) {
    TempDir dir;
    const std::string path = dir.file("list.vcb");
    CompileDictionary(path, ListLikeWords(11, 20000));
    using Mode = DictionaryReader::LiteralSearch;
    const struct Case {
        const char* pattern;
        const char* from;
    } cases[] = {
        {"*zz*", nullptr}, {"*z*", nullptr},   {"*qu*", nullptr},       {"?*x?e*", nullptr}, {"*z*q*", nullptr},
        {"*q", nullptr},   {"??z*", nullptr},  {"*j*", nullptr},        {"*xyl*", nullptr},  {"*z*", "AEIOUZTSRN"},
        {"*zz", nullptr},  {"?????*x", nullptr}, {"*w*", nullptr},
    };
    for (const Case& c : cases) {
        for (uint32_t perYield : {200u, 57u, 7u, 1u}) {
            for (int stopAt : {0, 1, 4}) {
                SCOPED_TRACE(std::string(c.pattern) + " from " + (c.from ? c.from : "(none)") + " every " +
                             std::to_string(perYield) + " stop at " + std::to_string(stopAt));
                const Drawn plain = Draw(path, c.pattern, c.from, perYield, stopAt, Mode::Off, false);
                for (const Mode mode : {Mode::Off, Mode::Vector}) {
                    for (int16_t buffer : {int16_t{5120}, int16_t{256}}) {
                        SCOPED_TRACE("buffer " + std::to_string(buffer));
                        ExpectSame(plain, Draw(path, c.pattern, c.from, perYield, stopAt, mode, true, buffer));
                    }
                    SCOPED_TRACE("shared bytes");
                    ExpectSame(plain, DrawShared(path, c.pattern, c.from, perYield, stopAt, mode, true));
                }
                if (stopAt == 0 && perYield == 200u && std::string(c.pattern) == "*z*" && c.from == nullptr) {
                    EXPECT_GT(plain.words.size(), 1000u);  // the case has matches to find
                    EXPECT_GT(plain.checked, 15000);
                }
            }
        }
    }
}

// The readers take what the processor can do from the C library's record of it; their answers
// are the ones the compiler's own check gives (a pass or decoder never switched off on a processor
// that has its instructions, nor on one that lacks them).
TEST(LiteralSearch, TheProcessorCheckAgreesWithTheCompilersOwn) {
#if defined(__x86_64__) && defined(__GNUC__)
    const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
                      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(CompressedDictionaryReader::CanPassWithoutDecoding(), wide);
    const bool shuffle = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(CompressedDictionaryReader::UseRunDecoder(true), shuffle);
#else
    GTEST_SKIP() << "no processor check on this machine";
#endif
}

// Where the processor can run it, the pass does run: most words of a search for a rare pair are
// counted without being decoded, and none are with the pass off. (The comparisons above cannot
// tell a pass that never runs from one that does: either hands out the same.)
TEST(LiteralSearch, ThePassCountsMostWordsWithoutDecodingThem) {
    if (!CompressedDictionaryReader::CanPassWithoutDecoding())
        GTEST_SKIP() << "the processor lacks the letter pass's instructions";
    TempDir dir;
    const std::string path = dir.file("list.vcb");
    CompileDictionary(path, ListLikeWords(11, 20000));
    using Mode = DictionaryReader::LiteralSearch;
    const int64_t before = CompressedDictionaryReader::WordsPassedUndecoded();
    const Drawn off = Draw(path, "*zz*", nullptr, 5000, 0, Mode::Vector, false);
    EXPECT_EQ(CompressedDictionaryReader::WordsPassedUndecoded(), before);
    const Drawn on = Draw(path, "*zz*", nullptr, 5000, 0, Mode::Vector, true);
    ExpectSame(off, on);
    EXPECT_GT(CompressedDictionaryReader::WordsPassedUndecoded() - before, on.checked / 2);
}

// A damaged body (bytes changed, or cut short) ends the file where decoding every word ends it.
TEST(LiteralSearch, PassingOverWordsEndsADamagedFileWhereDecodingDoes) {
    TempDir dir;
    const std::string sound = dir.file("sound.vcb");
    CompileDictionary(sound, ListLikeWords(5, 3000));
    const std::vector<uint8_t> bytes = ReadBytes(sound);
    const std::string path = dir.file("damaged.vcb");
    const uint8_t kinds[] = {LengthMarker, 251, 255, 0, 1, 9, 14, 15, 224, 225, 250, 'z' + 128};
    uint32_t state = 3;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int damagedFiles = 0;
    using Mode = DictionaryReader::LiteralSearch;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = bytes;
        const int changes = 1 + static_cast<int>(next() % 3);
        for (int k = 0; k < changes; ++k) {
            const size_t at = IndexBytes + next() % (damaged.size() - IndexBytes);
            damaged[at] = round % 2 == 0 ? kinds[next() % std::size(kinds)] : static_cast<uint8_t>(next());
        }
        if (round % 7 == 0) {
            // The first word where the search begins (length 2, a) shares a letter with a word
            // before it, and there is none.
            const size_t entry = 4 * IndexEntry(2, 0);
            const size_t at = damaged[entry] | damaged[entry + 1] << 8 | damaged[entry + 2] << 16;
            if (at < damaged.size()) damaged[at] = 1;
        }
        if (round % 5 == 0) damaged.resize(IndexBytes + next() % (damaged.size() - IndexBytes));
        WriteBytes(path, damaged);
        const char* pattern = round % 3 == 0 ? "*zz*" : round % 3 == 1 ? "*z*" : "?*q*";
        const uint32_t perYield = round % 4 == 0 ? 7u : 200u;
        SCOPED_TRACE("round " + std::to_string(round) + " " + pattern);
        const Drawn plain = Draw(path, pattern, nullptr, perYield, 0, Mode::Off, false);
        if (plain.damaged) ++damagedFiles;
        if (round % 3 == 2) {
            ExpectSame(plain, DrawShared(path, pattern, nullptr, perYield, 0, Mode::Vector, true));
        } else {
            ExpectSame(plain, Draw(path, pattern, nullptr, perYield, 0, Mode::Vector, true, round % 2 == 0 ? 5120 : 256));
        }
    }
    EXPECT_GT(damagedFiles, 100);

    // Where the search begins, a word shares a letter with the word before it, and there is
    // none; its letters (all literals) would make whole words of the rest.
    std::vector<std::string> literalsOnly = RandomWords(1, 300, "bdfghkmpuvy", 2, 6);
    literalsOnly.push_back("bd");
    CompileDictionary(path, literalsOnly);
    std::vector<uint8_t> shares = ReadBytes(path);
    ASSERT_EQ(shares[IndexBytes + 1], 0);  // the body: a marker, then "bb" or so with the prefix 0
    shares[IndexBytes + 1] = 1;
    WriteBytes(path, shares);
    for (uint32_t perYield : {200u, 2u}) {
        const Drawn plain = Draw(path, "?*q*", nullptr, perYield, 0, Mode::Off, false);
        EXPECT_TRUE(plain.damaged);
        ExpectSame(plain, Draw(path, "?*q*", nullptr, perYield, 0, Mode::Vector, true));
        ExpectSame(plain, DrawShared(path, "?*q*", nullptr, perYield, 0, Mode::Vector, true));
    }
}
