// Runs of `!` levels: the fast path below a level of the `!` run.
//
// Below a level of the `!` run every level is one more `!` level, decided by its pool, its
// shortest length and its start letter alone. Once every dictionary of the search is decoded
// and well ordered and there is no user dictionary, such a level needs no reader: it does here
// what SearchWords would do for it (the same squeeze, matches, dead ends, reader limit and
// codes), with the line built in one buffer shared by the run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/search_state.h"

namespace fast_search {

// Whether a `!` level whose pool, shortest length and start letter the run has met before in
// this search lists again what it listed then (records, words read, result) instead of walking
// its lists anew (see bang_chains.cpp). Off: every level walks.
extern bool searchKnownPools;
extern int64_t levelsListedAgain;  // levels that listed what a level met before listed
// Whether a `!` level that can only take words of all its letters, none of which a dictionary
// has, counts its readers' walks at once instead of making its (empty) lists. Off: it is
// walked as any other.
extern bool searchWordlessAtOnce;
// Whether levels met again are kept under the first start letter their pool holds, so that
// levels whose start letters differ by letters the pool lacks meet each other (off: under
// their own start letters).
extern bool searchKnownFromHeldLetter;
// Whether levels of 11 and 12 letters that list nothing are kept too (off: levels of up to 10
// letters alone).
extern bool searchKeepLongerPools;

// True when the levels below a `!` level of the search in progress can run without readers:
// every dictionary of the search decoded and well ordered, and no user dictionary that has to
// be read from its file.
bool ChainReady();

// A candidate of a `!` level handed to the next `!` level of the run, its text appended to
// `line` (of SearchLineSize, `lineLength` used). A word of the user dictionary passes its
// length on, never its first letter. Returns the level's result code (3: stop).
int16_t ChainCandidate(size_t depth, char* line, size_t lineLength, const char* candidate, int length,
                       const LetterPool& left, bool fromUserDictionary);

}  // namespace fast_search
