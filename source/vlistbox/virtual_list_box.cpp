// Creation, destruction and the message table of the virtual list box.
#include "vlistbox/virtual_list_box.h"

#include <algorithm>
#include <cstring>

#include "vlistbox/view.h"

// Turns a dialog's list box into a window onto a callback's lines: it allocates a state block,
// hangs its handle on a window property and swaps in a new window procedure. Messages that need
// the state then find the block through the property, lock it and pass it to a handler, which
// leaves scrolling, selecting and drawing to the vlb functions. Creation must set the property
// before the first fill, because that fill arrives as a message to the new procedure. Teardown
// tells the source first, while everything still exists, and frees the block last.
FARPROC savedListBoxProc = 0;
int thumbRangeMax = 0;
char vlbLineBuffer[VLBLineBufferSize];

namespace {

// The procedure instance of the control's window procedure: made on the first creation and
// kept for the life of the process.
FARPROC controlProcInstance = 0;

constexpr UINT GlobalFlagsForBuffers = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Marks the first `count` entries as showing no line. Zeroed memory would not do, since 0 is a
// real line number.
void FillLines(HGLOBAL block, int count) {
    vlb::Locked<int32_t> lines(block);
    if (!lines) return;
    for (int i = 0; i < count; ++i) lines[static_cast<size_t>(i)] = -1;
}

void ReportNoMemory(HWND dialog, HWND listBox, int listBoxId) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(listBoxId), MAKELPARAM(listBox, LBN_ERRSPACE));
}

// The state of a list box that is a virtual list box, locked for one message.
class StateLock {
public:
    // A window without the property gives a null state, so the user of the lock must test get().
    // Locks nest, so a handler may send the control another message.
    explicit StateLock(HWND hwnd)
        : block_(GetProp(hwnd, VirtualListBoxProperty)),
          state_(block_ ? static_cast<VirtualListBoxState*>(GlobalLock(block_)) : nullptr) {}
    ~StateLock() {
        if (state_) GlobalUnlock(block_);
    }
    // A copy would unlock the block twice for one lock.
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    VirtualListBoxState* get() const { return state_; }
    HGLOBAL block() const { return block_; }

private:
    HGLOBAL block_;
    VirtualListBoxState* state_;
};

void Invalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// WM_KEYDOWN. Keys that move by lines or pages paint at once.
void KeyDown(HWND hwnd, HGLOBAL block, VirtualListBoxState& s, WPARAM key) {
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    int lastRowLine = s.topLine + s.rows - 1;
    bool paintNow = false;
    switch (key) {
    case VK_SPACE:
        // Space selects the caret line without moving it, whether or not Ctrl is down. After a
        // false answer the state is gone and `s` must not be touched.
        if (!vlb::Select(hwnd, block, s, VK_SPACE)) return;
        Invalidate(hwnd);
        return;
    case VK_UP:
        // The view scrolls only when the caret stands on its edge; otherwise the caret moves
        // inside the rows already shown.
        if (s.caretLine == s.topLine) vlb::LineScroll(hwnd, s, vlb::ScrollLineUp);
        paintNow = true;
        break;
    case VK_DOWN:
        if (s.caretLine == lastRowLine) vlb::LineScroll(hwnd, s, vlb::ScrollLineDown);
        paintNow = true;
        break;
    case VK_PRIOR:
        if (s.caretLine == s.topLine) vlb::LineScroll(hwnd, s, vlb::ScrollPageUp);
        paintNow = true;
        break;
    case VK_NEXT:
        if (s.caretLine == lastRowLine) vlb::LineScroll(hwnd, s, vlb::ScrollPageDown);
        paintNow = true;
        break;
    case VK_HOME:
        vlb::SetView(hwnd, s, 1, 0);
        break;
    case VK_END:
        // Asks for the last line at the top and relies on the clamp: with 100 lines and 20 rows
        // the top line becomes 80.
        vlb::SetView(hwnd, s, 1, s.lineCount - 1);
        break;
    default:
        return;
    }
    vlb::CaretMove(s, key);
    // The caret must have moved by now, because Select takes the caret line. With Ctrl held the
    // caret moves alone and the selection stays.
    if (!ctrl && !vlb::Select(hwnd, block, s, key)) return;
    Invalidate(hwnd);
    // WM_PAINT otherwise waits until the queue is empty, so a held key could move many lines
    // before any of them showed.
    if (paintNow) UpdateWindow(hwnd);
}

