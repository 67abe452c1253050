// Internals shared by the drawing, dialog and control modules of the layer
// (not for program code): window surfaces, colour mapping, frame scroll bars
// and the helpers that draw the standard parts of windows.
#pragma once

#include "platform/user/gdi.h"
#include "platform/user/resource_script.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Turns on the window manager's calls into the drawing, dialog and control
// modules and registers the system window classes. Safe to call any number of
// times; every public entry point of those modules calls it.
void InstallUserModules();

// A line of text in proportion a window handed its surface (see ScreenTextLine), at (x, y) of
// the surface and `width` cells wide.
struct SurfaceTextLine {
    int x = 0, y = 0, width = 0;
    ScreenTextLine line;
};

// The cells a window has drawn: as large as its window rectangle.
struct Surface {
    int width = 0, height = 0;
    std::vector<Cell> cells;
    // The lines of text in proportion over the cells; a paint forgets those in the part it
    // paints again, a new size all of them.
    std::vector<SurfaceTextLine> lines;
    void resize(int w, int h, Cell fill);
    Cell* at(int x, int y) { return (x < 0 || y < 0 || x >= width || y >= height) ? nullptr : &cells[y * width + x]; }
};
// The surface of a window, sized to its current rectangle.
Surface& SurfaceOf(HWND hwnd);

// Colours: the nearest of the screen's 16 colours.
int NearestColour(COLORREF colour);
CellAttr AttrFor(COLORREF text, COLORREF background, CellAttr flags = 0);

// Scroll bars of a window's frame.
struct ScrollBarState {
    int minPos = 0, maxPos = 0, pos = 0;
    int page = 0;  // how much of the range the window shows at once (0: not known)
    bool shown = true;
    bool enabled = true;
};
ScrollBarState& FrameScrollBar(HWND hwnd, int bar);
// Which part of a scroll bar of length `length` cells (arrows included) the
// offset hits: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or SB_THUMBTRACK
// (the thumb); and the thumb's offset for a position.
int ScrollBarHit(const ScrollBarState& s, int length, int offset);
int ScrollThumbOffset(const ScrollBarState& s, int length);
// The cells the thumb covers: one cell on a terminal; where the screen draws controls itself and
// the bar knows its page, as large a part of the track as the page is of the whole.
struct ScrollThumb {
    int offset = -1, cells = 0;  // offset -1: no thumb
};
ScrollThumb ScrollThumbCells(const ScrollBarState& s, int length);
// The position for a thumb dragged so that the cell `grab` cells below (right of) its start is
// at `offset`.
int ScrollPosForOffset(const ScrollBarState& s, int length, int offset, int grab = 0);
// The thumb in parts of a cell (ScrollFine to a cell) from the bar's start, where the screen
// draws controls itself and so draws and drags it in pixels: as large a part of the track as the
// page is of the whole, placed by the position without rounding to cells. On a terminal it is
// its one cell, ScrollThumbCells exactly.
constexpr int ScrollFine = 256;
struct ScrollThumbFine {
    int offset = -1, size = 0;  // offset -1: no thumb
};
ScrollThumbFine ScrollThumbParts(const ScrollBarState& s, int length);
// The same as ScrollBarHit and ScrollPosForOffset, for an offset (and a grab) in parts of a cell.
int ScrollBarHitFine(const ScrollBarState& s, int length, int fineOffset);
int ScrollPosForFineOffset(const ScrollBarState& s, int length, int fineOffset, int fineGrab);
// Where in its cell the pointer was for the message last taken from the queue, in parts of a
// cell (0 where the screen has no finer place than the cell: the terminal).
POINT MessageFinePart();
// A scroll bar's length and the places on it are in cells above, so that a bar has arrows a
// cell long and a thumb of whole cells whatever the screen. For a bar `length` units long (a
// window's side): its cells (each a cell of the system font along the bar), and a point `units`
// (and finePart in parts of a unit: where in its unit the pointer was, as MessageFinePart gives
// it) from its start in parts of a cell.
int ScrollBarCells(int length, bool vertical);
int ScrollFineOffset(int units, bool vertical, int finePart = 0);
// Draws a vertical or horizontal bar `length` units long into a surface, one cell across: its
// arrows in its end cells, the thumb at its cell.
void DrawScrollBar(Surface& surface, int x, int y, bool vertical, int length, const ScrollBarState& s);

// Text of a control with its mnemonic: the '&' removed, and the index of the
// character it marks (-1 for none). "&&" is a literal '&'.
std::string StripMnemonic(const std::string& text, int* mnemonicIndex);
// The mnemonic character of a text, lower-cased, or 0.
char MnemonicOf(const std::string& text);

