// List boxes and drop-down combo boxes.
//
// A list box shows one item per row on the window colour, the selection
// highlighted, with its vertical scroll bar in the frame (shown whenever the
// style asks for it, even when there is nothing to scroll). Owner-drawn list
// boxes ask their parent to draw each item with WM_DRAWITEM.
//
// A drop-down combo box is a row tall, two on a terminal: its edit part (a real
// EDIT child, which the program may subclass) and the drop button on the first
// row; a terminal's second row lets ChildWindowFromPoint(combo, (1,1)) find the
// edit part, as the program expects. When dropped, it grows to show its list (a
// COMBOLBOX child) below the edit row, drawn above its siblings.
#include "platform/user/controls.h"

#include "platform/kernel/kernel.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

struct Item {
    std::string text;
    DWORD data = 0;
    bool selected = false;
};

struct ListState {
    std::vector<Item> items;
    int current = -1;  // selection (single) or caret (multiple)
    int top = 0;
    bool hasStrings = true;
    bool sorted = false;
    bool multiple = false;
    bool notify = false;
    HWND combo = 0;  // the combo box this list belongs to
};

ListState* List(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (!w->moduleData) w->moduleData = std::make_shared<ListState>();
    return static_cast<ListState*>(w->moduleData.get());
}

// Rows a cell high.
int Rows(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / CellsY(1));
}

// Row `row`'s rectangle in the client area.
RECT RowRect(HWND hwnd, int row) {
    RECT c;
    GetClientRect(hwnd, &c);
    return RECT{0, static_cast<int16_t>(CellsY(row)), c.right, static_cast<int16_t>(CellsY(row + 1))};
}

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void UpdateScroll(HWND hwnd, ListState& l) {
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL)) return;
    int maxTop = std::max(0, static_cast<int>(l.items.size()) - Rows(hwnd));
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPage(hwnd, SB_VERT, Rows(hwnd), FALSE);
    SetScrollPos(hwnd, SB_VERT, l.top, TRUE);
}

void ClampTop(HWND hwnd, ListState& l) {
    int maxTop = std::max(0, static_cast<int>(l.items.size()) - Rows(hwnd));
    l.top = std::clamp(l.top, 0, maxTop);
}

void EnsureVisible(HWND hwnd, ListState& l, int index) {
    if (index < 0) return;
    int rows = Rows(hwnd);
    if (index < l.top) l.top = index;
    if (index >= l.top + rows) l.top = index - rows + 1;
    ClampTop(hwnd, l);
}

void Changed(HWND hwnd, ListState& l) {
    ClampTop(hwnd, l);
    UpdateScroll(hwnd, l);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void NotifyList(HWND hwnd, ListState& l, WORD code) {
    if (l.combo) return;  // the combo box hears of its list directly
    if (l.notify) NotifyParent(hwnd, code);
}

int FindString(const ListState& l, int after, const std::string& text, bool exact) {
    int n = static_cast<int>(l.items.size());
    if (n == 0) return LB_ERR;
    std::string key = Lower(text);
    int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        std::string item = Lower(l.items[static_cast<size_t>(i)].text);
        if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
    }
    return LB_ERR;
}

void SelectIndex(HWND hwnd, ListState& l, int index) {
    int n = static_cast<int>(l.items.size());
    if (n == 0) return;
    index = std::clamp(index, 0, n - 1);
    if (!l.multiple)
        for (Item& it : l.items) it.selected = false;
    l.items[static_cast<size_t>(index)].selected = true;
    l.current = index;
    EnsureVisible(hwnd, l, index);
    Changed(hwnd, l);
}

