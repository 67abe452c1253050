// The single-line edit control: typing, selection, the caret, automatic
// horizontal scrolling, a length limit, case conversion, one level of undo
// and cut, copy and paste through the layer's clipboard.
//
// The text itself is the window text; the control keeps the selection (an
// anchor and the caret end), the first shown character and the undo copy.
#include "platform/user/controls.h"

#include "platform/kernel/kernel.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

constexpr int DefaultLimit = 30000;

struct EditState {
    int anchor = 0, caret = 0;  // selection from anchor to caret
    int scroll = 0;             // first character shown
    int limit = DefaultLimit;
    bool modified = false;
    bool readOnly = false;
    bool undoValid = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    bool typingRun = false;  // consecutive typing shares one undo step
    bool tracking = false;
};

EditState* Edit(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (!w->moduleData) w->moduleData = std::make_shared<EditState>();
    return static_cast<EditState*>(w->moduleData.get());
}

std::string TextOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? w->text : std::string();
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

int Width(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.right));
}

// The caret: a unit across (a cell on a terminal, a line on a screen of pixels), a row high.
int CaretWidth() { return 1; }

// The text as the field shows it: a password's characters as stars.
std::string Shown(HWND hwnd) {
    std::string text = TextOf(hwnd);
    if (StyleOf(hwnd) & ES_PASSWORD) text.assign(text.size(), '*');
    return text;
}

bool InCombo(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return false;
    char cls[16];
    GetClassName(parent, cls, sizeof cls);
    return ResourceNameEquals("COMBOBOX", cls);
}

// Scrolls so that the caret, after the measured text before it, lies inside the field (the
// field's last unit keeps room for it after the text).
void KeepCaretVisible(HWND hwnd, EditState& e) {
    const std::string text = Shown(hwnd);
    const int n = static_cast<int>(text.size());
    const int room = Width(hwnd) - CaretWidth();
    const std::vector<int> stops = TextStops(text);
    const int caret = std::clamp(e.caret, 0, n);
    e.scroll = std::clamp(e.scroll, 0, n);
    if (caret < e.scroll) e.scroll = caret;
    while (e.scroll < caret && stops[static_cast<size_t>(caret)] - stops[static_cast<size_t>(e.scroll)] > room) ++e.scroll;
    if (GetFocus() == hwnd) SetCaretPos(stops[static_cast<size_t>(caret)] - stops[static_cast<size_t>(e.scroll)], 0);
}

void Refresh(HWND hwnd, EditState& e) {
    KeepCaretVisible(hwnd, e);
    InvalidateRect(hwnd, nullptr, TRUE);
}

