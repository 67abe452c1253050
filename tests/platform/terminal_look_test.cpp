// How cells are shown on terminals with and without colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backends/terminal_look.h"

namespace {

TEST(TerminalLook, WithoutColourDarkBackgroundsAreReversed) {
    struct Case {
        const char* what;
        CellAttr attr;
        bool reverse, dim, bold, underline;
    } cases[] = {
        {"face text", MakeAttr(ColourBlack, ColourWhite), false, false, false, false},
        {"selection", MakeAttr(ColourWhite + ColourBright, ColourBlue), true, false, false, false},
        {"active caption", MakeAttr(ColourWhite + ColourBright, ColourBlue, AttrBold), true, false, true, false},
        {"greyed text", MakeAttr(ColourBlack + ColourBright, ColourWhite), false, true, false, false},
        {"same colours", MakeAttr(ColourBlue, ColourBlue), true, true, false, false},
        {"mnemonic", MakeAttr(ColourBlack, ColourWhite, AttrUnderline), false, false, false, true},
        {"reverse flag on light", MakeAttr(ColourBlack, ColourWhite, AttrReverse), true, false, false, false},
        {"reverse flag on dark", MakeAttr(ColourWhite, ColourBlack, AttrReverse), false, false, false, false},
        {"entry field", MakeAttr(ColourBlack, ColourWhite + ColourBright, AttrField), false, false, false, true},
        {"disabled entry field", MakeAttr(ColourBlack + ColourBright, ColourWhite, AttrField), false, true, false,
         true},
    };
    for (const Case& c : cases) {
        TerminalRendition r = RenditionFor(c.attr, TerminalColours::None);
        EXPECT_EQ(0, r.pair) << c.what;
        EXPECT_EQ(c.reverse, r.reverse) << c.what;
        EXPECT_EQ(c.dim, r.dim) << c.what;
        EXPECT_EQ(c.bold, r.bold) << c.what;
        EXPECT_EQ(c.underline, r.underline) << c.what;
    }
}

// A terminal's cells are of fixed pitch already: the flag of a fixed-pitch font changes nothing
// it shows, whatever the rest of the attribute and the terminal's colours.
TEST(TerminalLook, TheFixedPitchFlagChangesNothing) {
    for (TerminalColours colours : {TerminalColours::None, TerminalColours::Eight, TerminalColours::Sixteen})
        for (unsigned a = 0; a <= 0xFFFF; ++a) {
            const CellAttr attr = static_cast<CellAttr>(a & ~AttrFixed);
            if (attr != a) continue;
            ASSERT_EQ(RenditionFor(attr, colours), RenditionFor(static_cast<CellAttr>(attr | AttrFixed), colours))
                << std::hex << attr;
        }
}

TEST(TerminalLook, ColoursMapOntoPairs) {
    CellAttr caption = MakeAttr(ColourWhite + ColourBright, ColourBlue);
    TerminalRendition r16 = RenditionFor(caption, TerminalColours::Sixteen);
    EXPECT_EQ(ColourWhite + ColourBright, r16.foreground);
    EXPECT_EQ(ColourBlue, r16.background);
    EXPECT_FALSE(r16.bold);
    EXPECT_FALSE(r16.reverse);
    TerminalRendition r8 = RenditionFor(caption, TerminalColours::Eight);
    EXPECT_EQ(ColourWhite, r8.foreground);
    EXPECT_FALSE(r8.bold);  // a bright colour is shown as its plain one, not as bold
    // Different attributes never share a pair; the same one always does.
    EXPECT_NE(RenditionFor(MakeAttr(1, 2), TerminalColours::Sixteen).pair,
              RenditionFor(MakeAttr(2, 1), TerminalColours::Sixteen).pair);
    EXPECT_EQ(r16.pair, RenditionFor(caption, TerminalColours::Sixteen).pair);
    EXPECT_GT(RenditionFor(MakeAttr(15, 15), TerminalColours::Sixteen).pair, 0);
    EXPECT_LE(RenditionFor(MakeAttr(15, 15), TerminalColours::Sixteen).pair, 256);
    // With colour a field is set apart by its background alone.
    for (TerminalColours colours : {TerminalColours::Eight, TerminalColours::Sixteen})
        EXPECT_FALSE(RenditionFor(MakeAttr(ColourBlack, ColourWhite + ColourBright, AttrField), colours).underline);
}

// With colour: an entry field has a background of its own, apart from the face and from the
// window colour, empty or greyed; greyed text is dim or grey, never bold; bold comes only from
// a font's weight (the About box's normal-weight body in bright red is not bold).
TEST(TerminalLook, WithColourFieldsStandApartAndGreyedTextIsNeverBold) {
    const CellAttr face = MakeAttr(ColourBlack, ColourWhite);
    const CellAttr field = MakeAttr(ColourBlack, ColourWhite + ColourBright, AttrField);
    const CellAttr greyedField = MakeAttr(ColourBlack + ColourBright, ColourWhite, AttrField);
    const CellAttr greyed = MakeAttr(ColourBlack + ColourBright, ColourWhite);
    const CellAttr selectedInField = MakeAttr(ColourWhite + ColourBright, ColourBlue, AttrField);
    const CellAttr redBody = MakeAttr(ColourRed + ColourBright, ColourWhite);
    const CellAttr boldTitle = MakeAttr(ColourRed + ColourBright, ColourWhite, AttrBold);
    for (TerminalColours colours : {TerminalColours::Eight, TerminalColours::Sixteen}) {
        SCOPED_TRACE(colours == TerminalColours::Eight ? "eight" : "sixteen");
        const TerminalRendition f = RenditionFor(face, colours);
        for (CellAttr a : {field, greyedField}) {
            const TerminalRendition r = RenditionFor(a, colours);
            EXPECT_NE(r.background & 7, f.background & 7);
            EXPECT_NE(r.background & 7, ColourWhite);
        }
        EXPECT_EQ(RenditionFor(selectedInField, colours).background, ColourBlue);
        const TerminalRendition g = RenditionFor(greyed, colours);
        EXPECT_FALSE(g.bold);
        EXPECT_TRUE(g.dim || g.foreground == ColourBlack + ColourBright);
        EXPECT_FALSE(RenditionFor(greyedField, colours).bold);
        EXPECT_FALSE(RenditionFor(redBody, colours).bold);
        EXPECT_TRUE(RenditionFor(boldTitle, colours).bold);
    }
}

TEST(TerminalLook, NoColourIsHonoured) {
    const char* old = std::getenv("NO_COLOR");
    std::string saved = old ? old : "";
    setenv("NO_COLOR", "1", 1);
    EXPECT_TRUE(NoColourRequested());
    setenv("NO_COLOR", "", 1);
    EXPECT_FALSE(NoColourRequested());  // set but empty does not count
    unsetenv("NO_COLOR");
    EXPECT_FALSE(NoColourRequested());
    if (old) setenv("NO_COLOR", saved.c_str(), 1);
}

TEST(TerminalLook, TheLinuxConsoleInUtf8DrawsLinesInAscii) {
    struct Case {
        const char *term, *locale, *noUtf8Acs;
        bool usable;
    } cases[] = {
        {"xterm-256color", "en_US.UTF-8", nullptr, true},
        {"tmux-256color", "C.UTF-8", nullptr, true},
        {"linux", "en_GB.utf8", nullptr, false},
        {"linux-16color", "C.UTF-8", nullptr, false},
        {"linux", "C", nullptr, true},  // a console not in UTF-8 has its line graphics
        {"linux", "", nullptr, true},
        {"linux", "C.UTF-8", "0", true},  // the library's switch decides either way
        {"xterm", "C.UTF-8", "1", false},
        {"xterm", "C.UTF-8", "", true},
        {nullptr, "C.UTF-8", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineGraphicsUsable(c.term, c.locale, c.noUtf8Acs), c.usable)
            << (c.term ? c.term : "(no TERM)") << " " << c.locale << " " << (c.noUtf8Acs ? c.noUtf8Acs : "-");
}

TEST(TerminalLook, TheCharacterLocaleIsTheFirstSetOfItsVariables) {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    setenv("LC_ALL", "", 1);
    setenv("LC_CTYPE", "de_DE.UTF-8", 1);
    setenv("LANG", "C", 1);
    EXPECT_STREQ(UserCharacterLocale(), "de_DE.UTF-8");  // an empty LC_ALL does not count
    setenv("LC_ALL", "POSIX", 1);
    EXPECT_STREQ(UserCharacterLocale(), "POSIX");
    for (const char* name : names) unsetenv(name);
    EXPECT_STREQ(UserCharacterLocale(), "");
    for (int i = 0; i < 3; ++i)
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
