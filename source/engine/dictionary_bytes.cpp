// The store of shared dictionary bytes and the decoding of a sound file into a word table.
#include "engine/dictionary_bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/files.h"

namespace {

int scopeDepth = 0;
std::vector<std::unique_ptr<SharedDictionaryFile>> store;

}  // namespace

DictionaryBytesScope::DictionaryBytesScope() { ++scopeDepth; }

DictionaryBytesScope::~DictionaryBytesScope() {
    if (--scopeDepth == 0) store.clear();
}

bool SharingDictionaryBytes() { return scopeDepth > 0; }

SharedDictionaryFile* FindSharedDictionary(const char* fileName) {
    if (scopeDepth == 0 || fileName == nullptr) return nullptr;
    for (auto& entry : store) {
        if (entry->name == fileName) return entry.get();
    }
    return nullptr;
}

SharedDictionaryFile* UseSharedDictionary(const char* fileName) {
    if (scopeDepth == 0 || fileName == nullptr) return nullptr;
    for (auto& entry : store) {
        if (entry->name == fileName) {
            ++entry->uses;
            return entry.get();
        }
    }
    store.push_back(std::make_unique<SharedDictionaryFile>());
    SharedDictionaryFile* entry = store.back().get();
    entry->name = fileName;
    entry->uses = 1;
    return entry;
}

bool LoadSharedDictionary(SharedDictionaryFile& entry, DosFile* file) {
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    if (DosSeek(file, 0, SEEK_END) != 0) return false;
    const long size = DosTell(file);
    if (size < 0 || static_cast<uint64_t>(size) > MaxSharedDictionaryBytes) return false;
    bytes.resize(static_cast<size_t>(size));
    if (DosSeek(file, 0, SEEK_SET) != 0) return false;
    if (DosRead(file, bytes.data(), bytes.size()) != bytes.size() || DosError(file) != 0) return false;
    entry.bytes = std::move(bytes);
    entry.indexComplete = entry.bytes.size() >= IndexBytes;
    for (int e = 0; e < IndexEntries; ++e)
        entry.index[e] = entry.indexComplete ? GetLE32(entry.bytes.data() + 4 * e) : 0;
    entry.loaded = true;
    return true;
}

const DecodedDictionary* DecodedWords(SharedDictionaryFile& entry) {
    if (!entry.loaded) return nullptr;
    if (!entry.tableTried) {
        entry.tableTried = true;
        if (entry.indexComplete && entry.index[0] == IndexBytes)
            entry.table = CheckAndDecodeDictionary(entry.bytes, entry.index);
    }
    return entry.table.get();
}

uint32_t DecodedDictionary::wordAt(uint32_t offset) const {
    return static_cast<uint32_t>(std::lower_bound(start.begin(), start.end(), offset) - start.begin());
}

