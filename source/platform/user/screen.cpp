// The screen of character cells and its record of what was last shown.
#include "platform/user/screen.h"

#include <algorithm>

// Sizes below 1 are raised to 1, so there is at least one cell. The cell count is taken from the
// clamped members, which therefore have to be declared before cells_.
Screen::Screen(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      cells_(static_cast<size_t>(width_ * height_)), shown_(cells_) {}

void Screen::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<Cell> cells(static_cast<size_t>(width * height));
    // Copies the overlap of old and new sizes from the top left. The two grids have different row
    // lengths, so width_ must keep its old value until this is done: going from 80 to 100 columns,
    // cell (5, 2) moves from index 165 to 205.
    for (int y = 0; y < std::min(height, height_); ++y)
        for (int x = 0; x < std::min(width, width_); ++x)
            cells[static_cast<size_t>(y * width + x)] = cells_[static_cast<size_t>(y * width_ + x)];
    width_ = width;
    height_ = height;
    cells_ = std::move(cells);
    shown_.assign(cells_.size(), Cell{});
    // Without this, cells that are blank after the resize would equal the blank shown_ and never
    // be reported as changes.
    full_ = true;
}

Cell Screen::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Cell{};
    return cells_[static_cast<size_t>(y * width_ + x)];
}

void Screen::put(int x, int y, char ch, CellAttr attr) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cells_[static_cast<size_t>(y * width_ + x)] = Cell{ch, attr};
}

// Clips to the screen and returns the number of cells written, not the string length. "abcd" at x
// = -2 puts "cd" in columns 0 and 1 and returns 2.
int Screen::text(int x, int y, const std::string& s, CellAttr attr) {
    int written = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        int cx = x + static_cast<int>(i);
        if (cx >= width_) break;
        if (cx < 0 || y < 0 || y >= height_) continue;
        put(cx, y, s[i], attr);
        ++written;
    }
    return written;
}

// The right and bottom edges are exclusive. After clipping, an empty or inverted rectangle simply
// runs no loop.
void Screen::fill(int left, int top, int right, int bottom, char ch, CellAttr attr) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) cells_[static_cast<size_t>(y * width_ + x)] = Cell{ch, attr};
}

void Screen::blank(CellAttr attr) { fill(0, 0, width_, height_, ' ', attr); }

std::string Screen::rowText(int y) const {
    std::string row;
    if (y < 0 || y >= height_) return row;
    row.reserve(static_cast<size_t>(width_));
    for (int x = 0; x < width_; ++x) {
        // Line-drawing glyphs read as their ASCII stand-ins.
        char ch = cells_[static_cast<size_t>(y * width_ + x)].ch;
        // The test for ch > 0 keeps bytes that are negative in a signed char out of the glyph
        // lookup, so they pass through unchanged.
        row += ch > 0 && ch < 32 ? GlyphAscii(ch) : ch;
    }
    return row;
}

std::vector<std::string> Screen::rows() const {
    std::vector<std::string> out;
    for (int y = 0; y < height_; ++y) out.push_back(rowText(y));
    return out;
}

// Shrinks the screen to one character per block of cellWidth by cellHeight cells, taking the first
// non-space met row by row. Partial blocks at the right and bottom still count: 81 columns in
// blocks of 8 give 11 characters, the last from a single column.
std::vector<std::string> Screen::rowsInCells(int cellWidth, int cellHeight) const {
    if (cellWidth <= 1 && cellHeight <= 1) return rows();
    const int cw = std::max(1, cellWidth), ch = std::max(1, cellHeight);
    std::vector<std::string> out;
    for (int cy = 0; cy * ch < height_; ++cy) {
        std::string row;
        for (int cx = 0; cx * cw < width_; ++cx) {
            char shown = ' ';
            // The break below leaves only the inner loop; the test on shown is what stops the
            // search of further rows.
            for (int y = cy * ch; shown == ' ' && y < std::min(height_, (cy + 1) * ch); ++y)
                for (int x = cx * cw; x < std::min(width_, (cx + 1) * cw); ++x) {
                    const char c = cells_[static_cast<size_t>(y * width_ + x)].ch;
                    if (c != ' ') {
                        shown = c > 0 && c < 32 ? GlyphAscii(c) : c;
                        break;
                    }
                }
            row += shown;
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::string Screen::toText() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
        std::string row = rowText(y);
        // In a row of spaces find_last_not_of returns npos, and adding 1 wraps it to 0, so the
        // whole row is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        if (y) out += '\n';
        out += row;
    }
    return out;
}

// Collects runs of differing cells, each within one row. If only columns 3 to 5 of row 2 differ,
// the result is one Change of {3, 2, 3}: start, row, length. While full_ is set, every row comes
// back as one run of the full width.
std::vector<Screen::Change> Screen::changes() const {
    std::vector<Change> out;
    for (int y = 0; y < height_; ++y) {
        int x = 0;
        while (x < width_) {
            size_t i = static_cast<size_t>(y * width_ + x);
            if (!full_ && cells_[i] == shown_[i]) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width_) {
                size_t j = static_cast<size_t>(y * width_ + x);
                if (!full_ && cells_[j] == shown_[j]) break;
                ++x;
            }
            out.push_back(Change{start, y, x - start});
        }
    }
    return out;
}

bool Screen::changed() const { return full_ || cells_ != shown_; }

// Call this once the result of changes() has been drawn; calling it earlier loses those changes,
// as they then count as shown.
void Screen::markPresented() {
    shown_ = cells_;
    full_ = false;
}

void Screen::forceFullRedraw() { full_ = true; }

// The position is stored unclipped, and moving the cursor does not make changed() true.
void Screen::setCursor(int x, int y, bool visible) {
    cursorX_ = x;
    cursorY_ = y;
    cursorVisible_ = visible;
}

char GlyphAscii(char ch) {
    switch (ch) {
    case GlyphHorizontal: return '-';
    case GlyphVertical: return '|';
    case GlyphTopLeft:
    case GlyphTopRight:
    case GlyphBottomLeft:
    case GlyphBottomRight: return '+';
    case GlyphArrowUp: return '^';
    case GlyphArrowDown: return 'v';
    case GlyphArrowLeft: return '<';
    case GlyphArrowRight: return '>';
    case GlyphShade: return ':';
    case GlyphBlock: return '#';
    case GlyphBullet: return '*';
    // Control codes without a case above become '?', so glyph output stays printable ASCII.
    default: return ch >= 32 && ch <= 126 ? ch : '?';
    }
}
