// Windows and their procedures: classes, creation and destruction, relations,
// state (visible, enabled, minimised), focus and activation, window longs,
// properties, rectangles, invalidation and DefWindowProc.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/kernel/kernel.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

namespace platform {

namespace {
// Starts off, so the core answers with its own defaults until SetUserModulesActive(true) is
// called. The flag is read anew at each use, so a change takes effect at the next call.
bool userModulesActive = false;
}  // namespace

bool UserModulesActive() { return userModulesActive; }
void SetUserModulesActive(bool active) { userModulesActive = active; }

namespace {

// Folds ASCII letters only and leaves other bytes as they are, so the result does not depend on
// the locale. A null pointer gives an empty string.
std::string Lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A class or property name: text, or "#n" for one given by number.
std::string NameKey(LPCSTR name) {
    // A name passed as a number becomes text, so 42 and the string "#42" give the same key.
    // FindWindow relies on this when it runs a class's stored name through NameKey again.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return Lower(name);
}

// A function-local static is built on first use, so a class can be registered even while another
// source file's globals are still being initialised.
std::map<std::string, std::unique_ptr<WindowClass>>& Classes() {
    static std::map<std::string, std::unique_ptr<WindowClass>> classes;
    return classes;
}
// Each record sits behind a unique_ptr, so a Window* stays valid when the map grows or rehashes
// and dies only when DestroyWindow erases the entry. Any SendMessage can lead there, which is why
// the code looks a record up again by handle after sending.
std::unordered_map<HWND, std::unique_ptr<Window>>& Windows() {
    static std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    return windows;
}
std::vector<HWND> topLevel;  // z-order, top first
// Handles rather than record pointers, with 0 for none. The getters check them with IsWindow, so a
// handle that has gone stale reads as none.
HWND focusWindow = 0, activeWindow = 0, captureWindow = 0;

// Limits a coordinate to 16 bits instead of letting it wrap: 40000 becomes 32767, where a plain
// cast would give -25536 and throw the window to the other side of the screen.
int16_t Clamp16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// The z-order list that holds this window: its parent's children, or the top-level list when it is
// no child or its parent is gone. The answer is a reference into live state, so edits through it
// reorder the windows, and it must not be kept once the parent's record may be freed.
std::vector<HWND>& SiblingList(Window* w) {
    if (w->style & WS_CHILD) {
        if (Window* p = FindWindowRecord(w->parent)) return p->children;
    }
    return topLevel;
}

// Climbs parent links while the window is a child with a living parent, and stops at the first
// that is not. A stale or zero handle gives 0, which CreateWindowEx uses as "no owner".
HWND TopAncestor(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    while (w && (w->style & WS_CHILD) && FindWindowRecord(w->parent)) w = FindWindowRecord(w->parent);
    return w ? w->handle : 0;
}

// Follows parent links of child windows only. A dialog is therefore not a descendant of its owner,
// and focus in a dialog does not count as focus inside the owner.
bool IsDescendantOrSelf(HWND ancestor, HWND hwnd) {
    for (Window* w = FindWindowRecord(hwnd); w; w = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

void InvalidateOnScreen(const RECT& screenRect);

// Sends the client size, not the window size; an icon has an empty client area, so it reports 0 by
// 0. The handler may destroy the window, so callers must look the record up again before using it
// further.
void SendSize(Window* w) {
    RECT rc;
    GetClientRect(w->handle, &rc);
    SendMessage(w->handle, WM_SIZE, w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
}

// Moves a top-level window (and the windows it owns) to the top of the z-order.
void RaiseTopLevel(HWND hwnd) {
    auto it = std::find(topLevel.begin(), topLevel.end(), hwnd);
    if (it == topLevel.end()) return;
    topLevel.erase(it);
    topLevel.insert(topLevel.begin(), hwnd);
    std::vector<HWND> owned;
    // The owned windows are gathered first because the recursive calls reorder topLevel. Raising
    // them in reverse keeps their order: with D1 above D2, D2 is raised first and D1 then lands
    // over it, and both end up above the owner.
    for (HWND h : topLevel)
        if (Window* o = FindWindowRecord(h); o && o->owner == hwnd) owned.push_back(h);
    for (auto r = owned.rbegin(); r != owned.rend(); ++r) RaiseTopLevel(*r);
}

// The next window to activate when `leaving` goes: its owner, else the
// topmost other visible top-level window; never a disabled one (a window that
// a modal dialog holds).
HWND NextToActivate(HWND leaving) {
    Window* w = FindWindowRecord(leaving);
    // The owner is preferred so that closing a dialog returns to the window it belongs to,
    // provided that one can take input. Otherwise the scan takes the first candidate from the top
    // of the z-order, and 0 means no window qualifies.
    if (w && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner) &&
        !FindWindowRecord(w->owner)->destroying)
        return w->owner;
    for (HWND h : topLevel) {
        Window* o = FindWindowRecord(h);
        if (h != leaving && o && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
            return h;
    }
    return 0;
}

unsigned long iconCount = 0;  // icons minimised so far: each icon's serial

// Sends WM_DESTROY to a window before its children and notes the order, so that DestroyWindow can
// free them in reverse. The flag is set before the message, so a DestroyWindow call made by the
// handler returns at once and the record outlives the walk. The child list is copied because
// handlers may change it.
void DestroyTree(Window* w, std::vector<HWND>& order) {
    w->destroying = true;
    order.push_back(w->handle);
    SendMessage(w->handle, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window* c = FindWindowRecord(k); c && !c->destroying) DestroyTree(c, order);
}

}  // namespace

Insets CoreFrameInsets(DWORD style, DWORD) {
    // A caption adds no row of its own here: it shares the one-cell top border, which is the row
    // WM_NCHITTEST treats as the caption.
    bool framed = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0;
    return framed ? Insets{CellsX(1), CellsY(1), CellsX(1), CellsY(1)} : Insets{0, 0, 0, 0};
}

Insets FrameInsets(DWORD style, DWORD exStyle) {
    return userModulesActive ? UserFrameInsets(style, exStyle) : CoreFrameInsets(style, exStyle);
}

WindowClass* FindClass(const char* name) {
    auto it = Classes().find(NameKey(name));
    return it == Classes().end() ? nullptr : it->second.get();
}

Window* FindWindowRecord(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second.get();
}

const std::vector<HWND>& TopLevelWindows() { return topLevel; }

void LayOutIcons() {
    Screen& screen = TheScreen();
    const int width = std::max(1, screen.width());
    std::vector<Window*> icons;
    for (HWND h : topLevel)
        if (Window* w = FindWindowRecord(h); w && w->iconic && (w->style & WS_VISIBLE)) icons.push_back(w);
    // topLevel is in z-order and changes with every activation, so the icons are sorted by their
    // minimising serial to stay in place.
    std::stable_sort(icons.begin(), icons.end(),
                     [](const Window* a, const Window* b) { return a->iconSerial < b->iconSerial; });
    // Each icon a cell high: its mark's cells, a blank cell and its caption whole, in rows from the
    // bottom row of cells up, a blank cell between icons.
    int x = 0, y = screen.height() - CellsY(1);
    for (Window* w : icons) {
        const int cells = std::min(width, CellsX(IconMarkCells + 1) + TextWidth(w->text));
        // With one-unit cells on a screen 24 wide and 25 high, three captions of width 6 make
        // icons 10 wide: the first covers 0 to 10, the second 11 to 21, and the third would end at
        // 32, so it starts at 0 in row 23 instead of 24. The test for x above 0 keeps an icon as
        // wide as the screen from leaving an empty row.
        if (x > 0 && x + cells > width) {
            x = 0;
            y -= CellsY(1);
        }
        // Rows that would run off the top of the screen are held at row 0.
        const int16_t row = Clamp16(std::max(0, y));
        RECT to{Clamp16(x), row, Clamp16(x + cells), Clamp16(row + CellsY(1))};
        // An icon that stays put marks nothing. For one that moves, both the old and the new place
        // are marked, so the old one has to be marked before rect is overwritten.
        if (!EqualRect(&to, &w->rect)) {
            InvalidateOnScreen(w->rect);
            w->rect = to;
            InvalidateOnScreen(to);
        }
        x += cells + CellsX(1);
    }
}

// Works with ClientRectOnScreen by mutual recursion up the parent chain. A top-level window at
// (10,5) with a frame one unit thick has its client origin at (11,6), so a child whose rect starts
// at (2,3) appears at (13,9). A stale handle gives an empty rectangle.
RECT WindowRectOnScreen(HWND hwnd) {
    RECT out{};
    Window* w = FindWindowRecord(hwnd);
    if (!w) return out;
    out = w->rect;
    if ((w->style & WS_CHILD) && FindWindowRecord(w->parent)) {
        RECT pc = ClientRectOnScreen(w->parent);
        OffsetRect(&out, pc.left, pc.top);
    }
    return out;
}

RECT ClientRectOnScreen(HWND hwnd) {
    RECT out = WindowRectOnScreen(hwnd);
    Window* w = FindWindowRecord(hwnd);
    if (!w) return out;
    // A minimised window has no client area. Its client rectangle collapses to the icon's top left
    // corner, so GetClientRect reports 0 by 0 and nothing inside it can be hit or marked.
    if (w->iconic) {
        out.right = out.left;
        out.bottom = out.top;
        return out;
    }
    Insets in = FrameInsets(w->style, w->exStyle);
    out.left = Clamp16(out.left + in.left);
    out.top = Clamp16(out.top + in.top);
    // A window narrower than its two borders would get a right edge left of its left edge; the
    // maximum turns that into an empty client area.
    out.right = Clamp16(std::max<int>(out.left, out.right - in.right));
    out.bottom = Clamp16(std::max<int>(out.top, out.bottom - in.bottom));
    return out;
}

bool IsReallyVisible(HWND hwnd) {
    for (Window* w = FindWindowRecord(hwnd); w; w = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return false;
        // Only a minimised ancestor hides a window. The window asked about still counts as visible
        // when it is itself an icon.
        if (w->iconic && w->handle != hwnd) return false;
    }
    return FindWindowRecord(hwnd) != nullptr;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

void PresentScreen() {
    BackendDriver* backend = CurrentBackend();
    if (!backend || !backend->hasScreen()) return;
    Screen& screen = TheScreen();
    // Composition draws into the screen, so it has to come before the test for changes. When
    // nothing changed and the backend does not ask for a present, none takes place.
    if (userModulesActive) ComposeScreen(screen);
    if (screen.changed() || backend->needsPresent(screen)) backend->present(screen);
}

void InvalidateEverything() {
    // InvalidateRect marks records and sends no message, so no window procedure can add or remove
    // windows while the map is being walked.
    for (auto& [h, w] : Windows())
        if (w->style & WS_VISIBLE) InvalidateRect(h, nullptr, TRUE);
}

namespace {
void InvalidateOnScreen(const RECT& screenRect) {
    for (auto& [h, w] : Windows()) {
        // Windows being destroyed, or hidden directly or through an ancestor, are passed over.
        // HideWindow counts on this: it clears the visible bit first, so only what lies around and
        // under the window is marked.
        if (w->destroying || !IsReallyVisible(h)) continue;
        RECT client = ClientRectOnScreen(h), hit;
        if (IntersectRect(&hit, &client, &screenRect)) {
            // The hit is moved into client coordinates, as InvalidateRect expects. For a client
            // area (11,6)-(31,16) and a screen rectangle (20,10)-(40,30), the hit (20,10)-(31,16)
            // becomes (9,4)-(20,10).
            OffsetRect(&hit, -client.left, -client.top);
            InvalidateRect(h, &hit, TRUE);
        }
    }
}
}  // namespace

void ResetWindowManager() {
    // A copy, because DestroyWindow edits topLevel. An owned window that already went with its
    // owner is simply not found on its turn. The windows must go before the classes, since each
    // record points to its class.
    std::vector<HWND> tops = topLevel;
    for (HWND h : tops) DestroyWindow(h);
    for (auto it = Classes().begin(); it != Classes().end();)
        it = it->second->system ? std::next(it) : Classes().erase(it);
    focusWindow = activeWindow = captureWindow = 0;
    ResetQueue();
}

}  // namespace platform

using namespace platform;

// ---- Classes ----
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string key = NameKey(wc->lpszClassName);
    // A name can be registered once. A second registration fails, also when the name belongs to a
    // built-in class or differs only in case.
    if (Classes().count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::string(wc->lpszClassName);
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->classExtra = std::max(wc->cbClsExtra, 0);
    cls->windowExtra = std::max(wc->cbWndExtra, 0);
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) cls->menuName = wc->lpszMenuName;
    cls->extraBytes.assign(static_cast<size_t>(cls->classExtra), 0);
    Classes()[key] = std::move(cls);
    // Counts up from 0xC000 and then stays at 0xFFFF, so it never wraps round to 0, the answer for
    // failure. The value is not kept in the class record.
    static ATOM nextAtom = 0xC000;
    return nextAtom < 0xFFFF ? nextAtom++ : nextAtom;
}

// Refuses built-in classes, and classes that still have a window, because each window record holds
// a plain pointer to its class that would dangle after the erase.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    std::string key = NameKey(className);
    auto it = Classes().find(key);
    if (it == Classes().end() || it->second->system) return FALSE;
    for (auto& [h, w] : Windows())
        if (w->cls == it->second.get()) return FALSE;  // still in use
    Classes().erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    WindowClass* cls = FindClass(className);
    if (!cls || !wc) return FALSE;
    *wc = WNDCLASS{cls->style, cls->proc, cls->classExtra, cls->windowExtra, cls->instance, cls->icon,
                   cls->cursor, cls->background, nullptr, className};
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator and longer names are cut: "Button" with a size of 5
    // gives "Butt" and returns 4.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

namespace {
// The extra bytes of a window or class, read or written as one value at a byte offset; false
// (nothing read or written) when the value does not lie wholly inside them.
template <typename T>
bool ReadExtraBytes(const std::vector<uint8_t>& bytes, int index, T& value) {
    // The negative test has to come first. Cast to size_t, an index of -4 becomes a huge number,
    // and adding a value size of 8 wraps it round to 4, which would pass the bounds test.
    if (index < 0 || static_cast<size_t>(index) + sizeof value > bytes.size()) return false;
    // Copied byte by byte because a program may pick any offset, and reading through a cast
    // pointer would need an aligned one.
    std::memcpy(&value, &bytes[static_cast<size_t>(index)], sizeof value);
    return true;
}
template <typename T>
bool WriteExtraBytes(std::vector<uint8_t>& bytes, int index, const T& value) {
    if (index < 0 || static_cast<size_t>(index) + sizeof value > bytes.size()) return false;
    std::memcpy(&bytes[static_cast<size_t>(index)], &value, sizeof value);
    return true;
}
}  // namespace

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
        case GCW_HICON: return w->cls->icon;
        case GCW_HCURSOR: return w->cls->cursor;
        case GCW_HBRBACKGROUND: return w->cls->background;
        default: break;
    }
    // Stays 0 when the index lies outside the class's extra bytes.
    WORD v = 0;
    ReadExtraBytes(w->cls->extraBytes, index, v);
    return v;
}

// Changes the class record, so every window of the class sees the new value. The previous value is
// read first, since it is the return value.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
        case GCW_HICON: w->cls->icon = value; return old;
        case GCW_HCURSOR: w->cls->cursor = value; return old;
        case GCW_HBRBACKGROUND: w->cls->background = value; return old;
        default: break;
    }
    WriteExtraBytes(w->cls->extraBytes, index, value);
    return old;
}

