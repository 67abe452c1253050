// The About box, opened from the main window's system menu: what it draws and where, in which
// colour and type, that it draws the same again after being covered, and its keys.
#include "form/about.h"

#include <cstring>
#include <memory>

#include "platform/backends/backend.h"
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
using platform::CellOfY;
using platform::CellsX;
using platform::TextWidth;

// A screen of pixels whose letters have widths of their own, as a desktop font's have: cells of
// 8 x 16, 'i', 'l', 't', 'f', 'r' and the blank 4 wide, 'm', 'w', 'W', 'K' 14, the rest 8.
class ProportionalScreen : public BackendDriver {
public:
    static constexpr ScreenUnits Pixels{8, 16, 88, 160, true};
    ProportionalScreen() {
        const ScreenUnits kept = headless::TestUnits();
        headless::UseTestUnits(Pixels);  // the script's clicks and resizes in these cells
        inner_ = MakeHeadlessBackend();
        headless::UseTestUnits(kept);
    }
    static int Width(char c) {
        if (std::strchr("iltfr ", c) != nullptr) return 4;
        return std::strchr("mwWK", c) != nullptr ? 14 : 8;
    }
    ScreenUnits units() const override { return Pixels; }
    int textWidth(const std::string& text, bool) const override {
        int width = 0;
        for (char c : text) width += Width(c);
        return width;
    }
    bool nextInput(InputEvent& event, int timeoutMs) override { return inner_->nextInput(event, timeoutMs); }
    void present(Screen& screen) override { inner_->present(screen); }
    void beep(UINT type) override { inner_->beep(type); }
    int screenWidth() const override { return inner_->screenWidth(); }
    int screenHeight() const override { return inner_->screenHeight(); }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        return inner_->messageBox(owner, text, caption, flags);
    }

private:
    std::unique_ptr<BackendDriver> inner_;
};

class AboutTest : public ProgramRunTest {
protected:
    static HWND AboutBox() {
        HWND active = GetActiveWindow();
        return active != mainWindow ? active : 0;
    }
    // The box's client rows on the screen, a cell a character, trailing blanks removed.
    static std::vector<std::string> ClientRows(HWND box) {
        std::vector<std::string> rows = headless::ScreenRows();
        RECT r;
        GetClientRect(box, &r);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        const int left = CellOfX(origin.x), right = CellOfX(origin.x + r.right - 1) + 1;
        const int top = CellOfY(origin.y), bottom = CellOfY(origin.y + r.bottom - 1) + 1;
        std::vector<std::string> out;
        for (int y = top; y < bottom && y < static_cast<int>(rows.size()); ++y) {
            std::string row = rows[static_cast<size_t>(y)];
            row = row.size() > static_cast<size_t>(left) ? row.substr(static_cast<size_t>(left), static_cast<size_t>(right - left)) : "";
            row.erase(row.find_last_not_of(' ') + 1);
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
    InstallBackend(std::make_unique<ProportionalScreen>());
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
                    at += ProportionalScreen::Width(c);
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
