// Decoding of the compressed dictionaries: the index, section seeks, the word decoder and the
// letter-pool test with section skipping.
#include "engine/compressed_dictionary_reader.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KESTRUM_RUN_DECODER 1
// The C library has already asked the processor what it can do (and whether the system saves
// its wide registers) before main: its answers are read from there. Asking again costs a few
// microseconds for each question where the processor is virtual, and a run of kestrum-cli asked
// about twenty. (The header is C: clang takes its _Bool only in C, so a clang build asks.)
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define KESTRUM_LIBC_CPU_FEATURES 1
#else
#include <cpuid.h>
#endif
#endif

#include "platform/kernel/files.h"

namespace {

constexpr uint32_t SmallestBuffer = 256;
constexpr uint32_t ReadsPerBuffer = 8;

// Most bytes one word can take: markers for 14 length steps, a prefix byte, 15 letter codes.
constexpr long MaxWordBytes = 32;

// What each byte of a word's codes stands for: `letters[b]` is 0 for a byte that is not a
// letter code (a prefix byte, a marker, or a byte that never occurs), else 1 or 2, and
// `pair[b]` holds the letters as they lie in memory (first letter in the low byte; a literal's
// second byte is an 'a' that the next letter or the word's blank overwrites).
struct CodeTable {
    uint8_t letters[256];
    uint16_t pair[256];
    constexpr CodeTable() : letters(), pair() {
        for (int b = 0; b < 256; ++b) pair[b] = Pair('a', 'a');
        for (int b = FirstDigramCode; b <= LastDigramCode; ++b) {
            const int d = b - FirstDigramCode;
            letters[b] = 2;
            pair[b] = Pair(DigramFirst[d / DigramSecondCount], DigramSecond[d % DigramSecondCount]);
        }
        for (int b = FirstLiteralCode; b <= LastLiteralCode; ++b) {
            letters[b] = 1;
            pair[b] = Pair(static_cast<char>(b - 128), 'a');
        }
    }
    static constexpr uint16_t Pair(char first, char second) {
        return static_cast<uint16_t>(static_cast<uint8_t>(first) | (static_cast<uint8_t>(second) << 8));
    }
};

constexpr CodeTable Codes;

#if defined(KESTRUM_RUN_DECODER)

// The tables of the run decoder (decodeRun).
struct ShuffleTables {
    // compact[m]: with the literals among 8 code bytes marked in the bits of m, the byte shuffle
    // that takes the 16 letter slots of those bytes (two a byte, as Codes.pair holds them) to
    // their letters side by side: slot 2i of every literal, slots 2i and 2i + 1 of any other
    // byte; the remaining bytes cleared.
    alignas(16) uint8_t compact[256][16];
    // codesFor[m][r + 16]: how many of 8 code bytes make up exactly r letters (1 to 15) with
    // the literals of m; 0 when they cannot: a digram would run past the r-th letter (damage),
    // the 8 bytes make fewer letters, or r is -16 to 0. (A prefix of up to 14 letters leaves a
    // word of 1 to 15 letters -13 to 15 to code: no bound check is needed on the column.)
    uint8_t codesFor[256][32];
    // lettersOf[m]: the letters 8 code bytes with the literals of m make (16 less one a literal).
    uint8_t lettersOf[256];
    constexpr ShuffleTables() : compact(), codesFor(), lettersOf() {
        for (int m = 0; m < 256; ++m) {
            lettersOf[m] = static_cast<uint8_t>(16 - std::popcount(static_cast<unsigned>(m)));
            int out = 0;
            for (int i = 0; i < 8; ++i) {
                compact[m][out++] = static_cast<uint8_t>(2 * i);
                if ((m >> i & 1) == 0) compact[m][out++] = static_cast<uint8_t>(2 * i + 1);
            }
            while (out < 16) compact[m][out++] = 0x80;
            for (int r = 1; r < 16; ++r) {
                int letters = 0;
                int used = 0;
                while (used < 8 && letters < r) letters += (m >> used++ & 1) ? 1 : 2;
                codesFor[m][r + 16] = static_cast<uint8_t>(letters == r ? used : 0);
            }
        }
    }
};

constexpr ShuffleTables Shuffles;

// -1 until the first reader asks; then 1 when the processor has the byte shuffle (SSSE3).
int runDecoder = -1;

// The same for the pass over words without a rare letter (AVX-512 with byte permutes and
// compression, BMI1 and 2, POPCNT).
int letterPassUnit = -1;

#if defined(KESTRUM_LIBC_CPU_FEATURES)
bool HaveLetterPassUnit() {
    return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512DQ) &&
           CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(BMI1) &&
           CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(POPCNT);
}

bool HaveByteShuffle() { return CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(POPCNT); }
#else
bool HaveLetterPassUnit() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

bool HaveByteShuffle() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSSE3) != 0 && (c & bit_POPCNT) != 0;
}
#endif

#endif

}  // namespace

CompressedDictionaryReader::CompressedDictionaryReader(const char* fileName, int16_t bufferSize)
    : DictionaryReader(DeferOpen{}) {
#if defined(KESTRUM_RUN_DECODER)
    if (runDecoder < 0) runDecoder = HaveByteShuffle() ? 1 : 0;
#endif
    if (openReaders > MaxOpenReaders) return;
    shared = UseSharedDictionary(fileName);
    if (shared != nullptr && shared->loaded) {
        inMemory = true;
        loadIndex();
        return;
    }
    openFile(fileName, bufferSize);
    if (file == nullptr) return;
    // The second reader of a file in one search reads it whole for itself and the readers after
    // it (the first one may be the only one, and reads no more than it needs).
    if (shared != nullptr && shared->uses >= 2) {
        if (LoadSharedDictionary(*shared, file)) {
            DosClose(file);
            file = nullptr;
            inMemory = true;
            loadIndex();
            return;
        }
        // A file that cannot be read would lose its words: the search is abandoned.
        if (DosError(file) != 0) {
            abandonFile();
            return;
        }
    }
    // The reader takes eight of the caller's stream buffers at a time from the file: a scan of
    // a large dictionary makes an eighth of the reads.
    streamBuffer = bufferSize > 0 ? bufferSize : 0;
    capacity = bufferSize > 0 ? static_cast<uint32_t>(bufferSize) * ReadsPerBuffer : 0;
    if (capacity < SmallestBuffer) capacity = SmallestBuffer;
    ownBuffer.reset(new (std::nothrow) uint8_t[capacity]);
    buffer = ownBuffer.get();
    if (!buffer) {
        // Without memory for its buffer the dictionary cannot be read: the search is
        // abandoned as for a file that cannot be opened.
        abandonFile();
        return;
    }
    cursor = limit = buffer;
    loadIndex();
}

CompressedDictionaryReader::~CompressedDictionaryReader() = default;

