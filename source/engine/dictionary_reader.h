// DictionaryReader: the word source of every search. A reader owns one open dictionary file and,
// given a FIND pattern and an optional LetterPool, hands out the file's words that fit, one per
// call of nextCandidate. Concrete readers (the compressed dictionaries, the user dictionary)
// implement the six virtual operations; everything else - the pattern set-up, the matcher for '?'
// and '*', the early ends that spare reading whole sections, the counting of words read and the
// cooperative yield (SearchYield) - lives here and is shared.
//
// Calling order: construct; nextCandidate with a pattern, then without one until it returns
// non-zero; nextCandidate with another pattern to search the same file again; destroy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/search_state.h"

struct DosFile;

// Results of nextCandidate.
constexpr int CandidateFound = 0;       // `out` holds a word that fits
constexpr int CandidateNoFile = 1;      // the reader has no open file
constexpr int CandidateNoMore = 2;      // no further candidate in this file
constexpr int CandidateStopped = 3;     // abortFlag stopped the search during a yield
constexpr int CandidateInvalidFile = 4; // the file is not a usable dictionary
constexpr int CandidateEmptyPattern = 5;// the pattern is empty

// Readers alive at once beyond this get no file (nextCandidate answers 1, nothing is shown).
constexpr int MaxOpenReaders = 15;
// The throttle aims at about one yield per tenth of a second of search time.
constexpr uint32_t ThrottleFactor = 10;

// Longest pattern text a reader takes: the FIND field's length.
constexpr int MaxPatternText = FindTextSize - 1;

extern int8_t openReaders;       // readers in existence
extern uint32_t wordsPerYield;   // words between two yields

// Hands control to the program through its host's yield (the program dispatches what is
// waiting, parking there while the search is paused) and recomputes the throttle now and then.
// Returns 1 when the search is to stop (abortFlag), else 0. Only nextCandidate calls it.
int SearchYield();

// How many more words a reader reads before wordsChecked is a multiple of wordsPerYield (the
// point at which it yields). The count is a function of the two numbers, and working it out
// takes a division, so the multiple it leads to is kept for as long as wordsPerYield is what
// it was and wordsChecked has not reached it (nor gone back below the multiple before it).
uint32_t WordsUntilYield();
// Notes `until` as the count for the present wordsChecked and wordsPerYield (what a caller
// counting down from WordsUntilYield has left).
void NoteWordsUntilYield(uint32_t until);
struct YieldCountdown {
    int64_t yieldAt = 0;  // the multiple of `every` that wordsChecked reaches next
    uint32_t every = 0;   // wordsPerYield when it was worked out; 0 = nothing kept
    // The words left until the yield, or 0 when what is kept does not hold for `checked`.
    uint32_t until(int64_t checked) const {
        const int64_t left = yieldAt - checked;
        return every == wordsPerYield && left > 0 && left <= static_cast<int64_t>(every) ? static_cast<uint32_t>(left) : 0;
    }
};
extern YieldCountdown yieldCountdown;

#if defined(__SSE2__)
// mask[n]: 0xFF in the first n bytes of 16, the letters of a word of n letters in its slot.
struct LetterMasks {
    alignas(16) uint8_t mask[17][16];
    constexpr LetterMasks() : mask() {
        for (int n = 0; n <= 16; ++n)
            for (int i = 0; i < n; ++i) mask[n][i] = 0xFF;
    }
};
inline constexpr LetterMasks LettersOnly;
#endif

class DictionaryReader {
public:
    // Opens `fileName` for binary reading with a stream buffer of `bufferSize` bytes (callers
    // pass 5120 or 2048). The first reader of a search (none other alive) resets the throttle
    // and the pause and stop flags. An open failure is reported through the search host
    // (cannotOpenDictionary, search_host.h) and sets abortFlag, so that the search
    // stops at its next yield. A reader beyond MaxOpenReaders gets no file and shows nothing.
    // The concrete reader calls loadIndex once the file is open.
    DictionaryReader(const char* fileName, int16_t bufferSize);
    DictionaryReader(const DictionaryReader&) = delete;
    DictionaryReader& operator=(const DictionaryReader&) = delete;

