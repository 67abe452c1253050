// The About box, opened from the main window's system menu: what it draws and where, in which
// colour and type, that it draws the same again after being covered, and its keys.
#include "form/about.h"

#include <memory>

#include "../platform/pixel_font_backend.h"
#include "platform/user/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"
#include "program_run.h"
#include "resources/program_resources.h"
#include "resources/string_ids.h"

namespace {

using platform::CellOfX;
using platform::CellsX;
using platform::CellsY;
using platform::TextWidth;

class AboutTest : public ProgramRunTest {
protected:
    static HWND AboutBox() {
        HWND active = GetActiveWindow();
        return active != mainWindow ? active : 0;
    }
    // The box's client area as it shows, a row of text a cell high and a character a cell
    // wide from the client's left, trailing blanks removed. Read from the client's own units,
    // so that a frame in the same screen cell as the client's edge is not taken for text.
    static std::vector<std::string> ClientRows(HWND box) {
        platform::PresentScreen();
        const Screen& screen = platform::TheScreen();
        RECT r;
        GetClientRect(box, &r);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        std::vector<std::string> out;
        for (int y = 0; y < r.bottom; y += CellsY(1)) {
            std::string row;
            for (int x = 0; x < r.right; ++x) {
                const char c = screen.at(origin.x + x, origin.y + y).ch;
                if (c == ' ' || c == '\0') continue;
                const size_t column = static_cast<size_t>(CellOfX(x));
                if (row.size() <= column) row.resize(column + 1, ' ');
                if (row[column] == ' ') row[column] = c;
            }
            out.push_back(row);
        }
        return out;
    }
    static void OpenAbout() {
        SysCommand(IDM_ABOUT);
        headless::WaitUntil([] { return AboutBox() != 0 && IsWindowVisible(AboutBox()); }, "about box");
    }
};

TEST(AboutTemplate, MatchesItsTable) {
    const DialogTemplate* t = ProgramResourceScript().FindDialog("ABOUT_DLG");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((std::vector<int>{t->x, t->y, t->cx, t->cy}), (std::vector<int>{24, 18, 203, 171}));
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), WS_POPUP | DS_MODALFRAME);
    ASSERT_EQ(t->items.size(), 1u);
    const DialogItemTemplate& ok = t->items[0];
    EXPECT_EQ(ok.id, 1);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_EQ(ok.style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ((std::vector<int>{ok.x, ok.y, ok.cx, ok.cy}), (std::vector<int>{164, 154, 37, 14}));
    EXPECT_EQ(ProgramResourceScript().strings.at(IDS_ABOUT_TITLE), "Kestrum for Windows");
}

TEST_F(AboutTest, DrawsTheTitleCentredAboveTheOtherLinesInRed) {
    OpenAbout();
    Check([] {
        HWND box = AboutBox();
        ASSERT_NE(box, 0);
        std::vector<std::string> rows = ClientRows(box);
        ASSERT_GE(rows.size(), 8u);
        RECT r;
        GetClientRect(box, &r);
        // The title on the first row, centred (within a cell either way): its first letter
        // stands where its box begins, on the client area's top line.
        std::string title = "Kestrum for Windows";
        ASSERT_NE(rows[0].find(title), std::string::npos) << rows[0];
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        int left = 0;
        while (left < r.right && platform::TheScreen().at(origin.x + left, origin.y).ch == ' ') ++left;
        int right = r.right - left - TextWidth(title, true);
        EXPECT_LE(std::abs(left - right), CellsX(1));
        // The other lines below it, in the order of the table, each centred.
        std::vector<std::string> below;
        for (size_t i = 1; i < rows.size(); ++i) {
            size_t first = rows[i].find_first_not_of(' ');
            if (first != std::string::npos && rows[i].find("OK") == std::string::npos) below.push_back(rows[i].substr(first));
        }
        EXPECT_EQ(below, (std::vector<std::string>{LoadText(IDS_ABOUT_AUTHOR), LoadText(IDS_ABOUT_CONTACT),
                                                   LoadText(IDS_ABOUT_CONTACT_WAY)}));
        // Red text; the title in a large bold face, the body lines in the plain one.
        Cell titleCell = platform::TheScreen().at(origin.x + left, origin.y);
        EXPECT_EQ(AttrForeground(titleCell.attr) & 7, ColourRed);
        EXPECT_NE(titleCell.attr & (AttrBold | AttrLarge), 0);
        EXPECT_EQ(titleCell.ch, 'K');
    });
    headless::Key(VK_RETURN, '\r');
    RunProgram();
}

