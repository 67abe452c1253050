// The desktop backend: a native window (SDL2) is the layer's screen, drawn with a real font
// (SDL2_ttf, found through fontconfig), with the mouse, the wheel and the desktop's clipboard.
// Kept in a library of its own (kestrum_desktop) so that programs without a window (kestrum-cli)
// do not link SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/backends/backend.h"

// Opens the window; nullptr with the reason in *why when there is no display to open it on (or
// no font). The window opens as large as `columns` x `rows` cells.
std::unique_ptr<BackendDriver> MakeDesktopBackend(std::string* why, int columns = 88, int rows = 28);
