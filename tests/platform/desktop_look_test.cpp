// The layer with a screen that draws controls itself (the desktop window's look), seen through a
// headless screen that says so: the shapes each composition hands the screen, the controls'
// painting without the terminal's marks, the desktop clipboard, the wheel; and the choice of
// screen from the environment.
#include "window_test_support.h"
#include "desktop_look_backend.h"

#include "platform/backends/backend.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <optional>

namespace {

using platform::CellsY;

// Queues a pointer event `along` parts of a cell (256 to a cell) below `top`: in the screen's
// units, and where a unit is a whole cell, the part of it in the event's fine place.
void PointerAlong(InputKind kind, int x, int top, int along) {
    InputEvent e;
    e.kind = kind;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(top + along * CellsY(1) / 256);
    e.fineY = static_cast<uint8_t>(along * CellsY(1) % 256);
    platform::QueueInput(e);
}

// The headless screen and script, with the desktop's look and a clipboard of its own.
class DesktopLookBackend : public HeadlessDesktopLook {
public:
    explicit DesktopLookBackend(std::string* putOut, std::optional<std::string>* desktopText)
        : put_(putOut), desktop_(desktopText) {}
    void putClipboard(const std::string& text) override { *put_ = text; }
    bool takeClipboard(std::string& text) override {
        if (!desktop_->has_value()) return false;
        text = **desktop_;
        desktop_->reset();  // taken: nothing new until the desktop's clipboard changes again
        return true;
    }

private:
    std::string* put_;
    std::optional<std::string>* desktop_;
};

const char* kForm = R"(
FORM DIALOG 2, 2, 200, 120
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Form"
BEGIN
    EDITTEXT 11, 40, 2, 80, 12, ES_AUTOHSCROLL
    AUTOCHECKBOX "&Keep", 14, 4, 20, 60, 10, WS_GROUP | WS_TABSTOP
    CONTROL "&One", 15, "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 70, 20, 60, 10
    LISTBOX 16, 4, 34, 120, 40, WS_VSCROLL | WS_BORDER
    PUSHBUTTON "&Apply", 17, 4, 96, 40, 14, WS_GROUP
    DEFPUSHBUTTON "OK", 1, 60, 96, 40, 14
END
)";

class DesktopLookTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kForm);
    }
    void UseDesktopLook() { InstallBackend(std::make_unique<DesktopLookBackend>(&put, &desktop)); }
    HWND OpenForm() {
        HWND d = CreateDialog(1, "FORM", 0, Recorder::CALLBACK_Proc);
        Settle();
        platform::PresentScreen();
        return d;
    }
    static std::vector<Decoration> Shapes(Decoration::Kind kind) {
        std::vector<Decoration> out;
        for (const Decoration& d : platform::TheScreen().decorations())
            if (d.kind == kind) out.push_back(d);
        return out;
    }
    static RECT ScreenRect(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
    static bool Covers(const Decoration& d, const RECT& r) {
        return d.left == r.left && d.top == r.top && d.right == r.right && d.bottom == r.bottom;
    }
    std::string put;
    std::optional<std::string> desktop;
};

// Each control is handed to the screen as the shape a desktop draws for it, where it lies, with
// its state; the labels are painted without the terminal's brackets and marks.
TEST_F(DesktopLookTest, TheCompositionHandsTheScreenEveryControlsShape) {
    UseDesktopLook();
    HWND d = OpenForm();
    ASSERT_NE(d, 0);
    SendDlgItemMessage(d, 14, BM_SETCHECK, 1, 0);
    for (int i = 0; i < 30; ++i) SendDlgItemMessage(d, 16, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    Settle();
    platform::PresentScreen();

    ASSERT_EQ(Shapes(Decoration::Cover).size(), 1u);
    EXPECT_TRUE(Covers(Shapes(Decoration::Cover)[0], ScreenRect(d)));
    ASSERT_EQ(Shapes(Decoration::Frame).size(), 1u);
    EXPECT_TRUE(Shapes(Decoration::Frame)[0].flags & DecoCaption);
    EXPECT_EQ(Shapes(Decoration::Frame)[0].value, CaptionSysMenu);  // its caption's boxes, told

    const std::vector<Decoration> buttons = Shapes(Decoration::Raised);
    ASSERT_EQ(buttons.size(), 2u);
    auto button = [&](int id) {
        RECT r = ScreenRect(GetDlgItem(d, id));
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Decoration& b) { return Covers(b, r); });
        return it == buttons.end() ? std::optional<Decoration>() : std::optional<Decoration>(*it);
    };
    ASSERT_TRUE(button(1) && button(17));
    EXPECT_TRUE(button(1)->flags & DecoDefault);
    EXPECT_FALSE(button(17)->flags & DecoDefault);

    ASSERT_EQ(Shapes(Decoration::Check).size(), 1u);
    EXPECT_TRUE(Shapes(Decoration::Check)[0].flags & DecoOn);
    ASSERT_EQ(Shapes(Decoration::Radio).size(), 1u);
    EXPECT_FALSE(Shapes(Decoration::Radio)[0].flags & DecoOn);

    RECT edit = ScreenRect(GetDlgItem(d, 11));
    edit.bottom = static_cast<int16_t>(edit.top + CellsY(1));  // the field's row
    const std::vector<Decoration> wells = Shapes(Decoration::Sunken);
    EXPECT_TRUE(std::any_of(wells.begin(), wells.end(), [&](const Decoration& w) { return Covers(w, edit); }));
    EXPECT_TRUE(std::any_of(wells.begin(), wells.end(),
                            [&](const Decoration& w) { return Covers(w, ScreenRect(GetDlgItem(d, 16))); }));
    ASSERT_EQ(Shapes(Decoration::VScroll).size(), 1u);
    EXPECT_GT(Shapes(Decoration::VScroll)[0].high, Shapes(Decoration::VScroll)[0].low);

    const std::string screen = driver::Screen();
    EXPECT_NE(screen.find("OK"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("< OK >"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[X]"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[ Apply ]"), std::string::npos) << screen;
    DestroyWindow(d);
}

