// The terminal backend: the whole terminal is the desktop. It shows the layer's screen of cells
// through the terminal library (sending only the cells that changed), reads keys and the mouse,
// notices a resized terminal, rings the bell, shows the caret as the terminal's cursor and the
// hourglass as a busy mark in the top right corner.
//
// It promises to give the terminal back as it found it on every way out: when the layer drops
// it, at exit(), on a request to end (hang-up, terminate, interrupt: reported as a Close event,
// so that the program ends in order), and on a crash (the signal's handler restores the terminal
// with async-signal-safe calls and then lets the signal take its course).
#define NCURSES_NOMACROS
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/user/gdi.h"
#include "platform/backends/terminal_input.h"
#include "platform/backends/terminal_look.h"

namespace {

// ---- What a signal handler may touch ----
volatile sig_atomic_t closeRequested = 0;
volatile sig_atomic_t terminalActive = 0;
struct termios savedTermios;
bool haveSavedTermios = false;
// The bytes that give the terminal back: mouse reports off, plain video, cursor shown, the
// normal screen again. Built while the terminal starts, written by the crash handler.
char resetBytes[256];
size_t resetLength = 0;

constexpr int CloseSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousClose[4], previousCrash[5];

void RestoreTerminalRaw() {
    if (!terminalActive) return;
    terminalActive = 0;
    if (resetLength) {
        ssize_t ignored = write(STDOUT_FILENO, resetBytes, resetLength);
        (void)ignored;
    }
    if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
}

void OnCloseSignal(int) { closeRequested = 1; }

void OnCrashSignal(int signal) {
    RestoreTerminalRaw();
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

void AppendReset(const char* bytes) {
    if (!bytes || bytes == reinterpret_cast<const char*>(-1)) return;
    size_t n = std::strlen(bytes);
    if (resetLength + n >= sizeof resetBytes) return;
    std::memcpy(resetBytes + resetLength, bytes, n);
    resetLength += n;
}

uint32_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Mouse reports while a button is held (so that captions and borders can be dragged), in the
// extended coordinates where the terminal has them.
constexpr const char* DragReportsOn = "\033[?1002h";
constexpr const char* DragReportsOff = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";

class TerminalBackend : public BackendDriver {
public:
    ~TerminalBackend() override { stop(); }

    bool start() {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
        const char* term = std::getenv("TERM");
        if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
        haveSavedTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) return false;
        set_term(screen_);
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(25);
        curs_set(0);
        leaveok(stdscr, FALSE);

        colours_ = TerminalColours::None;
        if (!NoColourRequested() && has_colors() && start_color() == OK) {
            if (COLORS >= 16 && COLOR_PAIRS >= 257) colours_ = TerminalColours::Sixteen;
            else if (COLORS >= 8 && COLOR_PAIRS >= 64) colours_ = TerminalColours::Eight;
        }
        pairReady_.assign(static_cast<size_t>(COLOR_PAIRS > 0 ? COLOR_PAIRS : 1), false);
        lineGraphics_ = LineGraphicsUsable(term, UserCharacterLocale(), std::getenv("NCURSES_NO_UTF8_ACS"));
        utf8_ = LocaleIsUtf8(UserCharacterLocale());

        mouse_ = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0;
        mouseinterval(0);  // presses and releases as they come: double clicks are ours
        if (mouse_) {
            std::fputs(DragReportsOn, stdout);
            std::fflush(stdout);
        }

        resetLength = 0;
        AppendReset(DragReportsOff);
        AppendReset(tigetstr("sgr0"));
        AppendReset(tigetstr("cnorm"));
        AppendReset(tigetstr("rmcup"));
        AppendReset("\r\n");
        terminalActive = 1;
        closeRequested = 0;

        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        sigemptyset(&action.sa_mask);
        action.sa_handler = OnCloseSignal;
        for (size_t i = 0; i < 4; ++i) sigaction(CloseSignals[i], &action, &previousClose[i]);
        action.sa_handler = OnCrashSignal;
        action.sa_flags = SA_RESETHAND;
        for (size_t i = 0; i < 5; ++i) sigaction(CrashSignals[i], &action, &previousCrash[i]);
        static bool atExitInstalled = false;
        if (!atExitInstalled) {
            std::atexit([] {
                if (terminalActive && active) active->stop();
            });
            atExitInstalled = true;
        }
        active = this;
        width_ = COLS;
        height_ = LINES;
        return true;
    }

    void stop() {
        if (!screen_) return;
        if (mouse_) {
            std::fputs(DragReportsOff, stdout);
            std::fflush(stdout);
        }
        curs_set(1);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        terminalActive = 0;
        for (size_t i = 0; i < 4; ++i) sigaction(CloseSignals[i], &previousClose[i], nullptr);
        for (size_t i = 0; i < 5; ++i) sigaction(CrashSignals[i], &previousCrash[i], nullptr);
        if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
        if (active == this) active = nullptr;
    }

    bool nextInput(InputEvent& event, int timeoutMs) override {
        uint32_t start = NowMs();
        for (;;) {
            if (!pending_.empty()) {
                event = pending_.front();
                pending_.pop_front();
                return true;
            }
            if (closeRequested) {
                closeRequested = 0;
                return reportClose(event);
            }
            int c = wgetch(stdscr);
            if (c != ERR) {
                take(c);
                continue;
            }
            int wait = -1;
            if (timeoutMs >= 0) {
                uint32_t spent = NowMs() - start;
                if (spent >= static_cast<uint32_t>(timeoutMs)) return false;
                wait = timeoutMs - static_cast<int>(spent);
            }
            struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
            int ready = poll(&fd, 1, wait);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                // The terminal has gone (a hung-up terminal also reports POLLIN, with nothing to
                // read, which the wgetch above has just found): end the program in order.
                return reportClose(event);
            }
            // Poll ended by input, a signal (a resize included) or the time-out: look again.
        }
    }