namespace {

// Every offset of the body where a word or a length marker begins, with the length in force
// there and the number of the next word when it begins with the prefix byte 0 (UINT32_MAX when
// it does not: a reader that seeks there would decode it differently).
struct Boundary {
    uint32_t offset;
    uint8_t length;
    uint32_t nextWord;
};

// Decodes the body from its first byte to its last into t's words (start, end, length, prefix,
// letter set and text) and notes every boundary, the end of the file last. False at the first
// damage: a bad prefix or code, a word cut by the end, a length beyond MaxWordLength, or a
// length marker that ends the file.
bool DecodeBody(const std::vector<uint8_t>& bytes, DecodedDictionary& t, std::vector<Boundary>& boundaries) {
    std::array<char, MaxWordLength + 2> word{};
    for (int i = 0; i < MaxWordLength; ++i) word[static_cast<size_t>(i)] = 'a';
    word[MaxWordLength] = ' ';
    const uint8_t* const data = bytes.data();
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    uint32_t at = IndexBytes;
    int length = 1;
    int shared = 0;
    int previousLength = 0;
    std::vector<uint32_t> pendingBoundaries;  // boundaries waiting for their next word
    while (at < size) {
        boundaries.push_back({at, static_cast<uint8_t>(length), 0});
        pendingBoundaries.push_back(static_cast<uint32_t>(boundaries.size() - 1));
        if (data[at] == LengthMarker) {
            if (length >= MaxWordLength) return false;
            ++length;
            ++at;
            if (at == size) return false;  // a marker never ends a sound file
            continue;
        }
        const uint32_t wordStart = at;
        const bool hasPrefix = data[at] <= MaxPrefixByte;
        if (hasPrefix) {
            if (data[at] >= length || data[at] > previousLength) return false;
            shared = data[at];
            ++at;
        } else if (shared >= length) {
            return false;
        }
        const bool startsAfresh = hasPrefix && shared == 0;
        int position = shared;
        while (position < length) {
            if (at == size) return false;
            const uint8_t b = data[at++];
            if (b >= FirstLiteralCode && b <= LastLiteralCode) {
                word[static_cast<size_t>(position++)] = static_cast<char>(b - 128);
            } else if (b >= FirstDigramCode && b <= LastDigramCode) {
                if (position + 2 > length) return false;
                const int d = b - FirstDigramCode;
                word[static_cast<size_t>(position++)] = DigramFirst[d / DigramSecondCount];
                word[static_cast<size_t>(position++)] = DigramSecond[d % DigramSecondCount];
            } else {
                return false;
            }
        }
        word[static_cast<size_t>(length)] = ' ';
        word[static_cast<size_t>(length) + 1] = '\0';

        const uint32_t number = static_cast<uint32_t>(t.length.size());
        for (uint32_t b : pendingBoundaries) {
            if (!startsAfresh) boundaries[b].nextWord = UINT32_MAX;  // not safe to seek to
            else boundaries[b].nextWord = number;
        }
        pendingBoundaries.clear();

        uint32_t set = 0;
        for (int i = 0; i < length; ++i) set |= 1u << (word[static_cast<size_t>(i)] - 'a');
        t.start.push_back(wordStart);
        t.end.push_back(at);
        t.length.push_back(static_cast<uint8_t>(length));
        t.prefix.push_back(static_cast<uint8_t>(shared));
        t.letterSet.push_back(set);
        t.text.push_back(word);
        previousLength = length;
    }
    // The end of the file is a boundary too, with no word after it.
    boundaries.push_back({size, static_cast<uint8_t>(length), static_cast<uint32_t>(t.length.size())});
    return true;
}

// Whether every index entry leads to a boundary that is safe to seek to, with the entry's own
// length in force there.
bool IndexAgreesWithBoundaries(const uint32_t (&index)[IndexEntries], const std::vector<Boundary>& boundaries,
                               uint32_t size) {
    for (int e = 0; e < IndexEntries; ++e) {
        const uint32_t offset = index[e];
        const int entryLength = e / 26 + 1;
        auto found = std::lower_bound(boundaries.begin(), boundaries.end(), offset,
                                      [](const Boundary& b, uint32_t o) { return b.offset < o; });
        if (found == boundaries.end() || found->offset != offset) return false;
        if (found->nextWord == UINT32_MAX) return false;
        // At the end of the file any length is in force: nothing more is read.
        if (offset != size && found->length != entryLength) return false;
    }
    return true;
}

// The runs of words that share a length and a first letter, and the first word of each index
// entry.
void FillSections(DecodedDictionary& t, const uint32_t (&index)[IndexEntries]) {
    const uint32_t count = static_cast<uint32_t>(t.length.size());
    t.sectionEnd.assign(count, count);
    for (uint32_t i = count; i-- > 0;) {
        if (i + 1 < count && t.length[i + 1] == t.length[i] && t.text[i + 1][0] == t.text[i][0])
            t.sectionEnd[i] = t.sectionEnd[i + 1];
        else
            t.sectionEnd[i] = i + 1;
    }
    for (int e = 0; e < IndexEntries; ++e) t.entryWord[e] = t.wordAt(index[e]);
}

using WordLetterCounts = std::vector<std::array<uint8_t, 26>>;

// The letter-count sets (and the first word of each length); answers how often each word
// holds each letter.
WordLetterCounts FillLetterCountSets(DecodedDictionary& t) {
    const uint32_t count = static_cast<uint32_t>(t.length.size());
    t.blocks = (count + 63) / 64;
    WordLetterCounts letterCounts(count);
    for (uint32_t i = 0; i < count; ++i) {
        for (int k = 0; k < t.length[i]; ++k) {
            const int x = t.text[i][static_cast<size_t>(k)] - 'a';
            uint8_t& n = letterCounts[i][static_cast<size_t>(x)];
            ++n;
            if (n > t.mostOf[x]) t.mostOf[x] = n;
        }
    }
    uint32_t sets = 0;
    for (int x = 0; x < 26; ++x) {
        t.firstSet[x] = sets;
        sets += t.mostOf[x];
        if (t.mostOf[x] != 0) t.usedLetters[t.usedLetterCount++] = static_cast<uint8_t>(x);
    }
    t.atLeast.assign(static_cast<size_t>(sets) * t.blocks, 0);
    for (uint32_t i = 0; i < count; ++i) {
        for (int x = 0; x < 26; ++x) {
            for (int k = 1; k <= letterCounts[i][static_cast<size_t>(x)]; ++k) {
                uint64_t* bits = t.atLeast.data() + (static_cast<size_t>(t.firstSet[x]) + static_cast<size_t>(k) - 1) * t.blocks;
                bits[i / 64] |= uint64_t{1} << (i % 64);
            }
        }
    }
    for (int L = 1; L <= MaxWordLength + 1; ++L) {
        uint32_t first = 0;
        while (first < count && t.length[first] < L) ++first;
        t.firstOfLength[L] = first;
    }
    return letterCounts;
}

// What the candidate lists need: the letter counts and vowels of each word, the first word of
// every section, and whether the file is ordered so that these tell a reader's walk.
void FillCandidateListData(DecodedDictionary& t, const WordLetterCounts& letterCounts) {
    const uint32_t count = static_cast<uint32_t>(t.length.size());
    t.counts.resize(count);
    t.vowelCount.resize(count);
    t.sectionOf.resize(count);
    bool ordered = true;
    for (uint32_t i = 0; i < count; ++i) {
        LetterCounts& c = t.counts[i];
        std::memset(c.n, 0, sizeof c.n);
        std::memcpy(c.n, letterCounts[i].data(), 26);
        uint8_t vowels = 0;
        for (int k = 0; k < t.length[i]; ++k) {
            const char x = t.text[i][static_cast<size_t>(k)];
            if (x == 'a' || x == 'e' || x == 'i' || x == 'o' || x == 'u' || x == 'y') ++vowels;
        }
        t.vowelCount[i] = vowels;
        t.sectionOf[i] = static_cast<uint16_t>(IndexEntry(t.length[i], t.text[i][0] - 'a'));
        t.lettersOfLength[t.length[i] - 1] |= 1u << (t.text[i][0] - 'a');
        if (i > 0 && (t.length[i] < t.length[i - 1] ||
                      (t.length[i] == t.length[i - 1] && t.text[i][0] < t.text[i - 1][0])))
            ordered = false;
    }
    uint32_t next = 0;
    for (int e = 0; e < IndexEntries; ++e) {
        const int L = e / 26 + 1;
        const char letter = static_cast<char>('a' + e % 26);
        while (next < count && (t.length[next] < L || (t.length[next] == L && t.text[next][0] < letter))) ++next;
        t.sectionFirst[e] = next;
        if (t.entryWord[e] != next) ordered = false;
    }
    t.sectionFirst[IndexEntries] = count;
    t.nonEmptyFrom[IndexEntries] = IndexEntries;
    for (int e = IndexEntries; e-- > 0;) {
        t.nonEmptyFrom[e] = t.sectionFirst[e + 1] > t.sectionFirst[e] ? static_cast<uint16_t>(e) : t.nonEmptyFrom[e + 1];
    }
    t.wellOrdered = ordered;
}

}  // namespace

// A file is sound when decoding its body from the first byte to the last meets no damage and
// no length marker ends it, and when every index entry points at a place where a reader that
// seeks there, whatever it decoded before, reads on exactly as the decoding from the start did:
// a word's first byte, a length marker or the end of the file, inside the part of the body that
// holds the entry's length, with the next word there starting with the prefix byte 0. Such a
// file decodes from every seek to the same words as in one pass, which is what lets a reader
// take them from the table.
std::unique_ptr<DecodedDictionary> CheckAndDecodeDictionary(const std::vector<uint8_t>& bytes,
                                                            const uint32_t (&index)[IndexEntries]) {
    if (bytes.size() < IndexBytes || bytes.size() > MaxSharedDictionaryBytes || index[0] != IndexBytes)
        return nullptr;
    auto table = std::make_unique<DecodedDictionary>();
    std::vector<Boundary> boundaries;
    if (!DecodeBody(bytes, *table, boundaries)) return nullptr;
    if (!IndexAgreesWithBoundaries(index, boundaries, static_cast<uint32_t>(bytes.size()))) return nullptr;
    FillSections(*table, index);
    const WordLetterCounts letterCounts = FillLetterCountSets(*table);
    FillCandidateListData(*table, letterCounts);
    return table;
}
