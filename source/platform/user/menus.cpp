// Menus, and the standard handling of a window's frame: the hit test of its
// parts, clicks on the system-menu box, the minimise and maximise boxes and
// the frame scroll bars, dragging the caption and the sizing corner, and the
// keyboard Move and Size commands.
#include "platform/user/menus.h"

#include "platform/user/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace platform {

namespace {

// The text keeps its "&" mnemonic marks, which are stripped when an item is measured or drawn;
// GetMenuString hands them back as they were stored.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
};
struct Menu {
    std::vector<MenuItem> items;
    // When set, DestroyMenu also drops the window's entry in SystemMenus, and GetMenuState works
    // out the greying afresh before it answers.
    HWND systemOf = 0;  // the window whose system menu this is
};

// A std::map keeps its elements in place while others come and go, so a Menu pointer from FindMenu
// holds until that very menu is erased.
std::map<HMENU, Menu>& Menus() {
    static std::map<HMENU, Menu> menus;
    return menus;
}
// From a window to its system menu's handle, filled by GetSystemMenu at the first request. Each
// handle here also has an entry in Menus, so both maps must change together.
std::map<HWND, HMENU>& SystemMenus() {
    static std::map<HWND, HMENU> menus;
    return menus;
}

// An unknown or destroyed handle gives null, and every exported function that takes a menu handle
// turns that into its own failure value.
Menu* FindMenu(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : &it->second;
}

// Where on the screen a mouse message happened.
POINT ScreenPointOf(const MSG& msg) {
    // Input messages carry their screen point; others are converted from the window's coordinates.
    if (msg.pt.x || msg.pt.y) return msg.pt;
    // The casts through int16_t keep the sign: a coordinate word of 0xFFFF is -1, a point left of
    // or above the window's origin, not 65535.
    POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    // Non-client messages hold screen coordinates in lParam already, so converting them as well
    // would shift the point by the window's position.
    bool nonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCLBUTTONDBLCLK + 6;
    if (!nonClient && msg.hwnd) ClientToScreen(msg.hwnd, &p);
    return p;
}

// Finds an item by position or by id and answers -1 when there is none. The search by id passes
// over separators, so an item with id 0 is not mistaken for a separator with the same id; among
// duplicates the first one wins.
int IndexOf(const Menu& m, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return item < m.items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < m.items.size(); ++i)
        if (!(m.items[i].flags & MF_SEPARATOR) && m.items[i].id == item) return static_cast<int>(i);
    return -1;
}

// The handle comes from the shared handle table, so whoever erases the menu from Menus must also
// give it back with FreeHandle, as DestroyMenu and ForgetMenus do.
HMENU NewMenu() {
    HMENU h = NewHandle(HandleKind::Menu);
    Menus()[h] = Menu{};
    return h;
}

