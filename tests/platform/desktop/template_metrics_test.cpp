// Every dialog template of the program drawn with the desktop window's font: each text the
// controls paint fits where the window draws it (a label from its first character to the end of
// its box, a button's label inside its raised edges, a check box's label beside its box, a group
// box's title before its right-hand line), at the ordinary 96 DPI and at twice that.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
