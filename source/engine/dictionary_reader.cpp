// The shared part of every dictionary reader: opening, the pattern set-up, the candidate loop
// with its early ends, the matcher, and the cooperative yield with its throttle.
#include "engine/dictionary_reader.h"

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/dictionary_format.h"
#include "engine/search_host.h"
#include "platform/kernel/files.h"

int8_t openReaders = 0;
uint32_t wordsPerYield = 200;

namespace {

constexpr uint32_t FirstYieldWords = 200;
constexpr uint32_t YieldWordsWhenUnmeasured = 100;

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Works out a new wordsPerYield from the speed of the search so far: about ThrottleFactor yields
// per second of search time, twice as many while the progress window is minimised.
void RecomputeWordsPerYield() {
    int32_t elapsed = ElapsedMilliseconds(searchStartTime, GetSearchTime());
    if (elapsed < static_cast<int32_t>(ThrottleFactor)) elapsed = static_cast<int32_t>(ThrottleFactor);
    double rate = static_cast<double>(wordsChecked) / (static_cast<double>(elapsed) / 1000.0);
    // A rate outside what 32 bits hold (a clock moved by hand, a counter that wrapped) is
    // clamped rather than converted blindly.
    if (!(rate > 0.0)) rate = 0.0;
    if (rate > 4294967295.0) rate = 4294967295.0;
    uint32_t perYield = static_cast<uint32_t>(rate) / ThrottleFactor;
    if (perYield == 0) perYield = YieldWordsWhenUnmeasured;
    if (CurrentSearchHost().progressMinimised()) perYield = perYield / 2 + 1;
    wordsPerYield = perYield;
}

}  // namespace

YieldCountdown yieldCountdown;

uint32_t WordsUntilYield() {
    const uint32_t kept = yieldCountdown.until(wordsChecked);
    if (kept != 0) return kept;
    const uint32_t every = wordsPerYield != 0 ? wordsPerYield : 1;
    return every - static_cast<uint32_t>(static_cast<uint64_t>(wordsChecked) % every);
}

void NoteWordsUntilYield(uint32_t until) {
    yieldCountdown.yieldAt = wordsChecked + until;
    yieldCountdown.every = wordsPerYield;
}

int SearchYield() {
    const uint64_t checked = static_cast<uint64_t>(wordsChecked);
    if (checked == wordsPerYield || checked % (uint64_t{ThrottleFactor} * wordsPerYield) == 0)
        RecomputeWordsPerYield();
    return CurrentSearchHost().yield();
}

DictionaryReader::DictionaryReader(DeferOpen) {
    if (openReaders == 0) {
        wordsPerYield = FirstYieldWords;
        pauseState = 0;
        abortFlag = 0;
    }
    ++openReaders;
    for (int i = 0; i < MaxWordLength; ++i) word[i] = 'a';
    word[MaxWordLength] = ' ';
    word[MaxWordLength + 1] = '\0';
}

DictionaryReader::DictionaryReader(const char* fileName, int16_t bufferSize) : DictionaryReader(DeferOpen{}) {
    openFile(fileName, bufferSize);
}

void DictionaryReader::openFile(const char* fileName, int16_t bufferSize) {
    if (openReaders > MaxOpenReaders) return;

    errno = 0;
    const size_t size = bufferSize > 0 ? static_cast<size_t>(bufferSize) : 0;
    file = DosOpen(fileName, "rb", size);
    if (file == nullptr) {
        const int reason = errno;
        CurrentSearchHost().cannotOpenDictionary(reason == EMFILE || reason == ENFILE);
        wordsPerYield = 1;
        abortFlag = 1;
    }
}

void DictionaryReader::abandonFile() {
    if (file != nullptr) DosClose(file);
    file = nullptr;
    inMemory = false;
    CurrentSearchHost().cannotOpenDictionary(false);
    wordsPerYield = 1;
    abortFlag = 1;
}

