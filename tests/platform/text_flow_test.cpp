// Text fitted by the screen's measure: the line breaks and the hit of a point, by a measure of the
// test's own (a proportional font) and by the terminal's (a character a cell, which must break
// exactly as counting characters does); the help window and message boxes on a screen that
// measures text narrower than its cells and draws each line as one flow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/backends/headless_driver.h"
#include "platform/user/commdlg.h"
#include "platform/user/help_file.h"
#include "platform/user/text_fit.h"
#include "platform/user/user_internal.h"
#include "test_support.h"
#include "desktop_look_backend.h"
#include "pixel_font_backend.h"

namespace {

// A proportional font of the test's own: 'i' a quarter of a cell, 'm' one and a half, any other
// character half a cell.
int Narrow(const std::string& text) {
    int units = 0;
    for (char c : text) units += c == 'i' ? 16 : c == 'm' ? 96 : 32;
    return units;
}

// The line breaks the layer made by counting characters before it measured text: whole when it
// fits, else up to the last blank at or before the width (not at the start), else the width.
size_t CountedBreak(const std::string& text, size_t pos, int width) {
    if (text.size() - pos <= static_cast<size_t>(width)) return text.size() - pos;
    size_t cut = text.rfind(' ', pos + static_cast<size_t>(width));
    if (cut != std::string::npos && cut > pos) return cut - pos;
    return static_cast<size_t>(width);
}

TEST(TextFit, ACharacterACellBreaksAsCountingCharactersDid) {
    const std::string texts[] = {"one two three", "abcdefghijkl mn", " lead and  two blanks", "a b c d e f",
                                 "unbreakable"};
    for (const std::string& text : texts)
        for (size_t pos : {size_t{0}, size_t{1}, size_t{4}})
            for (int width = 1; width <= 16; ++width) {
                if (pos >= text.size()) continue;
                SCOPED_TRACE(text + " from " + std::to_string(pos) + " in " + std::to_string(width));
                EXPECT_EQ(CountedBreak(text, pos, width),
                          FitLine(text, pos, width * TextUnitsPerCell, CharacterCells));
            }
}

TEST(TextFit, AProportionalMeasureBreaksWhereTheWidthIsFull) {
    struct Case {
        const char* text;
        int room;  // units
        size_t take;
    };
    const Case cases[] = {
        {"iii mmm", 400, 7},       // all of it: 48 + 32 + 288
        {"iii mmm", 367, 3},       // a unit short: up to the blank
        {"ab cd ef", 160, 5},      // "ab cd" is 160: the blank after it is not taken
        {"ab cd ef", 159, 2},
        {"mmmmmm", 200, 2},        // a word wider than the room: what fits
        {"mmmmmm", 10, 1},         // at least one character
        {"iiiiiiii iii", 128, 8},  // eight narrow letters fill two cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
        EXPECT_EQ(c.take, FitLine(c.text, 0, c.room, Narrow));
    }
}

TEST(TextFit, APointLiesOnTheCharacterWhoseWidthItFallsIn) {
    struct Case {
        const char* text;
        int at;
        int expected;
    };
    const Case cases[] = {
        {"abc", -1, -1}, {"abc", 0, 0}, {"abc", 31, 0}, {"abc", 32, 1}, {"abc", 95, 2}, {"abc", 96, 3},
        {"imi", 15, 0},  {"imi", 16, 1}, {"imi", 111, 1}, {"imi", 112, 2}, {"imi", 128, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(c.expected, CharacterAt(c.text, c.at, Narrow));
    }
    // A character a cell: the character of the cell.
    EXPECT_EQ(5, CharacterAt("abcdefgh", 5 * TextUnitsPerCell + TextUnitsPerCell / 2, CharacterCells));
}

TEST(TextFit, HelpParagraphsFlowToTheMeasuredWidthAndPreformattedLinesStayInCells) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Parse("#kestrum-help 1\n#topic 1 T\n"
                                 "one two {three four|2} five six seven\n"
                                 "- item text that wraps on\n"
                                 " pre formatted line\n"
                                 "#topic 2 U\n"));
    // Six cells hold twelve characters of half a cell.
    std::vector<HelpDisplayLine> lines = LayoutHelpTopic(*help.Find(1), 6, Narrow);
    std::vector<std::string> texts;
    for (const HelpDisplayLine& l : lines) texts.push_back(l.text);
    // "- item text" would be 400 units ('i' 16, 'm' 96): the item breaks before "text"; its
    // other lines have the room less its two blanks.
    EXPECT_EQ((std::vector<std::string>{"one two", "three four", "five six", "seven", "- item", "  text that",
                                        "  wraps on", " pre", "   for", "   mat", "   ted", "   lin", "   e"}),
              texts);
    ASSERT_EQ(1u, lines[1].links.size());
    EXPECT_EQ(0, lines[1].links[0].column);
    EXPECT_EQ(10, lines[1].links[0].length);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(i >= 7, lines[i].asWritten) << texts[i];
    // The preformatted lines are the ones counting characters gives.
    std::vector<HelpDisplayLine> counted = LayoutHelpTopic(*help.Find(1), 6);
    ASSERT_GE(counted.size(), 6u);
    for (size_t i = 1; i <= 6; ++i) EXPECT_EQ(texts[texts.size() - i], counted[counted.size() - i].text);
    // Laid out in pixels, 8 a cell, to six cells and a pixel, too little for another letter (an 'i'
    // is 2): the same lines, and the preformatted ones keep their six cells.
    std::vector<HelpDisplayLine> pixels =
        LayoutHelpTopicIn(*help.Find(1), 6 * 8 + 1, 8, [](const std::string& text) { return Narrow(text) / 8; });
    std::vector<std::string> inPixels;
    for (const HelpDisplayLine& l : pixels) inPixels.push_back(l.text);
    EXPECT_EQ(texts, inPixels);
}