// WM_LBUTTONDOWN: the clicked row's line becomes the caret line and is selected.
void ButtonDown(HWND hwnd, HGLOBAL block, VirtualListBoxState& s, LPARAM lParam) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        // SetFocus runs other handlers before it returns, and they may destroy the control. The
        // property is compared with the handle before `s` is read again.
        if (GetProp(hwnd, VirtualListBoxProperty) != block) return;
    }
    LONG row = HIWORD(lParam) / s.lineHeight;
    LONG line = std::min(s.topLine + row, s.topLine + s.rows - 1);
    s.caretLine = std::min(line, s.lineCount - 1);
    if (!vlb::Select(hwnd, block, s, vlb::SelectByMouse)) return;
    Invalidate(hwnd);
}

void VerticalScroll(HWND hwnd, VirtualListBoxState& s, WPARAM code, LPARAM lParam) {
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
        // The four scroll bar codes equal the view's own codes 0 to 3, so they pass through
        // unchanged. The selection stays as it is.
        vlb::LineScroll(hwnd, s, code);
        vlb::CaretMove(s, code);
        break;
    case SB_THUMBPOSITION:
        vlb::SetView(hwnd, s, 1, vlb::TopForThumb(s, LOWORD(lParam)));
        // Read back after SetView, which may have clamped the line asked for.
        s.caretLine = s.topLine;
        break;
    default:
        break;  // the view moves only when the thumb is released
    }
}

void HorizontalScroll(HWND hwnd, VirtualListBoxState& s, WPARAM code, LPARAM lParam) {
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_HSCROLL)) return;
    WORD request;
    switch (code) {
    case SB_LINEUP: request = VLBCB_HLINELEFT; break;
    case SB_LINEDOWN: request = VLBCB_HLINERIGHT; break;
    case SB_PAGEUP: request = VLBCB_HPAGELEFT; break;
    case SB_PAGEDOWN: request = VLBCB_HPAGERIGHT; break;
    case SB_THUMBPOSITION: request = VLBCB_HSETPOS; break;
    default: return;
    }
    LONG position = LOWORD(lParam);
    LONG result = vlb::Ask(s, request, request == VLBCB_HSETPOS ? &position : nullptr, false);
    // The top line is the same but the source may now show other columns, so the rows are fetched
    // again, even after a negative result. A negative result only leaves the thumb where it was.
    vlb::SetView(hwnd, s, 0, 0);
    if (result >= 0) {
        // The range ends at hExtent - 1: an extent of 80 and a result of 95 put the thumb at 79.
        LONG thumb = std::min(result, s.hExtent - 1);
        SetScrollPos(hwnd, SB_HORZ, static_cast<int>(thumb), TRUE);
    }
}

// VLB_GETSELTEXT: the selected line, whole, in the line buffer.
LRESULT SelectedText(VirtualListBoxState& s, WPARAM entry) {
    // Emptied first, so every early return below hands back an empty string.
    vlbLineBuffer[0] = 0;
    if (s.selCount == 0) return reinterpret_cast<LRESULT>(vlbLineBuffer);
    if (s.multiSelect) {
        // Only the entries in use name a selected line.
        if (entry >= s.selCount || entry >= s.selCapacity) return reinterpret_cast<LRESULT>(vlbLineBuffer);
        vlb::Locked<int32_t> lines(s.selLines);
        if (!lines) return reinterpret_cast<LRESULT>(vlbLineBuffer);
        LONG line = lines[entry];
        vlb::Ask(s, VLBCB_GETTEXT, &line, true);
        // The source may have corrected the line number, so the selection keeps the corrected one.
        lines[entry] = line;
    } else {
        LONG line = s.selectedLine;
        vlb::Ask(s, VLBCB_GETTEXT, &line, true);
        s.selectedLine = line;
    }
    return reinterpret_cast<LRESULT>(vlbLineBuffer);
}

}  // namespace

