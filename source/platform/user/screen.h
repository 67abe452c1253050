// The screen every window draws into: width x height character cells, each a
// character and an attribute. A backend shows it; the Screen remembers what it
// looked like at the last present, so a backend sends only what changed.
// Its cells are the screen's units (see ScreenUnits): a terminal's character cells, or the
// pixels of a desktop window, where a character of text stands in the top left pixel of its box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Attribute of a cell: foreground colour in bits 0-3, background colour in
// bits 4-7 (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white, +8 bright), and the flags below.
using CellAttr = uint16_t;
constexpr CellAttr AttrBold = 0x0100;
constexpr CellAttr AttrUnderline = 0x0200;
constexpr CellAttr AttrReverse = 0x0400;
constexpr CellAttr AttrLarge = 0x0800;  // text of a large font, where the terminal can show it
// A cell of an entry field. Colour sets a field apart by its background; a terminal without
// colour underlines these cells, so that an empty field can still be seen.
constexpr CellAttr AttrField = 0x1000;
// A character of a font of fixed pitch, one cell a character: a screen with a font of its own
// draws it in a fixed-pitch face, in the middle of its cell. A terminal's cells are that already.
constexpr CellAttr AttrFixed = 0x2000;
constexpr int ColourBlack = 0, ColourRed = 1, ColourGreen = 2, ColourYellow = 3, ColourBlue = 4,
              ColourMagenta = 5, ColourCyan = 6, ColourWhite = 7, ColourBright = 8;
constexpr CellAttr MakeAttr(int foreground, int background, CellAttr flags = 0) {
    return static_cast<CellAttr>((foreground & 0xF) | ((background & 0xF) << 4) | flags);
}
constexpr int AttrForeground(CellAttr a) { return a & 0xF; }
constexpr int AttrBackground(CellAttr a) { return (a >> 4) & 0xF; }
constexpr CellAttr DefaultAttr = MakeAttr(ColourBlack, ColourWhite);

struct Cell {
    char ch = ' ';
    CellAttr attr = DefaultAttr;
    bool operator==(const Cell&) const = default;
};

// Line-drawing characters the painting code may put into cells; the terminal shows them with
// its own line graphics (or plain ASCII where it has none). Every other character below 32 or
// above 126 is shown as '?'.
constexpr char GlyphHorizontal = '\x01';
constexpr char GlyphVertical = '\x02';
constexpr char GlyphTopLeft = '\x03';
constexpr char GlyphTopRight = '\x04';
constexpr char GlyphBottomLeft = '\x05';
constexpr char GlyphBottomRight = '\x06';
constexpr char GlyphArrowUp = '\x0E';
constexpr char GlyphArrowDown = '\x0F';
constexpr char GlyphArrowLeft = '\x10';
constexpr char GlyphArrowRight = '\x11';
constexpr char GlyphShade = '\x12';    // scroll-bar track
constexpr char GlyphBlock = '\x13';    // scroll-bar thumb
constexpr char GlyphBullet = '\x14';

// The ASCII stand-in of a cell's character (for terminals without line graphics and for reading
// the screen back as text).
char GlyphAscii(char ch);

// What a screen that draws controls itself (the desktop window) lays over the cells: the
// shapes of frames, buttons, fields and marks, in cells, in the order the windows were composed
// (bottom first). A Cover starts a window: the cells of its rectangle are drawn again there, so
// that what follows lies above everything composed before. A terminal ignores them all.
struct Decoration {
    enum Kind : uint8_t {
        Cover,     // a window's rectangle, drawn above what came before
        Frame,     // a top-level window's border (flag: it has a caption row; value: its boxes)
        Raised,    // a push button's face (flags: default, pressed, focused)
        Sunken,    // a field or list: white well with a sunken edge
        Check,     // a check box's box at (left, top) (flag on: checked, half: grey)
        Radio,     // a radio button's circle at (left, top) (flag on: chosen)
        DropArrow, // a drop-down combo box's button cell
        Icon,      // the picture of a minimised window
        VScroll,   // a scroll bar: arrows in its end cells, the thumb in `thumbCells` cells from `thumb` (-1: none),
                   // finer in thumbStart and thumbSize
        HScroll,
        BoxIcon,   // a message box's icon: value 'X' stop, '?' question, '!' exclamation, 'i' information
        Text,      // a line of text in proportion over its cells: value is its index in textLines()
    };
    Kind kind = Cover;
    uint8_t flags = 0;
    int32_t value = 0, low = 0, high = 0;  // a scroll bar's position and range
    int16_t thumb = -1, thumbCells = 0;
    int32_t thumbStart = -1, thumbSize = 0;  // the thumb in 256ths of a cell from the bar's start
    int16_t left = 0, top = 0, right = 0, bottom = 0;      // the shape, screen cells
    int16_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // drawn only inside
    bool operator==(const Decoration&) const = default;
};
// Widths of text as the screen measures it (BackendDriver::measureText): this many units a cell.
constexpr int TextUnitsPerCell = 64;

