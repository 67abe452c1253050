// Decoding of the compressed dictionaries: the index, section seeks, the word decoder and the
// letter-pool test with section skipping.
#include "engine/compressed_dictionary_reader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"

namespace {

constexpr uint32_t SmallestBuffer = 256;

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

}  // namespace

CompressedDictionaryReader::CompressedDictionaryReader(const char* fileName, int16_t bufferSize)
    : DictionaryReader(DeferOpen{}) {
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
    capacity = bufferSize > 0 ? static_cast<uint32_t>(bufferSize) : 0;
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
    if (ended || file == nullptr) return -1;
    bufferOffset += static_cast<long>(limit - buffer);
    const size_t got = DosRead(file, ownBuffer.get(), capacity);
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

int CompressedDictionaryReader::readNextWord() {
    const int length = currentLength;
    // The common case: a word of the current length with all its bytes in the buffer. It is
    // decoded without a bound check per byte and without a branch on the prefix byte; stream
    // position and letters live in locals, since stores into `word` could alias the members.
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
