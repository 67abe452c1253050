// Display contexts, GDI objects, text output, the caret, cursors, icons, frame
// scroll bars and the composition of the screen from the window surfaces.
#include "platform/user/gdi.h"

#include "platform/backends/backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace platform {

namespace {

// ---- Surfaces ----
std::map<HWND, Surface>& Surfaces() {
    // Built on first use. A std::map keeps references to its entries valid while others are added,
    // so a Surface& from SurfaceOf survives the creation of other surfaces; ForgetWindow ends it.
    static std::map<HWND, Surface> surfaces;
    return surfaces;
}

// ---- System colours ----
COLORREF sysColours[21] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 0, 128),      // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// ---- GDI objects ----
enum class ObjKind { Font, Brush, Pen };
// One record serves fonts, brushes and pens; `kind` tells which of the fields below count.
struct GdiObject {
    ObjKind kind = ObjKind::Font;
    // Stock objects are shared: DeleteObject refuses them and GdiLiveObjects leaves them out.
    bool stock = false;
    // fonts
    int height = 0, weight = 0;
    bool italic = false, underline = false;
    bool fixed = false;  // of fixed pitch: a cell a character on every screen
    std::string face;
    // brushes and pens
    COLORREF colour = 0;
    // Set for NULL_BRUSH and NULL_PEN. A hollow brush paints nothing, so its colour must not be
    // used for filling.
    bool hollow = false;
};
std::map<HGDIOBJ, GdiObject>& Objects() {
    static std::map<HGDIOBJ, GdiObject> objects;
    return objects;
}
// From the stock object's number to its handle, filled by GetStockObject as objects are asked for.
std::map<int, HGDIOBJ>& StockObjects() {
    static std::map<int, HGDIOBJ> stock;
    return stock;
}

// The settings of one display context. Objects are held as handles and looked up at each use; a
// handle that is not found gives the plain look.
struct DCState {
    HWND hwnd = 0;
    // Marks a context made by UserBeginPaint. ReleaseDC refuses it, and UserEndPaint frees it.
    bool paint = false;
    bool window = false;  // GetWindowDC: the whole window rectangle
    RECT clip{};          // in the DC's coordinates
    HFONT font = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    COLORREF text = RGB(0, 0, 0), background = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    // The states put aside by SaveDC, oldest first; level 1 is entry 0. The entries' own lists are
    // kept empty there, so they do not nest.
    std::vector<DCState> saved;
};
std::map<HDC, DCState>& DCs() {
    static std::map<HDC, DCState> dcs;
    return dcs;
}

// The pointer holds until the context is freed, even if others are created meanwhile. Null stands
// for an unknown handle, which the drawing functions answer with failure.
DCState* FindDC(HDC hdc) {
    auto it = DCs().find(hdc);
    return it == DCs().end() ? nullptr : &it->second;
}

GdiObject* FindObject(HGDIOBJ h) {
    auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : &it->second;
}

// ---- Scroll bars ----
std::map<std::pair<HWND, int>, ScrollBarState>& ScrollBars() {
    // Keyed by window and bar, so a window's horizontal bar, vertical bar and control bar have
    // separate states.
    static std::map<std::pair<HWND, int>, ScrollBarState> bars;
    return bars;
}

// ---- Caret ----
struct CaretState {
    // 0 means there is no caret; HideCaret and ShowCaret then do nothing.
    HWND owner = 0;
    int x = 0, y = 0, width = 1, height = 1;
    int hideCount = 1;  // a new caret is hidden until ShowCaret
};
// There is one caret for the whole screen, so creating one replaces the last.
CaretState caret;
UINT caretBlink = 500;

// ---- Cursors and icons ----
enum StandardCursor : UINT { CursorArrow = 32512, CursorIBeam = 32513, CursorWait = 32514, CursorCross = 32515 };
std::map<HCURSOR, UINT>& Cursors() {
    static std::map<HCURSOR, UINT> cursors;
    return cursors;
}
HCURSOR currentCursor = 0;
// The picture belonging to an icon handle. LoadIcon searches it by picture, so equal pictures
// share a handle.
std::map<HICON, std::string>& Icons() {
    static std::map<HICON, std::string> icons;
    return icons;
}

// The lower bound is tested first, so a value below `lo` gives `lo` even if `hi` is smaller still.
// Callers make sure the range is not reversed where that matters.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

RECT ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// Origin of the client area within the window's surface.
POINT ClientOrigin(HWND hwnd) {
    // Both rectangles are in screen coordinates, so their difference is the offset within the
    // window: a window at (10, 5) with its client area at (11, 6) gives (1, 1).
    RECT wr = WindowRectOnScreen(hwnd), cr = ClientRectOnScreen(hwnd);
    return POINT{static_cast<int16_t>(cr.left - wr.left), static_cast<int16_t>(cr.top - wr.top)};
}

// Converts a point of the DC into surface coordinates.
POINT ToSurface(const DCState& dc, int x, int y) {
    // A surface covers the whole window rectangle, and so does a window context; their coordinates
    // agree.
    if (dc.window) return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    POINT o = ClientOrigin(dc.hwnd);
    return POINT{static_cast<int16_t>(x + o.x), static_cast<int16_t>(y + o.y)};
}

bool InClip(const DCState& dc, int x, int y) {
    // Left and top belong to the clip, right and bottom do not: with bounds 0 and 80, x = 79
    // passes and x = 80 does not.
    return x >= dc.clip.left && x < dc.clip.right && y >= dc.clip.top && y < dc.clip.bottom;
}

// Turns the selected font into the few looks a cell can carry.
CellAttr FontFlags(const DCState& dc) {
    const GdiObject* f = FindObject(dc.font);
    CellAttr flags = 0;
    if (!f) return flags;
    if (f->weight >= FW_SEMIBOLD) flags |= AttrBold;
    // A height of 20 or more, with either sign, counts as large, and large text is bold as well.
    // So a font of height -24 is bold even at normal weight, and is measured as bold.
    if (f->height >= 20 || f->height <= -20) flags |= AttrLarge | AttrBold;
    if (f->underline) flags |= AttrUnderline;
    if (f->fixed) flags |= AttrFixed;
    return flags;
}

bool FixedPitch(const DCState& dc) {
    const GdiObject* f = FindObject(dc.font);
    return f && f->fixed;
}

// Where each character of a text begins in the DC's font: a cell apiece in a font of fixed
// pitch, where the screen's font ends the text before it otherwise.
std::vector<int> FontStops(const DCState& dc, const std::string& text) {
    if (!FixedPitch(dc)) return TextStops(text, (FontFlags(dc) & AttrBold) != 0);
    // One entry more than there are characters: the last is where the text ends, so character i
    // spans stops[i] to stops[i + 1].
    std::vector<int> stops(text.size() + 1);
    for (size_t i = 0; i <= text.size(); ++i) stops[i] = CellsX(static_cast<int>(i));
    return stops;
}

int FontWidth(const DCState& dc, const std::string& text) {
    // The same measure FontStops uses for its last stop, so widths and positions agree for a fixed
    // font.
    if (FixedPitch(dc)) return CellsX(static_cast<int>(text.size()));
    return TextWidth(text, (FontFlags(dc) & AttrBold) != 0);
}

// Writes one character at DC coordinates, honouring the clip, the colours and
// the background mode.
void PutCell(DCState& dc, int x, int y, char ch, bool underline, const RECT* extraClip) {
    if (!InClip(dc, x, y)) return;
    // The extra clip narrows the context's own clip and cannot widen it; both are in the context's
    // coordinates.
    if (extraClip && !(x >= extraClip->left && x < extraClip->right && y >= extraClip->top && y < extraClip->bottom))
        return;
    Surface& s = SurfaceOf(dc.hwnd);
    POINT p = ToSurface(dc, x, y);
    Cell* c = s.at(p.x, p.y);
    if (!c) return;
    int fg = NearestColour(dc.text);
    // In transparent mode the new character keeps the background colour already in the cell.
    int bg = dc.bkMode == TRANSPARENT ? AttrBackground(c->attr) : NearestColour(dc.background);
    CellAttr flags = FontFlags(dc);
    if (underline) flags |= AttrUnderline;
    c->ch = ch == '\0' ? ' ' : ch;  // a zero byte in a counted text shows as a blank
    c->attr = MakeAttr(fg, bg, flags);
}

// Writes a text from DC point (x, y): each character at its stop in a box a cell high (one cell
// on a terminal), honouring the clip, the colours and the background mode; answers where the
// text ends.
int PutTextRun(DCState& dc, int x, int y, const char* text, int count, int underline, const RECT* extraClip) {
    // Answers x unchanged for an empty run, so a caller placing the next run continues from the
    // same column.
    if (!text || count <= 0) return x;
    const ScreenUnits u = Units();
    // Without proportional text a character takes one column and one row. An underline of -1
    // matches no character.
    if (!u.proportional) {
        for (int i = 0; i < count; ++i) PutCell(dc, x + i, y, text[i], i == underline, extraClip);
        return x + count;
    }
    const std::string all(text, static_cast<size_t>(count));
    const CellAttr flags = FontFlags(dc);
    const std::vector<int> stops = FontStops(dc, all);
    Surface& s = SurfaceOf(dc.hwnd);
    const int fg = NearestColour(dc.text);
    for (int i = 0; i < count; ++i) {
        // The box of character i runs from its stop to the next. The inner loop makes it at least
        // one unit wide, or a character without width would not be stored.
        const int left = x + stops[static_cast<size_t>(i)], right = x + stops[static_cast<size_t>(i) + 1];
        const CellAttr look = static_cast<CellAttr>(flags | (i == underline ? AttrUnderline : 0));
        for (int py = y; py < y + u.cellHeight; ++py)
            for (int px = left; px < std::max(right, left + 1); ++px) {
                if (!InClip(dc, px, py)) continue;
                if (extraClip && !(px >= extraClip->left && px < extraClip->right && py >= extraClip->top &&
                                   py < extraClip->bottom))
                    continue;
                POINT p = ToSurface(dc, px, py);
                Cell* c = s.at(p.x, p.y);
                if (!c) continue;
                // The character is stored once, in the top left unit of its box. The other units
                // are blanks, so it isn't read as repeated.
                const bool anchor = px == left && py == y;
                const int bg = dc.bkMode == TRANSPARENT ? AttrBackground(c->attr) : NearestColour(dc.background);
                if (anchor) c->ch = text[i] == '\0' ? ' ' : text[i];
                else if (dc.bkMode != TRANSPARENT) c->ch = ' ';
                // In transparent mode only the top left unit changes; the rest of the box keeps
                // what was drawn before.
                if (anchor || dc.bkMode != TRANSPARENT) c->attr = MakeAttr(fg, bg, look);
            }
    }
    // The end is given without regard to clipping, so that TextLineOut can place the next piece
    // even after a cut one.
    return x + stops.back();
}

