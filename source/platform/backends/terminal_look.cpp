// Colours and line graphics of the terminal backend (see terminal_look.h).
#include "platform/backends/terminal_look.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Backgrounds that read as dark: light text is drawn on them.
bool IsDark(int colour) {
    switch (colour) {
    case ColourBlack:
    case ColourRed:
    case ColourGreen:
    case ColourBlue:
    case ColourMagenta:
    case ColourBlack + ColourBright: return true;
    default: return false;
    }
}

// An entry field on a light background is shown on this one, so that it stands apart from the
// face around it whatever the terminal's palette (many show white and bright white alike).
constexpr int FieldBackground = ColourCyan;

}  // namespace

TerminalRendition RenditionFor(CellAttr attr, TerminalColours colours) {
    TerminalRendition r;
    int fg = AttrForeground(attr), bg = AttrBackground(attr);
    r.bold = (attr & (AttrBold | AttrLarge)) != 0;
    r.underline = (attr & AttrUnderline) != 0;
    bool reversed = (attr & AttrReverse) != 0;
    switch (colours) {
    case TerminalColours::None:
        if (attr & AttrField) r.underline = true;
        r.reverse = IsDark(bg) != reversed;
        r.dim = fg == bg || (fg == ColourBlack + ColourBright && !IsDark(bg)) ||
                (fg == ColourWhite && bg == ColourWhite + ColourBright);
        return r;
    case TerminalColours::Eight:
        // A bright colour is shown as its plain one: bold is the weight of a font, never a stand-in
        // for brightness (terminals that do not brighten bold text would show it emphasised).
        // Grey text, which is dark grey, is dim black.
        if (fg == ColourBlack + ColourBright) r.dim = true;
        fg &= 7;
        bg &= 7;
        if ((attr & AttrField) && bg == ColourWhite) bg = FieldBackground;
        r.pair = 1 + fg + 8 * bg;
        break;
    case TerminalColours::Sixteen:
        if ((attr & AttrField) && (bg & 7) == ColourWhite) bg = FieldBackground;
        r.pair = 1 + fg + 16 * bg;
        break;
    }
    r.foreground = fg;
    r.background = bg;
    r.reverse = reversed;
    return r;
}

bool NoColourRequested() {
    const char* v = std::getenv("NO_COLOR");
    return v && *v;
}

bool LocaleIsUtf8(const char* locale) {
    std::string charset;
    for (const char* p = locale ? locale : ""; *p; ++p)
        if (*p != '-') charset += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return charset.find("utf8") != std::string::npos;
}

bool LineGraphicsUsable(const char* term, const char* locale, const char* noUtf8Acs) {
    if (noUtf8Acs && *noUtf8Acs) return std::atoi(noUtf8Acs) == 0;
    bool utf8 = LocaleIsUtf8(locale);
    // Other terminals (tmux and screen among them) keep their line graphics in UTF-8.
    return !(utf8 && term && std::strncmp(term, "linux", 5) == 0);
}

const char* UserCharacterLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}
