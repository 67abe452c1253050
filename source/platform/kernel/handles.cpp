// The one 16-bit handle space of the layer. Numbers are handed out in a
// cycle over 1..0xFFFF, skipping live ones, so a freed number comes back only
// after every other number has been used: stale handles stay stale.
#include <array>

#include "platform/kernel/handles.h"

namespace platform {
namespace {
// Zero-initialised (HandleKind::None) at load time: no 64 KB to clear, and only the pages of
// the numbers in use are ever touched.
std::array<HandleKind, 0x10000>& Kinds() {
    static std::array<HandleKind, 0x10000> kinds{};
    return kinds;
}
unsigned nextHandle = 0x0100;  // small numbers are left for constants such as HWND_BOTTOM
}  // namespace

HANDLE NewHandle(HandleKind kind) {
    auto& kinds = Kinds();
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        unsigned h = nextHandle;
        nextHandle = nextHandle >= 0xFFFD ? 0x0100 : nextHandle + 1;
        if (kinds[h] == HandleKind::None) {
            kinds[h] = kind;
            return static_cast<HANDLE>(h);
        }
    }
    return 0;
}

void FreeHandle(HANDLE handle) {
    if (handle) Kinds()[handle] = HandleKind::None;
}

HandleKind KindOf(HANDLE handle) { return Kinds()[handle]; }

}  // namespace platform
