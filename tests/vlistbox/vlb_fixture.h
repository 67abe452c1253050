// The virtual list box tests' harness: the headless layer, a dialog of the test's own with
// list boxes of several styles, and a data source of the test's own that serves numbered lines
// and logs every request it is sent.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless.h"
#include "platform/backends/headless_driver.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"
#include "platform/windows.h"
#include "vlistbox/virtual_list_box.h"

namespace vlb_test {

constexpr int PlainId = 221;     // vertical scroll bar only
constexpr int WideId = 222;      // and a horizontal scroll bar
constexpr int MultipleId = 223;  // LBS_MULTIPLESEL

inline const char* Script = R"(
LINES DIALOG 0, 0, 280, 180
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Lines"
BEGIN
    LISTBOX 221, 0, 0, 80, 80, WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP
    LISTBOX 222, 100, 0, 80, 80, WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | WS_TABSTOP
    LISTBOX 223, 200, 0, 60, 80, WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY | WS_TABSTOP
    PUSHBUTTON "OK", 1, 0, 150, 40, 14
END
)";

// A source of `count` lines "line N" (or what `text` makes of N). It lays `items` numbered items
// out `perLine(columns)` to a line when perLine is set, reading the list's columns from the
// control's state on every VLBCB_INIT, as the results list does.
struct TestSource {
    LONG count = 100;
    LONG initAnswer = 1;
    LONG stopAfter = -1;  // GETNEXT answers 0 beyond this line (a source that runs dry early)
    std::function<std::string(LONG)> text;
    std::function<int(int columns)> perLine;
    LONG items = 0;
    int itemsPerLine = 1;
    HWND list = 0;
    LONG hpos = 0;
    LONG width = 40;
    std::vector<std::string> log;

    std::string Line(LONG n) const {
        if (text) return text(n);
        char s[32];
        std::snprintf(s, sizeof s, "line %ld", static_cast<long>(n));
        return s;
    }
    void Layout() {
        if (!perLine) return;
        HGLOBAL block = GetProp(list, VirtualListBoxProperty);
        auto* state = static_cast<VirtualListBoxState*>(GlobalLock(block));
        itemsPerLine = state ? perLine(state->columns) : 1;
        if (block) GlobalUnlock(block);
        count = (items + itemsPerLine - 1) / itemsPerLine;
    }
    LONG Serve(WORD request, LONG* line, LPSTR buffer);
};

inline TestSource* source = nullptr;

inline LONG TestCallBack(WORD, WORD request, LONG* line, LPSTR buffer) {
    return source ? source->Serve(request, line, buffer) : 0;
}

inline const char* RequestName(WORD request) {
    switch (request) {
    case VLBCB_INIT: return "INIT";
    case VLBCB_TERM: return "TERM";
    case VLBCB_ACTIVATE: return "ACTIVATE";
    case VLBCB_DEACTIVATE: return "DEACTIVATE";
    case VLBCB_GETCOUNT: return "GETCOUNT";
    case VLBCB_GETWIDTH: return "GETWIDTH";
    case VLBCB_GETTEXT: return "GETTEXT";
    case VLBCB_GETLINE: return "GETLINE";
    case VLBCB_GETTOPLINE: return "GETTOPLINE";
    case VLBCB_GETNEXT: return "GETNEXT";
    case VLBCB_GETPREV: return "GETPREV";
    case VLBCB_HSETPOS: return "HSETPOS";
    case VLBCB_HLINELEFT: return "HLINELEFT";
    case VLBCB_HLINERIGHT: return "HLINERIGHT";
    case VLBCB_HPAGELEFT: return "HPAGELEFT";
    case VLBCB_HPAGERIGHT: return "HPAGERIGHT";
    case VLBCB_GETITEMSPERLINE: return "GETITEMSPERLINE";
    default: return "?";
    }
}

inline LONG TestSource::Serve(WORD request, LONG* line, LPSTR buffer) {
    std::string entry = RequestName(request);
    if (line) entry += " " + std::to_string(*line);
    log.push_back(entry);
    auto put = [&](LONG n, bool fromHpos) {
        std::string t = Line(n);
        t = fromHpos && hpos < static_cast<LONG>(t.size()) ? t.substr(static_cast<size_t>(hpos))
            : fromHpos                                     ? std::string()
                                                           : t;
        std::snprintf(buffer, VLBLineBufferSize, "%s", t.c_str());
    };
    switch (request) {
    case VLBCB_INIT: Layout(); return initAnswer;
    case VLBCB_GETCOUNT: return count;
    case VLBCB_GETWIDTH: return width;
    case VLBCB_GETITEMSPERLINE: return itemsPerLine;
    case VLBCB_GETTEXT:
    case VLBCB_GETLINE:
    case VLBCB_GETTOPLINE:
        if (count <= 0) return 0;
        *line = std::max<LONG>(0, std::min(*line, count - 1));
        put(*line, request != VLBCB_GETTEXT);
        return 1;
    case VLBCB_GETNEXT:
        if (*line >= count - 1 || (stopAfter >= 0 && *line >= stopAfter)) return 0;
        put(++*line, true);
        return 1;
    case VLBCB_GETPREV:
        if (*line <= 0) return 0;
        put(--*line, true);
        return 1;
    case VLBCB_HLINERIGHT: return hpos = std::min<LONG>(hpos + 1, width);
    case VLBCB_HLINELEFT: return hpos = std::max<LONG>(hpos - 1, 0);
    case VLBCB_HPAGERIGHT: return hpos = std::min<LONG>(hpos + 10, width);
    case VLBCB_HPAGELEFT: return hpos = std::max<LONG>(hpos - 10, 0);
    case VLBCB_HSETPOS: return hpos = *line;
    default: return 1;
    }
}