// The terminal's look is left as it was: marks in the cells, no shapes.
TEST_F(DesktopLookTest, TheTerminalsLookHasNoShapesAndKeepsItsMarks) {
    HWND d = OpenForm();
    ASSERT_NE(d, 0);
    EXPECT_TRUE(platform::TheScreen().decorations().empty());
    const std::string screen = driver::Screen();
    EXPECT_NE(screen.find("< OK >"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[ ] Keep"), std::string::npos) << screen;
    DestroyWindow(d);
}

// Copy hands the selection to the desktop's clipboard; Paste takes what another program put
// there since, and the layer's own text when nothing new came.
TEST_F(DesktopLookTest, CopyAndPasteGoThroughTheDesktopsClipboard) {
    UseDesktopLook();
    HWND d = OpenForm();
    HWND edit = GetDlgItem(d, 11);
    SetWindowText(edit, "alpha");
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 5));
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(put, "alpha");

    desktop = "beta";
    SetWindowText(edit, "");
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(driver::TextOf(edit), "beta");
    SendMessage(edit, WM_PASTE, 0, 0);  // nothing new on the desktop: the same text again
    EXPECT_EQ(driver::TextOf(edit), "betabeta");
    DestroyWindow(d);
}

// The wheel scrolls the list under the pointer three lines a notch, either way; over a window
// without a scroll bar it does nothing.
TEST_F(DesktopLookTest, TheWheelScrollsTheListUnderThePointer) {
    UseDesktopLook();
    HWND d = OpenForm();
    HWND list = GetDlgItem(d, 16);
    for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    RECT r = ScreenRect(list);
    auto wheel = [&](uint8_t towards, int x, int y) {
        InputEvent e;
        e.kind = InputKind::Wheel;
        e.button = towards;
        e.x = static_cast<int16_t>(x);
        e.y = static_cast<int16_t>(y);
        platform::QueueInput(e);
        Settle();
    };
    wheel(1, r.left + 1, r.top + 1);
    wheel(1, r.left + 1, r.top + 1);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 6);
    wheel(0, r.left + 1, r.top + 1);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
    RECT ok = ScreenRect(GetDlgItem(d, 1));
    wheel(1, ok.left, ok.top);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
    DestroyWindow(d);
}

const char* kTallList = R"(
TALL DIALOG 2, 2, 200, 150
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Tall"
BEGIN
    LISTBOX 16, 4, 4, 120, 112, WS_VSCROLL | WS_BORDER
END
)";