    // The six operations, in slot order.
    // Puts the next word into `word` (letters, one blank, terminator) and sets currentLength.
    // 1 = a word was read, 0 = end of the file.
    virtual int readNextWord() = 0;
    // 1: the current word can be spelled from *pool and remainingPool holds what is left;
    // 0: it cannot, read on; -1: no further word of this file can pass.
    virtual int takeFromPool() = 0;
    // Positions the file at the first word of that length (index = length - 1) and first
    // letter, where the format allows it.
    virtual void seekSection(int16_t lengthIndex, char letter) = 0;
    // 1 when the file is a usable dictionary.
    virtual int isValid() = 0;
    // Reads whatever the file keeps ahead of its words.
    virtual void loadIndex() = 0;
    // The length of the current word (currentLength).
    virtual int wordLength();

    // Closes the file and releases what the reader owns.
    virtual ~DictionaryReader();

    // A faster way through the candidate loop for the pattern "*" with FROM letters in force,
    // where the reader has one: called in place of the loop, it must hand out exactly what the
    // loop would (same words, same wordsChecked, same yields, same state left behind). Answers
    // a Candidate* code, or -1 to let the loop run.
    virtual int scanCandidates(char* out);

    // Hands out the next word that fits. `out` needs room for MaxWordLength + 1 characters.
    // With `patternText` given, a new pattern is set up first (`letterPool` is then the pool to
    // spell from, a pool with total 0 meaning no FROM letters); with nullptr the pattern already
    // set up goes on. `minLength` is the shortest word wanted (0 = no limit), `startLetter` the
    // first letter to start at (0 = the pattern's own first character).
    // Returns one of the Candidate* codes.
    int nextCandidate(char* out, const char* patternText, const LetterPool* letterPool,
                      int16_t minLength, int16_t startLetter) {
        if (patternText == nullptr && takeAhead(out)) return CandidateFound;
        return drawCandidate(out, patternText, letterPool, minLength, startLetter);
    }

    // Sets up a pattern exactly as nextCandidate does, without drawing a candidate. Answers
    // CandidateFound when candidates may now be drawn (nextCandidate without a pattern), else
    // the code nextCandidate would have answered.
    int beginPattern(const char* patternText, const LetterPool* letterPool, int16_t minLength,
                     int16_t startLetter);

    // What takeFromPool left of the pool after the last candidate's letters.
    const LetterPool& leftOver() const { return remainingPool; }

    // For the pattern "*" without FROM letters, where every word is a candidate: the words the
    // reader has decoded ahead that nextCandidate would hand out next without a yield, all at
    // once. Answers how many (0: none; nextCandidate takes the next word), the first in
    // `slots` (MaxWordLength + 1 bytes each: letters, one blank, zeros), all of `length` letters.
    // They are not read until passWordsAhead takes them: it counts the first n of them read,
    // exactly as n calls of nextCandidate would.
    int wordsAhead(const char*& slots, int& length) const {
        static_assert(AheadSlot == MaxWordLength + 1, "the slots are as the comment says");
        if (!matchAll || pool == nullptr || ahead == aheadEnd || currentLength != aheadLength || pool->total != 0)
            return 0;
        const uint32_t until = yieldCountdown.until(wordsChecked);
        if (until <= 1) return 0;
        const int count = static_cast<int>((aheadEnd - ahead) / AheadSlot);
        slots = ahead;
        length = aheadLength;
        return until - 1 < static_cast<uint32_t>(count) ? static_cast<int>(until - 1) : count;
    }
    void passWordsAhead(int n) {
        ahead += static_cast<std::ptrdiff_t>(n) * AheadSlot;
        wordsChecked += n;
    }