    // The caret or the busy mark differ from what the terminal shows.
    bool needsPresent(const Screen& screen) const override {
        bool cursor = screen.cursorVisible();
        return CursorIsHourglass() != busyShown_ || cursor != cursorShown_ ||
               (cursor && (screen.cursorX() != cursorX_ || screen.cursorY() != cursorY_));
    }

    void present(Screen& screen) override {
        // The layer presents whenever the program looks for messages; most of the time nothing
        // has changed, and then nothing is sent.
        bool busy = CursorIsHourglass();
        bool cursor = screen.cursorVisible();
        if (!screen.changed() && !needsPresent(screen)) return;
        for (const Screen::Change& change : screen.changes())
            for (int i = 0; i < change.count; ++i) draw(screen, change.x + i, change.y);
        if (busy || busyShown_) drawBusyMark(screen, busy);
        cursorShown_ = cursor;
        cursorX_ = screen.cursorX();
        cursorY_ = screen.cursorY();
        if (cursor && cursorX_ >= 0 && cursorY_ >= 0 && cursorX_ < COLS && cursorY_ < LINES) {
            curs_set(1);
            wmove(stdscr, cursorY_, cursorX_);
        } else {
            curs_set(0);
        }
        wrefresh(stdscr);
        screen.markPresented();
    }

    void beep(UINT) override { ::beep(); }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    int messageBox(HWND, LPCSTR, LPCSTR, UINT) override { return 0; }

private:
    // A request to end is passed on as a Close event, for the program to end in order. A program
    // that is still asking for input after the third request (a question it cannot put to a
    // terminal that has gone, or a user who insists) is ended here, the terminal given back.
    bool reportClose(InputEvent& event) {
        if (++closeRequests >= 3) {
            stop();
            std::exit(1);
        }
        event = InputEvent{};
        event.kind = InputKind::Close;
        return true;
    }

    // One read code: keys, the mouse, a resize.
    void take(int c) {
        InputEvent e;
        if (c == KEY_RESIZE) {
            width_ = COLS;
            height_ = LINES;
            clearok(curscr, TRUE);
            e.kind = InputKind::Resize;
            e.x = static_cast<int16_t>(width_);
            e.y = static_cast<int16_t>(height_);
            pending_.push_back(e);
            return;
        }
        if (c == KEY_MOUSE) {
            MEVENT m;
            while (getmouse(&m) == OK) mouseReport(m);
            return;
        }
        if (c == 27) {
            // A lone Escape, or Alt with the key that follows at once.
            int next = ERR;
            struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
            next = wgetch(stdscr);
            if (next == ERR && poll(&fd, 1, 30) > 0) next = wgetch(stdscr);
            if (next != ERR && next != 27 && next != KEY_MOUSE && next != KEY_RESIZE) {
                if (DecodeTerminalKey(next, next > 255 ? keyname(next) ? keyname(next) : "" : "", true, e))
                    pending_.push_back(e);
                return;
            }
            DecodeTerminalKey(27, "", false, e);
            pending_.push_back(e);
            if (next != ERR) take(next);
            return;
        }
        if (c >= 128 && c <= 255) {
            // A character beyond ASCII: in UTF-8 the rest of its bytes follow at once.
            std::string bytes(1, static_cast<char>(c));
            for (int more = utf8_ ? Utf8Continuations(c) : 0; more > 0; --more) {
                int next = wgetch(stdscr);
                struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
                if (next == ERR && poll(&fd, 1, 30) > 0) next = wgetch(stdscr);
                if (next == ERR) break;
                if (next < 128 || next > 255 || (next & 0xC0) != 0x80) {
                    ungetch(next);  // not part of it: read again as a key of its own
                    break;
                }
                bytes += static_cast<char>(next);
            }
            if (DecodeTerminalKey(TerminalCharacterCode(bytes, utf8_), "", false, e)) pending_.push_back(e);
            return;
        }
        const char* name = c > 255 ? keyname(c) : nullptr;
        if (DecodeTerminalKey(c, name ? name : "", false, e)) pending_.push_back(e);
    }