// Replaces the whole list, so items a program appended are lost; GetSystemMenu relies on that to
// revert a menu. The ids are the WM_SYSCOMMAND codes that OpenSystemMenu later sends.
void FillSystemMenu(Menu& m) {
    m.items = {
        {MF_STRING, SC_RESTORE, "&Restore"},  {MF_STRING, SC_MOVE, "&Move"},
        {MF_STRING, SC_SIZE, "&Size"},        {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
        {MF_STRING, SC_MAXIMIZE, "Ma&ximize"}, {MF_SEPARATOR, 0, ""},
        {MF_STRING, SC_CLOSE, "&Close  Alt+F4"},
    };
}

// Greys what does not apply to the window now.
void UpdateSystemMenu(HWND hwnd, Menu& m) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
    // For a maximised window with a sizing frame and both boxes, Restore and Minimize stay usable
    // while Move, Size and Maximize turn grey.
    for (MenuItem& it : m.items) {
        bool grey = false;
        switch (it.id) {
        case SC_RESTORE: grey = !iconic && !zoomed; break;
        case SC_MOVE: grey = iconic || zoomed; break;
        case SC_SIZE: grey = iconic || zoomed || !(style & WS_THICKFRAME); break;
        case SC_MINIMIZE: grey = iconic || !(style & WS_MINIMIZEBOX); break;
        case SC_MAXIMIZE: grey = zoomed || !(style & WS_MAXIMIZEBOX); break;
        // Close, the separator and the program's own items keep whatever flags they have.
        default: continue;
        }
        // Both bits are cleared before the new state goes in, so for these five commands the
        // window's state overrides an earlier EnableMenuItem.
        it.flags = (it.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (grey ? MF_GRAYED : 0);
    }
}

// ---- The menu window and its loop ----
HWND openMenuWindow = 0;

// What the menu window shows, shared by MenuRun, which changes it, and the window procedure, which
// paints from it. The menu is borrowed and must outlive the window; `selected` is -1 when nothing
// can be selected.
struct MenuView {
    Menu* menu = nullptr;
    int selected = 0;
};

// The one rule for what may be highlighted or chosen, used alike by the arrow keys, Enter, the
// mnemonics and the mouse.
bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// Does no more than paint. Keys and clicks are handled by MenuRun in its own loop and are not
// dispatched to this procedure.
LRESULT MenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        MenuView* v = ControlData<MenuView>(hwnd);
        RECT r;
        GetClientRect(hwnd, &r);
        FillClient(hwnd, r, FaceAttr());
        // The view is attached after the window has been created, so a paint that came before that
        // would find none.
        if (v && v->menu) {
            // An item a row of cells: its check mark's cell, then its text in the font.
            for (size_t i = 0; i < v->menu->items.size(); ++i) {
                const MenuItem& it = v->menu->items[i];
                // Item i sits on row i of the client area; MenuRun::click turns a row back into an
                // item on the same footing.
                const int row = static_cast<int>(i), y = CellsY(row);
                if (it.flags & MF_SEPARATOR) {
                    for (int x = 0; x < r.right; x += CellsX(1))
                        PutClientCell(hwnd, x, y, GlyphHorizontal, FaceAttr());
                    continue;
                }
                CellAttr a = (it.flags & (MF_GRAYED | MF_DISABLED)) ? DisabledAttr() : FaceAttr();
                // The highlight may replace the grey colour without hiding anything, because a
                // greyed item is not selectable and so is not the selected row.
                if (row == v->selected) a = HighlightAttr();
                RECT line{0, static_cast<int16_t>(y), r.right, static_cast<int16_t>(y + CellsY(1))};
                FillClient(hwnd, line, a);
                int ul;
                std::string text = StripMnemonic(it.text, &ul);
                if (it.flags & MF_CHECKED) PutClientText(hwnd, 0, y, "x", a);
                PutClientText(hwnd, CellsX(1), y, text, a, ul);
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Answering 1 says the erasing is done: WM_PAINT fills the whole client area itself.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs before each menu window is made, but registers the class just once. The record is then
// marked as a system class.
void RegisterMenuClass() {
    if (FindClass("MENUPOPUP")) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = MenuWndProc;
    wc.lpszClassName = "MENUPOPUP";
    RegisterClass(&wc);
    if (WindowClass* c = FindClass("MENUPOPUP")) c->system = true;
}

// The popup window of a menu, on the screen at (x, y) or as near as it fits, with the first
// selectable item selected; `view` is what it shows. 0 when the window cannot be made.
HWND OpenMenuWindow(Menu& menu, int x, int y, HWND owner, std::shared_ptr<MenuView>& view) {
    RegisterMenuClass();
    // Wide enough for every item's text with its mark's cell and two more, a row of cells an
    // item, and the border round it.
    int width = CellsX(4);
    // An item's width is its text without the "&" marks plus three cells; the widest item decides,
    // and four cells is the least.
    for (const MenuItem& it : menu.items)
        width = std::max(width, TextWidth(StripMnemonic(it.text, nullptr)) + CellsX(3));
    int height = CellsY(static_cast<int>(menu.items.size()));
    Screen& screen = TheScreen();
    // The border takes a cell on each side. The seven items of a fresh system menu thus need nine
    // rows of cells.
    int w = width + CellsX(2), h = height + CellsY(2);
    // The upper limit is applied first and zero last, so a menu larger than the screen starts at
    // its left or top edge and is cut at the far end. With a screen 80 wide and a menu 20 wide, x
    // = 70 becomes 60.
    x = std::max(0, std::min(x, screen.width() - w));
    y = std::max(0, std::min(y, screen.height() - h));
    HWND win = CreateWindowEx(WS_EX_TOPMOST, "MENUPOPUP", "", WS_POPUP | WS_BORDER, x, y, w, h, owner, 0, 0, nullptr);
    if (!win) return 0;
    view = std::make_shared<MenuView>();
    view->menu = &menu;
    // Stays -1 if every item is greyed or a separator; Enter then does nothing.
    view->selected = -1;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (Selectable(menu.items[i])) {
            view->selected = static_cast<int>(i);
            break;
        }
    // Must come before ShowWindow, so that the first paint finds the items.
    if (Window* rec = FindWindowRecord(win)) rec->moduleData = view;
    // Shown and raised without being activated, so opening a menu does not take the activation
    // from its owner.
    ShowWindow(win, SW_SHOWNA);
    SetWindowPos(win, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return win;
}

// One run of a menu's own message loop: what is selected, what was chosen, and whether the
// menu is done.
struct MenuRun {
    Menu& menu;
    HWND win;
    std::shared_ptr<MenuView> view;
    UINT chosen = 0;
    bool done = false;
    // A double click that closed the menu, kept so that RunMenu can dispatch it once the menu
    // window is gone.
    MSG afterMenu{};
    bool haveAfterMenu = false;

    void choose(UINT id) {
        chosen = id;
        done = true;
    }

    // Moves the selection to the next selectable item up (dir -1) or down (+1), round the end.
    void step(int dir) {
        // With no items the loop below does not run at all, so the remainder by n is not reached
        // with n = 0.
        int n = static_cast<int>(menu.items.size());
        for (int k = 1; k <= n; ++k) {
            // With nothing selected the base is -1 going down and 0 going up, so the first tries
            // are item 0 and item n - 1. Adding n * 2 keeps the sum from going negative. With
            // seven items and item 6 selected, a step down gives (6 + 1 + 14) % 7 = 0. At k = n
            // the search is back at its start, so a lone selectable item stays selected.
            int i = ((view->selected < 0 ? (dir > 0 ? -1 : 0) : view->selected) + dir * k + n * 2) % n;
            if (Selectable(menu.items[static_cast<size_t>(i)])) {
                view->selected = i;
                break;
            }
        }
        InvalidateRect(win, nullptr, TRUE);
    }

    void key(MSG& msg) {
        switch (msg.wParam) {
        case VK_UP: step(-1); break;
        case VK_DOWN: step(1); break;
        case VK_ESCAPE: done = true; break;
        case VK_MENU: done = true; break;
        case VK_RETURN:
            if (view->selected >= 0 && Selectable(menu.items[static_cast<size_t>(view->selected)]))
                choose(menu.items[static_cast<size_t>(view->selected)].id);
            break;
        // TranslateMessage puts the key's character at the front of the queue, and it comes back
        // to handle() as WM_CHAR or WM_SYSCHAR. Without this the underlined letters would not
        // work.
        default: TranslateMessage(&msg); break;
        }
    }

    // A typed character chooses the first selectable item with it as its mnemonic.
    void character(const MSG& msg) {
        // std::tolower is defined for unsigned char values, so the cast comes first. Lower-casing
        // makes X and x the same choice.
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(msg.wParam)));
        for (const MenuItem& it : menu.items)
            if (Selectable(it) && MnemonicOf(it.text) == ch) {
                choose(it.id);
                break;
            }
    }

    void click(const MSG& msg) {
        POINT pt = ScreenPointOf(msg);
        RECT cr = ClientRectOnScreen(win), wr = WindowRectOnScreen(win);
        if (!PtInRect(&wr, pt)) {
            // A button release outside is ignored, because the press on the caption's box that
            // opened the menu is followed by its release there, which would close the menu at
            // once.
            if (msg.message != WM_LBUTTONUP) done = true;  // a click elsewhere closes the menu
            return;
        }
        int row = CellOfY(pt.y - cr.top);
        // The test against cr.top keeps the top border from counting as row 0. Only the height is
        // looked at, so the side borders belong to the row beside them.
        if (pt.y >= cr.top && row >= 0 && row < static_cast<int>(menu.items.size()) && Selectable(menu.items[static_cast<size_t>(row)])) {
            view->selected = row;
            InvalidateRect(win, nullptr, TRUE);
            // Both press and release choose, so an item can be clicked or reached by dragging from
            // elsewhere. A WM_NCLBUTTONDOWN on the menu's own border just moves the highlight.
            if (msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDOWN) choose(menu.items[static_cast<size_t>(row)].id);
        }
    }

    void handle(MSG& msg) {
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: key(msg); break;
        case WM_CHAR:
        case WM_SYSCHAR: character(msg); break;
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_LBUTTONUP: click(msg); break;
        case WM_NCLBUTTONDBLCLK:
            // The second click of a double click on a caption or an icon (whose first click
            // opened this menu): the menu closes and the double click does its work.
            afterMenu = msg;
            haveAfterMenu = true;
            done = true;
            break;
        // These are swallowed, so that windows behind the menu do not react to the mouse or to key
        // releases while it is open.
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
            break;
        // Painting, timers and posted messages still go to their windows, so the rest of the
        // program keeps running behind the menu. Their handlers may even destroy the menu's
        // window, which RunMenu checks for.
        default:
            DispatchMessage(&msg);
            break;
        }
    }
};

// Runs the menu; answers the chosen id, or 0.
UINT RunMenu(Menu& menu, int x, int y, HWND owner) {
    std::shared_ptr<MenuView> view;
    HWND win = OpenMenuWindow(menu, x, y, owner, view);
    if (!win) return 0;
    HWND previousOpen = openMenuWindow;
    openMenuWindow = win;
    MenuRun run{menu, win, view};
    while (!run.done && IsWindow(win)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // GetMessage has used up the WM_QUIT by now. It is posted again with the same exit
            // code so that the loop outside this one also ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A message-filter hook sees each message first; when it answers nonzero the message is
        // taken as handled and the menu ignores it.
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        run.handle(msg);
    }
    openMenuWindow = previousOpen;
    // The window goes before the owner is activated and before the kept double click is
    // dispatched, so that click does its work with this menu closed.
    if (IsWindow(win)) DestroyWindow(win);
    if (owner && IsWindow(owner) && !IsIconic(owner)) SetActiveWindow(owner);
    if (run.haveAfterMenu) DispatchMessage(&run.afterMenu);
    // Zero stands for nothing chosen, so an item whose id is 0 cannot be told apart from a
    // cancelled menu.
    return run.chosen;
}

// Climbs while the window is a child, so the walk ends at a popup or main window and does not go
// on to that window's owner.
HWND TopAncestor(HWND hwnd) {
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

void OpenSystemMenu(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // A window without a system menu box has no menu to open, but an icon opens one whatever its
    // style.
    if (!(style & WS_SYSMENU) && !IsIconic(hwnd)) return;
    HMENU h = GetSystemMenu(hwnd, FALSE);
    Menu* m = FindMenu(h);
    if (!m) return;
    UpdateSystemMenu(hwnd, *m);
    // For an icon the menu's height is taken off the top: seven items and two border rows put the
    // menu nine rows higher. OpenMenuWindow then moves it back on to the screen if need be.
    RECT wr = WindowRectOnScreen(hwnd);
    // Above an icon, else below the caption.
    int y = IsIconic(hwnd) ? wr.top - CellsY(static_cast<int>(m->items.size()) + 2) : wr.top + CellsY(1);
    // The loop works on a copy, because messages dispatched meanwhile may change or destroy the
    // real menu while MenuRun and MenuView still refer to its items.
    Menu copy = *m;
    UINT id = RunMenu(copy, wr.left, y, hwnd);
    // Sent after the menu has closed, through the window's own procedure, so a program can act on
    // its own ids. The window may have been destroyed during the loop, hence the test.
    if (id && IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
}

// Moves (or, with `size`, resizes from the bottom-right corner) a window with
// the keyboard or the mouse, until Enter or the button's release; Escape puts it back.
void MoveOrSize(HWND hwnd, bool size, bool mouse, POINT start) {
    RECT original;
    GetWindowRect(hwnd, &original);
    RECT r = original;
    const int minW = GetSystemMetrics(SM_CXMIN), minH = GetSystemMetrics(SM_CYMIN);
    auto apply = [&]() {
        MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    // With the capture, moves and the release come to this window even when the pointer leaves it,
    // and QueueInput reports them as client messages.
    if (mouse) SetCapture(hwnd);
    POINT last = start;
    bool done = false;
    while (!done && IsWindow(hwnd)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Hooks get a different code for sizing and for moving, so that they can tell the two
        // loops apart.
        if (CallMsgFilter(&msg, size ? MSGF_SIZE : MSGF_MOVE)) continue;
        int dx = 0, dy = 0;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
            // A key moves by a cell.
            case VK_LEFT: dx = -CellsX(1); break;
            case VK_RIGHT: dx = CellsX(1); break;
            case VK_UP: dy = -CellsY(1); break;
            case VK_DOWN: dy = CellsY(1); break;
            case VK_RETURN: done = true; break;
            // The original rectangle goes back at once. dx and dy are still 0, so the step after
            // the switch does not move the window again.
            case VK_ESCAPE:
                r = original;
                apply();
                done = true;
                break;
            default: break;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // In keyboard mode mouse messages are swallowed, so the pointer neither moves the
            // window nor ends the loop.
            if (mouse) {
                POINT now = ScreenPointOf(msg);
                dx = now.x - last.x;
                dy = now.y - last.y;
                last = now;
                // The release still applies its last bit of movement below before the loop ends.
                if (msg.message == WM_LBUTTONUP) done = true;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        // Dispatching the rest, WM_PAINT above all, lets the windows redraw while the drag goes
        // on.
        default:
            DispatchMessage(&msg);
            break;
        }
        if (dx || dy) {
            if (size) {
                // The top-left corner stays put and the size stops at the minimum: with r.left =
                // 10 and minW = 20, the right edge does not go below 30.
                r.right = static_cast<int16_t>(std::max<int>(r.left + minW, r.right + dx));
                r.bottom = static_cast<int16_t>(std::max<int>(r.top + minH, r.bottom + dy));
            } else {
                Screen& screen = TheScreen();
                // The size is kept and the position limited. Counting in cells, a window 30 wide
                // on a screen 80 wide may have its left edge from -26 to 76, so four cells of its
                // width remain visible.
                int w = r.right - r.left, h = r.bottom - r.top;
                // The caption's left end always stays on the screen, so the window can be reached again.
                int left = std::clamp(r.left + dx, -(w - CellsX(4)), screen.width() - CellsX(4));
                // The top row, where the caption is, stays between the first and the last row of
                // the screen.
                int top = std::clamp(r.top + dy, 0, screen.height() - CellsY(1));
                r = RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w),
                         static_cast<int16_t>(top + h)};
            }
            apply();
        }
    }
    // The capture is given back only if this window still has it; a handler run in the loop may
    // have passed it on.
    if (mouse && GetCapture() == hwnd) ReleaseCapture();
}

// The parts of a frame scroll bar: tracking the thumb until the button is released.
void TrackFrameScrollBar(HWND hwnd, int bar, POINT screenPoint) {
    RECT cr = ClientRectOnScreen(hwnd);
    bool vertical = bar == SB_VERT;
    // The bar lies along the client area's edge, so the client's height or width is the bar's
    // length.
    int length = ScrollBarCells(vertical ? cr.bottom - cr.top : cr.right - cr.left, vertical);
    // In parts of a cell: a screen finer than its cells takes and drags the thumb in pixels.
    auto fine = [vertical](int units) {
        const POINT part = MessageFinePart();
        return ScrollFineOffset(units, vertical, vertical ? part.y : part.x);
    };
    // MessageFinePart describes the message last taken from the queue, so the offset must be
    // worked out before another one is fetched.
    int offset = fine(vertical ? screenPoint.y - cr.top : screenPoint.x - cr.left);
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    ScrollBarState& s = FrameScrollBar(hwnd, bar);
    if (!s.enabled) return;
    int part = ScrollBarHitFine(s, length, offset);
    if (part < 0) return;
    // An arrow or the shaft scrolls once a press, closed by SB_ENDSCROLL. Only the thumb needs the
    // tracking loop below.
    if (part != SB_THUMBTRACK) {
        SendMessage(hwnd, message, static_cast<WPARAM>(part), 0);
        if (IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
        return;
    }
    SetCapture(hwnd);
    // Remembered so that SB_THUMBTRACK is sent when the position changes and not for every small
    // movement of the mouse.
    int lastPos = s.pos;
    // If the thumb starts at 40 and is taken at 43, grab is 3, and keeping that distance stops the
    // thumb from jumping to the pointer.
    const int grab = offset - ScrollThumbParts(s, length).offset;  // where in the thumb it was taken
    bool done = false;
    while (!done && IsWindow(hwnd)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_SCROLLBAR)) continue;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            POINT now = ScreenPointOf(msg);
            int o = fine(vertical ? now.y - cr.top : now.x - cr.left);
            int pos = ScrollPosForFineOffset(FrameScrollBar(hwnd, bar), length, o, grab);
            if (msg.message == WM_LBUTTONUP) {
                done = true;
                // Released before the closing messages, so that the window's handler runs with the
                // mouse free.
                if (GetCapture() == hwnd) ReleaseCapture();
                SendMessage(hwnd, message, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(pos), 0));
                if (IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
            } else if (pos != lastPos) {
                lastPos = pos;
                SendMessage(hwnd, message, SB_THUMBTRACK, MAKELPARAM(static_cast<WORD>(pos), 0));
            }
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            done = true;
        } else if (msg.message != WM_KEYUP && msg.message != WM_CHAR) {
            DispatchMessage(&msg);
        }
    }
    if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
}

