// The user dictionary as a search holds it: "kestrum.usr" read once when the search starts, its
// words kept in memory in the order the search relies on (by length, shortest first, then by
// byte order), each word once. Every level of the search reads it from here, through a
// UserDictionaryReader over the list or through the driver's candidate lists.
//
// Reading is forgiving, as a person may edit the file: a line ends at LF, at CR LF, or at a CR
// alone; a line that is not a word (empty, a blank first, more than MaxWordLength characters, or
// any character other than a to z) is passed over; a file out of order is put in order. A
// directory of that name is no user dictionary at all, like a missing file. Anything else that
// is not a regular file (a FIFO, a device, a link to one) is refused without waiting on it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dictionary_bytes.h"
#include "engine/search_state.h"

struct UserWord {
    LetterCounts counts;             // how often each letter a..z occurs
    char text[MaxWordLength + 1];    // the letters, then zeros
    uint8_t length;
    uint8_t vowels;                  // a, e, i, o, u and y, by occurrence
};

struct UserWordList {
    enum State {
        Missing,     // no such file, or a directory: the search has no user dictionary
        Loaded,      // `words` holds its words (none for an empty file)
        Refused,     // not a regular file, or it could not be opened
        ReadFailed,  // a read failed before the end: its later words are unknown
        Stopped,     // the search was stopped while the file was read
    };
    State state = Missing;
    std::vector<UserWord> words;
    // firstOfLength[L]: the first word at least L letters long (L = 1 .. MaxWordLength + 1).
    uint32_t firstOfLength[MaxWordLength + 2] = {};
    int64_t linesSkipped = 0;  // lines that were not words, and words listed again
};

// Reads `path` into `list` (its old contents replaced) and answers list.state. `keepGoing` is
// asked every megabyte read (so that a huge file, or a single line of a gigabyte, is read in
// bounded steps with the program's messages and signals seen between them); false stops the
// reading (state Stopped).
UserWordList::State LoadUserWordList(const char* path, UserWordList& list, bool (*keepGoing)());

// Times the user dictionary was opened for a search since the program started (for tests).
extern int64_t userDictionaryOpens;
