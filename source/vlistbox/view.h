// The view operations of the virtual list box, shared by its message handlers: filling and
// scrolling the rows, the caret, the selection, painting and the re-lay-out after a resize.
// Every operation takes the control's state locked by the caller and leaves these true:
//   0 <= topLine <= max(0, lineCount - rows);
//   0 <= caretLine <= lineCount - 1 whenever the source has lines.
#pragma once

#include "vlistbox/virtual_list_box.h"

namespace vlb {

// A global block locked for the life of the object.
template <class T>
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
    ~Locked() {
        if (data_) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    T* get() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    HGLOBAL block_;
    T* data_;
};

// Line scroll codes (the SB_* codes of the vertical bar).
constexpr int ScrollLineUp = 0, ScrollLineDown = 1, ScrollPageUp = 2, ScrollPageDown = 3;
// The selection code of a mouse click.
constexpr int SelectByMouse = 0;

// Sends a notification code to the parent as WM_COMMAND. Answers false when the control's state
// is gone afterwards (the parent destroyed the control while it was told).
bool Notify(HWND hwnd, uint16_t id, WORD code, HGLOBAL state);

// Asks the source. Text requests get the shared line buffer, emptied first, so that a source
// that answers without writing leaves an empty line rather than the previous one.
LONG Ask(const VirtualListBoxState& s, WORD request, LONG* line, bool text);

// VLB_SETVIEW: mode 1 puts `line` at the top (as near as the clamp allows); mode 0 refills the
// rows at the current top. Fetches at most `rows` lines. The caret and selection stay.
void SetView(HWND hwnd, VirtualListBoxState& s, int mode, LONG line);
// Scrolls by a line or a page; answers 1 if the view moved, 0 if not (then nothing is redrawn).
int LineScroll(HWND hwnd, VirtualListBoxState& s, int code);
// Moves the caret for a scroll code (0 to 3) or a key (VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT,
// VK_HOME, VK_END).
void CaretMove(VirtualListBoxState& s, int code);
// Selects the caret line for a key code or SelectByMouse, and tells the parent LBN_SELCHANGE
// (LBN_ERRSPACE if the selection array could not grow). Answers false when the state is gone.
bool Select(HWND hwnd, HGLOBAL stateBlock, VirtualListBoxState& s, int code);
// WM_PAINT: draws every row, then highlights the selection.
void Paint(HWND hwnd, VirtualListBoxState& s);
// Inverts the rows that show a selected line.
void Highlight(HWND hwnd, const VirtualListBoxState& s);
// WM_SIZE: new metrics and buffers, the vertical range and page for the new lines and rows, and
// the view re-laid out around the caret's first item.
void Resize(HWND hwnd, HGLOBAL stateBlock, VirtualListBoxState& s);
// Sets the vertical range from lineCount and rows (thumbRangeMax with it) and the page to the
// rows shown, in the range's units: at creation and after every resize.
void SetVerticalRange(HWND hwnd, const VirtualListBoxState& s);
// Sets the vertical thumb from topLine, scaled to 0 .. thumbRangeMax.
void SetThumb(HWND hwnd, const VirtualListBoxState& s);
// The top line for a released thumb at `position`.
LONG TopForThumb(const VirtualListBoxState& s, unsigned position);

// The system fixed font's metrics and the client rectangle of the list box, as the layout uses
// them: charWidth, lineHeight (each at least 1), rows and columns (1 to 255).
struct Layout {
    RECT clientRect;
    uint16_t charWidth, lineHeight;
    uint8_t rows, columns;
};
Layout MeasureLayout(HWND hwnd);

}  // namespace vlb