// The order of the tests decides where areas meet: client area, scroll bars, caption row, then the
// sizing edges. The window's record must exist, which UserDefWindowProc checks before calling.
LRESULT HitTest(HWND hwnd, POINT pt, bool* known) {
    *known = true;
    Window* w = FindWindowRecord(hwnd);
    RECT wr = WindowRectOnScreen(hwnd), cr = ClientRectOnScreen(hwnd);
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    // The whole icon counts as caption, so a click anywhere on it reaches the code that restores
    // the window.
    if (w->iconic) return HTCAPTION;
    if (PtInRect(&cr, pt)) return HTCLIENT;
    // The frame scroll bars are a cell across, the caption the top row of cells, its boxes three
    // cells each, and the border a cell wide.
    const int cellW = CellsX(1), cellH = CellsY(1);
    // The bar lies just outside the client area and is as tall as it. The corner cell between two
    // bars belongs to neither and falls through to the tests below.
    if ((w->style & WS_VSCROLL) && pt.x >= cr.right && pt.x < cr.right + cellW && pt.y >= cr.top && pt.y < cr.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && pt.y >= cr.bottom && pt.y < cr.bottom + cellH && pt.x >= cr.left && pt.x < cr.right)
        return HTHSCROLL;
    // A child window answers as plain border here, so its frame offers neither caption boxes nor
    // sizing.
    if (w->style & WS_CHILD) return HTBORDER;
    int x = pt.x - wr.left, width = wr.right - wr.left;
    // WS_CAPTION is made of two style bits, one of them WS_BORDER, so both must be present; a
    // plain test for nonzero would take any bordered window for one with a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < wr.top + cellH) {
        if ((w->style & WS_SYSMENU) && x >= cellW && x < CellsX(4)) return HTSYSMENU;
        // The boxes are laid out from the right, inside the border cell. In cells, with a width of
        // 40, the maximise box covers 36 to 38 and the minimise box 33 to 35; without a maximise
        // box the minimise box moves to 36 to 38.
        int right = width - cellW;
        if (w->style & WS_MAXIMIZEBOX) {
            right -= CellsX(3);
            if (x >= right && x < right + CellsX(3)) return HTZOOM;
        }
        if (w->style & WS_MINIMIZEBOX) {
            right -= CellsX(3);
            if (x >= right && x < right + CellsX(3)) return HTREDUCE;
        }
        return HTCAPTION;
    }
    const bool rightEdge = pt.x >= wr.right - cellW, bottomEdge = pt.y >= wr.bottom - cellH;
    // The corner is tested before the edges, which would otherwise claim it.
    if ((w->style & WS_THICKFRAME) && rightEdge && bottomEdge) return HTBOTTOMRIGHT;
    if (w->style & WS_THICKFRAME) {
        if (rightEdge) return HTRIGHT;
        if (bottomEdge) return HTBOTTOM;
    }
    return HTBORDER;
}