// Writes a character into the DC's cell at (x, y): its top left unit, the rest of the cell blank
// in the same look (unless the background is transparent).
void PutCellBox(DCState& dc, int x, int y, char ch) {
    const ScreenUnits u = Units();
    for (int py = y; py < y + u.cellHeight; ++py)
        for (int px = x; px < x + u.cellWidth; ++px) {
            if (px == x && py == y) {
                // The unit that holds the character goes through PutCell. Where a cell is one
                // unit, this is the whole of the work.
                PutCell(dc, px, py, ch, false, nullptr);
                continue;
            }
            if (dc.bkMode == TRANSPARENT || !InClip(dc, px, py)) continue;
            POINT p = ToSurface(dc, px, py);
            if (Cell* c = SurfaceOf(dc.hwnd).at(p.x, p.y))
                *c = Cell{' ', MakeAttr(NearestColour(dc.text), NearestColour(dc.background), FontFlags(dc))};
        }
}

// Fills the part of the rectangle inside the clip. The new attribute carries no text flags, so an
// underline or bold look left in a cell goes; the foreground colour is stored although a blank
// doesn't show it.
void FillCells(DCState& dc, const RECT& r, int bgColour, int fgColour, char ch) {
    Surface& s = SurfaceOf(dc.hwnd);
    for (int y = std::max<int>(r.top, dc.clip.top); y < std::min<int>(r.bottom, dc.clip.bottom); ++y)
        for (int x = std::max<int>(r.left, dc.clip.left); x < std::min<int>(r.right, dc.clip.right); ++x) {
            POINT p = ToSurface(dc, x, y);
            if (Cell* c = s.at(p.x, p.y)) {
                c->ch = ch;
                c->attr = MakeAttr(fgColour, bgColour);
            }
        }
}

// Common to GetDC, GetWindowDC and UserBeginPaint. The clip starts as the whole client area or the
// whole window, in coordinates beginning at 0.
HDC NewDC(HWND hwnd, bool paint, bool window) {
    InstallUserModules();
    HDC hdc = NewHandle(HandleKind::DC);
    DCState dc;
    dc.hwnd = hwnd;
    dc.paint = paint;
    dc.window = window;
    if (window) {
        RECT wr = WindowRectOnScreen(hwnd);
        dc.clip = RECT{0, 0, static_cast<int16_t>(wr.right - wr.left), static_cast<int16_t>(wr.bottom - wr.top)};
    } else {
        dc.clip = ClientSize(hwnd);
    }
    // A font and a brush are selected from the start but no pen, so the first pen selected gets 0
    // back as the old one.
    dc.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    dc.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc.text = GetSysColor(COLOR_WINDOWTEXT);
    dc.background = GetSysColor(COLOR_WINDOW);
    DCs()[hdc] = dc;
    // Called for its effect: the surface exists at the window's present size before the first
    // drawing.
    SurfaceOf(hwnd);
    return hdc;
}

void FreeDC(HDC hdc) {
    // The handle is given back only if the context was still known, so freeing it twice does
    // nothing the second time.
    if (DCs().erase(hdc)) FreeHandle(hdc);
}

// The background brush a window's erase uses: the class brush, or the face
// colour for dialogs and buttons.
COLORREF EraseColour(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (w && w->cls && w->cls->background) {
        HBRUSH b = w->cls->background;
        // A class brush may be a system colour number plus one instead of a handle: 6 means colour
        // 5, COLOR_WINDOW. Small values are therefore tried as colours before the object table.
        if (b <= COLOR_BTNHIGHLIGHT + 1) return GetSysColor(b - 1);
        if (GdiObject* o = FindObject(b)) return o->colour;
    }
    // Also reached when the class names a brush that is no longer in the table.
    return GetSysColor(COLOR_BTNFACE);
}

// The lines of text in proportion of a window's surface that lie in a part of its client area
// (a paint draws them again).
void ForgetTextLines(HWND hwnd, const RECT& clientPart) {
    Surface& s = SurfaceOf(hwnd);
    if (s.lines.empty()) return;
    POINT o = ClientOrigin(hwnd);
    std::erase_if(s.lines, [&](const SurfaceTextLine& l) {
        // Lines are kept in surface coordinates and the part is given in client ones, so the
        // client origin is taken off before they are compared.
        int y = l.y - o.y, left = l.x - o.x, right = left + l.width;
        // Vertically, a line counts by its top row alone; horizontally, one shared column is
        // enough.
        return y >= clientPart.top && y < clientPart.bottom && left < clientPart.right && right > clientPart.left;
    });
}

// Keeps a line for the surface (surface coordinates), in place of those it overlaps.
void KeepTextLine(Surface& s, SurfaceTextLine line) {
    std::erase_if(s.lines, [&](const SurfaceTextLine& l) {
        // Lines conflict if they start on the same row and share a column. One covering 0 to 10
        // and one from 10 to 20 just touch, and both stay.
        return l.y == line.y && l.x < line.x + line.width && line.x < l.x + l.width;
    });
    s.lines.push_back(std::move(line));
}

// Puts a character into the top left unit of the cell of a surface at (x, y), the rest of the
// cell blank in the same look (on a terminal the cell is one unit).
void PutSurfaceCell(Surface& s, int x, int y, char ch, CellAttr attr) {
    // There is no clip here. The frame drawing relies on the null test to skip units outside the
    // surface.
    const ScreenUnits u = Units();
    for (int py = y; py < y + u.cellHeight; ++py)
        for (int px = x; px < x + u.cellWidth; ++px)
            if (Cell* c = s.at(px, py)) *c = Cell{px == x && py == y ? ch : ' ', attr};
}

// Puts a text into a surface from (x, y): each character at its stop, in a box as wide as the
// font draws it and a cell high.
void PutSurfaceText(Surface& s, int x, int y, const std::string& text, CellAttr attr) {
    const std::vector<int> stops = TextStops(text, (attr & AttrBold) != 0);
    const int height = CellsY(1);
    for (size_t i = 0; i < text.size(); ++i) {
        // A character that measures nothing still gets one unit, so it is not lost.
        const int left = x + stops[i], right = std::max(x + stops[i + 1], left + 1);
        for (int py = y; py < y + height; ++py)
            for (int px = left; px < right; ++px)
                if (Cell* c = s.at(px, py)) *c = Cell{px == left && py == y ? text[i] : ' ', attr};
    }
}

// The longest start of a text that is at most `room` units wide.
std::string FittingStart(const std::string& text, int room, bool bold) {
    // The stops do not decrease and the first is 0, so stepping back from the end finds the
    // longest start that fits. At one unit a character, "Report" in 4 units gives "Repo"; a
    // negative room gives an empty text.
    const std::vector<int> stops = TextStops(text, bold);
    size_t n = text.size();
    while (n > 0 && stops[n] > room) --n;
    return text.substr(0, n);
}

}  // namespace

// Sets up a paint in a fixed order: make the context, narrow its clip, drop the old text lines
// there, then erase. UserEndPaint frees the context through paint->hdc.
HDC UserBeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    HDC hdc = NewDC(hwnd, true, false);
    DCState* dc = FindDC(hdc);
    RECT client = ClientSize(hwnd);
    if (paint) {
        RECT r = paint->rcPaint;
        // An empty update rectangle stands for the whole client area.
        if (IsRectEmpty(&r)) r = client;
        IntersectRect(&dc->clip, &r, &client);
        // Done before the erase and the painting, which may add lines of their own; dropping them
        // later would lose those.
        ForgetTextLines(hwnd, dc->clip);
        paint->hdc = hdc;
        if (paint->fErase) {
            // fErase stays set if the window did not erase its background, which tells the
            // painting code that the job is still open.
            if (SendMessage(hwnd, WM_ERASEBKGND, hdc, 0)) paint->fErase = FALSE;
        }
    }
    return hdc;
}

void UserEndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint) FreeDC(paint->hdc);
}

// ---- Composition ----
namespace {

// Copies a window's surface to the screen. The clip is in screen coordinates, so each row and
// column is moved by the window's position before the test.
void Blit(Screen& screen, HWND hwnd, const RECT& clip) {
    Surface& s = SurfaceOf(hwnd);
    RECT wr = WindowRectOnScreen(hwnd);
    for (int y = 0; y < s.height; ++y) {
        int sy = wr.top + y;
        if (sy < clip.top || sy >= clip.bottom) continue;
        for (int x = 0; x < s.width; ++x) {
            int sx = wr.left + x;
            if (sx < clip.left || sx >= clip.right) continue;
            const Cell& c = s.cells[y * s.width + x];
            screen.put(sx, sy, c.ch, c.attr);
        }
    }
}

// Frames that only outline a region (group boxes, frame statics) lie under
// their siblings, whatever their place in the z-order.
bool IsOutline(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->cls) return false;
    // For both classes below, the low four bits of the style hold the kind of control.
    DWORD low = w->style & 0x0F;
    if (ResourceNameEquals(w->cls->name, "BUTTON")) return low == BS_GROUPBOX;
    if (ResourceNameEquals(w->cls->name, "STATIC"))
        return low == SS_BLACKFRAME || low == SS_GRAYFRAME || low == SS_WHITEFRAME;
    return false;
}

// The decorations of the window being composed, when the screen draws controls itself, and the
// lines of text in proportion they stand for.
std::vector<Decoration>* composing = nullptr;
// Set only while ComposeScreen runs with the desktop look. A Text decoration's value is an index
// into this list, so the two lists must go to the screen together.
std::vector<ScreenTextLine>* composingLines = nullptr;

void Decorate(Decoration::Kind kind, uint8_t flags, const RECT& r, const RECT& clip) {
    // Nothing is added when the screen does not draw controls itself. Code that then changes
    // composing->back() must make sure for itself that `composing` is set.
    if (!composing) return;
    Decoration d;
    d.kind = kind;
    d.flags = flags;
    d.left = r.left;
    d.top = r.top;
    d.right = r.right;
    d.bottom = r.bottom;
    d.clipLeft = clip.left;
    d.clipTop = clip.top;
    d.clipRight = clip.right;
    d.clipBottom = clip.bottom;
    composing->push_back(d);
}

