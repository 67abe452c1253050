// The control classes' registration and shared helpers, static texts,
// buttons, scroll-bar controls and the clipboard.
#include "platform/user/controls.h"

#include "platform/kernel/kernel.h"
#include "platform/user/text_fit.h"
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace platform {

// Safe to call again: a name that FindClass already knows is skipped, so an existing class keeps
// its procedure and style.
void RegisterControlClasses() {
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
        int background;  // the system colour an erase fills with
    };
    const Entry entries[] = {
        {"STATIC", StaticWndProc, 0, COLOR_BTNFACE},
        {"BUTTON", ButtonWndProc, CS_DBLCLKS, COLOR_BTNFACE},
        {"EDIT", EditWndProc, CS_DBLCLKS, COLOR_WINDOW},
        {"LISTBOX", ListBoxWndProc, CS_DBLCLKS, COLOR_WINDOW},
        {"COMBOLBOX", ListBoxWndProc, CS_DBLCLKS, COLOR_WINDOW},
        {"COMBOBOX", ComboBoxWndProc, CS_DBLCLKS, COLOR_BTNFACE},
        {"SCROLLBAR", ScrollBarWndProc, 0, COLOR_SCROLLBAR},
    };
    for (const Entry& e : entries) {
        if (FindClass(e.name)) continue;
        WNDCLASS wc{};
        wc.style = e.style;
        wc.lpfnWndProc = e.proc;
        wc.lpszClassName = e.name;
        // The class brush is a system colour index plus one, so that index 0, COLOR_SCROLLBAR,
        // doesn't turn into a null brush.
        wc.hbrBackground = static_cast<HBRUSH>(e.background + 1);
        RegisterClass(&wc);
        // The flag belongs on the stored class record, not on wc, so the record is looked up after
        // registering; a failed registration leaves nothing to mark.
        if (WindowClass* c = FindClass(e.name)) c->system = true;
    }
}

// An explicit target takes the place of the parent; with neither, nothing is sent. The message is
// sent, not posted, so its handler can destroy the control before this returns. Callers that go on
// using the control check IsWindow or hold KeepAlive.
void NotifyParent(HWND control, WORD code, HWND target) {
    if (!target) target = GetParent(control);
    if (!target) return;
    SendMessage(target, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control, code));
}

bool BrushColour(HBRUSH brush, COLORREF* colour) {
    if (!brush) return false;
    return GdiBrushColour(brush, colour);
}

// The defaults go into the device context first and the parent is asked second, so whatever the
// parent sets while handling WM_CTLCOLOR wins. A brush it returns wins in turn over the background
// colour it set. Without a parent the defaults stand.
CellAttr ControlColours(HWND control, HDC hdc, WORD type, COLORREF text, COLORREF background) {
    SetTextColor(hdc, text);
    SetBkColor(hdc, background);
    HWND parent = GetParent(control);
    LRESULT brush = parent ? SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(control, type)) : 0;
    COLORREF back = GetBkColor(hdc);
    COLORREF fromBrush;
    if (brush && BrushColour(static_cast<HBRUSH>(brush), &fromBrush)) back = fromBrush;
    return AttrFor(GetTextColor(hdc), back);
}

