#include "results/results_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"

char resultsFileName[ResultsFileNameSize];
DosFile* resultsFile = nullptr;
int16_t resultsLineWidth = 0;

namespace {

// The default free-space floor is 5% of the file system, but never more than this.
constexpr unsigned long long DefaultFreeSpaceCap = 2ull << 30;

// Set when a record could not be written since the file was created or resumed.
bool recordWriteFailed = false;

// Why the current search's file takes no more records (ResultsStopCode), and what it knows of
// its records: those taken since the file was created (the file's own and the block's), and
// those a block write has put into the file.
int stopReason = ResultsStopNone;
int64_t recordsTaken = 0;
int64_t recordsInFile = 0;
int64_t countLimit = INT32_MAX;
long long floorSetting = -1;  // bytes, or -1 for the default
unsigned long long lastFloor = 0;  // the floor the last block was held to

// Records are gathered here and written to the stream a block at a time: one write call (and
// one fault check and stream lock) per block instead of per record. The block belongs to the
// stream CreateResultsFile or ResumeResultsFile opened (blockFile); CloseResultsFile writes
// what it holds before closing, so every pause, stop, finish and close sees all the records.
// Unused bytes are kept blank, so a record is its text copied in and the blanks already there.
constexpr size_t RecordBlockSize = 64 * 1024;
char recordBlock[RecordBlockSize];
size_t recordBlockUsed = 0;
DosFile* blockFile = nullptr;

// Set while a search's records go to no file (StartResultsCount): they are counted, and when
// there is a lineReader, gathered in the block as lines (each record without the blanks after
// it, then a line feed) and handed to it a block at a time. (A file's block is blanked again
// when its file is created or resumed.)
bool countingOnly = false;
RecordLineReader lineReader = nullptr;

void HandRecordLines() {
    if (recordBlockUsed == 0) return;
    lineReader(recordBlock, recordBlockUsed);
    recordBlockUsed = 0;
}

void BlankRecordBlock() {
    std::memset(recordBlock, ' ', sizeof recordBlock);
    recordBlockUsed = 0;
}

// Ends the taking of records for `reason` (the first reason stays). The records gathered in the
// block are not in the file, so matchCount goes back to those that are.
void StopTaking(int reason) {
    if (stopReason == ResultsStopNone || stopReason == ResultsStopCountLimit) stopReason = reason;
    recordWriteFailed = true;
    recordsTaken = recordsInFile;
    if (matchCount > recordsInFile) matchCount = static_cast<int32_t>(recordsInFile);
}

// Writes the gathered records to blockFile. False (and the stop remembered) when the block
// would leave less than the free-space floor on its file system, or when the write failed; the
// block is empty afterwards either way.
bool WriteRecordBlock() {
    const size_t used = recordBlockUsed;
    const bool failedBefore = stopReason == ResultsStopWriteFailed || stopReason == ResultsStopDiskFloor;
    if (used == 0) return !failedBefore;
    bool ok = !failedBefore;
    if (ok) {
        unsigned long long total = 0, free = 0;
        if (DosFileSystemSpace(blockFile, &total, &free)) {
            lastFloor = FreeSpaceFloor(total, used);
            if (free < used || free - used < lastFloor) {
                StopTaking(ResultsStopDiskFloor);
                ok = false;
            }
        }
    }
    if (ok && DosWrite(blockFile, recordBlock, used) != used) {
        StopTaking(ResultsStopWriteFailed);
        ok = false;
    }
    if (ok) recordsInFile += static_cast<int64_t>(used / static_cast<size_t>(resultsLineWidth));
    std::memset(recordBlock, ' ', used);
    recordBlockUsed = 0;
    return ok;
}

// Makes `file` the stream the block gathers records for, the block empty and blank.
void StartRecordBlock(DosFile* file) {
    BlankRecordBlock();
    blockFile = file;
}

}  // namespace

