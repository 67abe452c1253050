// Dictionary subsets: before a multi-word search with FROM letters, one smaller dictionary per
// catalogue entry, holding only the words that can be spelled from the FROM letters, in the
// same compressed format. The search then reads the subsets, and the next search with the same
// FROM letters reuses them.
//
// Subset file of dictionary number n: the instance handle in upper-case hexadecimal, then n in
// decimal, then ".{}" ("1A2B3.{}"), in the working directory.
#pragma once

#include <cstdint>

#include "engine/search_state.h"

// Stream buffer sizes of a search's compressed dictionary readers.
constexpr int16_t OneWordReaderBufferSize = 5120;
constexpr int16_t MultiWordReaderBufferSize = 2048;

extern uint16_t subsetsBuilt;       // 1 when the current search reads subsets
extern uint16_t readerBufferSize;   // the search's reader buffer size: 5120, or 2048 multi-word
extern char lastSubsetFrom[FromLettersSize];  // FROM of the last complete build, else empty

// Outcomes of BuildSubsets.
constexpr int SubsetsReady = 0;         // built now, or the last build still serves
constexpr int SubsetsCannotWrite = -1;  // a subset file could not be created or written
constexpr int SubsetsStopped = -2;      // stopped (abortFlag), or a dictionary would not open

// The subset file name of dictionary number n, in a buffer the next call overwrites.
const char* SubsetFileName(int n);

// Writes the subset of every catalogue entry for `fromLetters`, unless they equal
// lastSubsetFrom. Counts the words read in wordsChecked and the words written in matchCount.
// A file that cannot be created or written is reported through the host's showStop. Any
// outcome but SubsetsReady empties lastSubsetFrom, so that the next search builds again.
int BuildSubsets(const char* fromLetters);

// Deletes this instance's subset files, numbered 1 to dictCount. Errors are ignored.
void DeleteSubsetFiles();
