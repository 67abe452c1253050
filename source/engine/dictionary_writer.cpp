// Writing a compressed dictionary: letter codes, prefixes, sections and the index.
#include "engine/dictionary_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"

// The test for '\0' matters because strchr also finds a string's terminator, which would give a
// position one past the last letter instead of -1.
int DigramFirstPosition(char c) {
    const char* at = (c != '\0') ? std::strchr(DigramFirst, c) : nullptr;
    return at != nullptr ? static_cast<int>(at - DigramFirst) : -1;
}

int DigramSecondPosition(char c) {
    const char* at = (c != '\0') ? std::strchr(DigramSecond, c) : nullptr;
    return at != nullptr ? static_cast<int>(at - DigramSecond) : -1;
}

// Pairs greedily from the left and never looks past `count`, so a last letter left over is coded
// alone. `out` needs room for at most `count` bytes.
int EncodeLetters(const char* letters, int count, uint8_t* out) {
    int n = 0;
    int i = 0;
    while (i < count) {
        const int first = DigramFirstPosition(letters[i]);
        const int second = (i + 1 < count) ? DigramSecondPosition(letters[i + 1]) : -1;
        if (first >= 0 && second >= 0) {
            out[n++] = static_cast<uint8_t>(FirstDigramCode + DigramSecondCount * first + second);
            i += 2;
        } else {
            // A single letter is its ASCII code plus 128, so 'a' (97) becomes 225.
            out[n++] = static_cast<uint8_t>(static_cast<unsigned char>(letters[i]) + 128u);
            i += 1;
        }
    }
    return n;
}

// A short write sets `failed` for good: later calls write nothing, and filePosition stays at the
// last complete write.
int DictionaryWriter::put(const uint8_t* bytes, uint32_t n) {
    if (failed) return WriterWriteFailed;
    if (n == 0) return WriterOk;
    if (DosWrite(file, bytes, n) != n) {
        failed = true;
        return WriterWriteFailed;
    }
    filePosition += n;
    return WriterOk;
}

int DictionaryWriter::begin(DosFile* target) {
    file = target;
    failed = false;
    filePosition = 0;
    wordCount = 0;
    writeLength = 1;
    writeLetter = 'a';
    lastPrefix = -1;
    prevLength = 0;
    std::memset(prevWord, 0, sizeof prevWord);
    std::memset(subsetIndex, 0, sizeof subsetIndex);
    const uint8_t placeHolder[IndexBytes] = {};
    if (put(placeHolder, IndexBytes) != WriterOk) return WriterWriteFailed;
    // The first section, one-letter words in 'a', starts right behind the place holder and has no
    // length marker ahead of it.
    subsetIndex[0] = filePosition;  // 1560
    return WriterOk;
}

int DictionaryWriter::writeWord(const char* w) {
    if (failed) return WriterWriteFailed;
    int length = 0;
    // Stops after 16 letters at most, enough to tell that a word is too long without reading on.
    while (length <= MaxWordLength && w[length] != '\0') {
        if (w[length] < 'a' || w[length] > 'z') return WriterBadWord;
        ++length;
    }
    if (length == 0 || length > MaxWordLength) return WriterBadWord;
    if (length < writeLength || (length == writeLength && w[0] < writeLetter)) return WriterOutOfOrder;

    ++matchCount;
    ++wordCount;

    // Bytes of this word: up to 14 markers, a prefix byte, up to 15 codes.
    uint8_t bytes[MaxWordLength * 2 + 2];
    uint32_t n = 0;

    // Sections first, so that a section's first word always sees lastPrefix -1 and gets its
    // explicit prefix 0.
    while (writeLength < length) {
        // Letters this length never reached get the offset where its words end, so their sections
        // are empty.
        for (int c = writeLetter - 'a' + 1; c < 26; ++c)
            subsetIndex[IndexEntry(writeLength, c)] = filePosition + n;
        bytes[n++] = LengthMarker;
        ++writeLength;
        writeLetter = 'a';
        // Taken after the marker went into `bytes`, so the offset points past it. `n` counts the
        // bytes not yet in filePosition.
        subsetIndex[IndexEntry(writeLength, 0)] = filePosition + n;
        lastPrefix = -1;
    }
    while (w[0] > writeLetter) {
        ++writeLetter;
        subsetIndex[IndexEntry(writeLength, writeLetter - 'a')] = filePosition + n;
        lastPrefix = -1;
    }

    // The prefix byte.
    int start = 0;
    // True only for the first word of a new length, since lengths never decrease.
    if (length + 1 > prevLength) {
        bytes[n++] = 0;
        lastPrefix = 0;
        prevLength = static_cast<int16_t>(length + 1);
    } else {
        int shared = 0;
        while (shared < length && w[shared] == prevWord[shared]) ++shared;
        // A word always codes at least its last letter, even when it repeats the one before.
        if (shared > length - 1) shared = length - 1;
        // The prefix byte is written only when the count changes. After "cat", "car" writes 2 and
        // the code for r; "cab" next also shares 2 and writes just the code for b.
        if (shared != lastPrefix) {
            bytes[n++] = static_cast<uint8_t>(shared);
            lastPrefix = static_cast<int16_t>(shared);
        }
        start = shared;
    }
    std::memcpy(prevWord, w, static_cast<size_t>(length));
    prevWord[length] = '\0';

    n += static_cast<uint32_t>(EncodeLetters(w + start, length - start, bytes + n));
    return put(bytes, n);
}

int DictionaryWriter::finish() {
    if (failed) return WriterWriteFailed;
    // Relies on entries being numbered in the order sections are written, length by length.
    for (int e = IndexEntry(writeLength, writeLetter - 'a') + 1; e < IndexEntries; ++e)
        subsetIndex[e] = filePosition;
    uint8_t raw[IndexBytes];
    for (int e = 0; e < IndexEntries; ++e) PutLE32(raw + 4 * e, subsetIndex[e]);
    if (DosSeek(file, 0, SEEK_SET) != 0 || DosWrite(file, raw, IndexBytes) != IndexBytes) {
        failed = true;
        return WriterWriteFailed;
    }
    // Leaves the file positioned at its end again, behind the last word.
    if (DosSeek(file, static_cast<long>(filePosition), SEEK_SET) != 0) {
        failed = true;
        return WriterWriteFailed;
    }
    return WriterOk;
}
