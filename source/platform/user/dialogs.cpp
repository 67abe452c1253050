// The dialog manager (see dialogs.h) and the layer's own modal message box.
#include "platform/user/dialogs.h"

#include "platform/user/controls.h"
#include "platform/user/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/user/resource_script.h"
#include "platform/user/resources.h"
#include "platform/user/text_fit.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND owner = 0;
    bool ownerDisabled = false;  // the modal loop disabled the owner and must enable it again
    HWND savedFocus = 0;
    int defId = IDOK;
    bool initialised = false;
};

namespace {

const char* const DialogClassName = "DIALOG";

std::shared_ptr<DialogState> StateOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->cls || !ResourceNameEquals(w->cls->name, DialogClassName) || !w->dialogData) return nullptr;
    return std::static_pointer_cast<DialogState>(w->dialogData);
}

// The message the running modal loop has already shown the message-filter hooks; every other
// message that IsDialogMessage takes for a dialog is shown to them there (modeless dialogs, and
// loops of the program's own that hand messages to a dialog).
const MSG* messageFiltered = nullptr;

bool IsDescendant(HWND ancestor, HWND hwnd) {
    for (HWND h = hwnd; h; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : 0)
        if (h == ancestor) return true;
    return false;
}

// The direct child of the dialog that holds `hwnd` (a combo box for its edit part).
HWND DirectChild(HWND dialog, HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) return 0;
        if (GetParent(h) == dialog) return h;
    }
    return 0;
}

const std::vector<HWND>& Items(HWND dialog) {
    static const std::vector<HWND> none;
    Window* w = FindWindowRecord(dialog);
    return w ? w->children : none;
}

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