// Writes a run of text into a window's client area (client coordinates),
// clipped to the client rectangle; `underline` marks one character.
void PutClientText(HWND hwnd, int x, int y, const std::string& text, CellAttr attr, int underline = -1);
void FillClient(HWND hwnd, const RECT& rect, CellAttr attr, char ch = ' ');
// Writes a character into the cell of the client area at (x, y): the character in the cell's top
// left unit, the rest of the cell blank in the same look (a box line's glyph, a mark, an arrow).
void PutClientCell(HWND hwnd, int x, int y, char ch, CellAttr attr);

// Draws the outline of the box from (left, top) to (right, bottom), exclusive, in the screen's
// units, with the line-drawing glyphs of the screen (screen.h). Its edges are one cell wide
// (CellsX(1) across, CellsY(1) down); put(x, y, ch) is called for the top left unit of each cell
// of them: the corners first (the far column and row start a cell before the box's right and
// bottom), then one glyph at the start of every cell of the screen between them (and one a cell
// before a far corner that lies off the screen's cells, so that the line reaches it), the screen's
// cells beginning at (-originX, -originY) of the box's coordinates (the box's place on the
// screen is (originX + left, originY + top)). Whoever puts a glyph fills the rest of its cell as
// the glyph's background, as a character of text stands in its box, so that the screen read back
// in cells shows the corners in their cells and the line in every cell between, wherever the box
// lies. On a terminal every unit is a cell. Window frames, frame statics, group boxes and FrameRect
// draw their boxes with it.
ScreenUnits Units();
template <class Put>
void DrawBoxLines(int left, int top, int right, int bottom, Put&& put, int originX = 0, int originY = 0) {
    if (right <= left || bottom <= top) return;
    const ScreenUnits u = Units();
    const int lastX = std::max(left, right - u.cellWidth), lastY = std::max(top, bottom - u.cellHeight);
    // The first unit of the screen's cell that holds `v`.
    auto start = [](int v, int origin, int cell) {
        const int on = v + origin;
        return (on >= 0 ? on / cell : -((-on + cell - 1) / cell)) * cell - origin;
    };
    put(left, top, GlyphTopLeft);
    put(lastX, top, GlyphTopRight);
    put(left, lastY, GlyphBottomLeft);
    put(lastX, lastY, GlyphBottomRight);
    for (int x = start(left, originX, u.cellWidth) + u.cellWidth; x < start(lastX, originX, u.cellWidth);
         x += u.cellWidth) {
        put(x, top, GlyphHorizontal);
        put(x, lastY, GlyphHorizontal);
    }
    for (int y = start(top, originY, u.cellHeight) + u.cellHeight; y < start(lastY, originY, u.cellHeight);
         y += u.cellHeight) {
        put(left, y, GlyphVertical);
        put(lastX, y, GlyphVertical);
    }
    // A far corner off the screen's cells leaves the line short of it by the part of a cell
    // before it: one more glyph, a cell before the corner, closes the line (in the cell of the
    // last glyph of the line, which is what that cell reads back as).
    if (start(lastX, originX, u.cellWidth) != lastX && lastX - u.cellWidth > left) {
        put(lastX - u.cellWidth, top, GlyphHorizontal);
        put(lastX - u.cellWidth, lastY, GlyphHorizontal);
    }
    if (start(lastY, originY, u.cellHeight) != lastY && lastY - u.cellHeight > top) {
        put(left, lastY - u.cellHeight, GlyphVertical);
        put(lastX, lastY - u.cellHeight, GlyphVertical);
    }
}
// Draws a box's outline into a window's client area (client coordinates) in the look `attr`, its
// glyphs in the cells of the screen wherever the window lies.
void DrawClientBoxLines(HWND hwnd, const RECT& box, CellAttr attr);

// The attributes of the standard parts.
CellAttr FaceAttr();        // dialog and button face
CellAttr WindowAttr();      // edit and list background
CellAttr HighlightAttr();   // selection
CellAttr DisabledAttr();    // grey text on the face

// Handlers that more than one module calls.
void ForgetWindow(HWND hwnd);  // drops a window's surface, scroll bars and caret
void ForgetMenus(HWND hwnd);
void RegisterControlClasses();
bool GdiBrushColour(HBRUSH brush, COLORREF* colour);
// Paints (into the screen) a window's frame: border, caption, system-menu box,
// minimise and maximise boxes and frame scroll bars.
void DrawNonClient(HWND hwnd);

