// The help window behind WinHelp (see commdlg.h): one top-level window of the layer that shows
// a topic of a help file (help_file.h), with a row of commands (Contents, Back, Close), the
// topic's title, and its text with links.
//
// Keys: Tab and Shift+Tab move between the links of the topic, Enter follows the chosen one,
// Backspace goes back, C shows the contents, F1 too, Escape closes; arrows, Page Up, Page Down,
// Home and End scroll. The mouse: a click on a command or a link; the scroll bar.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/user/commdlg.h"
#include "platform/kernel/files.h"
#include "platform/user/gdi.h"
#include "platform/user/help_file.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace {

using platform::CellOfX;
using platform::CellOfY;
using platform::CellsX;
using platform::CellsY;

constexpr const char* HelpClass = "KestrumHelpWindow";
constexpr int HeaderRows = 2;  // the commands, then the title: rows a cell high
constexpr int Margin = 1;      // blank cells left and right of the text

struct Command {
    const char* text;  // with its mnemonic
    int column;        // where it starts on the command row
    int width;         // without the '&'
    char key;          // its letter
};
constexpr Command Commands[] = {
    {"&Contents", 1, 8, 'c'},
    {"&Back", 12, 4, 'b'},
    {"C&lose", 19, 5, 'l'},
};

struct LinkAt {
    int line, column, length;
    DWORD target;
};

struct Visit {
    DWORD topic;
    int top;
};

struct HelpState {
    HWND window = 0;
    std::string file;
    HelpFile help;
    DWORD topic = 0;
    std::vector<Visit> back;
    int top = 0;
    int focus = -1;  // the chosen link, or -1
    int laidRoom = -1;
    std::vector<HelpDisplayLine> lines;
    std::vector<LinkAt> links;
    HFONT linkFont = 0, titleFont = 0;
};

HelpState& State() {
    static HelpState state;
    return state;
}

// Where the screen draws text at its measured places (a desktop window): the text is laid out
// and hit in the screen's units. On a screen of cells it is laid out in cells, by the measure of
// the screen's font where it has one (and drawn as one flow a line).
bool Measured() { return platform::Units().proportional; }

int TextRows(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, r.bottom / CellsY(1) - HeaderRows);
}

// The width of the text in cells, between the margins.
int TextWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(8, r.right / CellsX(1) - 2 * Margin);
}

