// Basic types of the window layer: 16-bit handles and message parameters in the
// shapes the program's code expects, made safe for a 64-bit machine (pointers
// carried in LPARAM, LRESULT and window longs are pointer-sized).
#pragma once

#include <cstdint>

using HANDLE = uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HDC = HANDLE;
using HFONT = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HMENU = HANDLE;
using HHOOK = HANDLE;
using HGDIOBJ = HANDLE;
using HTASK = HANDLE;
using HRSRC = HANDLE;
using ATOM = uint16_t;

using UINT = uint16_t;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using COLORREF = uint32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);
// A procedure instance is the procedure itself, carried as a pointer-sized value.
using FARPROC = LONG_PTR;

// Coordinates are signed 16-bit, so they run from -32768 to 32767 and may be negative.
struct POINT {
    int16_t x, y;
};
struct SIZE {
    int16_t cx, cy;
};
struct RECT {
    int16_t left, top, right, bottom;
};
// Only lParam is wide enough for a pointer; wParam keeps 16 bits.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using LPRECT = RECT*;
using LPPOINT = POINT*;
using LPMSG = MSG*;

constexpr WORD LOWORD(LPARAM l) { return static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF); }
// Takes bits 16 to 31 and ignores anything above them: 0x12345678 gives 0x1234. The cast to
// unsigned comes first so that a negative value shifts in zeros.
constexpr WORD HIWORD(LPARAM l) { return static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
// Each half is widened to 32 unsigned bits before the shift, since a WORD would promote to signed
// int. On a 64-bit machine the result is zero-extended: two halves of 0xFFFF give 0xFFFFFFFF, not
// -1.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return MAKELPARAM(lo, hi); }
// Packs like MAKELPARAM but into a signed 32-bit value, so a high word of 0x8000 or more comes out
// negative: two halves of 0xFFFF give -1.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
// Red sits in the lowest byte and the top byte stays zero: RGB(0x11, 0x22, 0x33) is 0x332211.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// A resource named by number instead of by text.
inline LPCSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
// Tests the pointer's value without reading through it. Every result of MAKEINTRESOURCE passes, as
// a UINT has 16 bits, and so does a null pointer; a name that passes must not be read as text.
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }
