// Letter counts as vectors: the tests of the candidate lists and `!` chains on a pool of 26
// counts. Each helper has a portable version, always compiled (and tested against the other),
// and one of SSE2 instructions where the target has them; the plain names are the fastest the
// target has.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/dictionary_bytes.h"
#include "engine/search_state.h"

namespace fast_search {

// The pool's counts as one 32-byte vector (a count above any word's is as good as any other).
struct alignas(32) PoolCounts {
    uint8_t n[32];
};
inline PoolCounts CountsOf(const LetterPool& pool) {
    PoolCounts p{};
    std::memcpy(p.n, pool.count, 26);
    return p;
}

namespace portable {

// True when the word's counts are nowhere above the pool's.
inline bool Spellable(const LetterCounts& word, const PoolCounts& pool) {
    for (int x = 0; x < 26; ++x) {
        if (word.n[x] > pool.n[x]) return false;
    }
    return true;
}

// The letters a pool holds, as a bit set (bit x for 'a' + x).
inline uint32_t LettersHeld(const LetterPool& pool) {
    uint32_t letters = 0;
    for (int x = 0; x < 26; ++x) {
        if (pool.count[x] != 0) letters |= 1u << x;
    }
    return letters;
}

// True when `a` holds no letter more often than `b`.
inline bool NoMoreLetters(const LetterPool& a, const LetterPool& b) {
    for (int x = 0; x < 26; ++x) {
        if (a.count[x] > b.count[x]) return false;
    }
    return true;
}

// `pool` less the letters of a word that can be spelled from it.
inline LetterPool PoolLeft(const LetterPool& pool, const LetterCounts& word, int length, int vowels) {
    LetterPool left = pool;
    for (int x = 0; x < 26; ++x) left.count[x] = static_cast<uint8_t>(pool.count[x] - word.n[x]);
    left.total = static_cast<uint8_t>(pool.total - length);
    left.vowels = static_cast<uint8_t>(pool.vowels - vowels);
    return left;
}

}  // namespace portable

#if defined(__SSE2__)
namespace simd {

inline bool Spellable(const LetterCounts& word, const PoolCounts& pool) {
    const __m128i* w = reinterpret_cast<const __m128i*>(word.n);
    const __m128i* p = reinterpret_cast<const __m128i*>(pool.n);
    const __m128i over = _mm_or_si128(_mm_subs_epu8(_mm_load_si128(w), _mm_load_si128(p)),
                                      _mm_subs_epu8(_mm_load_si128(w + 1), _mm_load_si128(p + 1)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
}

inline uint32_t LettersHeld(const LetterPool& pool) {
    // Counts 0..15 and 10..25: two loads of 16 bytes inside the pool.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count + 10));
    const uint32_t empty = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 10);
    return ~empty & ((1u << 26) - 1);
}

inline bool NoMoreLetters(const LetterPool& a, const LetterPool& b) {
    const __m128i over =
        _mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.count)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.count))),
                     _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.count + 10)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.count + 10))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
}

inline LetterPool PoolLeft(const LetterPool& pool, const LetterCounts& word, int length, int vowels) {
    LetterPool left = pool;
    const __m128i low = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count)),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(word.n)));
    const __m128i high = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count + 10)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.n + 10)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left.count), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left.count + 10), high);
    left.total = static_cast<uint8_t>(pool.total - length);
    left.vowels = static_cast<uint8_t>(pool.vowels - vowels);
    return left;
}

}  // namespace simd
using namespace simd;
#else
using namespace portable;
#endif

}  // namespace fast_search
