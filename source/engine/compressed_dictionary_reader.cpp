// Decoding of the compressed dictionaries: the index, section seeks, the word decoder and the
// letter-pool test with section skipping.
#include "engine/compressed_dictionary_reader.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

constexpr uint32_t SmallestBuffer = 256;

// What one byte of a word's codes stands for: `letters` 0 for a byte that is not a letter code
// (a prefix byte, a marker, or a byte that never occurs), else 1 or 2 letters.
struct LetterCode {
    uint8_t letters = 0;
    char first = 'a';
    char second = 'a';
};

struct CodeTable {
    LetterCode code[256];
    constexpr CodeTable() : code() {
        for (int b = FirstDigramCode; b <= LastDigramCode; ++b) {
            const int d = b - FirstDigramCode;
            code[b] = LetterCode{2, DigramFirst[d / DigramSecondCount], DigramSecond[d % DigramSecondCount]};
        }
        for (int b = FirstLiteralCode; b <= LastLiteralCode; ++b)
            code[b] = LetterCode{1, static_cast<char>(b - 128), 'a'};
    }
};

constexpr CodeTable Codes;

}  // namespace

CompressedDictionaryReader::CompressedDictionaryReader(const char* fileName, int16_t bufferSize)
    : DictionaryReader(fileName, bufferSize) {
    if (file == nullptr) return;
    capacity = bufferSize > 0 ? static_cast<uint32_t>(bufferSize) : 0;
    if (capacity < SmallestBuffer) capacity = SmallestBuffer;
    buffer.reset(new uint8_t[capacity]);
    cursor = limit = buffer.get();
    loadIndex();
}

CompressedDictionaryReader::~CompressedDictionaryReader() = default;

void CompressedDictionaryReader::loadIndex() {
    if (file == nullptr) return;
    uint8_t raw[IndexBytes];
    DosSeek(file, 0, SEEK_SET);
    const size_t got = DosRead(file, raw, IndexBytes);
    indexComplete = (got == IndexBytes);
    for (int e = 0; e < IndexEntries; ++e)
        index[e] = indexComplete ? GetLE32(raw + 4 * e) : 0;
    // Back to the start; reading begins with the first seekSection.
    DosSeek(file, 0, SEEK_SET);
    bufferOffset = 0;
    cursor = limit = buffer.get();
    ended = true;
}

int CompressedDictionaryReader::isValid() {
    return (indexComplete && index[0] == IndexBytes) ? 1 : 0;
}

void CompressedDictionaryReader::endStream() {
    ended = true;
    cursor = limit;
}

int CompressedDictionaryReader::endAtDamage() {
    damaged = true;
    endStream();
    return 0;
}

void CompressedDictionaryReader::seekSection(int16_t lengthIndex, char letter) {
    if (file == nullptr) return;
    // Only the 390 entries of the index exist; a section beyond them is past the end.
    if (lengthIndex < 0 || lengthIndex >= MaxWordLength) {
        endStream();
        return;
    }
    const int letterNumber = (letter >= 'a' && letter <= 'z') ? letter - 'a' : 0;
    const long target = static_cast<long>(index[lengthIndex * 26 + letterNumber]);
    const long filled = static_cast<long>(limit - buffer.get());
    ended = false;
    if (target >= bufferOffset && target < bufferOffset + filled) {
        cursor = buffer.get() + (target - bufferOffset);
        return;
    }
    if (DosSeek(file, target, SEEK_SET) != 0) {
        endStream();
        return;
    }
    bufferOffset = target;
    cursor = limit = buffer.get();
}

int CompressedDictionaryReader::refill() {
    if (ended || file == nullptr) return -1;
    bufferOffset += static_cast<long>(limit - buffer.get());
    const size_t got = DosRead(file, buffer.get(), capacity);
    cursor = buffer.get();
    limit = buffer.get() + got;
    if (got == 0) {
        // End of the file, or a read error, which counts as the end.
        ended = true;
        return -1;
    }
    return *cursor++;
}

int CompressedDictionaryReader::readNextWord() {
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
        if (b < 0) return 0;
    }
    const int length = currentLength;
    if (b <= MaxPrefixByte) {
        // A prefix must leave at least one letter to code, and can share only letters the
        // previous word really had.
        if (b >= length || b > previousLength) return endAtDamage();
        sharedPrefix = static_cast<uint8_t>(b);
        b = nextByte();
        if (b < 0) return 0;
    } else if (sharedPrefix >= length) {
        return endAtDamage();
    }

    int position = sharedPrefix;
    for (;;) {
        const LetterCode code = Codes.code[b];
        // Not a letter code, or more letters than the word has room for.
        if (code.letters == 0 || position + code.letters > length) return endAtDamage();
        word[position] = code.first;
        word[position + 1] = code.second;  // inside `word` even for a literal at the last letter
        position += code.letters;
        if (position == length) break;
        b = nextByte();
        if (b < 0) return 0;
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
            seekSection(static_cast<int16_t>(currentLength - 1), static_cast<char>('a' + y));
            return 0;
        }
        --remainingPool.count[x];
        if (IsVowelLetter(word[i])) --remainingPool.vowels;
    }
    remainingPool.total = static_cast<uint8_t>(remainingPool.total - length);
    return 1;
}
