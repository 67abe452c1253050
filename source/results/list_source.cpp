// The results list source: rows of records read from the current results file on request.
#include "results/list_source.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "form/program_windows.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"
#include "vlistbox/virtual_list_box.h"

namespace {

constexpr int LastStop = ResultsHorizontalStops[std::size(ResultsHorizontalStops) - 1];

// The state of the one results list there is at a time.
ResultsHeader header{};
// Initialise sets itemsPerRow, rowLength and rowCount together from one header; the row offsets in
// CopyRow are right only while they agree.
int itemsPerRow = 1;
int rowLength = 0;
int32_t rowCount = 0;
int16_t horizontalPosition = 0;
char rowBuffer[ResultsRowBufferSize];

// The visible columns of the list, from its state; 0 when there is no such list.
int ListColumns(WORD listBoxId) {
    HWND list = resultsWindow ? GetDlgItem(resultsWindow, listBoxId) : 0;
    HGLOBAL block = list ? GetProp(list, VirtualListBoxProperty) : 0;
    if (!block) return 0;
    auto* state = static_cast<VirtualListBoxState*>(GlobalLock(block));
    if (!state) return 0;
    int columns = state->columns;
    GlobalUnlock(block);
    return columns;
}

LONG Initialise(WORD listBoxId) {
    int columns = ListColumns(listBoxId);
    if (!resultsFile) {
        resultsFile = DosOpen(resultsFileName, "rb");
        if (!resultsFile) {
            ShowMessage(mainWindow, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
            return 0;
        }
    }
    unsigned char bytes[ResultsHeaderSize];
    // An already open file may stand at any position, so the read starts with a seek to the
    // header.
    bool whole = DosSeek(resultsFile, 0, 0) == 0 &&
                 DosRead(resultsFile, bytes, ResultsHeaderSize) == static_cast<size_t>(ResultsHeaderSize);
    ResultsHeader read{};
    if (whole) DecodeResultsHeader(bytes, &read);
    if (!whole || !IsResultsHeader(read)) {
        rowCount = 0;
        ShowMessage(mainWindow, IDS_NOT_RESULTS_FILE, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    // Taken over only after the check: a rejected file leaves the earlier header in place and
    // clears only rowCount.
    header = read;
    int width = header.lineWidth;
    // With columns and allowance adding up to 85 and a width of 20, four records share a row and
    // rowLength is 80; a list whose columns are not known still gets at least one record per row.
    itemsPerRow = std::max(1, (columns + WidthAllowance()) / width);
    // A row must fit its buffer (a list about 250 columns wide would lay out more).
    while (itemsPerRow > 1 && itemsPerRow * width > ResultsRowBufferSize) --itemsPerRow;
    rowLength = itemsPerRow * width;

    DosSeek(resultsFile, 0, 2);
    long size = DosTell(resultsFile);
    DosSeek(resultsFile, 0, 0);
    long data = std::max(0L, size - ResultsHeaderSize);
    // A partial last row counts as one: 850 bytes of records in rows of 80 make 11 rows.
    long rows = data / rowLength + (data % rowLength != 0 ? 1 : 0);
    rowCount = static_cast<int32_t>(std::min<long>(rows, INT32_MAX));
    horizontalPosition = 0;
    return 1;
}

// Reads row r into the list's buffer, whole or from the horizontal position. A short row (the
// last one, or a file that ends early) is completed with blanks.
LONG CopyRow(int32_t r, bool whole, LPSTR buffer) {
    if (!resultsFile || !buffer) return 0;
    long offset = ResultsHeaderSize + static_cast<long>(r) * rowLength;
    size_t got = 0;
    // If the seek fails, got stays 0 and the row comes out all blanks instead of holding the
    // previous row's bytes.
    if (DosSeek(resultsFile, offset, 0) == 0) got = DosRead(resultsFile, rowBuffer, static_cast<size_t>(rowLength));
    std::memset(rowBuffer + got, ' ', static_cast<size_t>(rowLength) - got);
    int from = whole ? 0 : horizontalPosition;
    // The caller's buffer needs room for these characters and the terminator, up to rowLength + 1
    // bytes. At position 9 a row of 80 gives 71 characters; a position at or past the row's end
    // gives an empty string.
    int length = std::max(0, rowLength - from);
    if (length > 0) std::memcpy(buffer, rowBuffer + from, static_cast<size_t>(length));
    buffer[length] = 0;
    return 1;
}

// Requests 7, 8 and 9: the line number is clamped into the rows and written back.
LONG ClampedRow(LONG* line, bool whole, LPSTR buffer) {
    // std::clamp needs a lower bound that is not above the upper one, so an empty list must leave
    // before the clamp.
    if (!line || rowCount <= 0) return 0;
    *line = std::clamp<LONG>(*line, 0, rowCount - 1);
    return CopyRow(*line, whole, buffer);
}

// Relies on the stops ascending: the last one below the position wins, so 20 goes to 15, 15 goes
// to 9, and 0 stays 0.
LONG PageLeft() {
    int stop = 0;
    for (int s : ResultsHorizontalStops)
        if (s < horizontalPosition) stop = s;
    return stop;
}

// The first stop above the position wins, so 9 goes to 15; from 33 on the answer is 33.
LONG PageRight() {
    for (int s : ResultsHorizontalStops)
        if (s > horizontalPosition) return s;
    return LastStop;
}

}  // namespace

LONG ResultsListCallBack(WORD listBoxId, WORD request, LONG* line, LPSTR buffer) {
    switch (request) {
    case VLBCB_INIT:
        return Initialise(listBoxId);
    case VLBCB_TERM:
        CloseResultsFile();
        return 1;
    case VLBCB_ACTIVATE:
    case VLBCB_DEACTIVATE:
        return 1;
    case VLBCB_GETCOUNT:
        return rowCount;
    case VLBCB_GETWIDTH:
        return LastStop;
    case VLBCB_GETTEXT:
        return ClampedRow(line, true, buffer);
    case VLBCB_GETLINE:
    case VLBCB_GETTOPLINE:
        return ClampedRow(line, false, buffer);
    case VLBCB_GETNEXT:
        if (!line || *line >= rowCount - 1) return 0;
        *line += 1;
        return CopyRow(std::max<LONG>(0, *line), false, buffer);
    case VLBCB_GETPREV:
        // A line number beyond the rows steps back to the last row: with 11 rows, 40 becomes 10.
        if (!line || *line <= 0) return 0;
        *line = std::min<LONG>(*line - 1, rowCount - 1);
        return CopyRow(*line, false, buffer);
    case VLBCB_HSETPOS:
        // Held to rowLength - 1 so that at least one character of a row remains; a null line means
        // position 0.
        horizontalPosition =
            static_cast<int16_t>(std::clamp<LONG>(line ? *line : 0, 0, std::max(0, rowLength - 1)));
        return horizontalPosition;
    case VLBCB_HLINELEFT:
        horizontalPosition = static_cast<int16_t>(std::max(0, horizontalPosition - 1));
        return horizontalPosition;
    case VLBCB_HLINERIGHT:
        horizontalPosition = static_cast<int16_t>(std::min(LastStop, horizontalPosition + 1));
        return horizontalPosition;
    case VLBCB_HPAGELEFT:
        horizontalPosition = static_cast<int16_t>(PageLeft());
        return horizontalPosition;
    case VLBCB_HPAGERIGHT:
        horizontalPosition = static_cast<int16_t>(PageRight());
        return horizontalPosition;
    case VLBCB_GETITEMSPERLINE:
        // Before the first successful VLBCB_INIT both lengths are 0, and the answer is 1 without
        // dividing.
        return header.lineWidth > 0 && rowLength > 0 ? rowLength / header.lineWidth : 1;
    default:
        return 0;
    }
}

ResultsListLayout CurrentResultsListLayout() {
    return ResultsListLayout{header.lineWidth, itemsPerRow, rowLength, rowCount, horizontalPosition};
}