// Default colour of a window's background when it is erased.
void EraseBackground(HWND hwnd, HDC hdc) {
    Window* w = FindWindowRecord(hwnd);
    COLORREF colour = GetSysColor(COLOR_BTNFACE);
    if (w && w->cls && w->cls->background) {
        HBRUSH b = w->cls->background;
        COLORREF c;
        // A class background may be a system colour's index plus one instead of a real brush, as
        // in COLOR_WINDOW + 1; taking the one off gives the index again.
        if (b <= COLOR_BTNHIGHLIGHT + 1) colour = GetSysColor(b - 1);
        else if (BrushColour(b, &c)) colour = c;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

// Answers true when the message was dealt with and *result is set. On false *result may be
// untouched and the caller must go on with its own default handling.
bool UserDefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return false;
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    switch (message) {
    case WM_NCHITTEST: {
        bool known;
        *result = HitTest(hwnd, pt, &known);
        return known;
    }
    case WM_ERASEBKGND:
        EraseBackground(hwnd, static_cast<HDC>(wParam));
        *result = 1;
        return true;
    case WM_CTLCOLOR: *result = 0; return true;
    case WM_NCLBUTTONDOWN:
        // Clicks on the boxes become WM_SYSCOMMAND messages sent to the window itself, so a
        // program's procedure can see or refuse the command before the default acts.
        switch (wParam) {
        case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam); break;
        case HTREDUCE: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
        case HTZOOM: SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam); break;
        case HTCAPTION:
            // A click on an icon restores its window (Alt+Space opens its system menu).
            if (w->iconic) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
            else if (!w->zoomed) MoveOrSize(hwnd, false, true, pt);
            break;
        // The right edge, the bottom edge and the corner all start the same sizing, which follows
        // the mouse in both directions.
        case HTBOTTOMRIGHT:
        case HTRIGHT:
        case HTBOTTOM:
            if (!w->zoomed) MoveOrSize(hwnd, true, true, pt);
            break;
        case HTVSCROLL: TrackFrameScrollBar(hwnd, SB_VERT, pt); break;
        case HTHSCROLL: TrackFrameScrollBar(hwnd, SB_HORZ, pt); break;
        default: break;
        }
        *result = 0;
        return true;
    // A quick second press on a scroll bar arrives as a double click, so it must scroll as well.
    // On the system-menu box the first click opens the menu, and RunMenu passes the second on to
    // here, where it closes the window.
    case WM_NCLBUTTONDBLCLK:
        if (w->iconic) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTVSCROLL) TrackFrameScrollBar(hwnd, SB_VERT, pt);
        else if (wParam == HTHSCROLL) TrackFrameScrollBar(hwnd, SB_HORZ, pt);
        *result = 0;
        return true;
    case WM_SYSCHAR:
        if (wParam == ' ') {
            // The key goes to the focused control, but the menu belongs to the top-level window
            // above it.
            HWND top = TopAncestor(hwnd);
            if (top && IsWindowEnabled(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            *result = 0;
            return true;
        }
        return false;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so a code such as SC_MOVE + 2 is still taken as
        // SC_MOVE.
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            OpenSystemMenu(hwnd);
            *result = 0;
            return true;
        // Started by a command, the move is worked with the keys, so the point made from lParam
        // plays no part.
        case SC_MOVE:
            if (!w->iconic && !w->zoomed) MoveOrSize(hwnd, false, false, pt);
            *result = 0;
            return true;
        case SC_SIZE:
            if (!w->iconic && !w->zoomed && (w->style & WS_THICKFRAME)) MoveOrSize(hwnd, true, false, pt);
            *result = 0;
            return true;
        // Minimising, maximising, restoring and closing are left to the caller.
        default: return false;
        }
    default: return false;
    }
}

