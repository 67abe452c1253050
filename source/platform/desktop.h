// The desktop: the whole screen, on which the top-level windows lie.
#pragma once

namespace platform {

// After the screen changed size: moves every top-level window that would be out of reach back
// onto the screen (its caption row and the start of its frame visible; the bottom row is left to
// the icons), lays the icons of minimised windows out again along the bottom row, and marks the
// screen for repainting. A window that is still reachable keeps its place.
void KeepWindowsReachable();

}  // namespace platform
