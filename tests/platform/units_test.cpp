// The screen's units: a screen of pixels read back a cell at a time, and text placed, measured,
// wrapped and hit by a proportional font of the test's own on such a screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/user/user_internal.h"
#include "pixel_font_backend.h"
#include "test_support.h"

namespace {

// The layer tests' screen of pixels (cells of 8 x 16), with a font that draws 'i' 4 pixels wide,
// 'm' 12 and any other character 8.
class PixelScreen : public PixelFontBackend {
public:
    PixelScreen()
        : PixelFontBackend([](const std::string& text) {
              int width = 0;
              for (char c : text) width += c == 'i' ? 4 : c == 'm' ? 12 : 8;
              return width;
          }) {}
};

class UnitsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InstallBackend(std::make_unique<PixelScreen>());
    }
};

TEST(ScreenCells, APixelScreenReadsBackTheFirstCharacterDrawnInEachCell) {
    Screen screen(32, 32);  // 4 x 2 cells of 8 x 16
    screen.put(3, 5, 'a', DefaultAttr);    // cell (0, 0)
    screen.put(8, 0, 'b', DefaultAttr);    // cell (1, 0), in its first pixel
    screen.put(15, 15, 'c', DefaultAttr);  // cell (1, 0) too, after 'b': not shown
    screen.put(17, 20, GlyphHorizontal, DefaultAttr);  // cell (2, 1), a line glyph as its stand-in
    EXPECT_EQ((std::vector<std::string>{"ab  ", "  - "}), screen.rowsInCells(8, 16));
    EXPECT_EQ(screen.rows(), screen.rowsInCells(1, 1));
}

TEST_F(UnitsTest, TextStopsAndHitsFollowTheFont) {
    EXPECT_EQ((std::vector<int>{0, 12, 16, 24}), platform::TextStops("mix"));
    EXPECT_EQ(24, platform::TextWidth("mix"));
    struct Case {
        int at, character;
    };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{11, 0}, Case{12, 1}, Case{15, 1}, Case{16, 2},
                          Case{23, 2}, Case{24, 3}, Case{99, 3}}) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(c.character, platform::CharacterAtUnits("mix", c.at));
    }
}

