// Person-like steps over the headless script (see headless_driver.h).
#include "platform/backends/headless_driver.h"

#include "platform/user/dialogs.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/user/menus.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace driver {

namespace {

// The list is a static inside the function, so it exists from its first use and outlives each
// step; it keeps growing until ClearProblems empties it.
std::vector<std::string>& ProblemList() {
    static std::vector<std::string> problems;
    return problems;
}

// Prints and records but does not stop the script: later steps still run, so a test learns of the
// failure only by looking at Problems().
void Problem(const std::string& what) {
    std::fprintf(stderr, "headless driver: %s\n", what.c_str());
    ProblemList().push_back(what);
}

// Goes straight into the layer's input queue instead of the script, so it belongs inside an action
// that runs when its step is delivered. x and y are in the screen's units, not cells.
void Queue(InputKind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    platform::QueueInput(e);
}

char CharOf(WPARAM vk) {
    switch (vk) {
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_SPACE: return ' ';
    default: return 0;
    }
}

std::string Describe(WPARAM vk) {
    switch (vk) {
    case VK_RETURN: return "Enter";
    case VK_TAB: return "Tab";
    case VK_ESCAPE: return "Escape";
    case VK_BACK: return "Backspace";
    case VK_SPACE: return "Space";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_HOME: return "Home";
    case VK_END: return "End";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_DELETE: return "Delete";
    case VK_F1: return "F1";
    case VK_F4: return "F4";
    default: return "key " + std::to_string(vk);
    }
}

// A click (or a double click) at screen cell (x, y), as the mouse sends it.
// A window's rectangle in screen cells: on a screen finer than cells, the cells its edges fall
// in (the same cells a terminal gives it, where its layout is in cells and dialog units).
RECT CellRect(const RECT& r) {
    const ScreenUnits u = CurrentBackend()->units();
    // Rounds toward minus infinity, so a window partly off the left or top edge keeps its true
    // cells: with cells 8 wide, -1 gives -((1 + 7) / 8) = -1, where plain division would give 0.
    auto down = [](int v, int n) { return static_cast<int16_t>(v >= 0 ? v / n : -((-v + n - 1) / n)); };
    // The right and bottom edges round down too, so a last cell that is only partly covered is
    // left out: 0 to 20 pixels in cells of 8 becomes cells 0 to 2, the right one exclusive.
    return RECT{down(r.left, u.cellWidth), down(r.top, u.cellHeight), down(r.right, u.cellWidth),
                down(r.bottom, u.cellHeight)};
}
// The point in the screen's units for screen cell (x, y): the cell's middle, moved inside the
// window rectangle `within` where the window begins or ends inside the cell.
POINT UnitsOfCell(int x, int y, const RECT& within) {
    const ScreenUnits u = CurrentBackend()->units();
    // Where a cell is one unit the cell is already the point, and it is returned without being
    // held inside `within`.
    if (u.cellWidth == 1 && u.cellHeight == 1) return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    int ux = x * u.cellWidth + u.cellWidth / 2, uy = y * u.cellHeight + u.cellHeight / 2;
    // With cells 8 wide, cell 3 has its middle at 28; a window that begins at 30 moves the point
    // to 30. The right edge is exclusive, hence the - 1. An empty rectangle skips the clamp, which
    // is how Drag asks for none and which keeps the bounds in the order std::clamp requires.
    if (within.right > within.left) ux = std::clamp<int>(ux, within.left, within.right - 1);
    if (within.bottom > within.top) uy = std::clamp<int>(uy, within.top, within.bottom - 1);
    return POINT{static_cast<int16_t>(ux), static_cast<int16_t>(uy)};
}
void QueueCell(InputKind kind, int x, int y, const RECT& within) {
    const POINT p = UnitsOfCell(x, y, within);
    Queue(kind, p.x, p.y);
}

// A double click is four events: down, up, double, up. The second press comes as MouseDouble in
// place of another MouseDown.
void QueueClick(int x, int y, bool doubleClick) {
    Queue(InputKind::MouseDown, x, y);
    Queue(InputKind::MouseUp, x, y);
    if (doubleClick) {
        Queue(InputKind::MouseDouble, x, y);
        Queue(InputKind::MouseUp, x, y);
    }
}

}  // namespace

// The caption must match exactly. Hidden windows and those being destroyed are passed over, so a
// closing dialog is not taken for a new one with the same caption; 0 when none matches.
HWND WindowCaptioned(const std::string& caption) {
    for (HWND h : platform::TopLevelWindows()) {
        platform::Window* w = platform::FindWindowRecord(h);
        if (w && (w->style & WS_VISIBLE) && !w->destroying && w->text == caption) return h;
    }
    return 0;
}

Target Window(const std::string& caption) {
    // The caption is captured by value because the lambda runs when the step is delivered, long
    // after the caller's string may be gone.
    return [caption] { return WindowCaptioned(caption); };
}

Target Control(const std::string& caption, int id) {
    return [caption, id] { return GetDlgItem(WindowCaptioned(caption), id); };
}

Target Focus() {
    return [] { return GetFocus(); };
}