// The room the text is laid out in: its width in units where text is measured in them, else in
// cells.
int TextRoom(HWND hwnd) {
    if (!Measured()) return TextWidth(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(CellsX(8), r.right - CellsX(2 * Margin));
}

// The width of a text of the topic as the screen draws it (links are underlined, not wider).
int MeasureTopicText(HWND hwnd, const std::string& text) {
    HDC dc = GetDC(hwnd);
    int units = MeasureText(dc, text.c_str(), static_cast<int>(text.size()));
    ReleaseDC(hwnd, dc);
    return units;
}

TextMeasure TopicMeasure(HWND hwnd) {
    return [hwnd](const std::string& text) { return MeasureTopicText(hwnd, text); };
}

void Layout(HelpState& s) {
    const HelpTopic* t = s.help.Find(s.topic);
    const int room = TextRoom(s.window);
    if (!t) s.lines.clear();
    else if (Measured())
        s.lines = LayoutHelpTopicIn(*t, room, CellsX(1), [](const std::string& text) { return platform::TextWidth(text); });
    else
        s.lines = LayoutHelpTopic(*t, room, TopicMeasure(s.window));
    s.laidRoom = room;
    s.links.clear();
    for (size_t i = 0; i < s.lines.size(); ++i)
        for (const HelpLinkSpan& l : s.lines[i].links)
            s.links.push_back(LinkAt{static_cast<int>(i), l.column, l.length, l.target});
    // Two pieces of one link broken over lines count as one stop for Tab.
    std::vector<LinkAt> merged;
    for (const LinkAt& l : s.links) {
        if (!merged.empty() && merged.back().target == l.target && merged.back().line + 1 == l.line &&
            l.column == 0)
            continue;
        merged.push_back(l);
    }
    s.links = merged;
    if (s.focus >= static_cast<int>(s.links.size())) s.focus = -1;
}

int MaxTop(HelpState& s) { return std::max(0, static_cast<int>(s.lines.size()) - TextRows(s.window)); }

void UpdateScrollBar(HelpState& s) {
    SetScrollRange(s.window, SB_VERT, 0, std::max(0, MaxTop(s)), FALSE);
    SetScrollPage(s.window, SB_VERT, TextRows(s.window), FALSE);
    SetScrollPos(s.window, SB_VERT, s.top, TRUE);
}

void ScrollTo(HelpState& s, int top) {
    top = std::clamp(top, 0, MaxTop(s));
    if (top == s.top) return;
    s.top = top;
    UpdateScrollBar(s);
    InvalidateRect(s.window, nullptr, TRUE);
}

void Show(HelpState& s, DWORD topic, int top, bool remember) {
    if (remember && s.topic != 0 && s.topic != topic) s.back.push_back(Visit{s.topic, s.top});
    s.topic = topic;
    s.focus = -1;
    Layout(s);
    s.top = std::clamp(top, 0, MaxTop(s));
    const HelpTopic* t = s.help.Find(topic);
    std::string caption = "Help - " + (t ? t->title : std::string());
    SetWindowText(s.window, caption.c_str());
    UpdateScrollBar(s);
    InvalidateRect(s.window, nullptr, TRUE);
}

void GoBack(HelpState& s) {
    if (s.back.empty()) {
        MessageBeep(0);
        return;
    }
    Visit v = s.back.back();
    s.back.pop_back();
    Show(s, v.topic, v.top, false);
}

void ShowContents(HelpState& s) {
    if (const HelpTopic* t = s.help.Contents()) Show(s, t->context, 0, true);
}

void MoveFocus(HelpState& s, bool backwards) {
    if (s.links.empty()) {
        MessageBeep(0);
        return;
    }
    int n = static_cast<int>(s.links.size());
    if (s.focus < 0) {
        // Start from the first (or last) link on the screen.
        int first = -1;
        for (int i = 0; i < n; ++i) {
            int line = s.links[static_cast<size_t>(backwards ? n - 1 - i : i)].line;
            if (line >= s.top && line < s.top + TextRows(s.window)) {
                first = backwards ? n - 1 - i : i;
                break;
            }
        }
        s.focus = first >= 0 ? first : (backwards ? n - 1 : 0);
    } else {
        s.focus = (s.focus + (backwards ? n - 1 : 1)) % n;
    }
    const LinkAt& l = s.links[static_cast<size_t>(s.focus)];
    if (l.line < s.top) ScrollTo(s, l.line);
    else if (l.line >= s.top + TextRows(s.window)) ScrollTo(s, l.line - TextRows(s.window) + 1);
    InvalidateRect(s.window, nullptr, FALSE);
}

void Follow(HelpState& s, DWORD target) {
    if (s.help.Find(target)) Show(s, target, 0, true);
}

// A command's width as it is drawn: its text without the '&' (a cell a character on a terminal).
int CommandWidth(const Command& c) {
    std::string text;
    for (const char* p = c.text; *p; ++p)
        if (*p != '&') text += *p;
    return Measured() ? platform::TextWidth(text) : c.width;
}

// Draws a laid-out line where text goes out at its measured place: each piece where the line's
// text before it ends (a preformatted line a character a cell, so that its columns stay under
// each other), in the row a cell high from `y`, clipped to the text's room.
void DrawMeasuredLine(HDC dc, const HelpDisplayLine& line, const std::vector<TextPiece>& pieces, int y, int room) {
    const int left = CellsX(Margin);
    const RECT clip{static_cast<int16_t>(left), static_cast<int16_t>(y), static_cast<int16_t>(left + room),
                    static_cast<int16_t>(y + CellsY(1))};
    const std::vector<int> stops = platform::TextStops(line.text);
    for (const TextPiece& p : pieces) {
        const int at = static_cast<int>(p.text - line.text.c_str());
        HGDIOBJ was = SelectObject(dc, p.font ? p.font : GetStockObject(SYSTEM_FONT));
        SetTextColor(dc, p.colour);
        SetBkColor(dc, p.background);
        SetBkMode(dc, OPAQUE);
        if (line.asWritten) {
            for (int i = 0; i < p.count; ++i)
                ExtTextOut(dc, left + CellsX(at + i), y, ETO_CLIPPED, &clip, p.text + i, 1, nullptr);
        } else {
            ExtTextOut(dc, left + stops[static_cast<size_t>(at)], y, ETO_CLIPPED, &clip, p.text,
                       static_cast<UINT>(p.count), nullptr);
        }
        SelectObject(dc, was);
    }
}

void Paint(HelpState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s.window, &ps);
    if (s.laidRoom != TextRoom(s.window)) Layout(s);
    RECT client;
    GetClientRect(s.window, &client);
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &client, window);
    DeleteObject(window);

    // The commands.
    RECT bar{0, 0, client.right, static_cast<int16_t>(CellsY(1))};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &bar, face);
    DeleteObject(face);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const Command& c : Commands) {
        RECT r{static_cast<int16_t>(CellsX(c.column)), 0, static_cast<int16_t>(CellsX(c.column + c.width + 1)),
               static_cast<int16_t>(CellsY(1))};
        bool greyed = c.key == 'b' && s.back.empty();
        SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawText(dc, c.text, -1, &r, DT_LEFT | DT_SINGLELINE);
    }

    // The title.
    const HelpTopic* t = s.help.Find(s.topic);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (t) {
        HGDIOBJ old = SelectObject(dc, s.titleFont);
        TextOut(dc, CellsX(Margin), CellsY(1), t->title.c_str(), static_cast<int>(t->title.size()));
        SelectObject(dc, old);
    }

    // The text with its links: each line in pieces of one look, plain, link and chosen link.
    int rows = TextRows(s.window);
    const LinkAt* chosen = s.focus >= 0 ? &s.links[static_cast<size_t>(s.focus)] : nullptr;
    const COLORREF windowColour = GetSysColor(COLOR_WINDOW), textColour = GetSysColor(COLOR_WINDOWTEXT);
    for (int row = 0; row < rows; ++row) {
        int i = s.top + row;
        if (i >= static_cast<int>(s.lines.size())) break;
        const HelpDisplayLine& line = s.lines[static_cast<size_t>(i)];
        std::vector<TextPiece> pieces;
        int at = 0;
        auto plainUpTo = [&](int end) {
            if (end > at) pieces.push_back(TextPiece{line.text.c_str() + at, end - at, 0, textColour, windowColour});
        };
        for (const HelpLinkSpan& span : line.links) {
            // The chosen link, and its piece on the next line when it is broken over two.
            bool isChosen = chosen && span.target == chosen->target &&
                            ((i == chosen->line && span.column == chosen->column) ||
                             (i == chosen->line + 1 && span.column == 0));
            plainUpTo(span.column);
            pieces.push_back(TextPiece{line.text.c_str() + span.column, span.length, s.linkFont,
                                       isChosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 128),
                                       isChosen ? GetSysColor(COLOR_HIGHLIGHT) : windowColour});
            at = span.column + span.length;
        }
        plainUpTo(static_cast<int>(line.text.size()));
        if (Measured()) {
            DrawMeasuredLine(dc, line, pieces, CellsY(HeaderRows + row), TextRoom(s.window));
            continue;
        }
        if (line.asWritten) {
            // Shown as written: a character a cell, so that its columns stay under each other.
            for (const TextPiece& p : pieces) {
                HGDIOBJ was = SelectObject(dc, p.font ? p.font : GetStockObject(SYSTEM_FONT));
                SetTextColor(dc, p.colour);
                SetBkColor(dc, p.background);
                TextOut(dc, Margin + static_cast<int>(p.text - line.text.c_str()), HeaderRows + row, p.text, p.count);
                SelectObject(dc, was);
            }
            continue;
        }
        TextLineOut(dc, Margin, HeaderRows + row, TextWidth(s.window), pieces.data(), static_cast<int>(pieces.size()));
    }
    EndPaint(s.window, &ps);
}