LONG_PTR GetClassLong(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index == GCL_WNDPROC) return reinterpret_cast<LONG_PTR>(w->cls->proc);
    LONG_PTR v = 0;
    ReadExtraBytes(w->cls->extraBytes, index, v);
    return v;
}

LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetClassLong(hwnd, index);
    if (index == GCL_WNDPROC) {
        // Affects windows created from now on. Existing ones keep the procedure copied into their
        // own record at creation, which SetWindowLong with GWL_WNDPROC changes.
        w->cls->proc = reinterpret_cast<WNDPROC>(value);
    } else {
        WriteExtraBytes(w->cls->extraBytes, index, value);
    }
    return old;
}

// ---- Creating and destroying ----
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance,
                          param);
}

// Builds the record and links it into the z-order before any message goes out, because the
// procedure already receives a working handle in WM_NCCREATE. Then come WM_CREATE, WM_SIZE,
// WM_MOVE, the notice to the parent and, last, showing the window. Returns 0 when the class or
// parent is unknown, no handle is free, or the procedure refuses.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    WindowClass* cls = FindClass(className);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    if (child && !IsWindow(parent)) return 0;
    if (parent && !IsWindow(parent)) return 0;
    HWND hwnd = NewHandle(HandleKind::Window);
    if (!hwnd) return 0;

    Screen& screen = TheScreen();
    if (x == CW_USEDEFAULT) {  // the y given with a default x is ignored
        x = child ? 0 : 2;
        y = child ? 0 : 1;
    }
    // As with the position, a default width makes the given height irrelevant. On an 80 by 25
    // screen a top-level window gets 76 by 23, which at the default position (2,1) leaves a margin
    // all round.
    if (width == CW_USEDEFAULT) {
        width = child ? 10 : std::max(screen.width() - 4, 10);
        height = child ? 1 : std::max(screen.height() - 2, 3);
    }
    auto w = std::make_unique<Window>();
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style;
    w->exStyle = exStyle;
    w->instance = instance;
    if (child) {
        w->parent = parent;
        w->id = menuOrId;
    } else {
        // The parent given for a top-level window may be a control inside another window. The
        // owner recorded is the top-level window around it, since ownership is followed among
        // top-level windows.
        w->owner = TopAncestor(parent);
        w->menu = menuOrId;
    }
    if (windowName && !IS_INTRESOURCE(windowName)) w->text = windowName;
    w->rect = RECT{Clamp16(x), Clamp16(y), Clamp16(x + std::max(width, 0)), Clamp16(y + std::max(height, 0))};
    w->extraBytes.assign(static_cast<size_t>(cls->windowExtra), 0);
    // Moving the unique_ptr into the map does not move the record, so this pointer stays good for
    // as long as the window exists.
    Window* rec = w.get();
    Windows()[hwnd] = std::move(w);
    if (child) {
        FindWindowRecord(parent)->children.push_back(hwnd);  // bottom of the z-order: template order
    } else {
        topLevel.insert(topLevel.begin(), hwnd);
    }

    CREATESTRUCT cs{param, instance, menuOrId, parent, Clamp16(height), Clamp16(width), Clamp16(y), Clamp16(x),
                    style & ~WS_VISIBLE, windowName, className, exStyle};
    rec->style &= ~WS_VISIBLE;  // shown only after creation succeeds
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // WM_NCCREATE refuses with 0 and WM_CREATE with -1. The created flag is still false here,
        // so DestroyWindow sends no WM_PARENTNOTIFY about a window the parent was never told of.
        DestroyWindow(hwnd);
        return 0;
    }
    // A handler can destroy the window and still answer success, in which case rec points to a
    // freed record and must not be touched.
    if (!IsWindow(hwnd)) return 0;
    rec->created = true;
    SendSize(rec);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rec->rect.left), static_cast<WORD>(rec->rect.top)));
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd, static_cast<WORD>(rec->id)));
    if (!IsWindow(hwnd)) return 0;
    if (style & WS_MINIMIZE) {
        // The bit is taken off because ShowWindow sets it again together with the iconic flag, the
        // restore rectangle and the icon's place.
        rec->style &= ~WS_MINIMIZE;
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    } else if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

