// DictionaryWriter: writes a compressed dictionary (see dictionary_format.h) in one sequential
// pass - a place holder for the index, the words, then the real index at the start of the file.
// The subset builder and the dictionary compiler both write through it, so that every file this
// program writes obeys the same rules: an explicit prefix byte 0 on the first word of every
// section, one length marker per length step, greedy digrams, absolute index offsets.
//
// Words must arrive in dictionary order: by length, shortest first, and within one length by
// first letter; the order inside a section is the caller's (a subset keeps its source's order,
// the compiler sorts). A word out of that order, or one that is not 1 to 15 letters a-z, is
// refused and nothing of it is written, so the file stays well formed.
#pragma once

#include <cstdint>

#include "engine/dictionary_format.h"

struct DosFile;

constexpr int WriterOk = 0;
constexpr int WriterWriteFailed = 1;  // the file took fewer bytes than given (full disk...)
constexpr int WriterBadWord = 2;      // not 1 to MaxWordLength lower-case letters a-z
constexpr int WriterOutOfOrder = 3;   // shorter, or of an earlier first letter, than the last

class DictionaryWriter {
public:
    // Starts a dictionary in `file`, a file just created for binary writing: writes the
    // 1560-byte place holder for the index. Returns WriterOk or WriterWriteFailed.
    int begin(DosFile* target);

    // Appends the word `w` (zero-terminated) and adds 1 to matchCount.
    // Returns WriterOk, WriterWriteFailed, WriterBadWord or WriterOutOfOrder.
    int writeWord(const char* w);

    // Closes the index (every section not reached yet gets the end of the file), goes back to
    // the start of the file and writes the index. The file stays open; the caller closes it.
    // Returns WriterOk or WriterWriteFailed (also when an earlier write had failed).
    int finish();

    // Bytes written so far (the file's current length).
    uint32_t position() const { return filePosition; }
    // Words written so far.
    int32_t words() const { return wordCount; }

private:
    int put(const uint8_t* bytes, uint32_t n);

    DosFile* file = nullptr;
    bool failed = false;
    uint32_t filePosition = 0;
    int32_t wordCount = 0;

    int16_t writeLength = 1;    // the length section being written
    char writeLetter = 'a';     // the letter section being written
    int16_t lastPrefix = -1;    // prefix count in force, -1 once a new section has begun
    int16_t prevLength = 0;     // one more than the previous word's length, 0 at the start
    char prevWord[MaxWordLength + 1] = {};
    uint32_t subsetIndex[IndexEntries] = {};
};