WORD CreateVirtualListBox(HINSTANCE instance, HWND dialog, int listBoxId, VLBCallBack callback) {
    if (!callback) {
        MessageBeep(0);
        MessageBox(dialog, "Invalid VLBCallBack", nullptr, MB_ICONSTOP);
        return 0;
    }
    HWND listBox = GetDlgItem(dialog, listBoxId);
    if (!listBox) {
        MessageBeep(0);
        MessageBox(dialog, "Invalid List Box Id", nullptr, MB_ICONSTOP);
        return 0;
    }
    // A list box that is a virtual list box already is first given back its plain self, so its
    // state is not lost and the procedure saved below stays the list box's own.
    if (GetProp(listBox, VirtualListBoxProperty)) {
        DestroyVirtualListBox(listBox);
        SetWindowLong(listBox, GWL_WNDPROC, savedListBoxProc);
    }
    // Zeroed memory matters here: a buffer handle not yet allocated reads as 0, and teardown frees
    // only the nonzero ones.
    HGLOBAL block = GlobalAlloc(GlobalFlagsForBuffers, sizeof(VirtualListBoxState));
    if (!block) {
        ReportNoMemory(dialog, listBox, listBoxId);
        return 0;
    }
    auto* s = static_cast<VirtualListBoxState*>(GlobalLock(block));
    vlb::Layout layout = vlb::MeasureLayout(listBox);
    s->id = static_cast<uint16_t>(listBoxId);
    s->multiSelect = (GetWindowLong(listBox, GWL_STYLE) & LBS_MULTIPLESEL) ? 1 : 0;
    s->clientRect = layout.clientRect;
    s->charWidth = layout.charWidth;
    s->lineHeight = layout.lineHeight;
    s->rows = layout.rows;
    s->columns = layout.columns;
    s->caretLine = 0;
    s->topLine = 0;
    s->hExtent = 0;
    s->selCount = 1;
    s->selectedLine = 0;
    s->selCapacity = s->rows;
    s->callback = callback;

    // The extra column holds each row's terminating zero: 20 rows of 80 columns take 20 x 81 =
    // 1620 bytes. Each later buffer is tried only if the one before it was obtained.
    s->rowText = GlobalAlloc(GlobalFlagsForBuffers, static_cast<DWORD>(s->rows * (s->columns + 1)));
    s->rowLines = s->rowText ? GlobalAlloc(GlobalFlagsForBuffers, static_cast<DWORD>(s->rows * 4)) : 0;
    s->selLines = s->rowLines && s->multiSelect
                      ? GlobalAlloc(GlobalFlagsForBuffers, static_cast<DWORD>(s->selCapacity * 4))
                      : 0;
    // selLines is requested last, so it is null whenever this branch runs and needs no freeing.
    if (!s->rowText || !s->rowLines || (s->multiSelect && !s->selLines)) {
        if (s->rowText) GlobalFree(s->rowText);
        if (s->rowLines) GlobalFree(s->rowLines);
        GlobalUnlock(block);
        GlobalFree(block);
        ReportNoMemory(dialog, listBox, listBoxId);
        return 0;
    }
    FillLines(s->rowLines, s->rows);
    if (s->multiSelect) FillLines(s->selLines, s->selCapacity);

    if (!controlProcInstance) controlProcInstance = MakeProcInstance(VirtualListBoxProc, instance);
    savedListBoxProc = SetWindowLong(listBox, GWL_WNDPROC, controlProcInstance);
    // Must come before the first request, since the source may read the state through the property
    // while it answers.
    SetProp(listBox, VirtualListBoxProperty, block);

    if (vlb::Ask(*s, VLBCB_INIT, nullptr, false) == 0) {
        GlobalUnlock(block);
        return 0;
    }
    // A negative count is taken as an empty source. The vertical range below is computed from this
    // count.
    s->lineCount = std::max<LONG>(0, vlb::Ask(*s, VLBCB_GETCOUNT, nullptr, false));
    vlb::SetVerticalRange(listBox, *s);
    if (GetWindowLong(listBox, GWL_STYLE) & WS_HSCROLL) {
        s->hExtent = vlb::Ask(*s, VLBCB_GETWIDTH, nullptr, false);
        SetScrollRange(listBox, SB_HORZ, 0, static_cast<int>(s->hExtent - 1), TRUE);
    }
    vlb::Ask(*s, VLBCB_ACTIVATE, nullptr, false);
    // Goes through the new window procedure, which locks the block a second time inside the lock
    // held here.
    SendMessage(listBox, VLB_SETVIEW, 1, 0);
    vlb::Ask(*s, VLBCB_DEACTIVATE, nullptr, false);
    GlobalUnlock(block);
    return 1;
}