void CompressedDictionaryReader::loadIndex() {
    settleRun();
    if (inMemory) {
        index = shared->index;
        indexComplete = shared->indexComplete;
        buffer = shared->bytes.data();
        bufferOffset = 0;
        limit = buffer + shared->bytes.size();
        cursor = limit;
        ended = true;
        return;
    }
    if (file == nullptr) return;
    uint8_t raw[IndexBytes];
    DosSeek(file, 0, SEEK_SET);
    const size_t got = DosRead(file, raw, IndexBytes);
    if (got != IndexBytes && DosError(file) != 0) {
        // A read error is not a short file: taken for one, every word would be lost unseen.
        abandonFile();
        return;
    }
    indexComplete = (got == IndexBytes);
    for (int e = 0; e < IndexEntries; ++e)
        ownIndex[e] = indexComplete ? GetLE32(raw + 4 * e) : 0;
    // Back to the start; reading begins with the first seekSection.
    DosSeek(file, 0, SEEK_SET);
    bufferOffset = 0;
    cursor = limit = buffer;
    ended = true;
}

int CompressedDictionaryReader::isValid() {
    return (indexComplete && index[0] == IndexBytes) ? 1 : 0;
}

void CompressedDictionaryReader::endStream() {
    settleRun();
    ended = true;
    cursor = limit;
}

int CompressedDictionaryReader::endAtDamage() {
    damaged = true;
    endStream();
    return 0;
}

int CompressedDictionaryReader::endAtTruncation() {
    // The file ends inside a word (or after a marker, which never ends a file): the words
    // before it stand, and the cut is reported as damage.
    damaged = true;
    return 0;
}

void CompressedDictionaryReader::seekSection(int16_t lengthIndex, char letter) {
    settleRun();
    runWanted = 4;
    if (file == nullptr && !inMemory) return;
    // Only the 390 entries of the index exist; a section beyond them is past the end.
    if (lengthIndex < 0 || lengthIndex >= MaxWordLength) {
        endStream();
        return;
    }
    const int letterNumber = (letter >= 'a' && letter <= 'z') ? letter - 'a' : 0;
    const long target = static_cast<long>(index[lengthIndex * 26 + letterNumber]);
    const long filled = static_cast<long>(limit - buffer);
    ended = false;
    if (table != nullptr) {
        knownOffset = static_cast<uint32_t>(target);
        knownWord = table->entryWord[lengthIndex * 26 + letterNumber];
    }
    if (target >= bufferOffset && target < bufferOffset + filled) {
        cursor = buffer + (target - bufferOffset);
        return;
    }
    if (inMemory) {
        // Past the end of the file: nothing more to read.
        cursor = limit;
        return;
    }
    if (DosSeek(file, target, SEEK_SET) != 0) {
        endStream();
        return;
    }
    bufferOffset = target;
    cursor = limit = buffer;
}

int CompressedDictionaryReader::refill() {
    settleRun();
    if (ended || file == nullptr) return -1;
    bufferOffset += static_cast<long>(limit - buffer);
    // The stream reads whole multiples of its own buffer straight into this one, and the rest
    // through its buffer with a second read: a request that ends where the stream's buffer of
    // the file ends takes one read of the file instead of two.
    size_t want = capacity;
    const long into = streamBuffer > 0 ? bufferOffset % streamBuffer : 0;
    if (into > 0 && static_cast<size_t>(into) < want) want -= static_cast<size_t>(into);
    const size_t got = DosRead(file, ownBuffer.get(), want);
    cursor = buffer;
    limit = buffer + got;
    if (got == 0) {
        ended = true;
        // A read error abandons the search (as a file that cannot be opened does) instead of
        // passing for the end of the file, which would lose the words after it unseen.
        if (DosError(file) != 0) abandonFile();
        return -1;
    }
    return *cursor++;
}

namespace {
int64_t wordsPassedUndecoded = 0;
}  // namespace

int64_t CompressedDictionaryReader::WordsPassedUndecoded() { return wordsPassedUndecoded; }

bool CompressedDictionaryReader::CanPassWithoutDecoding() {
#if defined(KESTRUM_RUN_DECODER)
    return HaveLetterPassUnit();
#else
    return false;
#endif
}

bool CompressedDictionaryReader::UseRunDecoder(bool on) {
#if defined(KESTRUM_RUN_DECODER)
    runDecoder = on && HaveByteShuffle() ? 1 : 0;
    return runDecoder == 1;
#else
    (void)on;
    return false;
#endif
}

int CompressedDictionaryReader::readNextWord() {
    if (ahead != aheadEnd && currentLength == aheadLength) {
        std::memcpy(word, ahead, AheadSlot);  // word[16] stays '\0'
        ahead += AheadSlot;
        return 1;
    }
    settleRun();
#if defined(KESTRUM_RUN_DECODER)
    if (runDecoder == 1 && !wordByWord) return decodeRun();
#endif
    return readNextWordInBuffer();
}

void CompressedDictionaryReader::settleRun() {
    if (ahead == nullptr) return;
    const int last = static_cast<int>((ahead - runSlots()) / AheadSlot) - 1;
    cursor = cursor + (runEnd[last] & 0xFFF);
    sharedPrefix = static_cast<uint8_t>(runEnd[last] >> 12);
    previousLength = static_cast<uint8_t>(aheadLength);
    // The candidate loop may have handed out words of the run without putting them into
    // `word`; the next word's shared letters are taken from there.
    std::memcpy(word, runLetters[last], AheadSlot);
    ahead = aheadEnd = nullptr;
}