// Destroys owned windows, then this window with its children: WM_DESTROY runs from parent to
// child, WM_NCDESTROY and the freeing from child to parent. Messages go out while the records
// still exist, and the lookup is repeated after each round because a handler may have destroyed
// the window meanwhile. A nested call on a window already being destroyed answers TRUE and does
// nothing.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    // Owned windows go first.
    std::vector<HWND> owned;
    for (HWND h : topLevel)
        if (Window* o = FindWindowRecord(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    w = FindWindowRecord(hwnd);
    if (!w || w->destroying) return TRUE;

    // Visibility and place are taken now, because the area uncovered is marked only after the
    // record is gone.
    bool wasVisible = IsReallyVisible(hwnd);
    RECT onScreen = WindowRectOnScreen(hwnd);
    bool child = (w->style & WS_CHILD) != 0;
    if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->created)
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, static_cast<WORD>(w->id)));
    w = FindWindowRecord(hwnd);
    if (!w || w->destroying) return TRUE;

    bool hadActive = activeWindow == hwnd;
    HWND successor = hadActive ? NextToActivate(hwnd) : 0;  // the owner, while it is still known
    std::vector<HWND> order;  // parents before children
    DestroyTree(w, order);
    // Focus, activation and capture leave the dying windows.
    if (focusWindow && IsDescendantOrSelf(hwnd, focusWindow)) focusWindow = 0;
    if (captureWindow && IsDescendantOrSelf(hwnd, captureWindow)) captureWindow = 0;
    // All records of the tree are still in the map here, so a procedure can still use its handle,
    // and its parent's, while handling its last message.
    for (auto it = order.rbegin(); it != order.rend(); ++it) SendMessage(*it, WM_NCDESTROY, 0, 0);

    // Unlink and free, children first.
    if (Window* self = FindWindowRecord(hwnd)) {
        // Only the root of the tree is taken out of a list; the lists naming its children
        // disappear with their parents' records.
        auto& siblings = SiblingList(self);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        HWND h = *it;
        // The module is told before the record is erased, so it can still reach it. Timers and
        // messages are dropped after the last handler has run, which catches those a handler added
        // on the way out, and before the handle goes back to the shared handle space.
        if (userModulesActive) UserWindowFreed(h);
        KillWindowTimers(h);
        PurgeMessages(h);
        if (activeWindow == h) activeWindow = 0;
        Windows().erase(h);
        FreeHandle(h);
    }
    if (wasVisible) InvalidateOnScreen(onScreen);
    if (hadActive) {
        activeWindow = 0;
        // The successor chosen earlier may have been destroyed by a handler. Passing 0 leaves no
        // owner to prefer, so the topmost suitable window is taken.
        if (!IsWindow(successor)) successor = NextToActivate(0);
        if (successor) SetActiveWindow(successor);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr; }