void PaintList(HWND hwnd, ListState& l) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    CellAttr attr = ControlColours(hwnd, hdc, CTLCOLOR_LISTBOX, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
    if (!IsWindowEnabled(hwnd)) attr = MakeAttr(NearestColour(GetSysColor(COLOR_GRAYTEXT)), AttrBackground(attr));
    FillClient(hwnd, r, attr);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0 && !l.combo;
    bool focused = GetFocus() == hwnd;
    int rows = Rows(hwnd);
    for (int row = 0; row < rows; ++row) {
        int i = l.top + row;
        if (i >= static_cast<int>(l.items.size())) break;
        const Item& it = l.items[static_cast<size_t>(i)];
        if (ownerDraw) {
            DRAWITEMSTRUCT d{};
            d.CtlType = ODT_LISTBOX;
            d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            d.itemID = static_cast<UINT>(i);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = static_cast<UINT>((it.selected ? ODS_SELECTED : 0) | (focused && i == l.current ? ODS_FOCUS : 0));
            d.hwndItem = hwnd;
            d.hDC = hdc;
            d.rcItem = RowRect(hwnd, row);
            d.itemData = it.data;
            SendMessage(GetParent(hwnd), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
            continue;
        }
        CellAttr a = it.selected ? HighlightAttr() : attr;
        RECT line = RowRect(hwnd, row);
        FillClient(hwnd, line, a);
        // What fits of the text: no character cut at the list's edge.
        PutClientText(hwnd, 0, line.top, it.text.substr(0, CharactersThatFit(it.text, r.right)), a);
    }
    EndPaint(hwnd, &ps);
}

LRESULT InsertItem(HWND hwnd, ListState& l, int index, LPARAM lParam) {
    Item it;
    if (l.hasStrings) it.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else it.data = static_cast<DWORD>(lParam);
    int n = static_cast<int>(l.items.size());
    if (index < 0 || index > n) index = n;
    l.items.insert(l.items.begin() + index, it);
    if (l.current >= index) ++l.current;
    Changed(hwnd, l);
    return index;
}

int SortedIndex(const ListState& l, const std::string& text) {
    std::string key = Lower(text);
    int i = 0;
    while (i < static_cast<int>(l.items.size()) && Lower(l.items[static_cast<size_t>(i)].text) <= key) ++i;
    return i;
}

bool ValidIndex(const ListState& l, int i) { return i >= 0 && i < static_cast<int>(l.items.size()); }

void CreateList(HWND hwnd, ListState& l, const CREATESTRUCT* cs) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    l.hasStrings = !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
    l.sorted = (style & LBS_SORT) != 0;
    l.multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    l.notify = (style & LBS_NOTIFY) != 0;
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    if (ResourceNameEquals("COMBOLBOX", cls) && cs) l.combo = cs->hwndParent;
    UpdateScroll(hwnd, l);
}

