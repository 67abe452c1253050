// The compressed format byte for byte as the writer produces it, and the writer's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_format.h"
#include "engine/dictionary_writer.h"
#include "engine_harness.h"
#include "platform/kernel/files.h"

using namespace enginetest;

namespace {

uint32_t Entry(const std::vector<uint8_t>& file, int length, char letter) {
    return GetLE32(file.data() + 4 * IndexEntry(length, letter - 'a'));
}

std::vector<uint8_t> Body(const std::vector<uint8_t>& file) {
    return std::vector<uint8_t>(file.begin() + IndexBytes, file.end());
}

std::vector<uint8_t> Codes(const char* word) {
    uint8_t out[MaxWordLength];
    const int n = EncodeLetters(word, static_cast<int>(std::strlen(word)), out);
    return std::vector<uint8_t>(out, out + n);
}

}  // namespace

TEST(LetterCodes, GreedyDigramsAndLiterals) {
    struct Case {
        const char* word;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"cat", {204, 244}},        // c+a digram (15 + 21*9 + 0), literal t
        {"stone", {190, 124, 229}}, // s+t, o+n, literal e: nothing follows the e
        {"a", {225}},
        {"z", {250}},
        {"ab", {25}},               // a + b (b is only in the second set)
        {"ba", {226, 225}},         // b never starts a digram
        {"ee", {15 + 21 * 1 + 1}},
        {"cy", {15 + 21 * 9 + 20}}, // the last digram code in use
        {"qq", {241, 241}},
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(c.word), c.codes) << c.word;
}

TEST(DictionaryWriter, OneWordDictionaryByteForByte) {
    TempDir dir;
    const std::string path = dir.file("cat.vcb");
    WriteWordsInOrder(path, {"cat"});
    const std::vector<uint8_t> file = ReadBytes(path);
    // Index, two markers (lengths 1 and 2 are empty), prefix 0, c+a, t.
    ASSERT_EQ(file.size(), IndexBytes + 5);
    EXPECT_EQ(Body(file), (std::vector<uint8_t>{254, 254, 0, 204, 244}));
    EXPECT_EQ(Entry(file, 1, 'a'), 1560u);
    EXPECT_EQ(Entry(file, 1, 'z'), 1560u);  // empty sections hold where the writer passed them
    EXPECT_EQ(Entry(file, 2, 'a'), 1561u);
    EXPECT_EQ(Entry(file, 2, 'z'), 1561u);
    EXPECT_EQ(Entry(file, 3, 'a'), 1562u);
    EXPECT_EQ(Entry(file, 3, 'c'), 1562u);
    EXPECT_EQ(Entry(file, 3, 'd'), 1565u);  // the end of the file
    EXPECT_EQ(Entry(file, 15, 'z'), 1565u);
}

TEST(DictionaryWriter, PrefixBytesAreCarriedOver) {
    TempDir dir;
    const std::string path = dir.file("st.vcb");
    WriteWordsInOrder(path, {"stab", "stag", "star", "stem", "stew"});
    const std::vector<uint8_t> body = Body(ReadBytes(path));
    const std::vector<uint8_t> expected = {
        254, 254, 254,  // lengths 1 to 3 are empty
        0, 190, 25,     // stab: s+t, a+b
        3, 231,         // stag: shares 3 with stab, a new count: prefix byte 3, literal g
        242,            // star: shares 3 again: no prefix byte
        2, 52,          // stem: shares 2: prefix byte 2, e+m (15 + 21*1 + 16)
        3, 247,         // stew: shares 3: prefix byte 3, literal w
    };
    EXPECT_EQ(body, expected);
}

TEST(DictionaryWriter, EverySectionStartsWithAnExplicitZero) {
    // After a first word "a" the next section's first word shares 0 letters, the count in
    // force: it still gets its prefix byte, so that a seek to its section finds one.
    TempDir dir;
    const std::string path = dir.file("ab.vcb");
    WriteWordsInOrder(path, {"a", "b", "at", "be", "bo"});
    const std::vector<uint8_t> file = ReadBytes(path);
    const std::vector<uint8_t> expected = {
        0, 225,      // a
        0, 226,      // b: new section, explicit 0
        254,
        0, 22,       // at: a+t (15 + 7)
        0, 226, 229, // be: new section; b is no digram start
        1, 228 + 11, // bo: shares 1, literal o
    };
    EXPECT_EQ(Body(file), expected);
    EXPECT_EQ(Entry(file, 1, 'b'), 1562u);
    EXPECT_EQ(Entry(file, 2, 'a'), 1565u);
    EXPECT_EQ(Entry(file, 2, 'b'), 1567u);
    EXPECT_EQ(Entry(file, 2, 'c'), 1572u);
}

