// The compressed dictionary format, in one place for the reader and the writer.
//
// File layout (all numbers little-endian, offsets in bytes from the start of the file):
//   0     1560  the index: 390 unsigned 32-bit absolute offsets, entry (L-1)*26 + (c-'a') for the
//               section of words of length L (1..15) that begin with letter c. An empty section
//               holds the offset of whatever follows it (next word, length marker or end of
//               file). Entry 0 is always 1560: the file's validity mark.
//   1560  ...   the body: the words by length, then first letter, each length section closed by
//               one length marker; no marker after the last word.
//
// One word = an optional prefix byte, then its letter codes:
//   0..14     prefix byte: letters shared with the previous word (first byte of a word only).
//             Absent = the same count as the previous word used. Always 0 for the first word
//             of a section, and always below the word's length.
//   15..224   digram: d = value - 15; letters DigramFirst[d / 21], DigramSecond[d % 21]
//   225..250  literal: the letter value - 128
//   254       length marker, between words only
//   251..253, 255 never occur
// Codes are chosen greedily left to right; a digram never spans the end of a word.
#pragma once

#include <cstdint>

#include "engine/search_state.h"
#include "platform/kernel/little_endian.h"  // GetLE32 / PutLE32 for the index

constexpr int IndexEntries = MaxWordLength * 26;  // 390
constexpr uint32_t IndexBytes = IndexEntries * 4; // 1560, also the offset of the body

constexpr uint8_t MaxPrefixByte = 14;
constexpr uint8_t FirstDigramCode = 15;
constexpr uint8_t LastDigramCode = 224;
constexpr uint8_t FirstLiteralCode = 225;  // 'a' + 128
constexpr uint8_t LastLiteralCode = 250;   // 'z' + 128
constexpr uint8_t LengthMarker = 254;

constexpr char DigramFirst[] = "aeilnortsc";
constexpr char DigramSecond[] = "aeilnortscbdfghkmpuvy";
constexpr int DigramFirstCount = 10;
constexpr int DigramSecondCount = 21;

// Index entry of the section (length, first letter); letter 0..25.
constexpr int IndexEntry(int length, int letter) { return (length - 1) * 26 + letter; }

// Position of c in DigramFirst / DigramSecond, -1 when it is not there.
int DigramFirstPosition(char c);
int DigramSecondPosition(char c);

// Codes `letters` (count of them, lower-case a-z) greedily into `out`, which needs room for
// `count` bytes. Returns the number of bytes written.
int EncodeLetters(const char* letters, int count, uint8_t* out);
