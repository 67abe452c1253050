#include "engine/bang_chains.h"

#include <cstring>
#include <vector>

#include "engine/candidate_lists.h"
#include "engine/dictionary_bytes.h"
#include "engine/search_driver.h"
#include "engine/search_levels.h"
#include "engine/subsets.h"
#include "engine/words.h"

namespace fast_search {

uint64_t chainSearch = 0;  // the top level's number when chainTables were found complete
std::vector<const DecodedDictionary*> chainTables;  // by dictionary number; nullptr: no name

bool ChainReady() {
    if (chainSearch == currentSearch) return true;
    // A user dictionary that cannot be read abandons the search where a reader would; one read
    // from its file at every level has no list.
    if (userDictionaryExists && (!searchUserDictionaryOnce || userWords.state != UserWordList::Loaded)) return false;
    chainTables.assign(static_cast<size_t>(dictCount) + 1, nullptr);
    for (int i = 1; i <= dictCount; ++i) {
        const char* name = subsetsBuilt == 1 ? SubsetFileName(i) : CatalogueEntry(i);
        if (name == nullptr) continue;
        SharedDictionaryFile* shared = FindSharedDictionary(name);
        if (shared == nullptr || !shared->loaded) return false;
        const DecodedDictionary* table = DecodedWords(*shared);
        if (table == nullptr || !table->wellOrdered) return false;
        chainTables[static_cast<size_t>(i)] = table;
    }
    chainSearch = currentSearch;
    return true;
}

int16_t ChainLevel(size_t depth, const LetterPool& letterPool, char* line, size_t lineLength,
                   int16_t minLength, int16_t startLetter);
bool UserWordsFit(size_t depth, const LetterPool& pool);
int16_t UserWalkOnly(const LetterPool& pool);

// A `!` level with fewer letters than the shortest word it wants: the walk of each dictionary
// reads the first word it lands on, if there is one, and ends.
int16_t ShortLevel(int minLength, int startLetter) {
    int16_t result = 0;
    const int section = minLength > MaxWordLength ? IndexEntries : SectionOf(minLength, 0) +
        ((startLetter >= 'a' && startLetter <= 'z') ? startLetter - 'a' : 0);
    for (int i = 1; i <= dictCount; ++i) {
        const DecodedDictionary* table = chainTables[static_cast<size_t>(i)];
        if (table == nullptr) continue;
        if (openReaders + 1 > MaxOpenReaders) {
            if (abortFlag == 1) return 3;
            result = CandidateNoFile;
            continue;
        }
        ++openReaders;
        const bool stop = section < IndexEntries && table->nonEmptyFrom[section] < IndexEntries &&
                          !CountWordsRead(1);
        --openReaders;
        if (stop) return 3;
        result = CandidateNoMore;
        if (abortFlag == 1) return 3;
    }
    return result;
}

int16_t ChainCandidate(size_t depth, char* line, size_t lineLength, const char* candidate, int length,
                       const LetterPool& left, bool fromUserDictionary) {
    if (lineLength + static_cast<size_t>(length) + 2 > SearchLineSize) return 0;
    const bool ordered = searchRequest.suppressPermutations == 1;
    const int16_t start =
        static_cast<int16_t>(ordered && !fromUserDictionary ? static_cast<unsigned char>(candidate[0]) : 0);
    if (ordered && left.total != 0 && left.total < length &&
        (!userDictionaryExists || !UserWordsFit(depth, left))) {
        // The next level (no squeeze: fewer letters than its shortest word) without the line:
        // its dictionaries read one word each, and its user dictionary, if there is one, has
        // no word for it.
        if (searchRequest.fromLetters[0] != '\0' && left.vowels == 0) return 1;
        const int16_t result = ShortLevel(length, start);
        if (result == 3 || !userDictionaryExists) return result;
        return UserWalkOnly(left);
    }
    // The candidate's text has room for MaxWordLength + 1 characters: copied 16 at a time where
    // the line has room for them (the blank and terminator then go in their places).
    if (lineLength + 16 <= SearchLineSize)
        std::memcpy(line + lineLength, candidate, 16);
    else
        std::memcpy(line + lineLength, candidate, static_cast<size_t>(length));
    line[lineLength + static_cast<size_t>(length)] = ' ';
    line[lineLength + static_cast<size_t>(length) + 1] = '\0';
    return ChainLevel(depth + 1, left, line, lineLength + static_cast<size_t>(length) + 1,
                      static_cast<int16_t>(ordered ? length : 0), start);
}

// Whether some word of the user dictionary can be spelled from `pool`, a part of the pool of the
// level at `depth` (so that its words are among that level's).
bool UserWordsFit(size_t depth, const LetterPool& pool) {
    const std::vector<uint32_t>& list = UserListFor(depth);
    if (depths[depth]->userShortest > pool.total) return false;
    const PoolCounts counts = CountsOf(pool);
    for (const uint32_t w : list) {
        const UserWord& word = userWords.words[w];
        if (word.length > pool.total) break;
        if (Spellable(word.counts, counts)) return true;
    }
    return false;
}

// The user dictionary's turn at a level of the run that has no word in it for `pool`: the
// reader it would open reads its words no longer than the pool, and the first longer one.
int16_t UserWalkOnly(const LetterPool& pool) {
    ++openReaders;
    if (openReaders > MaxOpenReaders) {
        --openReaders;
        if (abortFlag == 1) return 3;
        return CandidateNoFile;
    }
    const size_t count = userWords.words.size();
    const uint32_t upTo = pool.total >= MaxWordLength ? static_cast<uint32_t>(count)
                                                      : userWords.firstOfLength[pool.total + 1];
    const bool stop = !CountWordsRead(uint64_t{upTo} + (upTo < count ? 1 : 0));
    --openReaders;
    if (stop || abortFlag == 1) return 3;
    return CandidateNoMore;
}

// The user dictionary's turn at a level of the run, after its dictionaries (`result` their
// last code): the reader it would open, beyond the limit without words.
int16_t ChainUserStep(size_t depth, char* line, size_t lineLength, int16_t result) {
    ++openReaders;
    if (openReaders > MaxOpenReaders) {
        --openReaders;
        if (abortFlag == 1) return 3;
        return CandidateNoFile;
    }
    if (UserListFor(depth).empty()) {
        // No word for this level: the walk's count alone.
        const LetterPool& pool = depths[depth]->level.pool;
        const size_t count = userWords.words.size();
        const uint32_t upTo = pool.total >= MaxWordLength ? static_cast<uint32_t>(count)
                                                          : userWords.firstOfLength[pool.total + 1];
        const bool stop = !CountWordsRead(uint64_t{upTo} + (upTo < count ? 1 : 0));
        --openReaders;
        if (stop || abortFlag == 1) return 3;
        return CandidateNoMore;
    }
    bool stopped = false;
    result = DrawUserListed(depth, stopped, [&](const char* candidate, int length, const LetterPool& left) {
        return ChainCandidate(depth, line, lineLength, candidate, length, left, true);
    });
    --openReaders;
    if (stopped || abortFlag == 1) return 3;
    return result;
}

int16_t ChainLevel(size_t depth, const LetterPool& letterPool, char* line, size_t lineLength,
                   int16_t minLength, int16_t startLetter) {
    const LetterPool& pool = letterPool;
    if (minLength != 0) {
        const int d = pool.total - minLength;
        if (d > 0 && d < minLength) {
            minLength = pool.total;
            startLetter = 0;
        }
    }
    if (pool.total == 0) {
        if (lineLength == 0) return 0;
        return WriteMatch(line) ? 0 : 3;
    }
    if (searchRequest.fromLetters[0] != '\0' && pool.vowels == 0) return 1;

    ListedLevel* listed = nullptr;
    if (pool.total < minLength) {
        if (!userDictionaryExists) return ShortLevel(minLength, startLetter);
        // The dictionaries read one word each; the user dictionary, which takes no shortest
        // length, still has words for this level.
        listed = &DepthAt(depth).level;
        listed->number = ++levelsStarted;
        StartListing(*listed, pool, minLength, startLetter);
        const int16_t result = ShortLevel(minLength, startLetter);
        if (result == 3) return 3;
        return ChainUserStep(depth, line, lineLength, result);
    }

    listed = &DepthAt(depth).level;
    listed->number = ++levelsStarted;
    StartListing(*listed, pool, minLength, startLetter);

    bool stopped = false;
    int16_t result = 0;
    for (int i = 1; i <= dictCount && !stopped; ++i) {
        const DecodedDictionary* table = chainTables[static_cast<size_t>(i)];
        if (table == nullptr) continue;
        // The reader this level would open: beyond the limit it gets no file.
        ++openReaders;
        if (openReaders > MaxOpenReaders) {
            --openReaders;
            if (abortFlag == 1) return 3;
            result = CandidateNoFile;
            continue;
        }
        result = DrawListed(depth, i, *table, stopped,
                            [&](const char* candidate, int length, const LetterPool& left) {
                                return ChainCandidate(depth, line, lineLength, candidate, length, left, false);
                            });
        --openReaders;
        if (abortFlag == 1) return 3;
    }
    if (stopped) return 3;
    if (userDictionaryExists) return ChainUserStep(depth, line, lineLength, result);
    return result;
}


}  // namespace fast_search
