// The one 16-bit handle space of the layer: every handle (windows, global
// blocks, hooks, DCs, GDI objects...) comes from NewHandle, so a handle of one
// kind is never mistaken for another, and a freed number is not handed out
// again until the whole space has been used once.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

enum class HandleKind : uint8_t { None, Window, Global, Hook, Timer, DC, GdiObject, Menu, Icon,
                                  Cursor, Other };
HANDLE NewHandle(HandleKind kind);
void FreeHandle(HANDLE handle);
HandleKind KindOf(HANDLE handle);

}  // namespace platform
