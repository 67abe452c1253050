// File services with DOS semantics over the C library's streams: separators,
// case-insensitive lookup of existing names, read-only by the owner-write bit
// (whoever the process runs as), text mode with CR LF, wildcard search over
// ordinary files, and fault injection for tests.
#include "platform/kernel/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

struct DosFile {
    FILE* fp = nullptr;
    bool text = false;
    bool writing = false;
    bool failed = false;  // a write or read of ours failed (injected or real)
    std::unique_ptr<char[]> buffer;
    // A replacement (DosCreateReplacement): the temporary file written, and the file it is to
    // take the place of (a link already followed).
    std::string temporary;
    std::string target;
};

namespace {

// ---- Fault injection ----
struct Fault {
    int countdown;
    bool diskFull;
};
std::multimap<DosOp, Fault> faults;

// A file system the tests make up in place of the real ones (DosSimulateFileSystem).
struct SimulatedFileSystem {
    bool on = false;
    unsigned long long total = 0;
    unsigned long long free = 0;
};
SimulatedFileSystem simulated;

// Counts one operation of this kind; true when it is to fail (errno is set).
bool FaultDue(DosOp op) {
    bool due = false;
    bool diskFull = false;
    auto range = faults.equal_range(op);
    for (auto it = range.first; it != range.second;) {
        if (--it->second.countdown == 0) {
            due = true;
            diskFull = diskFull || it->second.diskFull;
            it = faults.erase(it);
        } else {
            ++it;
        }
    }
    if (due) errno = diskFull ? ENOSPC : EIO;
    return due;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerString(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerString(a) == LowerString(b);
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Splits a path at `\` and `/`.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// The entry of `dir` whose name equals `name` without regard to case; an exact
// match wins, else the first in byte order. Empty when there is none.
std::string FindEntryNoCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == name) {
            best = entry;
            break;
        }
        if (SameNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

std::string Join(const std::string& dir, const std::string& name) {
    std::string out = dir;
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

bool OwnerWriteClear(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

// Glob with `*` and `?`, without regard to case. "*.*" matches every name.
bool WildMatch(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starP = pattern++;
            starN = name;
        } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (starP) {
            pattern = starP + 1;
            name = ++starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

int WriteRaw(DosFile* f, const char* data, size_t n) {
    if (n == 0) return 0;
    size_t done = std::fwrite(data, 1, n, f->fp);
    if (done != n) {
        f->failed = true;
        return -1;
    }
    return 0;
}

// Writes n bytes, expanding "\n" to CR LF in text mode; answers bytes taken.
size_t WriteTranslated(DosFile* f, const char* data, size_t n) {
    if (!f->text) {
        size_t done = std::fwrite(data, 1, n, f->fp);
        if (done != n) f->failed = true;
        return done;
    }
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (data[i] != '\n') continue;
        if (WriteRaw(f, data + start, i - start) != 0 || WriteRaw(f, "\r\n", 2) != 0) return start;
        start = i + 1;
    }
    if (WriteRaw(f, data + start, n - start) != 0) return start;
    return n;
}

// One character, CR LF read as "\n" in text mode; -1 at the end.
int GetTranslated(DosFile* f) {
    int c = std::fgetc(f->fp);
    if (c == '\r' && f->text) {
        int next = std::fgetc(f->fp);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, f->fp);
    }
    return c;
}

// Takes an open descriptor as a stream when it is a regular file (clearing O_NONBLOCK, and
// emptying it when `truncate`); else closes it and answers nullptr (errno EINVAL for a device,
// pipe or socket, EISDIR for a directory). `openFlags` are the flags it was opened with: F_SETFL
// changes only the status flags (O_APPEND, O_NONBLOCK and the like) and ignores the access mode
// and creation flags, so handing them back without O_NONBLOCK clears it as reading the flags
// with F_GETFL first would, one call fewer.
FILE* AdoptRegularFile(int fd, int openFlags, bool truncate, const char* mode) {
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0 || (truncate && ftruncate(fd, 0) != 0)) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    FILE* fp = fdopen(fd, mode);
    if (!fp) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return fp;
}

DosFile* NewStream(FILE* fp, bool text, bool writing, size_t bufferSize) {
    auto* f = new DosFile;
    f->fp = fp;
    f->text = text;
    f->writing = writing;
    if (bufferSize > 0) {
        f->buffer.reset(new char[bufferSize]);
        std::setvbuf(fp, f->buffer.get(), _IOFBF, bufferSize);
    }
    return f;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a directory's entries (a rename in it) to the disk. File systems that cannot sync
// a directory (EINVAL) keep their entries by their own means.
bool SyncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = FaultDue(DosOp::Sync) ? false : fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

// The file that a replacement of `path` puts itself in place of: the path resolved without
// regard to case, and a symbolic link followed to its (regular) target, so that the link stays
// a link. Empty, with errno set, when the name exists and is not a regular file (a directory,
// device, pipe, socket, or a link to one or to nothing).
std::string ReplacementTarget(const char* path) {
    std::string real = DosResolvePath(path);
    struct stat st;
    if (lstat(real.c_str(), &st) != 0) return real;  // a new file
    if (S_ISLNK(st.st_mode)) {
        char* followed = realpath(real.c_str(), nullptr);
        if (!followed) {
            errno = ENOENT;
            return {};
        }
        real = followed;
        std::free(followed);
        if (stat(real.c_str(), &st) != 0) return {};
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    return real;
}

enum class Placed { Synced, No, NotSynced };

// Puts the complete, synced file `temporary` in the place of `destination` in one step, and
// syncs the directory so that the new name survives a power cut. Refuses a destination that is
// read-only or not a regular file. The temporary file is left where it is when not placed.
Placed PutInPlace(const std::string& temporary, const char* destination) {
    if (FaultDue(DosOp::Rename)) return Placed::No;
    const std::string target = ReplacementTarget(destination);
    if (target.empty()) return Placed::No;
    if (Exists(target) && OwnerWriteClear(target)) {
        errno = EACCES;
        return Placed::No;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) return Placed::No;
    return SyncDirectory(DirectoryOf(target)) ? Placed::Synced : Placed::NotSynced;
}

}  // namespace

std::string DosResolvePath(const char* path) {
    if (!path) return {};
    std::string p = path;
    bool absolute = !p.empty() && (p[0] == '/' || p[0] == '\\');
    std::vector<std::string> parts = Components(p);
    std::string current;
    if (absolute) current.push_back('/');
    bool lookingUp = true;
    for (const std::string& part : parts) {
        if (part == "." || part == ".." || !lookingUp) {
            current = Join(current, part);
            continue;
        }
        std::string candidate = Join(current, part);
        if (Exists(candidate)) {
            current = candidate;
            continue;
        }
        std::string found = FindEntryNoCase(current, part);
        if (found.empty()) {
            lookingUp = false;  // the rest does not exist: keep it as given
            current = candidate;
        } else {
            current = Join(current, found);
        }
    }
    if (current.empty()) return std::string(absolute ? "/" : ".");
    return current;
}

DosFile* DosOpen(const char* path, const char* mode, size_t bufferSize) {
    if (!path || !mode || !*path) return nullptr;
    if (FaultDue(DosOp::Open)) return nullptr;
    bool read = false, write = false, append = false, plus = false, binary = false;
    for (const char* m = mode; *m; ++m) {
        switch (*m) {
            case 'r': read = true; break;
            case 'w': write = true; break;
            case 'a': append = true; break;
            case '+': plus = true; break;
            case 'b': binary = true; break;
            case 't': binary = false; break;
            default: errno = EINVAL; return nullptr;
        }
    }
    if (int(read) + int(write) + int(append) != 1) {
        errno = EINVAL;
        return nullptr;
    }
    std::string real = DosResolvePath(path);
    bool wantsWrite = write || append || plus;
    struct stat st;
    if (stat(real.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) {  // not even opened: opening some devices has effects
            errno = EINVAL;
            return nullptr;
        }
        if (wantsWrite && (st.st_mode & S_IWUSR) == 0) {
            errno = EACCES;
            return nullptr;
        }
    }
    // Opened without blocking (a FIFO would wait for its other end), then refused unless it is
    // a regular file: a device or a pipe is never read as a file nor truncated and written.
    int flags = O_CLOEXEC | O_NONBLOCK | (wantsWrite ? (read || plus ? O_RDWR : O_WRONLY) : O_RDONLY);
    if (write || append) flags |= O_CREAT;
    if (append) flags |= O_APPEND;
    const int fd = open(real.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    FILE* fp = AdoptRegularFile(fd, flags, write, read ? (plus ? "r+" : "r") : write ? (plus ? "w+" : "w") : (plus ? "a+" : "a"));
    if (!fp) return nullptr;
    return NewStream(fp, !binary, wantsWrite, bufferSize);
}

DosFile* DosOpenRegular(const char* path, size_t bufferSize, DosEntry* found) {
    DosEntry ignored;
    DosEntry& entry = found != nullptr ? *found : ignored;
    entry = DosEntry::CannotOpen;
    if (!path || !*path) return nullptr;
    if (FaultDue(DosOp::Open)) return nullptr;
    const std::string real = DosResolvePath(path);
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = open(real.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) entry = DosEntry::Missing;
        if (errno == EISDIR) entry = DosEntry::Directory;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        entry = S_ISDIR(st.st_mode) ? DosEntry::Directory : DosEntry::NotRegular;
        close(fd);
        return nullptr;
    }
    // A regular file never blocks; reads go on as they always do (the status flags it was
    // opened with, less O_NONBLOCK: see AdoptRegularFile).
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    auto* f = new DosFile;
    f->fp = fp;
    if (bufferSize > 0) {
        f->buffer.reset(new char[bufferSize]);
        std::setvbuf(fp, f->buffer.get(), _IOFBF, bufferSize);
    }
    entry = DosEntry::Regular;
    return f;
}

size_t DosRead(DosFile* f, void* buffer, size_t count) {
    if (!f || !buffer) return 0;
    if (FaultDue(DosOp::Read)) {
        f->failed = true;
        return 0;
    }
    if (!f->text) return std::fread(buffer, 1, count, f->fp);
    char* out = static_cast<char*>(buffer);
    size_t n = 0;
    while (n < count) {
        int c = GetTranslated(f);
        if (c == EOF) break;
        out[n++] = static_cast<char>(c);
    }
    return n;
}

size_t DosWrite(DosFile* f, const void* buffer, size_t count) {
    if (!f || !buffer) return 0;
    if (FaultDue(DosOp::Write)) {
        f->failed = true;
        return 0;
    }
    const size_t written = WriteTranslated(f, static_cast<const char*>(buffer), count);
    if (simulated.on) simulated.free -= std::min<unsigned long long>(simulated.free, written);
    return written;
}

int DosGetc(DosFile* f) {
    if (!f) return -1;
    if (FaultDue(DosOp::Read)) {
        f->failed = true;
        return -1;
    }
    int c = GetTranslated(f);
    return c == EOF ? -1 : c;
}

char* DosGets(char* buffer, int size, DosFile* f) {
    if (!f || !buffer || size <= 0) return nullptr;
    if (FaultDue(DosOp::Read)) {
        f->failed = true;
        return nullptr;
    }
    int n = 0;
    while (n < size - 1) {
        int c = GetTranslated(f);
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n == 0 ? nullptr : buffer;
}

int DosPuts(const char* text, DosFile* f) {
    if (!f || !text) return -1;
    size_t n = std::strlen(text);
    return DosWrite(f, text, n) == n ? 0 : -1;
}

int DosPrintf(DosFile* f, const char* format, ...) {
    if (!f || !format) return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        return -1;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    if (DosWrite(f, text.data(), text.size()) != text.size()) return -1;
    return length;
}

int DosSeek(DosFile* f, long offset, int whence) {
    if (!f) return -1;
    return std::fseek(f->fp, offset, whence) == 0 ? 0 : -1;
}

long DosTell(DosFile* f) { return f ? std::ftell(f->fp) : -1L; }

int DosFlush(DosFile* f) {
    if (!f) return -1;
    if (std::fflush(f->fp) != 0) {
        f->failed = true;
        return -1;
    }
    return 0;
}

int DosClose(DosFile* f) {
    if (!f) return -1;
    bool bad = f->writing && (f->failed || std::ferror(f->fp));
    if (std::fclose(f->fp) != 0) bad = true;
    if (FaultDue(DosOp::Close)) bad = true;
    delete f;
    return bad ? -1 : 0;
}

int DosEof(DosFile* f) { return f ? std::feof(f->fp) : 1; }

int DosError(DosFile* f) { return f ? (f->failed || std::ferror(f->fp)) : 1; }

void DosClearError(DosFile* f) {
    if (!f) return;
    f->failed = false;
    std::clearerr(f->fp);
}

int DosRemove(const char* path) {
    if (!path || !*path) return -1;
    if (FaultDue(DosOp::Remove)) return -1;
    std::string real = DosResolvePath(path);
    struct stat st;
    if (lstat(real.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (OwnerWriteClear(real)) {
        errno = EACCES;
        return -1;
    }
    return unlink(real.c_str()) == 0 ? 0 : -1;
}

int DosRename(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
    if (FaultDue(DosOp::Rename)) return -1;
    std::string realFrom = DosResolvePath(from);
    std::string realTo = DosResolvePath(to);
    if (!Exists(realFrom)) {
        errno = ENOENT;
        return -1;
    }
    if (Exists(realTo)) {
        // Only a change of case of the same name is allowed over an existing name.
        if (!DosSameFile(realFrom.c_str(), realTo.c_str())) {
            errno = EEXIST;
            return -1;
        }
        std::string target = realTo.substr(0, realTo.rfind('/') + 1);
        std::vector<std::string> parts = Components(to);
        target += parts.empty() ? std::string() : parts.back();
        return std::rename(realFrom.c_str(), target.c_str()) == 0 ? 0 : -1;
    }
    if (renameat2(AT_FDCWD, realFrom.c_str(), AT_FDCWD, realTo.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without no-replace renames: link, then unlink the old name.
    if (link(realFrom.c_str(), realTo.c_str()) != 0) return -1;
    unlink(realFrom.c_str());
    return 0;
}

int DosReplace(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
    std::string realFrom = DosResolvePath(from);
    if (!Exists(realFrom)) {
        errno = ENOENT;
        return -1;
    }
    // The new content reaches the disk before its name does.
    const int fd = open(realFrom.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const bool synced = !FaultDue(DosOp::Sync) && fsync(fd) == 0;
    close(fd);
    if (!synced) return -1;
    return PutInPlace(realFrom, to) == Placed::Synced ? 0 : -1;
}

std::string DosReplacementTarget(const char* destination) {
    if (!destination || !*destination) return {};
    return ReplacementTarget(destination);
}

DosFile* DosCreateReplacement(const char* destination, const char* mode, size_t bufferSize,
                              const char* temporaryName) {
    if (!destination || !*destination || !mode) return nullptr;
    const bool text = std::strchr(mode, 'b') == nullptr;
    if (std::strchr(mode, 'w') == nullptr || std::strchr(mode, 'r') || std::strchr(mode, 'a') ||
        std::strchr(mode, '+')) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string target = ReplacementTarget(destination);
    if (target.empty()) return nullptr;
    struct stat targetStat;
    const bool exists = stat(target.c_str(), &targetStat) == 0;
    if (exists && (targetStat.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return nullptr;
    }
    const std::string dir = DirectoryOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    std::string temporary;
    if (temporaryName) {
        temporary = DosResolvePath(Join(dir, temporaryName).c_str());
    } else {
        static unsigned serial = 0;
        temporary = Join(dir, "." + base + "." + std::to_string(static_cast<long>(getpid())) + "." +
                                  std::to_string(++serial) + "~");
    }
    if (FaultDue(DosOp::Open)) return nullptr;
    struct stat st;
    if (lstat(temporary.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return nullptr;
    }
    // Never through a link or into a pipe left under the temporary name.
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = open(temporary.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    FILE* fp = AdoptRegularFile(fd, flags, true, "w");
    if (!fp) return nullptr;
    // The replacement keeps the permissions of the file it replaces.
    if (exists) fchmod(fileno(fp), targetStat.st_mode & 07777);
    DosFile* f = NewStream(fp, text, true, bufferSize);
    f->temporary = temporary;
    f->target = target;  // checked again when the replacement is put in place
    return f;
}

int DosCommitReplacement(DosFile* f) {
    if (!f) return -1;
    bool ok = !f->failed && std::fflush(f->fp) == 0 && !std::ferror(f->fp);
    if (ok && (FaultDue(DosOp::Sync) || fsync(fileno(f->fp)) != 0)) ok = false;
    if (std::fclose(f->fp) != 0) ok = false;
    if (FaultDue(DosOp::Close)) ok = false;
    const Placed placed = ok ? PutInPlace(f->temporary, f->target.c_str()) : Placed::No;
    if (placed == Placed::No) {
        const int error = errno;
        unlink(f->temporary.c_str());
        errno = error;
    }
    delete f;
    if (!ok) return -1;
    return placed == Placed::Synced ? 0 : placed == Placed::No ? -2 : -3;
}

void DosDiscardReplacement(DosFile* f) {
    if (!f) return;
    std::fclose(f->fp);
    unlink(f->temporary.c_str());
    delete f;
}

int DosMakeDirectory(const char* path) {
    if (!path || !*path) return -1;
    if (FaultDue(DosOp::MakeDirectory)) return -1;
    std::string real = DosResolvePath(path);
    return mkdir(real.c_str(), 0777) == 0 ? 0 : -1;
}

int DosAccess(const char* path, int mode) {
    if (!path || !*path) return -1;
    std::string real = DosResolvePath(path);
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return -1;
    if ((mode & 2) && ((st.st_mode & S_IWUSR) == 0 || access(real.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return -1;
    }
    if ((mode & 4) && access(real.c_str(), R_OK) != 0) return -1;
    return 0;
}

bool DosIsReadOnly(const char* path) { return path && OwnerWriteClear(DosResolvePath(path)); }

bool DosSetReadOnly(const char* path, bool readOnly) {
    if (!path) return false;
    std::string real = DosResolvePath(path);
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(real.c_str(), mode) == 0;
}

bool DosIsDirectory(const char* path) {
    if (!path) return false;
    struct stat st;
    return stat(DosResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DosSameFile(const char* a, const char* b) {
    if (!a || !b) return false;
    struct stat sa, sb;
    if (stat(DosResolvePath(a).c_str(), &sa) != 0 || stat(DosResolvePath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<std::string> DosFindFiles(const char* pattern) {
    std::vector<std::string> names;
    if (!pattern || !*pattern) return names;
    std::string p = pattern;
    size_t cut = p.find_last_of("/\\");
    std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? p : p.substr(cut + 1);
    if (wild.empty()) return names;
    std::string realDir = dir.empty() ? "." : DosResolvePath(dir.c_str());
    DIR* d = opendir(realDir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!WildMatch(wild.c_str(), name.c_str())) continue;
        struct stat st;
        if (stat(Join(realDir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = LowerString(a), lb = LowerString(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

void DosInjectFault(DosOp op, int nth, bool diskFull) {
    if (nth < 1) return;
    faults.emplace(op, Fault{nth, diskFull});
}

void DosClearFaults() {
    faults.clear();
    simulated = SimulatedFileSystem{};
}

void DosSimulateFileSystem(unsigned long long totalBytes, unsigned long long freeBytes) {
    simulated = SimulatedFileSystem{true, totalBytes, freeBytes};
}

namespace {
bool SpaceOf(const struct statvfs& fs, unsigned long long* totalBytes, unsigned long long* freeBytes) {
    const unsigned long long unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    if (totalBytes) *totalBytes = static_cast<unsigned long long>(fs.f_blocks) * unit;
    if (freeBytes) *freeBytes = static_cast<unsigned long long>(fs.f_bavail) * unit;
    return true;
}
bool SimulatedSpace(unsigned long long* totalBytes, unsigned long long* freeBytes) {
    if (totalBytes) *totalBytes = simulated.total;
    if (freeBytes) *freeBytes = simulated.free;
    return true;
}
}  // namespace

bool DosFileSystemSpace(DosFile* f, unsigned long long* totalBytes, unsigned long long* freeBytes) {
    if (!f) return false;
    if (simulated.on) return SimulatedSpace(totalBytes, freeBytes);
    struct statvfs fs;
    if (fstatvfs(fileno(f->fp), &fs) != 0) return false;
    return SpaceOf(fs, totalBytes, freeBytes);
}

bool DosPathSpace(const char* path, unsigned long long* totalBytes, unsigned long long* freeBytes) {
    if (!path || !*path) return false;
    if (simulated.on) return SimulatedSpace(totalBytes, freeBytes);
    std::string real = DosResolvePath(path);
    struct statvfs fs;
    if (statvfs(real.c_str(), &fs) != 0) {
        // A name still to be made: its directory.
        const size_t slash = real.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
        if (statvfs(dir.c_str(), &fs) != 0) return false;
    }
    return SpaceOf(fs, totalBytes, freeBytes);
}

long long DosFileSize(const char* path) {
    if (!path || !*path) return -1;
    struct stat st;
    if (stat(DosResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

int DosTruncate(DosFile* f, long size) {
    if (!f || size < 0) return -1;
    if (std::fflush(f->fp) != 0) {
        f->failed = true;
        return -1;
    }
    return ftruncate(fileno(f->fp), static_cast<off_t>(size)) == 0 ? 0 : -1;
}

int DosPendingFaults() { return static_cast<int>(faults.size()); }
