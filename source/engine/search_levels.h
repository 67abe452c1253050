// What the levels of a search in progress share between the plain driver (search_driver.cpp)
// and its fast paths (candidate_lists.h, bang_chains.h).
#pragma once

#include "engine/user_word_list.h"

namespace fast_search {

// Whether the search in progress has a user dictionary, and its words when the top level read
// them once (searchUserDictionaryOnce).
extern bool userDictionaryExists;
extern UserWordList userWords;

// Counts a match and appends it to the host's records; false when the search is to end there.
bool WriteMatch(const char* line);
// The same for a line of `length` characters.
bool WriteMatch(const char* line, size_t length);

}  // namespace fast_search
