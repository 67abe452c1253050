// The desktop: the whole screen, on which the top-level windows lie.
#pragma once

namespace platform {

// After the screen changed size: moves every top-level window that would be out of reach back
// onto the screen (its caption row and the start of its frame visible; the bottom row is left to
// the icons; a window taller than the screen at the top), fits a maximised window to the new
// size, lays the icons of minimised windows out again along the bottom row, and marks the
// screen for repainting. A window that is still reachable keeps its place.
void KeepWindowsReachable();

}  // namespace platform