std::string Convert(HWND hwnd, const std::string& s) {
    DWORD style = StyleOf(hwnd);
    std::string out = s;
    if (style & ES_LOWERCASE)
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (style & ES_UPPERCASE)
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void SaveUndo(HWND hwnd, EditState& e) {
    e.undoValid = true;
    e.undoText = TextOf(hwnd);
    e.undoAnchor = e.anchor;
    e.undoCaret = e.caret;
}

// Puts the new text in place and tells the parent, as a change the user made.
void Commit(HWND hwnd, EditState& e, const std::string& text) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    w->text = text;
    e.modified = true;
    Refresh(hwnd, e);
    NotifyParent(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection by `insert`, within the limit (and, without
// automatic scrolling, within the width). Answers false when nothing fitted.
bool ReplaceSelection(HWND hwnd, EditState& e, const std::string& raw, bool typing) {
    std::string insert = Convert(hwnd, raw);
    // Only the first line of a pasted text goes into a single-line field.
    size_t nl = insert.find_first_of("\r\n");
    if (nl != std::string::npos) insert.resize(nl);
    std::string text = TextOf(hwnd);
    int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    int room = e.limit - (static_cast<int>(text.size()) - (hi - lo));
    bool cut = false;
    if (static_cast<int>(insert.size()) > room) {
        insert.resize(static_cast<size_t>(std::max(0, room)));
        cut = true;
    }
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        // Without scrolling, the text with the caret after it stays within the field.
        const bool password = (StyleOf(hwnd) & ES_PASSWORD) != 0;
        auto shownWidth = [&](size_t count) {
            std::string t = text;
            t.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), insert.substr(0, count));
            if (password) t.assign(t.size(), '*');
            return TextWidth(t);
        };
        // The most characters that fit: the width grows with every one taken.
        size_t fits = 0, over = insert.size() + 1;
        while (fits + 1 < over) {
            const size_t mid = fits + (over - fits) / 2;
            if (shownWidth(mid) <= Width(hwnd) - CaretWidth()) fits = mid;
            else over = mid;
        }
        if (fits < insert.size()) {
            insert.resize(fits);
            cut = true;
        }
    }
    if (insert.empty() && lo == hi) {
        if (cut) {
            MessageBeep(0);
            NotifyParent(hwnd, EN_MAXTEXT);
        }
        return false;
    }
    if (!(typing && e.typingRun)) SaveUndo(hwnd, e);
    e.typingRun = typing;
    text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), insert);
    e.anchor = e.caret = lo + static_cast<int>(insert.size());
    Commit(hwnd, e, text);
    if (cut && IsWindow(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
    return true;
}

void DeleteRange(HWND hwnd, EditState& e, int lo, int hi) {
    if (lo >= hi) return;
    SaveUndo(hwnd, e);
    e.typingRun = false;
    std::string text = TextOf(hwnd);
    text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    e.anchor = e.caret = lo;
    Commit(hwnd, e, text);
}

void CopySelection(HWND hwnd, EditState& e) {
    int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    if (lo >= hi || (StyleOf(hwnd) & ES_PASSWORD)) return;
    SetClipboardText(TextOf(hwnd).substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
}

void Paste(HWND hwnd, EditState& e) {
    if (e.readOnly) return;
    if (!OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(hwnd, e, text, false);
}

void Undo(HWND hwnd, EditState& e) {
    if (!e.undoValid || e.readOnly) return;
    std::string current = TextOf(hwnd);
    int a = e.anchor, c = e.caret;
    std::string restored = e.undoText;
    e.anchor = e.undoAnchor;
    e.caret = e.undoCaret;
    // Undoing again brings the undone change back.
    e.undoText = current;
    e.undoAnchor = a;
    e.undoCaret = c;
    e.typingRun = false;
    Commit(hwnd, e, restored);
}

void Clamp(HWND hwnd, EditState& e) {
    int n = static_cast<int>(TextOf(hwnd).size());
    e.anchor = std::clamp(e.anchor, 0, n);
    e.caret = std::clamp(e.caret, 0, n);
}

void Paint(HWND hwnd, EditState& e) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    CellAttr attr = ControlColours(hwnd, hdc, CTLCOLOR_EDIT, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
    CellAttr face = FaceAttr();
    bool enabled = IsWindowEnabled(hwnd) != 0;
    if (!enabled) attr = MakeAttr(NearestColour(GetSysColor(COLOR_GRAYTEXT)), AttrBackground(face));
    attr |= AttrField;
    // The field is the first row; rows below it (a combo box's edit part is two rows tall on a
    // terminal) show the face.
    FillClient(hwnd, r, face);
    RECT row{0, 0, r.right, static_cast<int16_t>(CellsY(1))};
    FillClient(hwnd, row, attr);
    const std::string text = Shown(hwnd);
    Clamp(hwnd, e);
    const int width = Width(hwnd);
    const int n = static_cast<int>(text.size());
    const int scroll = std::clamp(e.scroll, 0, n);
    int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    bool showSel = (GetFocus() == hwnd || (StyleOf(hwnd) & ES_NOHIDESEL)) && lo < hi;
    // Each run (before, in and after the selection) where the measured text before it ends.
    const std::vector<int> stops = TextStops(text);
    const CellAttr selected = static_cast<CellAttr>(HighlightAttr() | AttrField);
    const int bounds[] = {scroll, showSel ? std::max(lo, scroll) : n, showSel ? std::max(hi, scroll) : n, n};
    for (int k = 0; k < 3; ++k) {
        const int from = bounds[k], to = std::max(bounds[k], bounds[k + 1]);
        if (from >= to) continue;
        const int x = stops[static_cast<size_t>(from)] - stops[static_cast<size_t>(scroll)];
        if (x >= width) break;
        PutClientText(hwnd, x, 0, text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), k == 1 ? selected : attr);
    }
    EndPaint(hwnd, &ps);
}

// The character under a point of the field (the text's length past its end): the caret goes
// before it.
int PositionAt(HWND hwnd, EditState& e, LPARAM lParam, int textLength) {
    const int x = static_cast<int16_t>(LOWORD(lParam));
    const std::string text = Shown(hwnd);
    const int scroll = std::clamp(e.scroll, 0, static_cast<int>(text.size()));
    if (x < 0) return std::clamp(scroll + CellOfX(x), 0, textLength);
    const int at = CharacterAtUnits(text.substr(static_cast<size_t>(scroll)), x);
    return std::clamp(scroll + at, 0, textLength);
}

int SelectionStart(const EditState& e) { return std::min(e.anchor, e.caret); }
int SelectionEnd(const EditState& e) { return std::max(e.anchor, e.caret); }

void DeleteSelection(HWND hwnd, EditState& e) { DeleteRange(hwnd, e, SelectionStart(e), SelectionEnd(e)); }

// Ctrl+X, Shift+Delete and WM_CUT.
void CutSelection(HWND hwnd, EditState& e) {
    if (e.readOnly) return;
    CopySelection(hwnd, e);
    DeleteSelection(hwnd, e);
}

void OnCreate(HWND hwnd, EditState& e) {
    e.readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    if (Window* w = FindWindowRecord(hwnd)) w->text = Convert(hwnd, w->text);
}

LRESULT OnGetDlgCode(HWND hwnd) {
    // While its combo box's list is down, Enter and Escape belong to the list.
    if (InCombo(hwnd) && SendMessage(GetParent(hwnd), CB_GETDROPPEDSTATE, 0, 0))
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
}

void OnSetFocus(HWND hwnd, EditState& e) {
    CreateCaret(hwnd, 0, CaretWidth(), CellsY(1));
    KeepCaretVisible(hwnd, e);
    ShowCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_SETFOCUS);
}

void OnKillFocus(HWND hwnd, EditState& e) {
    HideCaret(hwnd);
    DestroyCaret();
    e.tracking = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_KILLFOCUS);
}