// Drops a window's system menu along with its handle. Popup menus the program made are not
// touched; those go through DestroyMenu.
void ForgetMenus(HWND hwnd) {
    auto it = SystemMenus().find(hwnd);
    if (it == SystemMenus().end()) return;
    Menus().erase(it->second);
    FreeHandle(it->second);
    SystemMenus().erase(it);
}

}  // namespace platform

using namespace platform;

HWND OpenMenuWindow() { return openMenuWindow; }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return 0;
    auto it = SystemMenus().find(hwnd);
    if (it == SystemMenus().end()) {
        HMENU h = NewMenu();
        // The menu is made at the first request and the same handle is given from then on, so
        // items a program adds stay until it reverts the menu.
        Menu& m = Menus()[h];
        m.systemOf = hwnd;
        FillSystemMenu(m);
        it = SystemMenus().emplace(hwnd, h).first;
    } else if (revert) {
        // The items are reset in place, so a handle the program got earlier remains good. The
        // answer is 0, as there is no new handle to give.
        FillSystemMenu(Menus()[it->second]);
        return 0;
    }
    return it->second;
}

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // Without this the window would keep a dead handle; with it, the next GetSystemMenu makes a
    // new menu.
    if (m->systemOf) SystemMenus().erase(m->systemOf);
    Menus().erase(menu);
    FreeHandle(menu);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    MenuItem it;
    // MF_APPEND tells what to do and is not part of the item's state, so it is not stored.
    it.flags = flags & ~static_cast<UINT>(MF_APPEND);
    it.id = id;
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    m->items.push_back(it);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    int at = IndexOf(*m, position, flags);
    // A position past the end, or an id that is not there, adds the item at the end and is not an
    // error.
    if (at < 0) at = static_cast<int>(m->items.size());
    MenuItem it;
    it.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    it.id = id;
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    m->items.insert(m->items.begin() + at, it);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    int at = IndexOf(*m, position, flags);
    if (at < 0) return FALSE;
    m->items.erase(m->items.begin() + at);
    return TRUE;
}

