// The letter-vector helpers: the version the target uses answers as the portable one does, on
// counts at the edges (0, 1, the unlimited 255, a letter at either end of the alphabet) and on
// many random pools and words.
#include "engine/letter_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace fast_search;

LetterPool PoolOf(const uint8_t (&counts)[26]) {
    LetterPool pool{};
    int total = 0;
    for (int x = 0; x < 26; ++x) {
        pool.count[x] = counts[x];
        // Summed in an int because the sum can pass what a byte holds: 26 unlimited letters make
        // 6630, stored as 255, while 26 letters twice each make 52.
        total += counts[x] == UnlimitedCount ? 255 : counts[x];
    }
    pool.total = static_cast<uint8_t>(total > 255 ? 255 : total);
    pool.vowels = static_cast<uint8_t>(counts[0] + counts[4]);
    return pool;
}

LetterCounts CountsFrom(const uint8_t (&counts)[26]) {
    // The braces zero whatever the struct holds beyond the 26 counts copied in, so no stray bytes
    // reach the vector version.
    LetterCounts word{};
    std::memcpy(word.n, counts, 26);
    return word;
}

void ExpectSameAnswers(const uint8_t (&poolCounts)[26], const uint8_t (&other)[26]) {
    const LetterPool a = PoolOf(poolCounts);
    const LetterPool b = PoolOf(other);
    const LetterCounts word = CountsFrom(other);
    const PoolCounts counts = CountsOf(a);
    EXPECT_EQ(portable::Spellable(word, counts), Spellable(word, counts));
    EXPECT_EQ(portable::LettersHeld(a), LettersHeld(a));
    EXPECT_EQ(portable::NoMoreLetters(b, a), NoMoreLetters(b, a));
    // Asked both ways round, since one pool may fit within the other without the reverse being
    // true.
    EXPECT_EQ(portable::NoMoreLetters(a, b), NoMoreLetters(a, b));
    if (portable::Spellable(word, counts)) {
        const LetterPool p = portable::PoolLeft(a, word, 3, 1);
        const LetterPool v = PoolLeft(a, word, 3, 1);
        // Compares the total and the vowel count as well as the letters, so the two versions must
        // agree on all of them.
        EXPECT_EQ(0, std::memcmp(&p, &v, sizeof p));
    }
}

TEST(LetterVectors, EdgeCountsAnswerAsThePortableVersion) {
    struct Case {
        uint8_t pool[26];
        uint8_t word[26];
    };
    // Lists shorter than 26 are filled up with zeros, so {1} is a single a.
    const Case cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{1}, {2}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {{255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}, {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}},  // in both halves' overlap
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        ExpectSameAnswers(c.pool, c.word);
        // The swap turns each case round: a pool of one a with a word of two cannot be spelled,
        // but a pool of two with a word of one can.
        ExpectSameAnswers(c.word, c.pool);
    }
}

TEST(LetterVectors, RandomPoolsAnswerAsThePortableVersion) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> count(0, 4);
    for (int round = 0; round < 5000; ++round) {
        uint8_t pool[26];
        uint8_t word[26];
        for (int x = 0; x < 26; ++x) {
            // Two separate draws: one time in five the letter becomes unlimited (in every seventh
            // round) or absent, otherwise a second draw gives 0 to 4.
            pool[x] = static_cast<uint8_t>(count(random) == 4 ? (round % 7 == 0 ? 255 : 0) : count(random));
            // Three times in five the letter is left out, and the second draw may also give 0, so
            // a word has about 8 different letters before the cut below.
            word[x] = static_cast<uint8_t>(count(random) < 3 ? 0 : count(random));
            // Every other round a word the pool can spell (PoolLeft is only asked of those).
            if (round % 2 == 0 && pool[x] != 255 && word[x] > pool[x]) word[x] = pool[x];
        }
        ExpectSameAnswers(pool, word);
    }
}

}  // namespace
