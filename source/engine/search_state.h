// The search request and the search state: the one record that says what to search for, the
// letter pool that words are spelled from, and the process-wide values a running search shares
// with the windows that follow it (counters, stop and pause flags, start time). The window that
// follows a search, and the messages it is sent, are the program's (results/program_search_host.h).
//
// Every stage of a search (validation, subsets, driver, readers, results file and window) works
// from these. The program has one thread; the values are only changed by the assignments their
// owners document, so nothing here needs a lock.
#pragma once

#include <cstdint>

// No dictionary word and no FIND word is longer. The compressed dictionary index has one section
// per length from 1 to MaxWordLength.
constexpr int MaxWordLength = 15;

// Buffer sizes of the request's texts (characters plus the terminator).
constexpr int FindTextSize = 36;
constexpr int FromLettersSize = 41;
constexpr int IncludeLettersSize = 16;
constexpr int ExcludeLettersSize = 16;

// What a search looks for. Rewritten at each Search; texts are zero-terminated 8-bit characters.
struct SearchRequest {
    char findText[FindTextSize];            // FIND as typed, blanks trimmed at both ends
    char findPattern[FindTextSize];         // normalised FIND pattern; valid after validation
    char fromLetters[FromLettersSize];      // FROM as typed; upper case = unlimited letter
    char includeLetters[IncludeLettersSize];// INCLUDE, lower-case letters, empty when disabled
    char excludeLetters[ExcludeLettersSize];// EXCLUDE, lower-case letters, empty when disabled
    uint16_t useAllFromLetters;             // "Use All FROM Letters" enabled and checked
    uint16_t suppressPermutations;          // "Suppress Permutations" enabled and checked
    uint16_t multiWord;                     // FIND holds two or more words or a '!'
};

extern SearchRequest searchRequest;

// A count of UnlimitedCount in `count` (or in `total`) means "any number of times".
constexpr uint8_t UnlimitedCount = 255;

// The multiset of letters words may be spelled from. A plain value, copied between the levels of
// a search. A pool whose `total` is 0 means that no FROM letters are in force.
struct LetterPool {
    uint8_t total;      // letters in the pool; 255 when at least one letter is unlimited
    uint8_t vowels;     // vowel letters (a, e, i, o, u, y), counted by occurrence
    uint8_t count[26];  // uses left of 'a' .. 'z'; 255 = any number of times
};

// A moment of the search clock, kept as whole seconds and milliseconds: the throttle takes its
// differences in signed 32-bit arithmetic (ElapsedMilliseconds), which wraps as that does after
// a long run. All moments come from the platform's one clock.
struct SearchTime {
    int32_t seconds;
    int32_t milliseconds;  // 0 .. 999
};

// The current moment of the platform clock as a SearchTime.
SearchTime GetSearchTime();
// Milliseconds from `from` to `to` in signed 32-bit arithmetic (seconds apart x 1000 plus the
// difference of the milliseconds).
int32_t ElapsedMilliseconds(const SearchTime& from, const SearchTime& to);

// The search state (one of each per running program).
extern int64_t wordsChecked;       // words read by the readers in this search or subset build
                                   // (64-bit: a long search reads more than 2^31 words)
extern int32_t matchCount;         // records written, or words written to subset files
extern uint16_t abortFlag;         // 1 asks the running work to stop at its next yield
extern uint8_t pauseState;         // 0 running, 1 pause requested, 2 paused
extern SearchTime searchStartTime; // where the yield throttle measures the search's speed from