void Type(const std::string& text) { headless::Type(text); }

void Press(WPARAM vk, Keys keys) {
    headless::Step step;
    step.event.kind = InputKind::Key;
    step.event.vk = vk;
    // Alt+Space keeps its blank; any other key with Ctrl or Alt carries no character. Shift alone
    // changes nothing here, so Shift+Tab still carries a tab.
    step.event.ch = keys.alt && vk == VK_SPACE ? ' ' : (keys.ctrl || keys.alt) ? 0 : CharOf(vk);
    step.event.shift = keys.shift;
    step.event.ctrl = keys.ctrl;
    step.event.alt = keys.alt;
    step.label = std::string(keys.ctrl ? "Ctrl+" : "") + (keys.alt ? "Alt+" : "") + (keys.shift ? "Shift+" : "") + Describe(vk);
    headless::AddStep(std::move(step));
}

void PressAlt(char letter) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    headless::Step step;
    step.event.kind = InputKind::Key;
    // The virtual key is the capital letter and the character the small one, so PressAlt('F') and
    // PressAlt('f') make the same step.
    step.event.vk = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(letter)));
    step.event.ch = lower;
    step.event.alt = true;
    step.label = std::string("Alt+") + lower;
    headless::AddStep(std::move(step));
}

void PressCtrl(char letter) {
    headless::Step step;
    step.event.kind = InputKind::Key;
    step.event.vk = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(letter)));
    // The control character is the low five bits of the capital: 'c' becomes 'C', 0x43, and gives
    // 3.
    step.event.ch = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)) & 0x1F);
    step.event.ctrl = true;
    step.label = std::string("Ctrl+") + letter;
    headless::AddStep(std::move(step));
}

void ClickCell(Target target, int dx, int dy, bool doubleClick) {
    headless::Do(
        [target, dx, dy, doubleClick] {
            HWND h = target();
            if (!h) {
                Problem("a click found no window to click");
                return;
            }
            // Two forms of the same rectangle: r, in cells, is what dx and dy count from; w, in
            // the screen's units, keeps the point inside the window.
            const RECT w = platform::WindowRectOnScreen(h), r = CellRect(w);
            const POINT p = UnitsOfCell(r.left + dx, r.top + dy, w);
            QueueClick(p.x, p.y, doubleClick);
        },
        doubleClick ? "double click" : "click");
}

void Click(Target target, bool doubleClick) {
    headless::Do(
        [target, doubleClick] {
            HWND h = target();
            if (!h) {
                Problem("a click found no window to click");
                return;
            }
            const RECT w = platform::WindowRectOnScreen(h), r = CellRect(w);
            // The right edge is exclusive, so cells 10 to 20 give 10 + 9 / 2 = 14.
            int x = r.left + (r.right - r.left - 1) / 2, y = r.top;
            // A target one or two rows high is clicked on its top row, a taller one on its middle
            // row: three rows give top + 1.
            if (r.bottom - r.top > 2) y = r.top + (r.bottom - r.top - 1) / 2;
            const POINT p = UnitsOfCell(x, y, w);
            QueueClick(p.x, p.y, doubleClick);
        },
        doubleClick ? "double click" : "click");
}

void ClickAt(int x, int y, bool doubleClick) { headless::Click(x, y, doubleClick); }

void Drag(Target target, int dx, int dy, const std::vector<std::pair<int, int>>& path) {
    // Each move is its own step, so the program sees them one after another.
    auto origin = std::make_shared<POINT>();
    // The press step fills `origin` and the later steps read it. It is shared because all of them
    // run after Drag has returned.
    headless::Do(
        [target, dx, dy, origin] {
            HWND h = target();
            if (!h) {
                Problem("a drag found no window");
                return;
            }
            const RECT w = platform::WindowRectOnScreen(h), r = CellRect(w);
            // Kept in cells, since the path is given in cells; QueueCell turns each sum into
            // units.
            origin->x = static_cast<int16_t>(r.left);
            origin->y = static_cast<int16_t>(r.top);
            QueueCell(InputKind::MouseDown, r.left + dx, r.top + dy, w);
        },
        "press to drag");
    // An empty path adds no step here, so the button is pressed and not released.
    for (size_t i = 0; i < path.size(); ++i) {
        const int x = path[i].first, y = path[i].second;
        bool last = i + 1 == path.size();
        headless::Do(
            [origin, x, y, last] {
                // Path points count from the window's top left cell as it was at the press, not
                // from the pressed cell, so a window that follows the pointer does not shift them.
                // The empty rectangle lets the pointer leave the window.
                QueueCell(InputKind::MouseMove, origin->x + x, origin->y + y, RECT{});
                // The release follows the last move within the same step and at the same point.
                if (last) QueueCell(InputKind::MouseUp, origin->x + x, origin->y + y, RECT{});
            },
            last ? "release" : "drag");
    }
}

void TypeInto(Target target, const std::string& text) {
    // The click comes first to bring the focus to the field; Home and then Shift+End select its
    // line, so the typed text replaces what was there.
    Click(target);
    Press(VK_HOME);
    Press(VK_END, Keys{true, false, false});
    Type(text);
}