#if defined(KESTRUM_RUN_DECODER)
// Decodes a run of words of the current length from the buffer and hands out the first.
//
// The bytes are taken 64 at a time. One pass of byte compares over them marks the prefix
// bytes, the letter codes and the literals in three bit masks, and writes out the letters the
// 64 bytes stand for, one after the other (`stream`), with the place in it where the letters
// of each byte begin (`offsets`). Each word is then found from the bits at its place: its
// length less its prefix says how many letters its codes make, and a table says how many of
// the code bytes after it make exactly that many. Only the stream position and the prefix run
// from word to word; no branch depends on the letters. The word's letters are one load from
// the stream, placed behind the letters it shares with the word before and cut at its length.
//
// The run takes only sound words that lie whole in the 64 bytes, with at most 8 code bytes: it
// stops before a length marker, a prefix that leaves no letter or shares more than the word
// before had, a byte that is not a letter code, a digram past the word's end, or a longer
// word. Such a word, and every word when the run has none, goes to the plain path, which
// decodes it (or ends the file at the damage) from exactly where the run left the stream.
[[gnu::target("ssse3,popcnt")]] int CompressedDictionaryReader::decodeRun() {
    const int length = currentLength;
    if (cursor == nullptr || length < 1 || length > MaxWordLength || limit - cursor < 64)
        return readNextWordInBuffer();
    const int wanted = runWanted;
    const uint8_t* at = cursor;
    ptrdiff_t prefix = sharedPrefix;
    // A prefix that shares more than the word before had: the plain path ends the file there.
    // Past the first word, the word before has the run's length, and a prefix that is not below
    // it leaves no letter to code: the table of codes answers none.
    if (*cursor <= MaxPrefixByte && *cursor > previousLength) return readNextWordInBuffer();
    __m128i letters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
    const __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i end = _mm_set1_epi8(static_cast<char>(length));
    const __m128i blankAtEnd = _mm_and_si128(_mm_cmpeq_epi8(place, end), _mm_set1_epi8(' '));
    const __m128i beforeEnd = _mm_cmpgt_epi8(end, place);
    // The column of codesFor for a word of this length with no prefix: less the prefix, the
    // column of the letters left to code.
    const uint8_t* const codesForLength = &Shuffles.codesFor[0][0] + 16 + length;
    // The first letters of the digrams; 0 for the quotients of literals (10 and 11) and of
    // prefix bytes (11 and 12).
    const __m128i firstOf = _mm_setr_epi8('a', 'e', 'i', 'l', 'n', 'o', 'r', 't', 's', 'c', 0, 0, 0, 0, 0, 0);
    const __m128i times21 = _mm_setr_epi8(0, 21, 42, 63, 84, 105, 126, static_cast<char>(147), static_cast<char>(168),
                                          static_cast<char>(189), 0, 0, 0, 0, 0, 0);
    const __m128i secondOf = _mm_setr_epi8('a', 'e', 'i', 'l', 'n', 'o', 'r', 't', 's', 'c', 'b', 'd', 'f', 'g', 'h', 'k');
    const __m128i secondOfHigh = _mm_setr_epi8('m', 'p', 'u', 'v', 'y', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a');
    // The letters of the 64 bytes from stream[16] on (at most 128), with room for a word's load
    // before and after them; bytes of neither are never part of a word.
    alignas(16) uint8_t stream[16 + 128 + 16];
    alignas(16) uint8_t offsets[64];  // less 16: the letters of the bytes before
    _mm_store_si128(reinterpret_cast<__m128i*>(stream), _mm_setzero_si128());
    int n = 0;
    for (;;) {
        // Bit k of each mask: byte at[k] is a prefix byte, a letter code, a literal.
        uint64_t prefixes = 0, codes = 0, literals = 0;
        int written = 0;  // letters in the stream so far
        for (int part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            // The bytes with their top bit flipped compare as signed bytes in their own order.
            const __m128i flipped = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
            const auto below = [&](int value) {
                return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(value ^ 0x80)), flipped);
            };
            const __m128i isPrefix = below(MaxPrefixByte + 1);
            const __m128i belowMarker = below(LastLiteralCode + 1);
            const __m128i isLiteral = _mm_andnot_si128(below(FirstLiteralCode), belowMarker);
            const int shift = 16 * part;
            const unsigned literalBits = static_cast<uint16_t>(_mm_movemask_epi8(isLiteral));
            prefixes |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isPrefix))} << shift;
            codes |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(isPrefix, belowMarker)))} << shift;
            literals |= uint64_t{literalBits} << shift;
            // A digram d = byte - 15 stands for DigramFirst[d / 21] and DigramSecond[d % 21]:
            // d / 21 is (d * 3121) >> 16 for every d below 256, d % 21 then d - 21 * (d / 21).
            const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(FirstDigramCode));
            const __m128i zero = _mm_setzero_si128();
            const __m128i by21 = _mm_set1_epi16(3121);
            const __m128i q = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(d, zero), by21),
                                               _mm_mulhi_epu16(_mm_unpackhi_epi8(d, zero), by21));
            const __m128i r = _mm_sub_epi8(d, _mm_shuffle_epi8(times21, q));
            // r below 16 from secondOf, 16 to 20 from secondOfHigh: a shuffle index with its top
            // bit set gives 0.
            const __m128i second =
                _mm_or_si128(_mm_shuffle_epi8(secondOf, _mm_adds_epu8(r, _mm_set1_epi8(0x70))),
                             _mm_shuffle_epi8(secondOfHigh, _mm_sub_epi8(r, _mm_set1_epi8(16))));
            // A literal is its letter plus 128.
            const __m128i first = _mm_or_si128(_mm_shuffle_epi8(firstOf, q),
                                               _mm_and_si128(isLiteral, _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(128)))));
            // Where the letters of each byte begin: the letters of the bytes before it (a literal
            // makes one, any other byte two, as in `compact`).
            __m128i count = _mm_add_epi8(_mm_set1_epi8(2), isLiteral);  // isLiteral is -1 or 0
            count = _mm_add_epi8(count, _mm_slli_si128(count, 1));
            count = _mm_add_epi8(count, _mm_slli_si128(count, 2));
            count = _mm_add_epi8(count, _mm_slli_si128(count, 4));
            count = _mm_add_epi8(count, _mm_slli_si128(count, 8));
            const __m128i startsAt = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(16 + written)), _mm_slli_si128(count, 1));
            _mm_store_si128(reinterpret_cast<__m128i*>(offsets + 16 * part), startsAt);
            const unsigned low8 = literalBits & 0xFF;
            const unsigned high8 = literalBits >> 8;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + 16 + written),
                             _mm_shuffle_epi8(_mm_unpacklo_epi8(first, second),
                                              _mm_load_si128(reinterpret_cast<const __m128i*>(Shuffles.compact[low8]))));
            written += Shuffles.lettersOf[low8];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + 16 + written),
                             _mm_shuffle_epi8(_mm_unpackhi_epi8(first, second),
                                              _mm_load_si128(reinterpret_cast<const __m128i*>(Shuffles.compact[high8]))));
            written += Shuffles.lettersOf[high8];
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + 16 + written), _mm_setzero_si128());
        // Words whose prefix byte and up to 8 code bytes lie in the 64. From one word's start to
        // the next the work is: its first byte, the prefix it gives, and one look-up of how
        // many code bytes make the letters left. Bytes that are not letter codes inside a
        // word are looked for once the 64 are done.
        const int firstInBlock = n;
        const ptrdiff_t blockStart = at - cursor;
        int prefixed = 0;  // words of the run in the 64 that begin with a prefix byte
        uint64_t o = 0;
        bool stop = false;
        while (o <= 64 - 9) {
            const bool isPrefix = (prefixes & uint64_t{1} << o) != 0;
            const ptrdiff_t first = at[o];
            const ptrdiff_t position0 = isPrefix ? first : prefix;
            const uint64_t c = o + isPrefix;
            const uint64_t lits = (literals >> c) & 0xFF;
            const uint64_t used = codesForLength[static_cast<ptrdiff_t>(lits * 32) - position0];
            if (used == 0) {
                stop = true;
                break;
            }
            prefixed += isPrefix;
            // The new letters from place position0 on, behind the shared ones (the places a prefix
            // keeps are those of a word as long as it).
            const __m128i kept = _mm_load_si128(reinterpret_cast<const __m128i*>(LettersOnly.mask[position0]));
            const __m128i fresh =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + offsets[c] - position0));
            const __m128i whole = _mm_or_si128(_mm_and_si128(fresh, beforeEnd), blankAtEnd);
            letters = _mm_xor_si128(whole, _mm_and_si128(_mm_xor_si128(whole, letters), kept));
            _mm_store_si128(reinterpret_cast<__m128i*>(runLetters[n]), letters);
            o = c + used;
            runEnd[n] = static_cast<uint16_t>((blockStart + static_cast<ptrdiff_t>(o)) | position0 << 12);
            prefix = position0;
            if (++n == wanted) {
                stop = true;
                break;
            }
        }
        // A marker, or any other byte that is not a letter code, anywhere in the words taken
        // but at a word's start as its prefix byte: the run ends before the word that holds
        // the first one (the words after it were read from the wrong places). Every prefix byte
        // in them is a word's first byte when there are as many as words that began with one.
        const uint64_t taken = o >= 64 ? ~uint64_t{0} : (uint64_t{1} << o) - 1;
        if (((~codes & ~prefixes & taken) != 0) | (std::popcount(prefixes & taken) != prefixed)) {
            int i = firstInBlock;
            uint64_t from = 0;
            for (; i < n; ++i) {
                const uint64_t to = static_cast<uint64_t>((runEnd[i] & 0xFFF) - blockStart);
                const uint64_t codesFrom = from + (prefixes >> from & 1);
                if (((~codes >> codesFrom) & ((uint64_t{1} << (to - codesFrom)) - 1)) != 0) break;
                from = to;
            }
            n = i;
            break;
        }
        at += o;
        if (stop || limit - at < 64) break;
    }
    if (n == 0) return readNextWordInBuffer();
    ahead = runSlots();
    aheadEnd = runSlots() + n * AheadSlot;
    aheadLength = static_cast<int8_t>(length);
    if (runWanted < RunWords) runWanted = static_cast<uint8_t>(runWanted * 2);
    return readNextWord();
}
#endif

