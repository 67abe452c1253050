#include "results/results_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"

char resultsFileName[ResultsFileNameSize];
DosFile* resultsFile = nullptr;
int16_t resultsLineWidth = 0;

namespace {

// Message texts and captions of the string table used here.
constexpr UINT TextUnableToReload = 34;
constexpr UINT CaptionSaveError = 32;
constexpr UINT TextUnableToDelete = 49;
constexpr UINT CaptionDeleteError = 48;
constexpr UINT StopIcon = 0x10;
constexpr UINT CaptionSearchStopped = 40;
constexpr UINT TextResultsNotWritten = 41;   // "... %ld ..."
constexpr UINT TextResultsFloor = 42;        // "... %s ... %ld ..."
constexpr UINT TextResultsCountLimit = 43;   // "... %ld ..."
constexpr UINT TextNoRoomToCopy = 83;        // "... %s ... %s ..."

// The default free-space floor is 5% of the file system, but never more than this.
constexpr unsigned long long DefaultFreeSpaceCap = 2ull << 30;

// Field offsets of the header.
constexpr int OffLineWidth = 0;
constexpr int OffSignature = 2;
constexpr int OffMatchCount = 6;
constexpr int OffWordsChecked = 10;
constexpr int OffFindText = 14;
constexpr int OffFromLetters = 50;
constexpr int OffIncludeLetters = 91;
constexpr int OffExcludeLetters = 107;
constexpr int OffUseAll = 123;
constexpr int OffSuppress = 125;

// The driver never goes deeper than this many words (one open reader per word level).
constexpr int MaxMatchWords = 15;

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

void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// Copies a zero-terminated text into a field of `size` bytes, zero-filling the rest; a text
// too long for the field keeps its first size - 1 characters (the in-memory texts never are).
void PutText(unsigned char* p, const char* text, size_t size) {
    std::memset(p, 0, size);
    size_t n = strnlen(text, size - 1);
    std::memcpy(p, text, n);
}
void GetText(char* out, const unsigned char* p, size_t size) {
    std::memcpy(out, p, size);
    out[size - 1] = '\0';
}

}  // namespace

void EncodeResultsHeader(const ResultsHeader& h, unsigned char out[ResultsHeaderSize]) {
    Put16(out + OffLineWidth, static_cast<uint16_t>(h.lineWidth));
    Put32(out + OffSignature, h.signature);
    Put32(out + OffMatchCount, static_cast<uint32_t>(h.matchCount));
    Put32(out + OffWordsChecked, static_cast<uint32_t>(h.wordsChecked));
    PutText(out + OffFindText, h.findText, FindTextSize);
    PutText(out + OffFromLetters, h.fromLetters, FromLettersSize);
    PutText(out + OffIncludeLetters, h.includeLetters, IncludeLettersSize);
    PutText(out + OffExcludeLetters, h.excludeLetters, ExcludeLettersSize);
    Put16(out + OffUseAll, h.useAllFromLetters);
    Put16(out + OffSuppress, h.suppressPermutations);
}

void DecodeResultsHeader(const unsigned char in[ResultsHeaderSize], ResultsHeader* h) {
    h->lineWidth = static_cast<int16_t>(Get16(in + OffLineWidth));
    h->signature = Get32(in + OffSignature);
    h->matchCount = static_cast<int32_t>(Get32(in + OffMatchCount));
    h->wordsChecked = static_cast<int32_t>(Get32(in + OffWordsChecked));
    GetText(h->findText, in + OffFindText, FindTextSize);
    GetText(h->fromLetters, in + OffFromLetters, FromLettersSize);
    GetText(h->includeLetters, in + OffIncludeLetters, IncludeLettersSize);
    GetText(h->excludeLetters, in + OffExcludeLetters, ExcludeLettersSize);
    h->useAllFromLetters = Get16(in + OffUseAll);
    h->suppressPermutations = Get16(in + OffSuppress);
}

bool IsResultsHeader(const ResultsHeader& h) {
    return h.signature == ResultsSignature && h.lineWidth >= 1 && h.lineWidth <= MaxLineWidth;
}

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

int WidthAllowance(int multiWord) {
    return multiWord ? 4 : 2;
}

int WidthAllowance() {
    return WidthAllowance(searchRequest.multiWord);
}