bool IsPushButton(HWND h) {
    LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Makes the focused push button (or else the dialog's default id) look like the default.
void UpdateDefaultButton(HWND dialog, HWND focus) {
    auto st = StateOf(dialog);
    if (!st) return;
    HWND focusButton = focus && IsDescendant(dialog, focus) && IsPushButton(focus) ? focus : 0;
    for (HWND h : Items(dialog)) {
        LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        bool shouldBeDefault = focusButton ? h == focusButton : GetDlgCtrlID(h) == st->defId;
        bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (shouldBeDefault != isDefault)
            SendMessage(h, BM_SETSTYLE, static_cast<WPARAM>(shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
    }
}

// Moves the focus to a control the way the keyboard does: an edit's text is selected.
void FocusControl(HWND dialog, HWND control) {
    if (!control) return;
    SetFocus(control);
    HWND focus = GetFocus();
    if (focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessage(focus, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    UpdateDefaultButton(dialog, GetFocus());
}

HWND FirstTabItem(HWND dialog) {
    for (HWND h : Items(dialog))
        if (Usable(h) && (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP)) return h;
    return 0;
}

// Presses a button as a click would: checks toggle, the parent hears BN_CLICKED.
void ClickButton(HWND button) { SendMessage(button, BM_CLICK, 0, 0); }

// Finds the control whose mnemonic is `ch`, searching from after the focus.
bool ActivateMnemonic(HWND dialog, char ch) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::vector<HWND> items = Items(dialog);
    if (items.empty()) return false;
    HWND focusItem = DirectChild(dialog, GetFocus());
    size_t start = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == focusItem) start = i + 1;
    for (size_t n = 0; n < items.size(); ++n) {
        HWND h = items[(start + n) % items.size()];
        if (!Usable(h)) continue;
        char text[256];
        GetWindowText(h, text, sizeof text);
        DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        char cls[32];
        GetClassName(h, cls, sizeof cls);
        bool isStatic = ResourceNameEquals("STATIC", cls);
        if (isStatic && (style & SS_NOPREFIX)) continue;
        if (MnemonicOf(text) != ch) continue;
        LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
        bool isGroupBox = ResourceNameEquals("BUTTON", cls) && (style & BS_TYPEMASK) == BS_GROUPBOX;
        if (isStatic || isGroupBox || (code & DLGC_STATIC)) {
            // A label hands the focus to the next control that takes it.
            HWND next = GetNextDlgTabItem(dialog, h, FALSE);
            if (next) FocusControl(dialog, next);
            return true;
        }
        if (code & DLGC_BUTTON) {
            if (!IsPushButton(h)) FocusControl(dialog, h);
            ClickButton(h);
            return true;
        }
        FocusControl(dialog, h);
        return true;
    }
    return false;
}

void SendCommand(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

BOOL DialogWndProcResult(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    auto st = StateOf(hwnd);
    *handled = false;
    if (!st || !st->proc) return 0;
    BOOL r = st->proc(hwnd, message, wParam, lParam);
    *handled = r != 0;
    return r;
}

LRESULT CALLBACK_DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled;
    auto keep = StateOf(hwnd);  // keeps the state alive through the call
    BOOL r = DialogWndProcResult(hwnd, message, wParam, lParam, &handled);
    if (handled) {
        switch (message) {
        case WM_CTLCOLOR:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return r;
        default: {
            LONG_PTR v = IsWindow(hwnd) ? GetWindowLong(hwnd, DWL_MSGRESULT) : 0;
            return v ? v : r;
        }
        }
    }
    if (message == WM_INITDIALOG) return r;
    return DefDlgProc(hwnd, message, wParam, lParam);
}

void RegisterDialogClass() {
    if (FindClass(DialogClassName)) return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = CALLBACK_DialogWndProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = DialogClassName;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    if (WindowClass* c = FindClass(DialogClassName)) c->system = true;
}

// Places a window of this size so that as much as possible of it is on the
// screen, and always its top-left corner (where its caption and system menu are).
void FitOnScreen(int& x, int& y, int width, int height) {
    Screen& screen = TheScreen();
    x = std::max(0, std::min(x, screen.width() - width));
    y = std::max(0, std::min(y, screen.height() - height));
}

// The width a control's text needs on one row, with the marks drawn around it; 0 for
// controls whose text is not drawn on one row.
int WidthNeeded(HWND control) {
    char cls[16];
    GetClassName(control, cls, sizeof cls);
    DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    char text[256];
    GetWindowText(control, text, sizeof text);
    if (!text[0]) return 0;
    const int len = TextWidth(StripMnemonic(text, nullptr));
    if (ResourceNameEquals("STATIC", cls)) {
        DWORD type = style & SS_TYPEMASK;
        return (type == SS_LEFT || type == SS_RIGHT || type == SS_CENTER || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
                   ? len
                   : 0;
    }
    if (ResourceNameEquals("BUTTON", cls)) {
        DWORD type = style & BS_TYPEMASK;
        if (type == BS_GROUPBOX || type == BS_OWNERDRAW) return 0;
        // Push buttons show "[text]"; check boxes "[X] text".
        return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? len + CellsX(2) : len + CellsX(4);
    }
    return 0;
}

// A frame or a group box: an outline drawn around other controls.
bool IsOutline(HWND h) {
    char cls[16];
    GetClassName(h, cls, sizeof cls);
    DWORD low = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x0F;
    if (ResourceNameEquals("BUTTON", cls)) return low == BS_GROUPBOX;
    if (ResourceNameEquals("STATIC", cls)) return low == SS_BLACKFRAME || low == SS_GRAYFRAME || low == SS_WHITEFRAME;
    return false;
}

RECT ItemRect(HWND h) {
    Window* w = FindWindowRecord(h);
    return w ? w->rect : RECT{};
}

// Keeps the controls inside a frame or group box off its lines, which are a cell wide. Dialog
// units fall on whole cells of a terminal, where the templates keep their controls a cell
// inside; on a screen finer than its cells a control placed a few units from the outline's
// edge would cover part of the line's cells and break the line. Such a control is moved
// inward, whole, where that runs into no other control, and else cut back to the inside; a way
// it is too long for inside the outline is cut alone, so that a long label still moves down.
void KeepClearOfOutlines(HWND dialog) {
    if (CellsX(1) == 1 && CellsY(1) == 1) return;  // a terminal: the template's cells as they are
    const std::vector<HWND> items = Items(dialog);
    for (HWND outline : items) {
        if (!IsOutline(outline)) continue;
        const RECT frame = ItemRect(outline);
        RECT inside = frame;
        InflateRect(&inside, -CellsX(1), -CellsY(1));
        for (HWND h : items) {
            if (h == outline || IsOutline(h)) continue;
            RECT r = ItemRect(h), within;
            const bool inFrame = IntersectRect(&within, &r, &frame) && EqualRect(&within, &r);
            if (!inFrame || (IntersectRect(&within, &r, &inside) && EqualRect(&within, &r))) continue;
            // Each way on its own: moved inside when it fits there; else, in an outline too small
            // for it a cell in, moved to just past the line drawn in the middle of the near cell
            // (a line and its light line, under a sixth of a cell), short of the far cell (a line
            // of text in a frame a little over two rows high); else cut back.
            auto place = [](int lo, int hi, int frameLo, int frameHi, int cell, int16_t& newLo, int16_t& newHi) {
                auto fit = [&](int innerLo, int innerHi) {
                    if (hi - lo > innerHi - innerLo) return false;
                    const int by = lo < innerLo ? innerLo - lo : hi > innerHi ? innerHi - hi : 0;
                    newLo = static_cast<int16_t>(lo + by);
                    newHi = static_cast<int16_t>(hi + by);
                    return true;
                };
                if (fit(frameLo + cell, frameHi - cell) || fit(frameLo + (cell + 1) / 2 + cell / 6, frameHi - cell))
                    return;
                newLo = static_cast<int16_t>(std::max(lo, frameLo + cell));
                newHi = static_cast<int16_t>(std::min(hi, frameHi - cell));
            };
            RECT moved = r;
            place(r.left, r.right, frame.left, frame.right, CellsX(1), moved.left, moved.right);
            place(r.top, r.bottom, frame.top, frame.bottom, CellsY(1), moved.top, moved.bottom);
            bool clear = moved.right > moved.left && moved.bottom > moved.top;
            for (HWND other : items) {
                if (!clear) break;
                if (other == h || IsOutline(other)) continue;
                RECT o = ItemRect(other), overlap;
                clear = !IntersectRect(&overlap, &moved, &o) || IntersectRect(&overlap, &r, &o);
            }
            // Cut back to the inside where it cannot move whole.
            if (!clear && !IntersectRect(&moved, &r, &inside)) continue;
            MoveWindow(h, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, FALSE);
        }
    }
}

// Fits the one-row texts and buttons to the width the dialog-unit scale gives
// them. A static text whose rectangle runs into a neighbouring control (a
// label whose box reaches past the start of its field) is first cut back to
// the neighbour's edge, never below the cells its text needs, so that it does
// not paint over the neighbour. Then a text the scale would cut is made wider
// where the cells beside it are free (right-aligned texts grow to the left),
// within the dialog's client area. Frames and group boxes do not count as
// taking cells.
void WidenToFitTexts(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    const std::vector<HWND> items = Items(dialog);
    const auto rectOf = ItemRect;
    const auto isOutline = IsOutline;
    // A row of text high, not two.
    auto oneRow = [](const RECT& r) { return r.bottom > r.top && r.bottom - r.top < CellsY(2); };
    auto isStatic = [](HWND h) {
        char cls[16];
        GetClassName(h, cls, sizeof cls);
        return ResourceNameEquals("STATIC", cls);
    };
    for (HWND h : items) {
        int need = WidthNeeded(h);
        RECT r = rectOf(h);
        if (need == 0 || !oneRow(r) || !isStatic(h)) continue;
        RECT cut = r;
        for (HWND other : items) {
            if (other == h || isOutline(other)) continue;
            RECT o = rectOf(other), overlap;
            if (!IntersectRect(&overlap, &cut, &o)) continue;
            if (o.left > cut.left) cut.right = static_cast<int16_t>(std::max<int>(cut.left + need, o.left));
            else if (o.right < cut.right) cut.left = static_cast<int16_t>(std::min<int>(cut.right - need, o.right));
        }
        if (!EqualRect(&cut, &r)) MoveWindow(h, cut.left, cut.top, cut.right - cut.left, r.bottom - r.top, FALSE);
    }
    for (HWND h : items) {
        int need = WidthNeeded(h);
        RECT r = rectOf(h);
        int width = r.right - r.left;
        if (need <= width || !oneRow(r)) continue;
        bool right = ((static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & SS_TYPEMASK) == SS_RIGHT);
        char cls[16];
        GetClassName(h, cls, sizeof cls);
        if (!ResourceNameEquals("STATIC", cls)) right = false;
        RECT wide = r;
        if (right) wide.left = static_cast<int16_t>(std::max<int>(client.left, r.right - need));
        else wide.right = static_cast<int16_t>(std::min<int>(client.right, r.left + need));
        for (HWND other : items) {
            if (other == h || isOutline(other)) continue;
            RECT o = rectOf(other), overlap;
            if (!IntersectRect(&overlap, &wide, &o)) continue;
            // Stop at the neighbour.
            if (right) wide.left = std::max(wide.left, o.right);
            else wide.right = std::min(wide.right, o.left);
        }
        if (wide.right - wide.left > width)
            MoveWindow(h, wide.left, wide.top, wide.right - wide.left, r.bottom - r.top, FALSE);
    }
}

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
    InstallUserModules();
    RegisterDialogClass();
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN |
                                                  DS_SYSMODAL | DS_LOCALEDIT | DS_NOIDLEMSG);
    if (style & WS_CHILD) style &= ~static_cast<DWORD>(WS_POPUP);
    DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    Insets in = FrameInsets(style, exStyle);
    int clientW = DialogUnitsToCellsX(t.cx), clientH = DialogUnitsToCellsY(t.cy);
    int width = clientW + in.left + in.right, height = clientH + in.top + in.bottom;
    int x = DialogUnitsToCellsX(t.x), y = DialogUnitsToCellsY(t.y);
    if (owner && !(t.style & DS_ABSALIGN)) {
        RECT oc = ClientRectOnScreen(owner);
        x += oc.left;
        y += oc.top;
    }
    if (!(style & WS_CHILD)) FitOnScreen(x, y, width, height);

    auto st = std::make_shared<DialogState>();
    st->proc = proc;
    st->modal = modal;
    st->owner = owner;
    for (const DialogItemTemplate& item : t.items)
        if ((item.style & WS_CHILD) && ResourceNameEquals("BUTTON", item.className.c_str()) &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            st->defId = item.id;
            break;
        }

    HWND dialog = CreateWindowEx(exStyle, DialogClassName, t.caption.c_str(), style, x, y, width, height, owner, 0,
                                 instance, nullptr);
    if (!dialog) return 0;
    if (Window* w = FindWindowRecord(dialog)) w->dialogData = st;
    SetWindowLong(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    for (const DialogItemTemplate& item : t.items) {
        int left = DialogUnitsToCellsX(item.x), top = DialogUnitsToCellsY(item.y);
        int w = DialogUnitsToCellsX(item.x + item.cx) - left;
        int h = DialogUnitsToCellsY(item.y + item.cy) - top;
        if (item.cx > 0 && w < 1) w = 1;
        if (item.cy > 0 && h < 1) h = 1;
        HWND control = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                      left, top, w, h, dialog, static_cast<HMENU>(static_cast<UINT>(item.id)),
                                      instance, nullptr);
        if (!control) {
            std::fprintf(stderr, "kestrum: dialog \"%s\": the control of line %d (class %s) cannot be created\n",
                         t.name.c_str(), item.line, item.className.c_str());
            DestroyWindow(dialog);
            return 0;
        }
    }
    WidenToFitTexts(dialog);
    KeepClearOfOutlines(dialog);
    HWND first = FirstTabItem(dialog);
    LRESULT focusWanted = SendMessage(dialog, WM_INITDIALOG, first, param);
    if (!IsWindow(dialog)) return 0;
    st->initialised = true;
    // A sizable dialog taller or wider than the screen is made to fit it once it has
    // laid itself out, so that its own WM_SIZE handling brings every control into view.
    if ((style & WS_THICKFRAME) && !(style & WS_CHILD)) {
        Screen& screen = TheScreen();
        RECT r;
        GetWindowRect(dialog, &r);
        int w = std::min(r.right - r.left, screen.width()), h = std::min(r.bottom - r.top, screen.height());
        if (w != r.right - r.left || h != r.bottom - r.top) MoveWindow(dialog, r.left, r.top, w, h, TRUE);
        if (!IsWindow(dialog)) return 0;
    }
    if (focusWanted && first && IsWindow(first)) FocusControl(dialog, first);
    UpdateDefaultButton(dialog, GetFocus());
    if ((t.style & WS_VISIBLE) && !modal) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// The window a modal loop disables: the top-level window that holds `hwnd`.
HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

int RunModalLoop(HWND dialog, HWND owner, int filterCode) {
    owner = TopLevelOf(owner);
    auto st = StateOf(dialog);
    if (!st) return -1;
    st->modal = true;
    st->owner = owner;
    // The window the user was in: it takes the activation back when the loop ends. It is not
    // always the owner: a message box owned by the main window may be opened from a dialog that
    // the main window owns and that has disabled it.
    HWND before = GetActiveWindow();
    if (before == dialog) before = 0;
    if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        st->ownerDisabled = true;
    }
    if (!st->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetActiveWindow(dialog);
        HWND focus = GetFocus();
        if (!focus || !IsDescendant(dialog, focus)) {
            HWND first = FirstTabItem(dialog);
            if (first) FocusControl(dialog, first);
        }
    }
    while (!st->ended && IsWindow(dialog)) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, filterCode)) continue;
        const MSG* outer = messageFiltered;
        messageFiltered = &msg;
        BOOL handled = IsDialogMessage(dialog, &msg);
        messageFiltered = outer;
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (st->ownerDisabled && owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    st->ownerDisabled = false;
    if (IsWindow(dialog)) DestroyWindow(dialog);
    // Never to a disabled window: one a modal dialog still holds takes no activation.
    auto canTake = [](HWND h) { return h && IsWindow(h) && IsWindowVisible(h) && !IsIconic(h) && IsWindowEnabled(h); };
    if (canTake(before)) SetActiveWindow(before);
    else if (canTake(owner)) SetActiveWindow(owner);
    return st->ended ? st->result : -1;
}

DLGPROC AsDlgProc(FARPROC p) { return reinterpret_cast<DLGPROC>(p); }

}  // namespace

// ---- The message box ----
namespace {

struct BoxButton {
    const char* text;
    int id;
};

BOOL MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    int id = wParam;
    if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
        // Escape: an OK box closes with OK; a box without Cancel (Yes/No) stays.
        if (GetDlgItem(hwnd, IDOK) && !GetDlgItem(hwnd, IDNO) && !GetDlgItem(hwnd, IDRETRY)) EndDialog(hwnd, IDOK);
        return TRUE;
    }
    if (GetDlgItem(hwnd, id)) EndDialog(hwnd, id);
    return TRUE;
}

