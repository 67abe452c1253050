// The view of the virtual list box: rows filled and scrolled one request at a time, the caret,
// the selection shown by inversion, painting and the re-lay-out after a resize.
#include "vlistbox/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vlb {

namespace {

// On a screen of character cells one pixel is a whole cell, so the rows start at the client
// area's top-left corner: a margin there would cost a whole row and a whole column of the view.
constexpr int TextMargin = 0;

constexpr UINT BufferFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

char blankRow[VLBMaxColumns + 1];

const char* Blanks() {
    if (!blankRow[0]) std::memset(blankRow, ' ', VLBMaxColumns);
    return blankRow;
}

size_t Stride(const VirtualListBoxState& s) { return static_cast<size_t>(s.columns) + 1; }

// The rows' text and line numbers, locked for one operation.
struct Rows {
    explicit Rows(const VirtualListBoxState& s) : text(s.rowText), lines(s.rowLines) {}
    Locked<char> text;
    Locked<int32_t> lines;
    explicit operator bool() const { return text && lines; }
};

// Copies the line buffer into row r, cut at `columns` characters and padded with blanks.
void StoreRow(const VirtualListBoxState& s, Rows& rows, int r) {
    vlbLineBuffer[s.columns] = 0;
    char* row = rows.text.get() + static_cast<size_t>(r) * Stride(s);
    size_t length = strnlen(vlbLineBuffer, s.columns);
    std::memcpy(row, vlbLineBuffer, length);
    std::memset(row + length, ' ', s.columns - length);
    row[s.columns] = 0;
}

void ClearRow(const VirtualListBoxState& s, Rows& rows, int r) {
    std::memset(rows.text.get() + static_cast<size_t>(r) * Stride(s), 0, Stride(s));
    rows.lines[static_cast<size_t>(r)] = -1;
}

// Fills rows first .. last downwards from the row above each, until the source has no more.
void FillDown(const VirtualListBoxState& s, Rows& rows, int first, int last) {
    for (int r = first; r <= last; ++r) {
        LONG line = rows.lines[static_cast<size_t>(r - 1)];
        if (line < 0) return;  // the row above shows nothing: neither does this one
        if (Ask(s, VLBCB_GETNEXT, &line, true) == 0) return;
        rows.lines[static_cast<size_t>(r)] = line;
        StoreRow(s, rows, r);
    }
}

// Fills rows last .. 0 upwards from the row below each, until the source has no more.
void FillUp(const VirtualListBoxState& s, Rows& rows, int last) {
    for (int r = last; r >= 0; --r) {
        LONG line = rows.lines[static_cast<size_t>(r + 1)];
        if (line < 0) return;
        if (Ask(s, VLBCB_GETPREV, &line, true) == 0) return;
        rows.lines[static_cast<size_t>(r)] = line;
        StoreRow(s, rows, r);
    }
}

LONG MaxTop(const VirtualListBoxState& s) { return std::max<LONG>(0, s.lineCount - s.rows); }

RECT RowRect(const VirtualListBoxState& s, int r) {
    int y = TextMargin + r * s.lineHeight;
    return RECT{static_cast<int16_t>(s.clientRect.left + TextMargin), static_cast<int16_t>(y), s.clientRect.right,
                static_cast<int16_t>(y + s.lineHeight)};
}

// The line shown in the caret's row; the caret line itself should the caret be out of view.
LONG CaretRowLine(const VirtualListBoxState& s, const Rows& rows) {
    LONG index = s.caretLine - s.topLine;
    if (index >= 0 && index < s.rows) return rows.lines[static_cast<size_t>(index)];
    return s.lineCount > 0 ? std::clamp<LONG>(s.caretLine, 0, s.lineCount - 1) : -1;
}

}  // namespace

bool Notify(HWND hwnd, uint16_t id, WORD code, HGLOBAL state) {
    SendMessage(GetParent(hwnd), WM_COMMAND, id, MAKELPARAM(hwnd, code));
    return IsWindow(hwnd) && GetProp(hwnd, VirtualListBoxProperty) == state;
}

LONG Ask(const VirtualListBoxState& s, WORD request, LONG* line, bool text) {
    if (!s.callback) return 0;
    if (text) vlbLineBuffer[0] = 0;
    return s.callback(s.id, request, line, text ? vlbLineBuffer : nullptr);
}