int16_t LineWidthFor(const char* findPattern, int fromLength, int multiWord) {
    const int allowance = WidthAllowance(multiWord);
    const int length = static_cast<int>(std::strlen(findPattern));
    const bool hasRest = std::strchr(findPattern, '!') != nullptr;
    const bool hasStar = std::strchr(findPattern, '*') != nullptr;
    const int fromCount = std::clamp(fromLength, 0, FromLettersSize - 1);
    const int blanks = static_cast<int>(std::count(findPattern, findPattern + length, ' '));

    int width;
    if (multiWord) {
        if (hasRest)
            width = std::min(2 * fromCount, 35) + allowance;
        else if (hasStar)
            width = std::min(fromCount + blanks + 4, 35) + allowance;
        else
            width = length + allowance;
    } else {
        width = hasStar ? MaxWordLength + allowance : length + allowance;
    }

    // Free words can hold more text than the rule allows for: raise the width to the longest
    // match that can be written (a match is its words, each followed by one blank).
    if (multiWord && (hasRest || hasStar)) {
        int words = hasRest ? MaxMatchWords : blanks + 1;
        int letters = MaxWordLength * words;
        if (fromCount > 0) {
            letters = std::min(letters, fromCount);
            words = std::min(words, letters);  // every word takes at least one letter
        }
        width = std::max(width, std::min(letters + words, MaxLineWidth));
    }
    return static_cast<int16_t>(width);
}

int16_t ComputeLineWidth(const char* findPattern) {
    return LineWidthFor(findPattern, static_cast<int>(strnlen(searchRequest.fromLetters,
                                                              FromLettersSize)),
                        searchRequest.multiWord);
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
    const int width = resultsLineWidth;
    if (resultsFile == nullptr || width < 1 || width > MaxLineWidth) return 0;
    const size_t length = strnlen(text, static_cast<size_t>(width) + 1);
    if (length > static_cast<size_t>(width)) return 0;
    if (resultsFile == blockFile) {
        if (stopReason != ResultsStopNone) return 0;
        if (recordBlockUsed + static_cast<size_t>(width) > RecordBlockSize && !WriteRecordBlock())
            return 0;
        std::memcpy(recordBlock + recordBlockUsed, text, length);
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
        ShowMessage(owner, TextUnableToReload, CaptionSaveError, StopIcon);
        return 0;
    }
    return 1;
}

int ResumeResultsFile() {
    CloseResultsFile();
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

int DeleteResultsFile(HWND resultsWindow) {
    CloseResultsFile();
    if (DosRemove(resultsFileName) == 0) {
        PostMessage(resultsWindow, WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    ShowMessage(resultsWindow, TextUnableToDelete, CaptionDeleteError, StopIcon);
    resultsFile = DosOpen(resultsFileName, "rb");
    if (resultsFile == nullptr)
        ShowMessage(resultsWindow, TextUnableToReload, CaptionDeleteError, StopIcon);
    return 0;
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
    std::snprintf(text, sizeof text, LoadText(TextNoRoomToCopy), SpaceText(bytes).c_str(), SpaceText(floor).c_str());
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", LoadText(CaptionSaveError));
    MessageBox(owner, text, caption, StopIcon);
    return false;
}

void ResultsStopMessage(HWND owner) {
    char text[512];
    const long kept = static_cast<long>(matchCount);
    switch (stopReason) {
        case ResultsStopWriteFailed:
            std::snprintf(text, sizeof text, LoadText(TextResultsNotWritten), kept);
            break;
        case ResultsStopDiskFloor:
            std::snprintf(text, sizeof text, LoadText(TextResultsFloor), SpaceText(lastFloor).c_str(), kept);
            break;
        case ResultsStopCountLimit:
            std::snprintf(text, sizeof text, LoadText(TextResultsCountLimit), kept);
            break;
        default:
            return;
    }
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", LoadText(CaptionSearchStopped));
    MessageBox(owner, text, caption, StopIcon);
}

int ReadResultsHeader(const char* path, ResultsFileInfo* info) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return ResultsReadNoFile;
    unsigned char bytes[ResultsHeaderSize];
    ResultsFileInfo found{};
    bool whole = DosRead(file, bytes, sizeof bytes) == sizeof bytes;
    long size = -1;
    if (whole && DosSeek(file, 0, SEEK_END) == 0) size = DosTell(file);
    DosClose(file);
    if (!whole) return ResultsReadNotResults;
    DecodeResultsHeader(bytes, &found.header);
    if (!IsResultsHeader(found.header) || size < ResultsHeaderSize) return ResultsReadNotResults;
    const long body = size - ResultsHeaderSize;
    found.recordCount = static_cast<int32_t>(body / found.header.lineWidth);
    found.partialBytes = static_cast<int32_t>(body % found.header.lineWidth);
    *info = found;
    return ResultsReadOk;
}
