// Every dialog template of the program drawn with the desktop window's font: each text the
// controls paint fits where the window draws it (a label from its first character to the end of
// its box, a button's label inside its raised edges, a check box's label beside its box, a group
// box's title before its right-hand line), at the ordinary 96 DPI and at twice that: on the old
// screen of cells and on the screen of pixels the desktop window lays out on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/desktop_font.h"
#include "platform/backends/headless.h"
#include "platform/user/window_internal.h"
#include "platform/windows.h"
#include "resources/program_resources.h"

#include "../desktop_look_backend.h"

namespace {

// The headless screen with the desktop's look: controls paint as they do in the window.
using DesktopLookBackend = HeadlessDesktopLook;

BOOL QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string ClassOf(HWND h) {
    char cls[32];
    GetClassName(h, cls, sizeof cls);
    return cls;
}

class TemplateMetricsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformInit(Backend::Headless));
        InstallBackend(std::make_unique<DesktopLookBackend>());
        std::string why;
        ASSERT_TRUE(font_.open(GetParam(), &why)) << why;
        ASSERT_TRUE(LoadProgramResources(1));
    }
    void TearDown() override { PlatformShutdown(); }
    DesktopFont font_;
};

TEST_P(TemplateMetricsTest, EveryTextFitsWhereTheWindowDrawsIt) {
    const int cw = font_.cellWidth(), ch = font_.cellHeight();
    EXPECT_LE(font_.lineHeight(), ch);
    int checked = 0;
    for (const DialogTemplate& t : ProgramResourceScript().dialogs) {
        SCOPED_TRACE(t.name + " at " + std::to_string(GetParam()) + " dpi");
        EXPECT_EQ(t.fontFace, "MS Sans Serif");
        EXPECT_EQ(t.fontPoints, 8);
        HWND d = CreateDialog(1, t.name.c_str(), 0, QuietProc);
        ASSERT_NE(d, 0);
        ShowWindow(d, SW_SHOWNORMAL);
        headless::Pump();
        platform::PresentScreen();
        const Screen& screen = platform::TheScreen();
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string cls = ClassOf(c);
            const DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
            const bool button = cls == "Button" || cls == "BUTTON";
            const DWORD type = style & 0x0F;
            const bool push = button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
            const bool group = button && type == BS_GROUPBOX;
            const bool label = (cls == "Static" || cls == "STATIC") && type <= SS_LEFTNOWORDWRAP && type != SS_ICON &&
                               type != SS_BLACKRECT && type != SS_GRAYRECT && type != SS_WHITERECT;
            if (!button && !label) continue;
            RECT r;
            GetWindowRect(c, &r);
            for (int y = r.top; y < (group ? r.top + 1 : r.bottom); ++y) {
                std::string row;
                for (int x = r.left; x < r.right; ++x) row += screen.at(x, y).ch;
                const size_t first = row.find_first_not_of(' ');
                if (first == std::string::npos || static_cast<unsigned char>(row[first]) < 32) {
                    if (!group) continue;
                }
                std::string text;
                int from = 0;
                if (group) {
                    // The title stands between the frame's lines.
                    for (int x = r.left + 1; x < r.right - 1; ++x) {
                        char cell = screen.at(x, y).ch;
                        if (static_cast<unsigned char>(cell) < 32) continue;
                        if (text.empty()) from = x;
                        text += cell;
                    }
                    while (!text.empty() && text.back() == ' ') text.pop_back();
                    if (text.empty()) continue;
                } else {
                    text = row.substr(first, row.find_last_not_of(' ') - first + 1);
                    from = r.left + static_cast<int>(first);
                }
                const int width = font_.textWidth(text);
                int room;
                if (push) room = (r.right - r.left) * cw - 6;  // inside the outline and the bevel
                else if (group) room = (r.right - 1 - from) * cw;  // up to the right-hand line
                else room = (r.right - from) * cw - 1;
                EXPECT_LE(width, room) << "\"" << text << "\" (control " << GetDlgCtrlID(c) << ") is " << width
                                       << " pixels wide in a room of " << room;
                ++checked;
            }
        }
        DestroyWindow(d);
    }
    EXPECT_GT(checked, 20);
}

std::string DpiName(const ::testing::TestParamInfo<int>& dpi) { return "At" + std::to_string(dpi.param); }
INSTANTIATE_TEST_SUITE_P(Dpi, TemplateMetricsTest, ::testing::Values(96, 192), DpiName);

// The headless screen as the desktop window's screen of pixels: its units and measure are the
// font's at the DPI, as the desktop backend answers them.
class PixelDesktopLook : public HeadlessDesktopLook {
public:
    explicit PixelDesktopLook(const DesktopFont& font) : font_(font) {}
    ScreenUnits units() const override {
        return ScreenUnits{font_.cellWidth(), font_.cellHeight(), font_.averageCharWidthX10(), font_.lineHeight() * 10,
                           true};
    }
    int textWidth(const std::string& text, bool bold) const override { return font_.textWidth(text, bold); }
    int measureText(const std::string& text, bool bold) const override {
        return (font_.textWidth(text, bold) * TextUnitsPerCell + font_.cellWidth() - 1) / font_.cellWidth();
    }

private:
    const DesktopFont& font_;
};