// The width of a text in parts of a unit (TextUnitsPerCell to a unit): on a screen that places
// text where it measures it, its width in units; on a screen of cells, the width a font drawn
// over the cells gives it, which may be narrower than the cells of its characters.
int FineWidth(const std::string& text, bool bold = false) {
    const ScreenUnits u = Units();
    return u.proportional ? TextWidth(text, bold) * TextUnitsPerCell : MeasureUnits(text, bold) * u.cellWidth;
}
// The units a text needs.
int UnitsFor(const std::string& text, bool bold = false) {
    return (FineWidth(text, bold) + TextUnitsPerCell - 1) / TextUnitsPerCell;
}

// The lines of a message box's text at most `room` units wide as the screen measures them.
std::vector<std::string> WrapText(const std::string& text, int room) {
    room *= TextUnitsPerCell;
    const TextMeasure measure = [](const std::string& t) { return FineWidth(t); };
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (para.empty()) lines.push_back("");
        while (!para.empty()) {
            size_t take = FitLine(para, 0, room, measure);
            lines.push_back(para.substr(0, take));
            para.erase(0, take);
            while (!para.empty() && para[0] == ' ') para.erase(0, 1);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

int ShowModalMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    InstallUserModules();
    owner = TopLevelOf(owner);
    RegisterDialogClass();
    std::vector<BoxButton> buttons;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"&Yes", IDYES}, {"&No", IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}}; break;
    default: buttons = {{"OK", IDOK}}; break;
    }
    size_t defIndex = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    const char* icon = nullptr;
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: icon = "(X)"; break;
    case MB_ICONQUESTION: icon = "(?)"; break;
    case MB_ICONEXCLAMATION: icon = "(!)"; break;
    case MB_ICONINFORMATION: icon = "(i)"; break;
    default: break;
    }
    std::string title = caption ? caption : "Error";
    Screen& screen = TheScreen();
    // Laid out in cells of the system font; the text as wide as it measures.
    const int screenCells = screen.width() / CellsX(1);
    int maxText = std::max(10, std::min(60, screenCells - 10));
    std::vector<std::string> lines = WrapText(text ? text : "", CellsX(maxText));
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, UnitsFor(l));
    int iconW = icon ? CellsX(4) : 0;
    int buttonW = CellsX(10), gap = CellsX(2);
    int buttonsW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
    int clientW = std::max({iconW + textW + CellsX(4), buttonsW + CellsX(4), UnitsFor(title, true) + CellsX(8)});
    const DWORD boxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const Insets in = FrameInsets(boxStyle, WS_EX_DLGMODALFRAME);
    clientW = std::min(clientW, screen.width() - in.left - in.right);
    int textRows = static_cast<int>(lines.size());
    int clientH = CellsY(1 + textRows + 1 + 1 + 1);  // margin, text, gap, buttons, margin
    int width = clientW + in.left + in.right, height = clientH + in.top + in.bottom;
    int x = (screen.width() - width) / 2, y = (screen.height() - height) / 2;
    FitOnScreen(x, y, width, height);

    auto st = std::make_shared<DialogState>();
    st->proc = MessageBoxProc;
    st->modal = true;
    st->owner = owner;
    st->defId = buttons[defIndex].id;
    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, DialogClassName, title.c_str(), boxStyle, x, y, width, height, owner,
                              0, appInstance, nullptr);
    if (!box) return 0;
    if (Window* w = FindWindowRecord(box)) w->dialogData = st;
    if (icon)
        CreateWindow("STATIC", icon, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CellsX(1), CellsY(1), CellsX(3),
                     CellsY(1), box, static_cast<HMENU>(0xFFFF), appInstance, nullptr);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    HWND textWindow = CreateWindow("STATIC", joined.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                   CellsX(1) + iconW, CellsY(1), clientW - CellsX(2) - iconW, CellsY(textRows), box,
                                   static_cast<HMENU>(0xFFFF), appInstance, nullptr);
    if (DesktopLook()) SetLinesLaidOut(textWindow, true);
    int bx = (clientW - buttonsW) / 2;
    HWND defButton = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) style |= WS_GROUP;
        HWND b = CreateWindow("BUTTON", buttons[i].text, style, bx + static_cast<int>(i) * (buttonW + gap),
                              clientH - CellsY(2), buttonW, CellsY(1), box,
                              static_cast<HMENU>(static_cast<UINT>(buttons[i].id)), appInstance, nullptr);
        if (i == defIndex) defButton = b;
    }
    SendMessage(box, WM_INITDIALOG, defButton, 0);
    st->initialised = true;
    if (defButton) FocusControl(box, defButton);
    int answer = RunModalLoop(box, owner, MSGF_MESSAGEBOX);
    // A box whose loop ended without a choice (the program is ending) answers its default button.
    return answer > 0 ? answer : buttons[defIndex].id;
}

}  // namespace platform