// ---- Procedures ----
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null procedure answers 0.
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(reinterpret_cast<WNDPROC>(proc), hwnd, message, wParam, lParam);
}

// Procedures are called directly, so the instance of a procedure is the procedure itself. The
// overloads only convert the pointer type, and FreeProcInstance has nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
FARPROC MakeProcInstance(WNDPROC proc, HINSTANCE) { return reinterpret_cast<FARPROC>(proc); }
FARPROC MakeProcInstance(DLGPROC proc, HINSTANCE) { return reinterpret_cast<FARPROC>(proc); }
FARPROC MakeProcInstance(HOOKPROC proc, HINSTANCE) { return reinterpret_cast<FARPROC>(proc); }
FARPROC MakeProcInstance(TIMERPROC proc, HINSTANCE) { return reinterpret_cast<FARPROC>(proc); }
void FreeProcInstance(FARPROC) {}

// The module layer is asked first, and its answer is final when it handles the message. The cases
// below are the core's own defaults for whatever it passes on. A stale handle answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    LRESULT hooked = 0;
    if (userModulesActive && UserDefWindowProc(hwnd, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            // CreateWindowEx takes 0 here as a refusal, so this answer is what lets a window with
            // default handling come into being.
            return TRUE;
        }
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCSTR>(lParam);
            w->text = text ? text : "";
            InvalidateRect(hwnd, nullptr, TRUE);
            if (w->iconic && !(w->style & WS_CHILD)) LayOutIcons();  // the icon shows the caption whole
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam is the buffer size with the terminator, so 5 leaves room for 4 characters.
            // The count returned leaves the terminator out.
            size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
                case SC_RESTORE:
                    // Out of an icon while its owner is an icon too: the owner comes back first,
                    // through its own restore command (where a modal dialog's owner puts its modal
                    // state back), and this window then comes back over it.
                    if (Window* owner = w->iconic ? FindWindowRecord(w->owner) : nullptr; owner && owner->iconic)
                        SendMessage(owner->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
                    // The owner's restore may already have brought this window back, or a handler
                    // may have destroyed it, hence the test. Restoring a window that is no longer
                    // an icon only shows and activates it.
                    if (IsWindow(hwnd)) ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
                default: return 0;
            }
        case WM_SYSKEYDOWN:
            // The mask picks bit 29 of lParam, which tells that Alt was down. The command goes to
            // the top-level window even when a control has the focus, and it is posted so that the
            // key is finished before the window closes.
            if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) PostMessage(TopAncestor(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // An empty paint still matters: BeginPaint clears the pending update and sends
            // WM_ERASEBKGND, without which the window would go on asking to be painted.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_ACTIVATE:
            // Gives an activated window the focus unless it is an icon or the focus is already
            // somewhere inside it, so a control that has been given the focus keeps it.
            if (LOWORD(static_cast<LPARAM>(wParam)) != WA_INACTIVE && !w->iconic &&
                !(focusWindow && IsDescendantOrSelf(hwnd, focusWindow)))
                SetFocus(hwnd);
            return 0;
        case WM_QUERYOPEN:
        case WM_QUERYENDSESSION: return TRUE;
        case WM_NCHITTEST: {
            // The signed cast keeps points left of or above the screen negative: a word of 0xFFFF
            // means -1, not 65535.
            POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            RECT wr = WindowRectOnScreen(hwnd), cr = ClientRectOnScreen(hwnd);
            if (!PtInRect(&wr, pt)) return HTNOWHERE;
            if (PtInRect(&cr, pt)) return HTCLIENT;
            // WS_CAPTION is made of more than one bit, so the whole mask is compared; a window
            // with only a border shares one of them. The client test came before, so this row
            // belongs to the frame.
            if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < wr.top + CellsY(1)) return HTCAPTION;
            return HTBORDER;
        }
        case WM_MOUSEACTIVATE: return 1;  // activate
        default: return 0;
    }
}