DictionaryReader::~DictionaryReader() {
    --openReaders;
    if (file != nullptr) DosClose(file);
}

int DictionaryReader::wordLength() { return currentLength; }

int DictionaryReader::scanCandidates(char*) { return -1; }

int DictionaryReader::passWithoutLetter(uint32_t&) { return 0; }

// Kept out of line, so that the candidate loop stays small.
[[gnu::noinline]] int DictionaryReader::setUpPattern(const char* patternText, const LetterPool* letterPool,
                                                     int16_t minLength, int16_t startLetter) {
    if (wordsChecked == 0) searchStartTime = GetSearchTime();
    ++patternsSetUp;
    segmentCount = 0;
    rareLetter = 0;
    rareFollower = 0;
    pool = nullptr;  // until the set-up succeeds, there is nothing to continue
    matchAll = (std::strcmp(patternText, "*") == 0) ? 1 : 0;
    const size_t textLength = std::strlen(patternText);
    if (textLength == 0) return CandidateEmptyPattern;
    if (isValid() == 0) return CandidateInvalidFile;
    // No FIND word is longer than the FIND field; a longer text cannot be held, and is
    // treated as one that nothing matches.
    if (textLength > static_cast<size_t>(MaxPatternText)) {
        currentLength = MaxWordLength + 1;
        seekSection(MaxWordLength, 'a');
        return CandidateNoMore;
    }

    static const LetterPool noLetters = {};
    startsWithLetter = IsLowerLetter(patternText[0]) ? 1 : 0;
    pool = letterPool != nullptr ? letterPool : &noLetters;
    poolTotal = pool->total;
    startingPattern();
    hasStar = 0;

    std::memcpy(pattern, patternText, textLength);
    pattern[textLength] = ' ';
    pattern[textLength + 1] = '\0';

    int stars = 0;
    int firstStar = -1;
    for (size_t i = 0; i < textLength; ++i) {
        if (pattern[i] == '*') {
            if (firstStar < 0) firstStar = static_cast<int>(i);
            ++stars;
        }
    }
    if (firstStar >= 0) {
        hasStar = 1;
        if (!matchAll) SplitSegments(firstStar);
    }
    patternLength = static_cast<int8_t>(static_cast<int>(textLength) - stars);
    literalLength = 0;
    if (hasStar && !matchAll && !startsWithLetter) {
        for (size_t i = 0; i < textLength;) {
            size_t end = i;
            while (end < textLength && IsLowerLetter(pattern[end])) ++end;
            if (end - i > literalLength) {
                literalLength = static_cast<uint8_t>(end - i);
                std::memcpy(literal, pattern + i, end - i);
            }
            i = end + 1;
        }
    }
    // A letter that a word must hold to match, and that few words hold: a pattern letter is
    // matched by a letter of the word, wherever it stands. The rarest in English first.
    if (hasStar && !matchAll && !startsWithLetter) {
        for (const char c : {'j', 'q', 'x', 'z', 'w'}) {
            if (std::memchr(patternText, c, textLength) != nullptr) {
                rareLetter = c;
                break;
            }
        }
        for (size_t i = 0; rareLetter != 0 && i + 1 < textLength; ++i) {
            const char next = patternText[i + 1];
            if (patternText[i] == rareLetter && IsLowerLetter(next) && std::strchr(DigramFirst, next) == nullptr) {
                rareFollower = next;
                break;
            }
        }
    }
    // With one '*' a word matches when it is long enough and its first and last characters
    // match the pattern's on either side of the star: no search for where the rest lies. A
    // pattern blank (which only the word's closing blank could meet) keeps the full matcher.
    oneStar = stars == 1 && !matchAll && std::memchr(patternText, ' ', textLength) == nullptr;
    if (oneStar) {
        headLength = static_cast<uint8_t>(firstStar);
        tailLength = static_cast<uint8_t>(textLength - static_cast<size_t>(firstStar) - 1);
        std::memset(headMask, 0, sizeof headMask);
        std::memset(headBits, 0, sizeof headBits);
        std::memset(tailMask, 0, sizeof tailMask);
        std::memset(tailBits, 0, sizeof tailBits);
        const char* const tail = pattern + headLength + 1;
        if (headLength + tailLength <= MaxWordLength) {
            for (int k = 0; k < headLength; ++k) {
                if (pattern[k] == '?') continue;
                headMask[k] = 0xFF;
                headBits[k] = static_cast<uint8_t>(pattern[k]);
            }
            for (int k = 0; k < tailLength; ++k) {
                if (tail[k] == '?') continue;
                tailMask[16 - tailLength + k] = 0xFF;
                tailBits[16 - tailLength + k] = static_cast<uint8_t>(tail[k]);
            }
        }
    }

    int length = 1;
    if (patternLength > length) length = patternLength;
    if (minLength > length) length = minLength;
    // A length beyond the longest word ends the file at once: the seek below then reads
    // nothing (and never looks past the index).
    if (length > MaxWordLength) length = MaxWordLength + 1;
    currentLength = static_cast<int8_t>(length);
    const char letter = startLetter != 0 ? static_cast<char>(startLetter) : patternText[0];
    seekSection(static_cast<int16_t>(currentLength - 1), letter);
    return CandidateFound;
}

