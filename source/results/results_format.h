// The results file format: a 127-byte header followed by fixed-width records, one per match,
// with no separator between them. Record k (from 0) starts at 127 + k x lineWidth. The
// temporary file of a search and a saved file ("*.kst") have the same layout. This module owns
// the layout, the header's encoding and decoding and the record-width rule; it reads a file's
// header but shows no message and keeps no state (the current results file is results_file.h).
//
// Header layout (little-endian, packed):
//   offset size field
//      0    2  lineWidth             signed 16-bit, width of every record in bytes
//      2    4  signature             unsigned 32-bit, always ResultsSignature (170260)
//      6    4  matchCount            signed 32-bit
//     10    4  wordsChecked          signed 32-bit
//     14   36  findText              zero-terminated
//     50   41  fromLetters           zero-terminated
//     91   16  includeLetters        zero-terminated
//    107   16  excludeLetters        zero-terminated
//    123    2  useAllFromLetters     16-bit flag
//    125    2  suppressPermutations  16-bit flag
//    127  n*w  records: match text padded with blanks to lineWidth, no terminator
#pragma once

#include <cstdint>

#include "engine/search_state.h"

constexpr uint32_t ResultsSignature = 170260;
constexpr int ResultsHeaderSize = 127;
// The widest record the width rule itself gives (35 + 4).
constexpr int RuleMaxLineWidth = 39;
// The widest record this program ever writes or accepts: 40 FROM letters spread over at most
// 15 words, each followed by a blank (see ComputeLineWidth).
constexpr int MaxLineWidth = 55;
// A buffer that holds one record and a terminator.
constexpr int RecordBufferSize = MaxLineWidth + 1;

// The header in memory. Texts are always zero-terminated here, whatever the file held.
struct ResultsHeader {
    int16_t lineWidth;
    uint32_t signature;
    int32_t matchCount;
    int32_t wordsChecked;
    char findText[FindTextSize];
    char fromLetters[FromLettersSize];
    char includeLetters[IncludeLettersSize];
    char excludeLetters[ExcludeLettersSize];
    uint16_t useAllFromLetters;
    uint16_t suppressPermutations;
};

// The 127 bytes of a header; bytes after a text's terminator are written as zeros.
void EncodeResultsHeader(const ResultsHeader& header, unsigned char out[ResultsHeaderSize]);
// A header from its 127 bytes. Each text is cut at its field's last byte if the file held no
// terminator, so the texts of a damaged file never run past their fields.
void DecodeResultsHeader(const unsigned char in[ResultsHeaderSize], ResultsHeader* header);
// True when the header is that of a results file this program can read: the signature is
// ResultsSignature and the record width is 1 to MaxLineWidth.
bool IsResultsHeader(const ResultsHeader& header);

// 4 for a multi-word search, 2 otherwise (of searchRequest.multiWord, or of the flag given).
int WidthAllowance();
int WidthAllowance(int multiWord);

// The record width for a search of `findPattern` with searchRequest's fromLetters and multiWord.
int16_t ComputeLineWidth(const char* findPattern);
// The same rule with its inputs given: P = findPattern, F = fromLength, A = WidthAllowance.
//   multi-word: "!" in P -> min(2F, 35) + A; else "*" in P -> min(F + S + 4, 35) + A with S the
//               blanks of P; else length(P) + A;
//   one word:   "*" in P -> MaxWordLength + A; else length(P) + A.
// The rule's widths are kept whenever every possible match fits them. Where a multi-word match
// can be longer (many FROM letters spread over many free words: "!" with more than 24 FROM
// letters, or three or more "*" words sharing nearly 40 letters), the width is raised to the
// longest possible match text: a match has at most 15 words (the driver's depth), at most the
// FROM letters and at most 15 letters a word, and one blank after each word. So a record never
// has to be cut and no match is dropped for its length; such files have records of up to
// MaxLineWidth bytes, and every reader of results files accepts that width.
int16_t LineWidthFor(const char* findPattern, int fromLength, int multiWord);

// Outcomes of ReadResultsHeader.
enum ResultsReadCode : int {
    ResultsReadOk = 0,
    ResultsReadNoFile = 1,      // the file could not be opened
    ResultsReadNotResults = 2,  // shorter than a header, wrong signature, or unusable width
};

// What a results file holds, learnt from its header and its size.
struct ResultsFileInfo {
    ResultsHeader header;
    int32_t recordCount;   // whole records after the header
    int32_t partialBytes;  // bytes of an incomplete last record (0 in a finished file)
};

// Reads the header of the file `path` and counts its records. Returns a ResultsReadCode;
// `info` is filled only on ResultsReadOk.
int ReadResultsHeader(const char* path, ResultsFileInfo* info);