// ---- Window longs ----
LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        default: break;
    }
    // An index that fits in the window's extra bytes is taken as data in them. Only one outside
    // falls through to the id, instance and parent words.
    if (LONG_PTR v; ReadExtraBytes(w->extraBytes, index, v)) return v;
    if (index == GWW_ID || index == GWW_HINSTANCE || index == GWW_HWNDPARENT) return GetWindowWord(hwnd, index);
    return 0;
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
        // Returns the previous procedure, which a subclassing procedure passes to CallWindowProc
        // for the messages it does not handle.
        case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
        // Only the stored bits change: no message is sent and nothing is marked for repainting.
        case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
        default: break;
    }
    if (WriteExtraBytes(w->extraBytes, index, value)) return old;
    if (index == GWW_ID || index == GWW_HINSTANCE) SetWindowWord(hwnd, index, static_cast<WORD>(value));
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWW_ID: return static_cast<WORD>(w->id);
        case GWW_HINSTANCE: return w->instance;
        case GWW_HWNDPARENT: return GetParent(hwnd);
        default: break;
    }
    WORD v = 0;
    ReadExtraBytes(w->extraBytes, index, v);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
        case GWW_ID: w->id = value; return old;
        case GWW_HINSTANCE: w->instance = value; return old;
        default: break;
    }
    WriteExtraBytes(w->extraBytes, index, value);
    return old;
}

// ---- Relations ----
HWND GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = FindWindowRecord(child);
    // The new parent may not be the child itself or lie inside it. That would close a loop in the
    // parent links, and TopAncestor and the other climbs would never end.
    if (!w || !(w->style & WS_CHILD) || !IsWindow(newParent) || IsDescendantOrSelf(child, newParent)) return 0;
    HWND old = w->parent;
    // The old list has to be found before parent changes, as SiblingList follows that field. The
    // rectangle is left alone, so the child keeps its coordinates, now counted from the new
    // parent's client area.
    auto& siblings = SiblingList(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    w->parent = newParent;
    FindWindowRecord(newParent)->children.insert(FindWindowRecord(newParent)->children.begin(), child);
    InvalidateRect(child, nullptr, TRUE);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
    // The lists run from top to bottom, so GW_HWNDNEXT answers the window just below and
    // GW_HWNDPREV the one just above, with 0 at either end.
    auto& siblings = SiblingList(w);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end()) return 0;
    switch (relation) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return (it + 1) == siblings.end() ? 0 : *(it + 1);
        case GW_HWNDPREV: return it == siblings.begin() ? 0 : *(it - 1);
        default: return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return topLevel.empty() ? 0 : topLevel.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

// The desktop has no record; 0 stands for it, which fits GetTopWindow and MapWindowPoints, where 0
// means the whole screen.
HWND GetDesktopWindow() { return 0; }

BOOL IsChild(HWND parent, HWND hwnd) {
    // A window is not its own child, so equality is ruled out before the test that would count it.
    if (!IsWindow(parent) || parent == hwnd) return FALSE;
    return IsDescendantOrSelf(parent, hwnd) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

// Searches direct children only. When several share an id, the one highest in the z-order is
// answered.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindowRecord(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (Window* cw = FindWindowRecord(c); cw && cw->id == static_cast<UINT>(id) && !cw->destroying) return c;
    return 0;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : topLevel) {
        Window* w = FindWindowRecord(h);
        if (!w || w->destroying) continue;
        // Classes compare without regard to case, window titles exactly. A null argument matches
        // anything, so passing null for both finds the topmost window.
        if (className && NameKey(className) != NameKey(w->cls->name.c_str())) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return 0;
}

namespace {
// Visits each child before its own children. The lists are copied and each handle is checked
// again, because the callback may create or destroy windows. A false answer from it ends the walk
// at every level.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* w = FindWindowRecord(parent);
    if (!w) return true;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
        if (!IsWindow(k)) continue;
        if (!proc(k, lParam)) return false;
        if (!EnumTree(k, proc, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    return EnumTree(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> tops = topLevel;
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// ---- State ----
namespace {

// Hides a window: WM_SHOWWINDOW with `status` in lParam, the focus out of it and the
// activation to the next window. Answers whether it was visible.
BOOL HideWindow(HWND hwnd, LPARAM status) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    w->hiddenWithOwner = false;
    if (!(w->style & WS_VISIBLE)) return FALSE;
    bool top = !(w->style & WS_CHILD);
    // The place is read while the window is still shown; a handler of WM_SHOWWINDOW may move or
    // destroy it.
    RECT before = WindowRectOnScreen(hwnd);
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, status);
    if (!(w = FindWindowRecord(hwnd))) return TRUE;
    w->style &= ~WS_VISIBLE;
    InvalidateOnScreen(before);
    // Focus inside the hidden window must not stay there, or keys would go to something unseen. A
    // child hands it to its parent; for a top-level window it becomes none.
    if (focusWindow && IsDescendantOrSelf(hwnd, focusWindow)) {
        HWND parent = (w->style & WS_CHILD) ? w->parent : 0;
        if (parent) SetFocus(parent); else SetFocus(0);
    }
    if (top && activeWindow == hwnd) {
        HWND next = NextToActivate(hwnd);
        // Cleared before the message and before SetActiveWindow, which would otherwise treat this
        // window as the old active one and send it the deactivation a second time.
        activeWindow = 0;
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(next, 0));
        if (next) SetActiveWindow(next);
    }
    return TRUE;
}

// The visible windows `owner` owns (and the ones they own) are hidden while it is an icon:
// the minimised owner stands for all of them.
void HideOwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND h : topLevel)
        if (Window* o = FindWindowRecord(h); o && o->owner == owner && (o->style & WS_VISIBLE)) owned.push_back(h);
    for (HWND h : owned) {
        // Windows further down the ownership chain are hidden first, each marked by its own call,
        // so that ShowOwnedWindows can bring the chain back level by level.
        HideOwnedWindows(h);
        if (HideWindow(h, SW_PARENTCLOSING))
            if (Window* o = FindWindowRecord(h)) o->hiddenWithOwner = true;
    }
}

