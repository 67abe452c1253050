// The results file: the matches of one search, kept on disk and never in memory.
//
// A results file is a 127-byte header followed by fixed-width records, one per match, with no
// separator between them. Record k (from 0) starts at 127 + k x lineWidth. The temporary file
// of a search ("%0X.tmp", the instance handle in hexadecimal) and a saved file ("*.kst") have
// the same layout. This module owns the layout, the name and stream of the current results
// file, the record-width rule, appending records and finishing the header.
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
#include <string>

#include "engine/search_state.h"
#include "platform/types.h"

struct DosFile;

constexpr uint32_t ResultsSignature = 170260;
constexpr int ResultsHeaderSize = 127;
constexpr int ResultsFileNameSize = 128;
// Stream buffer of the results file while a search writes it.
constexpr int ResultsStreamBufferSize = 5120;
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

// The current results file (one per running program).
extern char resultsFileName[ResultsFileNameSize];  // the temporary name, or a viewed file's path
extern DosFile* resultsFile;                       // its one open stream, or null
extern int16_t resultsLineWidth;                   // the record width of the current search

// Sets the current file name and returns the name buffer:
//   null         -> changes nothing;
//   ""           -> this instance's temporary name ("%0X.tmp" of appInstance);
//   other text   -> that text, the rest of the buffer zero-filled.
// A text of 128 characters or more does not fit with its terminator: it is refused, the buffer
// keeps the name it had (cutting it would name another file), and the answer is null.
char* SetResultsFileName(const char* name);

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

// Starts the results of a search: stores ComputeLineWidth(searchRequest.findPattern) as the
// current width, resets the name to the temporary name, creates the file (truncating an old
// one) with a 5120-byte buffer, writes a provisional header (lineWidth and signature; the rest
// zeros) and sets wordsChecked and matchCount to 0. Returns 1, or 0 when the file could not be
// created or written (no stream is left open then).
int CreateResultsFile();

// Appends one record: `text` left-aligned and padded with blanks to resultsLineWidth. Records
// of the stream CreateResultsFile or ResumeResultsFile opened are gathered in a 64 KB block and
// written a block at a time, each block only when it leaves the free-space floor free on the
// file's file system; CloseResultsFile (and so FinishResultsFile) writes the rest.
// Returns 1 when taken; 0 when there is no open stream, the search's file takes no more
// records (ResultsStopReason), or the text is longer than the width (nothing is written then,
// so the fixed layout is never broken). The record that reaches the count limit is taken and
// closes the file to more.
int AppendResultRecord(const char* text);

// Rewrites the header of the current file with the final values (the current width, the
// signature, matchCount, wordsChecked and the six request fields). If the stream was open it
// is closed first and reopened for reading afterwards. After a stop (ResultsStopReason) the
// file is first cut to the whole records it holds, and matchCount and the header count those.
// Returns 1; or shows message 34 (caption 32, stop icon) owned by `owner` and returns 0 when the
// file could not be rewritten or reopened, or when records were lost without a stop to say so.
int FinishResultsFile(HWND owner);

// Reopens the search's temporary file for appending after a pause: resets the name to the
// temporary name and opens it "r+b" with the 5120-byte buffer, at its end. Returns 1, or 0 when
// it could not be opened.
int ResumeResultsFile();

// Writes the records still gathered, closes resultsFile if it is open and sets it to null.
// Returns 0, or nonzero when buffered records could not be written.
int CloseResultsFile();

// The Delete command of the results window: closes the stream and deletes the current file.
// On success posts the Exit command (WM_COMMAND, IDCANCEL) to `resultsWindow` and returns 1.
// On failure shows message 49 (caption 48), reopens the file for reading so the list goes on
// working (message 34, caption 48, if that fails too) and returns 0.
int DeleteResultsFile(HWND resultsWindow);

// Why the file of the search in progress takes no more records. The first block of records
// that cannot be written ends the search there: the records already in the file stay, the
// block's are not counted (matchCount goes back to the records in the file), and the finish
// counts exactly the whole records the file holds.
enum ResultsStopCode : int {
    ResultsStopNone = 0,
    ResultsStopWriteFailed = 1,  // a block of records, or the stream's last bytes, would not write
    ResultsStopDiskFloor = 2,    // the next block would leave less than the free-space floor
    ResultsStopCountLimit = 3,   // the records fill the header's signed 32-bit count
};
// ResultsStopNone, or why the search's file was closed to more records since it was created
// or resumed. The driver ends the search when it sees anything else.
int ResultsStopReason();
// Shows the message of ResultsStopReason (nothing for ResultsStopNone), owned by `owner`: what
// happened and how many matches were kept.
void ResultsStopMessage(HWND owner);

// The free space every block write must leave on the results file's file system: the setting
// (SetResultsFreeSpaceFloor) or else the smaller of 5% of the file system and 2 GiB; never less
// than the bytes about to be written.
unsigned long long FreeSpaceFloor(unsigned long long totalBytes, unsigned long long writeBytes);
// The floor in bytes from the settings file, or -1 for the default.
void SetResultsFreeSpaceFloor(long long bytes);
// Before a copy of the current results file to `destination`: true when the destination's file
// system can take it and keep the floor free (or when that cannot be known: the copy then says
// what fails); else shows message 83 (caption 32, stop icon) owned by `owner` and answers false.
bool RoomToCopyResults(HWND owner, const char* destination);
// "1.5 MB": a size as the messages show it.
std::string SpaceText(unsigned long long bytes);
// The most records a search file takes: INT32_MAX (what the header counts), or less for tests
// (0 or a value out of range restores INT32_MAX).
void SetResultsCountLimit(int64_t limit);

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