// Notifications the dialog was sent by its list boxes: "id:code".
inline std::vector<std::string> notes;
inline HBRUSH ctlColorBrush = 0;
inline int ctlColorAsked = 0;

inline BOOL LinesProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam != IDOK) {
        notes.push_back(std::to_string(wParam) + ":" + std::to_string(static_cast<int16_t>(HIWORD(lParam))));
        return TRUE;
    }
    if (message == WM_CTLCOLOR && HIWORD(lParam) == CTLCOLOR_LISTBOX) {
        ++ctlColorAsked;
        return static_cast<BOOL>(ctlColorBrush);
    }
    return FALSE;
}

// The size of a list whose client area is `columns` x `rows` cells, with its scroll bars.
inline SIZE ListSizeFor(HWND list, int columns, int rows) {
    DWORD style = static_cast<DWORD>(GetWindowLong(list, GWL_STYLE));
    return SIZE{static_cast<int16_t>(platform::CellsX(columns) + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0)),
                static_cast<int16_t>(platform::CellsY(rows) + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0))};
}

class VirtualListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformInit(Backend::Headless));
        appInstance = 1;
        boxFailures.clear();
        headless::SetFailureHandler([this](const std::string& what) { boxFailures.push_back(what); });
        driver::ClearProblems();
        ResourceScriptError error;
        ASSERT_TRUE(RegisterResourceScriptText(1, Script, &error)) << error.Describe("lines.rc");
        notes.clear();
        ctlColorBrush = 0;
        ctlColorAsked = 0;
        src = TestSource{};
        source = &src;
        dialog = CreateDialog(1, "LINES", 0, LinesProc);
        ASSERT_NE(dialog, 0);
        baseBlocks = GlobalLiveBlocks();
    }
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        EXPECT_EQ(GlobalLiveBlocks(), baseBlocks) << "global memory left behind";
        EXPECT_TRUE(driver::Problems().empty());
        EXPECT_TRUE(boxFailures.empty()) << (boxFailures.empty() ? "" : boxFailures.front());
        source = nullptr;
        headless::SetFailureHandler(nullptr);
        UnregisterResources(1);
        PlatformShutdown();
    }

    // Sizes list `id` to `columns` x `rows` cells of client area and makes it virtual.
    HWND Make(int id, int columns, int rows) {
        HWND list = GetDlgItem(dialog, id);
        const SIZE size = ListSizeFor(list, columns, rows);
        const int w = size.cx, h = size.cy;
        RECT r;
        GetWindowRect(list, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        MoveWindow(list, p.x, p.y, w, h, TRUE);
        src.list = list;
        notes.clear();
        created = CreateVirtualListBox(1, dialog, id, TestCallBack);
        return list;
    }
    // The state of a list, read through its property as other parts of the program do.
    static VirtualListBoxState State(HWND list) {
        HGLOBAL block = GetProp(list, VirtualListBoxProperty);
        auto* s = static_cast<VirtualListBoxState*>(GlobalLock(block));
        VirtualListBoxState copy = *s;
        GlobalUnlock(block);
        return copy;
    }
    static std::vector<LONG> RowLines(HWND list) {
        VirtualListBoxState s = State(list);
        auto* lines = static_cast<int32_t*>(GlobalLock(s.rowLines));
        std::vector<LONG> out(lines, lines + s.rows);
        GlobalUnlock(s.rowLines);
        return out;
    }
    // The client rows of a list as the screen shows them, a cell a character: what stands at the
    // top left of each cell from the client's corner.
    static std::vector<std::string> Shown(HWND list) {
        driver::ScreenRows();
        RECT c = platform::ClientRectOnScreen(list);
        std::vector<std::string> rows;
        for (int y = c.top; y + platform::CellsY(1) <= c.bottom; y += platform::CellsY(1)) {
            std::string row;
            for (int x = c.left; x + platform::CellsX(1) <= c.right; x += platform::CellsX(1)) row += platform::TheScreen().at(x, y).ch;
            rows.push_back(row);
        }
        return rows;
    }
    // Rows whose first cell is shown inverted: the window's colours swapped, in the list's font of
    // fixed pitch.
    static std::vector<int> Inverted(HWND list) {
        driver::ScreenRows();
        RECT c = platform::ClientRectOnScreen(list);
        CellAttr inverted = platform::AttrFor(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)) | AttrFixed;
        std::vector<int> rows;
        for (int y = c.top; y + platform::CellsY(1) <= c.bottom; y += platform::CellsY(1))
            if (platform::TheScreen().at(c.left, y).attr == inverted) rows.push_back((y - c.top) / platform::CellsY(1));
        return rows;
    }
    // The requests logged since the last call.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(src.log);
        return out;
    }
    static std::string Pad(const std::string& s, int width) {
        std::string out = s.substr(0, static_cast<size_t>(width));
        out.resize(static_cast<size_t>(width), ' ');
        return out;
    }
    // Runs the dialog until the script of steps is done, the list having the focus.
    void Run(HWND list) {
        SetFocus(list);
        driver::RunModeless(dialog);
    }

    TestSource src;
    HWND dialog = 0;
    WORD created = 0;
    size_t baseBlocks = 0;
    std::vector<std::string> boxFailures;
};

}  // namespace vlb_test