// Brings back what HideOwnedWindows hid when `owner` leaves its icon. An owned window that
// was itself minimised comes back restored, so that restoring one icon restores them all.
// The activation is left to the owner's restore.
void ShowOwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND h : topLevel)
        if (Window* o = FindWindowRecord(h); o && o->owner == owner && o->hiddenWithOwner) owned.push_back(h);
    for (HWND h : owned) {
        Window* o = FindWindowRecord(h);
        if (!o || !o->hiddenWithOwner) continue;
        o->hiddenWithOwner = false;
        bool wasIconic = o->iconic;
        if (wasIconic) {
            // While it was an icon, rect held the icon's place, so the normal rectangle has to be
            // put back before the window is shown and told its size.
            o->rect = o->restoreRect;
            o->iconic = false;
            o->style &= ~WS_MINIMIZE;
        }
        SendMessage(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
        if (!(o = FindWindowRecord(h))) continue;
        o->style |= WS_VISIBLE;
        InvalidateRect(h, nullptr, TRUE);
        if (wasIconic) SendSize(o);
        ShowOwnedWindows(h);
    }
}

}  // namespace

// Each command changes the state and rectangle first, then shows the window and sends its
// messages, then deals with activation. The return value is whether the window's own visible bit
// was set before, not whether the command succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = !(w->style & WS_CHILD);
    RECT before = WindowRectOnScreen(hwnd);
    // Captures w by reference and looks it up again after WM_SHOWWINDOW, so w may be null
    // afterwards. Code that goes on using the record must fetch and test it again first.
    auto makeVisible = [&]() {
        w->hiddenWithOwner = false;
        if (!(w->style & WS_VISIBLE)) {
            SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = FindWindowRecord(hwnd))) return;
            w->style |= WS_VISIBLE;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
    };
    switch (command) {
        case SW_HIDE:
            return HideWindow(hwnd, 0);
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE: {
            if (!w->iconic) {
                if (top) {
                    HideOwnedWindows(hwnd);
                    if (!(w = FindWindowRecord(hwnd))) return wasVisible;
                }
                // The normal rectangle must be saved here, because LayOutIcons overwrites rect
                // with the icon's place.
                w->restoreRect = w->rect;
                w->iconic = true;
                w->style |= WS_MINIMIZE;
                // The icon: on the bottom row of the screen, after the icons already shown there.
                w->iconSerial = ++iconCount;
                InvalidateOnScreen(before);
                makeVisible();
                if (!(w = FindWindowRecord(hwnd))) return wasVisible;
                if (top) LayOutIcons();
                SendSize(w);
                if (!(w = FindWindowRecord(hwnd))) return wasVisible;
                if (focusWindow && IsDescendantOrSelf(hwnd, focusWindow)) SetFocus(0);
                // Only SW_MINIMIZE hands the activation on here; the other two commands leave it
                // where it is.
                if (top && activeWindow == hwnd && command == SW_MINIMIZE) {
                    HWND next = NextToActivate(hwnd);
                    if (next && next != hwnd) SetActiveWindow(next);
                }
            } else {
                makeVisible();
            }
            return wasVisible;
        }
        case SW_MAXIMIZE:
        case SW_RESTORE:
        case SW_SHOWNORMAL: {
            // Out of the icon or the zoom: maximised to the whole screen, or restored to the
            // rectangle kept when it was minimised or maximised.
            const bool zoom = command == SW_MAXIMIZE;
            if (zoom ? !w->zoomed : (w->iconic || w->zoomed)) {
                const bool wasIconic = w->iconic;
                if (zoom) {
                    // For an icon, rect is the icon's place, and restoreRect already holds the
                    // normal rectangle, so it must not be overwritten.
                    if (!w->iconic) w->restoreRect = w->rect;
                    Screen& screen = TheScreen();
                    if (top) w->rect = RECT{0, 0, Clamp16(screen.width()), Clamp16(screen.height())};
                } else {
                    w->rect = w->restoreRect;
                }
                w->iconic = false;
                w->zoomed = zoom;
                w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (zoom ? WS_MAXIMIZE : 0);
                InvalidateOnScreen(before);
                // The iconic flag is already off, so the layout passes over this window and the
                // remaining icons move into the gap.
                if (wasIconic && top) LayOutIcons();  // the icons after it close up
                makeVisible();
                if (!(w = FindWindowRecord(hwnd))) return wasVisible;
                SendSize(w);
                // The owned windows return after their owner has its size and is visible again,
                // while the activation below still goes to the owner.
                if (wasIconic && top && IsWindow(hwnd)) ShowOwnedWindows(hwnd);
            } else {
                makeVisible();
            }
            if (top && IsWindow(hwnd)) SetActiveWindow(hwnd);
            return wasVisible;
        }
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            makeVisible();
            return wasVisible;
        case SW_SHOW:
        // A command not listed above is treated as SW_SHOW.
        default:
            makeVisible();
            if (top && IsWindow(hwnd)) SetActiveWindow(hwnd);
            return wasVisible;
    }
}

BOOL IsWindowVisible(HWND hwnd) { return IsReallyVisible(hwnd) ? TRUE : FALSE; }

// Messages go out only on a real change, so disabling twice sends one WM_ENABLE. The answer is
// whether the window was disabled before, which lets a caller put the earlier state back.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (captureWindow == hwnd) captureWindow = 0;
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return (w && w->iconic) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return (w && w->zoomed) ? TRUE : FALSE;
}

BOOL OpenIcon(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_RESTORE), TRUE) : FALSE; }
BOOL CloseWindow(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }

HWND SetFocus(HWND hwnd) {
    HWND old = focusWindow;
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (hwnd == focusWindow) return old;
    if (hwnd) {
        HWND top = TopAncestor(hwnd);
        // Focus has to lie in the active window, so activation comes first. Moving from a control
        // in one window to a control in another, SetActiveWindow takes the focus from the first,
        // and the default WM_ACTIVATE handling may give it to the second window itself before this
        // call moves it on.
        if (top != activeWindow) SetActiveWindow(top);
        if (!IsWindow(hwnd)) return 0;
        if (focusWindow == hwnd) return old;  // activation already put it there
        // Read again because the activation may have moved the focus, and WM_KILLFOCUS must go to
        // whoever holds it now.
        old = focusWindow;
    }
    // Set before the messages, so GetFocus already gives the new window inside the WM_KILLFOCUS
    // handler. If that handler moves the focus elsewhere, the test below holds back a WM_SETFOCUS
    // that is no longer true.
    focusWindow = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && focusWindow == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() { return IsWindow(focusWindow) ? focusWindow : 0; }

// Works on the top-level window around the handle. The new active window is recorded and raised
// first, then the old one is told, focus outside the new one is dropped, and the new one is told
// last. A window that is already active is only raised.
HWND SetActiveWindow(HWND hwnd) {
    HWND top = TopAncestor(hwnd);
    HWND old = activeWindow;
    if (!top) return 0;
    if (top == activeWindow) {
        RaiseTopLevel(top);
        return old;
    }
    activeWindow = top;
    RaiseTopLevel(top);
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(top, 0));
        InvalidateRect(old, nullptr, FALSE);
    }
    if (focusWindow && !IsDescendantOrSelf(top, focusWindow)) {
        HWND lost = focusWindow;
        focusWindow = 0;
        if (IsWindow(lost)) SendMessage(lost, WM_KILLFOCUS, 0, 0);
    }
    // The handlers above may have activated another window or destroyed this one; then the
    // activation messages would be wrong and are left out.
    if (activeWindow == top && IsWindow(top)) {
        SendMessage(top, WM_NCACTIVATE, TRUE, 0);
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, IsIconic(top) ? 1 : 0));
        InvalidateRect(top, nullptr, FALSE);
    }
    return old;
}