char* SetResultsFileName(const char* name) {
    if (name == nullptr) return resultsFileName;
    if (name[0] == '\0') {
        std::memset(resultsFileName, 0, sizeof resultsFileName);
        std::snprintf(resultsFileName, sizeof resultsFileName, "%0X.tmp",
                      static_cast<unsigned>(appInstance));
        return resultsFileName;
    }
    size_t n = strnlen(name, ResultsFileNameSize);
    if (n >= ResultsFileNameSize) return nullptr;
    std::memset(resultsFileName, 0, sizeof resultsFileName);
    std::memcpy(resultsFileName, name, n);
    return resultsFileName;
}

namespace {

// The header of the current search with its final values.
void FinalHeaderBytes(unsigned char bytes[ResultsHeaderSize]) {
    ResultsHeader header{};
    // The width the records were written with; ComputeLineWidth of the same request gives the
    // same value, and stands in when no file was created in this run.
    header.lineWidth = resultsLineWidth > 0 ? resultsLineWidth : ComputeLineWidth(searchRequest.findPattern);
    header.signature = ResultsSignature;
    header.matchCount = matchCount;
    // The header keeps a signed 32-bit count: a longer search is recorded as the largest
    // count the field holds rather than as a wrapped, negative one.
    header.wordsChecked = wordsChecked > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wordsChecked);
    std::memcpy(header.findText, searchRequest.findText, FindTextSize);
    std::memcpy(header.fromLetters, searchRequest.fromLetters, FromLettersSize);
    std::memcpy(header.includeLetters, searchRequest.includeLetters, IncludeLettersSize);
    std::memcpy(header.excludeLetters, searchRequest.excludeLetters, ExcludeLettersSize);
    header.findText[FindTextSize - 1] = '\0';
    header.fromLetters[FromLettersSize - 1] = '\0';
    header.includeLetters[IncludeLettersSize - 1] = '\0';
    header.excludeLetters[ExcludeLettersSize - 1] = '\0';
    header.useAllFromLetters = searchRequest.useAllFromLetters ? 1 : 0;
    header.suppressPermutations = searchRequest.suppressPermutations ? 1 : 0;
    EncodeResultsHeader(header, bytes);
}

// After a stop: cuts the file open in `file` to the whole records that reached it (a record
// cut short is cut off, and none beyond matchCount is kept), and makes matchCount that number.
bool CutToWholeRecords(DosFile* file) {
    const int width = resultsLineWidth > 0 ? resultsLineWidth : ComputeLineWidth(searchRequest.findPattern);
    if (DosFlush(file) != 0 || DosSeek(file, 0, SEEK_END) != 0) return false;
    const long size = DosTell(file);
    if (size < ResultsHeaderSize) return false;
    const long whole = (size - ResultsHeaderSize) / width;
    const long kept = whole < matchCount ? whole : static_cast<long>(matchCount);
    if (DosTruncate(file, ResultsHeaderSize + kept * width) != 0) return false;
    matchCount = static_cast<int32_t>(kept);
    recordsInFile = recordsTaken = kept;
    return true;
}

// Writes the final header through `file` (open for writing).
bool WriteFinalHeader(DosFile* file) {
    unsigned char bytes[ResultsHeaderSize];
    FinalHeaderBytes(bytes);
    return DosSeek(file, 0, SEEK_SET) == 0 && DosWrite(file, bytes, sizeof bytes) == sizeof bytes &&
           DosFlush(file) == 0;
}

// The counts a header written at the close holds, while no record was taken since.
struct HeaderAtClose {
    bool written = false;
    int32_t matches = 0;
    int64_t checked = 0;
};
HeaderAtClose headerAtClose;

}  // namespace

int CloseResultsFile() {
    int rc = 0;
    if (countingOnly && lineReader != nullptr) HandRecordLines();
    if (resultsFile != nullptr) {
        const bool search = resultsFile == blockFile;
        if (search && !WriteRecordBlock()) rc = -1;
        if (search) {
            // The search's own stream finishes the header it began while it can still write:
            // a file made read-only, or a disk that is full, keeps true counts. (A file without
            // records keeps its provisional header; nothing ever reads one.)
            bool counted = stopReason == ResultsStopNone || CutToWholeRecords(resultsFile);
            headerAtClose = {};
            if (counted && (matchCount != 0 || stopReason != ResultsStopNone) && WriteFinalHeader(resultsFile))
                headerAtClose = {true, matchCount, wordsChecked};
        }
        if (DosClose(resultsFile) != 0) {
            rc = -1;
            headerAtClose = {};
            // What the stream still held did not reach the file: the finish counts what did.
            if (search) StopTaking(ResultsStopWriteFailed);
        }
        resultsFile = nullptr;
    }
    blockFile = nullptr;
    return rc;
}

