// The desktop after the screen changed size: every top-level window stays reachable.
#include "platform/user/desktop.h"

#include <algorithm>

#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

namespace platform {

namespace {

// Where a window of `rect` goes on a screen of width x height so that its caption row and the
// start of its frame are on the screen: it keeps its place if that is so, else it moves back in
// as far as it must (a window larger than the screen to the top left corner).
RECT Reachable(const RECT& rect, int width, int height) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int left = rect.left, top = rect.top;
    // The bottom row of cells belongs to the icons of minimised windows. A window that reaches
    // into it moves up as far as it must, and one taller than the rest of the screen to the top
    // row, so that as much of it shows as can.
    const int above = height - CellsY(1);
    if (top + h > above) top = std::min(top, above - h);
    if (top < 0) top = 0;
    if (left + w > width) left = std::max(0, width - w);
    if (left < 0 && left + w < CellsX(4)) left = 0;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w),
                static_cast<int16_t>(top + h)};
}

}  // namespace

void KeepWindowsReachable() {
    Screen& screen = TheScreen();
    int width = screen.width(), height = screen.height();
    std::vector<HWND> windows = TopLevelWindows();
    for (HWND hwnd : windows) {
        Window* w = FindWindowRecord(hwnd);
        if (!w) continue;
        if (w->iconic) {
            w->restoreRect = Reachable(w->restoreRect, width, height);
            continue;
        }
        if (w->zoomed) {
            // A maximised window follows the screen's size.
            w->restoreRect = Reachable(w->restoreRect, width, height);
            SetWindowPos(hwnd, 0, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        RECT to = Reachable(w->rect, width, height);
        if (to.left != w->rect.left || to.top != w->rect.top)
            SetWindowPos(hwnd, 0, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayOutIcons();  // along the new bottom row
    InvalidateEverything();
}

}  // namespace platform