// A text as the screen shows it: the characters of one row that follow each other, at the pixel
// the first stands in, and the pixels its ink reaches across.
struct TextRun {
    std::string text;
    int x0, x1, y;
};

class PixelTemplateTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(font_.open(GetParam(), &why)) << why;
        ASSERT_TRUE(PlatformInit(Backend::Headless));
        // The inner headless screen is as many pixels as 80 x 24 cells of the font.
        headless::UseTestUnits(PixelDesktopLook(font_).units());
        InstallBackend(std::make_unique<PixelDesktopLook>(font_));
        ASSERT_TRUE(LoadProgramResources(1));
    }
    void TearDown() override {
        PlatformShutdown();
        headless::UseTestUnits(ScreenUnits{});
    }
    // The runs of text on the screen's rows from top to bottom inside `area`.
    std::vector<TextRun> runsIn(const RECT& area) const {
        const Screen& screen = platform::TheScreen();
        const int space = std::max(1, font_.textWidth(" "));
        std::vector<TextRun> runs;
        for (int y = area.top; y < area.bottom; ++y) {
            TextRun run{"", 0, 0, y};
            for (int x = area.left; x < area.right; ++x) {
                const Cell cell = screen.at(x, y);
                const auto c = static_cast<unsigned char>(cell.ch);
                if (c <= 32 || c == 127) continue;
                const bool bold = (cell.attr & (AttrBold | AttrLarge)) != 0;
                if (!run.text.empty() && x > run.x1 + 2 * space) {
                    runs.push_back(run);
                    run = TextRun{"", 0, 0, y};
                }
                if (run.text.empty()) run.x0 = x;
                else if (x >= run.x1 + space / 2) run.text += ' ';
                run.text += cell.ch;
                run.x1 = std::max(x + font_.textWidth(std::string(1, cell.ch), bold),
                                  run.x0 + font_.textWidth(run.text, bold));
            }
            if (!run.text.empty()) runs.push_back(run);
        }
        return runs;
    }
    DesktopFont font_;
};

