// The ASCII export: turns the current results file into a plain text report that any editor
// reads. The report is a short account of the search (from the file's header and the string
// table's texts 112 to 117) followed by one match per line, its blanks trimmed. Line breaks are
// CR LF. This module writes the report; the Save as ASCII dialog drives it, and kestrum-cli
// writes it to a file or to standard output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Set by the dialog's Cancel; the export stops at its next record and deletes its file.
extern uint16_t exportCancelled;
// Lines written so far by the running export.
extern int32_t exportedCount;

// The export hands control to this every ExportYieldLines lines, with the dialog it was given:
// the dialog's pump takes waiting messages off the queue (so Cancel can be pressed) and posts
// EXPORT_PROGRESS_COMMAND to itself. Null for none.
using ExportProgressHook = void (*)(HWND dialog);
constexpr int ExportYieldLines = 300;
constexpr UINT EXPORT_PROGRESS_COMMAND = 300;

// The hook the Save as ASCII dialog gives the export: posts EXPORT_PROGRESS_COMMAND to the
// dialog, then takes every waiting message of the program off the queue and dispatches it,
// handing the dialog's keyboard messages to the dialog first (so that Cancel can be pressed).
// The refresh is thus seen at once: "Words Saved:" shows 300, 600, ..., and the final count,
// not a multiple of 300, is never shown. A quit message is put back for the main loop and ends
// the pumping.
void ExportPumpMessages(HWND dialog);

// Where the report's bytes go. Write answers false when the bytes could not be written.
class ExportSink {
public:
    virtual bool Write(const char* bytes, size_t count) = 0;

protected:
    ~ExportSink() = default;
};

// Outcomes of the export.
enum ExportCode : int {
    ExportFailed = 0,  // a file could not be opened, read or written (the message was shown)
    ExportDone = 1,    // the export ran, to its end or until it was cancelled
};

// Writes the report of the current results file (resultsFileName) to `destination`, created or
// truncated; `dialog` owns the messages and is passed to `hook`. Failures, each shown with the
// stop icon and answered with ExportFailed:
//   source cannot be opened            -> 80 "Unable to Open Source File ." / 17
//   source is not a results file       -> 18 / 17, before the destination is touched
//   destination cannot be created, or
//   is the source file itself          -> 81 "Unable to Open Destination File." / 17
//   the report could not be written    -> 82 "Copy Failed." / 17, the incomplete file removed
// When cancelled, the incomplete destination is removed and the answer is ExportDone. A partial
// record at the end of the source is not exported.
int ExportResultsToFile(HWND dialog, const char* destination, ExportProgressHook hook);

// The same report into `sink` (no file is created; cancelling only stops the writing).
int ExportResultsToSink(HWND owner, ExportSink& sink, ExportProgressHook hook);
