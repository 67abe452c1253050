// The byte-for-byte file copy (see lzexpand.h).
#include "platform/kernel/lzexpand.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "platform/kernel/files.h"

namespace {

// Opens, copies and closes files through small integer handles that stand for buffered streams.
// LZOpenFile opens a stream and stores it in one shared table together with whether it may be
// written; LZCopy looks both of its handles up there, and LZClose closes the stream and drops the
// entry.
struct OpenFile {
    DosFile* file;
    bool writable;
};

// A local static is built on first use, so the table is ready even for a call made during static
// initialization.
std::map<HFILE, OpenFile>& Table() {
    static std::map<HFILE, OpenFile> table;
    return table;
}

HFILE nextHandle = 1;

void Report(OFSTRUCT* of, UINT error, const char* name) {
    if (!of) return;
    std::memset(of, 0, sizeof *of);
    of->cBytes = static_cast<BYTE>(sizeof *of);
    of->fFixedDisk = 1;
    of->nErrCode = error;
    // The strict comparison leaves room for the terminating zero: 127 characters fit, 128 leave
    // the name empty from the memset.
    if (name && std::strlen(name) < sizeof of->szPathName) std::strcpy(of->szPathName, name);
}

// The DOS error number for a failed open of `name`.
UINT OpenError(const char* name) {
    // The probes below can change errno, so the value left by the failed open is kept first.
    int saved = errno;
    if (DosAccess(name, 0) == 0) return 5;
    std::string path(name);
    size_t slash = path.find_last_of("/\\");
    // For "data/a.txt" this probes "data" and answers 3 when it is absent; "/a.txt" has no
    // directory text before its slash, so it skips the probe.
    if (slash != std::string::npos && slash > 0 && DosAccess(path.substr(0, slash).c_str(), 0) != 0)
        return 3;
    return saved == EMFILE || saved == ENFILE ? 4 : 2;
}

HFILE Store(DosFile* file, bool writable) {
    // Handles are not handed out again soon, so a stale one is refused rather than reaching
    // another file.
    while (Table().count(nextHandle) || nextHandle <= 0) nextHandle = nextHandle <= 0 ? 1 : nextHandle + 1;
    HFILE h = nextHandle++;
    // The counter wraps from 0x7FFF to 1, and the loop above then steps over numbers still in the
    // table.
    if (nextHandle > 0x7FFF) nextHandle = 1;
    Table()[h] = OpenFile{file, writable};
    return h;
}

}  // namespace

HFILE LZOpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style) {
    if (!fileName || !*fileName) {
        Report(of, 2, fileName);
        return static_cast<HFILE>(LZERROR_BADINHANDLE);
    }
    if (style & OF_PARSE) {
        Report(of, 0, fileName);
        return 0;
    }
    if (style & OF_EXIST) {
        if (DosAccess(fileName, 0) == 0) {
            Report(of, 0, fileName);
            return 1;
        }
        Report(of, OpenError(fileName), fileName);
        return static_cast<HFILE>(LZERROR_BADINHANDLE);
    }
    if (style & OF_DELETE) {
        if (DosRemove(fileName) == 0) {
            Report(of, 0, fileName);
            return 1;
        }
        Report(of, DosAccess(fileName, 0) == 0 ? 5 : 2, fileName);
        return static_cast<HFILE>(LZERROR_BADINHANDLE);
    }
    const char* mode = "rb";
    bool writable = false;
    if (style & OF_CREATE) {
        // Creating makes the handle writable even when the access bits say OF_READ, which is zero.
        mode = (style & 0x3) == OF_READWRITE ? "w+b" : "wb";
        writable = true;
    } else if ((style & 0x3) == OF_WRITE || (style & 0x3) == OF_READWRITE) {
        mode = "r+b";
        writable = true;
    }
    DosFile* file = DosOpen(fileName, mode);
    if (!file) {
        Report(of, OpenError(fileName), fileName);
        return static_cast<HFILE>(LZERROR_BADINHANDLE);
    }
    Report(of, 0, fileName);
    return Store(file, writable);
}

LONG LZCopy(HFILE source, HFILE destination) {
    auto in = Table().find(source);
    if (in == Table().end()) return LZERROR_BADINHANDLE;
    auto out = Table().find(destination);
    if (out == Table().end() || !out->second.writable) return LZERROR_BADOUTHANDLE;
    char chunk[8192];
    LONG total = 0;
    for (;;) {
        size_t got = DosRead(in->second.file, chunk, sizeof chunk);
        if (got == 0) break;
        if (DosWrite(out->second.file, chunk, got) != got) return LZERROR_WRITE;
        total += static_cast<LONG>(got);
    }
    // A read of 0 bytes ends the loop both at the end of the file and on an error; only this test
    // tells them apart.
    if (DosError(in->second.file)) return LZERROR_READ;
    if (DosFlush(out->second.file) != 0) return LZERROR_WRITE;
    return total;
}

void LZClose(HFILE file) {
    auto it = Table().find(file);
    if (it == Table().end()) return;
    // The entry holds the stream pointer, so the stream is closed before the entry is erased.
    DosClose(it->second.file);
    Table().erase(it);
}