void DecorateScrollBar(const ScrollBarState& s, bool vertical, const RECT& r, const RECT& clip) {
    // A bar that is disabled or has no range to move over is shown without a thumb.
    bool usable = s.enabled && s.maxPos > s.minPos;
    Decorate(vertical ? Decoration::VScroll : Decoration::HScroll, usable ? 0 : DecoDisabled, r, clip);
    // back() is the decoration just added. DecorateWindow, which calls this, has already returned
    // if `composing` is null.
    composing->back().value = s.pos;
    composing->back().low = s.minPos;
    composing->back().high = s.maxPos;
    // Where the clicks find it.
    const int length = ScrollBarCells(vertical ? r.bottom - r.top : r.right - r.left, vertical);
    ScrollThumb thumb = usable ? ScrollThumbCells(s, length) : ScrollThumb{};
    // Whole cells are kept beside the finer parts below: ScrollBarHit works in the first measure
    // and ScrollBarHitFine in the second.
    composing->back().thumb = static_cast<int16_t>(thumb.offset);
    composing->back().thumbCells = static_cast<int16_t>(thumb.cells);
    // Where it is drawn, finer than the cells.
    ScrollThumbFine parts = usable ? ScrollThumbParts(s, length) : ScrollThumbFine{};
    composing->back().thumbStart = parts.offset;
    composing->back().thumbSize = parts.size;
}

void DecorateWindow(HWND hwnd, const RECT& clip) {
    Window* w = FindWindowRecord(hwnd);
    // Also guards the uses of composing->back() further down.
    if (!composing || !w || !w->cls) return;
    RECT r = WindowRectOnScreen(hwnd);
    const uint8_t disabled = (w->style & WS_DISABLED) ? DecoDisabled : uint8_t{0};
    RECT cr = ClientRectOnScreen(hwnd);
    // Frame bars lie just outside the client area, one cell wide, matching the room
    // UserFrameInsets leaves for them.
    if (w->style & WS_VSCROLL)
        DecorateScrollBar(FrameScrollBar(hwnd, SB_VERT), true,
                          RECT{cr.right, cr.top, static_cast<int16_t>(cr.right + CellsX(1)), cr.bottom}, clip);
    if (w->style & WS_HSCROLL)
        DecorateScrollBar(FrameScrollBar(hwnd, SB_HORZ), false,
                          RECT{cr.left, cr.bottom, cr.right, static_cast<int16_t>(cr.bottom + CellsY(1))}, clip);
    // Windows that are not children get a frame at most. The return keeps them out of the tests
    // for control classes below.
    if (!(w->style & WS_CHILD)) {
        Insets in = UserFrameInsets(w->style, w->exStyle);
        if (in.left || in.top) {
            // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is
            // compared; otherwise a plain bordered window would get a caption.
            uint8_t flags = ((w->style & WS_CAPTION) == WS_CAPTION ? DecoCaption : 0) |
                            (GetActiveWindow() == hwnd ? DecoActive : 0);
            Decorate(Decoration::Frame, flags, r, clip);
            if (flags & DecoCaption)
                composing->back().value = ((w->style & WS_SYSMENU) ? CaptionSysMenu : 0) |
                                          ((w->style & WS_MINIMIZEBOX) ? CaptionMinimize : 0) |
                                          ((w->style & WS_MAXIMIZEBOX) ? (w->zoomed ? CaptionRestore : CaptionMaximize) : 0);
        }
        return;
    }
    const std::string& cls = w->cls->name;
    if (ResourceNameEquals(cls, "BUTTON")) {
        DWORD type = w->style & BS_TYPEMASK;
        UINT check = 0;
        // The one call tells whether the button is pressed and sets its check state: 1 is on, 2 is
        // half.
        bool pressed = ButtonLook(hwnd, &check);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            uint8_t flags = (type == BS_DEFPUSHBUTTON ? DecoDefault : 0) | (pressed ? DecoPressed : 0) |
                            (GetFocus() == hwnd ? DecoFocused : 0) | disabled;
            Decorate(Decoration::Raised, flags, r, clip);
        } else if (type != BS_GROUPBOX && type != BS_OWNERDRAW) {
            bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
            // The mark's three cells on the button's middle row.
            int row = r.top + (r.bottom - r.top - CellsY(1)) / 2;
            RECT mark{r.left, static_cast<int16_t>(row), static_cast<int16_t>(r.left + CellsX(3)),
                      static_cast<int16_t>(row + CellsY(1))};
            uint8_t flags = (check == 1 ? DecoOn : 0) | (check == 2 ? DecoHalf : 0) | (pressed ? DecoPressed : 0) |
                            (GetFocus() == hwnd ? DecoFocused : 0) | disabled;
            Decorate(radio ? Decoration::Radio : Decoration::Check, flags, mark, clip);
        }
    } else if (ResourceNameEquals(cls, "STATIC") && w->id == 0xFFFF && w->text.size() == 3 && w->text[0] == '(' &&
               w->text[2] == ')' && std::strchr("X?!i", w->text[1])) {
        // A message box's icon.
        Decorate(Decoration::BoxIcon, 0, r, clip);
        // The value carries the icon's letter, one of X, ?, ! and i, taken from between the
        // brackets.
        composing->back().value = w->text[1];
    } else if (ResourceNameEquals(cls, "SCROLLBAR")) {
        DecorateScrollBar(FrameScrollBar(hwnd, SB_CTL), (w->style & SBS_VERT) != 0, r, clip);
    } else if (ResourceNameEquals(cls, "EDIT")) {
        Window* parent = FindWindowRecord(w->parent);
        // The combo box adds the sunken field itself, so its inner edit adds none; otherwise the
        // field would be framed twice.
        if (parent && parent->cls && ResourceNameEquals(parent->cls->name, "COMBOBOX")) return;  // the combo's own
        RECT field{r.left, r.top, r.right, static_cast<int16_t>(r.top + CellsY(1))};
        Decorate(Decoration::Sunken, disabled, field, clip);
    } else if (ResourceNameEquals(cls, "COMBOBOX")) {
        // Only the top row of cells is the field. The rest of a combo box's rectangle gets no
        // decoration here.
        RECT field{r.left, r.top, r.right, static_cast<int16_t>(r.top + CellsY(1))};
        Decorate(Decoration::Sunken, disabled, field, clip);
        RECT button{static_cast<int16_t>(r.right - CellsX(1)), r.top, r.right, static_cast<int16_t>(r.top + CellsY(1))};
        Decorate(Decoration::DropArrow, disabled, button, clip);
    } else if (ResourceNameEquals(cls, "LISTBOX") || ResourceNameEquals(cls, "COMBOLBOX") || (w->style & WS_BORDER)) {
        Decorate(Decoration::Sunken, disabled, r, clip);
    }
}

// The window's lines of text in proportion, drawn only inside its client area's part `clip`.
void DecorateTextLines(HWND hwnd, const RECT& clip) {
    if (!composing || !composingLines) return;
    // Looks the surface up without SurfaceOf, which would create or resize it; a window without a
    // surface has no lines.
    auto found = Surfaces().find(hwnd);
    if (found == Surfaces().end()) return;
    const RECT wr = WindowRectOnScreen(hwnd);
    for (const SurfaceTextLine& l : found->second.lines) {
        RECT r{static_cast<int16_t>(wr.left + l.x), static_cast<int16_t>(wr.top + l.y),
               static_cast<int16_t>(wr.left + l.x + l.width), static_cast<int16_t>(wr.top + l.y + CellsY(1))};
        Decorate(Decoration::Text, 0, r, clip);
        // The index the line is about to get, so it must be read before push_back.
        composing->back().value = static_cast<int32_t>(composingLines->size());
        composingLines->push_back(l.line);
    }
}

// Draws a window and then its children, each clipped to its parent's visible client part. Overlay
// children are collected for the caller, because they must lie over everything in the top-level
// window.
void ComposeWindow(Screen& screen, HWND hwnd, const RECT& clip, std::vector<std::pair<HWND, RECT>>& overlays) {
    Window* w = FindWindowRecord(hwnd);
    // The return skips the children as well, so hiding a window hides what is in it.
    if (!w || !(w->style & WS_VISIBLE)) return;
    // The frame is drawn again at each composition. A new caption or scroll position therefore
    // shows without a paint message.
    DrawNonClient(hwnd);
    Blit(screen, hwnd, clip);
    DecorateWindow(hwnd, clip);
    RECT cr = ClientRectOnScreen(hwnd), inner{};
    // Children can show only within the client area; if none of it lies in the clip, there is
    // nothing more to draw.
    if (!IntersectRect(&inner, &clip, &cr)) return;
    DecorateTextLines(hwnd, inner);
    std::vector<HWND> children = w->children;  // top first
    // Two passes: outlines first, then the other children, both from the lowest up. A group box
    // placed above its radio buttons thus does not cover them.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (IsOutline(*it) != (pass == 0)) continue;
            if (IsOverlay(*it)) {
                // Kept together with its clip, as the parent's clip is no longer at hand when the
                // overlay is drawn.
                overlays.emplace_back(*it, inner);
                continue;
            }
            ComposeWindow(screen, *it, inner, overlays);
        }
}

}  // namespace