// The headless screen and script, with the desktop's look and the narrow font's measure: a
// screen of character cells whatever screen the tests run on otherwise.
class MeasuringBackend : public HeadlessDesktopLook {
public:
    int measureText(const std::string& text, bool) const override { return Narrow(text); }
};
void InstallMeasuringBackend() {
    const ScreenUnits before = headless::TestUnits();
    headless::UseTestUnits(ScreenUnits{});
    InstallBackend(std::make_unique<MeasuringBackend>());
    headless::UseTestUnits(before);
}

// The Text shapes of the screen and their lines, top to bottom.
struct Shown {
    Decoration shape;
    ScreenTextLine line;
    std::string text() const {
        std::string all;
        for (const ScreenTextPiece& p : line.pieces) all += p.text;
        return all;
    }
};
std::vector<Shown> TextShapes() {
    driver::PaintPending();
    platform::PresentScreen();
    const Screen& screen = platform::TheScreen();
    std::vector<Shown> out;
    for (const Decoration& d : screen.decorations())
        if (d.kind == Decoration::Text) out.push_back(Shown{d, screen.textLines().at(static_cast<size_t>(d.value))});
    return out;
}

std::string Caption(HWND hwnd) {
    char text[80] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// Runs the layer's queue until the script is done.
void RunScript() {
    headless::Do([] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Two lines of the help window when a character takes a cell, one when it takes half of one.
const std::string LongParagraph =
    "Long enough to fill two lines of a window when each character takes a cell, and one when it "
    "takes half. See {the second|20}.";

class FlowingHelpTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        file_ = dir_ / "test.hlp";
        std::ofstream(file_) << "#kestrum-help 1\n#contents 1\n#topic 1 Contents Page\n"
                             << "Read {the first|10} or {the second|20}.\n\n"
                             << LongParagraph << "\n"
                             << "#topic 10 First Topic\nFirst text.\n#topic 20 Second Topic\nSecond text.\n";
    }
    void TearDown() override {
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
        HeadlessTest::TearDown();
    }
    HWND Help() {
        EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
        headless::Pump();
        return FindWindow("KestrumHelpWindow", nullptr);
    }
    TempDir dir_;
    std::string file_;
};

TEST_F(FlowingHelpTest, EachLineIsOneShapeOfItsPiecesAndTheCellsHoldWhatFits) {
    InstallMeasuringBackend();
    HWND help = Help();
    ASSERT_NE(0, help);
    RECT client;
    GetClientRect(GetTopWindow(help), &client);  // the text pane's
    const int width = client.right - 2;  // the text's margin: a cell each side
    std::vector<Shown> shown = TextShapes();
    ASSERT_EQ(3u, shown.size());  // the first line, the blank one, the long paragraph on one line
    EXPECT_EQ("Read the first or the second.", shown[0].text());
    EXPECT_EQ("", shown[1].text());
    EXPECT_EQ(LongParagraph.substr(0, LongParagraph.find('{')) + "the second.", shown[2].text());
    for (const Shown& s : shown) EXPECT_EQ(width, s.shape.right - s.shape.left);

    // Plain, link, plain, link, plain: the links underlined in the links' colour.
    const std::vector<ScreenTextPiece>& pieces = shown[0].line.pieces;
    ASSERT_EQ(5u, pieces.size());
    const char* texts[] = {"Read ", "the first", " or ", "the second", "."};
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(texts[i], pieces[i].text);
        EXPECT_EQ(i % 2 == 1, (pieces[i].attr & AttrUnderline) != 0) << texts[i];
    }
    EXPECT_EQ(ColourBlue, AttrForeground(pieces[1].attr));
    EXPECT_EQ(ColourBlack, AttrForeground(pieces[0].attr));

    // The cells hold as much of the long line as they reach, and nothing past the text's width.
    const Decoration& longLine = shown[2].shape;
    EXPECT_EQ(shown[2].text().substr(0, static_cast<size_t>(width)),
              platform::TheScreen().rowText(longLine.top).substr(static_cast<size_t>(longLine.left),
                                                                 static_cast<size_t>(width)));
    EXPECT_EQ(' ', platform::TheScreen().at(longLine.right, longLine.top).ch);

    // Tab chooses the first link: its piece takes the highlight.
    headless::Key(VK_TAB, '\t');
    RunScript();
    shown = TextShapes();
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(5u, shown[0].line.pieces.size());
    EXPECT_EQ(ColourBlue, AttrBackground(shown[0].line.pieces[1].attr));
    EXPECT_EQ(ColourBright | ColourWhite, AttrForeground(shown[0].line.pieces[1].attr));
    EXPECT_EQ(ColourWhite | ColourBright, AttrBackground(shown[0].line.pieces[3].attr));

    // A shorter topic leaves no line of the longer one behind.
    headless::Key(VK_TAB, '\t');
    headless::Key(VK_RETURN, '\r');
    RunScript();
    EXPECT_EQ("Help - Second Topic", Caption(help));
    shown = TextShapes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Second text.", shown[0].text());
}