// Whether the screen draws the shapes of controls itself (the desktop window): then buttons
// paint their label alone, check boxes leave their mark's cells blank, and the screen is given
// the decorations of each composition (screen.h). The terminal's look otherwise.
bool DesktopLook();
// ---- The screen's units ----
// The layer lays out in the screen's units (ScreenUnits): cells of the system font, each
// cellWidth x cellHeight units (one unit on a terminal), and dialog units from the base units.
// Every size that stands for a character cell (a row of text, a frame's border, a scroll bar's
// width, an arrow, a check box's mark) is a number of cells through these, never a bare number
// of units, so that the same code draws on a terminal and on a screen of pixels.
ScreenUnits Units();
inline int CellsX(int cells) { return cells * Units().cellWidth; }
inline int CellsY(int cells) { return cells * Units().cellHeight; }
// The cell a unit lies in (rounded towards minus infinity), across and down.
inline int CellOfX(int units) {
    const int w = Units().cellWidth;
    return units >= 0 ? units / w : -((-units + w - 1) / w);
}
inline int CellOfY(int units) {
    const int h = Units().cellHeight;
    return units >= 0 ? units / h : -((-units + h - 1) / h);
}
// The width of a text in the screen's units (one a character on a terminal), plain or bold.
int TextWidth(const std::string& text, bool bold = false);
// Where each character of a text begins, from 0, in units: size()+1 entries, the last the
// text's width. On a terminal 0, 1, 2, ...
std::vector<int> TextStops(const std::string& text, bool bold = false);
// The index of the character at `units` from the text's start (the character whose box holds
// it; text.size() beyond its end, 0 before it).
int CharacterAtUnits(const std::string& text, int units, bool bold = false);

// The width of a text in the screen's font, in 1/TextUnitsPerCell of a cell.
int MeasureUnits(const std::string& text, bool bold = false);
// Cells enough for a width in units.
inline int UnitsToCells(int units) { return (units + TextUnitsPerCell - 1) / TextUnitsPerCell; }
// Writes a line of pieces into the client area from (x, y), one character a cell as far as the
// client reaches, and, where the screen draws text in proportion, hands the surface the line
// `width` cells wide as one flow.
void PutClientTextLine(HWND hwnd, int x, int y, int width, const ScreenTextLine& line);
// A static text whose lines are laid out already (by the measured width): drawn unwrapped, each
// line in proportion.
void SetLinesLaidOut(HWND hwnd, bool on);
bool LinesLaidOut(HWND hwnd);
// A button's pushed state and check state, for the decorations.
bool ButtonLook(HWND button, UINT* check);

// ---- Controls ----
// The state a control keeps in its window record (Window::moduleData).
template <class T>
T* ControlData(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && w->moduleData ? static_cast<T*>(w->moduleData.get()) : nullptr;
}
// Holds a control's state for the length of one message, so that a parent that
// destroys the control while it is told of something leaves the state valid.
inline std::shared_ptr<void> KeepAlive(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? w->moduleData : nullptr;
}
// Sends WM_COMMAND with the control's id and a notification code to `target`
// (the control's parent when 0).
void NotifyParent(HWND control, WORD code, HWND target = 0);
// Asks the parent for the control's colours with WM_CTLCOLOR and answers the
// attribute to draw with (the defaults when the parent leaves them).
CellAttr ControlColours(HWND control, HDC hdc, WORD type, COLORREF text, COLORREF background);
bool BrushColour(HBRUSH brush, COLORREF* colour);
struct TextLine {
    std::string text;
    int underline;  // index of the mnemonic character, -1 for none
};
// Lines of a text at most `width` units wide as the screen measures them: broken at line ends,
// and at blanks when `wrap`; '&' marks a mnemonic when `prefix`.
std::vector<TextLine> LayoutText(const std::string& text, int width, bool wrap, bool prefix, bool bold = false);
// How many characters from the start of a text fit in `room` units as the screen measures them.
size_t CharactersThatFit(const std::string& text, int room, bool bold = false);
// Writes a text one character a cell from (x, y) of the client area, each filling its cell: marks
// that stand for cells (a check box's "[X]", a drop button's arrow, a box's lines) rather than
// text in the font.
void PutClientCells(HWND hwnd, int x, int y, const std::string& text, CellAttr attr);
// Windows drawn above their siblings whatever the z-order (a dropped combo box).
void SetOverlay(HWND hwnd, bool on);
bool IsOverlay(HWND hwnd);
LRESULT StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarWndProc(HWND, UINT, WPARAM, LPARAM);
// Internal messages between a combo box and its parts.
constexpr UINT CBI_LISTPICK = WM_USER + 200;  // the list was clicked: wParam the index
constexpr UINT CBI_EDITKEY = WM_USER + 201;   // a key the edit part passes on: wParam the key

}  // namespace platform