int DictionaryReader::beginPattern(const char* patternText, const LetterPool* letterPool, int16_t minLength,
                                   int16_t startLetter) {
    if (file == nullptr && !inMemory) return CandidateNoFile;
    return setUpPattern(patternText, letterPool, minLength, startLetter);
}

inline bool DictionaryReader::MatchEnds(const char* letters) const {
    const int length = currentLength;
    if (length < headLength + tailLength || length > MaxWordLength) return false;
    const int at = 16 - length;
#if defined(__SSE2__)
    // The word's 16 bytes are loaded as they were stored, in one piece.
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters));
    const __m128i mask = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(headMask)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(tailMask + at)));
    const __m128i bits = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(headBits)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(tailBits + at)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(w, mask), bits)) == 0xFFFF;
#else
    for (int i = 0; i < 16; ++i) {
        const uint8_t c = static_cast<uint8_t>(letters[i]);
        if ((c & (headMask[i] | tailMask[at + i])) != (headBits[i] | tailBits[at + i])) return false;
    }
    return true;
#endif
}

int DictionaryReader::drawCandidate(char* out, const char* patternText, const LetterPool* letterPool,
                                    int16_t minLength, int16_t startLetter) {
    if (file == nullptr && !inMemory) return CandidateNoFile;

    if (patternText != nullptr) {
        const int setUp = setUpPattern(patternText, letterPool, minLength, startLetter);
        if (setUp != CandidateFound) return setUp;
    } else if (pool == nullptr) {
        // No pattern was ever set up: there is nothing to continue.
        return CandidateNoMore;
    }

    if (matchAll) {
        if (pool->total != 0) {
            const int scanned = scanCandidates(out);
            if (scanned >= 0) return scanned;
        } else {
            // Every word is a candidate: the loop below, without the tests that cannot fail,
            // taking a word the reader has decoded ahead straight into `out`.
            uint32_t until = WordsUntilYield();
            const char* taken = nullptr;
            if (!nextLetters(taken)) return CandidateNoMore;
            ++wordsChecked;
            if (--until == 0) {
                if (SearchYield() == 1) return CandidateStopped;
                until = WordsUntilYield();
            }
            NoteWordsUntilYield(until);
            static_assert(AheadSlot == MaxWordLength + 1, "a slot is copied whole into `out`");
            std::memcpy(out, taken, AheadSlot);
            out[currentLength] = '\0';
            return CandidateFound;
        }
    }

    // Words until wordsChecked next reaches a multiple of wordsPerYield, where the loop yields:
    // counted down instead of dividing for every word. Only the yield changes either number.
    uint32_t untilYield = WordsUntilYield();
    for (;;) {
        if (rareLetter != 0 && letterPass && ahead == aheadEnd) passWithoutLetter(untilYield);
        if (literalLength != 0 && literalSearch != LiteralSearch::Off && ahead != aheadEnd &&
            currentLength == aheadLength) {
            if (!skipWithoutLiteral(untilYield)) return CandidateStopped;
            if (ahead == aheadEnd) continue;  // none held it: on to the next words
        }
        // A word the reader has decoded ahead is read where it lies, and put into `word` only
        // for the tests that read it there.
        const char* letters = nullptr;
        if (!nextLetters(letters)) return CandidateNoMore;
        const auto intoWord = [&] {
            if (letters != word) std::memcpy(word, letters, AheadSlot);
            letters = word;
        };

        ++wordsChecked;
        if (--untilYield == 0) {
            if (SearchYield() == 1) return CandidateStopped;
            untilYield = WordsUntilYield();
        }

        // Longer than any match can be, and the sections only grow longer.
        if (patternLength < currentLength && !hasStar) return CandidateNoMore;

        // Past the section of the pattern's first letter at this length: on to the next length.
        if (startsWithLetter && letters[0] > pattern[0]) {
            if (currentLength >= MaxWordLength) return CandidateNoMore;
            ++currentLength;
            seekSection(static_cast<int16_t>(currentLength - 1), pattern[0]);
            continue;
        }

        if (oneStar) {
            if (!MatchEnds(letters)) continue;
        } else if (!matchAll) {
            intoWord();
            if (!MatchPattern()) continue;
        }

        if (pool->total != 0) {
            if (static_cast<uint8_t>(currentLength) > poolTotal) return CandidateNoMore;
            intoWord();
            const int taken = takeFromPool();
            if (taken == 0) continue;
            if (taken < 0) return CandidateNoMore;
        }

        // Room for MaxWordLength + 1 characters is promised by the caller; the word is copied
        // in one go, then ended at its last letter.
        std::memcpy(out, letters, MaxWordLength + 1);
        out[currentLength] = '\0';
        NoteWordsUntilYield(untilYield);
        return CandidateFound;
    }
}

