// Global memory with lock counts, string tables, the clock and the open-file
// limit.
#include "platform/kernel/kernel.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/kernel/handles.h"

// ---- Global memory ----
namespace {
// A block's entry stays in the map under its handle while `data` may change: growing swaps the
// buffer, so pointers from an earlier GlobalLock can go stale though the handle does not. `size`
// is the size asked for, which can be 0 or, after shrinking, less than the buffer holds.
struct Block {
    char* data = nullptr;
    DWORD size = 0;
    UINT flags = 0;
    unsigned locks = 0;
};
std::unordered_map<HGLOBAL, Block>& Blocks() {
    static std::unordered_map<HGLOBAL, Block> blocks;
    return blocks;
}
// Counted down by AllocateBytes, so both GlobalAlloc and a growing GlobalReAlloc use them up;
// shrinking does not.
std::vector<int> allocationFaults;  // countdowns to failing allocations

// Blocks of zero bytes still get a distinct address to lock.
char* AllocateBytes(DWORD size, bool zero) {
    bool fail = false;
    for (auto it = allocationFaults.begin(); it != allocationFaults.end();) {
        // The loop goes on after a hit so that each countdown sees this allocation. With 1 and 3
        // pending, this call fails and leaves 2, which fails the call after next.
        if (--*it == 0) {
            fail = true;
            it = allocationFaults.erase(it);
        } else {
            ++it;
        }
    }
    if (fail) return nullptr;
    size_t n = size ? size : 1;
    char* p = zero ? static_cast<char*>(std::calloc(n, 1)) : static_cast<char*>(std::malloc(n));
    return p;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    char* data = AllocateBytes(size, (flags & GMEM_ZEROINIT) != 0);
    if (!data) return 0;
    // The bytes come first, so a failed allocation uses up no handle; when the handle space is
    // full, the bytes are given back.
    HGLOBAL h = platform::NewHandle(platform::HandleKind::Global);
    if (!h) {
        std::free(data);
        return 0;
    }
    Blocks()[h] = Block{data, size, flags, 0};
    return h;
}

void* GlobalLock(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return nullptr;
    ++it->second.locks;
    return it->second.data;
}

// TRUE means the block is still locked after this call. FALSE covers the last unlock as well as an
// unknown or unlocked block.
BOOL GlobalUnlock(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end() || it->second.locks == 0) return FALSE;
    --it->second.locks;
    return it->second.locks > 0 ? TRUE : FALSE;
}

// Frees whatever the lock count is. Returns 0 on success and the handle itself when it is unknown,
// so a second free is reported rather than done.
HGLOBAL GlobalFree(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return block;
    std::free(it->second.data);
    Blocks().erase(it);
    platform::FreeHandle(block);
    return 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size, UINT flags) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return 0;
    Block& b = it->second;
    // With GMEM_MODIFY only the discardable flag changes; `size` is ignored and the bytes stay
    // put.
    if (flags & GMEM_MODIFY) {
        b.flags = static_cast<UINT>((b.flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE));
        return block;
    }
    if (size <= b.size) {  // shrinking keeps the block where it is
        b.size = size;
        return block;
    }
    // A locked block may move only when the caller says it may.
    if (b.locks > 0 && !(flags & GMEM_MOVEABLE)) return 0;
    // The old buffer is released only after the new one is filled, so a failed growth leaves the
    // block, its contents and its size intact.
    char* data = AllocateBytes(size, false);
    if (!data) return 0;
    std::memcpy(data, b.data, b.size);
    if (flags & GMEM_ZEROINIT) std::memset(data + b.size, 0, size - b.size);
    std::free(b.data);
    b.data = data;
    b.size = size;
    return block;
}

DWORD GlobalSize(HGLOBAL block) {
    auto it = Blocks().find(block);
    return it == Blocks().end() ? 0 : it->second.size;
}

UINT GlobalFlags(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return 0;
    return static_cast<UINT>((it->second.locks & 0xFF) | (it->second.flags & GMEM_DISCARDABLE));
}

// Only the exact start address of a block matches, not a pointer into it; the search walks all
// live blocks.
HGLOBAL GlobalHandle(const void* pointer) {
    for (const auto& [h, b] : Blocks())
        if (b.data == pointer) return h;
    return 0;
}

size_t GlobalLiveBlocks() { return Blocks().size(); }

// 1 fails the next allocation; values below 1 are ignored.
void GlobalInjectFault(int nth) {
    if (nth >= 1) allocationFaults.push_back(nth);
}

void GlobalClearFaults() { allocationFaults.clear(); }

// ---- Strings ----
namespace {
std::map<HINSTANCE, std::map<UINT, std::string>>& StringTables() {
    static std::map<HINSTANCE, std::map<UINT, std::string>> tables;
    return tables;
}
}  // namespace

void RegisterStringTable(HINSTANCE instance, std::map<UINT, std::string> table) {
    StringTables()[instance] = std::move(table);
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    auto& tables = StringTables();
    auto t = tables.find(instance);
    // Table 0 stands in only for an instance with no table of its own; an id missing from an
    // existing table is not looked up there.
    if (t == tables.end()) t = tables.find(0);
    if (t == tables.end()) return 0;
    auto s = t->second.find(id);
    if (s == t->second.end()) return 0;
    size_t n = s->second.size();
    // Cut to leave room for the terminator: "abcdef" with size 5 gives "abcd" and returns 4.
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, s->second.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// ---- Clock ----
namespace {
using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point clockStart = SteadyClock::now();
bool virtualClock = false;
unsigned long long virtualMs = 0;
}  // namespace

DWORD GetTickCount() {
    if (virtualClock) return static_cast<DWORD>(virtualMs);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - clockStart);
    return static_cast<DWORD>(ms.count());
}

DWORD GetCurrentTime() { return GetTickCount(); }

TimeOfDay GetTimeOfDay() {
    if (virtualClock) {
        // Virtual time 0 reads as 12:00:00.000, and the day wraps: 43,200,000 ms later it reads
        // 00:00:00.000.
        unsigned long long ms = (virtualMs + 12ull * 3600 * 1000) % (24ull * 3600 * 1000);
        return TimeOfDay{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                         static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms)};
}

void UseVirtualClock(bool on) {
    // Switching on restarts at 0 only from the off state; a repeated call keeps the time reached.
    if (on && !virtualClock) virtualMs = 0;
    virtualClock = on;
}

bool UsingVirtualClock() { return virtualClock; }

void AdvanceVirtualClock(DWORD ms) {
    if (virtualClock) virtualMs += ms;
}

// ---- Open-file limit ----
UINT SetHandleCount(UINT count) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return count;
    if (limit.rlim_cur < count) {
        rlim_t wanted = count;
        if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back because setrlimit may fail; the answer then rests on the limit really in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur >= count ? count : static_cast<UINT>(limit.rlim_cur);
}