// Builds the picture from the bottom up: desktop, then each visible top-level window with its
// overlays, then the caret and title. Decorations and text lines are gathered on the way and
// handed over at the end.
void ComposeScreen(Screen& screen) {
    InstallUserModules();
    std::vector<Decoration> decorations;
    std::vector<ScreenTextLine> lines;
    composing = DesktopLook() ? &decorations : nullptr;
    composingLines = composing ? &lines : nullptr;
    screen.blank(MakeAttr(ColourWhite, NearestColour(GetSysColor(COLOR_BACKGROUND))));
    RECT all{0, 0, static_cast<int16_t>(screen.width()), static_cast<int16_t>(screen.height())};
    std::vector<HWND> tops = TopLevelWindows();
    // Walked from the back, so that higher windows are drawn over lower ones.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = FindWindowRecord(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->iconic) {
            // A minimised window shows as its icon: the middle row of the picture and the caption.
            RECT r = WindowRectOnScreen(*it);
            HICON icon = w->cls ? w->cls->icon : 0;
            std::string pic = icon ? IconPicture(icon) : "";
            std::vector<std::string> rows;
            // Splits the picture at line breaks. A break at the very end adds no empty row,
            // because `start` has then reached the end of the text.
            for (size_t start = 0; start < pic.size();) {
                size_t nl = pic.find('\n', start);
                rows.push_back(pic.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
                start = nl == std::string::npos ? pic.size() : nl + 1;
            }
            // Three rows give row 1, the middle one; two rows also give row 1. Without a picture
            // the mark is "[=]".
            std::string mark = rows.empty() ? "[=]" : rows[rows.size() / 2];
            // Cuts or pads the mark to a fixed number of cells, so that the caption begins at the
            // same place for any icon.
            mark.resize(IconMarkCells, ' ');
            // The mark's cells, a blank cell, then the caption in the font, as far as the icon reaches.
            const int width = std::max(1, r.right - r.left), captionAt = CellsX(IconMarkCells + 1);
            const std::string caption = FittingStart(w->text, std::max(0, width - captionAt), false);
            // No wider than the minimised window, and no wider than the mark and caption need.
            const int shownWidth = std::min(width, captionAt + TextWidth(caption));
            CellAttr attr = GetActiveWindow() == *it ? HighlightAttr() : MakeAttr(ColourBlack, ColourWhite);
            RECT shown{r.left, r.top, static_cast<int16_t>(r.left + shownWidth), static_cast<int16_t>(r.top + CellsY(1))};
            Decorate(Decoration::Cover, 0, shown, all);
            // The whole strip is blanked first, because the characters below fill just one unit of
            // their cells.
            screen.fill(shown.left, shown.top, shown.right, shown.bottom, ' ', attr);
            for (int i = 0; i < IconMarkCells + 1 && CellsX(i) < width; ++i)
                screen.put(r.left + CellsX(i), r.top, i < IconMarkCells ? mark[static_cast<size_t>(i)] : ' ', attr);
            const std::vector<int> stops = TextStops(caption);
            for (size_t i = 0; i < caption.size(); ++i) screen.put(r.left + captionAt + stops[i], r.top, caption[i], attr);
            RECT markCells{r.left, r.top, static_cast<int16_t>(r.left + CellsX(IconMarkCells)),
                           static_cast<int16_t>(r.top + CellsY(1))};
            Decorate(Decoration::Icon, GetActiveWindow() == *it ? DecoActive : 0, markCells, all);
            continue;
        }
        std::vector<std::pair<HWND, RECT>> overlays;
        // Added before the window's own decorations, so in the list it stands after those of lower
        // windows and before those it belongs with.
        Decorate(Decoration::Cover, 0, WindowRectOnScreen(*it), all);
        ComposeWindow(screen, *it, all, overlays);
        // Counted by index because the list grows inside the loop: overlays found within overlays
        // are added at the end and drawn in their turn. An iterator would not survive the growth.
        for (size_t i = 0; i < overlays.size(); ++i) {
            RECT shown{};
            RECT wr = WindowRectOnScreen(overlays[i].first);
            IntersectRect(&shown, &wr, &overlays[i].second);
            Decorate(Decoration::Cover, 0, shown, overlays[i].second);
            // A separate list, because ComposeWindow holds a reference to this overlay's clip;
            // adding straight to `overlays` could move that clip in memory.
            std::vector<std::pair<HWND, RECT>> more;
            ComposeWindow(screen, overlays[i].first, overlays[i].second, more);
            overlays.insert(overlays.end(), more.begin(), more.end());
        }
    }
    // The caret shows where the focus window's text goes.
    bool show = false;
    // The caret needs an owner that is visible and has the focus, and ShowCaret calls that have
    // brought the count down to 0.
    if (caret.owner && caret.hideCount <= 0 && IsReallyVisible(caret.owner) && GetFocus() == caret.owner) {
        RECT cr = ClientRectOnScreen(caret.owner);
        int x = cr.left + caret.x, y = cr.top + caret.y;
        // A position outside the client area, as when text is scrolled away, hides the caret and
        // keeps it off the frame.
        if (x >= cr.left && x < cr.right && y >= cr.top && y < cr.bottom) {
            screen.setCursor(x, y, true);
            show = true;
        }
    }
    if (!show) screen.setCursor(0, 0, false);
    // Both pointers refer to local vectors, so they are cleared before those go away. A Decorate
    // outside a composition then adds nothing.
    composing = nullptr;
    composingLines = nullptr;
    screen.setDecorations(std::move(decorations));
    screen.setTextLines(std::move(lines));
    // The main window: the lowest of the windows that nothing owns and that have a caption.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        // Iconic windows count too. The first match from the bottom gives the title, and the loop
        // stops there.
        Window* w = FindWindowRecord(*it);
        if (!w || w->owner || (w->style & WS_CAPTION) != WS_CAPTION) continue;
        HICON icon = w->cls ? w->cls->icon : 0;
        screen.setTitle(w->text, icon ? IconPicture(icon) : "");
        break;
    }
}

// The room the frame takes on each side. A caption adds none of its own, since it uses the frame's
// top row. At one unit a cell, a captioned window with a vertical bar has 1 on the left, top and
// bottom and 2 on the right.
Insets UserFrameInsets(DWORD style, DWORD exStyle) {
    Insets in{0, 0, 0, 0};
    // A child's border takes no room; only its scroll bars make the client area smaller.
    if (!(style & WS_CHILD)) {
        bool framed = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0;
        if (framed) in = Insets{CellsX(1), CellsY(1), CellsX(1), CellsY(1)};
    }
    if (style & WS_VSCROLL) in.right += CellsX(1);
    if (style & WS_HSCROLL) in.bottom += CellsY(1);
    return in;
}

// Drops what is recorded under the handle in the various tables, so that nothing of the old window
// is found there later.
void UserWindowFreed(HWND hwnd) {
    ForgetWindow(hwnd);
    ForgetMenus(hwnd);
    SetOverlay(hwnd, false);
    SetLinesLaidOut(hwnd, false);
}

void Surface::resize(int w, int h, Cell fill) {
    // SurfaceOf calls this at each use, so the usual case must be cheap and must keep the cells
    // and text lines.
    if (w == width && h == height) return;
    // A negative size is taken as 0, which gives an empty surface.
    std::vector<Cell> next(static_cast<size_t>(std::max(0, w) * std::max(0, h)), fill);
    // Keeps the top left part common to both sizes, at its place; growth to the right or below
    // shows the fill.
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x) next[y * w + x] = cells[y * width + x];
    cells.swap(next);
    width = std::max(0, w);
    height = std::max(0, h);
    lines.clear();  // the window paints again at its new size
}

// Fetches a window's surface, made on first use and fitted to the window's present size. A resize
// replaces the cells, so Cell pointers must not be kept across calls; the Surface reference itself
// stays good.
Surface& SurfaceOf(HWND hwnd) {
    Surface& s = Surfaces()[hwnd];
    RECT wr = WindowRectOnScreen(hwnd);
    Cell fill;
    // New cells take the colour the window's erase would use, so an enlarged window looks erased
    // before it paints.
    fill.attr = MakeAttr(ColourBlack, NearestColour(EraseColour(hwnd)));
    s.resize(wr.right - wr.left, wr.bottom - wr.top, fill);
    return s;
}

void ForgetWindow(HWND hwnd) {
    Surfaces().erase(hwnd);
    // The three bars of a window: horizontal, vertical and control.
    for (int bar = 0; bar < 3; ++bar) ScrollBars().erase({hwnd, bar});
    if (caret.owner == hwnd) caret = CaretState{};
    // The handles are gathered first, because FreeDC removes entries from the map being walked.
    std::vector<HDC> stale;
    for (auto& [hdc, dc] : DCs())
        if (dc.hwnd == hwnd) stale.push_back(hdc);
    for (HDC hdc : stale) FreeDC(hdc);
}

// Gives the index, 0 to 15, of the palette colour with the smallest sum of squared differences.
int NearestColour(COLORREF colour) {
    // The order matters: the index is stored in cell attributes, and InvertRect takes 15 minus the
    // index as the opposite colour.
    static const BYTE palette[16][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
        {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
        {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = GetRValue(colour) - palette[i][0], dg = GetGValue(colour) - palette[i][1],
             db = GetBValue(colour) - palette[i][2];
        long d = dr * dr + dg * dg + db * db;
        // The first colour is taken because -1 means "none yet". Later ones must be strictly
        // closer, so ties go to the lower index: RGB(64, 64, 64) is as far from black as from grey
        // 128 and becomes black, index 0.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

CellAttr AttrFor(COLORREF text, COLORREF background, CellAttr flags) {
    return MakeAttr(NearestColour(text), NearestColour(background), flags);
}

// These four looks read the system colours at each call, so a change by SetSysColors counts from
// the next drawing.
CellAttr FaceAttr() { return AttrFor(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)); }
CellAttr WindowAttr() { return AttrFor(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)); }
CellAttr HighlightAttr() { return AttrFor(GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)); }
CellAttr DisabledAttr() { return AttrFor(GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_BTNFACE)); }

// Writes straight into the surface, without a display context; coordinates are the client area's,
// and what falls outside it is cut off.
void PutClientText(HWND hwnd, int x, int y, const std::string& text, CellAttr attr, int underline) {
    Surface& s = SurfaceOf(hwnd);
    POINT o = ClientOrigin(hwnd);
    RECT client = ClientSize(hwnd);
    const ScreenUnits u = Units();
    if (!u.proportional) {
        if (y < 0 || y >= client.bottom) return;
        for (size_t i = 0; i < text.size(); ++i) {
            int cx = x + static_cast<int>(i);
            // Goes on instead of stopping: a text that begins left of the edge may still have
            // later characters inside.
            if (cx < 0 || cx >= client.right) continue;
            if (Cell* c = s.at(cx + o.x, y + o.y)) {
                c->ch = text[i];
                c->attr = static_cast<int>(i) == underline ? static_cast<CellAttr>(attr | AttrUnderline) : attr;
            }
        }
        return;
    }
    const std::vector<int> stops = TextStops(text, (attr & AttrBold) != 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const CellAttr look = static_cast<int>(i) == underline ? static_cast<CellAttr>(attr | AttrUnderline) : attr;
        // The box is cut to the client area below. If its left edge lies outside, only blanks of
        // it are drawn, because the character itself belongs in the top left unit.
        const int left = x + stops[i], right = x + stops[i + 1];
        for (int py = std::max(y, 0); py < std::min<int>(y + u.cellHeight, client.bottom); ++py)
            for (int px = std::max(left, 0); px < std::min<int>(right, client.right); ++px)
                if (Cell* c = s.at(px + o.x, py + o.y)) *c = Cell{px == left && py == y ? text[i] : ' ', look};
    }
}

int MeasureUnits(const std::string& text, bool bold) { return CurrentBackend()->measureText(text, bold); }

ScreenUnits Units() { return CurrentBackend()->units(); }

int TextWidth(const std::string& text, bool bold) {
    // On a terminal a character is one unit wide, bold or not.
    if (!Units().proportional) return static_cast<int>(text.size());
    return CurrentBackend()->textWidth(text, bold);
}

std::vector<int> TextStops(const std::string& text, bool bold) {
    // The first stop stays 0, and the last is the width of the whole text.
    std::vector<int> stops(text.size() + 1);
    if (!Units().proportional) {
        for (size_t i = 0; i <= text.size(); ++i) stops[i] = static_cast<int>(i);
        return stops;
    }
    // Each stop is the width of the text before it, so that rounding never adds up along a line.
    for (size_t i = 1; i <= text.size(); ++i) stops[i] = CurrentBackend()->textWidth(text.substr(0, i), bold);
    // Makes sure no stop lies before the one in front of it, should a longer start measure less.
    // FittingStart and CharacterAtUnits rely on that order.
    for (size_t i = 1; i <= text.size(); ++i) stops[i] = std::max(stops[i], stops[i - 1]);
    return stops;
}