DictionaryReader::LiteralSearch DictionaryReader::literalSearch = LiteralSearch::Vector;

bool DictionaryReader::letterPass = true;

bool DictionaryReader::UseLetterPass(bool on) {
    const bool before = letterPass;
    letterPass = on;
    return before;
}

DictionaryReader::LiteralSearch DictionaryReader::UseLiteralSearch(LiteralSearch mode) {
    const LiteralSearch before = literalSearch;
    literalSearch = mode;
    return before;
}

// The first slot from `slot` on (before `end`) that may hold the run: one that holds its first
// three letters (fewer for a shorter run) one after the other, or, for a pattern of one star,
// whose word has the pattern's ends. The loop's own test decides.
const char* DictionaryReader::firstSlotWithLiteral(const char* slot, const char* end) const {
    if (literalSearch == LiteralSearch::Plain) return firstSlotWithLiteralPlain(slot, end);
#if defined(__SSE2__)
    if (oneStar) {
        // The pattern's two ends, at the places they take in a word of the run's length: the
        // one test MatchEnds makes, with its masks put together once for the whole run.
        const int length = aheadLength;
        if (length < headLength + tailLength) return end;
        const int at = 16 - length;
        const __m128i mask = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(headMask)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(tailMask + at)));
        const __m128i bits = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(headBits)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(tailBits + at)));
        for (; slot != end; slot += AheadSlot) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(w, mask), bits)) == 0xFFFF) return slot;
        }
        return end;
    }
    const __m128i first = _mm_set1_epi8(literal[0]);
    const __m128i second = _mm_set1_epi8(literalLength > 1 ? literal[1] : 0);
    const __m128i third = _mm_set1_epi8(literalLength > 2 ? literal[2] : 0);
    const int wanted = literalLength < 3 ? literalLength : 3;
    for (; slot != end; slot += AheadSlot) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot));
        __m128i at = _mm_cmpeq_epi8(v, first);
        if (wanted > 1) at = _mm_and_si128(at, _mm_cmpeq_epi8(_mm_srli_si128(v, 1), second));
        if (wanted > 2) at = _mm_and_si128(at, _mm_cmpeq_epi8(_mm_srli_si128(v, 2), third));
        if (_mm_movemask_epi8(at) != 0) return slot;
    }
    return end;
