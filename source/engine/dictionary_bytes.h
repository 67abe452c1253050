// Shared dictionary bytes: while one search runs, its compressed dictionary readers read each
// dictionary file from the disk once and decode every later pass over it from memory.
//
// A multi-word search opens a reader on every dictionary for every candidate of every word
// level, tens of thousands of readers on the same few small files. Inside a DictionaryBytesScope
// the first reader of a file reads it through its stream as always; the second reads the whole
// file into the scope's store, and every reader after it takes the bytes (and the parsed index)
// from there without a system call. The readers decode exactly the same bytes in exactly the same
// way, so the words, counts and records of the search stay the same. Outside a scope (the subset
// build, the add-word check, tools) nothing is shared.
//
// The store also keeps, once a file is known to be sound (its index and body agree in every
// point the reader relies on), a table of its words decoded once: a reader can then pass over
// the words that cannot be spelled from its pool without decoding them, counting each one as
// read (CompressedDictionaryReader uses it for the pattern "*" with FROM letters).
//
// The store is emptied when the outermost scope ends: a file that changes between two searches
// (a subset rebuilt for other FROM letters) is read afresh by the next search.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary_format.h"

// Files larger than this are always read through their stream.
constexpr uint64_t MaxSharedDictionaryBytes = 64u << 20;

// How often a word holds each letter 'a' .. 'z' (the last six bytes are 0), laid out so that a
// whole set of counts can be compared at once.
struct alignas(32) LetterCounts {
    uint8_t n[32];
};

// The words of a sound dictionary file, in file order.
struct DecodedDictionary {
    // Per word: where its bytes begin (its prefix byte, or its first code; a length marker
    // before it is not part of it) and end, its length, the prefix count in force after it,
    // the 26-bit set of its letters, and the reader's `word` buffer after decoding it (letters,
    // one blank, a terminator).
    std::vector<uint32_t> start;
    std::vector<uint32_t> end;
    std::vector<uint8_t> length;
    std::vector<uint8_t> prefix;
    std::vector<uint32_t> letterSet;
    std::vector<std::array<char, MaxWordLength + 2>> text;
    // For each letter x and each count k from 1 to mostOf[x] (the most copies of x any word
    // has), a bit set over the words: bit i of atLeast[firstSet[x] + k - 1] block by block is set
    // when word i holds x at least k times. A pool with c copies of x (c < mostOf[x]) rules out
    // exactly the words of set k = c + 1; a word that no set of the pool rules out can be spelled
    // from it.
    uint32_t blocks = 0;  // 64-word blocks of each set
    uint8_t mostOf[26] = {};
    uint8_t usedLetters[26] = {};  // the letters some word holds (mostOf not 0), in order
    int usedLetterCount = 0;
    uint32_t firstSet[26] = {};
    std::vector<uint64_t> atLeast;
    const uint64_t* setOf(int letter, int k) const {
        return atLeast.data() + (static_cast<size_t>(firstSet[letter]) + static_cast<size_t>(k) - 1) * blocks;
    }
    // firstOfLength[L] = the first word longer than L - 1 letters (L 1..16); the words are by
    // length, so words firstOfLength[L] onwards are at least L letters long.
    uint32_t firstOfLength[MaxWordLength + 2] = {};
    // sectionEnd[i] = one past the last word of the run of words that share word i's length
    // and first letter.
    std::vector<uint32_t> sectionEnd;
    // entryWord[e] = the first word at or after the offset of index entry e.
    uint32_t entryWord[IndexEntries] = {};

    // For the candidate lists of a multi-word search (search_driver.cpp), which follow a
    // reader's walk through the sections arithmetically:
    // wellOrdered: the words run by length and then by first letter, and every index entry
    // leads to the first word of its section or of the first later one (entryWord[e] ==
    // sectionFirst[e]); only then is a reader's walk what the sections say it is.
    bool wellOrdered = false;
    // sectionFirst[e]: the first word whose (length, first letter) is at or after those of
    // entry e; sectionFirst[IndexEntries] is size(). So the words of length L beginning with
    // letters x up to y - 1 are sectionFirst[IndexEntry(L, x)] .. sectionFirst[IndexEntry(L, y)]
    // (y may be 26: the end of length L).
    uint32_t sectionFirst[IndexEntries + 1] = {};
    // nonEmptyFrom[e]: the first entry at or after e whose section holds a word (IndexEntries
    // when none does); nonEmptyFrom[IndexEntries] is IndexEntries.
    uint16_t nonEmptyFrom[IndexEntries + 1] = {};
    // lettersOfLength[L - 1]: bit x set when some word of length L begins with letter x.
    uint32_t lettersOfLength[MaxWordLength] = {};
    // Per word: how often it holds each letter (a word can be spelled from a pool when no count
    // is above the pool's), and its number of vowels (a, e, i, o, u, y).
    std::vector<LetterCounts> counts;
    std::vector<uint8_t> vowelCount;
    // Per word: its section, (length - 1) * 26 + first letter.
    std::vector<uint16_t> sectionOf;

    size_t size() const { return length.size(); }
    // The first word whose bytes begin at or after `offset` (size() when there is none).
    uint32_t wordAt(uint32_t offset) const;
};

// One file of the store.
struct SharedDictionaryFile {
    std::string name;                     // as the readers name it
    int uses = 0;                         // readers of this search that asked for it
    bool loaded = false;                  // `bytes` hold the whole file
    std::vector<uint8_t> bytes;
    uint32_t index[IndexEntries] = {};    // parsed from `bytes` when they hold a whole index
    bool indexComplete = false;
    bool tableTried = false;              // the soundness check has run
    std::unique_ptr<DecodedDictionary> table;  // the decoded words; null when not sound
};

// Shares dictionary bytes among the readers constructed while it lives. Scopes nest; the store
// is emptied when the outermost one ends.
class DictionaryBytesScope {
public:
    DictionaryBytesScope();
    ~DictionaryBytesScope();
    DictionaryBytesScope(const DictionaryBytesScope&) = delete;
    DictionaryBytesScope& operator=(const DictionaryBytesScope&) = delete;
};

// True while a scope lives.
bool SharingDictionaryBytes();

// The store's entry for `fileName`, made on first use (nullptr outside a scope). Its `uses`
// has been raised by one for the asking reader.
SharedDictionaryFile* UseSharedDictionary(const char* fileName);

// The store's entry for `fileName` if there is one (nullptr outside a scope), without counting
// a use.
SharedDictionaryFile* FindSharedDictionary(const char* fileName);

// Fills entry.bytes with the whole of an open stream's file and parses its index; false (and
// nothing kept) when the file is too large or a read fails.
bool LoadSharedDictionary(SharedDictionaryFile& entry, struct DosFile* file);

// The decoded words of a loaded file when it is sound, else nullptr; checked once per entry.
const DecodedDictionary* DecodedWords(SharedDictionaryFile& entry);

// Checks `bytes` (a whole dictionary file with a complete, valid index) and decodes them: the
// table when every index entry and every word is as a reader expects of a sound file (see the
// definition in the source), else nullptr.
std::unique_ptr<DecodedDictionary> CheckAndDecodeDictionary(const std::vector<uint8_t>& bytes,
                                                            const uint32_t (&index)[IndexEntries]);
