// CompressedDictionaryReader: the DictionaryReader over a compressed dictionary or subset file
// (format in dictionary_format.h). It jumps through the index to the (length, first letter)
// sections a pattern and a letter pool can use and decodes the words from its own buffer, eight
// times the size the caller gives: where the processor has byte shuffles, a run of words at a
// time (see decodeRun), else, and for every word a run does not take, byte by byte.
//
// For a pattern that holds a rare letter (see DictionaryReader::passWithoutLetter), where the
// processor has the wide byte permutes, the words that cannot match are counted from the bytes
// of the buffer without being decoded, and the words around those that may match are decoded one
// at a time (see passWithoutLetterInBuffer).
//
// A body that breaks the format - truncated anywhere, a byte that never occurs, a marker past
// length 15, a prefix not below the word's length or beyond the previous word, codes that
// overshoot a word - ends the file at the damage: no letter is ever written outside `word`, and
// every letter in `word` is one of 'a' to 'z'. A section asked for beyond length 15 ends the file
// too; nothing outside the 390 index entries is ever read.
//
// Inside a DictionaryBytesScope (a search) a reader whose file another reader of the search has
// already read decodes it from the shared bytes instead of its own stream (see
// dictionary_bytes.h); what it hands out is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/dictionary_bytes.h"
#include "engine/dictionary_format.h"
#include "engine/dictionary_reader.h"

// True when the file at `path` can be a compressed dictionary: it holds a whole index whose
// first entry is the validity mark. An empty or cut file answers false (the search passes
// over such a file; kestrum-cli reports it as damaged).
bool HasDictionaryIndex(const char* path);

class CompressedDictionaryReader : public DictionaryReader {
public:
    CompressedDictionaryReader(const char* fileName, int16_t bufferSize);
    ~CompressedDictionaryReader() override;

    int readNextWord() override;
    int takeFromPool() override;
    void seekSection(int16_t lengthIndex, char letter) override;
    int isValid() override;
    void loadIndex() override;
    int scanCandidates(char* out) override;
    int passWithoutLetter(uint32_t& untilYield) override;

    // True once a damaged body has ended the file, a file cut inside a word included (for
    // tools that report it).
    bool bodyDamaged() const { return damaged; }
    // True when the reader decodes from shared bytes rather than its own stream.
    bool readsSharedBytes() const { return inMemory; }

    // Off: every reader decodes word by word on the plain path (for tests and benchmarks that
    // compare the two; what the readers hand out is the same either way). Answers whether the
    // run decoder is now on (never where the processor lacks it).
    static bool UseRunDecoder(bool on);
    // Whether this processor can pass over words without decoding them (the letter pass), and
    // how many words all readers have passed that way so far (for tests that check it runs).
    static bool CanPassWithoutDecoding();
    static int64_t WordsPassedUndecoded();

private:
    int nextByte() {
        if (cursor != limit) return *cursor++;
        return refill();
    }
    int refill();
    int decodeRun();
    // The pass over words without the rare letter, over the bytes in the buffer.
    int passWithoutLetterInBuffer(uint32_t& untilYield);
    // Puts the letters of the word before `handOff` that the word there shares into `word` (see
    // passWithoutLetterInBuffer).
    void restoreWord(size_t handOff, size_t passStart, size_t firstStart, int firstPrefix, int length);
    // Leaves the stream, prefix count and previous length where the last word handed out of
    // the run left them, and ends the run.
    void settleRun();
    int readNextWordInBuffer();
    int readNextWordSlowly();
    int endAtDamage();
    int endAtTruncation();
    void endStream();
    void settleAt(uint32_t number);

    // The shared bytes of this search's store, when the reader reads from them.
    SharedDictionaryFile* shared = nullptr;
    const DecodedDictionary* table = nullptr;
    bool tableChecked = false;
    // What the scan works out once per pattern: the sets of words the pool rules out, and the
    // first word too long for it.
    uint32_t scanPattern = 0;
    const uint64_t* scanRuledOut[26] = {};  // the sets of words the pool cannot spell
    int scanSets = 0;
    uint32_t scanTooLong = 0;
    // The word of the table that begins at `knownOffset` (where the last seek or word left the
    // reader), so that the scan need not look it up.
    uint32_t knownOffset = UINT32_MAX;
    uint32_t knownWord = 0;

    // The index: the reader's own copy, or the shared bytes' parsed one.
    uint32_t ownIndex[IndexEntries];  // filled by loadIndex before any use
    const uint32_t* index = ownIndex;
    bool indexComplete = false;  // the file held a whole index

    // The read buffer: `buffer` holds the bytes of the file from `bufferOffset` on (the whole
    // file, from 0, when the reader reads shared bytes).
    std::unique_ptr<uint8_t[]> ownBuffer;
    const uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    long streamBuffer = 0;  // the size of the stream's own buffer (0: the stream's default)
    const uint8_t* cursor = nullptr;
    const uint8_t* limit = nullptr;
    long bufferOffset = 0;
    bool ended = true;     // nothing more is read until the next seekSection
    bool damaged = false;
    uint8_t previousLength = 0;  // letters of the word decoded before the current one
    uint8_t sharedPrefix = 0;    // letters the current word shares with the one before it
    void startingPattern() override {
        sharedPrefix = 0;
        wordByWord = false;
    }
    bool wordByWord = false;  // the letter pass is at work: no runs are decoded ahead

    // The run: words of the current length decoded ahead in one go, handed out one per
    // readNextWord (or taken by the candidate loop through `ahead`, see DictionaryReader).
    // Word i of the run is `runLetters[i]` (the first 16 bytes of `word`:
    // letters, blank, zeros), shares `runEnd[i] >> 12` letters with the word before, and leaves
    // the stream `runEnd[i] & 0xFFF` bytes past `cursor` (a run spans at most 128 words of 9
    // bytes and the 64 bytes after them). While a run lasts, `cursor`, `sharedPrefix` and
    // `previousLength` are those of the word before it: settleRun brings them up to the last
    // word handed out, before anything else reads or moves the stream. After a seek the next
    // run is short (a pattern may need only a few words of a section) and doubles each time.
    static constexpr int RunWords = 128;
    alignas(16) char runLetters[RunWords][AheadSlot];
    // The run's slots as one row of bytes, as `ahead` walks them.
    const char* runSlots() const { return reinterpret_cast<const char*>(runLetters); }
    uint16_t runEnd[RunWords];
    static_assert(RunWords * 9 + 64 < 4096 && RunWords < 256, "a run's ends fit in 12 bits, runWanted in a byte");
    uint8_t runWanted = 4;
};