// A line of text that a screen with a proportional font draws as one flow from the left of its
// Text decoration, each piece where the measured text before it ends (no gaps where the cells
// would leave them), in the look its cells have (colours, bold, underline). The cells under it
// hold the same text, one character a cell, as far as they reach.
struct ScreenTextPiece {
    std::string text;
    CellAttr attr = DefaultAttr;
    bool operator==(const ScreenTextPiece&) const = default;
};
struct ScreenTextLine {
    CellAttr base = DefaultAttr;  // the line's background, behind and after the pieces
    std::vector<ScreenTextPiece> pieces;
    bool operator==(const ScreenTextLine&) const = default;
};

// The boxes of a Frame's caption (its value): the system menu's three cells at the left, the
// minimise and maximise (or restore) boxes' three cells each at the right, maximise rightmost.
constexpr int32_t CaptionSysMenu = 1, CaptionMinimize = 2, CaptionMaximize = 4, CaptionRestore = 8;
constexpr uint8_t DecoDefault = 1, DecoPressed = 2, DecoFocused = 4, DecoOn = 8, DecoHalf = 16,
                  DecoCaption = 32, DecoActive = 64, DecoDisabled = 128;

class Screen {
public:
    Screen(int width = 80, int height = 24);

    int width() const { return width_; }
    int height() const { return height_; }
    // Changes the size; the contents are kept where they fit, and the next
    // present redraws everything.
    void resize(int width, int height);

    // Cells outside the screen read as a blank and ignore writes.
    Cell at(int x, int y) const;
    void put(int x, int y, char ch, CellAttr attr);
    // Writes text from (x, y) on one row, clipped to the screen; answers the
    // number of cells written.
    int text(int x, int y, const std::string& s, CellAttr attr);
    void fill(int left, int top, int right, int bottom, char ch, CellAttr attr);
    void blank(CellAttr attr = DefaultAttr);  // every cell a blank

    // One row as text (trailing blanks kept, line-drawing glyphs as their ASCII stand-ins) and
    // all rows.
    std::string rowText(int y) const;
    std::vector<std::string> rows() const;
    // The rows of a screen finer than its cells (a screen of pixels), in cells of
    // cellWidth x cellHeight units: each cell shows the first character other than a blank
    // drawn in it, row by row (a character of text stands in its box's top left unit). Cells
    // of one unit: rows().
    std::vector<std::string> rowsInCells(int cellWidth, int cellHeight) const;
    // All rows joined with "\n", trailing blanks of each row removed.
    std::string toText() const;

    // A run of changed cells on one row since the last markPresented().
    struct Change {
        int x, y, count;
    };
    std::vector<Change> changes() const;
    bool changed() const;
    // The backend calls this after it has shown the screen.
    void markPresented();
    // Makes the next present send every cell (after a resize or a lost terminal).
    void forceFullRedraw();

    // Cursor (caret) position shown by the backend, or hidden.
    void setCursor(int x, int y, bool visible);
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    bool cursorVisible() const { return cursorVisible_; }

    // The decorations of the last composition (see Decoration).
    void setDecorations(std::vector<Decoration> decorations) { decorations_ = std::move(decorations); }
    const std::vector<Decoration>& decorations() const { return decorations_; }
    // The lines of text the Text decorations of the last composition stand for.
    void setTextLines(std::vector<ScreenTextLine> lines) { textLines_ = std::move(lines); }
    const std::vector<ScreenTextLine>& textLines() const { return textLines_; }
    // The caption and icon picture of the program's main window, for a screen that is a
    // window of its own.
    void setTitle(std::string title, std::string icon) {
        title_ = std::move(title);
        icon_ = std::move(icon);
    }
    const std::string& title() const { return title_; }
    const std::string& iconPicture() const { return icon_; }

private:
    int width_, height_;
    std::vector<Decoration> decorations_;
    std::vector<ScreenTextLine> textLines_;
    std::string title_, icon_;
    std::vector<Cell> cells_, shown_;
    bool full_ = true;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisible_ = false;
};