TEST_F(FlowingHelpTest, AClickFollowsTheLinkWhereTheMeasuredTextPutsIt) {
    // "Read the first or the second.": "the second" starts at character 18, half a cell each, so
    // it is drawn from 9 cells into the line (cells 9 to 13), while its characters' own cells
    // are 18 to 27.
    struct Case {
        int cell;  // cells from the start of the line
        const char* caption;
    };
    const Case cases[] = {
        {9, "Help - Second Topic"},     // its first letters
        {13, "Help - Second Topic"},    // its last
        {14, "Help - Contents Page"},   // the full stop after it
        {8, "Help - Contents Page"},    // the blank before it
        {3, "Help - First Topic"},      // "the first": characters 5 to 13
        {20, "Help - Contents Page"},   // where its cells are: nothing is drawn there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        InstallMeasuringBackend();
        HWND help = Help();
        ASSERT_NE(0, help);
        std::vector<Shown> shown = TextShapes();
        ASSERT_FALSE(shown.empty());
        headless::Clear();
        headless::Click(shown[0].shape.left + c.cell, shown[0].shape.top);
        RunScript();
        EXPECT_EQ(c.caption, Caption(help));
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
    }
}

TEST_F(FlowingHelpTest, TheTerminalHasNoShapesAndItsCellsAsBefore) {
    HWND help = Help();
    ASSERT_NE(0, help);
    EXPECT_TRUE(TextShapes().empty());
    RECT client;
    GetClientRect(GetTopWindow(help), &client);  // the text pane's
    // The long paragraph takes two rows, broken at the last blank before the width.
    const std::string text = LongParagraph.substr(0, LongParagraph.find('{')) + "the second.";
    const size_t first = CountedBreak(text, 0, client.right / platform::CellsX(1) - 2);
    const std::string screen = headless::ScreenText();
    EXPECT_NE(std::string::npos, screen.find(" " + text.substr(0, first) + " ")) << screen;
    EXPECT_NE(std::string::npos, screen.find(" " + text.substr(first + 1) + " ")) << screen;
}

// With the desktop's look on a screen of pixels, text stands at its measured places in the
// screen's own units: the help needs no line drawn as one flow over its cells.
TEST_F(FlowingHelpTest, OnAScreenOfPixelsTheTextNeedsNoShapes) {
    const ScreenUnits before = headless::TestUnits();
    headless::UseTestUnits(ScreenUnits{8, 16, 88, 160, true});
    InstallBackend(std::make_unique<HeadlessDesktopLook>());
    headless::UseTestUnits(before);
    HWND help = Help();
    ASSERT_NE(0, help);
    EXPECT_TRUE(TextShapes().empty());
    const std::string screen = headless::ScreenText();
    EXPECT_NE(std::string::npos, screen.find("Read the first or the second.")) << screen;
}

