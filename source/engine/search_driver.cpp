#include "engine/search_driver.h"

#include <cstring>

#include "engine/bang_chains.h"
#include "engine/candidate_lists.h"
#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine/dictionary_format.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "engine/search_host.h"
#include "engine/search_levels.h"
#include "engine/user_dictionary_reader.h"
#include "engine/user_word_list.h"
#include "platform/kernel/files.h"

namespace {

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Adds one letter to a pool (count, total and vowels), leaving unlimited counts unlimited.
void AddLetter(LetterPool& pool, char letter) {
    if (!IsLowerLetter(letter)) return;
    uint8_t& count = pool.count[letter - 'a'];
    if (count != UnlimitedCount) ++count;
    if (pool.total != UnlimitedCount) ++pool.total;
    if (IsVowel(letter)) ++pool.vowels;
}

// The rest of the FIND words consist only of free words (`*`, blanks and `!`).
bool OnlyFreeWords(const char* rest) {
    for (const char* p = rest; *p != '\0'; ++p) {
        if (*p != '*' && *p != ' ' && *p != '!') return false;
    }
    return true;
}

}  // namespace

namespace fast_search {

// The record width of the search in progress (the host's, asked when the search starts).
size_t searchRecordWidth = 0;

// The user dictionary. Nothing can change it while a search runs (Add New Word waits for the
// search and for every other instance), so the top level reads it once, and every level below
// takes its words from memory.
bool userDictionaryExists = false;
UserWordList userWords;

// Counts a match and appends it as one record. The record width is chosen when the results
// file is created so that every match the request can produce fits it; a text that would not
// fit is never cut (that would list other words) and, not being written, is not counted, so
// that the header's count always equals the records. False when the results file takes no
// more records (a block that could not be written, the disk's free-space floor, the header's
// count full): the search ends there, and every level passes the stop up at once.
bool WriteMatch(const char* line, size_t length) {
    if (length > searchRecordWidth) return true;
    const int taken = CurrentSearchHost().appendRecord(line, length);
    if (taken == RecordRefused) {
        abortFlag = 1;
        return false;
    }
    ++matchCount;
    if (taken == RecordTakenLast) {
        abortFlag = 1;
        return false;
    }
    return true;
}

bool WriteMatch(const char* line) { return WriteMatch(line, std::strlen(line)); }

}  // namespace fast_search

using namespace fast_search;