void ChooseSystemMenu(Target window, UINT command) {
    headless::Do(
        [window] {
            HWND h = window();
            if (!h) Problem("no window to open the system menu of");
            else if (h != GetActiveWindow()) SetActiveWindow(h);
        },
        "go to the window");
    Press(VK_SPACE, Keys{false, false, true});
    // A step of its own after Alt+Space, so the letter is read from the item's text at the time
    // the menu is used.
    headless::Do(
        [window, command] {
            HWND h = window();
            char text[64] = {};
            GetMenuString(GetSystemMenu(h, FALSE), command, text, sizeof text, MF_BYCOMMAND);
            char letter = platform::MnemonicOf(text);
            if (!letter) {
                Problem("the system menu has no item " + std::to_string(command) + " with a letter");
                // Without a letter Escape is sent instead: toupper leaves 27 as it is, which is
                // both VK_ESCAPE and its character, so the script does not go on typing into the
                // menu.
                letter = 27;
            }
            InputEvent e;
            e.kind = InputKind::Key;
            e.vk = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(letter)));
            e.ch = letter;
            platform::QueueInput(e);
        },
        "choose from the system menu");
}

void AnswerBox(int buttonId) { headless::Answer(buttonId); }
void Wait(DWORD ms) { headless::Wait(ms); }
void Check(std::function<void()> check, const std::string& label) { headless::Do(std::move(check), label); }
void WaitUntil(std::function<bool()> condition, const std::string& label) {
    headless::WaitUntil(std::move(condition), label);
}

std::string TextOf(HWND hwnd) {
    char text[1024] = {};
    // The buffer starts zeroed, so a window that writes nothing gives an empty string; text beyond
    // 1023 characters does not fit.
    SendMessage(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Any state but zero counts, so the indeterminate state of a three-state button is also true.
bool IsChecked(HWND button) { return SendMessage(button, BM_GETCHECK, 0, 0) != 0; }

void PaintPending() {
    // The loop runs over its own copy of the list, so a paint that opens or closes a window cannot
    // disturb it.
    std::vector<HWND> tops = platform::TopLevelWindows();
    for (HWND h : tops) UpdateWindow(h);
}

std::string Screen() {
    PaintPending();
    return headless::ScreenText();
}
std::vector<std::string> ScreenRows() {
    PaintPending();
    return headless::ScreenRows();
}
bool ScreenShows(const std::string& text) {
    // Rows are searched one by one, so text that wraps onto a second row is not found.
    for (const std::string& row : ScreenRows())
        if (row.find(text) != std::string::npos) return true;
    return false;
}

std::vector<std::string> CellsOf(HWND hwnd) {
    std::vector<std::string> rows = ScreenRows();
    std::vector<std::string> out;
    RECT r = CellRect(platform::WindowRectOnScreen(hwnd));
    for (int y = r.top; y < r.bottom; ++y) {
        // A window row off the screen reads as blank, so the result has one entry for each row of
        // the window wherever it stands.
        std::string row = y >= 0 && y < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(y)] : "";
        std::string part;
        // Screen rows come without their trailing blanks, so a cell past the end of a row is a
        // blank one.
        for (int x = r.left; x < r.right; ++x) part += x >= 0 && x < static_cast<int>(row.size()) ? row[static_cast<size_t>(x)] : ' ';
        // For a row of blanks find_last_not_of answers npos, and npos + 1 is 0, so the whole row
        // is erased.
        part.erase(part.find_last_not_of(' ') + 1);
        out.push_back(part);
    }
    return out;
}

std::string LastBoxText() { return headless::Boxes().empty() ? "" : headless::Boxes().back().text; }
std::string LastBoxCaption() { return headless::Boxes().empty() ? "" : headless::Boxes().back().caption; }

bool LastBoxShows(UINT textId, UINT captionId) {
    if (headless::Boxes().empty()) return false;
    char text[256] = {}, caption[256] = {};
    // A string that cannot be loaded makes the answer false, so a missing table entry cannot match
    // an empty box text.
    if (!LoadString(appInstance, textId, text, sizeof text)) return false;
    if (captionId && !LoadString(appInstance, captionId, caption, sizeof caption)) return false;
    const headless::BoxRecord& box = headless::Boxes().back();
    return box.text == text && (!captionId || box.caption == caption);
}

const std::vector<std::string>& Problems() { return ProblemList(); }
void ClearProblems() { ProblemList().clear(); }

bool RunModeless(HWND dialog, std::function<bool()> until) {
    // Added behind the steps already in the script, so the test must queue its own before calling;
    // the WM_QUIT it posts ends the loop below.
    headless::Do([] { PostQuitMessage(0); }, "end of the script");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // The dialog may be destroyed by a message handled here while steps remain; from then on
        // messages are dispatched the ordinary way.
        if (!IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Asked after each message, not before the first. Returning here leaves any undelivered
        // steps in the script.
        if (until && until()) return true;
    }
    // Asked once more after WM_QUIT, since the last step may have made it true; with no condition
    // the answer is false.
    return until ? until() : false;
}

}  // namespace driver
