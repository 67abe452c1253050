// Search form validation: turns the FIND text of the SearchRequest into the normalised
// findPattern the search uses (digit counts expanded, blanks collapsed, everything after the
// first `!` cut), and refuses a request that breaks a rule with the program's own message,
// one check at a time in a fixed order. Also the small text helpers the main window and the
// export share (TrimBlanks, IsMultiWordFind).
//
// All texts are the fixed zero-terminated buffers of the SearchRequest; nothing here writes
// past them.
#pragma once

#include "platform/windows.h"

// The longest findPattern (and findText), and the most words of a multi-word pattern.
constexpr int MaxFindLength = 35;
constexpr int MaxFindWords = 15;

// Removes leading and trailing blanks (only the blank character, not tabs) in place.
void TrimBlanks(char* text);

// 1 when the text holds two or more words or a `!` anywhere; stores the same value in
// searchRequest.multiWord. Trailing blanks alone do not make a second word.
int IsMultiWordFind(const char* text);

// Writes into dest (36 bytes) the source with each run of digits replaced by that many `?`
// and each run of blanks by one blank, and returns 1; returns 0 without writing when the
// result would exceed 35 characters (a digit run counts with its full value, however large).
int ExpandFindDigits(const char* source, char* dest);

// 1 when no word of the pattern has more than MaxWordLength characters other than `*` and `!`.
int CheckWordLengths(const char* pattern);

// Number of words (maximal runs of non-blank characters) of the pattern.
int CountFindWords(const char* pattern);

// 1 when the text holds an upper-case letter (a letter that may be used any number of times).
int HasUnlimitedLetter(const char* fromText);

// Checks the letters of findPattern against fromLetters; on failure beeps, shows message 69 or
// 70 owned by owner and returns 0.
int CheckFromLetters(HWND owner);

// Validates the SearchRequest in the program's order, writing findPattern. Returns 1 when the
// search may start; otherwise the one message has been shown (owned by owner) and it returns 0.
// The question about text after `!` (message 64) lets the search go on when answered OK.
int ValidateSearch(HWND owner);

// The text id of the last message ValidateSearch showed (0 when it showed none), so that a
// caller without a screen can name the refusal.
extern UINT validationMessageId;
