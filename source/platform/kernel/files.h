// File services with DOS semantics. All file access of the program goes
// through these, so that tests can inject faults.
//
// - `\` and `/` both separate directories.
// - An existing file or directory is found whatever the case of the name given;
//   a new file gets the name as given (its directory part looked up likewise).
// - A file whose owner-write bit is clear is read-only: it cannot be opened for
//   writing, removed, renamed or replaced, whoever the process runs as.
// - Text mode ("t" in the mode): "\n" is written as CR LF and CR LF is read as "\n".
// - Only regular files are opened: a device, FIFO or socket is refused (after an open that
//   does not block, so a FIFO without a writer cannot hang the program).
// - A file that is replaced in one step (DosCreateReplacement, DosReplace) is written whole
//   under a temporary name beside it, synced to the disk, renamed into place and its directory
//   synced before success is answered: after a crash or a power cut the name holds either the
//   old file or the new one. A symbolic link is followed, and its target replaced in the
//   target's own directory, so the link stays a link; a name that is not a regular file (or a
//   link to one) is refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct DosFile;  // opaque buffered stream

// mode as fopen: "rb", "wb", "ab", "r+b", "w+b", "a+b", "rt", "wt", "at", "r+t"
// (no "t" and no "b" is text). bufferSize 0 means the default buffer.
// nullptr on failure; errno EINVAL when the name is not a regular file, EISDIR for a directory.
DosFile* DosOpen(const char* path, const char* mode, size_t bufferSize = 0);
// What DosOpenRegular found at a name.
enum class DosEntry { Regular, Missing, Directory, NotRegular, CannotOpen };
// Opens an existing regular file for binary reading without ever waiting for it: the name is
// opened without blocking and looked at through the open file before anything is read, so a
// FIFO, a device or a link to one is refused (NotRegular) instead of being waited on or read
// forever. nullptr unless *found is Regular.
DosFile* DosOpenRegular(const char* path, size_t bufferSize, DosEntry* found);
size_t DosRead(DosFile* file, void* buffer, size_t count);
size_t DosWrite(DosFile* file, const void* buffer, size_t count);
int DosGetc(DosFile* file);                          // -1 at end or on error
char* DosGets(char* buffer, int size, DosFile* file);// like fgets
int DosPuts(const char* text, DosFile* file);        // like fputs, <0 on error
int DosPrintf(DosFile* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));           // like fprintf, <0 on error
int DosSeek(DosFile* file, long offset, int whence); // 0 ok, like fseek
long DosTell(DosFile* file);
int DosFlush(DosFile* file);                         // 0 ok
int DosClose(DosFile* file);                         // 0 ok; nonzero if the final write failed
int DosEof(DosFile* file);
int DosError(DosFile* file);
void DosClearError(DosFile* file);

int DosRemove(const char* path);                     // 0 ok; refuses read-only files
int DosRename(const char* from, const char* to);     // 0 ok; refuses when `to` exists
// 0 ok; puts the complete file `from` in place of `to` in one step (synced first; an existing
// `to` is replaced atomically, a link `to` has its target replaced); refuses a read-only `to`
// and one that is not a regular file. `from` must be in the directory of the file replaced.
// -1 also when `from` took the place but the directory could not be synced.
int DosReplace(const char* from, const char* to);
// The path of the file that replacing `destination` would replace: resolved without regard to
// case, a symbolic link followed. Empty (errno set) when `destination` exists and is not a
// regular file or a link to one.
std::string DosReplacementTarget(const char* destination);
// A new file that is to take the place of `destination` in one step: written under a temporary
// name in the directory of DosReplacementTarget(destination) (`temporaryName` there, or a
// hidden name of this process), in `mode` "wb" or "wt". nullptr (errno set) when the
// destination is read-only or not a regular file, or the temporary file cannot be created.
// End it with DosCommitReplacement or DosDiscardReplacement, never DosClose.
DosFile* DosCreateReplacement(const char* destination, const char* mode, size_t bufferSize = 0,
                              const char* temporaryName = nullptr);
// Flushes and syncs the file, closes it, renames it over its destination and syncs that
// directory. 0 when the destination now holds the new file for good; -1 when the file could not
// be written whole, -2 when it could not take the destination's place (for both the temporary
// file is removed and the destination is as it was); -3 when it took the place but the
// directory could not be synced (a power cut may still bring back the old file, whole).
// A scratch file (one the program makes for itself and removes again, which a crash need not
// keep) is put in place the same way without either sync: Scratch.
enum class DosDurability { Synced, Scratch };
int DosCommitReplacement(DosFile* file, DosDurability durability = DosDurability::Synced);
// Closes and removes the temporary file; the destination is untouched.
void DosDiscardReplacement(DosFile* file);
int DosMakeDirectory(const char* path);              // 0 ok
int DosAccess(const char* path, int mode);           // 0 ok; mode 0 exists, 2 writable, 4 readable
bool DosIsReadOnly(const char* path);
bool DosSetReadOnly(const char* path, bool readOnly);// clears or sets the owner-write bit
bool DosIsDirectory(const char* path);
bool DosSameFile(const char* a, const char* b);      // same file by identity (device and inode)
// The real path of an existing file (case-insensitive lookup); for a name that
// does not exist, its existing directory part resolved and the rest as given.
std::string DosResolvePath(const char* path);
// "dir/*.vcb": the names (without the directory) of ordinary files matching the
// wildcard (`*`, `?`) without regard to case; no directories, no dot files,
// nothing that is not a regular file; sorted by the bytes of the lower-cased name.
std::vector<std::string> DosFindFiles(const char* pattern);

// The size and the free space (what this user may still write) of the file system that holds
// the open file, in bytes. False when they cannot be had.
bool DosFileSystemSpace(DosFile* file, unsigned long long* totalBytes, unsigned long long* freeBytes);
// The same for the file system that holds `path` (an existing file or directory; for a name
// that does not exist yet, its directory).
bool DosPathSpace(const char* path, unsigned long long* totalBytes, unsigned long long* freeBytes);
// The size of an existing file in bytes, -1 when it cannot be had (not counted as an open).
long long DosFileSize(const char* path);
// Cuts the open file to `size` bytes (its buffered writes are flushed first). 0 ok.
int DosTruncate(DosFile* file, long size);

// Fault injection for tests: the n-th (1-based) future operation of that kind
// fails (Sync: the flush of a replacement's file or of its directory to the disk).
// diskFull makes a failing write report a full disk (ENOSPC).
enum class DosOp { Open, Read, Write, Close, Rename, Remove, MakeDirectory, Sync };
void DosInjectFault(DosOp op, int nth, bool diskFull = false);
void DosClearFaults();
// For tests: every file system answers DosFileSystemSpace and DosPathSpace as one of
// `totalBytes` with `freeBytes` free, and each byte written through DosWrite from then on takes
// one byte of that free space. Undone by DosClearFaults.
void DosSimulateFileSystem(unsigned long long totalBytes, unsigned long long freeBytes);
// How many injected faults have not failed an operation yet.
int DosPendingFaults();