// A MenuItem holds no submenu, so there is nothing that deleting would destroy and removing would
// have to spare.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return DeleteMenu(menu, position, flags); }

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = FindMenu(menu);
    if (!m) return -1;
    int at = IndexOf(*m, item, flags);
    if (at < 0) return -1;
    MenuItem& it = m->items[static_cast<size_t>(at)];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Only the two enabling bits change; a check mark stays. The caller gets their old value, or
    // -1 when the menu or item is not found.
    it.flags = (it.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = FindMenu(menu);
    if (!m) return static_cast<DWORD>(-1);
    int at = IndexOf(*m, item, flags);
    if (at < 0) return static_cast<DWORD>(-1);
    MenuItem& it = m->items[static_cast<size_t>(at)];
    DWORD old = it.flags & MF_CHECKED;
    // Only the check mark changes here, and the old one is returned, so a caller can put it back.
    it.flags = (it.flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    // A separator answers 0, while a bad handle or position answers -1.
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Menu* m = FindMenu(menu);
    // The buffer is emptied first, so a caller that ignores a failure reads an empty string and
    // not old contents.
    if (buffer && size > 0) buffer[0] = 0;
    if (!m) return 0;
    int at = IndexOf(*m, item, flags);
    if (at < 0 || !buffer || size <= 0) return 0;
    const std::string& t = m->items[static_cast<size_t>(at)].text;
    // One place is kept for the terminating zero: with size 5, "&Restore" is copied as "&Res" and
    // 4 is returned.
    size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Menu* m = FindMenu(menu);
    if (!m) return static_cast<UINT>(-1);
    int at = IndexOf(*m, item, flags);
    if (at < 0) return static_cast<UINT>(-1);
    // Greying is not kept up to date while the window changes; it is worked out here and when the
    // menu opens.
    if (m->systemOf) UpdateSystemMenu(m->systemOf, *m);
    return m->items[static_cast<size_t>(at)].flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // Copied for the same reason as in OpenSystemMenu: the program's handlers run during the loop
    // and may alter or destroy the menu.
    Menu copy = *m;
    UINT id = RunMenu(copy, x, y, owner);
    if (id && owner && IsWindow(owner)) SendMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return id != 0;
}