// A click (or double click) on a row selects it; a click on a selected row of a list with more
// than one selection takes it out. The list of a combo box tells the combo box instead of the
// parent.
void ClickList(HWND hwnd, ListState& l, bool doubleClick, LPARAM lParam) {
    int n = static_cast<int>(l.items.size());
    if (!l.combo && GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;
    int row = CellOfY(static_cast<int16_t>(HIWORD(lParam)));
    int i = l.top + row;
    if (i < 0 || i >= n) return;
    if (l.multiple && l.items[static_cast<size_t>(i)].selected && !doubleClick) {
        l.items[static_cast<size_t>(i)].selected = false;
        l.current = i;
        Changed(hwnd, l);
    } else {
        SelectIndex(hwnd, l, i);
    }
    if (l.combo) {
        SendMessage(l.combo, CBI_LISTPICK, static_cast<WPARAM>(i), doubleClick);
        return;
    }
    NotifyList(hwnd, l, LBN_SELCHANGE);
    if (doubleClick && IsWindow(hwnd)) NotifyList(hwnd, l, LBN_DBLCLK);
}

void ListKey(HWND hwnd, ListState& l, WPARAM key) {
    int n = static_cast<int>(l.items.size());
    if (n == 0) return;
    int rows = Rows(hwnd), to = l.current;
    switch (key) {
    case VK_UP: to = l.current < 0 ? 0 : l.current - 1; break;
    case VK_DOWN: to = l.current < 0 ? 0 : l.current + 1; break;
    case VK_PRIOR: to = l.current - (rows - 1); break;
    case VK_NEXT: to = l.current + (rows - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
    }
    SelectIndex(hwnd, l, to);
    NotifyList(hwnd, l, LBN_SELCHANGE);
}

// A typed character selects the next entry that starts with it.
void ListChar(HWND hwnd, ListState& l, char ch) {
    if (!std::isprint(static_cast<unsigned char>(ch)) || !l.hasStrings) return;
    int i = FindString(l, l.current, std::string(1, ch), false);
    if (i >= 0) {
        SelectIndex(hwnd, l, i);
        NotifyList(hwnd, l, LBN_SELCHANGE);
    }
}

void ScrollList(HWND hwnd, ListState& l, WPARAM code, LPARAM lParam) {
    int rows = Rows(hwnd);
    switch (code) {
    case SB_LINEUP: --l.top; break;
    case SB_LINEDOWN: ++l.top; break;
    case SB_PAGEUP: l.top -= rows - 1; break;
    case SB_PAGEDOWN: l.top += rows - 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: l.top = static_cast<int16_t>(LOWORD(lParam)); break;
    case SB_TOP: l.top = 0; break;
    case SB_BOTTOM: l.top = static_cast<int>(l.items.size()); break;
    default: return;
    }
    Changed(hwnd, l);
}

LRESULT DeleteItem(HWND hwnd, ListState& l, int i) {
    if (!ValidIndex(l, i)) return LB_ERR;
    l.items.erase(l.items.begin() + i);
    if (l.current == i) l.current = -1;
    else if (l.current > i) --l.current;
    Changed(hwnd, l);
    return static_cast<LRESULT>(l.items.size());
}

void ResetList(HWND hwnd, ListState& l) {
    l.items.clear();
    l.current = -1;
    l.top = 0;
    Changed(hwnd, l);
}

// An index out of range clears the selection; only -1 does so without an error.
LRESULT SetCurrentSelection(HWND hwnd, ListState& l, int i) {
    if (!ValidIndex(l, i)) {
        for (Item& it : l.items) it.selected = false;
        l.current = -1;
        Changed(hwnd, l);
        return i == -1 ? 0 : LB_ERR;
    }
    SelectIndex(hwnd, l, i);
    return i;
}

LRESULT SetCaretIndex(HWND hwnd, ListState& l, int i) {
    if (!ValidIndex(l, i)) return LB_ERR;
    l.current = i;
    EnsureVisible(hwnd, l, i);
    Changed(hwnd, l);
    return 0;
}

// The text of an entry, or for a list without strings the entry's data.
LRESULT GetItemText(const ListState& l, int i, LPARAM buffer) {
    if (!ValidIndex(l, i) || !buffer) return LB_ERR;
    const Item& it = l.items[static_cast<size_t>(i)];
    if (!l.hasStrings) {
        std::memcpy(reinterpret_cast<void*>(buffer), &it.data, sizeof it.data);
        return sizeof it.data;
    }
    std::memcpy(reinterpret_cast<char*>(buffer), it.text.c_str(), it.text.size() + 1);
    return static_cast<LRESULT>(it.text.size());
}

LRESULT GetItemRect(HWND hwnd, const ListState& l, int i, RECT* r) {
    if (!ValidIndex(l, i) || !r) return LB_ERR;
    *r = RowRect(hwnd, i - l.top);
    return 0;
}

// LB_SETSEL: index -1 selects (or clears) every entry.
LRESULT SetItemSelection(HWND hwnd, ListState& l, bool selected, int i) {
    if (!l.multiple) return LB_ERR;
    if (i == -1) {
        for (Item& it : l.items) it.selected = selected;
    } else if (ValidIndex(l, i)) {
        l.items[static_cast<size_t>(i)].selected = selected;
    } else {
        return LB_ERR;
    }
    Changed(hwnd, l);
    return 0;
}

}  // namespace

LRESULT ListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* lp = List(hwnd);
    if (!lp) return 0;
    auto keep = KeepAlive(hwnd);
    ListState& l = *lp;
    int n = static_cast<int>(l.items.size());
    int index = static_cast<int16_t>(wParam);  // the entry most list messages name
    LPCSTR text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    switch (message) {
    case WM_CREATE: CreateList(hwnd, l, reinterpret_cast<CREATESTRUCT*>(lParam)); return 0;
    case WM_PAINT: PaintList(hwnd, l); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, TRUE); NotifyList(hwnd, l, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); NotifyList(hwnd, l, LBN_KILLFOCUS); return 0;
    case WM_SIZE: Changed(hwnd, l); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: ClickList(hwnd, l, false, lParam); return 0;
    case WM_LBUTTONDBLCLK: ClickList(hwnd, l, true, lParam); return 0;
    case WM_KEYDOWN: ListKey(hwnd, l, wParam); return 0;
    case WM_CHAR: ListChar(hwnd, l, static_cast<char>(wParam)); return 0;
    case WM_VSCROLL: ScrollList(hwnd, l, wParam, lParam); return 0;
    case LB_ADDSTRING: return InsertItem(hwnd, l, l.sorted && l.hasStrings ? SortedIndex(l, text) : n, lParam);
    case LB_INSERTSTRING: return index > n ? LB_ERR : InsertItem(hwnd, l, index, lParam);
    case LB_DELETESTRING: return DeleteItem(hwnd, l, index);
    case LB_RESETCONTENT: ResetList(hwnd, l); return 0;
    case LB_SETCURSEL: return SetCurrentSelection(hwnd, l, index);
    case LB_GETCURSEL:
        return ValidIndex(l, l.current) && l.items[static_cast<size_t>(l.current)].selected ? l.current : LB_ERR;
    case LB_GETCARETINDEX: return l.current;
    case LB_SETCARETINDEX: return SetCaretIndex(hwnd, l, index);
    case LB_GETTEXT: return GetItemText(l, index, lParam);
    case LB_GETTEXTLEN:
        if (!ValidIndex(l, index)) return LB_ERR;
        return static_cast<LRESULT>(l.hasStrings ? l.items[static_cast<size_t>(index)].text.size() : sizeof(DWORD));
    case LB_GETCOUNT: return n;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: return FindString(l, index, text, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int i = FindString(l, index, text, false);
        if (i >= 0) SelectIndex(hwnd, l, i);
        return i;
    }
    case LB_GETTOPINDEX: return l.top;
    case LB_SETTOPINDEX:
        if (!ValidIndex(l, index)) return LB_ERR;
        l.top = index;
        Changed(hwnd, l);
        return 0;
    case LB_GETITEMDATA:
        return ValidIndex(l, index) ? static_cast<LRESULT>(l.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!ValidIndex(l, index)) return LB_ERR;
        l.items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return 0;
    case LB_GETITEMRECT: return GetItemRect(hwnd, l, index, reinterpret_cast<RECT*>(lParam));
    case LB_GETITEMHEIGHT: return CellsY(1);
    case LB_SETITEMHEIGHT: return 0;
    case LB_GETSEL:
        return ValidIndex(l, index) ? (l.items[static_cast<size_t>(index)].selected ? 1 : 0) : LB_ERR;
    case LB_SETSEL: return SetItemSelection(hwnd, l, wParam != 0, static_cast<int16_t>(LOWORD(lParam)));
    case LB_GETSELCOUNT:
        if (!l.multiple) return LB_ERR;
        return std::count_if(l.items.begin(), l.items.end(), [](const Item& it) { return it.selected; });
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Combo boxes ----
namespace {

struct ComboState {
    HWND edit = 0;
    HWND list = 0;
    int listRows = 1;
    bool dropped = false;
    bool listScroll = false;
    int quiet = 0;  // while the combo box sets its edit text itself, the edit's notices are kept back
    int width = 0;
};

ComboState* Combo(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (!w->moduleData) w->moduleData = std::make_shared<ComboState>();
    return static_cast<ComboState*>(w->moduleData.get());
}

DWORD ComboType(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 3; }

void SetEditQuietly(HWND hwnd, ComboState& c, const std::string& text, bool selectAll) {
    if (!c.edit) return;
    ++c.quiet;
    SendMessage(c.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (selectAll) SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    --c.quiet;
    (void)hwnd;
}

std::string ItemText(HWND list, int index) {
    LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len < 0) return "";
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

// A closed combo box: a row high, and on a terminal a second row below it, so that the point
// (1,1) lies in its edit part as the program expects.
int ClosedHeight() { return std::max(CellsY(1), 2); }

// The edit part: the combo box's width but for the drop button's cell.
int EditWidth(int comboWidth) { return std::max(1, comboWidth - CellsX(1)); }

void ShowList(HWND hwnd, ComboState& c, bool show) {
    if (show == c.dropped || !c.list) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT topLeft{r.left, r.top};
    HWND parent = GetParent(hwnd);
    if (parent) ScreenToClient(parent, &topLeft);
    int width = r.right - r.left;
    if (show) {
        NotifyParent(hwnd, CBN_DROPDOWN);
        if (!IsWindow(hwnd)) return;
        c.dropped = true;
        // The list selects the entry that matches the edit text, if any.
        char text[256] = {};
        if (c.edit) GetWindowText(c.edit, text, sizeof text);
        LRESULT match = text[0] ? SendMessage(c.list, LB_FINDSTRINGEXACT, 0xFFFF, reinterpret_cast<LPARAM>(text)) : LB_ERR;
        SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(match), 0);
        MoveWindow(hwnd, topLeft.x, topLeft.y, width, CellsY(1 + c.listRows), TRUE);
        if (c.edit) MoveWindow(c.edit, 0, 0, EditWidth(width), CellsY(1), TRUE);
        MoveWindow(c.list, 0, CellsY(1), width, CellsY(c.listRows), TRUE);
        ShowWindow(c.list, SW_SHOWNA);
        SetOverlay(hwnd, true);
        // While the list is down, every click comes here: one outside closes it.
        SetCapture(hwnd);
    } else {
        c.dropped = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        ShowWindow(c.list, SW_HIDE);
        MoveWindow(c.list, 0, ClosedHeight(), width, CellsY(c.listRows), FALSE);
        SetOverlay(hwnd, false);
        MoveWindow(hwnd, topLeft.x, topLeft.y, width, ClosedHeight(), TRUE);
        if (c.edit) MoveWindow(c.edit, 0, 0, EditWidth(width), ClosedHeight(), TRUE);
        InvalidateRect(parent, nullptr, TRUE);
        NotifyParent(hwnd, CBN_CLOSEUP);
    }
}

// Makes entry `index` the selection: the edit shows it, selected.
void PickEntry(HWND hwnd, ComboState& c, int index, bool notify) {
    SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SetEditQuietly(hwnd, c, index >= 0 ? ItemText(c.list, index) : std::string(), true);
    if (notify) NotifyParent(hwnd, CBN_SELCHANGE);
}

void PaintCombo(HWND hwnd, ComboState& c) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillClient(hwnd, r, FaceAttr());
    bool enabled = IsWindowEnabled(hwnd) != 0;
    CellAttr button = enabled ? AttrFor(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE), AttrReverse) : DisabledAttr();
    if (!c.edit) {
        // A drop-down list without an edit part shows the chosen entry itself.
        LRESULT sel = SendMessage(c.list, LB_GETCURSEL, 0, 0);
        std::string text = sel >= 0 ? ItemText(c.list, static_cast<int>(sel)) : std::string();
        int room = std::max(0, r.right - CellsX(1));
        CellAttr field = !enabled ? DisabledAttr() : GetFocus() == hwnd ? HighlightAttr() : WindowAttr();
        FillClient(hwnd, RECT{0, 0, static_cast<int16_t>(room), static_cast<int16_t>(CellsY(1))}, field);
        PutClientText(hwnd, 0, 0, text.substr(0, CharactersThatFit(text, room)), field);
    }
    PutClientCells(hwnd, r.right - CellsX(1), 0, c.dropped ? "^" : "v", button);
    EndPaint(hwnd, &ps);
}