TEST_F(UnitsTest, MetricsAndDialogUnitsAreInPixels) {
    HWND w = CreateWindow("STATIC", "", WS_VISIBLE | WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(0, w);
    HDC dc = GetDC(w);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(16, tm.tmHeight);
    EXPECT_EQ(8, tm.tmAveCharWidth);
    EXPECT_EQ(MAKELONG(24, 16), static_cast<LONG>(GetTextExtent(dc, "mix", 3)));
    ReleaseDC(w, dc);
    EXPECT_EQ(MAKELONG(8, 16), GetDialogBaseUnits());
    // A dialog unit is a quarter of 8.8 pixels across and an eighth of 16 down.
    EXPECT_EQ(22, DialogUnitsToCellsX(10));
    EXPECT_EQ(20, DialogUnitsToCellsY(10));
    EXPECT_EQ(8, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(16, GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(UnitsTest, DrawTextPlacesWrapsAndCentresByTheFont) {
    HWND w = CreateWindow("STATIC", "", WS_VISIBLE | WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(0, w);
    HDC dc = GetDC(w);
    // "mmm iii" is 36 + 8 + 12 wide: in 40 pixels it breaks after the blank's place.
    RECT r{0, 0, 40, 100};
    EXPECT_EQ(32, DrawText(dc, "mmm iii", -1, &r, DT_WORDBREAK | DT_CALCRECT));
    EXPECT_EQ(36, r.right);
    r = RECT{0, 0, 40, 100};
    DrawText(dc, "mmm iii", -1, &r, DT_WORDBREAK);
    platform::Surface& s = platform::SurfaceOf(w);
    // Each character stands at its stop, the second line a cell down.
    EXPECT_EQ('m', s.at(0, 0)->ch);
    EXPECT_EQ('m', s.at(12, 0)->ch);
    EXPECT_EQ(' ', s.at(6, 0)->ch);
    EXPECT_EQ('i', s.at(0, 16)->ch);
    EXPECT_EQ('i', s.at(4, 16)->ch);
    // Centred in 40 pixels, "mi" (16 wide) begins at 12.
    r = RECT{0, 40, 40, 56};
    DrawText(dc, "mi", -1, &r, DT_CENTER | DT_SINGLELINE);
    EXPECT_EQ('m', s.at(12, 40)->ch);
    EXPECT_EQ('i', s.at(24, 40)->ch);
    ReleaseDC(w, dc);
}

}  // namespace

namespace {

// The same screen with an average character (6 pixels) narrower than its cell, as a desktop
// window's font has it.
class NarrowAverageScreen : public PixelScreen {
public:
    ScreenUnits units() const override { return ScreenUnits{8, 16, 60, 160, true}; }
};

// On a screen whose letters differ in width, a font of fixed pitch is a cell a character: its
// metrics say so, texts measure and go out a cell apiece (each character flagged for a
// fixed-pitch face), and the system font stays proportional.
TEST_F(UnitsTest, AFontOfFixedPitchIsACellACharacter) {
    InstallBackend(std::make_unique<NarrowAverageScreen>());
    HWND w = CreateWindow("STATIC", "", WS_VISIBLE | WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(0, w);
    HDC dc = GetDC(w);
    struct Case {
        const char* name;
        HGDIOBJ font;
        bool fixed;
    };
    HFONT created = CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, "Courier");
    HFONT createdBold = CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "");
    HFONT variable = CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "System");
    HFONT plain = CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, DEFAULT_PITCH, "System");
    const Case cases[] = {
        {"system fixed", GetStockObject(SYSTEM_FIXED_FONT), true},
        {"ansi fixed", GetStockObject(ANSI_FIXED_FONT), true},
        {"oem fixed", GetStockObject(OEM_FIXED_FONT), true},
        {"created fixed", created, true},
        {"created fixed bold", createdBold, true},
        {"system", GetStockObject(SYSTEM_FONT), false},
        {"ansi variable", GetStockObject(ANSI_VAR_FONT), false},
        {"created variable", variable, false},
        {"created default", plain, false},
    };
    platform::Surface& s = platform::SurfaceOf(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGDIOBJ old = SelectObject(dc, c.font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(c.fixed ? FIXED_PITCH : VARIABLE_PITCH, tm.tmPitchAndFamily & 0x03);
        EXPECT_EQ(c.fixed ? 8 : 6, tm.tmAveCharWidth);
        EXPECT_EQ(c.fixed ? 8 : 12, tm.tmMaxCharWidth);
        EXPECT_EQ(16, tm.tmHeight);
        // "mim" is 12 + 4 + 12 in the screen's font, three cells in a fixed one.
        EXPECT_EQ(MAKELONG(c.fixed ? 24 : 28, 16), static_cast<LONG>(GetTextExtent(dc, "mim", 3)));
        RECT r{0, 0, 200, 16};
        EXPECT_EQ(16, DrawText(dc, "mim", -1, &r, DT_SINGLELINE | DT_CALCRECT));
        EXPECT_EQ(c.fixed ? 24 : 28, r.right);
        r = RECT{0, 0, 200, 100};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOut(dc, 0, 0, "mim", 3);
        const int second = c.fixed ? 8 : 12;
        EXPECT_EQ('m', s.at(0, 0)->ch);
        EXPECT_EQ('i', s.at(second, 0)->ch);
        EXPECT_EQ('m', s.at(16, 0)->ch);
        EXPECT_EQ(c.fixed, (s.at(second, 0)->attr & AttrFixed) != 0);
        EXPECT_EQ(c.fixed, (s.at(second + 1, 15)->attr & AttrFixed) != 0);  // the whole box in its look
        // Centred in 40 pixels, "mm" is two cells (16) in a fixed font, 24 in the screen's.
        r = RECT{0, 40, 40, 56};
        DrawText(dc, "mm", -1, &r, DT_CENTER | DT_SINGLELINE);
        EXPECT_EQ('m', s.at(c.fixed ? 12 : 8, 40)->ch);
        SelectObject(dc, old);
    }
    ReleaseDC(w, dc);
    for (HFONT f : {created, createdBold, variable, plain}) EXPECT_TRUE(DeleteObject(f));
}

}  // namespace
