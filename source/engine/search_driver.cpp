#include "engine/search_driver.h"

#include <cstring>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/files.h"
#include "platform/constants.h"
#include "platform/program.h"
#include "results/results_file.h"
#include "userdict/user_dictionary_reader.h"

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

// Counts a match and appends it as one record. The record width is chosen when the results
// file is created so that every match the request can produce fits it; a text that would not
// fit is never cut (that would list other words) and, not being written, is not counted, so
// that the header's count always equals the records.
void WriteMatch(const char* line) {
    if (std::strlen(line) > static_cast<size_t>(resultsLineWidth)) return;
    ++matchCount;
    AppendResultRecord(line);
}

// Levels of the search in progress, and whether the user dictionary exists. Nothing can add
// or remove "kestrum.usr" while a search runs (Add New Word waits for the search and for every
// other instance), so the top level looks for it once for all the levels below.
int searchDepth = 0;
bool userDictionaryExists = false;

struct DepthGuard {
    // The readers of one search share the dictionaries' bytes (the scope of the top level
    // lasts for the whole search).
    DictionaryBytesScope sharedBytes;
    DepthGuard() {
        if (searchDepth++ == 0) userDictionaryExists = DosAccess(UserDictionaryFileName, 0) == 0;
    }
    ~DepthGuard() { --searchDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// What one level knows while it draws candidates from its readers.
struct Level {
    HWND owner;
    const char* findRest;  // the FIND words after this level's
    const LetterPool* pool;
    const char* lineSoFar;
    size_t lineLength;
    int16_t restMarker;
    int orderedLevel;
};

// Handles one candidate of a level; returns its candidate result (3: stop).
int16_t HandleCandidate(const Level& level, DictionaryReader& reader, const char* candidate,
                        bool fromUserDictionary) {
    const SearchRequest& request = searchRequest;
    const int length = reader.wordLength();

    char line[SearchLineSize];
    if (level.lineLength + static_cast<size_t>(length) + 2 > sizeof line) return 0;
    std::memcpy(line, level.lineSoFar, level.lineLength);
    std::memcpy(line + level.lineLength, candidate, static_cast<size_t>(length));
    line[level.lineLength + static_cast<size_t>(length)] = ' ';
    line[level.lineLength + static_cast<size_t>(length) + 1] = '\0';

    if (request.multiWord == 1) {
        LetterPool rest = reader.leftOver();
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
    WriteMatch(line);
    return 1;
}

// Draws every candidate of one reader for the level. Returns the level's result code for
// this reader: 3 when the search was stopped, else the last code of nextCandidate (or of the
// candidates, when nextCandidate never answered anything but 0).
int16_t DrawCandidates(const Level& level, DictionaryReader& reader, const char* findWord,
                       int16_t required, int16_t startLetter, bool fromUserDictionary,
                       bool& stopped) {
    char candidate[MaxWordLength + 1];
    int16_t candidateResult = 0;
    int code = reader.nextCandidate(candidate, findWord, level.pool, required, startLetter);
    while (code == CandidateFound) {
        candidateResult = HandleCandidate(level, reader, candidate, fromUserDictionary);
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

int IsVowel(char letter) { return IsVowelLetter(letter) ? 1 : 0; }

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

int16_t SearchWords(HWND owner, const char* findRest, LetterPool letterPool,
                    const char* lineSoFar, int16_t restMarker, int16_t minLength,
                    int16_t startLetter) {
    const DepthGuard depth;
    const SearchRequest& request = searchRequest;
    int useAll = request.useAllFromLetters;

    // This level's FIND word, and the words after it.
    char findWord[FindTextSize];
    size_t wordLength = 0;
    while (findRest[wordLength] != '\0' && findRest[wordLength] != ' ' &&
           wordLength < sizeof findWord - 1) {
        findWord[wordLength] = findRest[wordLength];
        ++wordLength;
    }
    findWord[wordLength] = '\0';
    const char* rest = findRest + wordLength;
    while (*rest != '\0' && *rest != ' ') ++rest;  // (a word never exceeds the buffer)
    while (*rest == ' ') ++rest;

    if (restMarker == 0 && std::strchr(findWord, '!') != nullptr) restMarker = 1;
    if (restMarker == 1) {
        std::strcpy(findWord, "*");
        useAll = 1;
    }
    int orderedLevel = 0;
    if (request.suppressPermutations == 1 &&
        (restMarker == 1 || (std::strcmp(findWord, "*") == 0 && OnlyFreeWords(rest)))) {
        orderedLevel = 1;
    }
    const bool lastWord = *rest == '\0' && restMarker == 0;

    // The letters for this word: what is left, plus the word's own reserved letters.
    LetterPool pool = letterPool;
    if (request.multiWord == 1) {
        for (const char* p = findWord; *p != '\0'; ++p) AddLetter(pool, *p);
    }

    // Permutation squeeze: too few letters left for two more words of the ordered length.
    if (minLength != 0) {
        const int d = pool.total - minLength;
        if (d > 0 && d < minLength) {
            minLength = pool.total;
            startLetter = 0;
        }
    }

    // A complete match. A line without any word is no match (the letters of a lone `!` word
    // that FROM held entirely leave nothing to list).
    const size_t lineLength = std::strlen(lineSoFar);
    if ((restMarker == 1 && pool.total == 0) || (findWord[0] == '\0' && useAll == 0) ||
        (findWord[0] == '\0' && useAll == 1 && pool.total == 0)) {
        if (lineLength == 0) return 0;
        WriteMatch(lineSoFar);
        return 0;
    }

    // Dead end: letters left but none of them a vowel, or none left at all.
    if (request.fromLetters[0] != '\0' && (pool.total == 0 || pool.vowels == 0)) return 1;

    int required = 0;
    if (lastWord) {
        required = RequiredLength(pool, findWord, useAll);
        if (required == -1) return 0;
    }
    if (required < minLength) required = minLength;
    if (request.suppressPermutations == 1 && lastWord && required != minLength) startLetter = 0;

    const Level level{owner, rest, &pool, lineSoFar, lineLength, restMarker, orderedLevel};
    bool stopped = false;
    int16_t result = 0;
    for (int i = 1; i <= dictCount && !stopped; ++i) {
        const char* name = subsetsBuilt == 1 ? SubsetFileName(i) : CatalogueEntry(i);
        if (name == nullptr) continue;
        CompressedDictionaryReader reader(name, static_cast<int16_t>(readerBufferSize));
        if (abortFlag == 1) return 3;
        result = DrawCandidates(level, reader, findWord, static_cast<int16_t>(required),
                                startLetter, false, stopped);
        // A dictionary that could not be read to its end has abandoned the search (checked
        // here, before the next reader of a new search level could clear the flag).
        if (abortFlag == 1) return 3;
    }
    if (stopped) return 3;

    if (userDictionaryExists) {
        UserDictionaryReader reader(UserDictionaryFileName, UserDictionaryBufferSize);
        if (abortFlag == 1) return 3;
        result = DrawCandidates(level, reader, findWord, 0, 0, true, stopped);
        if (stopped) return 3;
        if (reader.readFailed()) {
            // A read error ended the list early, so its later words were never seen: the search
            // is abandoned as for a dictionary that cannot be opened (130, caption 129).
            ShowMessage(progressWindow, 130, 129, MB_ICONSTOP);
            abortFlag = 1;
            return 3;
        }
    }
    return result;
}