namespace {

// Levels of the search in progress.
int searchDepth = 0;

// Between two megabytes of a huge user dictionary: the program's messages are seen, and a stop
// ends the reading.
bool KeepReadingUserDictionary() { return SearchYield() == 0; }

struct DepthGuard {
    // The readers of one search share the dictionaries' bytes (the scope of the top level
    // lasts for the whole search).
    DictionaryBytesScope sharedBytes;
    DepthGuard() {
        if (searchDepth++ == 0) {
            searchRecordWidth = static_cast<size_t>(CurrentSearchHost().recordWidth());
            if (searchUserDictionaryOnce) {
                LoadUserWordList(CurrentSearchHost().userDictionaryName(), userWords, KeepReadingUserDictionary);
                userDictionaryExists = userWords.state != UserWordList::Missing;
            } else {
                userWords = UserWordList{};
                userDictionaryExists = DosAccess(CurrentSearchHost().userDictionaryName(), 0) == 0;
            }
        }
    }
    ~DepthGuard() { --searchDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// What one level knows while it draws candidates from its readers.
struct Level {
    SearchOwner owner;
    const char* findRest;  // the FIND words after this level's
    const LetterPool* pool;
    const char* lineSoFar;
    size_t lineLength;
    int16_t restMarker;
    int orderedLevel;
};

// Handles one candidate of a level (`length` letters, `left` the pool after them); returns its
// candidate result (3: stop).
int16_t HandleCandidate(const Level& level, const char* candidate, int length, const LetterPool& left,
                        bool fromUserDictionary) {
    const SearchRequest& request = searchRequest;

    char line[SearchLineSize];
    if (level.lineLength + static_cast<size_t>(length) + 2 > sizeof line) return 0;
    std::memcpy(line, level.lineSoFar, level.lineLength);
    std::memcpy(line + level.lineLength, candidate, static_cast<size_t>(length));
    line[level.lineLength + static_cast<size_t>(length)] = ' ';
    line[level.lineLength + static_cast<size_t>(length) + 1] = '\0';

    if (request.multiWord == 1) {
        const LetterPool rest = left;
        int16_t m = 0;
        int16_t s = 0;
        if (level.orderedLevel == 1) {
            m = static_cast<int16_t>(length);
            if (!fromUserDictionary) s = static_cast<int16_t>(static_cast<unsigned char>(candidate[0]));
        }
        return SearchWords(level.owner, level.findRest, rest, line, level.restMarker, m, s);
    }

    // One-word search: a word that does not use every letter is passed over.
    if (request.useAllFromLetters == 1 && level.pool->total != 0 && level.pool->total != length) {
        return 0;
    }
    if (PassesIncludeExclude(candidate) == 0) return 0;
    return WriteMatch(line, level.lineLength + static_cast<size_t>(length) + 1) ? 1 : 3;
}

// WriteMatch for `count` texts of `length` characters that lie in a reader's slots of words
// decoded ahead, handed to the sink as one run (the same records, counts and stops); passes
// the words written, and the one refused, as read. False when the search is to stop.
bool WriteMatches(const char* slots, size_t length, int count, DictionaryReader& reader) {
    constexpr size_t Slot = MaxWordLength + 1;  // (a slot's size)
    if (length > searchRecordWidth) {
        // Not one of them fits a record: each is passed over, as WriteMatch passes it.
        reader.passWordsAhead(count);
        return true;
    }
    int last = RecordTaken;
    const int taken = CurrentSearchHost().appendRecords(slots, Slot, length, count, last);
    matchCount += taken;
    if (last == RecordRefused && taken < count) {
        reader.passWordsAhead(taken + 1);
        abortFlag = 1;
        return false;
    }
    reader.passWordsAhead(taken);
    if (last == RecordTakenLast) {
        abortFlag = 1;
        return false;
    }
    return true;
}

// DrawCandidates (below) for a one-word search, whose line is the candidate alone: each
// candidate that passes the two options is written as it lies in the candidate buffer, with its
// blank in place of the terminator, instead of being copied into a line through HandleCandidate
// (the same records, counts and stops).
int16_t DrawWords(const Level& level, DictionaryReader& reader, const char* findWord, int16_t required,
                  int16_t startLetter, bool& stopped) {
    const SearchRequest& request = searchRequest;
    const bool useAll = request.useAllFromLetters == 1 && level.pool->total != 0;
    const bool includeOrExclude = request.includeLetters[0] != '\0' || request.excludeLetters[0] != '\0';
    char candidate[MaxWordLength + 2];
    int16_t candidateResult = 0;
    int code = reader.nextCandidate(candidate, findWord, level.pool, required, startLetter);
    while (code == CandidateFound) {
        const int length = reader.wordLength();
        candidateResult = 0;
        if ((!useAll || level.pool->total == length) && (!includeOrExclude || PassesIncludeExclude(candidate) == 1)) {
            candidate[length] = ' ';
            candidateResult = WriteMatch(candidate, static_cast<size_t>(length) + 1) ? 1 : 3;
            if (candidateResult == 3) break;
        }
        // Every word a record ("*", no FROM letters, no INCLUDE or EXCLUDE): the words decoded
        // ahead are written from where they lie, as many as come before the next yield.
        const char* slots = nullptr;
        int aheadLength = 0;
        const int ahead = includeOrExclude || !searchWordsAhead ? 0 : reader.wordsAhead(slots, aheadLength);
        if (ahead > 0 && searchRecordsAtOnce && CurrentSearchHost().appendRecords != nullptr) {
            if (!WriteMatches(slots, static_cast<size_t>(aheadLength) + 1, ahead, reader)) {
                candidateResult = 3;
                break;
            }
            candidateResult = 1;
            code = reader.nextCandidate(candidate, nullptr, nullptr, 0, 0);
            continue;
        }
        for (int i = 0; i < ahead; ++i) {
            const char* slot = slots + static_cast<ptrdiff_t>(i) * (MaxWordLength + 1);  // (a slot's size)
            if (!WriteMatch(slot, static_cast<size_t>(aheadLength) + 1)) {
                reader.passWordsAhead(i + 1);
                candidateResult = 3;
                break;
            }
            candidateResult = 1;
        }
        if (candidateResult == 3) break;
        reader.passWordsAhead(ahead);
        code = reader.nextCandidate(candidate, nullptr, nullptr, 0, 0);
    }
    if (candidateResult == 3 || code == CandidateStopped) {
        stopped = true;
        return 3;
    }
    return static_cast<int16_t>(code != CandidateFound ? code : candidateResult);
}

// Draws every candidate of one reader for the level. Returns the level's result code for
// this reader: 3 when the search was stopped, else the last code of nextCandidate (or of the
// candidates, when nextCandidate never answered anything but 0).
int16_t DrawCandidates(const Level& level, DictionaryReader& reader, const char* findWord,
                       int16_t required, int16_t startLetter, bool fromUserDictionary,
                       bool& stopped) {
    if (searchWordsDirect && searchRequest.multiWord != 1 && level.lineLength == 0)
        return DrawWords(level, reader, findWord, required, startLetter, stopped);
    char candidate[MaxWordLength + 1];
    int16_t candidateResult = 0;
    int code = reader.nextCandidate(candidate, findWord, level.pool, required, startLetter);
    while (code == CandidateFound) {
        candidateResult =
            HandleCandidate(level, candidate, reader.wordLength(), reader.leftOver(), fromUserDictionary);
        if (candidateResult == 3) break;
        code = reader.nextCandidate(candidate, nullptr, nullptr, 0, 0);
    }
    if (candidateResult == 3 || code == CandidateStopped) {
        stopped = true;
        return 3;
    }
    return static_cast<int16_t>(code != CandidateFound ? code : candidateResult);
}

}  // namespace

bool searchCandidateLists = true;
bool searchWordsDirect = true;
bool searchWordsAhead = true;
bool searchRecordsAtOnce = true;
bool searchUserDictionaryOnce = true;
int64_t levelsFromLists = 0;

int IsVowel(char letter) { return IsVowelLetter(letter) ? 1 : 0; }

bool SearchHadDictionary() {
    if (userDictionaryExists && (!searchUserDictionaryOnce || userWords.state == UserWordList::Loaded)) return true;
    for (int i = 1; i <= dictCount; ++i) {
        // (A subset is made from its dictionary: the dictionary is what was, or was not, read.)
        const char* name = CatalogueEntry(i);
        if (name == nullptr) continue;
        // A usable dictionary starts with its whole index, whose first entry is where the
        // index ends (what a reader's isValid asks).
        DosFile* file = DosOpen(name, "rb");
        if (file == nullptr) continue;
        unsigned char index[IndexBytes];
        const bool whole = DosRead(file, index, sizeof index) == sizeof index;
        DosClose(file);
        if (whole && GetLE32(index) == IndexBytes) return true;
    }
    return false;
}

LetterPool BuildLetterPool(const char* text) {
    LetterPool pool{};
    for (const char* p = text; *p != '\0'; ++p) {
        const char ch = *p;
        char lc;
        if (IsLowerLetter(ch)) {
            lc = ch;
        } else if (IsUpperLetter(ch)) {
            lc = static_cast<char>(ch - 'A' + 'a');
        } else {
            continue;
        }
        uint8_t& count = pool.count[lc - 'a'];
        if (count != UnlimitedCount) {
            if (IsUpperLetter(ch)) {
                pool.total = UnlimitedCount;
                count = UnlimitedCount;
            } else {
                ++count;
                if (pool.total != UnlimitedCount) ++pool.total;
            }
        }
        if (IsVowel(lc)) ++pool.vowels;
    }
    return pool;
}

const char* FromMinusFind() {
    static char rest[FromLettersSize];
    std::memcpy(rest, searchRequest.fromLetters, sizeof rest);
    rest[sizeof rest - 1] = '\0';
    for (const char* p = searchRequest.findPattern; *p != '\0'; ++p) {
        char* found = std::strchr(rest, *p);
        if (found != nullptr) std::memmove(found, found + 1, std::strlen(found + 1) + 1);
    }
    return rest;
}

LetterPool StartingPool() {
    if (searchRequest.multiWord == 1) return BuildLetterPool(FromMinusFind());
    return BuildLetterPool(searchRequest.fromLetters);
}

int PassesIncludeExclude(const char* word) {
    const SearchRequest& request = searchRequest;
    if (request.includeLetters[0] != '\0') {
        char copy[MaxWordLength + 1];
        std::strncpy(copy, word, sizeof copy - 1);
        copy[sizeof copy - 1] = '\0';
        for (const char* x = request.includeLetters; *x != '\0'; ++x) {
            char* found = std::strchr(copy, *x);
            if (found == nullptr) return 0;
            *found = '#';  // a letter named twice must occur twice
        }
    }
    if (request.excludeLetters[0] != '\0' && std::strpbrk(word, request.excludeLetters) != nullptr) {
        return 0;
    }
    return 1;
}

int RequiredLength(const LetterPool& pool, const char* findWord, int useAll) {
    const bool fromGiven = searchRequest.fromLetters[0] != '\0';
    int fixed = 0;
    bool star = false;
    for (const char* p = findWord; *p != '\0'; ++p) {
        if (*p == '*') {
            star = true;
        } else {
            ++fixed;
        }
    }
    if (fromGiven && pool.total != UnlimitedCount && fixed > pool.total) return -1;
    if (useAll == 1 && fromGiven) {
        if (pool.total == 0 || pool.total > MaxWordLength || pool.total == UnlimitedCount) return -1;
        if (!star && static_cast<int>(std::strlen(findWord)) < pool.total) return -1;
    }
    return useAll == 1 ? pool.total : 0;
}

namespace {

// This level's FIND word and what follows from it: the words after it, whether it is a `!`
// level (restMarker), "Use All FROM Letters" as it applies here, whether it is an ordered level
// of "Suppress Permutations", and whether it is the last word.
struct LevelWord {
    char findWord[FindTextSize];
    const char* rest;
    int16_t restMarker;
    int useAll;
    int orderedLevel;
    bool lastWord;
};

LevelWord TakeFindWord(const char* findRest, int16_t restMarker) {
    const SearchRequest& request = searchRequest;
    LevelWord w{};
    w.useAll = request.useAllFromLetters;
    size_t wordLength = 0;
    while (findRest[wordLength] != '\0' && findRest[wordLength] != ' ' &&
           wordLength < sizeof w.findWord - 1) {
        w.findWord[wordLength] = findRest[wordLength];
        ++wordLength;
    }
    w.findWord[wordLength] = '\0';
    const char* rest = findRest + wordLength;
    while (*rest != '\0' && *rest != ' ') ++rest;  // (a word never exceeds the buffer)
    while (*rest == ' ') ++rest;
    w.rest = rest;

    if (restMarker == 0 && std::strchr(w.findWord, '!') != nullptr) restMarker = 1;
    if (restMarker == 1) {
        std::strcpy(w.findWord, "*");
        w.useAll = 1;
    }
    w.restMarker = restMarker;
    if (request.suppressPermutations == 1 &&
        (restMarker == 1 || (std::strcmp(w.findWord, "*") == 0 && OnlyFreeWords(rest)))) {
        w.orderedLevel = 1;
    }
    w.lastWord = *rest == '\0' && restMarker == 0;
    return w;
}

// The letters for this word: what is left, plus the word's own reserved letters.
LetterPool LevelPool(const LetterPool& letterPool, const char* findWord) {
    LetterPool pool = letterPool;
    if (searchRequest.multiWord == 1) {
        for (const char* p = findWord; *p != '\0'; ++p) AddLetter(pool, *p);
    }
    return pool;
}

// Permutation squeeze: too few letters left for two more words of the ordered length.
void SqueezePermutations(const LetterPool& pool, int16_t& minLength, int16_t& startLetter) {
    if (minLength == 0) return;
    const int d = pool.total - minLength;
    if (d > 0 && d < minLength) {
        minLength = pool.total;
        startLetter = 0;
    }
}

// The line so far is a complete match: a `!` level with no letters left, or no FIND word left
// (with "Use All FROM Letters", only once the letters are used up).
bool CompleteMatch(const LevelWord& w, const LetterPool& pool) {
    return (w.restMarker == 1 && pool.total == 0) || (w.findWord[0] == '\0' && w.useAll == 0) ||
           (w.findWord[0] == '\0' && w.useAll == 1 && pool.total == 0);
}

// Dead end: letters left but none of them a vowel, or none left at all.
bool DeadEnd(const LetterPool& pool) {
    return searchRequest.fromLetters[0] != '\0' && (pool.total == 0 || pool.vowels == 0);
}

// The shortest candidate this level takes (-1: no word can do), and the start letter of an
// ordered last word that the required length sets free.
int LevelRequiredLength(const LevelWord& w, const LetterPool& pool, int16_t minLength, int16_t& startLetter) {
    int required = 0;
    if (w.lastWord) {
        required = RequiredLength(pool, w.findWord, w.useAll);
        if (required == -1) return -1;
    }
    if (required < minLength) required = minLength;
    if (searchRequest.suppressPermutations == 1 && w.lastWord && required != minLength) startLetter = 0;
    return required;
}

// Draws this level's candidates from every dictionary of the catalogue (or its subset), from
// the candidate lists where the level is listed and the dictionary's words are decoded and well
// ordered. Sets `stopped` (and answers 3) when the search was stopped; else answers the level's
// result so far.
int16_t SearchDictionaries(const Level& level, const LevelWord& w, size_t depthIndex, int required,
                           int16_t startLetter, bool& stopped) {
    const ListedLevel& listed = DepthAt(depthIndex).level;
    const LetterPool& pool = *level.pool;
    int16_t result = 0;
    for (int i = 1; i <= dictCount && !stopped; ++i) {
        const char* name = subsetsBuilt == 1 ? SubsetFileName(i) : CatalogueEntry(i);
        if (name == nullptr) continue;
        CompressedDictionaryReader reader(name, static_cast<int16_t>(readerBufferSize));
        if (abortFlag == 1) {
            stopped = true;
            return 3;
        }
        const DecodedDictionary* table = nullptr;
        if (listed.listed && reader.readsSharedBytes()) {
            SharedDictionaryFile* shared = FindSharedDictionary(name);
            if (shared != nullptr) table = DecodedWords(*shared);
            if (table != nullptr && !table->wellOrdered) table = nullptr;
        }
        if (table != nullptr) {
            const int code = reader.beginPattern(w.findWord, &pool, static_cast<int16_t>(required), startLetter);
            if (code != CandidateFound) {
                result = static_cast<int16_t>(code);
            } else if (w.restMarker == 1 && ChainReady()) {
                // The levels below are a run of `!` levels.
                char line[SearchLineSize];
                std::memcpy(line, level.lineSoFar, level.lineLength + 1);
                result = DrawListed(depthIndex, i, *table, stopped,
                                    [&](const char* candidate, int length, const LetterPool& left) {
                                        return ChainCandidate(depthIndex, line, level.lineLength, candidate, length,
                                                              left, false);
                                    });
            } else {
                result = DrawListed(depthIndex, i, *table, stopped,
                                    [&](const char* candidate, int length, const LetterPool& left) {
                                        return HandleCandidate(level, candidate, length, left, false);
                                    });
            }
        } else {
            result = DrawCandidates(level, reader, w.findWord, static_cast<int16_t>(required),
                                    startLetter, false, stopped);
        }
        // A dictionary that could not be read to its end has abandoned the search (checked
        // here, before the next reader of a new search level could clear the flag).
        if (abortFlag == 1) {
            stopped = true;
            return 3;
        }
    }
    return stopped ? 3 : result;
}

// Draws this level's candidates from the user dictionary, when there is one: from memory (from
// the candidate lists where the level is listed), or by a reader of its own that reads the file
// again. 3 when the search was stopped; else the result of the user dictionary, or `result`
// when there is none.
int16_t SearchUserDictionary(const Level& level, const LevelWord& w, size_t depthIndex, int16_t result) {
    bool stopped = false;
    if (userDictionaryExists && !searchUserDictionaryOnce) {
        // The file read again by a reader of its own at this level.
        UserDictionaryReader reader(CurrentSearchHost().userDictionaryName(),
                                    CurrentSearchHost().userDictionaryBufferSize());
        if (abortFlag == 1) return 3;
        result = DrawCandidates(level, reader, w.findWord, 0, 0, true, stopped);
        if (stopped) return 3;
        if (reader.readFailed()) {
            CurrentSearchHost().cannotOpenDictionary(false);
            abortFlag = 1;
            return 3;
        }
    } else if (userDictionaryExists) {
        if (userWords.state != UserWordList::Loaded) {
            // Not a file that can be read (a FIFO, a device), or a read error before its end
            // (its later words would never be seen): the search is abandoned as for a
            // dictionary that cannot be opened (130, caption 129).
            CurrentSearchHost().cannotOpenDictionary(false);
            abortFlag = 1;
            return 3;
        }
        UserDictionaryReader reader(userWords);
        if (abortFlag == 1) return 3;
        if (DepthAt(depthIndex).level.listed && reader.hasWords()) {
            result = DrawUserListed(depthIndex, stopped, [&](const char* candidate, int length, const LetterPool& left) {
                return HandleCandidate(level, candidate, length, left, true);
            });
        } else {
            result = DrawCandidates(level, reader, w.findWord, 0, 0, true, stopped);
        }
        if (stopped) return 3;
    }
    return result;
}

}  // namespace

int16_t SearchWords(SearchOwner owner, const char* findRest, LetterPool letterPool,
                    const char* lineSoFar, int16_t restMarker, int16_t minLength,
                    int16_t startLetter) {
    const DepthGuard depth;
    if (searchDepth == 1 && userWords.state == UserWordList::Stopped) return 3;
    // This level's place among the listed levels: not listed until it says so below.
    const size_t depthIndex = static_cast<size_t>(searchDepth - 1);
    ListedLevel& listed = DepthAt(depthIndex).level;
    listed.number = ++levelsStarted;
    if (depthIndex == 0) currentSearch = levelsStarted;
    listed.listed = false;

    const LevelWord w = TakeFindWord(findRest, restMarker);
    LetterPool pool = LevelPool(letterPool, w.findWord);
    SqueezePermutations(pool, minLength, startLetter);

    // A line without any word is no match (the letters of a lone `!` word that FROM held
    // entirely leave nothing to list).
    const size_t lineLength = std::strlen(lineSoFar);
    if (CompleteMatch(w, pool)) {
        if (lineLength == 0) return 0;
        return WriteMatch(lineSoFar, lineLength) ? 0 : 3;
    }
    if (DeadEnd(pool)) return 1;
    const int required = LevelRequiredLength(w, pool, minLength, startLetter);
    if (required == -1) return 0;

    const Level level{owner, w.rest, &pool, lineSoFar, lineLength, w.restMarker, w.orderedLevel};
    // A multi-word level that draws `*` from a pool of known size can take its candidates
    // from lists wherever a dictionary's words are decoded and well ordered.
    if (searchCandidateLists && searchRequest.multiWord == 1 && std::strcmp(w.findWord, "*") == 0 &&
        pool.total != 0 && pool.total != UnlimitedCount) {
        StartListing(listed, pool, required, startLetter);
    }

    bool stopped = false;
    const int16_t result = SearchDictionaries(level, w, depthIndex, required, startLetter, stopped);
    if (stopped) return 3;
    return SearchUserDictionary(level, w, depthIndex, result);
}