// The help window on a screen of pixels whose font draws letters at their own widths: the text
// is laid out by the measure in pixels and each character stands where the text before it ends.
class MeasuredHelpTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InstallBackend(std::make_unique<PixelFontBackend>());
        file_ = dir_ / "test.hlp";
    }
    void TearDown() override {
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
        HeadlessTest::TearDown();
    }
    // Opens the help on a contents topic with these lines.
    HWND Show(const std::string& lines) {
        std::ofstream(file_) << "#kestrum-help 1\n#contents 1\n#topic 1 Contents Page\n"
                             << lines << "#topic 20 Second Topic\nSecond text.\n";
        EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_INDEX, 0));
        return FindWindow("KestrumHelpWindow", nullptr);
    }
    // The room of the text: the client's width less a cell of margin each side.
    static int Room(HWND help) {
        RECT client;
        GetClientRect(GetTopWindow(help), &client);  // the text pane's
        return client.right - 2 * platform::CellsX(1);
    }
    // What text row `row` shows: each character drawn on the row, with its place in pixels from
    // the text's left margin.
    static std::vector<std::pair<int, char>> Row(HWND help, int row) {
        driver::PaintPending();
        platform::PresentScreen();
        // The text pane under the commands and the title.
        const RECT c = platform::ClientRectOnScreen(GetTopWindow(help));
        const int y = c.top + platform::CellsY(row), left = c.left + platform::CellsX(1);
        std::vector<std::pair<int, char>> out;
        for (int x = c.left; x < c.right; ++x)
            if (const char ch = platform::TheScreen().at(x, y).ch; ch != ' ') out.emplace_back(x - left, ch);
        return out;
    }
    static std::string Letters(const std::vector<std::pair<int, char>>& row) {
        std::string text;
        for (const auto& [x, ch] : row) text += ch;
        return text;
    }
    static std::string Words(const std::string& word, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += (i ? " " : "") + word;
        return text;
    }
    TempDir dir_;
    std::string file_;
};