void CreateCombo(HWND hwnd, ComboState& c, const CREATESTRUCT* cs) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The scroll-bar style is for the list, not for the combo box's own frame.
    c.listScroll = (style & WS_VSCROLL) != 0;
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL)));
    int width = cs ? cs->cx : CellsX(10), height = cs ? cs->cy : CellsY(2);
    c.listRows = std::max(1, height / CellsY(1) - 1);
    c.width = width;
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (ComboType(hwnd) != CBS_DROPDOWNLIST) {
        c.edit = CreateWindow("EDIT", cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "",
                              editStyle, 0, 0, EditWidth(width), ClosedHeight(), hwnd, static_cast<HMENU>(1001),
                              cs ? cs->hInstance : 0, nullptr);
    }
    DWORD listStyle = WS_CHILD | (c.listScroll ? WS_VSCROLL : 0);
    // While closed, the list lies below the combo box, away from the point (1,1).
    c.list = CreateWindow("COMBOLBOX", "", listStyle, 0, ClosedHeight(), width, CellsY(c.listRows), hwnd, static_cast<HMENU>(1000),
                          cs ? cs->hInstance : 0, nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT p{r.left, r.top};
    if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &p);
    MoveWindow(hwnd, p.x, p.y, width, ClosedHeight(), FALSE);
}

