// The desktop window's font: the system font of the dialogs ("MS Sans Serif" 8 point) stands for
// a sans font of the same size found through fontconfig (DejaVu Sans, else Liberation Sans, else
// whatever the desktop calls sans), opened at the display's DPI. It gives the window its cell:
// the layer lays windows out in cells, and a cell of the desktop window is as wide as the font's
// average character and as high as a line of it, so that dialog units come from the font's
// metrics (a dialog unit is a quarter of the average character across, an eighth of the line
// down, as the layer's dialog base units make it in cells).
// Text of a font of fixed pitch (the cells' AttrFixed) is drawn in a monospaced face of the same
// size (DejaVu Sans Mono, else Liberation Mono, else the desktop's monospace), a character to a
// cell; without one, in the sans face.
#pragma once

#include <string>

struct _TTF_Font;

class DesktopFont {
public:
    DesktopFont() = default;
    ~DesktopFont();
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

    // Opens the font at `dpi` (96 is the ordinary screen); false with the reason in *why.
    bool open(int dpi, std::string* why);
    bool isOpen() const { return regular_ != nullptr; }
    void close();

    // Width in pixels of a text of single-byte characters (Latin-1) in the plain or bold face,
    // of the sans or the monospaced font.
    int textWidth(const std::string& text, bool bold = false, bool fixed = false) const;
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    int averageCharWidth() const { return averageWidth_; }
    // The average character width in tenths of a pixel (the dialogs' horizontal base unit).
    int averageCharWidthX10() const { return averageWidthX10_; }
    // The widest advance of a character of the layer's text (plain or bold), in pixels.
    int widestCharacter() const { return widest_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int dpi() const { return dpi_; }
    const std::string& path() const { return path_; }
    // The monospaced font's file (empty: there is none, and fixed text is in the sans face).
    const std::string& fixedPath() const { return fixedPath_; }

    _TTF_Font* face(bool bold, bool fixed = false) const {
        if (fixed && fixedRegular_) return bold ? fixedBold_ : fixedRegular_;
        return bold ? bold_ : regular_;
    }

private:
    _TTF_Font* regular_ = nullptr;
    _TTF_Font* bold_ = nullptr;
    _TTF_Font* fixedRegular_ = nullptr;
    _TTF_Font* fixedBold_ = nullptr;
    std::string path_, fixedPath_;
    int dpi_ = 96;
    int lineHeight_ = 0, ascent_ = 0, averageWidth_ = 0, averageWidthX10_ = 0, widest_ = 0, cellWidth_ = 0,
        cellHeight_ = 0;
};

// The file of the sans font fontconfig offers for the dialogs (bold: its bold face); empty when
// there is none.
std::string FindDialogFontFile(bool bold);
// The file of the monospaced font fontconfig offers for text of fixed pitch; empty when there is
// none.
std::string FindFixedFontFile(bool bold);

// Latin-1 text as UTF-8 (the cells hold single-byte characters).
std::string Latin1ToUtf8(const std::string& text);

// The display's DPI as the desktop window uses it: KESTRUM_DPI when set (72 to 480), else 96.
int DesktopDpi();
