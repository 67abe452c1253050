// How the terminal backend shows a cell: the colours of the screen's attribute mapped onto what
// the terminal offers (16 colours, 8 colours, or none), and whether it may draw the screen's
// line-drawing glyphs (screen.h) with its own line graphics.
// Kept apart from the terminal itself so that the rules can be tested without one.
#pragma once

#include <cstdint>

#include "platform/user/screen.h"

// What the terminal can show.
enum class TerminalColours { None, Eight, Sixteen };

// The terminal's own rendering of one attribute: a colour pair (0: the terminal's default
// colours) with its foreground and background, and the video flags.
struct TerminalRendition {
    int pair = 0;
    int foreground = 0, background = 0;
    bool bold = false, underline = false, reverse = false, dim = false;
    bool operator==(const TerminalRendition&) const = default;
};

// Without colour (a terminal that has none, or NO_COLOR set), the look stays readable: a cell on
// a dark background (selections, the active caption, the default button) is shown in reverse
// video, a cell whose text has the colour of its background (greyed text) is dim, the cells of
// an entry field are underlined, and bold and underline (mnemonics) are kept. With colour an
// entry field on a light background has a background of its own (cyan). With eight colours a
// bright colour is shown as its plain one, grey text dim, and bold only where the font asks for
// it.
TerminalRendition RenditionFor(CellAttr attr, TerminalColours colours);

// Whether NO_COLOR asks for no colour (set and not empty).
bool NoColourRequested();

// Whether the backend may draw the glyphs with the terminal's line graphics. Where the terminal
// description has none, the terminal library puts the ASCII stand-ins in by itself; but the
// Linux console ignores its line graphics while it works in UTF-8 and would show the letters
// that select them (lqqqk) instead, so there the backend draws the stand-ins. `term` is TERM,
// `locale` the user's character locale (UserCharacterLocale) and `noUtf8Acs` the value of
// NCURSES_NO_UTF8_ACS, the terminal library's own switch for such terminals (null when not set):
// a non-zero number asks for the stand-ins on any terminal, zero for line graphics.
bool LineGraphicsUsable(const char* term, const char* locale, const char* noUtf8Acs);

// The locale that names the terminal's character set: LC_ALL, LC_CTYPE or LANG, the first one
// set and not empty ("" when none is).
const char* UserCharacterLocale();

// Whether a locale name (UserCharacterLocale) names UTF-8 as its character set.
bool LocaleIsUtf8(const char* locale);