    // How the candidate loop passes over the words decoded ahead for a pattern with a run of
    // letters that every match must contain: Off, it tests every word one by one; Plain, it
    // looks for the run in their slots a byte at a time; Vector (the default), sixteen bytes at
    // a time where the processor can (else as Plain). The candidates, counts and yields are the
    // same in every mode (tests and benchmarks compare them). Answers the mode before.
    enum class LiteralSearch { Off, Plain, Vector };
    static LiteralSearch UseLiteralSearch(LiteralSearch mode);

    // Whether the candidate loop lets the reader pass over the words that lack a letter every
    // match must hold, where the reader can do that without decoding them (see passWithoutLetter).
    // Off, every word is decoded and tested. The candidates, counts and yields are the same either
    // way (tests and benchmarks compare them). Answers the setting before.
    static bool UseLetterPass(bool on);

protected:
    // For concrete readers that open their file themselves (or read it from memory): counts
    // the reader and resets the search's throttle and flags as the public constructor does,
    // and opens nothing.
    struct DeferOpen {};
    explicit DictionaryReader(DeferOpen);
    // Opens the file as the public constructor does, messages included; nothing when the
    // reader is beyond MaxOpenReaders.
    void openFile(const char* fileName, int16_t bufferSize);

    // Gives up the file as one that could not be opened: closes it, shows message 130 and
    // stops the search at its next yield.
    void abandonFile();

    // For a pattern with a star, not anchored by a letter at its start, that holds `rareLetter`
    // (one of j, q, x, z, w): every word without that letter - or, with a `rareFollower`,
    // without the two side by side - fails the match and has no other effect on the loop than
    // being counted. Called by the loop when no words are decoded ahead, the reader may read on
    // over such words without handing them out, adding them to wordsChecked and taking them off
    // `untilYield` (never down to 0: it stops before the word the loop would yield at). It
    // leaves the reader exactly as decoding them one by one would, before the next word that
    // may match or anything it cannot be sure of. Answers 1 when it passed over words, 0 when it
    // read nothing.
    virtual int passWithoutLetter(uint32_t& untilYield);
    char rareLetter = 0;  // 0: the pattern holds none of those letters, or may not be passed
    // A letter that follows rareLetter in the pattern and is never the first of a digram, so
    // that a word holds the two only as their two literal bytes one after the other, or
    // inherits the rare letter through its shared prefix; 0 for none.
    char rareFollower = 0;

    // Called while a new pattern is set up, before its first seekSection: a reader that keeps
    // decoder state across words starts it afresh here.
    virtual void startingPattern() {}

    // The set-up of a new pattern: CandidateFound when the loop may start, else its code.
    int setUpPattern(const char* patternText, const LetterPool* letterPool, int16_t minLength,
                     int16_t startLetter);

    // Matches `word` against `pattern` ('?' one letter, '*' any run; the blanks meet).
    bool MatchPattern() const;
    bool MatchSegments(int position) const;
    bool FindSegment(int segmentNumber, int& position) const;
    void SplitSegments(int firstStar);

    // The fields, in their documented order.
    DosFile* file = nullptr;       // the dictionary, open for binary reading, or none
    bool inMemory = false;         // the reader decodes the file from memory it holds instead
    int8_t patternLength = 0;      // pattern characters other than '*': the shortest match
    int8_t currentLength = 0;      // length of `word`, also the length section being read
    uint8_t hasStar = 0;           // the pattern contains a '*'
    uint8_t startsWithLetter = 0;  // the pattern's first character is a letter
    // The pieces of `pattern` after its first '*', split at every '*' (empty pieces dropped),
    // kept as start and length within `pattern`. At most one per pattern character.
    struct Segment {
        uint8_t start;
        uint8_t length;
    };
    Segment segments[MaxPatternText + 1] = {};
    uint8_t segmentCount = 0;
    uint16_t matchAll = 0;                  // the pattern is exactly "*"
    char pattern[MaxPatternText + 2] = {};  // copy of the pattern with one blank appended
    char word[MaxWordLength + 2] = {};      // the current word: letters, one blank, terminator
    const LetterPool* pool = nullptr;       // the caller's pool for the current pattern
    LetterPool remainingPool = {};          // what takeFromPool left of *pool
    uint8_t poolTotal = 0;                  // pool->total when the pattern was set up
    uint32_t patternsSetUp = 0;             // patterns set up so far (for what a reader keeps per pattern)