Layout MeasureLayout(HWND hwnd) {
    Layout layout{};
    HDC hdc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    GetClientRect(hwnd, &layout.clientRect);
    layout.charWidth = static_cast<uint16_t>(std::max(1, static_cast<int>(tm.tmAveCharWidth)));
    layout.lineHeight = static_cast<uint16_t>(std::max(1, tm.tmHeight + tm.tmExternalLeading));
    // Rows and columns are 8-bit counts: a window wider or taller than that shows 255 of them.
    layout.rows = static_cast<uint8_t>(std::clamp(layout.clientRect.bottom / layout.lineHeight, 1, VLBMaxRows));
    layout.columns = static_cast<uint8_t>(std::clamp(layout.clientRect.right / layout.charWidth, 1, VLBMaxColumns));
    return layout;
}

void SetVerticalRange(HWND hwnd, const VirtualListBoxState& s) {
    // The range is at most 32000 whatever the number of lines; thumb positions are scaled to it.
    // A source with fewer lines than the window has rows has nothing to scroll: the range is then
    // 0 to 0, which offers no thumb.
    thumbRangeMax = s.lineCount < 32000 ? std::max(0, static_cast<int>(s.lineCount) - s.rows + 1) : 32000;
    SetScrollRange(hwnd, SB_VERT, 0, thumbRangeMax, TRUE);
    // The rows shown, in the range's units.
    const LONG scrolled = std::max<LONG>(1, s.lineCount - s.rows);
    SetScrollPage(hwnd, SB_VERT,
                  s.lineCount < 32000 ? s.rows : static_cast<int>(std::min<LONG>(32000, s.rows * 32000 / scrolled)), TRUE);
}

void SetThumb(HWND hwnd, const VirtualListBoxState& s) {
    double span = std::max<LONG>(1, s.lineCount - s.rows);
    SetScrollPos(hwnd, SB_VERT, static_cast<int>(std::trunc(s.topLine * static_cast<double>(thumbRangeMax) / span)),
                 TRUE);
}

LONG TopForThumb(const VirtualListBoxState& s, unsigned position) {
    // With no range there is nothing to scroll to.
    if (thumbRangeMax <= 0) return 0;
    double top = std::trunc(static_cast<double>(s.lineCount - s.rows) * position / thumbRangeMax);
    return static_cast<LONG>(std::clamp(top, 0.0, static_cast<double>(MaxTop(s))));
}