TEST_F(MeasuredHelpTest, ParagraphsFillTheMeasuredRoomAndEachLetterStandsWhereTheTextBeforeItEnds) {
    const int room = Room(Show("x\n"));
    // As many words of narrow letters as the room holds (16 pixels with the blank), and more words
    // of wide ones (64 pixels) than it holds; by counting characters the wide ones would fit a row.
    const int narrow = (room + 8) / 16, wide = (room + 8) / 64;
    ASSERT_LE(5 * (wide + 3), room / platform::CellsX(1));
    const std::string narrowText = Words("iiii", narrow);
    std::string more;  // enough lines below to scroll
    for (int i = 0; i < 20; ++i) more += "\n\nx";
    HWND help = Show(narrowText + "\n\n" + Words("mmmm", wide + 3) + "\n\n" + " m i m\n" + more + "\n");
    ASSERT_NE(0, help);

    std::vector<std::pair<int, char>> first = Row(help, 0);
    EXPECT_EQ(std::string(static_cast<size_t>(4 * narrow), 'i'), Letters(first));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(0, first.front().first);
    EXPECT_EQ(PixelsOf(narrowText) - PixelsOf("i"), first.back().first);
    EXPECT_TRUE(Row(help, 1).empty());

    // The wide words break where the room is full.
    const std::vector<std::pair<int, char>> full = Row(help, 2);
    EXPECT_EQ(std::string(static_cast<size_t>(4 * wide), 'm'), Letters(full));
    EXPECT_EQ("mmmmmmmmmmmm", Letters(Row(help, 3)));
    ASSERT_GE(full.size(), 5u);
    EXPECT_EQ(PixelsOf("mmmm "), full[4].first);

    // A line shown as written keeps a character a cell, its columns under each other.
    const std::vector<std::pair<int, char>> written = Row(help, 5);
    const int cell = platform::CellsX(1);
    EXPECT_EQ((std::vector<std::pair<int, char>>{{cell, 'm'}, {3 * cell, 'i'}, {5 * cell, 'm'}}), written);

    // A line down: every row shows the line below it, a cell higher.
    SendMessage(help, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(Row(help, 0).empty());
    EXPECT_EQ(full, Row(help, 1));
}

// The text fills its room to the pixel, not to whole cells, and flows again when the room
// narrows by a pixel.
TEST_F(MeasuredHelpTest, TheTextFillsItsRoomToThePixelAndFlowsAgainWhenItNarrows) {
    const std::string text = Words("iii", 21);  // 286 pixels: 35 cells and three quarters
    ASSERT_NE(0, PixelsOf(text) % platform::CellsX(1));
    HWND help = Show(text + "\n");
    ASSERT_NE(0, help);
    RECT window, client;
    GetWindowRect(help, &window);
    GetClientRect(GetTopWindow(help), &client);  // the text pane's
    const int frame = (window.right - window.left) - client.right;
    auto giveRoom = [&](int room) {
        SetWindowPos(help, 0, 0, 0, frame + 2 * platform::CellsX(1) + room, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(room, Room(help));
    };
    giveRoom(PixelsOf(text));
    EXPECT_EQ(std::string(63, 'i'), Letters(Row(help, 0)));
    EXPECT_TRUE(Row(help, 1).empty());
    giveRoom(PixelsOf(text) - 1);
    EXPECT_EQ(std::string(60, 'i'), Letters(Row(help, 0)));
    EXPECT_EQ("iii", Letters(Row(help, 1)));
}

TEST_F(MeasuredHelpTest, AClickFollowsTheLinkUnderItsMeasuredLetters) {
    // "mmmm " is 64 pixels: the link's 'i' is drawn from 64 to 66 and its 'l' from 66 to 74, where
    // counting characters would put them at 40 and 48.
    struct Case {
        int x;  // pixels from the text's left margin
        const char* caption;
    };
    const Case cases[] = {
        {65, "Help - Second Topic"},   // its narrow first letter
        {70, "Help - Second Topic"},   // its second
        {76, "Help - Contents Page"},  // the blank after it
        {60, "Help - Contents Page"},  // the blank before it
        {44, "Help - Contents Page"},  // where its cells would be: the last 'm'
        {-2, "Help - Contents Page"},  // the margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        HWND help = Show("mmmm {il|20} mi\n");
        ASSERT_NE(0, help);
        ASSERT_EQ("mmmmilmi", Letters(Row(help, 0)));
        const int x = platform::CellsX(1) + c.x, y = platform::CellsY(2) + platform::CellsY(1) / 2;
        SendMessage(help, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        EXPECT_EQ(c.caption, Caption(help));
    }
}

class FlowingBoxTest : public HeadlessTest {};

TEST_F(FlowingBoxTest, AMessageBoxIsAsWideAsItsMeasuredText) {
    const std::string words = "aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa "
                              "aaaa aaaa aaaa aaaa";
    struct Seen {
        int width = 0, clientWidth = 0;
        std::vector<std::string> lines;
        std::string rows;
    };
    auto show = [&](const std::string& message, bool measuring) {
        if (measuring) InstallMeasuringBackend();
        headless::Clear();
        Seen seen;
        driver::Check([&] {
            HWND box = driver::WindowCaptioned("Box");
            RECT r, client;
            GetWindowRect(box, &r);
            GetClientRect(box, &client);
            seen.width = r.right - r.left;
            seen.clientWidth = client.right;
            for (const Shown& s : TextShapes()) seen.lines.push_back(s.text());
            seen.rows = driver::Screen();
        });
        driver::Press(VK_RETURN);
        EXPECT_EQ(IDOK, MessageBox(0, message.c_str(), "Box", MB_OK));
        return seen;
    };
    // In the terminal: wrapped at sixty characters, a cell each, and no shapes.
    Seen terminal = show(words, false);
    EXPECT_TRUE(terminal.lines.empty());
    EXPECT_NE(std::string::npos, terminal.rows.find(words.substr(0, 59))) << terminal.rows;
    EXPECT_EQ(platform::CellsX(59 + 4 + 2), terminal.width);
    // Measured at half a cell a character: one line of 99 characters, fifty cells wide.
    Seen desktop = show(words, true);
    EXPECT_EQ((std::vector<std::string>{words}), desktop.lines);
    EXPECT_EQ(50 + 4 + 2, desktop.width);
    // One word longer than the room: broken where the room ends (120 characters in 60 cells).
    Seen word = show(std::string(130, 'a'), true);
    EXPECT_EQ((std::vector<std::string>{std::string(120, 'a'), std::string(10, 'a')}), word.lines);
    // On a screen of pixels: the same line, 396 pixels, with the box's margins of two cells
    // each side.
    InstallBackend(std::make_unique<PixelFontBackend>(
        [](const std::string& t) { return 4 * static_cast<int>(t.size()); }, true));
    Seen pixels = show(words, false);
    EXPECT_EQ((std::vector<std::string>{words}), pixels.lines);
    EXPECT_EQ(99 * 4 + 4 * 8, pixels.clientWidth);
}

}  // namespace
