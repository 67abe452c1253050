// The desktop window as a screen of pixels (KESTRUM_DESKTOP_UNITS=pixels), on SDL's dummy video
// driver: its units come from the font, its events are in pixels, and a present draws the
// screen's pixels (backgrounds, characters at the pixel they stand in, line glyphs across the
// pixels they fill, shapes and the caret where the layer puts them), sending only what changed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/backends/desktop_backend.h"
#include "platform/backends/desktop_font.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}
constexpr Rgb White{255, 255, 255}, Black{0, 0, 0}, Red{128, 0, 0}, Shadow{128, 128, 128};

class PixelScreenTest : public ::testing::Test {
protected:
    void SetUp() override { open("pixels"); }
    void TearDown() override {
        font_.close();  // before the backend ends the font library
        backend_.reset();
        std::remove(drawn_.c_str());
    }
    void open(const char* units) {
        font_.close();
        backend_.reset();
        window_ = nullptr;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (units) setenv("KESTRUM_DESKTOP_UNITS", units, 1);
        else unsetenv("KESTRUM_DESKTOP_UNITS");
        setenv("KESTRUM_DRAWN", drawn_.c_str(), 1);
        std::string why;
        backend_ = MakeDesktopBackend(&why, 40, 12);
        ASSERT_TRUE(backend_) << why;
        ASSERT_TRUE(font_.open(96, &why)) << why;  // the backend's font, to compare with
        for (Uint32 id = 1; id < 16 && !window_; ++id) window_ = SDL_GetWindowFromID(id);
        ASSERT_TRUE(window_);
    }
    // Presents the screen and lets the frame be drawn (a frame comes at most every tenth of a
    // second).
    void show(Screen& screen) {
        backend_->present(screen);
        InputEvent e;
        auto pending = [&] { return screen.changed() || backend_->needsPresent(screen); };
        for (int i = 0; i < 5 && pending(); ++i) backend_->nextInput(e, 120);
        ASSERT_FALSE(pending()) << "the frame was not drawn";
    }
    Rgb pixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        Uint32 value = 0;
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return Rgb{r, g, b};
    }
    // Whether any pixel of the rectangle is darker than the background of text (its ink).
    bool inked(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y).r < 128) return true;
        return false;
    }
    // A number of the drawn file ("sent", "frames").
    long drawnField(const std::string& name) {
        std::ifstream in(drawn_);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(name + ": ", 0) == 0) return std::stol(line.substr(name.size() + 2));
        return -1;
    }
    long sentPixels() { return drawnField("sent"); }
    static void PushResize(int w, int h) {
        SDL_Event resize{};
        resize.type = SDL_WINDOWEVENT;
        resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resize.window.data1 = w;
        resize.window.data2 = h;
        SDL_PushEvent(&resize);
    }
    Screen pixelScreen() { return Screen(backend_->screenWidth(), backend_->screenHeight()); }

    std::string drawn_ = ::testing::TempDir() + "pixel_screen_drawn." + std::to_string(getpid()) + ".txt";
    std::unique_ptr<BackendDriver> backend_;
    DesktopFont font_;
    SDL_Window* window_ = nullptr;
};