void FocusCombo(HWND hwnd, ComboState& c) {
    if (c.edit) {
        SetFocus(c.edit);
        SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void EnableCombo(HWND hwnd, ComboState& c, bool enable) {
    if (c.edit) EnableWindow(c.edit, enable);
    if (!enable) ShowList(hwnd, c, false);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Notices of the edit part become the combo box's own.
void EditNotice(HWND hwnd, ComboState& c, LPARAM lParam) {
    if (LOWORD(lParam) != c.edit || !c.edit) return;
    WORD code = HIWORD(lParam);
    if (c.quiet) return;
    if (code == EN_CHANGE) {
        SendMessage(c.list, LB_SETCURSEL, 0xFFFF, 0);
        NotifyParent(hwnd, CBN_EDITCHANGE);
    } else if (code == EN_UPDATE) {
        NotifyParent(hwnd, CBN_EDITUPDATE);
    } else if (code == EN_SETFOCUS) {
        NotifyParent(hwnd, CBN_SETFOCUS);
    } else if (code == EN_KILLFOCUS) {
        ShowList(hwnd, c, false);
        NotifyParent(hwnd, CBN_KILLFOCUS);
    }
}

// A key the edit part passes on: F4 drops or closes the list, Enter and Escape close it, the
// arrows and page keys move the selection.
void EditKey(HWND hwnd, ComboState& c, WPARAM key) {
    int count = static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    int cur = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
    switch (key) {
    case VK_F4: ShowList(hwnd, c, !c.dropped); return;
    case VK_RETURN:
    case VK_ESCAPE:
        if (c.dropped) {
            if (key == VK_ESCAPE) NotifyParent(hwnd, CBN_SELENDCANCEL);
            else NotifyParent(hwnd, CBN_SELENDOK);
            ShowList(hwnd, c, false);
        }
        return;
    default: break;
    }
    if (count == 0) return;
    int to = cur;
    switch (key) {
    case VK_UP: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = cur < 0 ? 0 : cur + 1; break;
    case VK_PRIOR: to = cur - c.listRows + 1; break;
    case VK_NEXT: to = cur + c.listRows - 1; break;
    default: return;
    }
    to = std::clamp(to, 0, count - 1);
    if (to != cur) PickEntry(hwnd, c, to, true);
}

// An entry picked in the list: it becomes the selection and the list closes.
void ListPick(HWND hwnd, ComboState& c, int index) {
    PickEntry(hwnd, c, index, true);
    if (IsWindow(hwnd)) {
        NotifyParent(hwnd, CBN_SELENDOK);
        ShowList(hwnd, c, false);
    }
}

// While the list is down every click comes here (the combo box has the capture): one on a row
// picks it, one on the list's scroll bar scrolls, one anywhere else closes the list. While it is
// up, a click on the drop button or the face drops it.
void ClickCombo(HWND hwnd, ComboState& c, LPARAM lParam) {
    if (!IsWindowEnabled(hwnd)) return;
    if (c.dropped) {
        POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        RECT listArea{0, static_cast<int16_t>(CellsY(1)), static_cast<int16_t>(c.width),
                      static_cast<int16_t>(CellsY(1 + c.listRows))};
        if (PtInRect(&listArea, p)) {
            int row = CellOfY(p.y) - 1;
            if (c.listScroll && p.x >= c.width - GetSystemMetrics(SM_CXVSCROLL)) {
                // The list's scroll bar: its arrows and the track between them.
                WPARAM code = row == 0 ? SB_LINEUP : row == c.listRows - 1 ? SB_LINEDOWN
                              : row < c.listRows / 2 ? SB_PAGEUP : SB_PAGEDOWN;
                SendMessage(c.list, WM_VSCROLL, code, 0);
                return;
            }
            int index = static_cast<int>(SendMessage(c.list, LB_GETTOPINDEX, 0, 0)) + row;
            if (index < static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0)))
                SendMessage(hwnd, CBI_LISTPICK, static_cast<WPARAM>(index), 0);
            return;
        }
        // Anywhere else (the edit row and the drop button included) closes the list.
        NotifyParent(hwnd, CBN_SELENDCANCEL);
        if (IsWindow(hwnd)) ShowList(hwnd, c, false);
        return;
    }
    // The drop button, or the combo box's own face.
    if (c.edit && GetFocus() != c.edit) SetFocus(c.edit);
    if (IsWindow(hwnd)) ShowList(hwnd, c, true);
}

LRESULT GetComboText(ComboState& c, WPARAM size, LPARAM buffer) {
    if (c.edit) return SendMessage(c.edit, WM_GETTEXT, size, buffer);
    if (size && buffer) reinterpret_cast<char*>(buffer)[0] = 0;
    return 0;
}

LRESULT SetComboSelection(HWND hwnd, ComboState& c, WPARAM index) {
    int i = static_cast<int16_t>(index);
    LRESULT r = SendMessage(c.list, LB_SETCURSEL, index, 0);
    SetEditQuietly(hwnd, c, r >= 0 ? ItemText(c.list, i) : std::string(), true);
    if (!c.edit) InvalidateRect(hwnd, nullptr, FALSE);
    return r;
}

LRESULT SelectComboString(HWND hwnd, ComboState& c, WPARAM after, LPARAM text) {
    LRESULT i = SendMessage(c.list, LB_SELECTSTRING, after, text);
    if (i >= 0) SetEditQuietly(hwnd, c, ItemText(c.list, static_cast<int>(i)), true);
    return i;
}

// The rectangle of the combo box with its list down, in screen coordinates.
LRESULT DroppedControlRect(HWND hwnd, const ComboState& c, RECT* r) {
    if (!r) return CB_ERR;
    GetWindowRect(hwnd, r);
    r->bottom = static_cast<int16_t>(r->top + CellsY(1 + c.listRows));
    return TRUE;
}

}  // namespace

