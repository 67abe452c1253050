// The kernel half of the layer: global memory, string tables, the clock,
// instances and the open-file limit, plus start-up of the layer itself.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/constants.h"
#include "platform/kernel/clock.h"
#include "platform/types.h"

// ---- Global memory ----
// A real handle table: every block has a lock count; moveable and fixed blocks
// both stay where they are while they live, GMEM_ZEROINIT fills with zeros.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
void* GlobalLock(HGLOBAL block);       // nullptr for a bad handle; counts one lock
BOOL GlobalUnlock(HGLOBAL block);      // TRUE while the block is still locked
HGLOBAL GlobalFree(HGLOBAL block);     // 0 on success, the handle on failure
// Keeps the contents up to the smaller size; GMEM_ZEROINIT zero-fills growth.
// 0 on failure, and the block is then left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size, UINT flags);
DWORD GlobalSize(HGLOBAL block);
UINT GlobalFlags(HGLOBAL block);       // the lock count in the low byte
HGLOBAL GlobalHandle(const void* pointer);
// Number of blocks allocated and not yet freed (for leak checks).
size_t GlobalLiveBlocks();
// For tests: the n-th (1-based) future allocation (GlobalAlloc, or a
// GlobalReAlloc that needs new memory) fails as if memory had run out.
void GlobalInjectFault(int nth);
void GlobalClearFaults();

// ---- Strings ----
// Copies at most size-1 characters and a terminating zero; answers the number
// of characters copied, 0 when the id has no string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// Provides the string table of an instance. The table of instance 0 is the
// program's own and serves every instance that has none of its own.
void RegisterStringTable(HINSTANCE instance, std::map<UINT, std::string> table);

// ---- Clock ----: platform/kernel/clock.h

// ---- Instances and modules ----
// A handle no other live instance holds (nonzero), or 0 when none can be had.
// The registry lives outside the working directory ($XDG_RUNTIME_DIR/kestrum, else
// /tmp/kestrum-$UID), in a directory of this user's alone (owner, mode, not a
// link); where there is none, a hidden lock file in the working directory takes
// its place. Its locks vanish when a process dies. The instance belongs to the
// working directory it was acquired in.
HINSTANCE AcquireInstance();
void ReleaseInstance();
// The number of live instances of the program in this instance's working
// directory (by device and inode); instances elsewhere do not count. When the
// others cannot be seen (InstancesUnknown) the answer is 2: never alone.
int GetModuleUsage(HINSTANCE instance);
bool OtherInstanceRunning();
// True when an instance was acquired but neither the registry nor a lock file in
// the working directory could be used: whether other instances run there is
// unknown, and what needs to be alone (Add New Word, the start-up clean-up) is
// refused with a message.
bool InstancesUnknown();
// For tests: keep the registry in this directory instead (created if needed).
void SetInstanceRegistryDirectory(const std::string& directory);

// Raises the number of files the program may hold open; answers the number it got.
UINT SetHandleCount(UINT count);

// ---- Start-up of the layer ----
enum class Backend { Headless, Console, Terminal };
// Headless also switches to the virtual clock. FALSE when the backend cannot start.
bool PlatformInit(Backend backend);
// Destroys every window, kills every timer and hook, drops the backend.
void PlatformShutdown();