// Finds the character whose box holds a position. At one unit a character, 1 in "abc" gives 1; a
// position before the text gives 0, and one at or past its end gives the length, 3.
int CharacterAtUnits(const std::string& text, int units, bool bold) {
    if (units < 0) return 0;
    const std::vector<int> stops = TextStops(text, bold);
    for (size_t i = 0; i < text.size(); ++i)
        if (units < stops[i + 1]) return static_cast<int>(i);
    return static_cast<int>(text.size());
}

void PutClientTextLine(HWND hwnd, int x, int y, int width, const ScreenTextLine& line) {
    int column = x;
    for (const ScreenTextPiece& piece : line.pieces) {
        // Each piece where the text before it ends; the cells hold what fits in the line's width.
        const bool bold = (piece.attr & AttrBold) != 0;
        PutClientText(hwnd, column, y, FittingStart(piece.text, x + width - column, bold), piece.attr);
        // Moves on by the piece's full width even when it was cut. The next piece then finds no
        // room left and doesn't slide into the gap.
        column += TextWidth(piece.text, bold);
    }
    // The line is kept as a whole only for a screen that draws it in proportion; elsewhere the
    // cells are enough.
    if (!DesktopLook()) return;
    Surface& s = SurfaceOf(hwnd);
    POINT o = ClientOrigin(hwnd);
    KeepTextLine(s, SurfaceTextLine{x + o.x, y + o.y, width, line});
}

void FillClient(HWND hwnd, const RECT& rect, CellAttr attr, char ch) {
    Surface& s = SurfaceOf(hwnd);
    POINT o = ClientOrigin(hwnd);
    RECT client = ClientSize(hwnd), r{};
    // An area wholly outside the client area leaves the surface untouched.
    if (!IntersectRect(&r, &rect, &client)) return;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Cell* c = s.at(x + o.x, y + o.y)) {
                c->ch = ch;
                c->attr = attr;
            }
}

void PutClientCell(HWND hwnd, int x, int y, char ch, CellAttr attr) {
    // Gives the whole cell its look first; the character then goes into the top left unit.
    FillClient(hwnd, RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + CellsX(1)),
                          static_cast<int16_t>(y + CellsY(1))},
               attr);
    RECT client = ClientSize(hwnd);
    POINT o = ClientOrigin(hwnd);
    // FillClient cuts to the client area by itself, but this direct write needs its own test, or
    // it could reach the frame.
    if (x >= 0 && y >= 0 && x < client.right && y < client.bottom)
        if (Cell* c = SurfaceOf(hwnd).at(x + o.x, y + o.y)) c->ch = ch;
}

void DrawClientBoxLines(HWND hwnd, const RECT& box, CellAttr attr) {
    // The client area's place on the screen goes along to DrawBoxLines, since the box itself is
    // given in client coordinates.
    const RECT client = ClientRectOnScreen(hwnd);
    DrawBoxLines(
        box.left, box.top, box.right, box.bottom, [&](int x, int y, char ch) { PutClientCell(hwnd, x, y, ch, attr); },
        client.left, client.top);
}

// Takes the "&" marks out and tells which character was marked: "&File" gives "File" and 0, and
// "Save && E&xit" gives "Save & Exit" and 8. The index counts in the result, not in the given
// text.
std::string StripMnemonic(const std::string& text, int* mnemonicIndex) {
    std::string out;
    int index = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // An "&" at the very end marks nothing and stays in the text.
        if (text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            // Only the first mark counts; later ones are removed all the same.
            if (index < 0) index = static_cast<int>(out.size());
            continue;
        }
        out += text[i];
    }
    if (mnemonicIndex) *mnemonicIndex = index;
    return out;
}

char MnemonicOf(const std::string& text) {
    int index;
    std::string plain = StripMnemonic(text, &index);
    // 0 stands for a text without a mnemonic.
    if (index < 0 || index >= static_cast<int>(plain.size())) return 0;
    // Lower case, so that keys can be compared without regard to case. The cast matters, as
    // tolower is undefined for negative values.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(plain[index])));
}

// Creates the state on first request, so the callers that take a window from outside test first
// that it exists. The reference stays good until ForgetWindow.
ScrollBarState& FrameScrollBar(HWND hwnd, int bar) {
    auto key = std::make_pair(hwnd, bar);
    auto it = ScrollBars().find(key);
    if (it == ScrollBars().end()) {
        ScrollBarState s;
        // A frame bar starts with the classic range 0 to 100.
        if (bar != SB_CTL) s.maxPos = 100;
        it = ScrollBars().emplace(key, s).first;
    }
    return it->second;
}

int ScrollThumbOffset(const ScrollBarState& s, int length) { return ScrollThumbCells(s, length).offset; }

// Works out the thumb in whole cells, counted from the start of the bar; an offset below 0 tells
// the callers there is none.
ScrollThumb ScrollThumbCells(const ScrollBarState& s, int length) {
    // The two arrow cells at the ends are not part of the track.
    int track = length - 2;
    if (track <= 0 || s.maxPos <= s.minPos) return {};
    long span = static_cast<long>(s.maxPos) - s.minPos;
    int cells = 1;
    // The thumb shows the page's share only where the backend draws controls; elsewhere it is one
    // cell. With 12 cells, a range of 100 and a page of 25, the track is 10 and the thumb (250 +
    // 62) / 125 = 2 cells.
    if (s.page > 0 && CurrentBackend()->drawsControls())
        cells = Clamp(static_cast<int>((static_cast<long>(track) * s.page + (span + s.page) / 2) / (span + s.page)), 1, track);
    const int free = track - cells;
    // The thumb fills the track, so there is nowhere to move it.
    if (free <= 0) return {1, cells};
    // The position's share of the free cells, rounded to the nearest. With that bar's 8 free
    // cells, position 50 gives (400 + 50) / 100 = 4, and the thumb begins at cell 5, after the
    // arrow.
    long offset = (static_cast<long>(s.pos - s.minPos) * free + span / 2) / span;
    return {1 + Clamp(static_cast<int>(offset), 0, free), cells};
}

ScrollThumbFine ScrollThumbParts(const ScrollBarState& s, int length) {
    const ScrollThumb cells = ScrollThumbCells(s, length);
    // Without a page, or where the backend doesn't draw controls, the finer thumb is just the
    // whole-cell one scaled, so both measures describe the same place.
    if (cells.offset < 0 || s.page <= 0 || !CurrentBackend()->drawsControls())
        return cells.offset < 0 ? ScrollThumbFine{} : ScrollThumbFine{cells.offset * ScrollFine, cells.cells * ScrollFine};
    const long track = static_cast<long>(length - 2) * ScrollFine;
    const long span = static_cast<long>(s.maxPos) - s.minPos;
    // At least a cell, so that it can still be taken.
    const long size = std::clamp<long>((track * s.page + (span + s.page) / 2) / (span + s.page), ScrollFine, track);
    const long free = track - size;
    const long offset = (static_cast<long>(s.pos - s.minPos) * free + span / 2) / span;
    // One cell is added for the arrow at the start of the bar.
    return {ScrollFine + static_cast<int>(std::clamp<long>(offset, 0, free)), static_cast<int>(size)};
}

