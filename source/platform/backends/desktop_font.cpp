// Finding and measuring the desktop window's font.
#include "platform/backends/desktop_font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// The first of the families that fontconfig has a file of, in the order given.
std::string MatchFamily(const char* family, bool bold) {
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily) {
            // fontconfig answers some font for any family; take it only for the family asked,
            // except for the generic "sans" and "monospace".
            std::string got = reinterpret_cast<const char*>(matchedFamily);
            const std::string asked = family;
            if (asked == "sans" || asked == "monospace" || got == family) found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The file of the first of the families fontconfig has.
std::string FindFontFile(std::initializer_list<const char*> families, bool bold) {
    if (!FcInit()) return "";
    std::string file;
    for (const char* family : families) {
        file = MatchFamily(family, bold);
        if (!file.empty()) break;
    }
    FcFini();  // fontconfig is not needed again: the font is opened by its file
    return file;
}

}  // namespace

std::string FindDialogFontFile(bool bold) { return FindFontFile({"DejaVu Sans", "Liberation Sans", "sans"}, bold); }

std::string FindFixedFontFile(bool bold) {
    return FindFontFile({"DejaVu Sans Mono", "Liberation Mono", "monospace"}, bold);
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

int DesktopDpi() {
    if (const char* v = std::getenv("KESTRUM_DPI")) {
        int dpi = std::atoi(v);
        if (dpi >= 72 && dpi <= 480) return dpi;
    }
    return 96;
}

DesktopFont::~DesktopFont() { close(); }

void DesktopFont::close() {
    for (_TTF_Font* f : {bold_, regular_, fixedBold_, fixedRegular_})
        if (f) TTF_CloseFont(f);
    bold_ = regular_ = fixedBold_ = fixedRegular_ = nullptr;
}

bool DesktopFont::open(int dpi, std::string* why) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (why) *why = std::string("the font library cannot start: ") + TTF_GetError();
        return false;
    }
    path_ = FindDialogFontFile(false);
    if (path_.empty()) {
        if (why) *why = "no sans font was found (install fonts-dejavu-core)";
        return false;
    }
    std::string boldPath = FindDialogFontFile(true);
    dpi_ = dpi;
    // The dialogs' font is 8 point.
    constexpr int Points = 8;
    regular_ = TTF_OpenFontDPI(path_.c_str(), Points, static_cast<unsigned>(dpi), static_cast<unsigned>(dpi));
    if (!regular_) {
        if (why) *why = "cannot open the font " + path_ + ": " + TTF_GetError();
        return false;
    }
    bold_ = TTF_OpenFontDPI((boldPath.empty() ? path_ : boldPath).c_str(), Points, static_cast<unsigned>(dpi),
                            static_cast<unsigned>(dpi));
    if (!bold_) {
        bold_ = TTF_OpenFontDPI(path_.c_str(), Points, static_cast<unsigned>(dpi), static_cast<unsigned>(dpi));
        if (bold_) TTF_SetFontStyle(bold_, TTF_STYLE_BOLD);
    }
    if (!bold_) {
        if (why) *why = "cannot open the bold font: " + std::string(TTF_GetError());
        return false;
    }
    TTF_SetFontHinting(regular_, TTF_HINTING_LIGHT);
    TTF_SetFontHinting(bold_, TTF_HINTING_LIGHT);
    // The monospaced faces, at the same size; without them fixed text is in the sans faces.
    fixedPath_ = FindFixedFontFile(false);
    if (!fixedPath_.empty()) {
        const std::string boldFixed = FindFixedFontFile(true);
        fixedRegular_ = TTF_OpenFontDPI(fixedPath_.c_str(), Points, static_cast<unsigned>(dpi), static_cast<unsigned>(dpi));
        if (fixedRegular_) {
            fixedBold_ = TTF_OpenFontDPI((boldFixed.empty() ? fixedPath_ : boldFixed).c_str(), Points,
                                         static_cast<unsigned>(dpi), static_cast<unsigned>(dpi));
            if (fixedBold_ && boldFixed.empty()) TTF_SetFontStyle(fixedBold_, TTF_STYLE_BOLD);
        }
        if (!fixedBold_) {
            if (fixedRegular_) TTF_CloseFont(fixedRegular_);
            fixedRegular_ = nullptr;
            fixedPath_.clear();
        } else {
            TTF_SetFontHinting(fixedRegular_, TTF_HINTING_LIGHT);
            TTF_SetFontHinting(fixedBold_, TTF_HINTING_LIGHT);
        }
    }
    lineHeight_ = TTF_FontHeight(regular_);
    ascent_ = TTF_FontAscent(regular_);
    // The average character: the mean advance of the letters, as a dialog's base unit takes it.
    int total = 0;
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    total = textWidth(letters);
    averageWidth_ = std::max(1, (total + 26) / 52);
    averageWidthX10_ = std::max(10, (total * 10 + 26) / 52);
    widest_ = 1;
    for (int c = 32; c < 256; ++c)
        if (c < 127 || c >= 160)
            for (bool bold : {false, true}) widest_ = std::max(widest_, textWidth(std::string(1, static_cast<char>(c)), bold));
    // A cell holds one character of the layer's layout; the layout gives each text a cell per
    // character, so the cell is the average character with a little room on each side (a pixel
    // at 96 DPI, in proportion at other resolutions).
    cellWidth_ = averageWidth_ + std::max(2, 2 * dpi / 96);
    cellHeight_ = lineHeight_ + std::max(2, lineHeight_ / 5);
    return true;
}

int DesktopFont::textWidth(const std::string& text, bool bold, bool fixed) const {
    TTF_Font* f = face(bold, fixed);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, Latin1ToUtf8(text).c_str(), &w, &h) != 0) return 0;
    return w;
}