    // Words a concrete reader has decoded ahead of its stream, all of length `aheadLength`, each
    // in AheadSlot bytes (letters, blank, zeros): `ahead` is the next, `aheadEnd` past the last.
    // The reader's readNextWord hands them out; the candidate loop takes them itself and tests
    // them where they lie, copying one into `word` only where a test reads it there: the
    // reader puts the last one taken back into `word` before it decodes on or seeks.
    static constexpr int AheadSlot = 16;
    const char* ahead = nullptr;
    const char* aheadEnd = nullptr;
    int8_t aheadLength = 0;

private:
    // The candidate loop (nextCandidate without the step below).
    int drawCandidate(char* out, const char* patternText, const LetterPool* letterPool, int16_t minLength,
                      int16_t startLetter);
    // Points `letters` at the next word: one decoded ahead where it lies, else the one
    // readNextWord puts into `word`. False at the end of the file.
    bool nextLetters(const char*& letters) {
        if (ahead != aheadEnd && currentLength == aheadLength) {
            letters = ahead;
            ahead += AheadSlot;
            return true;
        }
        letters = word;
        return readNextWord() != 0;
    }
    // The common step of "*" without FROM letters, in the caller: a word decoded ahead goes
    // into `out` and is counted, when no yield falls on it (else the loop takes it).
    bool takeAhead(char* out) {
        if (!matchAll || pool == nullptr || ahead == aheadEnd || currentLength != aheadLength || pool->total != 0)
            return false;
        const int64_t checked = wordsChecked;
        if (yieldCountdown.until(checked) <= 1) return false;
#if defined(__SSE2__)
        // The slot's letters with zeros in place of its blank: one store.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ahead)),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(LettersOnly.mask[aheadLength]))));
#else
        std::memcpy(out, ahead, AheadSlot);
        out[aheadLength] = '\0';
#endif
        ahead += AheadSlot;
        wordsChecked = checked + 1;
        return true;
    }

    // The pattern has one '*' and the word is matched by its ends alone: `headLength`
    // characters before the star, `tailLength` after it. The bytes of a word's 16 that must
    // equal the pattern's are 0xFF in the masks, the pattern's characters in the bits ('?'
    // takes any letter): the head's at the start of `head*`, the tail's ending at byte 16 of
    // `tail*`, so that the 16 bytes from 16 - L place them at the end of a word of length L.
    bool MatchEnds(const char* letters) const;  // `letters`: the current word's 16 bytes
    bool oneStar = false;
    uint8_t headLength = 0;
    uint8_t tailLength = 0;
    alignas(16) uint8_t headMask[16] = {};
    alignas(16) uint8_t headBits[16] = {};
    uint8_t tailMask[32] = {};
    uint8_t tailBits[32] = {};

    // A pattern with a star, not anchored by a letter at its start, whose longest run of
    // letters (`literal`, `literalLength` of them; 0 for none) every match must hold: the words
    // decoded ahead are searched for that run all at once, and only a word that holds it is
    // tested. skipWithoutLiteral passes over the words ahead before the first that holds it,
    // counting each and yielding where the loop would; false when a yield stopped the search.
    bool skipWithoutLiteral(uint32_t& untilYield);
    const char* firstSlotWithLiteral(const char* slot, const char* end) const;
    // The same, a byte at a time (where the processor has no 16-byte compares).
    const char* firstSlotWithLiteralPlain(const char* slot, const char* end) const;
    static LiteralSearch literalSearch;
    static bool letterPass;
    uint8_t literalLength = 0;
    char literal[MaxPatternText + 1] = {};
};

// 1 for a, e, i, o, u and y.
inline bool IsVowelLetter(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}