// The character of a laid-out line under the point x units from the window's left: on a screen
// of cells the one under the middle of the clicked cell, where the screen draws the line; -1 in
// the margin.
int ColumnAt(HWND hwnd, const HelpDisplayLine& line, int x) {
    if (!Measured())
        return line.asWritten ? x - Margin
                              : CharacterAt(line.text, (x - Margin) * TextUnitsPerCell + TextUnitsPerCell / 2,
                                            TopicMeasure(hwnd));
    const int from = x - CellsX(Margin);
    if (from < 0) return -1;
    return line.asWritten ? CellOfX(from) : platform::CharacterAtUnits(line.text, from);
}

void Click(HelpState& s, int x, int y) {
    if (CellOfY(y) == 0) {
        for (const Command& c : Commands) {
            const int left = CellsX(c.column);
            if (x < left || x >= left + CommandWidth(c)) continue;
            if (c.key == 'c') ShowContents(s);
            else if (c.key == 'b') GoBack(s);
            else DestroyWindow(s.window);
            return;
        }
        return;
    }
    const int row = CellOfY(y);
    if (row < HeaderRows) return;
    size_t i = static_cast<size_t>(s.top + row - HeaderRows);
    if (i >= s.lines.size()) return;
    const HelpDisplayLine& line = s.lines[i];
    const int column = ColumnAt(s.window, line, x);
    for (const HelpLinkSpan& span : line.links) {
        if (column >= span.column && column < span.column + span.length) {
            Follow(s, span.target);
            return;
        }
    }
}