// On the desktop the list's thumb is as large a part of the track as the rows shown are of all
// the items, and a drag moves it by where it was taken, without a jump; the terminal's thumb
// stays one cell (its own tests show it unchanged).
TEST_F(DesktopLookTest, TheThumbIsProportionalAndDragsFromWhereItWasTaken) {
    UseScript(kTallList);
    UseDesktopLook();
    HWND d = CreateDialog(1, "TALL", 0, Recorder::CALLBACK_Proc);
    HWND list = GetDlgItem(d, 16);
    RECT client;
    GetClientRect(list, &client);
    const int rows = client.bottom / CellsY(1), track = rows - 2;
    ASSERT_GE(track, 8);
    auto bar = [&] {
        Settle();
        platform::PresentScreen();
        std::vector<Decoration> bars = Shapes(Decoration::VScroll);
        EXPECT_EQ(bars.size(), 1u);
        return bars.empty() ? Decoration{} : bars[0];
    };
    // Twice the rows: half the track, at the top.
    for (int i = 0; i < 2 * rows; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    Decoration b = bar();
    EXPECT_EQ(b.thumb, 1);
    EXPECT_EQ(b.thumbCells, (track + 1) / 2);
    // Scrolled to the end, the thumb ends at the bottom arrow.
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(rows), 0);
    b = bar();
    EXPECT_EQ(b.thumb + b.thumbCells, rows - 1);
    SendMessage(list, LB_SETTOPINDEX, 0, 0);

    // Taken at its third cell and moved down by two cells: it moves two cells, no more.
    b = bar();
    const int x = b.left, top = b.top;
    headless::Do([&] { PointerAlong(InputKind::MouseDown, x, top, 3 * 256); }, "take the thumb");
    headless::Do([&] { PointerAlong(InputKind::MouseMove, x, top, 4 * 256); }, "drag a cell");
    headless::Do([&] { PointerAlong(InputKind::MouseMove, x, top, 5 * 256); }, "drag another");
    headless::Do([&] { PointerAlong(InputKind::MouseUp, x, top, 5 * 256); }, "let go");
    b = bar();
    EXPECT_EQ(b.thumb, 3);
    const int free = track - b.thumbCells;
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), (2 * rows + free / 2) / free);

    // Far more items than rows: the thumb keeps a cell of its own.
    for (int i = 0; i < 100 * rows; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    EXPECT_EQ(bar().thumbCells, 1);
    DestroyWindow(d);
}

// The desktop places and sizes the thumb finer than the cells, so that it can draw it in
// pixels, and a drag by part of a cell moves the list by the lines that part stands for.
TEST_F(DesktopLookTest, TheThumbIsPlacedAndDraggedInPartsOfACell) {
    UseScript(kTallList);
    UseDesktopLook();
    HWND d = CreateDialog(1, "TALL", 0, Recorder::CALLBACK_Proc);
    HWND list = GetDlgItem(d, 16);
    RECT client;
    GetClientRect(list, &client);
    const int rows = client.bottom / CellsY(1), track = (rows - 2) * 256;
    auto bar = [&] {
        Settle();
        platform::PresentScreen();
        std::vector<Decoration> bars = Shapes(Decoration::VScroll);
        EXPECT_EQ(bars.size(), 1u);
        return bars.empty() ? Decoration{} : bars[0];
    };
    // A little over three times the rows: a little under a third of the track, not a whole
    // number of cells.
    const int items = 3 * rows + 1;
    for (int i = 0; i < items; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    Decoration b = bar();
    EXPECT_NEAR(b.thumbSize, static_cast<double>(track) * rows / items, 1.0);
    EXPECT_NE(b.thumbSize % 256, 0);
    EXPECT_EQ(b.thumbStart, 256);
    const int span = items - rows, free = track - b.thumbSize;
    // Each line moves it by its share of the free track, not by whole cells.
    for (int top : {1, 2, rows, span}) {
        SCOPED_TRACE(top);
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        EXPECT_NEAR(bar().thumbStart, 256 + static_cast<double>(free) * top / span, 1.0);
    }
    SendMessage(list, LB_SETTOPINDEX, 0, 0);

    // Taken a quarter into its first cell and let go half a cell lower, in the same cell.
    b = bar();
    const int x = b.left, top = b.top;
    headless::Do([&] { PointerAlong(InputKind::MouseDown, x, top, 256 + 64); }, "take the thumb");
    headless::Do([&] { PointerAlong(InputKind::MouseMove, x, top, 256 + 192); }, "drag half a cell");
    headless::Do([&] { PointerAlong(InputKind::MouseUp, x, top, 256 + 192); }, "let go");
    Settle();
    const int expected = (128 * span + free / 2) / free;
    ASSERT_GT(expected, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), expected);
    EXPECT_NEAR(bar().thumbStart, 256 + 128, 1 + free / span);
    DestroyWindow(d);
}

TEST(ChooseScreen, FollowsKestrumUiThenTheDisplay) {
    struct Case {
        const char* ui;
        const char* display;
        const char* wayland;
        ScreenChoice expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, ScreenChoice::Terminal},
        {nullptr, "", "", ScreenChoice::Terminal},
        {nullptr, ":0", nullptr, ScreenChoice::Desktop},
        {nullptr, nullptr, "wayland-0", ScreenChoice::Desktop},
        {"", ":0", nullptr, ScreenChoice::Desktop},
        {"terminal", ":0", "wayland-0", ScreenChoice::Terminal},
        {"Desktop", nullptr, nullptr, ScreenChoice::Desktop},
        {"window", ":0", nullptr, ScreenChoice::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ui ? c.ui : "(unset)") + " / " + (c.display ? c.display : "(unset)") + " / " +
                     (c.wayland ? c.wayland : "(unset)"));
        EXPECT_EQ(ChooseScreen(c.ui, c.display, c.wayland), c.expected);
    }
}

}  // namespace