int CompressedDictionaryReader::passWithoutLetter(uint32_t& untilYield) {
#if defined(KESTRUM_RUN_DECODER)
    if (letterPassUnit < 0) letterPassUnit = HaveLetterPassUnit() ? 1 : 0;
    if (letterPassUnit != 1 || ahead != aheadEnd) return 0;
    settleRun();
    if (ended || cursor == nullptr) return 0;
    // The words the pass leaves are few, and most of them hold the letter: they are decoded one
    // at a time, and the pass goes on after each.
    wordByWord = true;
    return passWithoutLetterInBuffer(untilYield);
#else
    (void)untilYield;
    return 0;
#endif
}

#if defined(KESTRUM_RUN_DECODER)
// GCC takes the undefined vectors inside its AVX-512 intrinsics for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define KESTRUM_WIDE_TARGET "avx512f,avx512bw,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"
namespace {

// The sums of the bytes of x, each from the first of the 64 up to itself (every sum below 256).
// A multiplication by 0x0101010101010101 sums each eight bytes up to every one of them (no sum
// carries into the next byte); the eights' totals, gathered into one quadword, are summed the same
// way (less their own) and spread back over their eights.
[[gnu::target(KESTRUM_WIDE_TARGET)]] inline __m512i RunningSums(__m512i x) {
    alignas(64) static constexpr struct Indices {
        uint8_t lasts[64];   // the last byte of each eight, into the first eight bytes
        uint8_t eighth[64];  // byte i takes byte i / 8
        constexpr Indices() : lasts(), eighth() {
            for (int i = 0; i < 8; ++i) lasts[i] = static_cast<uint8_t>(8 * i + 7);
            for (int i = 0; i < 64; ++i) eighth[i] = static_cast<uint8_t>(i / 8);
        }
    } indices;
    const __m512i ownSums = _mm512_mullo_epi64(x, _mm512_set1_epi64(0x0101010101010101));
    const __m512i totals = _mm512_permutexvar_epi8(_mm512_load_si512(indices.lasts), ownSums);
    const __m512i before = _mm512_mullo_epi64(totals, _mm512_set1_epi64(0x0101010101010100));
    return _mm512_add_epi8(ownSums, _mm512_permutexvar_epi8(_mm512_load_si512(indices.eighth), before));
}

// x mod n for 64 bytes x below 256 and n from 1 to 15 (or 255, which leaves x). The bytes stay
// in their 16-bit lanes, the even and the odd ones apart: the quotient is x * ceil(4096 / n) / 4096,
// exact for every x below 256 and n below 16, and x * 16 fits the 16 bits the multiplication takes.
[[gnu::target(KESTRUM_WIDE_TARGET)]] inline __m512i Remainders(__m512i x, __m512i n) {
    // ceil(4096 / n) for n from 1 to 15; the index is n's low five bits, so 255 takes 31: no division.
    alignas(64) static constexpr struct Inverses {
        uint16_t of[32];
        constexpr Inverses() : of() {
            for (int k = 1; k <= MaxWordLength; ++k) of[k] = static_cast<uint16_t>((4096 + k - 1) / k);
        }
    } inverses;
    const __m512i table = _mm512_load_si512(inverses.of);
    const __m512i sixteenths = _mm512_set1_epi16(0x0FF0);
    const __m512i lowByte = _mm512_set1_epi16(0x00FF);
    const __m512i evenX = _mm512_and_si512(_mm512_slli_epi16(x, 4), sixteenths);
    const __m512i oddX = _mm512_and_si512(_mm512_srli_epi16(x, 4), sixteenths);
    const __m512i oddN = _mm512_srli_epi16(n, 8);
    const __m512i evenQ = _mm512_mulhi_epu16(evenX, _mm512_permutexvar_epi16(n, table));
    const __m512i oddQ = _mm512_mulhi_epu16(oddX, _mm512_permutexvar_epi16(oddN, table));
    // Each quotient times its n is at most x, so a byte each: the even ones' in the low bytes of
    // the first product (its high bytes are dropped), the odd ones' moved up to the high bytes.
    const __m512i evenTimes = _mm512_mullo_epi16(evenQ, n);
    const __m512i oddTimes = _mm512_slli_epi16(_mm512_mullo_epi16(oddQ, oddN), 8);
    return _mm512_sub_epi8(x, _mm512_ternarylogic_epi32(evenTimes, lowByte, oddTimes, 0xEA));
}

[[gnu::target(KESTRUM_WIDE_TARGET)]] inline int ByteAt(__m512i x, unsigned i) {
    return static_cast<uint8_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(
        _mm512_permutexvar_epi8(_mm512_set1_epi8(static_cast<char>(i)), x))));
}

// The last byte below `need` (a prefix byte, since need is at most 15) in [from, to), or
// SIZE_MAX when there is none.
[[gnu::target(KESTRUM_WIDE_TARGET)]] size_t LastPrefixBelow(const uint8_t* bytes, size_t from, size_t to, int need) {
    while (to > from) {
        const size_t low = to - from >= 64 ? to - 64 : from;
        const size_t count = to - low;
        const __mmask64 inside = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(inside, bytes + low);
        const __mmask64 below = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(need))) & inside;
        if (below != 0) return low + 63 - static_cast<size_t>(std::countl_zero(below));
        to = low;
    }
    return SIZE_MAX;
}