using namespace platform;

// ---- Creating dialogs ----
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    return CreateFromTemplate(instance, t, owner, proc, param, false);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindDialogTemplate(instance, name);
    if (!t) return 0;
    DialogTemplate copy = *t;  // the registry may change while the dialog initialises
    return CreateFromTemplate(instance, copy, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, FARPROC proc) {
    return CreateDialogParam(instance, name, owner, AsDlgProc(proc), 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = CreateFromTemplate(instance, t, owner, proc, param, true);
    if (!dialog) return -1;
    return RunModalLoop(dialog, owner, MSGF_DIALOGBOX);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindDialogTemplate(instance, name);
    if (!t) return -1;
    DialogTemplate copy = *t;
    return DialogBoxIndirectParam(instance, copy, owner, proc, param);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, FARPROC proc) {
    return DialogBoxParam(instance, name, owner, AsDlgProc(proc), 0);
}

BOOL EndDialog(HWND dialog, int result) {
    auto st = StateOf(dialog);
    if (!st) return FALSE;
    st->ended = true;
    st->result = result;
    // The owner takes the activation back before the dialog disappears.
    if (st->ownerDisabled && st->owner && IsWindow(st->owner)) {
        EnableWindow(st->owner, TRUE);
        st->ownerDisabled = false;
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

DLGPROC GetDialogProc(HWND dialog) {
    auto st = StateOf(dialog);
    return st ? st->proc : nullptr;
}

bool DialogHasEnded(HWND dialog) {
    auto st = StateOf(dialog);
    return st && st->ended;
}

// ---- Standard handling ----
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto st = StateOf(dialog);
    if (!st) return DefWindowProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_NEXTDLGCTL: {
        HWND target;
        if (LOWORD(lParam)) {
            target = wParam;
        } else {
            HWND focus = GetFocus();
            HWND from = IsDescendant(dialog, focus) ? DirectChild(dialog, focus) : 0;
            target = GetNextDlgTabItem(dialog, from, wParam != 0);
        }
        if (!target || !IsWindow(target)) return 0;
        // A dialog that is not the active window (another window came to the top, or a modal
        // window disabled it, before the message was handled) keeps the control for when it is
        // active again: moving its focus now would take the activation, and the keyboard, from
        // the window the user is in.
        if (TopLevelOf(dialog) != GetActiveWindow()) {
            if (IsDescendant(dialog, target) && target != dialog) st->savedFocus = target;
            return 0;
        }
        FocusControl(dialog, target);
        return 0;
    }
    case DM_GETDEFID: return MAKELRESULT(static_cast<WORD>(st->defId), DC_HASDEFID);
    case DM_SETDEFID:
        st->defId = wParam;
        UpdateDefaultButton(dialog, GetFocus());
        return TRUE;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(static_cast<LPARAM>(wParam)) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsDescendant(dialog, focus) && focus != dialog) st->savedFocus = focus;
            return 0;
        }
        if (IsIconic(dialog)) return 0;
        [[fallthrough]];
    case WM_SETFOCUS: {
        HWND focus = GetFocus();
        if (focus && focus != dialog && IsDescendant(dialog, focus)) return 0;
        HWND target = st->savedFocus && IsWindow(st->savedFocus) && Usable(st->savedFocus) ? st->savedFocus
                                                                                           : FirstTabItem(dialog);
        if (target) FocusControl(dialog, target);
        else if (message == WM_ACTIVATE) SetFocus(dialog);
        return 0;
    }
    case WM_CTLCOLOR: return 0;
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// ---- The keyboard interface ----
int PumpWaitingMessage(HWND dialog) {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return PumpedNothing;
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return PumpedQuit;
    }
    if (!(dialog != 0 && IsWindow(dialog) && IsDialogMessage(dialog, &msg))) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return PumpedMessage;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsDescendant(dialog, msg->hwnd)) return FALSE;
    if (!StateOf(dialog)) return FALSE;
    if (msg != messageFiltered && CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
    auto dispatch = [&]() {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    };
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    switch (msg->message) {
    case WM_KEYDOWN: {
        if (code & DLGC_WANTALLKEYS) return dispatch();
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return dispatch();
            SendMessage(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return dispatch();
            HWND item = DirectChild(dialog, GetFocus());
            bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, item, previous);
            if (next && next != item) {
                FocusControl(dialog, next);
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) ClickButton(next);
            }
            return TRUE;
        }
        case VK_RETURN: {
            HWND focus = GetFocus();
            int id;
            if (focus && IsDescendant(dialog, focus) && IsPushButton(focus)) {
                id = GetDlgCtrlID(focus);
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                id = HIWORD(def) == DC_HASDEFID ? static_cast<int>(static_cast<int16_t>(LOWORD(def))) : IDOK;
            }
            HWND button = GetDlgItem(dialog, id);
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            SendCommand(dialog, IDCANCEL);
            return TRUE;
        }
        default: return dispatch();
        }
    }
    case WM_CHAR: {
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return dispatch();
        char ch = static_cast<char>(msg->wParam);
        if (ch == '\t' || ch == '\r' || ch == 27) return TRUE;  // handled as keys already
        if (std::isprint(static_cast<unsigned char>(ch)) && ch != ' ' && ActivateMnemonic(dialog, ch)) return TRUE;
        return dispatch();
    }
    case WM_SYSCHAR: {
        char ch = static_cast<char>(msg->wParam);
        if (std::isalnum(static_cast<unsigned char>(ch)) && ActivateMnemonic(dialog, ch)) return TRUE;
        return dispatch();
    }
    default: return dispatch();
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> items = Items(dialog);
    if (items.empty()) return 0;
    HWND from = control ? DirectChild(dialog, control) : 0;
    long n = static_cast<long>(items.size());
    long index = -1;
    for (long i = 0; i < n; ++i)
        if (items[static_cast<size_t>(i)] == from) index = i;
    if (index < 0) index = previous ? 0 : n - 1;
    for (long step = 1; step <= n; ++step) {
        long i = previous ? (index - step + n * 2) % n : (index + step) % n;
        HWND h = items[static_cast<size_t>(i)];
        if (Usable(h) && (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP)) return h;
    }
    return from;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> items = Items(dialog);
    HWND from = control ? DirectChild(dialog, control) : 0;
    long n = static_cast<long>(items.size());
    long index = -1;
    for (long i = 0; i < n; ++i)
        if (items[static_cast<size_t>(i)] == from) index = i;
    if (index < 0) return 0;
    // The group runs from the nearest item with WS_GROUP at or before the control
    // up to the next item with WS_GROUP.
    long first = index;
    while (first > 0 && !(GetWindowLong(items[static_cast<size_t>(first)], GWL_STYLE) & WS_GROUP)) --first;
    long last = index;
    while (last + 1 < n && !(GetWindowLong(items[static_cast<size_t>(last + 1)], GWL_STYLE) & WS_GROUP)) ++last;
    long size = last - first + 1;
    for (long step = 1; step <= size; ++step) {
        long offset = ((index - first) + (previous ? -step : step) + size * 2) % size;
        HWND h = items[static_cast<size_t>(first + offset)];
        if (Usable(h) && !(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) return h;
    }
    return from;
}

// ---- Calls on the controls ----
void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND h = GetDlgItem(dialog, id)) SetWindowText(h, text ? text : "");
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    HWND h = GetDlgItem(dialog, id);
    if (!h || !buffer || size <= 0) return 0;
    return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char text[64];
    if (!GetDlgItemText(dialog, id, text, sizeof text)) return 0;
    char* p = text;
    while (*p == ' ') ++p;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) return 0;
    while (*end == ' ') ++end;
    if (*end) return 0;
    if (isSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
}
