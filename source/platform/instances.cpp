// The instance registry: one lock file per instance handle in a directory
// outside the working directory. A live instance holds an exclusive flock on
// its file; the kernel drops the lock when the process dies, so a killed
// instance frees its handle at once. Lock files are never removed (removing
// one could let two processes lock different files under the same name).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel.h"

namespace {
constexpr unsigned FirstInstance = 0x1000;
constexpr unsigned InstanceCount = 0x0F00;  // handles 0x1000 to 0x1EFF
std::string registryOverride;
int heldFd = -1;
HINSTANCE heldInstance = 0;

// A directory of ours (made if missing, owned by this user, not a link);
// empty when it cannot be had.
std::string UsableDirectory(const std::string& dir) {
    mkdir(dir.c_str(), 0700);
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    return dir;
}

std::string RegistryDirectory() {
    if (!registryOverride.empty()) return UsableDirectory(registryOverride);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string dir = UsableDirectory(std::string(runtime) + "/kestrum");
        if (!dir.empty()) return dir;
    }
    return UsableDirectory("/tmp/kestrum-" + std::to_string(getuid()));
}

std::string LockName(const std::string& dir, unsigned handle) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04X.lock", handle);
    return dir + name;
}

// True when a live process holds the lock of this handle.
bool Held(const std::string& dir, unsigned handle) {
    int fd = open(LockName(dir, handle).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
}  // namespace

void SetInstanceRegistryDirectory(const std::string& directory) { registryOverride = directory; }

HINSTANCE AcquireInstance() {
    if (heldInstance) return heldInstance;
    std::string dir = RegistryDirectory();
    for (unsigned i = 0; !dir.empty() && i < InstanceCount; ++i) {
        unsigned handle = FirstInstance + i;
        int fd = open(LockName(dir, handle).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) break;  // the registry cannot be used
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            heldFd = fd;
            heldInstance = static_cast<HINSTANCE>(handle);
            return heldInstance;
        }
        close(fd);
    }
    // Without a usable registry, a handle from the process id still tells
    // instances apart in all but the rarest case.
    heldInstance = static_cast<HINSTANCE>(FirstInstance + static_cast<unsigned>(getpid()) % InstanceCount);
    return heldInstance;
}

void ReleaseInstance() {
    if (heldFd >= 0) {
        flock(heldFd, LOCK_UN);
        close(heldFd);
    }
    heldFd = -1;
    heldInstance = 0;
}

int GetModuleUsage(HINSTANCE) {
    std::string dir = RegistryDirectory();
    int live = 0;
    if (DIR* d = dir.empty() ? nullptr : opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            unsigned handle = 0;
            char tail[8] = {};
            if (std::sscanf(e->d_name, "%4X.%5s", &handle, tail) != 2 || std::string(tail) != "lock")
                continue;
            if (handle >= FirstInstance && handle < FirstInstance + InstanceCount && Held(dir, handle))
                ++live;
        }
        closedir(d);
    }
    if (heldInstance && heldFd < 0) ++live;  // our own handle without the registry
    return live;
}

bool OtherInstanceRunning() {
    int live = GetModuleUsage(heldInstance);
    return live > (heldInstance ? 1 : 0);
}
