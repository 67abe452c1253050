#include "results/export.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/user/dialogs.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"

uint16_t exportCancelled = 0;
int32_t exportedCount = 0;

namespace {

// Formats with a format taken from the string table (the table's entries are the program's own).
void FormatText(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

// Writes text to the sink with every line break as CR LF.
bool Emit(ExportSink& sink, const char* text) {
    while (*text) {
        const char* lf = std::strchr(text, '\n');
        size_t run = lf ? static_cast<size_t>(lf - text) : std::strlen(text);
        if (run && !sink.Write(text, run)) return false;
        if (!lf) break;
        if (!sink.Write("\r\n", 2)) return false;
        text = lf + 1;
    }
    return true;
}

bool EmitFormatted(ExportSink& sink, UINT id) {
    char text[512];
    FormatText(text, sizeof text, LoadText(id));
    return Emit(sink, text);
}

bool WriteReportHeader(ExportSink& sink, const ResultsHeader& h) {
    char text[512];
    if (!EmitFormatted(sink, IDS_EXPORT_RULE) || !EmitFormatted(sink, IDS_EXPORT_TITLE)) return false;
    FormatText(text, sizeof text, LoadText(IDS_EXPORT_FIELDS), h.findText, h.fromLetters,
               h.includeLetters, h.excludeLetters);
    if (!Emit(sink, text)) return false;
    if (h.useAllFromLetters != 0 && !EmitFormatted(sink, IDS_EXPORT_USE_ALL)) return false;
    if (h.suppressPermutations != 0 && !EmitFormatted(sink, IDS_EXPORT_SUPPRESS)) return false;
    if (h.useAllFromLetters == 0 && h.suppressPermutations == 0 && !Emit(sink, "\n"))
        return false;
    FormatText(text, sizeof text, LoadText(IDS_EXPORT_COUNTERS), static_cast<long>(h.wordsChecked),
               static_cast<long>(h.matchCount));
    return Emit(sink, text) && EmitFormatted(sink, IDS_EXPORT_RULE);
}

// Removes leading and trailing blanks in place (the blank only, not tabs).
char* TrimRecord(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    while (*text == ' ') ++text;
    return text;
}

enum class Outcome { Done, Cancelled, WriteFailed };

// The report, then one line per whole record, until the records end or the export is cancelled.
Outcome WriteReport(DosFile* source, const ResultsHeader& header, ExportSink& sink, HWND dialog,
                    ExportProgressHook hook) {
    if (!WriteReportHeader(sink, header)) return Outcome::WriteFailed;
    const size_t width = static_cast<size_t>(header.lineWidth);
    char record[RecordBufferSize];
    while (exportCancelled == 0) {
        if (DosRead(source, record, width) != width) {
            // The end of the records, or a read error: then the report would lack the records
            // after it, and the copy has failed.
            if (DosError(source) != 0) return Outcome::WriteFailed;
            break;
        }
        record[width] = '\0';
        ++exportedCount;
        if (!Emit(sink, TrimRecord(record)) || !Emit(sink, "\n")) return Outcome::WriteFailed;
        if (exportedCount % ExportYieldLines == 0 && hook != nullptr) hook(dialog);
    }
    return exportCancelled ? Outcome::Cancelled : Outcome::Done;
}

// Opens the current results file and reads its header; shows the message and answers null when
// the file cannot be opened or is not a results file.
DosFile* OpenSource(HWND owner, ResultsHeader* header) {
    DosFile* source = DosOpen(resultsFileName, "rb");
    if (source == nullptr) {
        ShowMessage(owner, IDS_CANNOT_OPEN_SOURCE, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return nullptr;
    }
    unsigned char bytes[ResultsHeaderSize];
    bool whole = DosRead(source, bytes, sizeof bytes) == sizeof bytes;
    if (whole) DecodeResultsHeader(bytes, header);
    if (!whole || !IsResultsHeader(*header)) {
        DosClose(source);
        ShowMessage(owner, IDS_NOT_RESULTS_FILE, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return nullptr;
    }
    return source;
}

class FileSink final : public ExportSink {
public:
    explicit FileSink(DosFile* file) : file_(file) {}
    bool Write(const char* bytes, size_t count) override {
        return DosWrite(file_, bytes, count) == count;
    }

private:
    DosFile* file_;
};

}  // namespace

void ExportPumpMessages(HWND dialog) {
    // The refresh is posted before the queue is emptied, so that it is handled in this same
    // turn and "Words Saved:" shows 300, 600, ... as those lines are written.
    PostMessage(dialog, WM_COMMAND, EXPORT_PROGRESS_COMMAND, 0);
    while (PumpWaitingMessage(dialog) == PumpedMessage) {
    }
}

int ExportResultsToSink(HWND owner, ExportSink& sink, ExportProgressHook hook) {
    ResultsHeader header{};
    DosFile* source = OpenSource(owner, &header);
    if (source == nullptr) return ExportFailed;
    Outcome outcome = WriteReport(source, header, sink, owner, hook);
    DosClose(source);
    if (outcome == Outcome::WriteFailed) {
        ShowMessage(owner, IDS_COPY_FAILED, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return ExportFailed;
    }
    return ExportDone;
}

int ExportResultsToFile(HWND dialog, const char* destination, ExportProgressHook hook) {
    ResultsHeader header{};
    DosFile* source = OpenSource(dialog, &header);
    if (source == nullptr) return ExportFailed;
    // Creating the export over its own source would destroy the results it reads. The report
    // is written beside the destination and takes its place only once complete and on the
    // disk; a destination that is a device, pipe or directory is refused.
    DosFile* target = DosSameFile(resultsFileName, destination) ? nullptr
                                                                : DosCreateReplacement(destination, "wb");
    if (target == nullptr) {
        ShowMessage(dialog, IDS_CANNOT_OPEN_DESTINATION, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        DosClose(source);
        return ExportFailed;
    }
    FileSink sink(target);
    Outcome outcome = WriteReport(source, header, sink, dialog, hook);
    DosClose(source);
    // A cancelled or failed export leaves nothing of itself, and the file it was to replace as
    // it was.
    if (outcome != Outcome::Done) {
        DosDiscardReplacement(target);
    } else if (DosCommitReplacement(target) != 0) {
        outcome = Outcome::WriteFailed;
    }
    if (outcome == Outcome::WriteFailed) {
        ShowMessage(dialog, IDS_COPY_FAILED, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return ExportFailed;
    }
    return ExportDone;
}