// What the letter pass looks for, for one pattern and length.
struct LetterPassRules {
    int length;
    char letter;    // the rare letter
    char follower;  // the letter after it in the pattern, or 0
};

// What 64 bytes of the body are, worked out from them alone (nothing carried from the bytes
// before them): the kinds of byte, the letters before each byte since the first of the 64, and
// for the bytes after the first control byte their stretch's n and where its letters start.
struct ClassifiedBytes {
    __m512i v;
    __mmask64 marker;
    __mmask64 control;
    __mmask64 literals;
    __mmask64 rare;
    __mmask64 stop;
    __mmask64 tooLong;
    __m512i letters;
    __m512i stretchCount;
    __m512i stretchStart;
};

// Classifies the 64 bytes at `at` (the byte after them is read too).
[[gnu::target(KESTRUM_WIDE_TARGET)]] inline ClassifiedBytes ClassifyBytes(const uint8_t* at,
                                                                         const LetterPassRules& rules) {
    ClassifiedBytes c;
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i twos = _mm512_set1_epi8(2);
    const __m512i lengths = _mm512_set1_epi8(static_cast<char>(rules.length));
    const __m512i v = _mm512_loadu_si512(at);
    c.v = v;
    c.marker = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(LengthMarker)));
    const __mmask64 control = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(MaxPrefixByte + 1)) | c.marker;
    c.control = control;
    c.literals = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(FirstLiteralCode))) &
                 _mm512_cmple_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(LastLiteralCode)));
    // The rare letter stops the pass where its follower's byte comes next (or, without a
    // follower, anywhere); elsewhere a word holds it only if the next word may inherit it.
    c.rare = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(rules.letter + 128)));
    const __mmask64 pair =
        rules.follower != 0
            ? c.rare & _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at + 1),
                                              _mm512_set1_epi8(static_cast<char>(rules.follower + 128)))
            : c.rare;
    c.stop = pair | (_mm512_cmpgt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(LastLiteralCode))) & ~c.marker);
    const __mmask64 code = ~control & ~c.stop;
    const __m512i weight = _mm512_maskz_mov_epi8(code, _mm512_mask_blend_epi8(c.literals, twos, ones));
    c.letters = _mm512_sub_epi8(RunningSums(weight), weight);
    const __m512i controlOnes = _mm512_maskz_mov_epi8(control, ones);
    // Each byte's stretch: the control bytes before it, less one (a control byte's is the
    // stretch it ends); the open one's bytes are those up to the first control byte, and get
    // theirs from the state carried in (see the pass).
    const __m512i slot = _mm512_sub_epi8(RunningSums(controlOnes), _mm512_mask_blend_epi8(control, ones, twos));
    // Per stretch, taken from the control bytes packed side by side: where its letters start
    // and its n (255 for a prefix not below the length: it has no multiples).
    c.tooLong = control & _mm512_cmpge_epu8_mask(v, lengths);
    const __m512i counts = _mm512_mask_mov_epi8(_mm512_sub_epi8(lengths, v), c.tooLong, _mm512_set1_epi8(-1));
    c.stretchCount = _mm512_permutexvar_epi8(slot, _mm512_maskz_compress_epi8(control, counts));
    c.stretchStart = _mm512_permutexvar_epi8(slot, _mm512_maskz_compress_epi8(control, c.letters));
    return c;
}

}  // namespace

// The letters of the word before `handOff`, after a pass over the stretches from `passStart`
// (the first of them begins its codes at `firstStart` with the prefix count `firstPrefix`), as
// far as the decoder reads them: the word at `handOff` shares the first p of them (its prefix
// byte's p) and writes its own letters over the rest, so only those p are put back. (After a
// length marker, or a prefix byte the decoder refuses, all of them are.)
// Letters p to length - 1 of the last word of a stretch are its own; those before p are the
// word before's. So from the end: the last stretch gives the letters from its p on, the latest
// one before it with a smaller p those from that p on, and so on; what no stretch gives is the
// word's that the pass began after, still in `word`.
[[gnu::target(KESTRUM_WIDE_TARGET)]] void CompressedDictionaryReader::restoreWord(size_t handOff, size_t passStart,
                                                                                 size_t firstStart, int firstPrefix,
                                                                                 int length) {
    const uint8_t* const bytes = buffer;
    int need = bytes[handOff] < length ? bytes[handOff] : length;
    size_t to = handOff;
    while (need > 0) {
        int p = 0;
        size_t codes = 0;
        const size_t at = LastPrefixBelow(bytes, passStart, to, need);
        if (at != SIZE_MAX) {
            p = bytes[at];
            codes = at + 1;
            to = at;
        } else if (firstStart == passStart && firstPrefix < need) {
            // The first stretch, which had no prefix byte of its own.
            p = firstPrefix;
            codes = firstStart;
            to = passStart;
        } else {
            break;
        }
        // Its last word: the words of a passed stretch are whole, and it ends at a control byte.
        const int n = length - p;
        size_t last = codes;
        for (size_t q = codes;;) {
            last = q;
            for (int made = 0; made < n;) made += Codes.letters[bytes[q++]];
            if (q >= handOff || bytes[q] <= MaxPrefixByte || bytes[q] == LengthMarker) break;
        }
        char letters[MaxWordLength + 2];
        for (int position = p; position < length;) {
            const uint8_t b = bytes[last++];
            const uint16_t pair = Codes.pair[b];
            std::memcpy(letters + position, &pair, 2);
            position += Codes.letters[b];
        }
        std::memcpy(word + p, letters + p, static_cast<size_t>(need - p));
        need = p;
    }
    word[length] = ' ';
    word[length + 1] = '\0';
}