// Once the property is gone a second call does nothing, so an owner may call this before
// WM_DESTROY does.
void DestroyVirtualListBox(HWND listBox) {
    HGLOBAL block = GetProp(listBox, VirtualListBoxProperty);
    if (!block) return;
    auto* s = static_cast<VirtualListBoxState*>(GlobalLock(block));
    if (!s) {
        RemoveProp(listBox, VirtualListBoxProperty);
        return;
    }
    vlb::Ask(*s, VLBCB_TERM, nullptr, false);
    if (s->rowText) GlobalFree(s->rowText);
    if (s->rowLines) GlobalFree(s->rowLines);
    if (s->selLines) GlobalFree(s->selLines);
    // The property goes before the block, so nothing finds a freed state through it.
    RemoveProp(listBox, VirtualListBoxProperty);
    GlobalUnlock(block);
    GlobalFree(block);
}

// The first switch answers messages that need no state; the second runs with the state locked.
// Unhandled messages go to DefWindowProc, not to the saved procedure, so the list box's own
// behaviour stays out of play.
LRESULT VirtualListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 1;
    case WM_DESTROY:
        // Handled before the StateLock is made, because that lock would otherwise still be held on
        // the block being freed.
        DestroyVirtualListBox(hwnd);
        return 0;
    case WM_SHOWWINDOW:
    case WM_ACTIVATEAPP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_USER + 6:
    case WM_USER + 7:
        return 0;
    case WM_SETCURSOR:
        return 1;
    case WM_GETDLGCODE:
        // The characters too, which the list ignores: a plain letter typed in the list must not
        // be taken as a button's mnemonic ("&Delete").
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        break;
    }

    StateLock lock(hwnd);
    VirtualListBoxState* s = lock.get();
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        // A minimized window has no useful client area, so the old layout is kept until it is
        // restored.
        if (wParam != SIZE_MINIMIZED) vlb::Resize(hwnd, lock.block(), *s);
        return 0;
    case WM_SETFOCUS:
        HideCaret(hwnd);
        vlb::Ask(*s, VLBCB_ACTIVATE, nullptr, false);
        return 0;
    case WM_KILLFOCUS:
        vlb::Ask(*s, VLBCB_DEACTIVATE, nullptr, false);
        return 0;
    case WM_PAINT:
        vlb::Paint(hwnd, *s);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, lock.block(), *s, wParam);
        return 0;
    case WM_VSCROLL:
        VerticalScroll(hwnd, *s, wParam, lParam);
        return 0;
    case WM_HSCROLL:
        HorizontalScroll(hwnd, *s, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        ButtonDown(hwnd, lock.block(), *s, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Nothing is selected here: the first click of the pair came as WM_LBUTTONDOWN and did
        // that.
        vlb::Notify(hwnd, s->id, LBN_DBLCLK, lock.block());
        return 0;
    case VLB_GETCOUNT:
        return s->lineCount;
    case VLB_GETSELCOUNT:
        return s->selCount;
    case VLB_GETCHARWIDTH:
        return s->charWidth;
    case VLB_GETSELTEXT:
        return SelectedText(*s, wParam);
    case VLB_GETSEL:
        // With LBS_MULTIPLESEL the result is a memory handle that still belongs to the control, so
        // the caller may lock it but must not free it.
        return s->multiSelect ? static_cast<LRESULT>(s->selLines) : static_cast<LRESULT>(s->selectedLine);
    case VLB_SETVIEW:
        vlb::SetView(hwnd, *s, wParam, static_cast<LONG>(lParam));
        return 1;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