TEST_F(PixelScreenTest, UnitsAreTheFontsPixelsUnlessCellsAreAsked) {
    struct Case {
        const char* setting;
        ScreenUnits units;
        int width;
    } cases[] = {
        {"pixels",
         ScreenUnits{font_.cellWidth(), font_.cellHeight(), font_.averageCharWidthX10(), font_.lineHeight() * 10, true},
         40 * font_.cellWidth()},
        {"PIXELS",
         ScreenUnits{font_.cellWidth(), font_.cellHeight(), font_.averageCharWidthX10(), font_.lineHeight() * 10, true},
         40 * font_.cellWidth()},
        {nullptr,
         ScreenUnits{font_.cellWidth(), font_.cellHeight(), font_.averageCharWidthX10(), font_.lineHeight() * 10, true},
         40 * font_.cellWidth()},
        {"dots",
         ScreenUnits{font_.cellWidth(), font_.cellHeight(), font_.averageCharWidthX10(), font_.lineHeight() * 10, true},
         40 * font_.cellWidth()},
        {"cells", ScreenUnits{}, 40},
        {"CELLS", ScreenUnits{}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(not set)");
        open(c.setting);
        EXPECT_EQ(c.units, backend_->units());
        EXPECT_EQ(c.width, backend_->screenWidth());
        EXPECT_EQ(c.units.proportional ? 12 * font_.cellHeight() : 12, backend_->screenHeight());
    }
    // The base unit across is the average letter, to a tenth of a pixel.
    EXPECT_NEAR(font_.averageCharWidthX10(), font_.averageCharWidth() * 10, 5);
}

TEST_F(PixelScreenTest, TextIsMeasuredInTheFontsPixels) {
    EXPECT_EQ(font_.textWidth("Search"), backend_->textWidth("Search", false));
    EXPECT_EQ(font_.textWidth("Search", true), backend_->textWidth("Search", true));
    EXPECT_GT(backend_->textWidth("mw", false), backend_->textWidth("il", false));
    EXPECT_GT(backend_->textWidth("Wide", true), backend_->textWidth("Wide", false));
    open("cells");
    EXPECT_EQ(6, backend_->textWidth("Search", false));
}

TEST_F(PixelScreenTest, PointerEventsArePixels) {
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.timestamp = SDL_GetTicks();
        }
        SDL_PushEvent(&e);
    };
    struct Step {
        Uint32 type;
        int x, y;
        InputKind kind;
    } steps[] = {
        {SDL_MOUSEBUTTONDOWN, 123, 45, InputKind::MouseDown},
        {SDL_MOUSEBUTTONUP, 123, 45, InputKind::MouseUp},
        // A second press close by (in the same cell of the font) is a double click.
        {SDL_MOUSEBUTTONDOWN, 124, 46, InputKind::MouseDouble},
        {SDL_MOUSEBUTTONUP, 124, 46, InputKind::MouseUp},
        // Each pixel the pointer moves to is an event.
        {SDL_MOUSEMOTION, 125, 46, InputKind::MouseMove},
        {SDL_MOUSEMOTION, 126, 46, InputKind::MouseMove},
    };
    for (const Step& s : steps) {
        push(s.type, s.x, s.y);
        InputEvent e;
        ASSERT_TRUE(backend_->nextInput(e, 200));
        EXPECT_EQ(s.kind, e.kind) << s.x;
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(0, e.fineX);
        EXPECT_EQ(0, e.fineY);
    }
    // The window's new size is the screen's, in pixels.
    PushResize(501, 333);
    InputEvent e;
    ASSERT_TRUE(backend_->nextInput(e, 200));
    EXPECT_EQ(InputKind::Resize, e.kind);
    EXPECT_EQ(501, e.x);
    EXPECT_EQ(333, e.y);
    EXPECT_EQ(501, backend_->screenWidth());
    EXPECT_EQ(333, backend_->screenHeight());
}