#else
    return firstSlotWithLiteralPlain(slot, end);
#endif
}

const char* DictionaryReader::firstSlotWithLiteralPlain(const char* slot, const char* end) const {
    const int wanted = literalLength < 3 ? literalLength : 3;
    for (; slot != end; slot += AheadSlot) {
        for (int i = 0; i + wanted <= AheadSlot; ++i) {
            if (std::memcmp(slot + i, literal, static_cast<size_t>(wanted)) == 0) return slot;
        }
    }
    return end;
}

// The words ahead lie one after the other in slots of letters, a blank and zeros, a word's letters
// inside its own slot. Every word before the first slot that may hold the run (all of them, when
// none may) is one the loop would count and pass over: the match test fails on a word that lacks
// the run, before any other test reads the word.
bool DictionaryReader::skipWithoutLiteral(uint32_t& untilYield) {
    const char* found = firstSlotWithLiteral(ahead, aheadEnd);
    uint32_t skip = static_cast<uint32_t>(static_cast<size_t>(found - ahead) / AheadSlot);
    while (skip >= untilYield) {
        ahead += static_cast<size_t>(untilYield) * AheadSlot;
        wordsChecked += untilYield;
        skip -= untilYield;
        if (SearchYield() == 1) return false;
        untilYield = WordsUntilYield();
    }
    ahead += static_cast<size_t>(skip) * AheadSlot;
    wordsChecked += skip;
    untilYield -= skip;
    return true;
}

bool DictionaryReader::MatchPattern() const {
    for (int i = 0; word[i] != '\0'; ++i) {
        const char p = pattern[i];
        if (p == '*') return MatchSegments(i);
        const char w = word[i];
        if (w != p && (p != '?' || w == ' ')) return false;
    }
    return true;
}

bool DictionaryReader::MatchSegments(int position) const {
    for (int s = 0; s < segmentCount; ++s) {
        if (!FindSegment(s, position)) return false;
    }
    return true;
}

bool DictionaryReader::FindSegment(int segmentNumber, int& position) const {
    const char* seg = pattern + segments[segmentNumber].start;
    const int length = segments[segmentNumber].length;
    int k = 0;
    // Leading '?': one letter each, never the word's closing blank.
    while (k < length && seg[k] == '?') {
        if (word[position] == ' ' || word[position] == '\0') return false;
        ++position;
        ++k;
    }
    if (k == length) return true;

    const char c = seg[k];
    int from = position;
    for (;;) {
        // The next c in the word (its closing blank included).
        int at = from;
        while (word[at] != '\0' && word[at] != c) ++at;
        if (word[at] == '\0') return false;

        int w = at + 1;
        int j = k + 1;
        for (; j < length; ++j, ++w) {
            const char wc = word[w];
            if (seg[j] == '?') {
                if (wc == ' ' || wc == '\0') break;
            } else if (wc != seg[j]) {
                break;
            }
        }
        if (j == length) {
            position = w;
            return true;
        }
        from = at + 1;
    }
}

void DictionaryReader::SplitSegments(int firstStar) {
    segmentCount = 0;
    int start = firstStar + 1;
    for (int i = start;; ++i) {
        const char c = pattern[i];
        if (c == '*' || c == '\0') {
            if (i > start) {
                segments[segmentCount].start = static_cast<uint8_t>(start);
                segments[segmentCount].length = static_cast<uint8_t>(i - start);
                ++segmentCount;
            }
            if (c == '\0') break;
            start = i + 1;
        }
    }
}