TEST(DictionaryWriter, EmptyDictionaryIsTheIndexAlone) {
    TempDir dir;
    const std::string path = dir.file("empty.vcb");
    WriteWordsInOrder(path, {});
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 1560u);
    for (int e = 0; e < IndexEntries; ++e) EXPECT_EQ(GetLE32(file.data() + 4 * e), 1560u) << e;
}

TEST(DictionaryWriter, RefusesWhatWouldBreakTheFile) {
    TempDir dir;
    DosFile* file = DosOpen(dir.file("x.vcb").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    DictionaryWriter writer;
    ASSERT_EQ(writer.begin(file), WriterOk);
    EXPECT_EQ(writer.writeWord(""), WriterBadWord);
    EXPECT_EQ(writer.writeWord("Cat"), WriterBadWord);
    EXPECT_EQ(writer.writeWord("it's"), WriterBadWord);
    EXPECT_EQ(writer.writeWord("abcdefghijklmnop"), WriterBadWord);  // 16 letters
    EXPECT_EQ(writer.writeWord("dog"), WriterOk);
    EXPECT_EQ(writer.writeWord("at"), WriterOutOfOrder);   // shorter
    EXPECT_EQ(writer.writeWord("cow"), WriterOutOfOrder);  // earlier first letter
    EXPECT_EQ(writer.writeWord("dog"), WriterOk);          // a repeat still codes a letter
    EXPECT_EQ(writer.writeWord("abcdefghijklmno"), WriterOk);
    EXPECT_EQ(writer.words(), 3);
    EXPECT_EQ(writer.finish(), WriterOk);
    ASSERT_EQ(DosClose(file), 0);

    const ReaderRun run = CollectFrom(dir.file("x.vcb"), "*");
    EXPECT_EQ(run.words, (std::vector<std::string>{"dog", "dog", "abcdefghijklmno"}));
    EXPECT_EQ(run.code, CandidateNoMore);
}

TEST(DictionaryWriter, ReportsAFailedWrite) {
    TempDir dir;
    for (int nth : {1, 2}) {
        DosFile* file = DosOpen(dir.file("full.vcb").c_str(), "wb", 16);
        ASSERT_NE(file, nullptr);
        DosInjectFault(DosOp::Write, nth, true);
        DictionaryWriter writer;
        int result = writer.begin(file);
        for (int i = 0; i < 200 && result == WriterOk; ++i) result = writer.writeWord("abcdefghij");
        if (result == WriterOk) result = writer.finish();
        DosClose(file);
        DosClearFaults();
        EXPECT_EQ(result, WriterWriteFailed) << "fault at write " << nth;
        EXPECT_EQ(writer.finish(), WriterWriteFailed);
    }
}

TEST(DictionaryWriter, RoundTripOfRandomWordSets) {
    std::mt19937 random(20261222);
    TempDir dir;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> words;
        const int n = static_cast<int>(random() % 400);
        for (int i = 0; i < n; ++i) {
            const int length = 1 + static_cast<int>(random() % MaxWordLength);
            std::string w;
            // Few letters, so that words share long prefixes and repeat.
            for (int k = 0; k < length; ++k) w += static_cast<char>('a' + random() % (round % 2 ? 26 : 4));
            words.push_back(w);
        }
        const std::string path = dir.file("r.vcb");
        CompileDictionary(path, words);
        std::vector<std::string> expected = words;
        SortDictionaryWords(expected);
        const ReaderRun run = CollectFrom(path, "*");
        ASSERT_EQ(run.words, expected) << "round " << round;
        EXPECT_EQ(run.checked, static_cast<int32_t>(expected.size()));

        // Every section seek lands on the first word of its section, or past it when empty.
        const std::vector<uint8_t> file = ReadBytes(path);
        for (int length = 1; length <= MaxWordLength; ++length) {
            for (char c = 'a'; c <= 'z'; ++c) {
                std::string pattern(1, c);
                pattern += std::string(static_cast<size_t>(length - 1), '?');
                std::vector<std::string> want;
                for (const std::string& w : expected)
                    if (static_cast<int>(w.size()) == length && w[0] == c) want.push_back(w);
                const ReaderRun section = CollectFrom(path, pattern.c_str());
                ASSERT_EQ(section.words, want) << pattern;
            }
        }
    }
}