bool CommandKey(HelpState& s, char ch) {
    switch (ch | 0x20) {
    case 'c': ShowContents(s); return true;
    case 'b': GoBack(s); return true;
    case 'l': DestroyWindow(s.window); return true;
    default: return false;
    }
}

LRESULT HelpWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HelpState& s = State();
    if (s.window != hwnd) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: Paint(s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            Layout(s);
            s.top = std::clamp(s.top, 0, MaxTop(s));
            UpdateScrollBar(s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN: {
        int rows = TextRows(hwnd);
        switch (wParam) {
        case VK_TAB: MoveFocus(s, GetKeyState(VK_SHIFT) < 0); return 0;
        case VK_RETURN:
            if (s.focus >= 0) Follow(s, s.links[static_cast<size_t>(s.focus)].target);
            return 0;
        case VK_BACK: GoBack(s); return 0;
        case VK_ESCAPE: DestroyWindow(hwnd); return 0;
        case VK_F1: ShowContents(s); return 0;
        case VK_UP: ScrollTo(s, s.top - 1); return 0;
        case VK_DOWN: ScrollTo(s, s.top + 1); return 0;
        case VK_PRIOR: ScrollTo(s, s.top - std::max(1, rows - 1)); return 0;
        case VK_NEXT: ScrollTo(s, s.top + std::max(1, rows - 1)); return 0;
        case VK_HOME: ScrollTo(s, 0); return 0;
        case VK_END: ScrollTo(s, MaxTop(s)); return 0;
        default: return 0;
        }
    }
    case WM_CHAR:
        CommandKey(s, static_cast<char>(wParam));
        return 0;
    case WM_SYSCHAR:
        if (CommandKey(s, static_cast<char>(wParam))) return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        Click(s, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_VSCROLL: {
        int rows = TextRows(hwnd);
        switch (wParam) {
        case SB_LINEUP: ScrollTo(s, s.top - 1); break;
        case SB_LINEDOWN: ScrollTo(s, s.top + 1); break;
        case SB_PAGEUP: ScrollTo(s, s.top - std::max(1, rows - 1)); break;
        case SB_PAGEDOWN: ScrollTo(s, s.top + std::max(1, rows - 1)); break;
        case SB_TOP: ScrollTo(s, 0); break;
        case SB_BOTTOM: ScrollTo(s, MaxTop(s)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(s, static_cast<int16_t>(LOWORD(lParam))); break;
        default: break;
        }
        return 0;
    }
    case WM_DESTROY:
        if (s.linkFont) DeleteObject(s.linkFont);
        if (s.titleFont) DeleteObject(s.titleFont);
        s = HelpState{};
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool Register() {
    WNDCLASS wc{};
    if (GetClassInfo(0, HelpClass, &wc)) return true;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HelpWindowProc;
    wc.lpszClassName = HelpClass;
    return RegisterClass(&wc) != 0;
}

// Reads the help file, or says why it cannot be used.
bool LoadHelp(HWND owner, const std::string& file, HelpFile& help) {
    int result = help.Load(file.c_str());
    if (result == HelpOk && help.Contents()) return true;
    std::string text;
    switch (result) {
    case HelpCannotOpen: text = "The help file " + file + " cannot be opened."; break;
    case HelpNotHelpFile: text = file + " is not a help file."; break;
    case HelpOk: text = "The help file " + file + " has no topics."; break;
    default:
        text = "The help file " + file + " is damaged (line " + std::to_string(help.ErrorLine()) + ": " +
               help.ErrorText() + ").";
        break;
    }
    MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONSTOP);
    return false;
}

std::vector<std::string>& HelpDirectories() {
    static std::vector<std::string> directories;
    return directories;
}

}  // namespace

void AddHelpDirectory(const char* directory) {
    if (directory && *directory) HelpDirectories().emplace_back(directory);
}

std::string ResolveHelpFile(const char* file) {
    const std::string name = file ? file : "";
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || DosAccess(name.c_str(), 0) == 0)
        return name;
    for (const std::string& directory : HelpDirectories()) {
        const std::string candidate = directory + "/" + name;
        if (DosAccess(candidate.c_str(), 0) == 0 && !DosIsDirectory(candidate.c_str())) return candidate;
    }
    return name;
}

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data) {
    HelpState& s = State();
    if (s.window && !IsWindow(s.window)) s = HelpState{};  // the layer was restarted
    if (command == HELP_QUIT) {
        if (s.window) DestroyWindow(s.window);
        return TRUE;
    }
    if (command != HELP_CONTEXT && command != HELP_INDEX && command != HELP_HELPONHELP) return FALSE;
    if (!file || !*file) return FALSE;
    const std::string found = ResolveHelpFile(file);
    file = found.c_str();
    HelpFile help;
    if (!LoadHelp(owner, file, help)) return FALSE;
    DWORD topic = help.Contents()->context;
    if (command == HELP_CONTEXT) {
        if (!help.Find(data)) {
            std::string text = "The help file " + std::string(file) + " has no topic for context " +
                               std::to_string(data) + ".";
            MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONSTOP);
            return FALSE;
        }
        topic = data;
    }
    if (!s.window) {
        if (!Register()) return FALSE;
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        int w = std::min(CellsX(78), std::max(CellsX(30), width - CellsX(2)));
        int h = std::max(CellsY(8), height - CellsY(2));
        HWND hwnd = CreateWindow(HelpClass, "Help", WS_OVERLAPPEDWINDOW | WS_VSCROLL, std::max(0, (width - w) / 2),
                                 CellsY(1), w, std::min(h, height - CellsY(1)), 0, 0, 0, nullptr);
        if (!hwnd) return FALSE;
        s.window = hwnd;
        s.linkFont = CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, DEFAULT_PITCH, "System");
        s.titleFont = CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, DEFAULT_PITCH, "System");
    }
    bool sameFile = s.file == file;
    s.file = file;
    s.help = help;
    if (!sameFile) {
        s.back.clear();
        s.topic = 0;
    }
    Show(s, topic, 0, true);
    if (IsIconic(s.window)) ShowWindow(s.window, SW_RESTORE);
    else ShowWindow(s.window, SW_SHOW);
    BringWindowToTop(s.window);
    SetActiveWindow(s.window);
    SetFocus(s.window);
    return TRUE;
}