// Like ScrollBarHit, but in parts of a cell. The arrows are tested first, so they work even
// without a thumb.
int ScrollBarHitFine(const ScrollBarState& s, int length, int fineOffset) {
    if (fineOffset < ScrollFine) return SB_LINEUP;
    if (fineOffset >= (length - 1) * ScrollFine) return SB_LINEDOWN;
    ScrollThumbFine thumb = ScrollThumbParts(s, length);
    // Between the arrows of a bar without a thumb, a click means nothing.
    if (thumb.offset < 0) return -1;
    if (fineOffset < thumb.offset) return SB_PAGEUP;
    if (fineOffset >= thumb.offset + thumb.size) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

int ScrollPosForFineOffset(const ScrollBarState& s, int length, int fineOffset, int fineGrab) {
    const ScrollThumbFine thumb = ScrollThumbParts(s, length);
    // A thumb of whole cells moves by whole cells, as it always has.
    if (thumb.size % ScrollFine == 0 && fineOffset % ScrollFine == 0 && fineGrab % ScrollFine == 0)
        return ScrollPosForOffset(s, length, fineOffset / ScrollFine, fineGrab / ScrollFine);
    // How far the thumb can travel: the track less the thumb, which counts as at least one cell.
    const long free = static_cast<long>(length - 2) * ScrollFine - std::max(ScrollFine, thumb.size);
    if (free <= 0 || s.maxPos <= s.minPos) return s.minPos;
    // `fineGrab` is where in the thumb it was taken. Without subtracting it, the thumb would jump
    // to put its start under the pointer.
    const long o = std::clamp<long>(fineOffset - fineGrab - ScrollFine, 0, free);
    const long span = static_cast<long>(s.maxPos) - s.minPos;
    // The reverse of the offset in ScrollThumbParts, again rounded to the nearest.
    return s.minPos + static_cast<int>((o * span + free / 2) / free);
}

// With 12 cells and a thumb of 2 at cell 5: cell 0 is the first arrow, 1 to 4 page up, 5 and 6
// take the thumb, 7 to 10 page down and 11 is the last arrow.
int ScrollBarHit(const ScrollBarState& s, int length, int offset) {
    if (offset <= 0) return SB_LINEUP;
    if (offset >= length - 1) return SB_LINEDOWN;
    ScrollThumb thumb = ScrollThumbCells(s, length);
    if (thumb.offset < 0) return -1;
    if (offset < thumb.offset) return SB_PAGEUP;
    if (offset >= thumb.offset + thumb.cells) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// Turns a dragged thumb back into a position. With 12 cells, a thumb of 2 and a range of 0 to 100,
// offset 5 taken at its first cell gives (4 * 100 + 4) / 8 = 50, the position that draws the thumb
// there.
int ScrollPosForOffset(const ScrollBarState& s, int length, int offset, int grab) {
    const int free = length - 2 - std::max(1, ScrollThumbCells(s, length).cells);
    if (free <= 0 || s.maxPos <= s.minPos) return s.minPos;
    // Dragging past either end stops at that end of the range.
    int o = Clamp(offset - grab - 1, 0, free);
    long span = static_cast<long>(s.maxPos) - s.minPos;
    return s.minPos + static_cast<int>((static_cast<long>(o) * span + free / 2) / free);
}

int ScrollBarCells(int length, bool vertical) {
    return vertical ? std::max(0, CellOfY(length)) : std::max(0, CellOfX(length));
}

int ScrollFineOffset(int units, bool vertical, int finePart) {
    // In parts of a unit, then of a cell.
    const int cell = vertical ? CellsY(1) : CellsX(1);
    const long fine = static_cast<long>(units) * ScrollFine + finePart;
    // Rounds down on both sides of zero. With a cell of 8 units, -1 gives -1 and not 0, so a point
    // just before the bar isn't taken for its beginning.
    return static_cast<int>(fine >= 0 ? fine / cell : -((-fine + cell - 1) / cell));
}

void DrawScrollBar(Surface& surface, int x, int y, bool vertical, int length, const ScrollBarState& s) {
    CellAttr attr = AttrFor(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_SCROLLBAR));
    bool usable = s.enabled && s.maxPos > s.minPos;
    const int cells = ScrollBarCells(length, vertical);
    // Only the thumb's first cell is marked, whatever its size; the finer picture travels in the
    // decoration.
    int thumb = usable ? ScrollThumbOffset(s, cells) : -1;
    for (int i = 0; i < cells; ++i) {
        char ch = vertical ? ':' : '.';
        // The arrows are chosen before the thumb, so they show even in a bar too short to have
        // one.
        if (i == 0) ch = vertical ? '^' : '<';
        else if (i == cells - 1) ch = vertical ? 'v' : '>';
        else if (i == thumb) ch = '#';
        // The last cell ends with the bar, wherever the bar's length falls within a cell.
        const int along = i == cells - 1 ? length - (vertical ? CellsY(1) : CellsX(1)) : (vertical ? CellsY(i) : CellsX(i));
        // In an unusable bar the track turns grey while the two arrows keep the normal look.
        PutSurfaceCell(surface, vertical ? x : x + along, vertical ? y + along : y, ch,
                       usable || i == 0 || i == cells - 1 ? attr : DisabledAttr());
    }
}

// Draws a window's frame, caption and frame scroll bars into its surface, around the client area,
// which it leaves alone.
void DrawNonClient(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    Surface& s = SurfaceOf(hwnd);
    Insets in = UserFrameInsets(w->style, w->exStyle);
    RECT wr = WindowRectOnScreen(hwnd);
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    bool child = (w->style & WS_CHILD) != 0;
    const int cellW = CellsX(1), cellH = CellsY(1);
    // Child windows get no frame or caption here, just their scroll bars.
    if (!child && (in.left || in.top)) {
        bool active = GetActiveWindow() == hwnd;
        CellAttr frame = FaceAttr();
        DrawBoxLines(
            0, 0, width, height, [&](int x, int y, char ch) { PutSurfaceCell(s, x, y, ch, frame); }, wr.left, wr.top);
        // The corner mark of a window that can be resized. It goes over the box's corner, so it
        // follows DrawBoxLines.
        if ((w->style & WS_THICKFRAME) && width > cellW && height > cellH)
            PutSurfaceCell(s, width - cellW, height - cellH, '/', frame);
        if ((w->style & WS_CAPTION) == WS_CAPTION) {
            // The caption is the frame's top row of cells, between its corners.
            CellAttr bar = active ? AttrFor(GetSysColor(COLOR_CAPTIONTEXT), GetSysColor(COLOR_ACTIVECAPTION), AttrBold)
                                  : AttrFor(GetSysColor(COLOR_INACTIVECAPTIONTEXT), GetSysColor(COLOR_INACTIVECAPTION));
            for (int y = 0; y < cellH; ++y)
                for (int x = cellW; x < width - cellW; ++x)
                    if (Cell* c = s.at(x, y)) *c = Cell{' ', bar};
            // Where the window does not begin on a cell of the screen, the top edge's glyphs that
            // the caption leaves beside the corners would be read in the caption's cells.
            for (int x = 1; x < width - 1; ++x)
                if (x < cellW || x >= width - cellW)
                    if (Cell* c = s.at(x, 0); c && c->ch == GlyphHorizontal) c->ch = ' ';
            auto box = [&](int left, const char* text) {
                for (int i = 0; i < 3; ++i) PutSurfaceCell(s, left + CellsX(i), 0, text[i], bar);
            };
            int left = cellW, right = width - cellW;
            if (w->style & WS_SYSMENU) {
                box(cellW, "[-]");
                // The system box takes cells 1 to 3, so the title can start at cell 4.
                left = CellsX(4);
            }
            // The boxes on the right are placed from the edge inwards, so the maximise box comes
            // before the minimise box. At one unit a cell and a width of 40 they begin at 36 and
            // 33.
            if (w->style & WS_MAXIMIZEBOX) {
                right -= CellsX(3);
                box(right, w->zoomed ? "[=]" : "[^]");
            }
            if (w->style & WS_MINIMIZEBOX) {
                right -= CellsX(3);
                box(right, "[_]");
            }
            const int room = right - left;
            if (room > 0) {
                const bool bold = (bar & AttrBold) != 0;
                // Cut first and centred afterwards, so the offset can't be negative. In the 40
                // wide window there are 33 - 4 = 29 cells of room, and a title of 7 begins at 4 +
                // 11 = 15.
                const std::string title = FittingStart(w->text, room, bold);
                PutSurfaceText(s, left + (room - TextWidth(title, bold)) / 2, 0, title, bar);
            }
        }
    }
    // Frame scroll bars sit inside the border, along the right and bottom of the client area.
    RECT cr = ClientRectOnScreen(hwnd);
    // The client area relative to the window, as the surface's origin is the window's corner.
    int cl = cr.left - wr.left, ct = cr.top - wr.top, cw = cr.right - cr.left, ch = cr.bottom - cr.top;
    if (w->style & WS_VSCROLL) DrawScrollBar(s, cl + cw, ct, true, ch, FrameScrollBar(hwnd, SB_VERT));
    if (w->style & WS_HSCROLL) DrawScrollBar(s, cl, ct + ch, false, cw, FrameScrollBar(hwnd, SB_HORZ));
}

bool GdiBrushColour(HBRUSH brush, COLORREF* colour) {
    GdiObject* o = FindObject(brush);
    // Answers false for a hollow brush too, as there is no colour to paint with; `colour` is then
    // left unchanged.
    if (!o || o->kind != ObjKind::Brush || o->hollow) return false;
    if (colour) *colour = o->colour;
    return true;
}

void InstallUserModules() {
    // Checked each time: resetting the window manager between tests keeps the
    // system classes, but a test may have set the modules aside.
    SetUserModulesActive(true);
    RegisterControlClasses();
}


}  // namespace platform

using namespace platform;

// ---- Display contexts ----
HDC GetDC(HWND hwnd) { return FindWindowRecord(hwnd) ? NewDC(hwnd, false, false) : 0; }
HDC GetWindowDC(HWND hwnd) { return FindWindowRecord(hwnd) ? NewDC(hwnd, false, true) : 0; }
int ReleaseDC(HWND, HDC hdc) {
    DCState* dc = FindDC(hdc);
    // A context from a paint belongs to UserEndPaint and is not released here.
    if (!dc || dc->paint) return 0;
    FreeDC(hdc);
    return 1;
}
int SaveDC(HDC hdc) {
    DCState* dc = FindDC(hdc);
    if (!dc) return 0;
    DCState copy = *dc;
    // The copy's own list is dropped; otherwise each level would hold copies of the levels before
    // it.
    copy.saved.clear();
    dc->saved.push_back(copy);
    // The answer is the level to hand to RestoreDC, counted from 1.
    return static_cast<int>(dc->saved.size());
}
BOOL RestoreDC(HDC hdc, int saved) {
    DCState* dc = FindDC(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    // A negative level counts back from the latest: with 3 saved, -1 gives index 2. Level 0 wraps
    // to a huge index, which the next test refuses.
    size_t index = saved < 0 ? dc->saved.size() + static_cast<size_t>(saved) : static_cast<size_t>(saved - 1);
    if (index >= dc->saved.size()) return FALSE;
    // Levels below the restored one stay available; that one and those above it are gone.
    std::vector<DCState> rest(dc->saved.begin(), dc->saved.begin() + static_cast<long>(index));
    // Both copies are taken before *dc is overwritten, since that replaces the list they come
    // from.
    DCState restored = dc->saved[index];
    restored.saved = rest;
    *dc = restored;
    return TRUE;
}

// ---- Objects ----
HGDIOBJ GetStockObject(int object) {
    // A second request for the same stock object gives the same handle, so callers can compare
    // handles.
    auto it = StockObjects().find(object);
    if (it != StockObjects().end()) return it->second;
    GdiObject o;
    o.stock = true;
    switch (object) {
    case WHITE_BRUSH: o.kind = ObjKind::Brush; o.colour = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: o.kind = ObjKind::Brush; o.colour = RGB(192, 192, 192); break;
    case GRAY_BRUSH: o.kind = ObjKind::Brush; o.colour = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: o.kind = ObjKind::Brush; o.colour = RGB(64, 64, 64); break;
    case BLACK_BRUSH: o.kind = ObjKind::Brush; o.colour = RGB(0, 0, 0); break;
    case NULL_BRUSH: o.kind = ObjKind::Brush; o.hollow = true; break;
    case WHITE_PEN: o.kind = ObjKind::Pen; o.colour = RGB(255, 255, 255); break;
    case BLACK_PEN: o.kind = ObjKind::Pen; o.colour = RGB(0, 0, 0); break;
    case NULL_PEN: o.kind = ObjKind::Pen; o.hollow = true; break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT:
        o.kind = ObjKind::Font;
        // Well below the 20 at which FontFlags calls a font large.
        o.height = 1;
        o.weight = FW_NORMAL;
        o.fixed = object == OEM_FIXED_FONT || object == ANSI_FIXED_FONT || object == SYSTEM_FIXED_FONT;
        o.face = "System";
        break;
    // Nothing is stored for an unknown number, so each such request answers 0 again.
    default: return 0;
    }
    HGDIOBJ h = NewHandle(HandleKind::GdiObject);
    Objects()[h] = o;
    StockObjects()[object] = h;
    return h;
}

// The unnamed parameters, such as width, rotation and strike-out, have no effect on the font made
// here.
HFONT CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE, BYTE, BYTE, BYTE,
                 BYTE, BYTE pitchAndFamily, LPCSTR face) {
    GdiObject o;
    o.kind = ObjKind::Font;
    o.height = height;
    o.weight = weight;
    o.italic = italic != 0;
    o.underline = underline != 0;
    // The low two bits of the last byte hold the pitch and the rest the family, so the family is
    // masked off.
    o.fixed = (pitchAndFamily & 0x03) == FIXED_PITCH;
    o.face = face ? face : "";
    HGDIOBJ h = NewHandle(HandleKind::GdiObject);
    Objects()[h] = o;
    return h;
}

HFONT CreateFontIndirect(const LOGFONT* f) {
    if (!f) return 0;
    // Zeroed, so that bytes of the array beyond the copied name act as its end.
    char face[33] = {};
    std::memcpy(face, f->lfFaceName, sizeof f->lfFaceName);
    return CreateFont(f->lfHeight, f->lfWidth, f->lfEscapement, f->lfOrientation, f->lfWeight, f->lfItalic,
                      f->lfUnderline, f->lfStrikeOut, f->lfCharSet, f->lfOutPrecision, f->lfClipPrecision,
                      f->lfQuality, f->lfPitchAndFamily, face);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    GdiObject o;
    o.kind = ObjKind::Brush;
    o.colour = colour;
    HGDIOBJ h = NewHandle(HandleKind::GdiObject);
    Objects()[h] = o;
    return h;
}