TEST_F(PixelScreenTest, PresentDrawsEachPixelWhereTheLayerPutIt) {
    Screen screen = pixelScreen();
    const int ch = font_.cellHeight();
    const CellAttr plain = MakeAttr(ColourBlack, ColourWhite | ColourBright);
    screen.fill(0, 0, screen.width(), screen.height(), ' ', plain);
    std::vector<Decoration> shapes(1);
    shapes[0] = Decoration{Decoration::Cover, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, static_cast<int16_t>(screen.width()),
                           static_cast<int16_t>(screen.height()), 0, 0, static_cast<int16_t>(screen.width()),
                           static_cast<int16_t>(screen.height())};
    // A background, a character and a line glyph a cell high.
    screen.fill(10, 10, 60, 40, ' ', MakeAttr(ColourBlack, ColourRed));
    screen.put(100, 50, 'W', plain);
    const int wide = font_.textWidth("W");
    screen.fill(200, 80, 260, 80 + ch, GlyphHorizontal, plain);
    // A glyph put at the top left pixel of its cell, as the layer's box lines are.
    const int cw = font_.cellWidth();
    screen.put(320, 10, GlyphVertical, plain);
    // A raised button's face in pixels, and the caret.
    Decoration button = shapes[0];
    button.kind = Decoration::Raised;
    button.left = 300;
    button.top = 100;
    button.right = 360;
    button.bottom = 130;
    button.flags = DecoFocused;
    shapes.push_back(button);
    // A focused button a line high has no room for the focus rectangle round its label.
    Decoration low = button;
    low.top = 140;
    low.bottom = static_cast<int16_t>(140 + ch);
    shapes.push_back(low);
    // A scroll bar in pixels whose thumb lies from its third cell along it, three cells long.
    Decoration bar = shapes[0];
    bar.kind = Decoration::VScroll;
    bar.left = 200;
    bar.top = static_cast<int16_t>(100);
    bar.right = static_cast<int16_t>(200 + cw);
    bar.bottom = static_cast<int16_t>(100 + 4 * ch + 4 * ch);
    bar.thumbStart = 2 * 256;
    bar.thumbSize = 3 * 256;
    shapes.push_back(bar);
    screen.setDecorations(shapes);
    screen.setCursor(150, 60, true);
    show(screen);

    EXPECT_EQ(Red, pixel(10, 10));
    EXPECT_EQ(Red, pixel(59, 39));
    EXPECT_EQ(White, pixel(60, 40));
    EXPECT_TRUE(inked(100, 50, 100 + wide, 50 + ch)) << "no W at its pixel";
    EXPECT_FALSE(inked(90, 50, 99, 50 + ch));
    EXPECT_FALSE(inked(100 + wide + 1, 50, 100 + wide + 10, 50 + ch));
    EXPECT_EQ(Black, pixel(230, 80 + ch / 2)) << "the line goes through the middle of its pixels";
    EXPECT_EQ(White, pixel(230, 80));
    EXPECT_EQ(Black, pixel(320 + cw / 2, 10)) << "a glyph in its pixel is drawn across its cell";
    EXPECT_EQ(Black, pixel(320 + cw / 2, 10 + ch - 1));
    EXPECT_EQ(White, pixel(320 + cw / 2, 10 + ch));
    EXPECT_EQ(White, pixel(320, 10 + ch / 2));
    EXPECT_EQ(Black, pixel(300, 115)) << "the button's outline on its left edge";
    EXPECT_EQ(White, pixel(301, 115));
    EXPECT_EQ(Black, pixel(359, 115)) << "and on its right edge";
    EXPECT_EQ(Shadow, pixel(358, 115));
    EXPECT_EQ(Black, pixel(330, 100));
    EXPECT_EQ(Black, pixel(330, 129));
    EXPECT_EQ(Black, pixel(303, 103)) << "the focus rectangle";
    EXPECT_NE(Black, pixel(303, 143));
    EXPECT_EQ(Black, pixel(150, 60 + ch / 2)) << "the caret";
    const Rgb track{224, 224, 224};
    EXPECT_EQ(track, pixel(201, 100 + 2 * ch - 1));
    EXPECT_EQ(White, pixel(201, 100 + 2 * ch)) << "the thumb's edge where it begins";
    EXPECT_EQ(Black, pixel(201, 100 + 5 * ch - 1)) << "and where it ends";
    EXPECT_EQ(track, pixel(201, 100 + 5 * ch));
}