HWND GetActiveWindow() { return IsWindow(activeWindow) ? activeWindow : 0; }
// SetActiveWindow answers the previous window, which is 0 when none was active, so success is also
// recognised by comparing the active window afterwards.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == TopAncestor(hwnd); }

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    // A child only moves to the front of its parent's list and gets no activation. A top-level
    // window is raised by being activated.
    if (w->style & WS_CHILD) {
        auto& siblings = SiblingList(w);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        siblings.insert(siblings.begin(), hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = captureWindow;
    // A handle that is no window releases the capture instead of recording something that does not
    // exist.
    captureWindow = IsWindow(hwnd) ? hwnd : 0;
    return old;
}
void ReleaseCapture() { captureWindow = 0; }
HWND GetCapture() { return IsWindow(captureWindow) ? captureWindow : 0; }

// ---- Text ----
void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first, so the caller gets an empty string when the window does not exist or its
    // procedure leaves WM_GETTEXT unanswered.
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// ---- Properties ----
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return FALSE;
    // Setting an existing name replaces its value. GetProp answers 0 for a missing name, so a
    // stored 0 cannot be told from none.
    w->props[NameKey(name)] = value;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(NameKey(name));
    return it == w->props.end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(NameKey(name));
    if (it == w->props.end()) return 0;
    HANDLE value = it->second;
    w->props.erase(it);
    return value;
}

// ---- Rectangles ----
void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    // A stale handle yields an empty client area, so the caller's rectangle is filled in either
    // way.
    RECT c = ClientRectOnScreen(hwnd);
    *rect = RECT{0, 0, Clamp16(c.right - c.left), Clamp16(c.bottom - c.top)};
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (rect) *rect = WindowRectOnScreen(hwnd);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    RECT before = WindowRectOnScreen(hwnd);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        int width = r.right - r.left, height = r.bottom - r.top;
        r.left = Clamp16(x);
        r.top = Clamp16(y);
        r.right = Clamp16(x + width);
        r.bottom = Clamp16(y + height);
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from r.left, which already holds the new position when the window also moves. A
        // negative size counts as 0.
        r.right = Clamp16(r.left + std::max(cx, 0));
        r.bottom = Clamp16(r.top + std::max(cy, 0));
    }
    bool moved = r.left != w->rect.left || r.top != w->rect.top;
    bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    if (w->iconic) {
        // A minimised window keeps its icon; the new place applies when restored.
        w->restoreRect = r;
        moved = sized = false;
    } else {
        w->rect = r;
    }
    if (!(flags & SWP_NOZORDER)) {
        auto& siblings = SiblingList(w);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        if (insertAfter == HWND_BOTTOM) {
            siblings.push_back(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            siblings.insert(siblings.begin(), hwnd);
        } else {
            // Taken out first, then put just below insertAfter: in A, B, C, placing C after A
            // gives A, C, B. When insertAfter is not in this list, the window goes to the top.
            auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
            siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, hwnd);
        }
    }
    if (moved || sized) {
        if (!(flags & SWP_NOREDRAW)) {
            // What the window used to cover is marked as well as the window itself, since whatever
            // was beneath it now shows.
            InvalidateOnScreen(before);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
        if (sized && IsWindow(hwnd)) SendSize(FindWindowRecord(hwnd));
    }
    if (!IsWindow(hwnd)) return TRUE;
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && IsWindowVisible(hwnd)) SetActiveWindow(hwnd);
    return TRUE;
}

void ClientToScreen(HWND hwnd, POINT* point) {
    if (!point || !IsWindow(hwnd)) return;
    RECT c = ClientRectOnScreen(hwnd);
    point->x = Clamp16(point->x + c.left);
    point->y = Clamp16(point->y + c.top);
}

void ScreenToClient(HWND hwnd, POINT* point) {
    if (!point || !IsWindow(hwnd)) return;
    RECT c = ClientRectOnScreen(hwnd);
    point->x = Clamp16(point->x - c.left);
    point->y = Clamp16(point->y - c.top);
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    RECT a = from ? ClientRectOnScreen(from) : RECT{};
    RECT b = to ? ClientRectOnScreen(to) : RECT{};
    // The distance between the two client origins, with (0,0) for the screen. From an origin of
    // (11,6) to one of (3,2) the shift is 8 and 4, so the point (1,1) becomes (9,5). The shift is
    // also the return value, packed as two words.
    int dx = a.left - b.left, dy = a.top - b.top;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x = Clamp16(points[i].x + dx);
        points[i].y = Clamp16(points[i].y + dy);
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {
HWND DeepestAt(HWND hwnd, POINT pt) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    for (HWND c : w->children) {
        Window* cw = FindWindowRecord(c);
        // Hidden and disabled children are passed over, so a point on a disabled control falls to
        // a sibling beneath it or to the parent. The list runs top first, so the first hit is the
        // one in front.
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        RECT r = WindowRectOnScreen(c);
        if (PtInRect(&r, pt)) return DeepestAt(c, pt);
    }
    return hwnd;
}
}  // namespace

HWND WindowFromPoint(POINT point) {
    for (HWND h : topLevel) {
        Window* w = FindWindowRecord(h);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
        RECT r = WindowRectOnScreen(h);
        // Children of an icon are out of sight although their own visible bits may be set, so the
        // icon answers for itself without a search inside.
        if (PtInRect(&r, point)) return w->iconic ? h : DeepestAt(h, point);
    }
    return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = FindWindowRecord(parent);
    if (!w) return 0;
    RECT client;
    GetClientRect(parent, &client);
    if (!PtInRect(&client, point)) return 0;
    // Takes the point in the parent's client coordinates, the same as the children's rectangles.
    // Unlike WindowFromPoint it looks one level deep and counts hidden and disabled children.
    for (HWND c : w->children) {
        Window* cw = FindWindowRecord(c);
        if (cw && PtInRect(&cw->rect, point)) return c;
    }
    return parent;
}

