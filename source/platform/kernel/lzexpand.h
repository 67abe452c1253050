// File copy in the manner of the expansion library: open a source and a destination by name,
// copy one onto the other, close both. Files here are never compressed: the copy is byte for byte.
//
// Handles are small positive numbers private to this module; they name buffered streams of
// platform/kernel/files.h, so the file services' fault injection reaches them.
#pragma once

#include "platform/types.h"

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

// Open styles (combine one access mode with the action flags).
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

// What an open reports back: nErrCode holds a DOS error number after a failure (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied), szPathName the name that was opened
// (left empty when it does not fit).
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[128];
};

// Results of the copy calls: a negative value is one of these.
constexpr LONG LZERROR_BADINHANDLE = -1;
constexpr LONG LZERROR_BADOUTHANDLE = -2;
constexpr LONG LZERROR_READ = -3;
constexpr LONG LZERROR_WRITE = -4;
constexpr LONG LZERROR_GLOBALLOC = -5;
constexpr LONG LZERROR_GLOBLOCK = -6;
constexpr LONG LZERROR_BADVALUE = -7;
constexpr LONG LZERROR_UNKNOWNALG = -8;

// Opens `fileName` as `style` asks: OF_READ for reading, OF_CREATE to create or truncate it for
// writing, OF_WRITE / OF_READWRITE to open an existing file for writing, OF_EXIST to test that it
// exists (nothing stays open; the answer is 1), OF_DELETE to delete it (answer 1). Answers a handle
// (> 0) or LZERROR_BADINHANDLE with `of->nErrCode` set. `of` may be nullptr.
HFILE LZOpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style);

// Copies everything that is left of `source` onto `destination` and answers the number of bytes
// written, or LZERROR_BADINHANDLE / LZERROR_BADOUTHANDLE for a handle that is not open (or not
// open the right way), LZERROR_READ when reading failed, LZERROR_WRITE when writing failed
// (a full disk included: the data is flushed before the answer).
LONG LZCopy(HFILE source, HFILE destination);

// Closes a handle of LZOpenFile; a handle that is not open is ignored.
void LZClose(HFILE file);