// Passes over the words from the stream's position that cannot match, without decoding them:
// those without the rare letter, or, where it has a follower, without the two side by side.
// None of j, q, x, z and w is in either digram set, so a word holds the letter in its own codes
// only as the literal byte letter + 128 (and a follower as the next byte). The body falls into stretches at its
// control bytes (prefix bytes and length markers): every word of a stretch has the prefix count
// p of the prefix byte before it (or the one in force) and n = length - p letters of its own,
// so the words of a sound stretch begin where the letters before them in it (a digram two, a
// literal one) are a multiple of n, and it ends at a multiple.
//
// The bytes are taken 64 at a time. For each, the letters before it since the start of the 64
// and the control bytes before it are summed up; the control bytes' sums and counts of letters
// to come (n), packed side by side (the stretch open at the start of the 64 has its own), give
// each byte the start and n of its stretch, and so the letters before it within its stretch.
// Comparing those with the multiples of n marks at once the words' first bytes, the stretches
// that do not end at a multiple, and the digrams that run past a word's end.
//
// The pass stops before the first stretch that holds the letter beside its follower (or, with
// none, at all), a byte that never occurs, a broken word, or the word the loop would yield at; at
// a marker, at a prefix byte not below the length, and at a stretch whose words may take the
// letter from a word before them right in front of their own letters (see below); and before
// the last 64 bytes in the buffer (the decoder takes the words across a refill and the file's
// end). Where it stops, it puts the letters of the last word passed that the next word shares
// into `word` (restoreWord: every word it takes letters from lies in the buffer, since the pass
// began there) and leaves the stream, prefix count and length as the decoder would.
[[gnu::target(KESTRUM_WIDE_TARGET)]] int CompressedDictionaryReader::passWithoutLetterInBuffer(uint32_t& untilYield) {
    const int length = currentLength;
    if (length < 1 || length > MaxWordLength || cursor == limit || untilYield <= 1) return 0;
    const uint8_t* const bytes = buffer;
    const size_t end = static_cast<size_t>(limit - buffer);
    const size_t start = static_cast<size_t>(cursor - buffer);
    const char letter = rareLetter;

    // The stretch open at the start of the 64 bytes: its first code byte, its prefix byte (or,
    // for the first, where the pass began), its prefix count, its letters and the words that
    // begin in it before the 64.
    size_t openStart = start;
    size_t openHandOff = start;
    int openPrefix = sharedPrefix;
    const int first = bytes[start];
    if (first <= MaxPrefixByte) {
        if (first >= length || first > previousLength) return 0;
        openPrefix = first;
        openStart = start + 1;
    } else if (first == LengthMarker || openPrefix >= length) {
        return 0;
    }
    // The rare letters the first stretch takes from the word before it (see below).
    // Places of rare letters in the shared prefix of the words at the start of the 64 bytes,
    // from words before them, and in the open stretch's last word so far (see below).
    uint32_t pendingHeld = 0;
    uint32_t openHeld = 0;
    for (int i = 0; i < openPrefix; ++i) {
        if (word[i] != letter) continue;
        // Without a follower, or with the follower (or the first own letter) right after it.
        if (rareFollower == 0 || i + 1 == openPrefix || word[i + 1] == rareFollower) return 0;
        pendingHeld |= 1u << i;
    }
    const int firstPrefix = openPrefix;
    const size_t firstStart = openStart;
    int openLetters = 0;
    uint32_t openWords = 0;
    uint32_t passed = 0;                        // words of the stretches passed
    const uint32_t allowed = untilYield - 1;    // the word after these is the loop's to yield at

    const __m512i ones = _mm512_set1_epi8(1);
    const LetterPassRules rules{length, letter, rareFollower};
    size_t handOff = 0;
    int lastPrefix = sharedPrefix;  // the prefix count in force after the last word passed
    size_t base = openStart;
    ClassifiedBytes coming{};
    if (base + 65 <= end) coming = ClassifyBytes(bytes + base, rules);
    for (;;) {
        if (base + 65 > end || openLetters > 100) {
            handOff = openHandOff;
            break;
        }
        // This block's classification, made while the block before was decided, and the next
        // block's, made now (when the next block is one the loop can take).
        const ClassifiedBytes c = coming;
        if (base + 64 + 65 <= end) coming = ClassifyBytes(bytes + base + 64, rules);
        const __m512i v = c.v;
        const __mmask64 marker = c.marker;
        const __mmask64 control = c.control;
        const __mmask64 literals = c.literals;
        const __mmask64 rare = c.rare;
        const __mmask64 stop = c.stop;
        const __mmask64 code = ~control & ~stop;
        const __mmask64 digram = code & ~literals;
        const __m512i letters = c.letters;
        const __mmask64 inOpen = control ^ (control - 1);
        const __mmask64 tooLong = c.tooLong;
        // The open stretch's bytes take its n and the letters before the 64 that are its.
        const __m512i n =
            _mm512_mask_mov_epi8(c.stretchCount, inOpen, _mm512_set1_epi8(static_cast<char>(length - openPrefix)));
        const __m512i within = _mm512_sub_epi8(
            letters, _mm512_mask_mov_epi8(c.stretchStart, inOpen, _mm512_set1_epi8(static_cast<char>(-openLetters))));
        // The letters before each byte within its word: `within` less the multiple of n below it
        // (a division by n as a multiplication, in 16 bits; exact for every value here).
        const __m512i intoWord = Remainders(within, n);
        const __mmask64 atMultiple = _mm512_cmpeq_epi8_mask(intoWord, _mm512_setzero_si512());
        const __mmask64 wordStarts = code & atMultiple;
        const __mmask64 endsWhole = control & atMultiple & _mm512_test_epi8_mask(within, within);
        const __mmask64 runsPast = digram & _mm512_cmpeq_epi8_mask(intoWord, _mm512_sub_epi8(n, ones));
        __mmask64 broken = stop | (control & ~endsWhole) | runsPast;
        __mmask64 cannotStart = tooLong;  // markers included
        // A rare letter at place P of the last word of a stretch stays in the words after it, in
        // their shared prefix, for as long as their prefix counts are above P. Any match holds
        // the letter and its follower side by side: a word holds the two in its own codes (the
        // byte pair stops the pass), or both in its shared prefix (then so did the word before
        // it), or the letter as the last of its shared prefix and the follower as its first own
        // letter. So the first later stretch with a prefix count of at most P + 1 is left to the
        // decoder if it is P + 1. (A letter whose stretch goes on past the 64, or whose prefix
        // counts do, is taken as a stop.) The letters the first stretch takes from before the pass
        // are such letters too.
        // Which letters are held is known only once the word starts are, late in the 64; so
        // every candidate gets an entry, and whether it counts (live) is applied without a branch.
        struct Held {
            uint64_t after;  // the control bytes after the letter's word
            int place;
            uint32_t live;  // 1, or 0 for an entry that holds nothing
        };
        Held helds[64 + 2 * MaxWordLength];
        int heldCount = 0;
        for (uint32_t places = pendingHeld; places != 0; places &= places - 1)
            helds[heldCount++] = {control, std::countr_zero(places), 1};
        // The letters of the open stretch's last word so far stay its last word's if no word
        // begins before the stretch ends.
        uint32_t nextOpenHeld = 0;
        const uint64_t beforeFirstControl = control != 0 ? (control & (0 - control)) - 1 : ~uint64_t{0};
        const uint32_t openStays = (wordStarts & beforeFirstControl) == 0;
        if (control == 0) {
            nextOpenHeld = openHeld & (0u - openStays);
        } else {
            for (uint32_t places = openHeld; places != 0; places &= places - 1)
                helds[heldCount++] = {control, std::countr_zero(places), openStays};
        }
        for (uint64_t held = rare & ~stop & code; held != 0; held &= held - 1) {
            const unsigned at = static_cast<unsigned>(_tzcnt_u64(held));
            const uint64_t after = control & ~((uint64_t{2} << at) - 1);
            const uint64_t upTo = after != 0 ? (after & (0 - after)) - 1 : ~uint64_t{0};
            // Only its stretch's last word hands the letter on.
            const uint32_t last = (wordStarts & upTo & ~((uint64_t{2} << at) - 1)) == 0;
            const int place = length - ByteAt(n, at) + ByteAt(intoWord, at);
            // In a stretch after a prefix count not below the length, where the pass stops.
            const uint32_t outside = static_cast<uint32_t>(place < 0) | static_cast<uint32_t>(place >= length);
            broken |= uint64_t{last & outside} << at;
            const uint32_t live = last & (outside ^ 1);
            const int kept = live != 0 ? place : 0;
            if (after == 0) {
                nextOpenHeld |= live << kept;
            } else {
                helds[heldCount++] = {after, kept, live};
            }
        }
        uint32_t nextPending = 0;
        for (int h = 0; h < heldCount; ++h) {
            const Held& held = helds[h];
            const __mmask64 ends =
                held.after & _mm512_cmple_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(held.place + 1)));
            // Still held after these 64 (unless the pass stops at a marker first).
            const uint32_t stays = static_cast<uint32_t>(ends == 0) & static_cast<uint32_t>((held.after & marker) == 0);
            nextPending |= (held.live & stays) << held.place;
            // The next stretch that ends it (none: byte 64, which is in the buffer, with no bit).
            const unsigned next = static_cast<unsigned>(_tzcnt_u64(ends));
            const uint32_t refuses = held.live & static_cast<uint32_t>(bytes[base + next] == held.place + 1);
            cannotStart |= (ends & (0 - ends)) & (0 - uint64_t{refuses});
        }

        // Where the pass stops in these 64, if it does: a stretch start (a control byte).
        const auto startOf = [&](unsigned at) -> size_t {
            const uint64_t before = control & ((uint64_t{1} << at) - 1);
            return before != 0 ? base + 63 - static_cast<size_t>(std::countl_zero(before)) : openHandOff;
        };
        size_t stopAt = SIZE_MAX;
        const unsigned brokenAt = broken != 0 ? static_cast<unsigned>(_tzcnt_u64(broken)) : 64;
        const unsigned refusedAt = cannotStart != 0 ? static_cast<unsigned>(_tzcnt_u64(cannotStart)) : 64;
        if (brokenAt < 64 && brokenAt <= refusedAt) {
            stopAt = startOf(brokenAt);
        } else if (refusedAt < 64) {
            stopAt = base + refusedAt;
        }
        const auto wordsBefore = [&](size_t at) -> uint32_t {
            if (at == SIZE_MAX) return static_cast<uint32_t>(std::popcount(wordStarts));
            if (at < base) return 0;
            return static_cast<uint32_t>(std::popcount(wordStarts & ((uint64_t{1} << (at - base)) - 1)));
        };
        // The word the loop yields at.
        const uint32_t room = allowed - passed;
        if ((stopAt == openHandOff ? 0 : openWords + wordsBefore(stopAt)) > room) {
            size_t yieldStop = openHandOff;
            if (openWords <= room) {
                const uint64_t wordBit = _pdep_u64(uint64_t{1} << (room - openWords), wordStarts);
                yieldStop = startOf(static_cast<unsigned>(_tzcnt_u64(wordBit)));
            }
            if (yieldStop < stopAt) stopAt = yieldStop;
        }
        if (stopAt != SIZE_MAX) {
            if (stopAt != openHandOff) {
                passed += openWords + wordsBefore(stopAt);
                // The prefix of the last stretch passed: the one that ends at stopAt.
                const uint64_t earlier = control & ((uint64_t{1} << (stopAt - base)) - 1);
                lastPrefix = earlier != 0 ? bytes[base + 63 - static_cast<size_t>(std::countl_zero(earlier))] : openPrefix;
            }
            handOff = stopAt;
            break;
        }
        pendingHeld = nextPending;
        openHeld = nextOpenHeld;
        // All 64 passed: the stretch open after them is the one of the last control byte.
        const auto lettersIn = [&](uint64_t bits) {
            return 2 * std::popcount(code & bits) - std::popcount(literals & code & bits);
        };
        const int total = lettersIn(~uint64_t{0});
        if (control != 0) {
            const unsigned last = 63 - static_cast<unsigned>(std::countl_zero(control));
            const uint64_t upToLast = (uint64_t{1} << last) - 1;
            passed += openWords + static_cast<uint32_t>(std::popcount(wordStarts & upToLast));
            const uint64_t earlier = control & upToLast;
            lastPrefix = earlier != 0 ? bytes[base + 63 - static_cast<size_t>(std::countl_zero(earlier))] : openPrefix;
            openStart = base + last + 1;
            openHandOff = base + last;
            openPrefix = bytes[base + last];
            openLetters = total - lettersIn(upToLast);
            openWords = static_cast<uint32_t>(std::popcount(wordStarts & ~(upToLast | uint64_t{1} << last)));
        } else {
            openLetters += total;
            openWords += static_cast<uint32_t>(std::popcount(wordStarts));
        }
        base += 64;
    }
    if (passed == 0) return 0;
    restoreWord(handOff, start, firstStart, firstPrefix, length);
    cursor = buffer + handOff;
    sharedPrefix = static_cast<uint8_t>(lastPrefix);
    previousLength = static_cast<uint8_t>(length);
    wordsChecked += passed;
    wordsPassedUndecoded += passed;
    untilYield -= passed;
    return 1;
}
#pragma GCC diagnostic pop
#endif

