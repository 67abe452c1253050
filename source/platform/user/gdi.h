// The drawing half of the layer: display contexts, fonts, brushes, colours,
// text output, and the calls that go with painting (caret, cursors, icons,
// scroll bars of a window's frame).
//
// Every window keeps its own surface of character cells, as large as its
// window rectangle; a display context draws into the client part of its
// window's surface. The screen is composed from the surfaces in z-order when
// the layer presents it, so covering and uncovering a window never loses what
// it drew. One pixel is one character cell; every font is one cell wide and
// one cell high (a large or bold font shows as bold where the screen can).
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

#include <cstddef>

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};

struct LOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

// ---- Display contexts ----
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// ---- Objects ----
HGDIOBJ GetStockObject(int object);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);  // answers the object it replaced
BOOL DeleteObject(HGDIOBJ object);               // refuses stock objects and objects in use
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// Number of fonts and brushes created and not yet deleted (for leak checks).
size_t GdiLiveObjects();

// ---- Colours and modes ----
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indexes, const COLORREF* colours);

// ---- Output (client coordinates of the DC's window) ----
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx);
// Returns the height of the text drawn (or measured, with DT_CALCRECT).
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);  // MAKELONG(width, height)

// ---- Text in proportion ----
// Where the screen draws text in a proportional font, text is narrower or wider than its
// cells. The width of a text in the DC's font as the screen draws it, in 1/TextUnitsPerCell of a
// cell (64; a screen of character cells answers one cell a character):
int MeasureText(HDC hdc, LPCSTR text, int count);
// A piece of a line: its text (count -1: up to its zero byte) in its font (0: the DC's) and
// colours.
struct TextPiece {
    LPCSTR text;
    int count;
    HFONT font;
    COLORREF colour, background;
};
// Writes the pieces one after another from (x, y), a character a cell as TextOut does (opaque),
// and gives the screen the line, `width` cells wide, to draw as one flow in its font, each piece
// where the measured text before it ends. The line lasts until the window paints that part
// again.
BOOL TextLineOut(HDC hdc, int x, int y, int width, const TextPiece* pieces, int count);
BOOL InvertRect(HDC hdc, const RECT* rect);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// ---- Caret ----
void CreateCaret(HWND hwnd, HANDLE bitmap, int width, int height);
void DestroyCaret();
void HideCaret(HWND hwnd);
void ShowCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
void SetCaretBlinkTime(UINT ms);

// ---- Cursors and icons ----
HICON LoadIcon(HINSTANCE instance, LPCSTR name);    // program icons from the resource script
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);  // standard cursors with instance 0
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyIcon(HICON icon);
// The picture of an icon (rows of text), empty for none.
const char* IconPicture(HICON icon);
// Whether the cursor is the hourglass (for tests and the terminal's status).
bool CursorIsHourglass();

// ---- Scroll bars of a window's frame (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL) ----
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// How much of the range the window shows at once (for a list, the lines it shows; 0: not
// known). A screen that draws controls itself makes the thumb as large a part of the track.
void SetScrollPage(HWND hwnd, int bar, int page, BOOL redraw);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);
constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_BOTH = 3;

// ---- Dialog units ----
// A dialog unit is a quarter of a base unit across and an eighth down; the
// base unit is 11/10 of a cell across and one cell down, so that the main
// window (281 x 162 units) fits an 80 x 24 screen with every text whole.
LONG GetDialogBaseUnits();
void MapDialogRect(HWND dialog, RECT* rect);
int DialogUnitsToCellsX(int units);
int DialogUnitsToCellsY(int units);
