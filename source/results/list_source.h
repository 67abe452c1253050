// The results list source: the data source (a VLBCallBack) of the results window's virtual
// list box. It reads the rows it is asked for straight from the current results file, seeking
// to each, so a file of any length is browsed with one row in memory.
//
// A row is not always one result: as many records as fit across the list are laid side by
// side, so row r holds records r*k to r*k + k - 1 for k items per row. The source opens
// resultsFile when it finds it closed and closes it on VLBCB_TERM.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The control id of the results window's list box.
constexpr int ResultsListId = 221;
// A row of records is read into a buffer of this size; rows never exceed it.
constexpr int ResultsRowBufferSize = 256;
// The horizontal stops of the line and page steps; the last is the largest position they reach.
constexpr int ResultsHorizontalStops[] = {0, 9, 15, 23, 33};

// The callback answers the requests of the virtual list box (see vlistbox/virtual_list_box.h):
//   VLBCB_INIT      reads the header and counts the rows: 1, or 0 after message 16 (the file
//                   cannot be opened) or 18 (not a results file), owned by the main window;
//   VLBCB_TERM      closes resultsFile;
//   VLBCB_GETCOUNT  the number of rows (a short last row counts);
//   VLBCB_GETTEXT   the whole row; VLBCB_GETLINE, VLBCB_GETTOPLINE the row from the horizontal
//                   position: the line number is clamped to the rows and written back;
//   VLBCB_GETNEXT, VLBCB_GETPREV  the row after or before, 0 when there is none;
//   VLBCB_GETWIDTH, VLBCB_H*      the horizontal extent (33) and position;
//   VLBCB_GETITEMSPERLINE         the records per row.
// A text request answers 0 and copies nothing when there are no rows or the file is closed.
LONG ResultsListCallBack(WORD listBoxId, WORD request, LONG* line, LPSTR buffer);

// What the source knows of the file it shows (for the owner and for tests).
struct ResultsListLayout {
    int lineWidth;          // record width from the header
    int itemsPerRow;        // records side by side
    int rowLength;          // itemsPerRow x lineWidth
    int32_t rowCount;
    int16_t horizontalPosition;
};
ResultsListLayout CurrentResultsListLayout();