    void mouseReport(const MEVENT& m) {
        InputEvent e;
        bool shift = (m.bstate & BUTTON_SHIFT) != 0, ctrl = (m.bstate & BUTTON_CTRL) != 0;
        auto push = [&](InputEvent ev) {
            ev.shift = shift;
            ev.ctrl = ctrl;
            pending_.push_back(ev);
        };
        if (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
            mouse.press(0, m.x, m.y, NowMs(), e);
            push(e);
        }
        if (m.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) {
            mouse.press(1, m.x, m.y, NowMs(), e);
            push(e);
        }
        if (m.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) {
            if (mouse.release(0, m.x, m.y, e)) push(e);
        }
        if (m.bstate & (BUTTON3_RELEASED | BUTTON3_CLICKED)) {
            if (mouse.release(1, m.x, m.y, e)) push(e);
        }
        if ((m.bstate & REPORT_MOUSE_POSITION) &&
            !(m.bstate & (BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED))) {
            mouse.move(m.x, m.y, e);
            push(e);
        }
    }

    chtype glyph(char ch) const {
        if (ch == GlyphBlock) return ' ' | A_REVERSE;
        if (!lineGraphics_) return static_cast<unsigned char>(GlyphAscii(ch));
        switch (ch) {
        case GlyphHorizontal: return ACS_HLINE;
        case GlyphVertical: return ACS_VLINE;
        case GlyphTopLeft: return ACS_ULCORNER;
        case GlyphTopRight: return ACS_URCORNER;
        case GlyphBottomLeft: return ACS_LLCORNER;
        case GlyphBottomRight: return ACS_LRCORNER;
        case GlyphArrowUp: return ACS_UARROW;
        case GlyphArrowDown: return ACS_DARROW;
        case GlyphArrowLeft: return ACS_LARROW;
        case GlyphArrowRight: return ACS_RARROW;
        case GlyphShade: return ACS_CKBOARD;
        case GlyphBullet: return ACS_BULLET;
        default: return static_cast<unsigned char>(GlyphAscii(ch));
        }
    }

    attr_t rendition(CellAttr attr, short& pair) {
        TerminalRendition r = RenditionFor(attr, colours_);
        pair = 0;
        if (r.pair > 0 && r.pair < COLOR_PAIRS) {
            if (!pairReady_[static_cast<size_t>(r.pair)]) {
                init_pair(static_cast<short>(r.pair), static_cast<short>(r.foreground),
                          static_cast<short>(r.background));
                pairReady_[static_cast<size_t>(r.pair)] = true;
            }
            pair = static_cast<short>(r.pair);
        }
        attr_t a = A_NORMAL;
        if (r.bold) a |= A_BOLD;
        if (r.underline) a |= A_UNDERLINE;
        if (r.reverse) a |= A_REVERSE;
        if (r.dim) a |= A_DIM;
        return a;
    }

    void draw(const Screen& screen, int x, int y) {
        if (x >= COLS || y >= LINES) return;
        Cell cell = screen.at(x, y);
        short pair;
        attr_t a = rendition(cell.attr, pair);
        chtype ch = glyph(cell.ch);
        mvwaddch(stdscr, y, x, ch | a | static_cast<chtype>(COLOR_PAIR(pair)));
    }

    // "[Busy]" in the top right corner while the hourglass shows; the cells under it come back
    // when it goes.
    void drawBusyMark(const Screen& screen, bool busy) {
        static constexpr const char* Mark = "[Busy]";
        int n = static_cast<int>(std::strlen(Mark));
        int x0 = COLS - n;
        if (x0 < 0) return;
        for (int i = 0; i < n; ++i) {
            if (busy)
                mvwaddch(stdscr, 0, x0 + i, static_cast<chtype>(Mark[i]) | A_REVERSE | A_BOLD);
            else
                draw(screen, x0 + i, 0);
        }
        busyShown_ = busy;
    }

    static TerminalBackend* active;
    SCREEN* screen_ = nullptr;
    TerminalColours colours_ = TerminalColours::None;
    bool lineGraphics_ = true;  // false: the glyphs are drawn as their ASCII stand-ins
    bool utf8_ = false;         // characters beyond ASCII come as UTF-8 sequences
    std::vector<bool> pairReady_;
    bool mouse_ = false;
    bool busyShown_ = false;
    int closeRequests = 0;
    bool cursorShown_ = false;
    int cursorX_ = -1, cursorY_ = -1;
    int width_ = 80, height_ = 24;
    std::deque<InputEvent> pending_;
    TerminalMouse mouse;
};

TerminalBackend* TerminalBackend::active = nullptr;

}  // namespace

std::unique_ptr<BackendDriver> MakeTerminalBackend() {
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->start()) return nullptr;
    return backend;
}