void SetView(HWND hwnd, VirtualListBoxState& s, int mode, LONG line) {
    Rows rows(s);
    if (!rows) return;
    std::memset(rows.text.get(), 0, s.rows * Stride(s));
    for (int r = 0; r < s.rows; ++r) rows.lines[static_cast<size_t>(r)] = -1;
    if (s.lineCount > 0) {
        LONG first;
        if (mode == 1) {
            first = std::clamp<LONG>(line, 0, MaxTop(s));
            s.topLine = first;
            Ask(s, VLBCB_GETTOPLINE, &first, true);
        } else {
            first = s.topLine;
            Ask(s, VLBCB_GETLINE, &first, true);
        }
        rows.lines[0] = first;
        StoreRow(s, rows, 0);
        FillDown(s, rows, 1, s.rows - 1);
    } else {
        // A source without lines shows empty rows.
        s.topLine = 0;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    SetThumb(hwnd, s);
}

int LineScroll(HWND hwnd, VirtualListBoxState& s, int code) {
    // A page keeps one row of the last one in view, and moves at least one line.
    LONG page = std::max(1, s.rows - 1);
    LONG n = 0;
    bool down = code == ScrollLineDown || code == ScrollPageDown;
    bool canGoDown = s.topLine + s.rows <= s.lineCount - 1;
    switch (code) {
    case ScrollLineDown: n = canGoDown ? 1 : 0; break;
    case ScrollLineUp: n = s.topLine > 0 ? 1 : 0; break;
    case ScrollPageDown: n = canGoDown ? std::min(page, s.lineCount - s.topLine - s.rows) : 0; break;
    case ScrollPageUp: n = s.topLine > 0 ? std::min(page, s.topLine) : 0; break;
    default: return 0;
    }
    if (n <= 0) return 0;
    Rows rows(s);
    if (!rows) return 0;
    size_t stride = Stride(s);
    int kept = s.rows - static_cast<int>(n);
    if (down) {
        s.topLine += n;
        std::memmove(rows.text.get(), rows.text.get() + n * stride, kept * stride);
        std::memmove(rows.lines.get(), rows.lines.get() + n, kept * sizeof(int32_t));
        for (int r = kept; r < s.rows; ++r) ClearRow(s, rows, r);
        FillDown(s, rows, kept, s.rows - 1);
    } else {
        s.topLine -= n;
        std::memmove(rows.text.get() + n * stride, rows.text.get(), kept * stride);
        std::memmove(rows.lines.get() + n, rows.lines.get(), kept * sizeof(int32_t));
        for (int r = 0; r < n; ++r) ClearRow(s, rows, r);
        FillUp(s, rows, static_cast<int>(n) - 1);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    SetThumb(hwnd, s);
    return 1;
}

void CaretMove(VirtualListBoxState& s, int code) {
    LONG lastRowLine = s.topLine + s.rows - 1;
    switch (code) {
    case ScrollLineUp:
    case ScrollLineDown:
    case VK_UP:
    case VK_DOWN: {
        bool down = code == ScrollLineDown || code == VK_DOWN;
        if (s.caretLine < s.topLine) s.caretLine = s.topLine;
        else if (s.caretLine > lastRowLine) s.caretLine = lastRowLine;
        else if (down && s.caretLine < s.lineCount - 1) ++s.caretLine;
        else if (!down && s.caretLine > 0) --s.caretLine;
        break;
    }
    case ScrollPageUp:
    case VK_PRIOR:
        s.caretLine = s.topLine;
        break;
    case ScrollPageDown:
    case VK_NEXT:
        s.caretLine = std::min(lastRowLine, s.lineCount - 1);
        break;
    case VK_HOME:
        s.caretLine = 0;
        break;
    case VK_END:
        s.caretLine = s.lineCount - 1;
        break;
    default:
        break;
    }
}

bool Select(HWND hwnd, HGLOBAL stateBlock, VirtualListBoxState& s, int code) {
    LONG line;
    {
        Rows rows(s);
        if (!rows) return true;
        switch (code) {
        case VK_PRIOR:
        case VK_HOME:
            line = rows.lines[0];
            break;
        case VK_NEXT:
        case VK_END:
            line = s.rows > s.lineCount ? s.lineCount - 1 : rows.lines[static_cast<size_t>(s.rows - 1)];
            break;
        default:  // the mouse, Space, Up and Down
            line = CaretRowLine(s, rows);
            break;
        }
    }
    if (s.multiSelect) {
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (!shift) s.selCount = 0;
        if (s.selCount >= s.selCapacity) {
            LONG grown = s.selCapacity + s.rows;
            HGLOBAL block = GlobalReAlloc(s.selLines, static_cast<DWORD>(grown * 4), GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!block) return Notify(hwnd, s.id, LBN_ERRSPACE, stateBlock);
            s.selLines = block;
            s.selCapacity = grown;
        }
        Locked<int32_t> selected(s.selLines);
        if (!selected) return true;
        selected[static_cast<size_t>(s.selCount)] = line;
        s.selCount += 1;
    } else {
        s.selCount = 1;
        s.selectedLine = line;
    }
    return Notify(hwnd, s.id, LBN_SELCHANGE, stateBlock);
}

namespace {

// Draws a row: `columns` characters from the client's left, opaque and clipped to the row, in
// the DC's font of fixed pitch, so that the columns of the lines stand under each other on
// every screen.
void RowOut(HDC hdc, const VirtualListBoxState& s, const RECT& rect, const char* text) {
    ExtTextOut(hdc, TextMargin, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text, s.columns, nullptr);
}

}  // namespace

void Paint(HWND hwnd, VirtualListBoxState& s) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    auto brush = static_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_LISTBOX)));
    HGDIOBJ oldBrush = brush ? SelectObject(hdc, brush) : 0;
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    {
        Rows rows(s);
        for (int r = 0; r < s.rows; ++r) {
            RECT rect = RowRect(s, r);
            bool shown = rows && rows.lines[static_cast<size_t>(r)] >= 0;
            const char* text = shown ? rows.text.get() + static_cast<size_t>(r) * Stride(s) : Blanks();
            RowOut(hdc, s, rect, text);
        }
    }
    SelectObject(hdc, oldFont);
    if (brush) SelectObject(hdc, oldBrush);
    EndPaint(hwnd, &ps);
    if (s.selCount != 0) Highlight(hwnd, s);
}