int CompressedDictionaryReader::readNextWordInBuffer() {
    const int length = currentLength;
    // A word of the current length with all its bytes in the buffer. It is decoded without a
    // bound check per byte and without a branch on the prefix byte; stream position and
    // letters live in locals, since stores into `word` could alias the members.
    if (cursor != nullptr && limit - cursor >= MaxWordBytes && length >= 1 && length <= MaxWordLength &&
        *cursor != LengthMarker) {
        const uint8_t* at = cursor;
        const int first = *at;
        const bool isPrefix = first <= MaxPrefixByte;
        const int position0 = isPrefix ? first : sharedPrefix;
        // A prefix must leave at least one letter to code, and can share only letters the
        // previous word really had.
        if (position0 >= length || (isPrefix && first > previousLength)) return endAtDamage();
        at += isPrefix ? 1 : 0;
        char* const letters = word;
        int position = position0;
        do {
            const uint8_t b = *at++;
            const int count = Codes.letters[b];
            // Not a letter code, or more letters than the word has room for.
            if (count == 0 || position + count > length) {
                cursor = at;
                return endAtDamage();
            }
            const uint16_t pair = Codes.pair[b];
            std::memcpy(letters + position, &pair, 2);  // the second is inside `word` too
            position += count;
        } while (position < length);
        static constexpr char ending[2] = {' ', '\0'};
        std::memcpy(letters + length, ending, 2);
        cursor = at;
        sharedPrefix = static_cast<uint8_t>(position0);
        previousLength = static_cast<uint8_t>(length);
        return 1;
    }
    return readNextWordSlowly();
}

