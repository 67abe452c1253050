// The instance registry. A live instance holds an exclusive flock on the lock file of its
// handle, so that no two live instances hold one handle, and a lock on one byte (the handle's
// place) of the lock file of its working directory, named by the directory's device and inode:
// the instances that count for each other are those of one working directory. The kernel
// drops every lock when a process dies, so a killed instance frees its handle and its place at
// once. Lock files are never removed (removing one could let two processes lock different files
// under the same name).
//
// The registry is a directory of this user's alone: owned by this user, writable by nobody
// else, not a symbolic link. Where none can be had, the instances of a working directory meet
// in a hidden lock file in that directory instead (their handles are then unique within it);
// where even that cannot be used, nothing is known of the others, and the program must not act
// as if it were alone (InstancesUnknown).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/kernel.h"

namespace {
constexpr unsigned FirstInstance = 0x1000;
constexpr unsigned InstanceCount = 0x0F00;  // handles 0x1000 to 0x1EFF
constexpr const char* HiddenLockName = ".kestrum.lock";
std::string registryOverride;
int heldFd = -1;   // the handle's lock file in the registry
int placeFd = -1;  // the working directory's lock file, one byte of it locked
HINSTANCE heldInstance = 0;
bool known = false;

// A directory of ours: made if missing; owned by this user, writable by nobody else, and not a
// symbolic link. Empty when it cannot be had.
std::string UsableDirectory(const std::string& dir) {
    mkdir(dir.c_str(), 0700);
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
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

// The lock file of the current working directory in the registry, by its identity.
std::string PlaceName(const std::string& dir) {
    struct stat st;
    if (stat(".", &st) != 0) return {};
    char name[64];
    std::snprintf(name, sizeof name, "/dir-%llx-%llx.lock", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return dir + name;
}

int OpenLockFile(const std::string& path) {
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Takes the place of `index` in a directory's lock file (a lock of the open file itself, so it
// lasts while the file stays open and no other open file can take it).
bool TakePlace(int fd, unsigned index) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(index);
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The places in [from, to) of the lock file `fd` that other open files hold.
int PlacesHeld(int fd, off_t from, off_t to) {
    if (from >= to) return 0;
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = from;
    lock.l_len = to - from;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
    const off_t end = lock.l_len == 0 ? to : lock.l_start + lock.l_len;
    return 1 + PlacesHeld(fd, from, lock.l_start) + PlacesHeld(fd, end, to);
}

// Registry mode: a handle of its own and the place of that handle in the directory's file.
bool AcquireFromRegistry(const std::string& dir) {
    const std::string place = PlaceName(dir);
    if (place.empty()) return false;
    const int placeFile = OpenLockFile(place);
    if (placeFile < 0) return false;
    for (unsigned i = 0; i < InstanceCount; ++i) {
        unsigned handle = FirstInstance + i;
        int fd = OpenLockFile(LockName(dir, handle));
        if (fd < 0) break;  // the registry cannot be used
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!TakePlace(placeFile, i)) {
                close(fd);
                break;
            }
            heldFd = fd;
            placeFd = placeFile;
            heldInstance = static_cast<HINSTANCE>(handle);
            return true;
        }
        close(fd);
    }
    close(placeFile);
    return false;
}

// Without a registry: the first free place of the working directory's hidden lock file.
bool AcquireInWorkingDirectory() {
    const int fd = OpenLockFile(HiddenLockName);
    if (fd < 0) return false;
    for (unsigned i = 0; i < InstanceCount; ++i) {
        if (TakePlace(fd, i)) {
            placeFd = fd;
            heldInstance = static_cast<HINSTANCE>(FirstInstance + i);
            return true;
        }
        if (errno != EAGAIN && errno != EACCES) break;
    }
    close(fd);
    return false;
}
}  // namespace

void SetInstanceRegistryDirectory(const std::string& directory) { registryOverride = directory; }

HINSTANCE AcquireInstance() {
    if (heldInstance) return heldInstance;
    const std::string dir = RegistryDirectory();
    known = (!dir.empty() && AcquireFromRegistry(dir)) || AcquireInWorkingDirectory();
    if (known) return heldInstance;
    // Nothing to meet the others in: a handle from the process id still tells instances apart
    // in all but the rarest case, but the program cannot know it is alone.
    heldInstance = static_cast<HINSTANCE>(FirstInstance + static_cast<unsigned>(getpid()) % InstanceCount);
    return heldInstance;
}

void ReleaseInstance() {
    if (heldFd >= 0) {
        flock(heldFd, LOCK_UN);
        close(heldFd);
    }
    if (placeFd >= 0) close(placeFd);
    heldFd = -1;
    placeFd = -1;
    heldInstance = 0;
    known = false;
}

bool InstancesUnknown() { return heldInstance != 0 && !known; }

int GetModuleUsage(HINSTANCE) {
    if (heldInstance == 0) return 0;
    // Without a way to see the others, never claim to be alone.
    if (!known) return 2;
    return 1 + PlacesHeld(placeFd, 0, static_cast<off_t>(InstanceCount));
}

bool OtherInstanceRunning() {
    int live = GetModuleUsage(heldInstance);
    return live > (heldInstance ? 1 : 0);
}
