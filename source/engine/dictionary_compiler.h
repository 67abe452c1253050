// The dictionary compiler: turns plain word lists into a compressed dictionary file. It reads
// the lists, keeps the words the format can hold, puts them into dictionary order and writes
// them through the DictionaryWriter, so that identical word sets give identical files.
//
// The output is written to a temporary file beside the target, which takes the target's place
// in one step only once it is complete and on the disk (DosCreateReplacement): a failure never
// leaves a partial dictionary behind, and never harms an existing one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CompileOk = 0;
constexpr int CompileCannotRead = 1;     // a word list could not be opened or read
constexpr int CompileCannotCreate = 2;   // the temporary output file could not be created
constexpr int CompileWriteFailed = 3;    // writing or closing the output failed (full disk...)
constexpr int CompileCannotReplace = 4;  // the finished file could not take the target's place
constexpr int CompileInputIsDictionary = 5;  // a word list given is a compressed dictionary

// Reads one word list: one word a line (CR LF or LF), blanks and tabs around a word ignored.
// Words of 1 to 15 letters a-z are appended to `words`; every other line adds 1 to
// `skippedLines`. Returns CompileOk, CompileCannotRead, or CompileInputIsDictionary for a file
// that begins as a compressed dictionary does (nothing is taken from it).
int ReadWordList(const char* path, std::vector<std::string>& words, int32_t& skippedLines);

// The one-letter words a dictionary keeps unless told otherwise: word lists list every letter
// of the alphabet, and only these two are English words.
constexpr const char* DefaultSingleLetters = "ai";

// Drops the one-letter words whose letter is not in `kept`. Answers how many were dropped.
int32_t DropSingleLetters(std::vector<std::string>& words, const char* kept);

// Puts words into dictionary order (by length, then byte order, which orders each length by
// first letter) and drops duplicates.
void SortDictionaryWords(std::vector<std::string>& words);

// Writes `sortedWords` (in dictionary order, as SortDictionaryWords leaves them) as a
// compressed dictionary at `path`. Returns one of the Compile* codes.
int WriteDictionaryFile(const char* path, const std::vector<std::string>& sortedWords);