int CompressedDictionaryReader::readNextWordSlowly() {
    if (currentLength > MaxWordLength || currentLength < 1) {
        endStream();
        return 0;
    }
    int b = nextByte();
    if (b < 0) return 0;
    while (b == LengthMarker) {
        if (currentLength >= MaxWordLength) return endAtDamage();
        ++currentLength;
        b = nextByte();
        if (b < 0) return endAtTruncation();
    }
    const int length = currentLength;
    if (b <= MaxPrefixByte) {
        if (b >= length || b > previousLength) return endAtDamage();
        sharedPrefix = static_cast<uint8_t>(b);
        b = nextByte();
        if (b < 0) return endAtTruncation();
    } else if (sharedPrefix >= length) {
        return endAtDamage();
    }

    int position = sharedPrefix;
    for (;;) {
        const int count = Codes.letters[b];
        if (count == 0 || position + count > length) return endAtDamage();
        const uint16_t pair = Codes.pair[b];
        std::memcpy(word + position, &pair, 2);
        position += count;
        if (position == length) break;
        b = nextByte();
        if (b < 0) return endAtTruncation();
    }
    word[length] = ' ';
    word[length + 1] = '\0';
    previousLength = static_cast<uint8_t>(length);
    return 1;
}

int CompressedDictionaryReader::takeFromPool() {
    remainingPool = *pool;
    const int length = currentLength;
    for (int i = 0; i < length; ++i) {
        const int x = word[i] - 'a';
        if (remainingPool.count[x] == 0) {
            if (i > 0 || startsWithLetter) return 0;
            // The first letter is not in the pool at all: no word of this section can pass.
            int y = x + 1;
            while (y < 26 && pool->count[y] == 0) ++y;
            if (y == 26) {
                if (currentLength >= MaxWordLength) {
                    endStream();
                    return -1;
                }
                ++currentLength;
                y = 0;
            }
            // In a sound file that section lies after this word. An index that points back
            // would hand out the same words again and again: the file ends at the damage.
            settleRun();
            const long here = bufferOffset + static_cast<long>(cursor - buffer);
            if (static_cast<long>(index[(currentLength - 1) * 26 + y]) < here) {
                endAtDamage();
                return -1;
            }
            seekSection(static_cast<int16_t>(currentLength - 1), static_cast<char>('a' + y));
            return 0;
        }
        --remainingPool.count[x];
        if (IsVowelLetter(word[i])) --remainingPool.vowels;
    }
    remainingPool.total = static_cast<uint8_t>(remainingPool.total - length);
    return 1;
}

// Puts the reader where it stands after decoding word `number` of the table: the same letters,
// lengths, prefix count and position as the decoder leaves.
void CompressedDictionaryReader::settleAt(uint32_t number) {
    settleRun();
    std::memcpy(word, table->text[number].data(), sizeof word);
    currentLength = static_cast<int8_t>(table->length[number]);
    previousLength = table->length[number];
    sharedPrefix = table->prefix[number];
    cursor = buffer + table->end[number];
    ended = false;
    knownOffset = table->end[number];
    knownWord = number + 1;
}

// The loop of nextCandidate for the pattern "*" with FROM letters, over the decoded words of a
// sound file. Word by word the loop would: read the word and count it (yielding at every
// multiple of wordsPerYield), end the file at a word longer than the pool, and call
// takeFromPool. A word whose first letter the pool holds and that needs a letter more often
// than the pool holds it fails takeFromPool without any effect but on remainingPool (which
// nobody reads after a failure): such words are only counted here, whole runs at a time.
// Every other word goes through the same steps as in the loop, takeFromPool itself included.
int CompressedDictionaryReader::scanCandidates(char* out) {
    if (!inMemory || shared == nullptr) return -1;
    if (!tableChecked) {
        tableChecked = true;
        table = DecodedWords(*shared);
    }
    if (table == nullptr) return -1;
    const DecodedDictionary& t = *table;
    const uint32_t count = static_cast<uint32_t>(t.size());

    if (scanPattern != patternsSetUp) {
        scanPattern = patternsSetUp;
        scanSets = 0;
        for (int u = 0; u < t.usedLetterCount; ++u) {
            const int x = t.usedLetters[u];
            if (pool->count[x] < t.mostOf[x]) scanRuledOut[scanSets++] = t.setOf(x, pool->count[x] + 1);
        }
        scanTooLong = poolTotal >= MaxWordLength ? count : t.firstOfLength[poolTotal + 1];
    }
    const uint32_t tooLong = scanTooLong;

    settleRun();
    uint32_t untilYield = WordsUntilYield();
    const uint32_t here = static_cast<uint32_t>(cursor - buffer);
    uint32_t i = here == knownOffset ? knownWord : t.wordAt(here);
    for (;;) {
        if (i >= count) {
            cursor = limit;
            return CandidateNoMore;
        }
        if (i < tooLong && pool->count[t.text[i][0] - 'a'] != 0) {
            const uint32_t stop = t.sectionEnd[i] < tooLong ? t.sectionEnd[i] : tooLong;
            // The first word from i on that no set of the pool rules out, 64 words at a time.
            uint32_t j = i;
            while (j < stop) {
                const uint32_t block = j / 64;
                uint64_t ruledOut = 0;
                for (int k = 0; k < scanSets; ++k) ruledOut |= scanRuledOut[k][block];
                const uint64_t spellable = ~ruledOut & (~uint64_t{0} << (j % 64));
                if (spellable != 0) {
                    j = block * 64 + static_cast<uint32_t>(std::countr_zero(spellable));
                    break;
                }
                j = (block + 1) * 64;
            }
            if (j > stop) j = stop;
            uint32_t quiet = j - i;
            if (quiet != 0) {
                while (quiet >= untilYield) {
                    i += untilYield;
                    quiet -= untilYield;
                    wordsChecked += untilYield;
                    settleAt(i - 1);
                    if (SearchYield() == 1) return CandidateStopped;
                    untilYield = WordsUntilYield();
                }
                wordsChecked += quiet;
                untilYield -= quiet;
                i = j;
                settleAt(i - 1);
            }
            if (j == stop) continue;
        }

        // A word that the loop's own steps must see.
        settleAt(i);
        ++wordsChecked;
        if (--untilYield == 0) {
            if (SearchYield() == 1) return CandidateStopped;
            untilYield = WordsUntilYield();
        }
        if (static_cast<uint8_t>(currentLength) > poolTotal) return CandidateNoMore;
        const int taken = takeFromPool();
        if (taken < 0) return CandidateNoMore;
        if (taken == 0) {
            const uint32_t at = static_cast<uint32_t>(cursor - buffer);
            i = cursor == limit ? count : at == knownOffset ? knownWord : t.wordAt(at);
            continue;
        }
        std::memcpy(out, word, MaxWordLength + 1);
        out[currentLength] = '\0';
        return CandidateFound;
    }
}

bool HasDictionaryIndex(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return false;
    // The index read whole: one read of the stream's first buffer, where a seek to the end would
    // cost a seek and a read of the file's last block.
    uint8_t raw[IndexBytes];
    const bool whole = DosRead(file, raw, IndexBytes) == IndexBytes && GetLE32(raw) == IndexBytes;
    DosClose(file);
    return whole;
}