// Splits at newlines first, then wraps each paragraph by measured width. Each line carries its own
// underline index, or -1. Empty lines are kept: "ab\n" gives "ab" and "", and an empty text gives
// one empty line.
std::vector<TextLine> LayoutText(const std::string& text, int width, bool wrap, bool prefix, bool bold) {
    std::vector<TextLine> lines;
    int ul = -1;
    std::string plain = prefix ? StripMnemonic(text, &ul) : text;
    const TextMeasure measure = [bold](const std::string& t) { return TextWidth(t, bold); };
    size_t pos = 0;
    for (;;) {
        size_t nl = plain.find('\n', pos);
        std::string para = plain.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // The mnemonic's index counts from the start of the whole text and is made relative to its
        // paragraph, later to its line. In "ab\ncdef" with index 5 the second paragraph starts at
        // 3, so its index is 2, the 'e'; the first paragraph gets -1.
        int paraUl = (ul >= static_cast<int>(pos) && ul < static_cast<int>(pos + para.size())) ? ul - static_cast<int>(pos) : -1;
        if (!para.empty() && para.back() == '\r') para.pop_back();
        size_t start = 0;
        if (para.empty()) lines.push_back({"", -1});
        while (start < para.size()) {
            size_t end = para.size();
            // The loop moves on by what FitLine answers, so it relies on at least one character
            // being taken even when the width is too small for it.
            if (wrap && width > 0) end = start + FitLine(para, start, width, measure);
            int lineUl = (paraUl >= static_cast<int>(start) && paraUl < static_cast<int>(end)) ? paraUl - static_cast<int>(start) : -1;
            lines.push_back({para.substr(start, end - start), lineUl});
            // Blanks at a wrap point are dropped, so a continued line starts with its word. Blanks
            // at the start of a paragraph stay, as the skipping comes only after a line was taken.
            start = end;
            while (wrap && start < para.size() && para[start] == ' ') ++start;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// stops[i] is the width of the text before character i, so stops[n + 1] is the width with
// character n included. With stops 0, 8, 16, 24 and a room of 20 the answer is 2, because 16 fits
// and 24 doesn't.
size_t CharactersThatFit(const std::string& text, int room, bool bold) {
    if (room <= 0) return 0;
    const std::vector<int> stops = TextStops(text, bold);
    size_t n = 0;
    while (n < text.size() && stops[n + 1] <= room) ++n;
    return n;
}

void PutClientCells(HWND hwnd, int x, int y, const std::string& text, CellAttr attr) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The whole cell is the mark's, its character in the cell's first unit.
        const int left = x + CellsX(static_cast<int>(i));
        // The cell is filled before its character is drawn; the other way round the fill would
        // cover the character.
        FillClient(hwnd, RECT{static_cast<int16_t>(left), static_cast<int16_t>(y), static_cast<int16_t>(left + CellsX(1)),
                              static_cast<int16_t>(y + CellsY(1))},
                   attr);
        PutClientText(hwnd, left, y, std::string(1, text[i]), attr);
    }
}

namespace {
// Built on first use, so it can be called before this file's other statics are set up. A handle
// stays in the set until SetOverlay takes it out.
std::set<HWND>& Overlays() {
    static std::set<HWND> overlays;
    return overlays;
}
}  // namespace

namespace {
std::set<HWND>& LaidOut() {
    static std::set<HWND> laidOut;
    return laidOut;
}
}  // namespace

// Only records the choice and repaints nothing; StaticWndProc reads it at its next WM_PAINT and
// then stops wrapping the text itself.
void SetLinesLaidOut(HWND hwnd, bool on) {
    if (on) LaidOut().insert(hwnd);
    else LaidOut().erase(hwnd);
}
bool LinesLaidOut(HWND hwnd) { return LaidOut().count(hwnd) != 0; }

void SetOverlay(HWND hwnd, bool on) {
    if (on) Overlays().insert(hwnd);
    else Overlays().erase(hwnd);
}
bool IsOverlay(HWND hwnd) { return Overlays().count(hwnd) != 0; }

// ---- Static texts and frames ----
namespace {
// A static's line as pieces: its mnemonic underlined.
ScreenTextLine StaticLine(const TextLine& l, CellAttr attr) {
    ScreenTextLine line;
    line.base = attr;
    const int n = static_cast<int>(l.text.size());
    // Covers -1 for no mnemonic and an empty line too, where n is 0 and no index is valid.
    if (l.underline < 0 || l.underline >= n) {
        line.pieces.push_back(ScreenTextPiece{l.text, attr});
        return line;
    }
    const size_t u = static_cast<size_t>(l.underline);
    // Up to three pieces, with empty ones left out: "Open" with index 1 becomes "O", an underlined
    // "p" and "en"; with index 0 there is no first piece.
    if (u > 0) line.pieces.push_back(ScreenTextPiece{l.text.substr(0, u), attr});
    line.pieces.push_back(ScreenTextPiece{l.text.substr(u, 1), static_cast<CellAttr>(attr | AttrUnderline)});
    if (u + 1 < l.text.size()) line.pieces.push_back(ScreenTextPiece{l.text.substr(u + 1), attr});
    return line;
}
}  // namespace

// A static keeps no state of its own: each paint works from the style, the window text and the
// LinesLaidOut mark.
LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        RECT r;
        GetClientRect(hwnd, &r);
        DWORD type = style & SS_TYPEMASK;
        CellAttr attr = ControlColours(hwnd, hdc, CTLCOLOR_STATIC, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
        // Only the text colour turns grey; the background stays the one the parent chose through
        // ControlColours.
        if (!IsWindowEnabled(hwnd)) attr = MakeAttr(NearestColour(GetSysColor(COLOR_GRAYTEXT)), AttrBackground(attr));
        FillClient(hwnd, r, attr);
        int w = r.right, h = r.bottom;
        if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME) {
            CellAttr frame = MakeAttr(type == SS_BLACKFRAME ? ColourBlack : (type == SS_GRAYFRAME ? 8 : 15),
                                      AttrBackground(attr));
            DrawClientBoxLines(hwnd, r, frame);
        } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
            int colour = type == SS_BLACKRECT ? ColourBlack : (type == SS_GRAYRECT ? 8 : 15);
            // Text and background get the same colour, so the cells look solid whichever of the
            // two is shown.
            FillClient(hwnd, r, MakeAttr(colour, colour));
        } else {
            char text[512];
            GetWindowText(hwnd, text, sizeof text);
            const bool laidOut = LinesLaidOut(hwnd);
            // These three types wrap at the control's width; the rest break at newlines only.
            // Lines already laid out must not be wrapped again, or their breaks could move.
            bool wrap = !laidOut && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            std::vector<TextLine> lines = LayoutText(text, w, wrap, !(style & SS_NOPREFIX));
            // A line is drawn when its top lies inside the control, so the last may be cut off.
            // With rows of 16 units and a height of 40, the rows at 0, 16 and 32 are drawn and the
            // one at 48 isn't.
            for (size_t i = 0; i < lines.size() && CellsY(static_cast<int>(i)) < h; ++i) {
                const int y = CellsY(static_cast<int>(i));
                if (laidOut) {
                    // Laid out by the measured width already: each line as one flow.
                    PutClientTextLine(hwnd, 0, y, w, StaticLine(lines[i], attr));
                    continue;
                }
                const int width = TextWidth(lines[i].text);
                // With a width of 100 and a line of 60, centred text starts at 20 and
                // right-aligned text at 40.
                int x = type == SS_CENTER ? (w - width) / 2 : type == SS_RIGHT ? w - width : 0;
                PutClientText(hwnd, x, y, lines[i].text, attr, lines[i].underline);
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area, so there is nothing left to erase.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Buttons ----
namespace {

// pressed is how the button looks, tracking is a mouse press in progress. They differ when the
// pointer is dragged off a held button (tracking only) and while the space bar is down (pressed
// only).
struct ButtonState {
    // 0 is clear, 1 checked, 2 the third state of a three-state box.
    UINT check = 0;
    bool pressed = false;
    bool tracking = false;
};

// The state is made on first use and owned by the window record, so the pointer is good only as
// long as that record. moduleData is untyped and other control classes keep their own state there:
// pass only button windows.
ButtonState* Button(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (!w->moduleData) w->moduleData = std::make_shared<ButtonState>();
    return static_cast<ButtonState*>(w->moduleData.get());
}

DWORD ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The check state changes before the parent is told, so a handler that asks BM_GETCHECK gets the
// new value. Only the automatic types change here; for the plain check, radio and three-state
// types the program sets the mark itself.
void ButtonClicked(HWND hwnd) {
    ButtonState* b = Button(hwnd);
    if (!b) return;
    DWORD type = ButtonType(hwnd);
    if (type == BS_GROUPBOX) return;
    if (type == BS_AUTOCHECKBOX) {
        b->check = b->check ? 0 : 1;
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if (type == BS_AUTO3STATE) {
        // Steps 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0.
        b->check = static_cast<UINT>((b->check + 1) % 3);
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if (type == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(hwnd);
        if (Window* p = FindWindowRecord(parent)) {
            for (HWND h : p->children) {
                if (h == hwnd || ButtonType(h) != BS_AUTORADIOBUTTON) continue;
                // The type is only a few style bits, which mean something else in another class,
                // so the class name is checked before a sibling is taken for a radio button.
                // BM_SETCHECK sends no BN_CLICKED, so the parent hears only of the clicked button.
                char cls[16];
                GetClassName(h, cls, sizeof cls);
                if (ResourceNameEquals("BUTTON", cls)) SendMessage(h, BM_SETCHECK, 0, 0);
            }
        }
        b->check = 1;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

}  // namespace

// True when the backend draws the controls' boxes, frames and focus itself; PaintButton then
// leaves those out and puts only the text.
bool DesktopLook() { return CurrentBackend()->drawsControls(); }

// Unlike Button this only looks: a window without state answers not pressed and unchecked, and
// none is made for it. check may be null.
bool ButtonLook(HWND hwnd, UINT* check) {
    Window* w = FindWindowRecord(hwnd);
    const ButtonState* b = w && w->moduleData ? static_cast<ButtonState*>(w->moduleData.get()) : nullptr;
    if (check) *check = b ? b->check : 0;
    return b && b->pressed;
}

namespace {

// Three ways to paint: a group box draws its frame and title, check and radio types a mark with
// text beside it, everything else a label in brackets. ul is the mnemonic's index in the label
// without its ampersand and must move along with anything put before the label.
void PaintButton(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    ButtonState* b = Button(hwnd);
    DWORD type = ButtonType(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    int w = r.right, h = r.bottom;
    CellAttr face = ControlColours(hwnd, hdc, CTLCOLOR_BTN, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    bool enabled = IsWindowEnabled(hwnd) != 0;
    bool focused = GetFocus() == hwnd;
    CellAttr textAttr = enabled ? face : MakeAttr(NearestColour(GetSysColor(COLOR_GRAYTEXT)), AttrBackground(face));
    char raw[256];
    GetWindowText(hwnd, raw, sizeof raw);
    int ul;
    std::string label = StripMnemonic(raw, &ul);
    const bool desktop = DesktopLook();
    if (type != BS_GROUPBOX) FillClient(hwnd, r, face);
    if (type == BS_GROUPBOX) {
        // The frame alone: the controls inside show through.
        DrawClientBoxLines(hwnd, r, face);
        if (!label.empty() && w > CellsX(4)) {
            // The title starts two cells in and leaves two free at the right, so a box 20 cells
            // wide has 16 for it. A mnemonic in the part cut off is not underlined.
            std::string shown = label.substr(0, CharactersThatFit(label, w - CellsX(4)));
            PutClientText(hwnd, CellsX(2), 0, shown, textAttr, ul < static_cast<int>(shown.size()) ? ul : -1);
        }
    } else if (IsCheckType(type)) {
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        UINT check = b ? b->check : 0;
        std::string mark = radio ? (check ? "(*)" : "( )") : (check == 2 ? "[-]" : check ? "[X]" : "[ ]");
        // Three blanks keep the mark's place, so the text starts at the same offset in both looks.
        if (desktop) mark = "   ";  // the screen draws the box
        int row = (h - CellsY(1)) / 2;
        CellAttr markAttr = focused && !desktop ? HighlightAttr() : textAttr;
        if (b && b->pressed && !desktop) markAttr = HighlightAttr();
        PutClientCells(hwnd, 0, row, mark, markAttr);
        // A blank between the mark and the text when the text then still fits.
        int textX = TextWidth(label) + CellsX(4) <= w ? CellsX(4) : CellsX(3);
        PutClientText(hwnd, textX, row, label, textAttr, ul);
    } else {
        bool isDefault = type == BS_DEFPUSHBUTTON;
        // Bold text may measure differently, so this flag goes into every measurement below;
        // measuring plain and drawing bold would put the label off centre.
        const bool bold = isDefault && enabled && !desktop;
        std::string shown;
        int shift;
        if (desktop) {
            // The screen draws the face, the default frame and the focus.
            shown = label.substr(0, CharactersThatFit(label, w, bold));
            shift = 0;
        } else if (TextWidth(label, bold) + CellsX(4) <= w) {
            shown = std::string(isDefault ? "< " : "[ ") + label + (isDefault ? " >" : " ]");
            // How many characters stand before the label: "OK" shown as "[ OK ]" moves a mnemonic
            // at 0 to 2.
            shift = 2;
        } else {
            // Too narrow for the inner blanks: one bracket cell on each side, and the label is cut
            // to what remains.
            std::string fit = label.substr(0, CharactersThatFit(label, w - CellsX(2), bold));
            shown = std::string(isDefault ? "<" : "[") + fit + (isDefault ? ">" : "]");
            shift = 1;
        }
        int row = (h - CellsY(1)) / 2;
        int x = (w - TextWidth(shown, bold)) / 2;
        CellAttr attr = textAttr;
        if (bold) attr = static_cast<CellAttr>(attr | AttrBold);
        // The highlight replaces the colours but keeps the bold bit, so a default button stays
        // bold while focused or pressed.
        if (!desktop && (focused || (b && b->pressed))) attr = static_cast<CellAttr>(HighlightAttr() | (attr & AttrBold));
        PutClientText(hwnd, x, row, shown, attr, ul >= 0 ? ul + shift : -1);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

// A mouse click runs over three messages: the press takes focus and capture, moves switch pressed
// as the pointer leaves and returns, and the release clicks only if the pointer was last inside.
// The space bar does the same with key down and key up.
LRESULT ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* b = Button(hwnd);
    // Held until return, because the notifications sent below can lead to the window's destruction
    // while b still points to its state.
    auto keep = KeepAlive(hwnd);
    DWORD type = ButtonType(hwnd);
    switch (message) {
    case WM_PAINT: PaintButton(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE:
        switch (type) {
        // The dialog manager reads these codes to find the default push button and to move the
        // default look between buttons.
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: case BS_OWNERDRAW: case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a quick pair arrives as this message;
    // without this case, fast clicking would lose every other press.
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX || !b) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus sends messages whose handlers may destroy this button, so it is checked before
        // the capture is taken.
        if (!IsWindow(hwnd)) return 0;
        SetCapture(hwnd);
        b->pressed = b->tracking = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (b && b->tracking) {
            RECT r;
            GetClientRect(hwnd, &r);
            // With the capture held the pointer can be left of or above the button. The words are
            // read as signed, so 0xFFFF is -1 and lies outside, not at 65535.
            POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            bool inside = PtInRect(&r, p) != 0;
            if (inside != b->pressed) {
                b->pressed = inside;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (b && b->tracking) {
            // Kept aside because both flags are cleared before the click is reported: the handler
            // then finds the button up and the capture released.
            bool wasPressed = b->pressed;
            b->tracking = b->pressed = false;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (wasPressed) ButtonClicked(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && b && type != BS_GROUPBOX) {
            b->pressed = true;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYUP:
        // Clicks only if the button is still pressed. Losing the focus while the key is down
        // clears pressed, so the later key up does nothing.
        if (wParam == VK_SPACE && b && b->pressed) {
            b->pressed = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            ButtonClicked(hwnd);
        }
        return 0;
    case WM_KILLFOCUS:
        // tracking stays set: if the mouse button is still held, moving inside presses the button
        // again.
        if (b) b->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) ButtonClicked(hwnd);
        return 0;
    case BM_GETCHECK: return b ? b->check : 0;
    case BM_SETCHECK:
        if (b && IsCheckType(type)) {
            // Values above 2 count as checked; push buttons and group boxes ignore the message.
            b->check = wParam > 2 ? 1 : wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The check state takes the low two bits, pressed adds 4 and the focus 8: a checked,
        // pressed button with the focus answers 1 + 4 + 8 = 13.
        return b ? (b->check | (b->pressed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0)) : 0;
    case BM_SETSTATE:
        if (b) {
            b->pressed = wParam != 0;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Only the type bits are exchanged; the window's other style bits stay as they were.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Scroll-bar controls ----
namespace {
struct ScrollTrack {
    bool tracking = false;
    // The last position reported, so that mouse moves within one position send nothing.
    int lastPos = 0;
    int grab = 0;  // where in the thumb it was taken
};
}  // namespace

// The bar only reports to its parent: clicks, drags and keys send scroll codes and don't set the
// position here. The thumb's new place comes from the program, through SBM_SETPOS for one.
LRESULT ScrollBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    UINT notify = vertical ? WM_VSCROLL : WM_HSCROLL;
    Window* w = FindWindowRecord(hwnd);
    if (w && !w->moduleData) w->moduleData = std::make_shared<ScrollTrack>();
    ScrollTrack* t = w ? static_cast<ScrollTrack*>(w->moduleData.get()) : nullptr;
    // The position goes in the low word and the control's handle in the high word. A negative
    // position keeps its bits: -5 travels as 0xFFFB and reads as -5 again as a signed word.
    auto send = [&](WPARAM code, int pos) {
        SendMessage(GetParent(hwnd), notify, code, MAKELPARAM(static_cast<WORD>(pos), hwnd));
    };
    RECT r;
    GetClientRect(hwnd, &r);
    const int units = vertical ? r.bottom : r.right;
    // The bar's arrows, track and thumb are cells along it.
    const int length = ScrollBarCells(units, vertical);
    // The pointer's offset along the bar in parts of a cell.
    auto fineOffset = [&] {
        // Call this only for mouse messages, as lParam holds a pointer position only there.
        const POINT part = MessageFinePart();
        return vertical ? ScrollFineOffset(static_cast<int16_t>(HIWORD(lParam)), true, part.y)
                        : ScrollFineOffset(static_cast<int16_t>(LOWORD(lParam)), false, part.x);
    };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        Surface& s = SurfaceOf(hwnd);
        DrawScrollBar(s, 0, 0, vertical, units, FrameScrollBar(hwnd, SB_CTL));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Asks the dialog manager to leave the arrow keys to the bar; otherwise they would move the
    // focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int16_t>(wParam), lParam != 0);
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        SetScrollRange(hwnd, SB_CTL, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        int offset = fineOffset();
        ScrollBarState& st = FrameScrollBar(hwnd, SB_CTL);
        int part = ScrollBarHitFine(st, length, offset);
        if (part == SB_THUMBTRACK && t) {
            t->tracking = true;
            t->lastPos = st.pos;
            // The distance from the thumb's start to the pointer: a thumb starting at 40 and taken
            // at 46 gives 6. Each later move takes it into account, so the thumb doesn't jump to
            // put its start under the pointer.
            t->grab = offset - ScrollThumbParts(st, length).offset;
            SetCapture(hwnd);
        } else if (part >= 0) {
            // Outside the thumb, the part that was hit is itself the scroll code to send; a
            // negative part means nothing was hit.
            send(static_cast<WPARAM>(part), 0);
            send(SB_ENDSCROLL, 0);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (t && t->tracking) {
            int pos = ScrollPosForFineOffset(FrameScrollBar(hwnd, SB_CTL), length, fineOffset(), t->grab);
            if (pos != t->lastPos) {
                // Stored before sending, since the parent's handler may send further messages to
                // this bar or destroy it.
                t->lastPos = pos;
                send(SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (t && t->tracking) {
            // The drag is ended and the capture given back before the parent is told, so its
            // handler doesn't run in the middle of a drag.
            t->tracking = false;
            ReleaseCapture();
            int pos = ScrollPosForFineOffset(FrameScrollBar(hwnd, SB_CTL), length, fineOffset(), t->grab);
            send(SB_THUMBPOSITION, pos);
            send(SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_KEYDOWN: {
        // -1 stands for no scrolling key, because SB_LINEUP is 0 and a valid code.
        int code = -1;
        switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code >= 0) {
            send(static_cast<WPARAM>(code), 0);
            send(SB_ENDSCROLL, 0);
        }
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Clipboard ----
namespace {
// The clipboard owns this block: it is freed when emptied or replaced, and a handle given out by
// GetClipboardData must not be freed by the receiver.
HGLOBAL clipboardBlock = 0;
HWND clipboardOwner = 0;
bool clipboardOpen = false;
bool clipboardChanged = false;  // since it was opened: the desktop's clipboard is told on closing
}  // namespace

}  // namespace platform

using namespace platform;

// One opening at a time: a second call fails until CloseClipboard, even for the same owner.
BOOL OpenClipboard(HWND owner) {
    if (clipboardOpen) return FALSE;
    clipboardOpen = true;
    clipboardOwner = owner;
    clipboardChanged = false;
    // What another program put on the desktop's clipboard since is what this one finds on it.
    std::string desktop;
    if (CurrentBackend()->takeClipboard(desktop)) {
        // One byte more for the terminator. If the allocation fails, the previous block stays on
        // the clipboard.
        if (HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(desktop.size() + 1))) {
            if (char* p = static_cast<char*>(GlobalLock(block))) {
                std::memcpy(p, desktop.c_str(), desktop.size() + 1);
                GlobalUnlock(block);
            }
            if (clipboardBlock) GlobalFree(clipboardBlock);
            // clipboardChanged stays false here, so text that came from the desktop isn't sent
            // back to it on closing.
            clipboardBlock = block;
        }
    }
    return TRUE;
}
BOOL CloseClipboard() {
    if (!clipboardOpen) return FALSE;
    clipboardOpen = false;
    // Told once on closing, however many changes were made. After a bare EmptyClipboard the text
    // handed over is empty.
    if (clipboardChanged) CurrentBackend()->putClipboard(ClipboardText());
    clipboardChanged = false;
    return TRUE;
}
BOOL EmptyClipboard() {
    if (!clipboardOpen) return FALSE;
    if (clipboardBlock) GlobalFree(clipboardBlock);
    clipboardBlock = 0;
    clipboardChanged = true;
    return TRUE;
}
// On success the block passes to the clipboard and the caller must no longer free it; on a 0
// answer it still belongs to the caller.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!clipboardOpen || format != CF_TEXT) return 0;
    // Setting the same handle again must not free it, or the clipboard would keep a dead block.
    if (clipboardBlock && clipboardBlock != data) GlobalFree(clipboardBlock);
    clipboardBlock = data;
    clipboardChanged = true;
    return data;
}
HANDLE GetClipboardData(UINT format) {
    if (!clipboardOpen || format != CF_TEXT) return 0;
    return clipboardBlock;
}
// Works without opening, but looks only at the block held here: text newly put on the desktop's
// clipboard counts after the next OpenClipboard.
BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_TEXT && clipboardBlock != 0; }

std::string ClipboardText() {
    if (!clipboardBlock) return "";
    const char* p = static_cast<const char*>(GlobalLock(clipboardBlock));
    if (!p) return "";
    DWORD size = GlobalSize(clipboardBlock);
    // The block can be larger than its text and need not end in a terminator, so the search for
    // one stops at the block's size.
    std::string text(p, strnlen(p, size));
    GlobalUnlock(clipboardBlock);
    return text;
}

void SetClipboardText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    if (!block) return;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    // If the clipboard is already open, the text goes into that session, which stays open, and the
    // desktop hears of it when the session's opener closes it. Otherwise it is opened and closed
    // here.
    bool wasOpen = clipboardOpen;
    if (!wasOpen) OpenClipboard(0);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    if (!wasOpen) CloseClipboard();
}