RECT Box(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool Crosses(const RECT& a, const RECT& b) {
    RECT overlap;
    return IntersectRect(&overlap, &a, &b) != 0;
}
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST_P(PixelTemplateTest, EveryTextStandsWholeInItsControlAndClearOfTheOthers) {
    const int cw = font_.cellWidth(), ch = font_.cellHeight(), px = std::max(1, (GetParam() + 48) / 96);
    ASSERT_EQ(cw, CurrentBackend()->units().cellWidth);
    int checked = 0;
    for (const DialogTemplate& t : ProgramResourceScript().dialogs) {
        SCOPED_TRACE(t.name + " at " + std::to_string(GetParam()) + " dpi");
        HWND d = CreateDialog(1, t.name.c_str(), 0, QuietProc);
        ASSERT_NE(d, 0);
        ShowWindow(d, SW_SHOWNORMAL);
        headless::Pump();
        platform::PresentScreen();
        const Screen& screen = platform::TheScreen();
        struct Item {
            HWND h;
            RECT r;
            std::string cls;
            DWORD type;
            bool outline;
        };
        std::vector<Item> items;
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            Item item{c, {}, ClassOf(c), static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & 0x0F, false};
            GetWindowRect(c, &item.r);
            for (char& k : item.cls) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
            item.outline = (item.cls == "BUTTON" && item.type == BS_GROUPBOX) ||
                           (item.cls == "STATIC" && (item.type == SS_BLACKFRAME || item.type == SS_GRAYFRAME ||
                                                      item.type == SS_WHITEFRAME));
            items.push_back(item);
        }
        auto name = [](const Item& i) { return i.cls + " " + std::to_string(GetDlgCtrlID(i.h)) + " " + Show(i.r); };
        // The lines of the frames and group boxes: each in the middle of the cells along the
        // outline's edges, a line and its etched light line thick.
        struct Line {
            RECT r;
            const Item* of;
        };
        std::vector<Line> lines;
        for (const Item& o : items) {
            if (!o.outline) continue;
            const RECT& r = o.r;
            const int left = r.left + cw / 2, right = r.right - cw + cw / 2, top = r.top + ch / 2,
                      bottom = r.bottom - ch + ch / 2;
            lines.push_back({Box(left, top, left + 2 * px, bottom + 2 * px), &o});
            lines.push_back({Box(right, top, right + 2 * px, bottom + 2 * px), &o});
            lines.push_back({Box(left, top, right + 2 * px, top + 2 * px), &o});
            lines.push_back({Box(left, bottom, right + 2 * px, bottom + 2 * px), &o});
        }
        for (const Item& a : items) {
            if (a.outline) continue;
            for (const Line& line : lines) {
                EXPECT_FALSE(Crosses(a.r, line.r)) << name(a) << " crosses a line of " << name(*line.of);
            }
        }

        const RECT client = [&] {
            RECT c;
            GetClientRect(d, &c);
            POINT origin{0, 0};
            ClientToScreen(d, &origin);
            OffsetRect(&c, origin.x, origin.y);
            return c;
        }();
        std::vector<std::string> seen(items.size());
        for (const TextRun& run : runsIn(client)) {
            // The ink of the run: its width, a line of the font high in the middle of its row.
            const int inkTop = run.y + (ch - font_.lineHeight()) / 2;
            const RECT ink = Box(run.x0, inkTop, run.x1, inkTop + font_.lineHeight());
            const std::string what = "\"" + run.text + "\" at " + Show(ink);
            const Item* owner = nullptr;
            for (const Item& i : items)
                if (!i.outline && Inside(i.r, run.x0, run.y)) {
                    EXPECT_EQ(owner, nullptr) << what << " stands in " << name(*owner) << " and " << name(i);
                    owner = &i;
                }
            if (!owner)
                for (const Item& i : items)
                    if (i.outline && Inside(i.r, run.x0, run.y) && run.y < i.r.top + ch) owner = &i;
            if (!owner) {
                ADD_FAILURE() << what << " belongs to no control";
                continue;
            }
            const Item& o = *owner;
            std::string& read = seen[static_cast<size_t>(&o - items.data())];
            read += (read.empty() ? "" : " ") + run.text;
            // Where the control's own drawing leaves room for its text.
            RECT room = o.r;
            if (o.cls == "BUTTON" && (o.type == BS_PUSHBUTTON || o.type == BS_DEFPUSHBUTTON)) {
                // Inside the black outline (two with the default frame), the light line at the
                // top left and the two shadow lines at the bottom right.
                const int outlines = o.type == BS_DEFPUSHBUTTON ? 2 : 1;
                room = Box(o.r.left + (outlines + 1) * px, o.r.top + (outlines + 1) * px,
                            o.r.right - (outlines + 2) * px, o.r.bottom - (outlines + 2) * px);
            } else if (o.cls == "BUTTON" && o.type == BS_GROUPBOX) {
                room = Box(o.r.left + cw / 2 + 2 * px, o.r.top, o.r.right - cw + cw / 2, o.r.top + ch);
            } else if (o.cls == "BUTTON") {
                // After the mark the screen draws in the first cells.
                for (const Decoration& m : screen.decorations()) {
                    if ((m.kind == Decoration::Check || m.kind == Decoration::Radio) && Inside(o.r, m.left, m.top)) {
                        const int size = std::min({ch - 2, m.right - m.left - 2, m.bottom - m.top});
                        room.left = static_cast<int16_t>(m.left + 1 + size + px);
                    }
                }
            } else if (o.cls != "STATIC") {
                room = Box(0, 0, 0, 0);  // fields and lists scroll their texts; only their neighbours count
            }
            if (room.right > room.left) {
                // Down, the row the text stands in, and the line of the font centred in it, which
                // may reach into the cell's spare pixels below the box of a label a line high.
                const int below = room.bottom == o.r.bottom ? ch - font_.lineHeight() : 0;
                EXPECT_TRUE(ink.left >= room.left && ink.right <= room.right && run.y >= room.top &&
                            ink.top >= room.top && ink.bottom <= room.bottom + below)
                    << what << " is not whole inside " << Show(room) << ", the room of " << name(o);
                ++checked;
            }
            for (const Item& other : items) {
                if (&other == &o || other.outline) continue;
                EXPECT_FALSE(Crosses(ink, other.r)) << what << " of " << name(o) << " is crossed by " << name(other);
            }
            for (const Line& line : lines) {
                if (line.of == &o) continue;
                EXPECT_FALSE(Crosses(ink, line.r)) << what << " of " << name(o) << " crosses a line of "
                                                   << name(*line.of);
            }
        }
        // Every label, button and title in the dialog's client area (a sizable dialog taller than
        // the screen is cut to it) is on the screen whole, its words in order.
        for (size_t i = 0; i < items.size(); ++i) {
            RECT shown;
            if (items[i].cls != "BUTTON" && items[i].cls != "STATIC") continue;
            if (!IntersectRect(&shown, &items[i].r, &client) || !EqualRect(&shown, &items[i].r)) continue;
            char raw[256];
            GetWindowText(items[i].h, raw, sizeof raw);
            std::string words;
            for (const char* p = raw; *p; ++p) {
                if (*p == '&' && p[1] != '&') continue;
                if (*p == '&') ++p;
                if (*p == ' ' && (words.empty() || words.back() == ' ')) continue;
                words += *p;
            }
            while (!words.empty() && words.back() == ' ') words.pop_back();
            EXPECT_EQ(words, seen[i]) << name(items[i]);
        }
        DestroyWindow(d);
    }
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Dpi, PixelTemplateTest, ::testing::Values(96, 192), DpiName);

}  // namespace