// The object's kind decides which slot it goes to, and the old handle comes from the same slot.
// Selecting that handle again puts the context back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DCState* dc = FindDC(hdc);
    GdiObject* o = FindObject(object);
    if (!dc || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
    case ObjKind::Font: old = dc->font; dc->font = object; break;
    case ObjKind::Brush: old = dc->brush; dc->brush = object; break;
    case ObjKind::Pen: old = dc->pen; dc->pen = object; break;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (!o || o->stock) return FALSE;
    for (auto& [hdc, dc] : DCs())
        if (dc.font == object || dc.brush == object || dc.pen == object) return FALSE;
    Objects().erase(object);
    FreeHandle(object);
    return TRUE;
}

// Counts what was created and not yet deleted.
size_t GdiLiveObjects() {
    size_t n = 0;
    for (auto& [h, o] : Objects())
        if (!o.stock) ++n;
    return n;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    DCState* dc = FindDC(hdc);
    if (!dc || !tm) return FALSE;
    std::memset(tm, 0, sizeof *tm);
    const GdiObject* f = FindObject(dc->font);
    const ScreenUnits u = Units();
    tm->tmHeight = static_cast<int16_t>(u.cellHeight);
    // A cell one unit high is all ascent. One of 16 units gives 16 * 4 / 5 = 12 above the base
    // line, and the descent takes the other 4.
    tm->tmAscent = static_cast<int16_t>(u.cellHeight == 1 ? 1 : u.cellHeight * 4 / 5);
    tm->tmDescent = static_cast<int16_t>(u.cellHeight - tm->tmAscent);
    // A font of fixed pitch is a cell a character on every screen.
    const bool proportional = u.proportional && !(f && f->fixed);
    // The base width is kept in tenths, so 70 means an average of 7 units; the widest character is
    // reckoned as twice that, 14.
    tm->tmAveCharWidth = static_cast<int16_t>(proportional ? std::max(1, u.baseX10 / 10) : u.cellWidth);
    tm->tmMaxCharWidth = static_cast<int16_t>(proportional ? std::max(1, u.baseX10 / 5) : u.cellWidth);
    // A missing font, or one created with weight 0, is reported as normal.
    tm->tmWeight = static_cast<int16_t>(f && f->weight ? f->weight : FW_NORMAL);
    tm->tmItalic = f && f->italic ? 1 : 0;
    tm->tmUnderlined = f && f->underline ? 1 : 0;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmPitchAndFamily = proportional ? VARIABLE_PITCH : FIXED_PITCH;
    tm->tmDigitizedAspectX = 1;
    tm->tmDigitizedAspectY = 2;
    return TRUE;
}

// ---- Colours and modes ----
namespace {
// One setting of a display context: set answers the old value, get the current one; 0 for a
// context that does not exist.
template <typename T>
T SetDCValue(HDC hdc, T DCState::*field, T value) {
    DCState* dc = FindDC(hdc);
    if (!dc) return 0;
    T old = dc->*field;
    dc->*field = value;
    return old;
}
template <typename T>
T GetDCValue(HDC hdc, T DCState::*field) {
    DCState* dc = FindDC(hdc);
    return dc ? dc->*field : 0;
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF colour) { return SetDCValue(hdc, &DCState::text, colour); }
COLORREF GetTextColor(HDC hdc) { return GetDCValue(hdc, &DCState::text); }
COLORREF SetBkColor(HDC hdc, COLORREF colour) { return SetDCValue(hdc, &DCState::background, colour); }
COLORREF GetBkColor(HDC hdc) { return GetDCValue(hdc, &DCState::background); }
int SetBkMode(HDC hdc, int mode) { return SetDCValue(hdc, &DCState::bkMode, mode); }
int GetBkMode(HDC hdc) { return GetDCValue(hdc, &DCState::bkMode); }
COLORREF GetSysColor(int index) {
    // An index outside the table answers 0, which is also the value of black.
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
    return sysColours[index];
}
// Changes just the table. Cells drawn before keep their colours until they are painted again.
void SetSysColors(int count, const int* indexes, const COLORREF* colours) {
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_BTNHIGHLIGHT) sysColours[indexes[i]] = colours[i];
}

// ---- Output ----
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // A negative count draws nothing; it is not taken to mean "up to the closing zero" here.
    return ExtTextOut(hdc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int*) {
    DCState* dc = FindDC(hdc);
    if (!dc) return FALSE;
    // The background goes in first, so that the text lies on it. This also fills the parts of the
    // rectangle the text doesn't reach.
    if (rect && (options & ETO_OPAQUE)) FillCells(*dc, *rect, NearestColour(dc->background), NearestColour(dc->text), ' ');
    // Without ETO_CLIPPED the text may run out of the rectangle, and only the context's own clip
    // holds it.
    const RECT* clip = rect && (options & ETO_CLIPPED) ? rect : nullptr;
    PutTextRun(*dc, x, y, text, static_cast<int>(count), -1, clip);
    return TRUE;
}

// Works in three steps: split the text into paragraphs, break those into lines, then either
// measure or draw. The answer is the height of all the lines, even those the clip cuts off.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DCState* dc = FindDC(hdc);
    if (!dc || !rect || !text) return 0;
    std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    int width = rect->right - rect->left;
    // Split into lines: at line breaks, and at blanks when word-wrapping.
    struct Line {
        std::string text;
        int underline;
    };
    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : all)
            if (c != '\r' && c != '\n') one += c;
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            // Carriage returns are skipped, so "\r\n" and "\n" end a paragraph alike.
            if (all[i] == '\r') continue;
            if (all[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                continue;
            }
            // A tab becomes blanks up to the next multiple of 8: after 3 characters it gives 5.
            cur += all[i] == '\t' && (format & DT_EXPANDTABS) ? std::string(8 - cur.size() % 8, ' ') : std::string(1, all[i]);
        }
        // The last paragraph is added even if empty, so "a\n" makes two lines and an empty text
        // one.
        paragraphs.push_back(cur);
    }
    for (const std::string& p : paragraphs) {
        int ul = -1;
        std::string plain = (format & DT_NOPREFIX) ? p : StripMnemonic(p, &ul);
        // A paragraph stays whole if wrapping is off, the rectangle has no width, or the text
        // fits.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width <= 0 || FontWidth(*dc, plain) <= width) {
            lines.push_back({plain, ul});
            continue;
        }
        // Measured once for the whole paragraph; the width of a part is the difference of two
        // stops.
        const std::vector<int> stops = FontStops(*dc, plain);
        size_t start = 0;
        while (start < plain.size()) {
            // The most characters from start that fit the width (at least one).
            size_t end = start + 1;
            while (end < plain.size() && stops[end + 1] - stops[start] <= width) ++end;
            if (stops[end] - stops[start] > width && end > start + 1) --end;
            if (end >= plain.size()) {
                // The mnemonic's index is moved to count from the start of this line, or is -1 if
                // it was on an earlier one.
                lines.push_back({plain.substr(start), ul >= static_cast<int>(start) ? ul - static_cast<int>(start) : -1});
                break;
            }
            // The search includes position `end`, so a blank just after the fitting text is a good
            // break. At one unit a character, "the cat sat" in 7 units breaks into "the cat" and
            // "sat"; in 6 it gives "the", "cat" and "sat".
            size_t brk = plain.rfind(' ', end);
            if (brk == std::string::npos || brk <= start) brk = end;  // a word longer than the line is cut
            std::string piece = plain.substr(start, brk - start);
            int pul = (ul >= static_cast<int>(start) && ul < static_cast<int>(brk)) ? ul - static_cast<int>(start) : -1;
            lines.push_back({piece, pul});
            // The blanks at the break belong to neither line, so the next one begins with its
            // word.
            start = brk;
            while (start < plain.size() && plain[start] == ' ') ++start;
        }
    }
    const int lineHeight = CellsY(1);
    int height = static_cast<int>(lines.size()) * lineHeight;
    // Only measures: the rectangle's right and bottom are moved to fit the lines, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, FontWidth(*dc, l.text));
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + height);
        return height;
    }
    int top = rect->top;
    // Vertical placing applies to single lines; wrapped text starts at the top. One row in a
    // rectangle of three begins at (3 - 1) / 2 = 1.
    if (format & DT_SINGLELINE) {
        int rows = rect->bottom - rect->top;
        if (format & DT_VCENTER) top = rect->top + (rows - lineHeight) / 2;
        else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int len = FontWidth(*dc, l.text);
        int x = rect->left;
        // A line wider than the rectangle starts left of it, and the clip cuts both ends.
        if (format & DT_CENTER) x = rect->left + (width - len) / 2;
        else if (format & DT_RIGHT) x = rect->right - len;
        PutTextRun(*dc, x, top + static_cast<int>(i) * lineHeight, l.text.data(), static_cast<int>(l.text.size()),
                   l.underline, clip);
    }
    return height;
}

int MeasureText(HDC hdc, LPCSTR text, int count) {
    DCState* dc = FindDC(hdc);
    if (!dc || !text) return 0;
    std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    // The answer is in the finer measuring units, not cells, so a fixed font counts a cell's worth
    // for each character.
    if (FixedPitch(*dc)) return static_cast<int>(all.size()) * TextUnitsPerCell;
    return MeasureUnits(all, (FontFlags(*dc) & AttrBold) != 0);
}