// A new text from the program: the selection, the undo copy and the modified flag start afresh.
LRESULT OnSetText(HWND hwnd, EditState& e, LPCSTR newText) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    std::string text = Convert(hwnd, newText ? newText : "");
    if (static_cast<int>(text.size()) > e.limit && e.limit > 0) text.resize(static_cast<size_t>(e.limit));
    w->text = text;
    e.anchor = e.caret = e.scroll = 0;
    e.undoValid = false;
    e.typingRun = false;
    e.modified = false;
    Refresh(hwnd, e);
    NotifyParent(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
    return TRUE;
}

void OnChar(HWND hwnd, EditState& e, unsigned char ch) {
    switch (ch) {
    case 8: {  // Backspace
        if (e.readOnly) return;
        int lo = SelectionStart(e), hi = SelectionEnd(e);
        if (lo == hi && lo > 0) --lo;
        DeleteRange(hwnd, e, lo, hi);
        return;
    }
    case 3: CopySelection(hwnd, e); return;  // Ctrl+C
    case 22: Paste(hwnd, e); return;         // Ctrl+V
    case 24: CutSelection(hwnd, e); return;  // Ctrl+X
    case 26: Undo(hwnd, e); return;          // Ctrl+Z
    default: break;
    }
    if (ch < 32 || ch == 127) return;
    if (ch >= 128) {
        // Beyond ASCII: the screen cannot show it, and no text of the program holds it.
        MessageBeep(0);
        return;
    }
    if (e.readOnly) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, e, std::string(1, static_cast<char>(ch)), true);
}

void OnKeyDown(HWND hwnd, EditState& e, WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = static_cast<int>(TextOf(hwnd).size());
    auto move = [&](int to) {
        e.caret = std::clamp(to, 0, n);
        if (!shift) e.anchor = e.caret;
        e.typingRun = false;
        Refresh(hwnd, e);
    };
    switch (key) {
    case VK_LEFT: move(e.caret - 1); return;
    case VK_RIGHT: move(e.caret + 1); return;
    case VK_HOME: move(0); return;
    case VK_END: move(n); return;
    case VK_DELETE:
        if (shift) {
            CutSelection(hwnd, e);
        } else if (!e.readOnly) {
            int lo = SelectionStart(e), hi = SelectionEnd(e);
            if (lo == hi) hi = std::min(n, hi + 1);
            DeleteRange(hwnd, e, lo, hi);
        }
        return;
    case VK_INSERT:
        if (ctrl) CopySelection(hwnd, e);
        else if (shift) Paste(hwnd, e);
        return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_F4:
    case VK_RETURN:
    case VK_ESCAPE:
        if (InCombo(hwnd)) SendMessage(GetParent(hwnd), CBI_EDITKEY, key, 0);
        return;
    case VK_TAB:
        // Tab from a dropped list takes what is chosen and goes on to the next control.
        if (InCombo(hwnd)) {
            HWND combo = GetParent(hwnd);
            SendMessage(combo, CBI_EDITKEY, VK_RETURN, 0);
            if (HWND dialog = GetParent(combo)) PostMessage(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        }
        return;
    default: return;
    }
}

void OnButtonDown(HWND hwnd, EditState& e, WPARAM keys, LPARAM lParam) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;
    int pos = PositionAt(hwnd, e, lParam, static_cast<int>(TextOf(hwnd).size()));
    e.caret = pos;
    if (!(keys & MK_SHIFT)) e.anchor = pos;
    e.tracking = true;
    e.typingRun = false;
    SetCapture(hwnd);
    Refresh(hwnd, e);
}