int GetSystemMetrics(int index) {
    Screen& screen = TheScreen();
    const ScreenUnits cell = CurrentBackend()->units();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN: return screen.width();
        case SM_CYSCREEN: return screen.height();
        case SM_CYFULLSCREEN: return screen.height() - cell.cellHeight;
        // Each of these is one cell of the system font, across or down.
        case SM_CXVSCROLL: case SM_CXBORDER: case SM_CXDLGFRAME: case SM_CXHTHUMB: case SM_CXHSCROLL:
        case SM_CXSIZE: case SM_CXFRAME: case SM_CXICON: case SM_CXCURSOR:
            return cell.cellWidth;
        case SM_CYHSCROLL: case SM_CYCAPTION: case SM_CYBORDER: case SM_CYDLGFRAME: case SM_CYVTHUMB:
        case SM_CYMENU: case SM_CYVSCROLL: case SM_CYSIZE: case SM_CYFRAME: case SM_CYICON: case SM_CYCURSOR:
            return cell.cellHeight;
        // The smallest window is 12 cells by 3, scaled by the backend's cell: with cells of 8 by
        // 16 units that is 96 by 48.
        case SM_CXMIN: return 12 * cell.cellWidth;
        case SM_CYMIN: return 3 * cell.cellHeight;
        default: return 0;
    }
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom)};
    return TRUE;
}
BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(RECT* to, const RECT* from) {
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* rect) { return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE; }
// The right and bottom edges are outside, so two rectangles that share an edge never both contain
// the same point.
BOOL PtInRect(const RECT* rect, POINT point) {
    return (rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom) ? TRUE : FALSE;
}
BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    // Each edge is clamped on its own, so a rectangle pushed against the 16-bit limit shrinks:
    // edges 32760 and 32767 moved by 5 become 32765 and 32767.
    return SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    return SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so out may be the same rectangle as a or b. Without overlap the
    // result is set to all zeros.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty rectangle adds nothing. Without this, joining (0,0,0,0) with a small rectangle far
    // away would stretch the result back to the origin.
    if (IsRectEmpty(a)) { *out = *b; return !IsRectEmpty(b); }
    if (IsRectEmpty(b)) { *out = *a; return TRUE; }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return (a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom) ? TRUE : FALSE;
}

// ---- Invalidation ----
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // Handle 0 stands for every window with its visible bit set, each marked as a whole.
    if (!hwnd) {
        for (auto& [h, w] : Windows())
            if (w->style & WS_VISIBLE) InvalidateRect(h, nullptr, erase);
        return;
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w || w->destroying) return;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area = client;
    if (rect) IntersectRect(&area, rect, &client);
    // The frame (caption, borders) repaints with the window: a whole-window
    // invalidation of a window with an empty client area still counts.
    if (IsRectEmpty(&area) && rect) return;
    // The pending area is one bounding box, not a list of pieces: (0,0)-(5,1) and (10,5)-(15,6)
    // join to (0,0)-(15,6), so a paint may cover more than was marked.
    if (w->updatePending) UnionRect(&w->updateRect, &w->updateRect, &area);
    else w->updateRect = area;
    w->updatePending = true;
    // An erase request is kept until the next paint or validation; a later call without erase does
    // not cancel it.
    if (erase) w->eraseWanted = true;
    // Children drawn over the area repaint after it.
    RECT onScreen = area;
    RECT origin = ClientRectOnScreen(hwnd);
    OffsetRect(&onScreen, origin.left, origin.top);
    for (HWND c : w->children) {
        Window* cw = FindWindowRecord(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        RECT cr = WindowRectOnScreen(c), hit;
        if (IntersectRect(&hit, &cr, &onScreen)) {
            RECT cc = ClientRectOnScreen(c);
            // The hit was found against the child's whole window but is passed in its client
            // coordinates. A hit on the frame alone falls outside the client area, so the call
            // below marks nothing, and the step after it sets the pending flag with an empty area.
            OffsetRect(&hit, -cc.left, -cc.top);
            InvalidateRect(c, &hit, erase);
            if (Window* again = FindWindowRecord(c); again && !again->updatePending) {
                again->updatePending = true;  // frame only
                again->updateRect = RECT{};
            }
        }
    }
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (!rect) {
        w->updatePending = false;
        w->eraseWanted = false;
        w->updateRect = RECT{};
        return;
    }
    // Only a rectangle that covers the whole update area clears it.
    RECT both;
    // The union equals rect just when rect contains the whole update area. With (2,2)-(8,8)
    // pending, (0,0)-(10,10) clears it, while (2,2)-(5,8) leaves it as it was.
    UnionRect(&both, rect, &w->updateRect);
    if (EqualRect(&both, rect)) {
        w->updatePending = false;
        w->eraseWanted = false;
        w->updateRect = RECT{};
    }
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->updatePending ? w->updateRect : RECT{};
    // Can be TRUE with an empty rectangle, when only the frame waits to be repainted.
    return w->updatePending ? TRUE : FALSE;
}

void UpdateWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (w->updatePending && IsReallyVisible(hwnd)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        // A procedure that handles WM_PAINT without calling BeginPaint would leave the update
        // pending for good, so it is cleared here.
        if (Window* again = FindWindowRecord(hwnd); again && again->updatePending) ValidateRect(hwnd, nullptr);
    }
    if (Window* again = FindWindowRecord(hwnd)) {
        std::vector<HWND> kids = again->children;
        // Children paint after their parent and from the bottom of the z-order up, so where
        // siblings overlap the upper one is drawn last.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) UpdateWindow(*it);
    }
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !paint) return 0;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->updatePending ? w->updateRect : RECT{};
    paint->fErase = w->eraseWanted ? TRUE : FALSE;
    bool erase = w->eraseWanted;
    // The pending state is copied out and cleared before any call that can run other code, so an
    // invalidation made during painting counts as a new update instead of being wiped.
    w->updatePending = false;
    w->eraseWanted = false;
    w->updateRect = RECT{};
    HDC dc = userModulesActive ? UserBeginPaint(hwnd, paint) : NewHandle(HandleKind::DC);
    paint->hdc = dc;
    // fErase stays TRUE when the procedure answers 0 to WM_ERASEBKGND, which tells the painting
    // code that the background is still its job.
    if (erase && dc) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint) return;
    // Must see the same module setting as the matching BeginPaint, so that the context is released
    // by the side that made it. The core checks the handle's kind first, since windows and memory
    // blocks share the handle space.
    if (userModulesActive) UserEndPaint(hwnd, paint);
    else if (paint->hdc && KindOf(paint->hdc) == HandleKind::DC) FreeHandle(paint->hdc);
}