int CreateResultsFile() {
    CloseResultsFile();
    countingOnly = false;
    resultsLineWidth = ComputeLineWidth(searchRequest.findPattern);
    SetResultsFileName("");
    recordWriteFailed = false;
    stopReason = ResultsStopNone;
    recordsTaken = 0;
    recordsInFile = 0;
    DosFile* file = DosOpen(resultsFileName, "wb", ResultsStreamBufferSize);
    if (file == nullptr) return 0;

    ResultsHeader provisional{};
    provisional.lineWidth = resultsLineWidth;
    provisional.signature = ResultsSignature;
    unsigned char bytes[ResultsHeaderSize];
    EncodeResultsHeader(provisional, bytes);
    if (DosWrite(file, bytes, sizeof bytes) != sizeof bytes) {
        DosClose(file);
        return 0;
    }
    resultsFile = file;
    StartRecordBlock(file);
    wordsChecked = 0;
    matchCount = 0;
    return 1;
}

int AppendResultRecord(const char* text) {
    return AppendResultRecord(text, strnlen(text, static_cast<size_t>(MaxLineWidth) + 1));
}

namespace {

// Copies `length` bytes (at most MaxLineWidth) of `from` to `to` without a library call: a
// record is short, and a copy of a few bytes costs more in the call than in the copying. Reads
// and writes only the `length` bytes.
inline void CopyRecordText(char* to, const char* from, size_t length) {
    if (length >= 8) {
        for (size_t at = 0; at + 8 < length; at += 8) std::memcpy(to + at, from + at, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    } else {
        for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

}  // namespace

void StartResultsCount(RecordLineReader reader) {
    CloseResultsFile();
    lineReader = reader;
    recordBlockUsed = 0;
    resultsLineWidth = ComputeLineWidth(searchRequest.findPattern);
    recordWriteFailed = false;
    stopReason = ResultsStopNone;
    recordsTaken = 0;
    recordsInFile = 0;
    countingOnly = true;
    wordsChecked = 0;
    matchCount = 0;
}

bool ResultsTakingRecords() { return countingOnly || (resultsFile != nullptr && resultsFile == blockFile); }

int TakeSearchRecord(const char* text, size_t length) {
    if (AppendResultRecord(text, length) != 1) return 0;
    return stopReason != ResultsStopNone ? 2 : 1;
}

int TakeSearchRecords(const char* first, size_t stride, size_t length, int count, int& last) {
    last = 1;
    const int width = resultsLineWidth;
    if (!countingOnly || resultsFile != nullptr || width < 1 || width > MaxLineWidth ||
        length > static_cast<size_t>(width) || stopReason != ResultsStopNone) {
        // A file's records (and a run refused): one at a time.
        int taken = 0;
        while (taken < count) {
            last = TakeSearchRecord(first + static_cast<size_t>(taken) * stride, length);
            if (last == 0) break;
            ++taken;
            if (last == 2) break;
        }
        return taken;
    }
    if (count <= 0) return 0;
    // Counted: as many as the count limit lets through, the one that reaches it the last.
    const int64_t room = countLimit - recordsTaken;
    const int taken = room >= count ? count : room > 1 ? static_cast<int>(room) : 1;
    if (lineReader != nullptr) {
        // A short text is copied as the 16 bytes it starts (the line feed then put over the
        // byte after its letters), so the block keeps room for 16 more bytes than the line.
        // Most texts end in one blank after a letter, and are short enough to be copied so:
        // those take the first branch.
        const bool whole = stride >= 16;
        const size_t common = length - 1;
        const bool commonWhole = whole && length >= 2 && common < 16;
        size_t used = recordBlockUsed;
        for (int i = 0; i < taken; ++i) {
            const char* text = first + static_cast<size_t>(i) * stride;
            if (commonWhole && text[common] == ' ' && text[common - 1] != ' ' &&
                used + common + 17 <= RecordBlockSize) {
                std::memcpy(recordBlock + used, text, 16);
                recordBlock[used + common] = '\n';
                used += length;
                continue;
            }
            size_t n = length;
            while (n > 0 && text[n - 1] == ' ') --n;
            if (used + n + 17 > RecordBlockSize) {
                recordBlockUsed = used;
                HandRecordLines();
                used = 0;
            }
            char* out = recordBlock + used;
            if (whole && n < 16) {
                std::memcpy(out, text, 16);
            } else {
                CopyRecordText(out, text, n);
            }
            out[n] = '\n';
            used += n + 1;
        }
        recordBlockUsed = used;
    }
    recordsTaken += taken;
    if (recordsTaken >= countLimit) stopReason = ResultsStopCountLimit;
    last = stopReason != ResultsStopNone ? 2 : 1;
    return taken;
}

int AppendResultRecord(const char* text, size_t length) {
    const int width = resultsLineWidth;
    if (countingOnly && resultsFile == nullptr) {
        // Taken as the file would take it, the count limit included, but kept nowhere.
        if (width < 1 || width > MaxLineWidth || length > static_cast<size_t>(width)) return 0;
        if (stopReason != ResultsStopNone) return 0;
        if (lineReader != nullptr) {
            size_t n = length;
            while (n > 0 && text[n - 1] == ' ') --n;
            if (recordBlockUsed + n + 1 > RecordBlockSize) HandRecordLines();
            CopyRecordText(recordBlock + recordBlockUsed, text, n);
            recordBlock[recordBlockUsed + n] = '\n';
            recordBlockUsed += n + 1;
        }
        if (++recordsTaken >= countLimit) stopReason = ResultsStopCountLimit;
        return 1;
    }
    if (resultsFile == nullptr || width < 1 || width > MaxLineWidth) return 0;
    if (length > static_cast<size_t>(width)) return 0;
    if (resultsFile == blockFile) {
        if (stopReason != ResultsStopNone) return 0;
        if (recordBlockUsed + static_cast<size_t>(width) > RecordBlockSize && !WriteRecordBlock())
            return 0;
        CopyRecordText(recordBlock + recordBlockUsed, text, length);
        recordBlockUsed += static_cast<size_t>(width);
        // The record that fills the header's count ends the search (it is kept).
        if (++recordsTaken >= countLimit) stopReason = ResultsStopCountLimit;
        return 1;
    }
    // A stream this module did not open for a search: written as it comes.
    char record[RecordBufferSize];
    std::memset(record, ' ', static_cast<size_t>(width));
    std::memcpy(record, text, length);
    if (DosWrite(resultsFile, record, static_cast<size_t>(width)) != static_cast<size_t>(width)) {
        recordWriteFailed = true;
        return 0;
    }
    return 1;
}

int FinishResultsFile(HWND owner) {
    // Records that went to no file have none to finish: every one taken is counted (and handed
    // on), and none can be lost.
    if (countingOnly && resultsFile == nullptr) {
        CloseResultsFile();
        return 1;
    }
    const bool wasOpen = resultsFile != nullptr;
    CloseResultsFile();

    bool ok = false;
    bool counted = stopReason == ResultsStopNone;
    if (DosFile* file = DosOpen(resultsFileName, "r+b")) {
        if (!counted) counted = CutToWholeRecords(file);
        unsigned char bytes[ResultsHeaderSize];
        FinalHeaderBytes(bytes);
        ok = DosSeek(file, 0, SEEK_SET) == 0 && DosWrite(file, bytes, sizeof bytes) == sizeof bytes;
        if (DosClose(file) != 0) ok = false;
    } else if (headerAtClose.written && headerAtClose.matches == matchCount && headerAtClose.checked == wordsChecked) {
        // The file can no longer be written (made read-only while the search ran), but its
        // stream wrote this very header when it closed.
        ok = true;
        counted = true;
    }
    if (ok && wasOpen) {
        resultsFile = DosOpen(resultsFileName, "rb");
        ok = resultsFile != nullptr;
    }
    // Records lost without a stop that counted them again: the file and its count disagree.
    if (ok && (!counted || (recordWriteFailed && stopReason == ResultsStopNone))) ok = false;
    if (!ok) {
        ShowMessage(owner, IDS_UNABLE_TO_RELOAD, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    return 1;
}

int ResumeResultsFile() {
    CloseResultsFile();
    countingOnly = false;
    SetResultsFileName("");
    recordWriteFailed = false;
    stopReason = ResultsStopNone;
    DosFile* file = DosOpen(resultsFileName, "r+b", ResultsStreamBufferSize);
    if (file == nullptr) return 0;
    if (DosSeek(file, 0, SEEK_END) != 0) {
        DosClose(file);
        return 0;
    }
    const long size = DosTell(file);
    const long body = size > ResultsHeaderSize && resultsLineWidth > 0 ? size - ResultsHeaderSize : 0;
    recordsInFile = recordsTaken = resultsLineWidth > 0 ? body / resultsLineWidth : 0;
    resultsFile = file;
    StartRecordBlock(file);
    return 1;
}

bool RemoveResultsFile() {
    CloseResultsFile();
    return DosRemove(resultsFileName) == 0;
}

bool ReopenResultsFile() {
    resultsFile = DosOpen(resultsFileName, "rb");
    return resultsFile != nullptr;
}

int ResultsStopReason() { return stopReason; }

void SetResultsCountLimit(int64_t limit) { countLimit = limit > 0 && limit < INT32_MAX ? limit : INT32_MAX; }

void SetResultsFreeSpaceFloor(long long bytes) { floorSetting = bytes >= 0 ? bytes : -1; }

unsigned long long FreeSpaceFloor(unsigned long long totalBytes, unsigned long long writeBytes) {
    unsigned long long floor;
    if (floorSetting >= 0) {
        floor = static_cast<unsigned long long>(floorSetting);
    } else {
        floor = std::min(totalBytes / 20, DefaultFreeSpaceCap);
    }
    return std::max(floor, writeBytes);
}

std::string SpaceText(unsigned long long bytes) {
    char text[32];
    constexpr double KB = 1024.0, MB = KB * 1024.0, GB = MB * 1024.0;
    const double b = static_cast<double>(bytes);
    if (b >= GB)
        std::snprintf(text, sizeof text, "%.1f GB", b / GB);
    else if (b >= MB)
        std::snprintf(text, sizeof text, "%.1f MB", b / MB);
    else
        std::snprintf(text, sizeof text, "%.0f KB", std::ceil(b / KB));
    return text;
}

bool RoomToCopyResults(HWND owner, const char* destination) {
    const long long size = DosFileSize(resultsFileName);
    unsigned long long total = 0, free = 0;
    if (size < 0 || !DosPathSpace(destination, &total, &free)) return true;
    const unsigned long long bytes = static_cast<unsigned long long>(size);
    const unsigned long long floor = FreeSpaceFloor(total, 0);
    if (free >= bytes && free - bytes >= floor) return true;
    char text[512];
    std::snprintf(text, sizeof text, LoadText(IDS_NO_ROOM_TO_COPY), SpaceText(bytes).c_str(), SpaceText(floor).c_str());
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", LoadText(IDS_SAVE_ERROR_CAPTION));
    MessageBox(owner, text, caption, MB_ICONSTOP);
    return false;
}

void ResultsStopMessage(HWND owner) {
    char text[512];
    const long kept = static_cast<long>(matchCount);
    switch (stopReason) {
        case ResultsStopWriteFailed:
            std::snprintf(text, sizeof text, LoadText(IDS_RESULTS_NOT_WRITTEN), kept);
            break;
        case ResultsStopDiskFloor:
            std::snprintf(text, sizeof text, LoadText(IDS_RESULTS_FLOOR), SpaceText(lastFloor).c_str(), kept);
            break;
        case ResultsStopCountLimit:
            std::snprintf(text, sizeof text, LoadText(IDS_RESULTS_COUNT_LIMIT), kept);
            break;
        default:
            return;
    }
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", LoadText(IDS_SEARCH_STOPPED_CAPTION));
    MessageBox(owner, text, caption, MB_ICONSTOP);
}
