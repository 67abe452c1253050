// The search driver: turns a validated SearchRequest into result records. It walks the FIND
// pattern one word per level; each level asks every dictionary of the catalogue (or its subset)
// and then the user dictionary for the words that fit its FIND word, spelled from the letters
// the levels above left, and a complete match is appended to the results file as one record.
//
// The letter-pool builders and the INCLUDE/EXCLUDE test live here too, since the driver is
// where the engine understands the two search options and the `!` marker.
#pragma once

#include <cstdint>

#include "engine/search_host.h"
#include "engine/search_state.h"

// The longest line a search builds: one word per reader level (at most 15), each of at most
// MaxWordLength letters and followed by one blank, and a terminator.
constexpr int SearchLineSize = 15 * (MaxWordLength + 1) + 1;

// One level of the search. The top-level call (by the window that runs the search) passes
// searchRequest.findPattern, the starting pool, "" and three zeros. Returns 3 when the search
// was stopped (every level passes that up at once); any other value means the level is done.
int16_t SearchWords(SearchOwner owner, const char* findRest, LetterPool letterPool,
                    const char* lineSoFar, int16_t restMarker, int16_t minLength,
                    int16_t startLetter);

// Whether a multi-word level takes its candidates from lists filtered level by level instead
// of walking every dictionary (the same records and counts either way; tests and benchmarks
// switch it off to compare). On unless changed.
extern bool searchCandidateLists;
// Whether a one-word search writes each candidate that passes as it lies in the reader's
// candidate buffer, or builds its line as a level of a multi-word search does (the same records
// and counts either way; tests and benchmarks compare the two). On unless changed.
extern bool searchWordsDirect;
// Whether such a search of "*" without FROM letters writes the words its reader has decoded
// ahead straight from the reader's slots, a run at a time (the same records and counts; tests
// and benchmarks compare). On unless changed.
extern bool searchWordsAhead;
// Whether those words go to the sink a run at a time (its appendRecords, where it has one), or
// one record at a time (the same records and counts; tests and benchmarks compare). On unless
// changed.
extern bool searchRecordsAtOnce;
// Whether a search reads the user dictionary once, when it starts, and takes its words from
// memory at every level (in the candidate lists too), or opens and reads the file again at every
// level as a plain reader (the same records and counts for a file in order; tests compare the
// two). On unless changed.
extern bool searchUserDictionaryOnce;
// Levels (one per dictionary each) that took their candidates from lists since the program
// started, for tests and benchmarks.
extern int64_t levelsFromLists;

// Whether the search that ran last had a dictionary to read: a dictionary of the catalogue that
// is a usable dictionary (read itself or through its subset), or a user dictionary. False
// when the directory holds none, or none of them can be read; the window and kestrum-cli then
// say so (131) instead of reporting an empty result as if something had been searched.
bool SearchHadDictionary();

// A pool of the letters of `text`: a lower-case letter counts once per occurrence, an
// upper-case one makes that letter (and the pool's total) unlimited. Other characters are
// ignored.
LetterPool BuildLetterPool(const char* text);

// fromLetters with the first remaining occurrence of each character of findPattern removed,
// in a buffer shared by every call (the next call overwrites it).
const char* FromMinusFind();

// The pool a search starts with: the FIND words' own letters reserved (FromMinusFind) for a
// multi-word search, all of fromLetters otherwise.
LetterPool StartingPool();

// 1 when `word` holds every INCLUDE letter (as often as INCLUDE names it) and no EXCLUDE letter.
int PassesIncludeExclude(const char* word);

// 1 for a, e, i, o, u and y.
int IsVowel(char letter);

// The shortest length the last FIND word may take with `pool`: -1 when no word can do. `useAll`
// is "Use All FROM Letters" as it applies at that level.
int RequiredLength(const LetterPool& pool, const char* findWord, int useAll);