void Highlight(HWND hwnd, const VirtualListBoxState& s) {
    Locked<int32_t> lines(s.rowLines);
    if (!lines) return;
    HDC hdc = GetDC(hwnd);
    if (s.multiSelect) {
        Locked<int32_t> selected(s.selLines);
        LONG count = std::min(s.selCount, s.selCapacity);
        for (int r = 0; selected && r < s.rows; ++r) {
            LONG line = lines[static_cast<size_t>(r)];
            if (line < 0) continue;
            if (std::find(selected.get(), selected.get() + count, line) == selected.get() + count) continue;
            RECT rect = RowRect(s, r);
            InvertRect(hdc, &rect);
        }
    } else {
        for (int r = 0; r < s.rows; ++r) {
            if (lines[static_cast<size_t>(r)] != s.selectedLine) continue;
            RECT rect = RowRect(s, r);
            InvertRect(hdc, &rect);
            break;
        }
    }
    ReleaseDC(hwnd, hdc);
}

void Resize(HWND hwnd, HGLOBAL stateBlock, VirtualListBoxState& s) {
    Layout layout = MeasureLayout(hwnd);
    // The new buffers are made before the old ones go, so that a failure leaves the control
    // whole at its old size: it goes on painting, scrolling and answering as before.
    HGLOBAL text = GlobalAlloc(BufferFlags, static_cast<DWORD>(layout.rows * (layout.columns + 1)));
    HGLOBAL lines = text ? GlobalAlloc(BufferFlags, static_cast<DWORD>(layout.rows * 4)) : 0;
    HGLOBAL selected = lines && s.multiSelect ? GlobalAlloc(BufferFlags, static_cast<DWORD>(layout.rows * 4)) : 0;
    if (!text || !lines || (s.multiSelect && !selected)) {
        if (text) GlobalFree(text);
        if (lines) GlobalFree(lines);
        Notify(hwnd, s.id, LBN_ERRSPACE, stateBlock);
        return;
    }
    GlobalFree(s.rowText);
    GlobalFree(s.rowLines);
    if (s.selLines) GlobalFree(s.selLines);
    s.rowText = text;
    s.rowLines = lines;
    s.selLines = selected;
    s.clientRect = layout.clientRect;
    s.charWidth = layout.charWidth;
    s.lineHeight = layout.lineHeight;
    s.rows = layout.rows;
    s.columns = layout.columns;
    s.selCapacity = s.rows;
    {
        Locked<int32_t> fresh(s.rowLines);
        for (int r = 0; r < s.rows; ++r) fresh[static_cast<size_t>(r)] = -1;
    }

    // The caret's line keeps its first item in view across the new number of items per line.
    LONG perLineBefore = std::max<LONG>(1, Ask(s, VLBCB_GETITEMSPERLINE, nullptr, false));
    int64_t firstItem = static_cast<int64_t>(std::max<LONG>(0, s.caretLine)) * perLineBefore;
    Ask(s, VLBCB_INIT, nullptr, false);
    LONG perLineAfter = std::max<LONG>(1, Ask(s, VLBCB_GETITEMSPERLINE, nullptr, false));
    auto newTop = static_cast<LONG>(std::min<int64_t>(firstItem / perLineAfter, INT32_MAX));
    s.lineCount = std::max<LONG>(0, Ask(s, VLBCB_GETCOUNT, nullptr, false));
    newTop = s.lineCount > 0 ? std::min(newTop, s.lineCount - 1) : 0;
    s.topLine = std::min(newTop, MaxTop(s));
    s.caretLine = newTop;
    s.selectedLine = newTop;
    if (s.multiSelect) {
        // The selection array starts again at its new size: the caret line is the selection.
        Locked<int32_t> fresh(s.selLines);
        for (int r = 0; r < s.selCapacity; ++r) fresh[static_cast<size_t>(r)] = -1;
        fresh[0] = newTop;
        s.selCount = 1;
    }
    // The range and the page follow the new number of lines and rows, so that the thumb shows
    // the part in view and every conversion uses the range in force.
    SetVerticalRange(hwnd, s);
    Ask(s, VLBCB_ACTIVATE, nullptr, false);
    SetView(hwnd, s, 1, newTop);
    Ask(s, VLBCB_DEACTIVATE, nullptr, false);
}

}  // namespace vlb