TEST_F(PixelScreenTest, AFrameSendsOnlyWhatChangedAndKeepsTheRest) {
    Screen screen = pixelScreen();
    const int ch = font_.cellHeight();
    const CellAttr plain = MakeAttr(ColourBlack, ColourWhite | ColourBright);
    screen.fill(0, 0, screen.width(), screen.height(), ' ', plain);
    Decoration cover{Decoration::Cover, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, static_cast<int16_t>(screen.width()),
                     static_cast<int16_t>(screen.height()), 0, 0, static_cast<int16_t>(screen.width()),
                     static_cast<int16_t>(screen.height())};
    Decoration field = cover;
    field.kind = Decoration::Sunken;
    field.left = 20;
    field.top = 20;
    field.right = 200;
    field.bottom = static_cast<int16_t>(20 + ch + 4);
    screen.setDecorations({cover, field});
    screen.put(30, 22, 'a', plain);
    screen.setCursor(40, 22, true);
    show(screen);
    const long whole = sentPixels();
    EXPECT_EQ(static_cast<long>(screen.width()) * screen.height(), whole);
    const Rgb edge = pixel(20, 30);
    EXPECT_EQ(Shadow, edge);

    // A character typed in the field, the caret moved after it: the frame sends little, draws
    // the new character, takes the caret away from its old place, and leaves the field's edge.
    screen.put(40, 22, 'b', plain);
    const int after = 40 + font_.textWidth("b");
    screen.setCursor(after, 22, true);
    show(screen);
    const long sent = sentPixels();
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent * 20, whole) << "a frame for one character sent " << sent << " of " << whole << " pixels";
    EXPECT_TRUE(inked(40, 22, after, 22 + ch));
    EXPECT_EQ(Black, pixel(after, 22 + ch / 2));
    EXPECT_TRUE(inked(30, 22, 40, 22 + ch)) << "the character beside it was lost";
    EXPECT_EQ(edge, pixel(20, 30));
    EXPECT_EQ(Shadow, pixel(100, 20)) << "the field's top edge was lost";

    // The caret alone moved: its old place shows what lies under it again.
    screen.setCursor(120, 22, true);
    show(screen);
    EXPECT_EQ(White, pixel(after, 22 + ch / 2));
    EXPECT_EQ(Black, pixel(120, 22 + ch / 2));

    // Nothing changed: no frame at all.
    const std::string before = [&] {
        std::ifstream in(drawn_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    backend_->present(screen);
    InputEvent e;
    backend_->nextInput(e, 150);
    std::ifstream in(drawn_);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(before.substr(0, before.find("caret:")), now.str().substr(0, now.str().find("caret:")));
}

TEST_F(PixelScreenTest, TheWindowsSurfaceIsDrawnAgainOnlyFromAScreenAsItWasShown) {
    Screen screen = pixelScreen();
    screen.fill(0, 0, screen.width(), screen.height(), ' ', MakeAttr(ColourBlack, ColourBlue));
    show(screen);
    // The window grows: the layer is told and resizes its screen, which it has not composed yet
    // when the window system says the size again. That screen is not drawn then.
    PushResize(screen.width() + 40, screen.height() + 20);
    InputEvent e, none;
    ASSERT_TRUE(backend_->nextInput(e, 200));
    ASSERT_EQ(InputKind::Resize, e.kind);
    const long frames = drawnField("frames");
    screen.resize(e.x, e.y);
    PushResize(e.x, e.y);
    backend_->nextInput(none, 50);
    EXPECT_EQ(frames, drawnField("frames")) << "a screen the layer had not composed was drawn";
    // Composed and shown, it is drawn again whenever the window gets a new surface.
    screen.fill(0, 0, screen.width(), screen.height(), ' ', MakeAttr(ColourBlack, ColourBlue));
    show(screen);
    PushResize(e.x, e.y);
    backend_->nextInput(none, 50);
    EXPECT_EQ(frames + 2, drawnField("frames"));
}

// Text of a font of fixed pitch (the results list) is drawn in a monospaced face, each
// character in the middle of its cell, on a screen of pixels and on one of cells; the drawn file
// reads it a cell a character.
TEST_F(PixelScreenTest, FixedPitchTextIsMonospacedAndCentredInItsCells) {
    ASSERT_NE(std::string::npos, font_.fixedPath().find("Mono")) << font_.fixedPath();
    for (const char* units : {"pixels", "cells"}) {
        SCOPED_TRACE(units);
        open(units);
        const bool pixels = std::strcmp(units, "pixels") == 0;
        const int cw = font_.cellWidth(), ch = font_.cellHeight(), cell = pixels ? cw : 1;
        Screen screen = pixelScreen();
        const CellAttr plain = MakeAttr(ColourBlack, ColourWhite | ColourBright);
        screen.fill(0, 0, screen.width(), screen.height(), ' ', plain);
        Decoration cover{Decoration::Cover, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, static_cast<int16_t>(screen.width()),
                         static_cast<int16_t>(screen.height()), 0, 0, static_cast<int16_t>(screen.width()),
                         static_cast<int16_t>(screen.height())};
        screen.setDecorations({cover});
        // Wide and narrow letters with a blank cell between each, and a line of the list.
        const std::string letters = "W i m";
        const std::string line = "mississippi cat";
        const CellAttr fixed = static_cast<CellAttr>(plain | AttrFixed);
        for (size_t i = 0; i < letters.size(); ++i) screen.put(static_cast<int>(i) * cell, 0, letters[i], fixed);
        for (size_t i = 0; i < line.size(); ++i) screen.put(static_cast<int>(i) * cell, 2 * (pixels ? ch : 1), line[i], fixed);
        show(screen);
        for (size_t i = 0; i < letters.size(); ++i) {
            SCOPED_TRACE(letters.substr(i, 1));
            const int left = static_cast<int>(i) * cw, right = left + cw;
            if (letters[i] == ' ') {
                EXPECT_FALSE(inked(left, 0, right, ch)) << "a letter reaches into the blank cell";
                continue;
            }
            int first = right, last = left - 1;
            for (int x = left; x < right; ++x)
                if (inked(x, 0, x + 1, ch)) first = std::min(first, x), last = x;
            ASSERT_LE(first, last) << "no ink in the cell";
            EXPECT_LE(std::abs((first - left) - (right - 1 - last)), 2) << "not in the middle: " << first << "-" << last;
        }
        // The monospaced 'W' is narrower than the sans one, which would not fit the cell.
        EXPECT_GT(font_.textWidth("W"), font_.textWidth("W", false, true));
        std::ifstream in(drawn_);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(std::string::npos, all.str().find("\n" + line + "\n")) << all.str();
    }
}

}  // namespace