// Draws a line made of pieces with their own fonts and colours, into the cells and, for a screen
// with the desktop look, also as one line to be drawn in proportion.
BOOL TextLineOut(HDC hdc, int x, int y, int width, const TextPiece* pieces, int count) {
    DCState* dc = FindDC(hdc);
    if (!dc || (count > 0 && !pieces)) return FALSE;
    ScreenTextLine line;
    line.base = MakeAttr(NearestColour(dc->text), NearestColour(dc->background));
    // The pieces change the context's settings as they are drawn; this copy puts them back and
    // supplies the font for pieces without one.
    const DCState saved = *dc;
    // The cells hold what fits in the line's width.
    const RECT cells{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                     static_cast<int16_t>(y + CellsY(1))};
    int column = x;
    for (int i = 0; i < count; ++i) {
        const TextPiece& p = pieces[i];
        // A negative count means up to the closing zero, and a null text counts as empty.
        const int n = p.text ? (p.count < 0 ? static_cast<int>(std::strlen(p.text)) : p.count) : 0;
        dc->font = p.font ? p.font : saved.font;
        dc->text = p.colour;
        dc->background = p.background;
        dc->bkMode = OPAQUE;
        const int end = PutTextRun(*dc, column, y, p.text, n, -1, &cells);
        // The piece is kept in full although the cells may have cut it, since it can fit when
        // drawn in proportion.
        line.pieces.push_back(ScreenTextPiece{std::string(p.text ? p.text : "", static_cast<size_t>(n)),
                                              MakeAttr(NearestColour(p.colour), NearestColour(p.background), FontFlags(*dc))});
        // Pieces follow one another by their true widths, even where the clip cut one short.
        column = end;
    }
    dc->font = saved.font;
    dc->text = saved.text;
    dc->background = saved.background;
    dc->bkMode = saved.bkMode;
    // Lines are kept for client area contexts only; DecorateTextLines clips them to the client
    // area.
    if (DesktopLook() && !dc->window) {
        POINT o = ToSurface(*dc, x, y);
        KeepTextLine(SurfaceOf(dc->hwnd), SurfaceTextLine{o.x, o.y, width, std::move(line)});
    }
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    int n = text ? (count < 0 ? static_cast<int>(std::strlen(text)) : count) : 0;
    DCState* dc = FindDC(hdc);
    const std::string all = n ? std::string(text, static_cast<size_t>(n)) : std::string();
    // Without a valid context the text is measured in the plain screen font.
    const int width = dc ? FontWidth(*dc, all) : TextWidth(all);
    // The width is in the low word and the height, one cell, in the high word.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(CellsY(1))));
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DCState* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    Surface& s = SurfaceOf(dc->hwnd);
    for (int y = std::max<int>(rect->top, dc->clip.top); y < std::min<int>(rect->bottom, dc->clip.bottom); ++y)
        for (int x = std::max<int>(rect->left, dc->clip.left); x < std::min<int>(rect->right, dc->clip.right); ++x) {
            POINT p = ToSurface(*dc, x, y);
            // Each colour index i becomes 15 - i, so black (0) and white (15) change places, and a
            // second call restores the first state. The flags in the high byte, such as bold, are
            // kept.
            if (Cell* c = s.at(p.x, p.y))
                c->attr = MakeAttr(15 - AttrForeground(c->attr), 15 - AttrBackground(c->attr),
                                   static_cast<CellAttr>(c->attr & 0xFF00));
        }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DCState* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    COLORREF colour;
    // A small value can be a system colour number plus one. It is read that way only if no object
    // has that handle.
    if (brush && brush <= COLOR_BTNHIGHLIGHT + 1 && !FindObject(brush)) {
        colour = GetSysColor(brush - 1);  // (HBRUSH)(COLOR_x + 1)
    } else {
        GdiObject* o = FindObject(brush);
        if (!o || o->kind != ObjKind::Brush) return 0;
        // A hollow brush succeeds without painting, while an unknown one fails with 0.
        if (o->hollow) return 1;
        colour = o->colour;
    }
    FillCells(*dc, *rect, NearestColour(colour), NearestColour(dc->text), ' ');
    return 1;
}

// The brush is not used: the lines are drawn with the context's text and background colours.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH) {
    DCState* dc = FindDC(hdc);
    if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
    // Where the context's (0, 0) lies in the surface. With the window's position added, this gives
    // DrawBoxLines the place on the screen.
    const POINT origin = ToSurface(*dc, 0, 0);
    const RECT wr = WindowRectOnScreen(dc->hwnd);
    DrawBoxLines(
        rect->left, rect->top, rect->right, rect->bottom, [&](int x, int y, char ch) { PutCellBox(*dc, x, y, ch); },
        wr.left + origin.x, wr.top + origin.y);
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DCState* dc = FindDC(hdc);
    if (!dc) return FALSE;
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    GdiObject* b = FindObject(dc->brush);
    // The inside is filled before the frame is drawn, or the fill would wipe out the lines. A
    // hollow brush leaves it as it is.
    if (b && !b->hollow) FillCells(*dc, r, NearestColour(b->colour), NearestColour(dc->text), ' ');
    return FrameRect(hdc, &r, 0);
}

// ---- Caret ----
void CreateCaret(HWND hwnd, HANDLE, int width, int height) {
    caret = CaretState{};
    caret.owner = hwnd;
    caret.width = width;
    caret.height = height;
}
void DestroyCaret() { caret = CaretState{}; }
// Hiding is counted: after two calls it takes two ShowCaret calls before the caret is seen. A
// window other than the owner has no say; 0 stands for the owner.
void HideCaret(HWND hwnd) {
    if (caret.owner && (hwnd == 0 || hwnd == caret.owner)) ++caret.hideCount;
}
void ShowCaret(HWND hwnd) {
    // The count stops at 0, so extra ShowCaret calls do not make up for a later HideCaret.
    if (caret.owner && (hwnd == 0 || hwnd == caret.owner) && caret.hideCount > 0) --caret.hideCount;
}
void SetCaretPos(int x, int y) {
    // In the owner's client coordinates; ComposeScreen adds the client area's place on the screen.
    caret.x = x;
    caret.y = y;
}
void GetCaretPos(POINT* p) {
    if (p) *p = POINT{static_cast<int16_t>(caret.x), static_cast<int16_t>(caret.y)};
}
UINT GetCaretBlinkTime() { return caretBlink; }
void SetCaretBlinkTime(UINT ms) { caretBlink = ms; }

// ---- Cursors and icons ----
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    InstallUserModules();
    std::string picture;
    // A system icon given by number looks the same whichever number is asked for.
    if (instance == 0 && IS_INTRESOURCE(name)) {
        picture = "[i]";
    } else {
        const IconResource* icon = FindIconResource(instance, name);
        if (!icon) return 0;
        // An icon without picture data is shown by its name.
        picture = icon->data.empty() ? icon->name : icon->data;
    }
    // Equal pictures share one handle, so loading an icon again adds nothing. For the same reason
    // DestroyIcon leaves the entry in place: others may hold the handle.
    for (auto& [h, p] : Icons())
        if (p == picture) return h;
    HICON h = NewHandle(HandleKind::Icon);
    Icons()[h] = picture;
    return h;
}
BOOL DestroyIcon(HICON) { return TRUE; }
// The pointer leads into the table's own string; an unknown handle gives an empty text and not
// null.
const char* IconPicture(HICON icon) {
    auto it = Icons().find(icon);
    return it == Icons().end() ? "" : it->second.c_str();
}
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
    UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    // The four known cursors have numbers in a row, so a test of the range is enough.
    if (id < CursorArrow || id > CursorCross) return 0;
    // One handle for each number, which lets callers compare cursors by handle.
    for (auto& [h, c] : Cursors())
        if (c == id) return h;
    HCURSOR h = NewHandle(HandleKind::Cursor);
    Cursors()[h] = id;
    return h;
}
HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = currentCursor;
    currentCursor = cursor;
    return old;
}
HCURSOR GetCursor() { return currentCursor; }
bool CursorIsHourglass() {
    auto it = Cursors().find(currentCursor);
    // Goes by the cursor's number, so no cursor (0) simply answers false.
    return it != Cursors().end() && it->second == CursorWait;
}

// ---- Scroll bars ----
namespace {
void RedrawBar(HWND hwnd, int bar) {
    if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
    // Frame bars are drawn with the frame at every composition.
}
}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (!FindWindowRecord(hwnd)) return 0;
    ScrollBarState& s = FrameScrollBar(hwnd, bar);
    int old = s.pos;
    // The position is held within the range; with a reversed range it rests at the minimum.
    s.pos = s.maxPos >= s.minPos ? Clamp(pos, s.minPos, s.maxPos) : s.minPos;
    if (redraw) RedrawBar(hwnd, bar);
    return old;
}
int GetScrollPos(HWND hwnd, int bar) {
    if (!FindWindowRecord(hwnd)) return 0;
    return FrameScrollBar(hwnd, bar).pos;
}
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!FindWindowRecord(hwnd)) return;
    ScrollBarState& s = FrameScrollBar(hwnd, bar);
    // The new limits are stored first, and the old position is then brought within them, so it
    // stays where it was if it still fits.
    s.minPos = minPos;
    s.maxPos = maxPos;
    // A range whose maximum is below its minimum offers no thumb; the position rests at the minimum.
    s.pos = maxPos >= minPos ? Clamp(s.pos, minPos, maxPos) : minPos;
    if (redraw) RedrawBar(hwnd, bar);
}
void SetScrollPage(HWND hwnd, int bar, int page, BOOL redraw) {
    if (!FindWindowRecord(hwnd)) return;
    // A negative page counts as 0, which means a thumb of one cell.
    FrameScrollBar(hwnd, bar).page = std::max(0, page);
    if (redraw) RedrawBar(hwnd, bar);
}
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    // Works on a copy. For a window that doesn't exist the default state is used, and no entry is
    // made in the table.
    ScrollBarState s = FindWindowRecord(hwnd) ? FrameScrollBar(hwnd, bar) : ScrollBarState{};
    if (minPos) *minPos = s.minPos;
    if (maxPos) *maxPos = s.maxPos;
}
void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!FindWindowRecord(hwnd)) return;
    FrameScrollBar(hwnd, bar).shown = show != 0;
}
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    // Anything but ESB_DISABLE_BOTH enables the whole bar; single arrows are not disabled on their
    // own.
    FrameScrollBar(hwnd, bar).enabled = arrows != ESB_DISABLE_BOTH;
    return TRUE;
}

// ---- Dialog units ----
LONG GetDialogBaseUnits() {
    const ScreenUnits u = Units();
    // The base units are kept in tenths and are given here as whole units, at least 1, because
    // callers may divide by them.
    return MAKELONG(static_cast<WORD>(std::max(1, u.baseX10 / 10)), static_cast<WORD>(std::max(1, u.baseY10 / 10)));
}
int DialogUnitsToCellsX(int units) {
    const int base = Units().baseX10;
    // Four dialog units make one average character width, and the base is in tenths, hence 40:
    // with a base of 80, 54 units give 54 * 80 / 40 = 108. Negative values mirror the positive
    // ones.
    return units >= 0 ? units * base / 40 : -((-units) * base / 40);
}
int DialogUnitsToCellsY(int units) {
    const int base = Units().baseY10;
    // As above, but eight dialog units make one character height, hence 80.
    return units >= 0 ? units * base / 80 : -((-units) * base / 80);
}
void MapDialogRect(HWND, RECT* rect) {
    if (!rect) return;
    // The edges are converted one by one, not as a position and a size, so rectangles that share
    // an edge in dialog units still share it afterwards.
    rect->left = static_cast<int16_t>(DialogUnitsToCellsX(rect->left));
    rect->right = static_cast<int16_t>(DialogUnitsToCellsX(rect->right));
    rect->top = static_cast<int16_t>(DialogUnitsToCellsY(rect->top));
    rect->bottom = static_cast<int16_t>(DialogUnitsToCellsY(rect->bottom));
}