void OnMouseMove(HWND hwnd, EditState& e, LPARAM lParam) {
    if (!e.tracking) return;
    e.caret = PositionAt(hwnd, e, lParam, static_cast<int>(TextOf(hwnd).size()));
    Refresh(hwnd, e);
}

void OnButtonUp(EditState& e) {
    if (!e.tracking) return;
    e.tracking = false;
    ReleaseCapture();
}

// A double click selects the word under the mouse: the run of characters between blanks.
void OnDoubleClick(HWND hwnd, EditState& e, LPARAM lParam) {
    std::string text = TextOf(hwnd);
    int pos = PositionAt(hwnd, e, lParam, static_cast<int>(text.size()));
    int lo = pos, hi = pos;
    while (lo > 0 && text[static_cast<size_t>(lo - 1)] != ' ') --lo;
    while (hi < static_cast<int>(text.size()) && text[static_cast<size_t>(hi)] != ' ') ++hi;
    e.anchor = lo;
    e.caret = hi;
    Refresh(hwnd, e);
}

// lParam: start in the low word, end in the high word; an end of -1 (0xFFFF) is the end of
// the text, a start of -1 removes the selection.
void OnSetSel(HWND hwnd, EditState& e, LPARAM lParam) {
    int n = static_cast<int>(TextOf(hwnd).size());
    int start = static_cast<int16_t>(LOWORD(lParam)), end = static_cast<int16_t>(HIWORD(lParam));
    if (start == -1) {
        e.anchor = e.caret;
    } else {
        if (end == -1) end = n;
        e.anchor = std::clamp(start, 0, n);
        e.caret = std::clamp(end, 0, n);
    }
    e.typingRun = false;
    Refresh(hwnd, e);
}

// The buffer's first word says how many characters fit; no terminator is added.
LRESULT OnGetLine(HWND hwnd, char* buffer) {
    if (!buffer) return 0;
    WORD room;
    std::memcpy(&room, buffer, sizeof room);
    std::string text = TextOf(hwnd);
    size_t n = std::min<size_t>(text.size(), room);
    std::memcpy(buffer, text.data(), n);
    return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* ep = Edit(hwnd);
    if (!ep) return 0;
    auto keep = KeepAlive(hwnd);
    EditState& e = *ep;
    switch (message) {
    case WM_CREATE: OnCreate(hwnd, e); return 0;
    case WM_PAINT: Paint(hwnd, e); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd);
    case WM_SETFOCUS: OnSetFocus(hwnd, e); return 0;
    case WM_KILLFOCUS: OnKillFocus(hwnd, e); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: return OnSetText(hwnd, e, reinterpret_cast<LPCSTR>(lParam));
    case WM_CHAR: OnChar(hwnd, e, static_cast<unsigned char>(wParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, e, wParam); return 0;
    case WM_SYSKEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && InCombo(hwnd)) {
            SendMessage(GetParent(hwnd), CBI_EDITKEY, VK_F4, 0);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, e, wParam, lParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, e, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(e); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(hwnd, e, lParam); return 0;
    case EM_GETSEL:
        return MAKELRESULT(static_cast<WORD>(SelectionStart(e)), static_cast<WORD>(SelectionEnd(e)));
    case EM_SETSEL: OnSetSel(hwnd, e, lParam); return TRUE;
    case EM_REPLACESEL:
        if (!e.readOnly) ReplaceSelection(hwnd, e, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        return 0;
    case EM_LIMITTEXT:
        e.limit = wParam == 0 ? DefaultLimit : wParam;
        return 0;
    case EM_CANUNDO: return e.undoValid ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        Undo(hwnd, e);
        return e.undoValid ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: e.undoValid = false; return 0;
    case EM_GETMODIFY: return e.modified ? TRUE : FALSE;
    case EM_SETMODIFY: e.modified = wParam != 0; return 0;
    case EM_SETREADONLY: e.readOnly = wParam != 0; return TRUE;
    case EM_GETLINECOUNT: return 1;
    case EM_LINELENGTH: return static_cast<LRESULT>(TextOf(hwnd).size());
    case EM_LINEINDEX: return 0;
    case EM_GETLINE: return OnGetLine(hwnd, reinterpret_cast<char*>(lParam));
    case WM_CUT: CutSelection(hwnd, e); return 0;
    case WM_COPY: CopySelection(hwnd, e); return 0;
    case WM_PASTE: Paste(hwnd, e); return 0;
    case WM_CLEAR:
        if (!e.readOnly) DeleteSelection(hwnd, e);
        return 0;
    case WM_SIZE: KeepCaretVisible(hwnd, e); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
