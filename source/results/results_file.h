// The current results file: the matches of one search, kept on disk and never in memory.
// This module owns the name and stream of the current results file (a search's temporary file,
// "%0X.tmp" of the instance handle, or a viewed saved file), appending records, finishing the
// header, and the stops of a search whose file takes no more records. The byte layout and the
// width rule are results_format.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/search_state.h"
#include "platform/types.h"
#include "results/results_format.h"

struct DosFile;

constexpr int ResultsFileNameSize = 128;
// Stream buffer of the results file while a search writes it.
constexpr int ResultsStreamBufferSize = 5120;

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

// Starts the results of a search: stores ComputeLineWidth(searchRequest.findPattern) as the
// current width, resets the name to the temporary name, creates the file (truncating an old
// one) with a 5120-byte buffer, writes a provisional header (lineWidth and signature; the rest
// zeros) and sets wordsChecked and matchCount to 0. Returns 1, or 0 when the file could not be
// created or written (no stream is left open then).
int CreateResultsFile();

// What takes the records of a search that goes to no file: `bytes` bytes of whole lines, each a
// record as it would be listed (without the blanks that pad it, or any it ends with) and a line
// feed.
using RecordLineReader = void (*)(const char* lines, size_t bytes);
// Starts a search whose records go to no file (none will be saved or read back): the width, the
// counters and the stop state are set as CreateResultsFile sets them. Records are then taken as
// a file would take them (refused when longer than the width, the count limit reached at the
// same record) and, when `reader` is given, handed to it as lines in blocks of up to 64 KB in
// the order they came; CloseResultsFile and FinishResultsFile hand on what is gathered, and
// FinishResultsFile answers 1. No free-space floor applies (nothing is written here). Creating or
// resuming a file ends the counting.
void StartResultsCount(RecordLineReader reader = nullptr);
// True while a search's records are being taken: its file is open for them, or they are counted.
bool ResultsTakingRecords();

// Appends one record: `text` left-aligned and padded with blanks to resultsLineWidth. Records
// of the stream CreateResultsFile or ResumeResultsFile opened are gathered in a 64 KB block and
// written a block at a time, each block only when it leaves the free-space floor free on the
// file's file system; CloseResultsFile (and so FinishResultsFile) writes the rest.
// Returns 1 when taken; 0 when there is no open stream, the search's file takes no more
// records (ResultsStopReason), or the text is longer than the width (nothing is written then,
// so the fixed layout is never broken). The record that reaches the count limit is taken and
// closes the file to more.
int AppendResultRecord(const char* text);
// The same for the `length` characters at `text` (a caller that knows the length).
int AppendResultRecord(const char* text, size_t length);
// AppendResultRecord(text, length) as a search's sink answers it: 0 not taken, 1 taken, 2 taken
// and the file takes no more after it (ResultsStopReason is set).
int TakeSearchRecord(const char* text, size_t length);
// A run of records as TakeSearchRecord takes them one after another, up to the first not taken
// or taken last: `count` texts of `length` characters, the first at `first` and each `stride`
// bytes (all readable, `stride` >= `length`) after the one before. Answers how many were taken;
// `last` is what TakeSearchRecord answered for the last one tried (1 when all were taken).
int TakeSearchRecords(const char* first, size_t stride, size_t length, int count, int& last);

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

// For the Delete command (DeleteResultsFile, results_window.h): closes the stream and deletes
// the current file. True when the file is gone; false when it stays (no stream is open then).
bool RemoveResultsFile();
// Opens the current file again for reading, as resultsFile. True when it could be opened.
bool ReopenResultsFile();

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