LRESULT ComboBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* cp = Combo(hwnd);
    if (!cp) return 0;
    auto keep = KeepAlive(hwnd);
    ComboState& c = *cp;
    switch (message) {
    case WM_CREATE: CreateCombo(hwnd, c, reinterpret_cast<CREATESTRUCT*>(lParam)); return 0;
    case WM_PAINT: PaintCombo(hwnd, c); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS: FocusCombo(hwnd, c); return 0;
    case WM_KILLFOCUS:
        if (!c.edit) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE: EnableCombo(hwnd, c, wParam != 0); return 0;
    case WM_COMMAND: EditNotice(hwnd, c, lParam); return 0;
    case CBI_EDITKEY: EditKey(hwnd, c, wParam); return 0;
    case CBI_LISTPICK: ListPick(hwnd, c, static_cast<int16_t>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: ClickCombo(hwnd, c, lParam); return 0;
    case WM_SETTEXT:
        SetEditQuietly(hwnd, c, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        return TRUE;
    case WM_GETTEXT: return GetComboText(c, wParam, lParam);
    case WM_GETTEXTLENGTH: return c.edit ? SendMessage(c.edit, WM_GETTEXTLENGTH, 0, 0) : 0;
    case WM_CLEAR:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_UNDO:
        return c.edit ? SendMessage(c.edit, message, wParam, lParam) : 0;
    case CB_LIMITTEXT: return c.edit ? (SendMessage(c.edit, EM_LIMITTEXT, wParam, 0), TRUE) : CB_ERR;
    case CB_GETEDITSEL: return c.edit ? SendMessage(c.edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return c.edit ? (SendMessage(c.edit, EM_SETSEL, 0, lParam), TRUE) : CB_ERR;
    case CB_ADDSTRING: return SendMessage(c.list, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return SendMessage(c.list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return SendMessage(c.list, LB_DELETESTRING, wParam, 0);
    case CB_GETCOUNT: return SendMessage(c.list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return SendMessage(c.list, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return SetComboSelection(hwnd, c, wParam);
    case CB_GETLBTEXT: return SendMessage(c.list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(c.list, LB_GETTEXTLEN, wParam, 0);
    case CB_RESETCONTENT: return SendMessage(c.list, LB_RESETCONTENT, 0, 0);
    case CB_FINDSTRING: return SendMessage(c.list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(c.list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: return SelectComboString(hwnd, c, wParam, lParam);
    case CB_GETITEMDATA: return SendMessage(c.list, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return SendMessage(c.list, LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN: ShowList(hwnd, c, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
    case CB_GETITEMHEIGHT: return CellsY(1);
    case CB_SETITEMHEIGHT: return 0;
    case CB_GETDROPPEDCONTROLRECT: return DroppedControlRect(hwnd, c, reinterpret_cast<RECT*>(lParam));
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