// On a screen whose letters differ in width, each line is centred by its measured width and
// its letters stand where the font puts them.
TEST_F(AboutTest, CentresEachLineByItsMeasuredWidth) {
    InstallBackend(std::make_unique<PixelFontBackend>());
    OpenAbout();
    Check([] {
        HWND box = AboutBox();
        ASSERT_NE(box, 0);
        RECT r;
        GetClientRect(box, &r);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        const Screen& screen = platform::TheScreen();
        // The line's top row, where its letters begin, each as far from the first as the
        // letters before it are wide; -1 when no row of the box shows it.
        auto rowOf = [&](const std::string& text) {
            for (int y = 0; y < r.bottom; ++y) {
                int x = 0;
                while (x < r.right && screen.at(origin.x + x, origin.y + y).ch == ' ') ++x;
                if (x == r.right) continue;
                int at = x;
                bool same = true;
                for (char c : text) {
                    if (c != ' ' && screen.at(origin.x + at, origin.y + y).ch != c) same = false;
                    at += PixelsOf(std::string(1, c));
                }
                if (!same) continue;
                // Centred: as much room on the left as on the right, to a unit.
                const int width = at - x;
                EXPECT_LE(std::abs(x - (r.right - x - width)), 1) << text;
                return y;
            }
            return -1;
        };
        int above = -1;
        for (int id : {IDS_ABOUT_TITLE, IDS_ABOUT_AUTHOR, IDS_ABOUT_CONTACT, IDS_ABOUT_CONTACT_WAY}) {
            const std::string text = LoadText(static_cast<UINT>(id));
            const int y = rowOf(text);
            EXPECT_GT(y, above) << text;
            above = y;
        }
    });
    headless::Key(VK_RETURN, '\r');
    RunProgram();
}

TEST_F(AboutTest, DrawsTheSameAfterBeingCoveredAndLeavesNoFontBehind) {
    static std::vector<std::string> before;
    static size_t objects = 0;
    OpenAbout();
    Check([] {
        before = ClientRows(AboutBox());
        objects = GdiLiveObjects();
        InvalidateRect(AboutBox(), nullptr, TRUE);
        UpdateWindow(AboutBox());
        EXPECT_EQ(ClientRows(AboutBox()), before);
        EXPECT_EQ(GdiLiveObjects(), objects);
    });
    headless::Key(VK_RETURN, '\r');
    RunProgram();
}

TEST_F(AboutTest, EscapeDoesNothingAndEnterOrOkCloses) {
    OpenAbout();
    headless::Key(VK_ESCAPE);
    Check([] {
        EXPECT_NE(AboutBox(), 0);
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        // No caption bar, so no system menu either.
        EXPECT_EQ(GetWindowLong(AboutBox(), GWL_STYLE) & (WS_CAPTION | WS_SYSMENU), 0);
    });
    headless::Key(VK_RETURN, '\r');
    Check([] {
        EXPECT_EQ(AboutBox(), 0);
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
    });
    OpenAbout();
    Check([] { SendMessage(GetDlgItem(AboutBox(), IDOK), BM_CLICK, 0, 0); });
    Check([] { EXPECT_EQ(AboutBox(), 0); });
    RunProgram();
}

}  // namespace
