// The desktop backend. The layer lays its windows out in cells; here a cell is a box of pixels
// as large as the dialog font's average character and line (DesktopFont), and the screen is drawn
// into the native window: each cell's background, its text in the proportional font (a run of
// text is drawn as one line from its first cell, so that letters keep their own widths), the
// line-drawing glyphs as lines and scroll-bar parts, and over them the decorations the layer
// gives (3-D window frames, raised buttons, sunken fields and lists, check boxes, radio
// buttons, combo-box arrows, icons). Lines of text the layer laid out by this font's measure
// (help text, message boxes: measureText) come as Text shapes and are drawn as one flow over
// their cells, each piece where the text before it ends.
//
// It costs nothing while nothing happens: input is waited for with SDL_WaitEventTimeout up to
// the layer's next timer, and a frame is drawn only when the screen changed, at most every
// FrameMs while the program is busy (the frame left over is drawn when the wait comes), and only
// the rows that changed are sent to the display. The yield's polls look at the window's events
// at most once a millisecond, so that a search is not slowed by its own message pump.
//
// The window is a screen of pixels unless KESTRUM_DESKTOP_UNITS is "cells": the layer then
// lays out in pixels (units(): cells of the font in pixels, base units from its average character
// and its height, text at its measured place), every event is in pixels, and a frame draws the
// pixels that changed: runs of one background merged into rectangles, each character of text at
// the pixel it stands in, the line glyphs across the pixels they fill, and the decorations and the
// caret where the layer puts them. "cells" keeps the grid of cells above.
//
// KESTRUM_DRAWN names a file that is given, after each frame, what the frame showed: the title,
// the cell size and the units, how many pixels went to the display, the decorations and the
// screen's text (on a screen of pixels, runs of text with the pixels where they begin and end),
// for the whole-program tests.
#include "platform/backends/desktop_backend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backends/caret_blink.h"
#include "platform/backends/desktop_font.h"
#include "platform/backends/terminal_input.h"
#include "platform/user/gdi.h"

namespace {

constexpr uint32_t FrameMs = 100;  // frames while busy: 10 a second
constexpr uint32_t PollMs = 1;     // the pump's polls look at the window this often at most

struct Rgb {
    uint8_t r, g, b;
};
// The layer's sixteen colours (the same as its colour matching).
constexpr Rgb Palette[16] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
// Whether the window is a screen of pixels: unless KESTRUM_DESKTOP_UNITS is "cells" (any case).
bool PixelUnitsAsked(const char* setting) {
    if (!setting) return true;
    std::string v(setting);
    for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return v != "cells";
}

constexpr Rgb White{255, 255, 255}, Black{0, 0, 0}, Shadow{128, 128, 128}, Face{192, 192, 192},
    Track{224, 224, 224};

bool IsGlyph(char ch) { return (ch >= '\x01' && ch <= '\x06') || (ch >= '\x0E' && ch <= '\x14'); }

// The letter an icon shows: the first letter of the program icon's picture.
char IconLetter(const std::string& picture) {
    for (char c : picture)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return c;
    return 'K';
}

// The desktop's UTF-8 text as the layer's 8-bit text (Latin-1). A character it cannot hold (a
// code of 256 or more, or bytes that are not UTF-8) is left out and counted in `refused`.
std::string Utf8ToLatin1(const char* text, int* refused) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned code = *p;
        int more = code < 0x80 ? 0 : (code >= 0xC2 && code <= 0xDF) ? 1 : (code >= 0xE0 && code <= 0xEF) ? 2
                                                                     : (code >= 0xF0 && code <= 0xF4) ? 3 : -1;
        ++p;
        if (more < 0) {
            ++*refused;
            continue;
        }
        if (more > 0) code &= 0x3Fu >> more;
        int got = 0;
        for (; got < more && (*p & 0xC0) == 0x80; ++got, ++p) code = (code << 6) | (*p & 0x3F);
        if (got < more || code >= 256) {
            ++*refused;
            continue;
        }
        out += static_cast<char>(code);
    }
    return out;
}

class DesktopBackend : public BackendDriver {
public:
    ~DesktopBackend() override {
        for (auto& [key, surface] : textCache_) SDL_FreeSurface(surface);
        if (caretUnder_) SDL_FreeSurface(caretUnder_);
        if (cursorWait_) SDL_FreeCursor(cursorWait_);
        if (cursorArrow_) SDL_FreeCursor(cursorArrow_);
        if (window_) SDL_DestroyWindow(window_);
        font_.close();
        if (TTF_WasInit()) TTF_Quit();
        if (started_) SDL_Quit();  // the video subsystem and what it started (the session bus)
    }

    bool start(std::string* why, int columns, int rows) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // interrupt and terminate end the program in order
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // a desktop program, not a game
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (why) *why = std::string("no desktop to open a window on: ") + SDL_GetError();
            return false;
        }
        started_ = true;
        // Where there is no desktop SDL would still start a driver that shows nothing (offscreen,
        // dummy): only a desktop's own window system will do, unless SDL_VIDEODRIVER names one.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!driver || (!(asked && *asked) && std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
            if (why) *why = std::string("no desktop to open a window on: SDL found only its \"") + (driver ? driver : "") + "\" driver";
            return false;
        }
        preferNativeFramebuffer(driver);
        int dpi = DesktopDpi();
        if (!std::getenv("KESTRUM_DPI")) {
            float ddpi = 0, hdpi = 0, vdpi = 0;
            // A display that says it is dense is drawn larger, in steps of a quarter.
            if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi >= 120 && hdpi <= 480)
                dpi = static_cast<int>(hdpi / 24 + 0.5f) * 24;
        }
        if (!font_.open(dpi, why)) return false;
        cw_ = font_.cellWidth();
        px_ = std::max(1, (font_.dpi() + 48) / 96);  // a line: one pixel at 96 DPI, two at 192
        ch_ = font_.cellHeight();
        cols_ = columns;
        rows_ = rows;
        pixels_ = PixelUnitsAsked(std::getenv("KESTRUM_DESKTOP_UNITS"));
        width_ = cols_ * cw_;
        height_ = rows_ * ch_;
        window_ = SDL_CreateWindow("Kestrum", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cols_ * cw_, rows_ * ch_,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!window_) {
            if (why) *why = std::string("the window cannot open: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 20 * cw_, 8 * ch_);
        SDL_StartTextInput();
        SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
        SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
        cursorArrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        cursorWait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        if (const char* drawn = std::getenv("KESTRUM_DRAWN")) dumpPath_ = drawn;
        blink_.setPeriod(GetCaretBlinkTime());
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see when the focus may have changed
        focusSettles_ = SDL_GetTicks() + FocusSettleMs;
        blink_.setFocus((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0, SDL_GetTicks());
        return true;
    }

    // On X the window's pixels go to the display as an image of their own (shared memory where
    // the display is local) rather than through a GL texture: the frames are drawn in software
    // anyway, and without a GPU the texture path wakes a GL driver's threads for every frame and
    // every blink of the caret (measured under Xvfb: 1.2% CPU while the caret blinks, against
    // 0.1%). Wayland has no such path; SDL_FRAMEBUFFER_ACCELERATION set by the user wins.
    static void preferNativeFramebuffer(const char* driver) {
        if (std::strcmp(driver, "x11") == 0 && !std::getenv("SDL_FRAMEBUFFER_ACCELERATION"))
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    // ---- Input ----
    bool nextInput(InputEvent& event, int timeoutMs) override {
        const uint32_t start = SDL_GetTicks();
        if (timeoutMs == 0 && pending_.empty() && !deferred_ && start - lastPoll_ < PollMs) return false;
        for (;;) {
            if (!pending_.empty()) {
                event = pending_.front();
                pending_.pop_front();
                return true;
            }
            const uint32_t now = SDL_GetTicks();
            if (deferred_ && now - lastFrame_ >= FrameMs) {
                drawFrame(*deferred_);
                deferred_->markPresented();
                deferred_ = nullptr;
            }
            int wait = -1;
            if (timeoutMs >= 0) wait = std::max(0, timeoutMs - static_cast<int>(now - start));
            if (deferred_) {
                int frame = static_cast<int>(FrameMs - (now - lastFrame_));
                wait = wait < 0 ? frame : std::min(wait, frame);
            }
            waitForFocus(now, wait);
            if (caretShown_) {
                const int blink = blink_.untilChange(now);
                if (blink == 0) {
                    blinkCaret();
                    continue;
                }
                if (blink > 0) wait = wait < 0 ? blink : std::min(wait, blink);
            }
            SDL_Event e;
            int got = wait == 0 ? SDL_PollEvent(&e) : wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
            lastPoll_ = SDL_GetTicks();
            if (got) {
                take(e);
                continue;
            }
            if (timeoutMs >= 0 && static_cast<int>(SDL_GetTicks() - start) >= timeoutMs) return false;
        }
    }

    // ---- Output ----
    bool needsPresent(const Screen& screen) const override {
        return screen.decorations() != shownDecorations_ || screen.textLines() != shownTextLines_ ||
               screen.cursorVisible() != caretShown_ ||
               (caretShown_ && (screen.cursorX() != caretX_ || screen.cursorY() != caretY_)) ||
               CursorIsHourglass() != busyShown_ || screen.title() != titleShown_;
    }

    void present(Screen& screen) override {
        if (!screen.changed() && !needsPresent(screen)) return;
        if (SDL_GetTicks() - lastFrame_ < FrameMs) {
            // Busy: the frame is drawn when FrameMs have passed (or the wait comes).
            deferred_ = &screen;
            return;
        }
        deferred_ = nullptr;
        drawFrame(screen);
        screen.markPresented();
    }

    void beep(UINT) override {
        ++beeps_;
        SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
        writeDump(nullptr);
    }
    int screenWidth() const override { return pixels_ ? width_ : cols_; }
    int screenHeight() const override { return pixels_ ? height_ : rows_; }
    ScreenUnits units() const override {
        if (!pixels_) return ScreenUnits{};
        return ScreenUnits{cw_, ch_, font_.averageCharWidthX10(), font_.lineHeight() * 10, true};
    }
    int textWidth(const std::string& text, bool bold) const override {
        if (!pixels_) return BackendDriver::textWidth(text, bold);
        // The layer measures every beginning of a text to place its characters: kept.
        std::string key(1, bold ? 'B' : 'R');
        key += text;
        if (auto it = widths_.find(key); it != widths_.end()) return it->second;
        if (widths_.size() > 50000) widths_.clear();
        const int width = font_.textWidth(text, bold);
        widths_.emplace(std::move(key), width);
        return width;
    }
    int messageBox(HWND, LPCSTR, LPCSTR, UINT) override { return 0; }
    bool drawsControls() const override { return true; }
    int measureText(const std::string& text, bool bold) const override {
        return (font_.textWidth(text, bold) * TextUnitsPerCell + cw_ - 1) / cw_;
    }

    void putClipboard(const std::string& text) override {
        sentClipboard_ = Latin1ToUtf8(text);
        SDL_SetClipboardText(sentClipboard_.c_str());
    }
    bool takeClipboard(std::string& text) override {
        if (!SDL_HasClipboardText()) return false;
        char* got = SDL_GetClipboardText();
        if (!got) return false;
        bool fresh = sentClipboard_ != got;
        if (fresh) {
            // What the layer's text cannot hold is refused, with the beep of a refused key.
            int refused = 0;
            text = Utf8ToLatin1(got, &refused);
            if (refused > 0) beep(MB_OK);
        }
        SDL_free(got);
        return fresh;
    }

private:
    // ---- Input ----
    static InputEvent KeyEvent(WPARAM vk, char ch, bool shift, bool ctrl, bool alt) {
        InputEvent e;
        e.kind = InputKind::Key;
        e.vk = vk;
        e.ch = ch;
        e.shift = shift;
        e.ctrl = ctrl;
        e.alt = alt;
        return e;
    }

    void askToClose() {
        InputEvent close;
        close.kind = InputKind::Close;
        pending_.push_back(close);
    }

    void take(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: askToClose(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && pixels_) {
                const int w = std::max(1, e.window.data1), h = std::max(1, e.window.data2);
                full_ = true;
                cols_ = std::max(1, w / cw_);
                rows_ = std::max(1, h / ch_);
                if (w == width_ && h == height_) {
                    if (shownAsIs()) drawFrame(*shown_);  // the same screen on a new surface
                } else {
                    width_ = w;
                    height_ = h;
                    InputEvent resize;
                    resize.kind = InputKind::Resize;
                    resize.x = static_cast<int16_t>(std::min(w, 32767));
                    resize.y = static_cast<int16_t>(std::min(h, 32767));
                    pending_.push_back(resize);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int cols = std::max(1, e.window.data1 / cw_), rows = std::max(1, e.window.data2 / ch_);
                full_ = true;
                if ((cols == cols_ && rows == rows_) && shownAsIs()) drawFrame(*shown_);  // same cells, a new surface
                if (cols != cols_ || rows != rows_) {
                    cols_ = cols;
                    rows_ = rows;
                    InputEvent resize;
                    resize.kind = InputKind::Resize;
                    resize.x = static_cast<int16_t>(cols);
                    resize.y = static_cast<int16_t>(rows);
                    pending_.push_back(resize);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                full_ = true;
                if (shownAsIs()) drawFrame(*shown_);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                askToClose();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                const bool hidden = !blink_.shown();
                blink_.setFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED, SDL_GetTicks());
                if (hidden) paintCaret();
            }
            break;
        case SDL_SYSWMEVENT: focusSettles_ = SDL_GetTicks() + FocusSettleMs; break;
        case SDL_KEYDOWN:
            caretSteady();
            keyDown(e.key);
            break;
        case SDL_TEXTINPUT:
            caretSteady();
            textInput(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            caretSteady();
            [[fallthrough]];
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
            uint8_t button = e.button.button == SDL_BUTTON_LEFT ? 0 : 1;
            int x, y;
            cellAt(e.button.x, e.button.y, x, y);
            InputEvent m;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouse_.press(button, x, y, e.button.timestamp, m);
                withModifiers(m);
                finePart(e.button.x, e.button.y, m);
                pending_.push_back(m);
            } else if (mouse_.release(button, x, y, m)) {
                withModifiers(m);
                finePart(e.button.x, e.button.y, m);
                pending_.push_back(m);
            }
            mouseX_ = x;
            mouseY_ = y;
            break;
        }
        case SDL_MOUSEMOTION: {
            int x, y;
            cellAt(e.motion.x, e.motion.y, x, y);
            // Within a cell the pointer matters only while a button is held (a thumb dragged in
            // pixels); on a screen of pixels each pixel it moves to is news.
            if (pixels_ ? e.motion.x == pointerX_ && e.motion.y == pointerY_
                        : x == mouseX_ && y == mouseY_ && !e.motion.state)
                break;
            pointerX_ = e.motion.x;
            pointerY_ = e.motion.y;
            mouseX_ = x;
            mouseY_ = y;
            InputEvent m;
            mouse_.move(x, y, m);
            withModifiers(m);
            finePart(e.motion.x, e.motion.y, m);
            pending_.push_back(m);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.y == 0) break;
            int px = 0, py = 0;
            SDL_GetMouseState(&px, &py);
            int notches = std::min(5, std::abs(e.wheel.y));
            for (int i = 0; i < notches; ++i) {
                InputEvent w;
                w.kind = InputKind::Wheel;
                w.button = e.wheel.y > 0 ? 0 : 1;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) w.button = static_cast<uint8_t>(1 - w.button);
                w.x = static_cast<int16_t>(pixels_ ? px : px / cw_);
                w.y = static_cast<int16_t>(pixels_ ? py : py / ch_);
                pending_.push_back(w);
            }
            break;
        }
        default: break;
        }
    }

    // Whether the screen of the last frame still holds what it showed, so that it can be drawn
    // again on a new surface; one the layer has changed since (resized, not yet composed) is
    // drawn whole by its next present instead.
    bool shownAsIs() const { return shown_ && !shown_->changed(); }

    static void withModifiers(InputEvent& m) {
        SDL_Keymod mod = SDL_GetModState();
        m.shift = (mod & KMOD_SHIFT) != 0;
        m.ctrl = (mod & KMOD_CTRL) != 0;
    }

    void keyDown(const SDL_KeyboardEvent& k) {
        const SDL_Keycode sym = k.keysym.sym;
        const bool shift = (k.keysym.mod & KMOD_SHIFT) != 0, ctrl = (k.keysym.mod & KMOD_CTRL) != 0,
                   alt = (k.keysym.mod & KMOD_ALT) != 0;
        WPARAM vk = 0;
        char ch = 0;
        switch (sym) {
        case SDLK_UP: vk = VK_UP; break;
        case SDLK_DOWN: vk = VK_DOWN; break;
        case SDLK_LEFT: vk = VK_LEFT; break;
        case SDLK_RIGHT: vk = VK_RIGHT; break;
        case SDLK_HOME: vk = VK_HOME; break;
        case SDLK_END: vk = VK_END; break;
        case SDLK_PAGEUP: vk = VK_PRIOR; break;
        case SDLK_PAGEDOWN: vk = VK_NEXT; break;
        case SDLK_INSERT: vk = VK_INSERT; break;
        case SDLK_DELETE: vk = VK_DELETE; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: vk = VK_RETURN; ch = '\r'; break;
        case SDLK_TAB: vk = VK_TAB; ch = '\t'; break;
        case SDLK_BACKSPACE: vk = VK_BACK; ch = '\b'; break;
        case SDLK_ESCAPE: vk = VK_ESCAPE; ch = 27; break;
        default:
            if (sym >= SDLK_F1 && sym <= SDLK_F12) {
                vk = static_cast<WPARAM>(VK_F1 + (sym - SDLK_F1));
            } else if (sym >= 32 && sym < 127 && (ctrl || alt)) {
                // Ctrl and Alt with a character key: the text input types nothing for these.
                InputEvent e;
                int c = static_cast<int>(sym);
                if (ctrl && !alt && c >= 'a' && c <= 'z') {
                    if (DecodeTerminalKey(c - 'a' + 1, "", false, e)) {
                        e.shift = shift;
                        pending_.push_back(e);
                    }
                } else if (alt && !ctrl) {
                    if (shift && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
                    if (DecodeTerminalKey(c, "", true, e)) pending_.push_back(e);
                }
                return;
            }
            break;
        }
        if (!vk) return;
        if (alt && vk != VK_ESCAPE) ch = 0;
        if (ctrl && (vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK)) ch = 0;
        pending_.push_back(KeyEvent(vk, ch, shift, ctrl, alt));
    }

    void textInput(const char* text) {
        const SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CTRL) || ((mod & KMOD_ALT) && !(mod & KMOD_MODE))) return;  // handled as keys
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        while (*p) {
            InputEvent e;
            if (*p < 0x80) {
                if (*p >= 32 && DecodeTerminalKey(*p, "", false, e)) pending_.push_back(e);
                ++p;
                continue;
            }
            // A character beyond ASCII types its Latin-1 code, or 0x80 for any other: the
            // program's filters refuse it with a beep, as in the terminal.
            std::string bytes(1, static_cast<char>(*p++));
            while (*p && (*p & 0xC0) == 0x80) bytes += static_cast<char>(*p++);
            if (DecodeTerminalKey(TerminalCharacterCode(bytes, true), "", false, e)) pending_.push_back(e);
        }
    }

    // ---- Drawing ----
    SDL_Rect cellRect(int left, int top, int right, int bottom) const {
        return SDL_Rect{left * cw_, top * ch_, (right - left) * cw_, (bottom - top) * ch_};
    }
    Uint32 map(Rgb c) const { return SDL_MapRGB(surface_->format, c.r, c.g, c.b); }
    void fill(const SDL_Rect& r, Rgb c) { SDL_FillRect(surface_, &r, map(c)); }
    void hline(int x0, int x1, int y, Rgb c) {
        if (x1 > x0) fill(SDL_Rect{x0, y, x1 - x0, 1}, c);
    }
    void vline(int x, int y0, int y1, Rgb c) {
        if (y1 > y0) fill(SDL_Rect{x, y0, 1, y1 - y0}, c);
    }
    // An edge one line (px_ pixels) thick: top and left in one colour, bottom and right in the
    // other.
    void edge(const SDL_Rect& r, Rgb topLeft, Rgb bottomRight) {
        for (int i = 0; i < px_; ++i) {
            const SDL_Rect e = inset(r, i);
            hline(e.x, e.x + e.w, e.y, topLeft);
            vline(e.x, e.y, e.y + e.h, topLeft);
            hline(e.x, e.x + e.w, e.y + e.h - 1, bottomRight);
            vline(e.x + e.w - 1, e.y, e.y + e.h, bottomRight);
        }
    }
    static SDL_Rect inset(SDL_Rect r, int by) { return SDL_Rect{r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }
    void raised(const SDL_Rect& r, bool fillFace) {
        if (fillFace) fill(r, Face);
        edge(r, White, Black);
        edge(inset(r, px_), Face, Shadow);
    }
    void sunken(const SDL_Rect& r) {
        edge(r, Shadow, White);
        edge(inset(r, px_), Black, Face);
    }
    // A filled triangle pointing up (0), down (1), left (2) or right (3), centred in r.
    void triangle(const SDL_Rect& r, int direction, Rgb c) {
        int size = std::max(2, std::min(r.w, r.h) / 3);
        int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        for (int i = 0; i < size; ++i) {
            int half = i;
            switch (direction) {
            case 0: hline(cx - half, cx + half + 1, cy - size / 2 + i, c); break;
            case 1: hline(cx - half, cx + half + 1, cy + size / 2 - i, c); break;
            case 2: vline(cx - size / 2 + i, cy - half, cy + half + 1, c); break;
            default: vline(cx + size / 2 - i, cy - half, cy + half + 1, c); break;
            }
        }
    }
    void disc(int cx, int cy, int radius, Rgb c) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius + radius) fill(SDL_Rect{cx + dx, cy + dy, 1, 1}, c);
    }
    void setClip(int left, int top, int right, int bottom) {
        SDL_Rect r = cellRect(left, top, right, bottom);
        SDL_SetClipRect(surface_, &r);
    }

    SDL_Surface* renderText(const std::string& text, bool bold, Rgb colour, bool fixed = false) {
        std::string key;
        key.reserve(text.size() + 4);
        key += fixed ? (bold ? 'b' : 'r') : (bold ? 'B' : 'R');
        key += static_cast<char>(colour.r);
        key += static_cast<char>(colour.g);
        key += static_cast<char>(colour.b);
        key += text;
        auto it = textCache_.find(key);
        if (it != textCache_.end()) return it->second;
        if (textCache_.size() > 4000) {
            for (auto& [k, s] : textCache_) SDL_FreeSurface(s);
            textCache_.clear();
        }
        SDL_Color c{colour.r, colour.g, colour.b, 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_.face(bold, fixed), Latin1ToUtf8(text).c_str(), c);
        textCache_[key] = s;
        return s;
    }

    // Draws `text` from pixel (x, y) within `room` pixels (squeezed when wider), with the
    // characters from `underline` to `underlineEnd` (inclusive; -1 for the same) underlined.
    void drawText(const std::string& text, int x, int y, int room, bool bold, Rgb colour, int underline,
                  int underlineEnd = -1) {
        if (underlineEnd < underline) underlineEnd = underline;
        SDL_Surface* s = renderText(text, bold, colour);
        if (!s) return;
        int ty = y + (ch_ - font_.lineHeight()) / 2;
        SDL_Rect dst{x, ty, s->w, s->h};
        double squeeze = 1.0;
        if (room > 0 && s->w > room) {
            squeeze = static_cast<double>(room) / s->w;
            dst.w = room;
            SDL_BlitScaled(s, nullptr, surface_, &dst);
        } else {
            SDL_BlitSurface(s, nullptr, surface_, &dst);
        }
        if (underline >= 0 && underline < static_cast<int>(text.size())) {
            int from = font_.textWidth(text.substr(0, static_cast<size_t>(underline)), bold);
            int to = font_.textWidth(text.substr(0, static_cast<size_t>(underlineEnd) + 1), bold);
            int base = ty + font_.ascent() + 1;
            hline(x + static_cast<int>(from * squeeze), x + static_cast<int>(to * squeeze), base, colour);
        }
    }

    // A character of a font of fixed pitch in the cell whose top left pixel is (left, top): in the
    // monospaced face, in the middle of the cell (narrowed to it should the face be wider).
    void drawFixedCharacter(int left, int top, const Cell& cell) {
        const Colours k = ColoursOf(cell.attr);
        SDL_Surface* s = renderText(std::string(1, cell.ch), k.bold, k.fg, true);
        if (!s) return;
        TTF_Font* face = font_.face(k.bold, true);
        const int w = std::min(s->w, cw_), ty = top + (ch_ - TTF_FontHeight(face)) / 2;
        SDL_Rect dst{left + (cw_ - w) / 2, ty, w, s->h};
        if (w < s->w) SDL_BlitScaled(s, nullptr, surface_, &dst);
        else SDL_BlitSurface(s, nullptr, surface_, &dst);
        if (k.underline) hline(dst.x, dst.x + w, ty + TTF_FontAscent(face) + 1, k.fg);
    }

    struct Colours {
        Rgb fg, bg;
        bool bold, underline;
    };
    static Colours ColoursOf(CellAttr a) {
        Colours c{Palette[AttrForeground(a)], Palette[AttrBackground(a)], (a & (AttrBold | AttrLarge)) != 0,
                  (a & AttrUnderline) != 0};
        if (a & AttrReverse) std::swap(c.fg, c.bg);
        return c;
    }

    void drawGlyph(const Screen& screen, int x, int y) {
        const Cell cell = screen.at(x, y);
        const SDL_Rect r = cellRect(x, y, x + 1, y + 1);
        drawLineGlyph(r, cell.ch, cell.attr, r.x + r.w / 2, r.y + r.h / 2, 1, std::max(1, ch_ / 7));
    }

    // A line glyph (box lines, arrows, track, thumb, bullet) across r in the look attr: lines
    // through (mx, my), a corner's arms reaching `join` pixels past it, a bullet of that radius.
    void drawLineGlyph(const SDL_Rect& r, char ch, CellAttr attr, int mx, int my, int join, int bullet) {
        Colours c = ColoursOf(attr);
        // Lines on the face are etched (a shadow and a light line); elsewhere in the text colour.
        bool etched = AttrBackground(attr) == 7 && AttrForeground(attr) == 0;
        Rgb line = etched ? Shadow : c.fg;
        auto h = [&](int x0, int x1) {
            fill(SDL_Rect{x0, my, x1 - x0, px_}, line);
            if (etched) fill(SDL_Rect{x0, my + px_, x1 - x0, px_}, White);
        };
        auto v = [&](int y0, int y1) {
            fill(SDL_Rect{mx, y0, px_, y1 - y0}, line);
            if (etched) fill(SDL_Rect{mx + px_, y0, px_, y1 - y0}, White);
        };
        switch (ch) {
        case GlyphHorizontal: h(r.x, r.x + r.w); break;
        case GlyphVertical: v(r.y, r.y + r.h); break;
        case GlyphTopLeft: h(mx, r.x + r.w); v(my, r.y + r.h); break;
        case GlyphTopRight: h(r.x, mx + join); v(my, r.y + r.h); break;
        case GlyphBottomLeft: h(mx, r.x + r.w); v(r.y, my + join); break;
        case GlyphBottomRight: h(r.x, mx + join); v(r.y, my + join); break;
        case GlyphArrowUp: raised(r, true); triangle(r, 0, Black); break;
        case GlyphArrowDown: raised(r, true); triangle(r, 1, Black); break;
        case GlyphArrowLeft: raised(r, true); triangle(r, 2, Black); break;
        case GlyphArrowRight: raised(r, true); triangle(r, 3, Black); break;
        case GlyphShade: fill(r, Track); break;
        case GlyphBlock: raised(r, true); break;
        case GlyphBullet: disc(mx, my, bullet, c.fg); break;
        default: break;
        }
    }

    // A stretch of cells whose text is drawn as one line centred in it (a button's face, a
    // caption's title), rather than from its first character.
    struct Span {
        int y, left, right;
        int shift = 0;  // pixels down from the row, to centre the text in a taller shape
        bool skip = false;  // no text at all: a shape is drawn over these cells
    };
    // The layer (index of the Cover) each cell was composed by; -1 for the desktop.
    std::vector<int> owner_;
    int ownerCols_ = 0;
    int ownerAt(int x, int y) const {
        return owner_[static_cast<size_t>(y * ownerCols_ + x)];
    }

    // Draws the backgrounds and glyphs of the cells of row y that layer `layer` composed.
    void drawRowBackground(const Screen& screen, int y, int layer) {
        const int cols = screen.width();
        auto mine = [&](int x) { return ownerAt(x, y) == layer; };
        // Backgrounds and glyphs.
        for (int x = 0; x < cols;) {
            if (!mine(x)) {
                ++x;
                continue;
            }
            CellAttr a = screen.at(x, y).attr;
            int end = x + 1;
            while (end < cols && mine(end) && screen.at(end, y).attr == a) ++end;
            fill(cellRect(x, y, end, y + 1), ColoursOf(a).bg);
            x = end;
        }
        for (int x = 0; x < cols; ++x)
            if (mine(x) && IsGlyph(screen.at(x, y).ch)) drawGlyph(screen, x, y);
    }

    // An entry field's row: its characters drawn in the proportional font from its first cell;
    // edge[i] is the pixel where character i starts (edge[n] where the text ends), for the caret
    // and for the mouse.
    struct FieldRun {
        int y, left, right;
        std::vector<int> edge;
    };
    std::vector<FieldRun> fields_;

    void drawField(const Screen& screen, int y, int left, int right) {
        FieldRun run{y, left, right, {}};
        std::string text;
        for (int x = left; x < right; ++x) text += screen.at(x, y).ch;
        const Colours base = ColoursOf(screen.at(right - 1, y).attr);
        const int x0 = left * cw_ + 2;
        run.edge.push_back(x0);
        for (size_t i = 1; i <= text.size(); ++i) run.edge.push_back(x0 + font_.textWidth(text.substr(0, i), base.bold));
        // The field's own background, then the selection's, then the text in runs of one look.
        fill(cellRect(left, y, right, y + 1), base.bg);
        for (int i = 0; i < right - left;) {
            const CellAttr a = screen.at(left + i, y).attr;
            int j = i + 1;
            while (j < right - left && screen.at(left + j, y).attr == a) ++j;
            Colours k = ColoursOf(a);
            if (k.bg.r != base.bg.r || k.bg.g != base.bg.g || k.bg.b != base.bg.b) {
                int to = j == right - left ? std::min(right * cw_, run.edge[static_cast<size_t>(j)]) : run.edge[static_cast<size_t>(j)];
                fill(SDL_Rect{run.edge[static_cast<size_t>(i)], y * ch_ + 1, to - run.edge[static_cast<size_t>(i)], ch_ - 2}, k.bg);
            }
            std::string piece = text.substr(static_cast<size_t>(i), static_cast<size_t>(j - i));
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            if (!piece.empty())
                drawText(piece, run.edge[static_cast<size_t>(i)], y * ch_, right * cw_ - run.edge[static_cast<size_t>(i)], k.bold,
                         k.fg, -1);
            i = j;
        }
        fields_.push_back(std::move(run));
    }

    // The cell a pointer at pixel (px, py) stands for: in a field, the cell of the character
    // nearest it; elsewhere the cell under it.
    void cellAt(int px, int py, int& x, int& y) const {
        x = px / cw_;
        y = py / ch_;
        for (const FieldRun& f : fields_) {
            if (f.y != y || x < f.left || x >= f.right) continue;
            size_t i = 0;
            while (i + 1 < f.edge.size() && (f.edge[i] + f.edge[i + 1]) / 2 < px) ++i;
            x = f.left + static_cast<int>(i);
            return;
        }
    }

    // Draws the text of the cells of row y that layer `layer` composed.
    void drawRowText(const Screen& screen, int y, int layer, const std::vector<Span>& centred) {
        const int cols = screen.width();
        auto mine = [&](int x) { return ownerAt(x, y) == layer; };
        for (int x = 0; x < cols;) {
            if (!mine(x) || !(screen.at(x, y).attr & AttrField)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < cols && mine(end) && (screen.at(end, y).attr & AttrField)) ++end;
            drawField(screen, y, x, end);
            x = end;
        }
        // A face partly covered by another window shows its text where the cells put it.
        auto whole = [&](const Span& s) {
            for (int x = std::max(0, s.left); x < std::min(cols, s.right); ++x)
                if (!mine(x)) return false;
            return true;
        };
        auto inCentred = [&](int x) -> const Span* {
            for (const Span& s : centred)
                if (s.y == y && x >= s.left && x < s.right && (s.skip || whole(s))) return &s;
            return nullptr;
        };
        // Text: runs of one look, broken at glyphs and at two blanks together.
        constexpr CellAttr RunMask = static_cast<CellAttr>(~AttrUnderline);
        for (int x = 0; x < cols;) {
            Cell c = screen.at(x, y);
            if (!mine(x) || c.ch == ' ' || IsGlyph(c.ch)) {
                ++x;
                continue;
            }
            if (const Span* s = inCentred(x)) {
                if (!s->skip) drawCentred(screen, *s, layer);
                x = s->right;
                continue;
            }
            const CellAttr look = static_cast<CellAttr>(c.attr & RunMask);
            if (c.attr & AttrField) {
                ++x;  // drawn with its field
                continue;
            }
            if (c.attr & AttrFixed) {
                drawFixedCharacter(x * cw_, y * ch_, c);
                ++x;
                continue;
            }
            int start = x, underline = -1, underlineEnd = -1;
            std::string text;
            while (x < cols) {
                Cell d = screen.at(x, y);
                if (!mine(x) || IsGlyph(d.ch) || static_cast<CellAttr>(d.attr & RunMask) != look || inCentred(x)) break;
                if (d.ch == ' ' && (x + 1 >= cols || screen.at(x + 1, y).ch == ' ')) break;
                if (d.attr & AttrUnderline) {
                    if (underline < 0) underline = static_cast<int>(text.size());
                    underlineEnd = static_cast<int>(text.size());
                }
                text += d.ch;
                ++x;
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            // Its room: up to the next text of the row.
            int roomEnd = x;
            while (roomEnd < cols && mine(roomEnd) && screen.at(roomEnd, y).ch == ' ' &&
                   static_cast<CellAttr>(screen.at(roomEnd, y).attr & RunMask) == look && !inCentred(roomEnd))
                ++roomEnd;
            Colours k = ColoursOf(c.attr);
            if (underlineEnd >= static_cast<int>(text.size())) underlineEnd = static_cast<int>(text.size()) - 1;
            drawText(text, start * cw_ + 1, y * ch_, (roomEnd - start) * cw_ - 1, k.bold, k.fg, underline, underlineEnd);
        }
    }

    void drawCentred(const Screen& screen, const Span& s, int layer) {
        std::string text;
        int underline = -1;
        CellAttr look = 0;
        bool any = false;
        for (int x = s.left; x < s.right; ++x) {
            Cell c = screen.at(x, s.y);
            if (IsGlyph(c.ch)) continue;
            if (x < 0 || x >= ownerCols_ || ownerAt(x, s.y) != layer) c.ch = ' ';
            if (c.ch != ' ' && !any) {
                look = c.attr;
                any = true;
            }
            if (c.attr & AttrUnderline) underline = static_cast<int>(text.size());
            text += c.ch;
        }
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return;
        size_t last = text.find_last_not_of(' ');
        if (underline >= 0) underline -= static_cast<int>(first);
        text = text.substr(first, last - first + 1);
        Colours k = ColoursOf(look);
        int room = (s.right - s.left) * cw_ - 4;
        int w = std::min(room, font_.textWidth(text, k.bold));
        drawText(text, s.left * cw_ + ((s.right - s.left) * cw_ - w) / 2, s.y * ch_ + s.shift, room, k.bold, k.fg,
                 underline);
    }

    void drawCells(const Screen& screen, int top, int bottom, int layer, const std::vector<Span>& centred) {
        for (int y = std::max(0, top); y < std::min(bottom, screen.height()); ++y) drawRowBackground(screen, y, layer);
        for (int y = std::max(0, top); y < std::min(bottom, screen.height()); ++y) drawRowText(screen, y, layer, centred);
    }

    // The boxes of a caption, from the frame's own account of them (not from the cells, which
    // another window may cover in part): the first cell of each and its picture, and the cells
    // left between them for the title.
    struct CaptionBox {
        int left;
        int32_t kind;
    };
    // `cell` is a cell in the decoration's units (1 where they are cells, a cell's width in
    // pixels on a screen of pixels).
    static std::vector<CaptionBox> CaptionBoxes(const Decoration& d, int* titleLeft = nullptr, int* titleRight = nullptr,
                                                int cell = 1) {
        std::vector<CaptionBox> boxes;
        int left = d.left + cell, right = d.right - cell;
        if (d.value & CaptionSysMenu) {
            boxes.push_back({left, CaptionSysMenu});
            left += 3 * cell;
        }
        for (int32_t kind : {CaptionMaximize | CaptionRestore, CaptionMinimize})
            if (d.value & kind) {
                right -= 3 * cell;
                boxes.push_back({right, d.value & kind});
            }
        if (titleLeft) *titleLeft = left;
        if (titleRight) *titleRight = right;
        return boxes;
    }

    void drawCaptionBoxes(const Decoration& d) {
        const int cell = pixels_ ? cw_ : 1;
        for (const CaptionBox& box : CaptionBoxes(d, nullptr, nullptr, cell)) {
            if (box.left < d.left + cell || box.left + 3 * cell > d.right - cell) continue;
            SDL_Rect r = pixels_ ? SDL_Rect{box.left, d.top, 3 * cw_, ch_} : cellRect(box.left, d.top, box.left + 3, d.top + 1);
            r = inset(r, px_);
            if (box.kind == CaptionSysMenu) {
                fill(r, Face);
                edge(r, White, Shadow);
                const SDL_Rect bar{r.x + r.w / 4, r.y + r.h / 2 - px_, r.w / 2, 3 * px_};
                fill(bar, White);
                edge(bar, Black, Black);
                continue;
            }
            raised(r, true);
            if (box.kind == CaptionMinimize) triangle(r, 1, Black);
            else if (box.kind == CaptionMaximize) triangle(r, 0, Black);
            else {
                SDL_Rect upper{r.x, r.y, r.w, r.h / 2 + 1}, lower{r.x, r.y + r.h / 2 - 1, r.w, r.h / 2 + 1};
                triangle(upper, 0, Black);
                triangle(lower, 1, Black);
            }
        }
    }

    void drawDecoration(const Screen& screen, const Decoration& d) {
        // Places a number of cells in from an edge of the shape: on a screen of pixels the shape
        // is in pixels and a cell is the font's; else the shape is in cells.
        auto X = [&](int edge, int cells) { return pixels_ ? edge + cells * cw_ : (edge + cells) * cw_; };
        auto Y = [&](int edge, int cells) { return pixels_ ? edge + cells * ch_ : (edge + cells) * ch_; };
        auto span = [](int x0, int y0, int x1, int y1) { return SDL_Rect{x0, y0, x1 - x0, y1 - y0}; };
        SDL_Rect r = span(X(d.left, 0), Y(d.top, 0), X(d.right, 0), Y(d.bottom, 0));
        switch (d.kind) {
        case Decoration::Cover: break;
        case Decoration::Frame: {
            // The border cells become a raised frame; the caption row keeps its bar.
            const bool caption = (d.flags & DecoCaption) != 0;
            const int top = Y(d.top, caption ? 1 : 0), right = X(d.right, 0), bottom = Y(d.bottom, 0);
            fill(span(r.x, top, X(d.left, 1), bottom), Face);
            fill(span(X(d.right, -1), top, right, bottom), Face);
            fill(span(r.x, Y(d.bottom, -1), right, bottom), Face);
            if (!caption) fill(span(r.x, r.y, right, Y(d.top, 1)), Face);
            else {
                fill(SDL_Rect{r.x, r.y, cw_, ch_}, Face);
                fill(SDL_Rect{r.x + r.w - cw_, r.y, cw_, ch_}, Face);
            }
            raised(r, false);
            SDL_Rect client = span(X(d.left, 1), top, X(d.right, -1), Y(d.bottom, -1));
            edge(inset(client, -px_), Shadow, White);
            if (caption) {
                SDL_Rect bar = span(X(d.left, 1), r.y, X(d.right, -1), Y(d.top, 1));
                edge(SDL_Rect{bar.x - px_, bar.y + 2 * px_, bar.w + 2 * px_, bar.h - px_}, Face, Face);
                drawCaptionBoxes(d);
            }
            break;
        }
        case Decoration::Raised: {
            // A button one row high is drawn a little taller than its row, into the margins the
            // layouts leave around buttons, so that its label clears the edges.
            // (In cells the face is drawn a line inside the button's cells; in pixels on its edge.)
            SDL_Rect b = pixels_ ? r : inset(r, px_);
            if (!pixels_ && d.bottom - d.top == 1) {
                const int grow = ch_ / 5;
                b.y -= grow;
                b.h += 2 * grow;
            }
            if (d.flags & DecoDefault) {
                edge(b, Black, Black);
                b = inset(b, px_);
            }
            edge(b, Black, Black);
            if (d.flags & DecoPressed) {
                edge(inset(b, px_), Shadow, Face);
            } else {
                edge(inset(b, px_), White, Shadow);
                // A second line of shadow inside the first, bottom and right.
                SDL_Rect lower = inset(b, 2 * px_);
                fill(SDL_Rect{lower.x, lower.y + lower.h - px_, lower.w, px_}, Shadow);
                fill(SDL_Rect{lower.x + lower.w - px_, lower.y, px_, lower.h}, Shadow);
            }
            // (Only round a label with room for it: a button taller than a line and its edges.)
            if ((d.flags & DecoFocused) && (pixels_ ? b.h >= ch_ + 6 * px_ && b.w > 8 * px_ : r.h > ch_)) {
                // Dotted, a dot and a gap of one line each.
                SDL_Rect f = inset(b, 3 * px_);
                for (int x = f.x; x < f.x + f.w; x += 2 * px_) {
                    fill(SDL_Rect{x, f.y, px_, px_}, Black);
                    fill(SDL_Rect{x, f.y + f.h - px_, px_, px_}, Black);
                }
                for (int y = f.y; y < f.y + f.h; y += 2 * px_) {
                    fill(SDL_Rect{f.x, y, px_, px_}, Black);
                    fill(SDL_Rect{f.x + f.w - px_, y, px_, px_}, Black);
                }
            }
            break;
        }
        case Decoration::Sunken: sunken(r); break;
        case Decoration::Check:
        case Decoration::Radio: {
            // On a screen of pixels the mark's cells are the layer's; the box as high as they are.
            int size = pixels_ ? std::min({ch_ - 2, r.w - 2, r.h}) : std::min(ch_ - 2, r.w - 2);
            if (size < 3) break;
            SDL_Rect box{r.x + 1, r.y + (r.h - size) / 2, size, size};
            if (!pixels_) fill(r, Face);
            Rgb inside = (d.flags & (DecoDisabled | DecoPressed)) ? Face : White;
            if (d.kind == Decoration::Check) {
                fill(box, inside);
                sunken(box);
                if (d.flags & DecoHalf) fill(inset(box, 3 * px_), Shadow);
                if (d.flags & DecoOn) {
                    Rgb mark = (d.flags & DecoDisabled) ? Shadow : Black;
                    const int m = 3 * px_;  // the mark's margin and stroke
                    int x0 = box.x + m, y0 = box.y + box.h / 2 - px_, n = (box.w - 2 * m) / 3 + 1;
                    for (int i = 0; i < n; ++i) vline(x0 + i, y0 + i, y0 + i + m, mark);
                    for (int i = 0; x0 + n + i < box.x + box.w - m; ++i)
                        vline(x0 + n + i, y0 + n - 2 * px_ - i, y0 + n - 2 * px_ + m - i, mark);
                }
            } else {
                int radius = size / 2, cx = box.x + radius, cy = box.y + radius;
                disc(cx, cy, radius, Shadow);
                disc(cx, cy, radius - px_, inside);
                if (d.flags & DecoOn) disc(cx, cy, std::max(1, radius / 2 - 1), Black);
            }
            if (d.flags & DecoFocused) fill(SDL_Rect{r.x + px_, r.y + r.h - px_, r.w - 2 * px_, px_}, Black);
            break;
        }
        case Decoration::VScroll:
        case Decoration::HScroll: {
            const bool vertical = d.kind == Decoration::VScroll;
            fill(r, Track);
            // The arrows lie in the end cells, where the layer finds the clicks on them; the thumb
            // where the layer puts it, in pixels.
            const int arrow = arrowLength(d, r);
            Rgb mark = (d.flags & DecoDisabled) ? Shadow : Black;
            SDL_Rect first = vertical ? SDL_Rect{r.x, r.y, r.w, arrow} : SDL_Rect{r.x, r.y, arrow, r.h};
            SDL_Rect last = vertical ? SDL_Rect{r.x, r.y + r.h - arrow, r.w, arrow} : SDL_Rect{r.x + r.w - arrow, r.y, arrow, r.h};
            raised(first, true);
            raised(last, true);
            triangle(first, vertical ? 0 : 2, mark);
            triangle(last, vertical ? 1 : 3, mark);
            SDL_Rect thumb;
            if (thumbRect(d, r, thumb)) raised(thumb, true);
            break;
        }
        case Decoration::BoxIcon: {
            fill(r, Face);
            int size = std::min(r.h - 1, r.w), cx = r.x + r.w / 2, cy = r.y + r.h / 2, radius = size / 2;
            std::string mark(1, static_cast<char>(d.value));
            Rgb ink = White;
            if (d.value == '!') {
                // A yellow triangle.
                for (int i = 0; i < size; ++i) hline(cx - i / 2, cx + i / 2 + 1, r.y + (r.h - size) / 2 + i, Palette[11]);
                ink = Black;
            } else {
                disc(cx, cy, radius, Black);
                disc(cx, cy, radius - 1, d.value == 'X' ? Palette[9] : d.value == 'i' ? Palette[12] : White);
                if (d.value == '?') ink = Palette[4];
            }
            int w = font_.textWidth(mark, true);
            drawText(mark, cx - w / 2, r.y, r.w, true, ink, -1);
            break;
        }
        case Decoration::DropArrow: {
            int w = pixels_ ? r.w : std::max(cw_, ch_ - 2);
            SDL_Rect b{r.x + r.w - w, r.y, w, r.h};
            raised(b, true);
            triangle(b, 1, (d.flags & DecoDisabled) ? Shadow : Black);
            break;
        }
        case Decoration::Text:
            // On a screen of pixels the layer has put the line's characters at their measured
            // places itself.
            if (!pixels_) drawTextLine(screen, d);
            break;
        case Decoration::Icon: {
            SDL_Rect tile = inset(r, px_);
            fill(tile, (d.flags & DecoActive) ? Palette[4] : Palette[6]);
            edge(tile, White, Black);
            const std::string letter(1, IconLetter(screen.iconPicture()));
            int w = font_.textWidth(letter, true);
            drawText(letter, tile.x + (tile.w - w) / 2, r.y, tile.w, true, White, -1);
            break;
        }
        }
    }

    // ---- Lines of text in proportion ----
    // Where each piece of a Text decoration's line is drawn: pixels [first, second) across, one
    // after the other from the shape's left edge and a pixel in, as each piece measures.
    std::vector<std::pair<int, int>> piecePixels(const Decoration& d, const ScreenTextLine& line) const {
        std::vector<std::pair<int, int>> at;
        int x = (pixels_ ? d.left : d.left * cw_) + 1;
        for (const ScreenTextPiece& p : line.pieces) {
            int w = p.text.empty() ? 0 : font_.textWidth(p.text, ColoursOf(p.attr).bold);
            at.emplace_back(x, x + w);
            x += w;
        }
        return at;
    }

    static const ScreenTextLine* textLineOf(const std::vector<ScreenTextLine>& lines, const Decoration& d) {
        if (d.kind != Decoration::Text || d.value < 0 || static_cast<size_t>(d.value) >= lines.size()) return nullptr;
        return &lines[static_cast<size_t>(d.value)];
    }

    // A line drawn as one flow over its cells (whose own text is not drawn): its background, then
    // each piece's background where it differs, its text and its underline.
    void drawTextLine(const Screen& screen, const Decoration& d) {
        const ScreenTextLine* line = textLineOf(screen.textLines(), d);
        if (!line) return;
        const SDL_Rect r = cellRect(d.left, d.top, d.right, d.bottom);
        SDL_Rect clip, inside;
        SDL_GetClipRect(surface_, &clip);
        if (!SDL_IntersectRect(&clip, &r, &inside)) return;
        SDL_SetClipRect(surface_, &inside);
        const Rgb base = ColoursOf(line->base).bg;
        fill(r, base);
        const std::vector<std::pair<int, int>> at = piecePixels(d, *line);
        for (size_t i = 0; i < line->pieces.size(); ++i) {
            const ScreenTextPiece& p = line->pieces[i];
            if (p.text.empty()) continue;
            const Colours k = ColoursOf(p.attr);
            if (k.bg.r != base.r || k.bg.g != base.g || k.bg.b != base.b)
                fill(SDL_Rect{at[i].first, r.y, at[i].second - at[i].first, r.h}, k.bg);
            const int last = static_cast<int>(p.text.size()) - 1;
            drawText(p.text, at[i].first, r.y, 0, k.bold, k.fg, k.underline ? 0 : -1, k.underline ? last : -1);
        }
        SDL_SetClipRect(surface_, &clip);
    }

    // A scroll bar's thumb in pixels, from the layer's account of it in parts of a cell, kept
    // between the arrows.
    // The length of a scroll bar's arrows: a cell along the bar (on a screen of pixels at most
    // half the bar).
    int arrowLength(const Decoration& d, const SDL_Rect& bar) const {
        const bool vertical = d.kind == Decoration::VScroll;
        const int cell = vertical ? ch_ : cw_;
        return pixels_ ? std::min(cell, (vertical ? bar.h : bar.w) / 2) : cell;
    }
    // (The thumb's account is in 256ths of a cell along the bar, on a screen of pixels too.)
    bool thumbRect(const Decoration& d, const SDL_Rect& bar, SDL_Rect& thumb) const {
        if (d.thumbStart < 0 || d.thumbSize <= 0) return false;
        const bool vertical = d.kind == Decoration::VScroll;
        const int cell = vertical ? ch_ : cw_, length = vertical ? bar.h : bar.w;
        const int arrow = arrowLength(d, bar);
        const int from = std::max(arrow, static_cast<int>(static_cast<long>(d.thumbStart) * cell / 256));
        const int to = std::min(length - arrow, static_cast<int>((static_cast<long>(d.thumbStart) + d.thumbSize) * cell / 256));
        if (to <= from) return false;
        thumb = vertical ? SDL_Rect{bar.x, bar.y + from, bar.w, to - from} : SDL_Rect{bar.x + from, bar.y, to - from, bar.h};
        return true;
    }

    // Where in its cell a pointer at pixel (px, py) is, in 256ths of the cell. On a screen of
    // pixels the event is at the pixel itself (the cell, kept by the mouse, only pairs the
    // presses of a double click).
    void finePart(int px, int py, InputEvent& m) const {
        if (pixels_) {
            m.x = static_cast<int16_t>(std::clamp(px, 0, 32767));
            m.y = static_cast<int16_t>(std::clamp(py, 0, 32767));
            return;
        }
        m.fineX = static_cast<uint8_t>((std::max(0, px) % cw_) * 256 / cw_);
        m.fineY = static_cast<uint8_t>((std::max(0, py) % ch_) * 256 / ch_);
    }

    void addCentred(const Decoration& d, std::vector<Span>& centred) const {
        if (d.kind == Decoration::Text)
            for (int y = d.top; y < d.bottom; ++y) centred.push_back(Span{y, d.left, d.right, 0, true});
        if (d.kind == Decoration::BoxIcon || d.kind == Decoration::Check || d.kind == Decoration::Radio ||
            d.kind == Decoration::Icon)
            for (int y = d.top; y < d.bottom; ++y) centred.push_back(Span{y, d.left, d.right, 0, true});
        if (d.kind == Decoration::Raised) {
            int rows = d.bottom - d.top, label = d.top + (rows - 1) / 2;
            centred.push_back(Span{label, d.left, d.right, (rows * ch_ - ch_) / 2 - (label - d.top) * ch_});
        }
        if (d.kind == Decoration::Frame && (d.flags & DecoCaption)) {
            // The boxes' cells carry no text, even where another window covers part of a box.
            int left = 0, right = 0;
            for (const CaptionBox& box : CaptionBoxes(d, &left, &right))
                centred.push_back(Span{d.top, box.left, box.left + 3, 0, true});
            centred.push_back(Span{d.top, left, right, 0});
        }
    }

    // ---- The screen of pixels ----
    // Which window composed each pixel (the last Cover over it; -1 the desktop), as owner_ does
    // for cells.
    void findOwners(const Screen& screen) {
        ownerCols_ = screen.width();
        owner_.assign(static_cast<size_t>(screen.width() * screen.height()), -1);
        int layers = 0;
        for (const Decoration& d : screen.decorations()) {
            if (d.kind != Decoration::Cover) continue;
            const int x0 = std::max<int>({0, d.left, d.clipLeft}), x1 = std::min<int>({screen.width(), d.right, d.clipRight});
            for (int y = std::max<int>({0, d.top, d.clipTop}); y < std::min<int>({screen.height(), d.bottom, d.clipBottom}); ++y)
                if (x1 > x0) std::fill_n(owner_.begin() + y * screen.width() + x0, x1 - x0, layers);
            ++layers;
        }
    }

    // A rectangle of pixels that hold one line glyph in one look, of one window: the glyph is
    // drawn across it (a line through its middle, an arrow's button, the thumb).
    struct GlyphArea {
        SDL_Rect r;
        char ch;
        CellAttr attr;
        int owner;
    };
    std::vector<GlyphArea> glyphAreas_;

    // Runs of pixels along each row that are alike (`key` answers the same), merged with the
    // same run of the rows below into rectangles; `take` is given each rectangle and the key.
    template <typename Key, typename Take>
    static void MergedRuns(const SDL_Rect& area, Key key, Take take) {
        struct Open {
            int x0, x1, top;
            long k;
        };
        std::vector<Open> open, next;
        for (int y = area.y; y < area.y + area.h; ++y) {
            next.clear();
            size_t o = 0;
            for (int x = area.x; x < area.x + area.w;) {
                const long k = key(x, y);
                int end = x + 1;
                while (end < area.x + area.w && key(end, y) == k) ++end;
                if (k >= 0) {
                    while (o < open.size() && open[o].x0 < x) take(SDL_Rect{open[o].x0, open[o].top, open[o].x1 - open[o].x0, y - open[o].top}, open[o].k), ++o;
                    if (o < open.size() && open[o].x0 == x && open[o].x1 == end && open[o].k == k) next.push_back(open[o++]);
                    else next.push_back(Open{x, end, y, k});
                }
                x = end;
            }
            for (; o < open.size(); ++o) take(SDL_Rect{open[o].x0, open[o].top, open[o].x1 - open[o].x0, y - open[o].top}, open[o].k);
            std::swap(open, next);
        }
        const int bottom = area.y + area.h;
        for (const Open& r : open) take(SDL_Rect{r.x0, r.top, r.x1 - r.x0, bottom - r.top}, r.k);
    }

    void findGlyphAreas(const Screen& screen) {
        glyphAreas_.clear();
        const SDL_Rect all{0, 0, screen.width(), screen.height()};
        MergedRuns(
            all,
            [&](int x, int y) -> long {
                const Cell c = screen.at(x, y);
                if (!IsGlyph(c.ch)) return -1;
                return (static_cast<long>(ownerAt(x, y) + 1) << 24) | (static_cast<long>(c.attr) << 8) | static_cast<unsigned char>(c.ch);
            },
            [&](const SDL_Rect& r, long k) {
                // A glyph that stands in one pixel is the top left of its cell, as a character
                // stands in its box: it is drawn across the cell.
                const SDL_Rect area = r.w == 1 && r.h == 1 ? SDL_Rect{r.x, r.y, cw_, ch_} : r;
                glyphAreas_.push_back(GlyphArea{area, static_cast<char>(k & 0xFF), static_cast<CellAttr>((k >> 8) & 0xFFFF),
                                                static_cast<int>(k >> 24) - 1});
            });
    }

    // A line glyph across the pixels of r, in its look.
    void drawGlyphArea(const GlyphArea& g) {
        const SDL_Rect& r = g.r;
        int mx = r.x + r.w / 2, my = r.y + r.h / 2;
        if (r.w <= px_) mx = r.x;
        if (r.h <= px_) my = r.y;
        drawLineGlyph(r, g.ch, g.attr, mx, my, px_, std::max(1, std::min({r.w, r.h, ch_}) / 7));
    }

    // One character of text at the pixel it stands in (its box's top left), in its look.
    void drawCharacter(int x, int y, const Cell& cell) {
        if (cell.attr & AttrFixed) {
            drawFixedCharacter(x, y, cell);  // its box is a cell
            return;
        }
        const Colours k = ColoursOf(cell.attr);
        const std::string text(1, cell.ch);
        SDL_Surface* s = renderText(text, k.bold, k.fg);
        if (!s) return;
        const int ty = y + (ch_ - font_.lineHeight()) / 2;
        SDL_Rect dst{x, ty, s->w, s->h};
        SDL_BlitSurface(s, nullptr, surface_, &dst);
        if (k.underline) hline(x, x + font_.textWidth(text, k.bold), ty + font_.ascent() + 1, k.fg);
    }
    static bool IsText(char ch) {
        const unsigned char u = static_cast<unsigned char>(ch);
        return u > 32 && u != 127 && !(u >= 128 && u < 160);
    }

    // The pixels of `area` that window `layer` composed: their backgrounds, merged into
    // rectangles, the line glyphs over them, and the characters that stand in them or reach
    // into them from the left or from above.
    void drawLayerPixels(const Screen& screen, const SDL_Rect& area, int layer) {
        if (area.w <= 0 || area.h <= 0) return;
        SDL_SetClipRect(surface_, &area);
        MergedRuns(
            area,
            [&](int x, int y) -> long {
                if (ownerAt(x, y) != layer) return -1;
                const CellAttr a = screen.at(x, y).attr;
                return (a & AttrReverse) ? AttrForeground(a) : AttrBackground(a);
            },
            [&](const SDL_Rect& r, long k) { fill(r, Palette[k]); });
        for (const GlyphArea& g : glyphAreas_) {
            SDL_Rect inside;
            if (g.owner == layer && SDL_IntersectRect(&g.r, &area, &inside)) drawGlyphArea(g);
        }
        const int x0 = std::max(0, area.x - font_.widestCharacter()), y0 = std::max(0, area.y - ch_ + 1);
        const int x1 = std::min(screen.width(), area.x + area.w), y1 = std::min(screen.height(), area.y + area.h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Cell c = screen.at(x, y);
                if (IsText(c.ch) && ownerAt(x, y) == layer) drawCharacter(x, y, c);
            }
    }

    // Everything in `area` as it is composed: the desktop's pixels, then each window's pixels
    // and its shapes over them, bottom first.
    void drawPixelArea(const Screen& screen, const SDL_Rect& area) {
        drawLayerPixels(screen, area, -1);
        int layer = -1;
        for (const Decoration& d : screen.decorations()) {
            SDL_Rect r{d.left, d.top, d.right - d.left, d.bottom - d.top}, inside;
            if (d.kind == Decoration::Cover) {
                ++layer;
                if (SDL_IntersectRect(&r, &area, &inside)) drawLayerPixels(screen, inside, layer);
                continue;
            }
            const SDL_Rect clip{d.clipLeft, d.clipTop, d.clipRight - d.clipLeft, d.clipBottom - d.clipTop};
            if (!SDL_IntersectRect(&clip, &area, &inside)) continue;
            SDL_SetClipRect(surface_, &inside);
            drawDecoration(screen, d);
        }
        SDL_SetClipRect(surface_, nullptr);
    }

    // The areas a frame draws again: the pixels that changed, widened to the characters that
    // stand in them (a character is drawn from its pixel across its width and a cell down), and
    // every glyph's area that meets them whole. Changed rows next to each other make one area.
    std::vector<SDL_Rect> changedAreas(const Screen& screen) const {
        std::vector<int> from(static_cast<size_t>(screen.height()), -1), to(static_cast<size_t>(screen.height()), -1);
        for (const Screen::Change& c : screen.changes()) {
            if (c.y < 0 || c.y >= screen.height()) continue;
            const size_t y = static_cast<size_t>(c.y);
            from[y] = from[y] < 0 ? c.x : std::min(from[y], c.x);
            to[y] = std::max(to[y], c.x + c.count);
        }
        std::vector<SDL_Rect> areas;
        const SDL_Rect all{0, 0, screen.width(), screen.height()};
        auto add = [&](SDL_Rect r) {
            SDL_Rect inside;
            if (!SDL_IntersectRect(&r, &all, &inside)) return;
            for (SDL_Rect& a : areas)
                if (SDL_HasIntersection(&a, &inside)) {
                    SDL_UnionRect(&a, &inside, &a);
                    return;
                }
            areas.push_back(inside);
        };
        for (int y = 0; y < screen.height();) {
            if (from[static_cast<size_t>(y)] < 0) {
                ++y;
                continue;
            }
            int left = from[static_cast<size_t>(y)], right = to[static_cast<size_t>(y)], end = y;
            while (end < screen.height() && from[static_cast<size_t>(end)] >= 0) {
                left = std::min(left, from[static_cast<size_t>(end)]);
                right = std::max(right, to[static_cast<size_t>(end)]);
                ++end;
            }
            const int reach = font_.widestCharacter();
            add(SDL_Rect{left - 2, y, right - left + 2 + reach, end - y + ch_});
            y = end;
        }
        // Areas that grew into each other are one.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < areas.size() && !merged; ++i)
                for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                    if (SDL_HasIntersection(&areas[i], &areas[j])) {
                        SDL_UnionRect(&areas[i], &areas[j], &areas[i]);
                        areas.erase(areas.begin() + static_cast<long>(j));
                        merged = true;
                    }
        }
        const size_t changed = areas.size();
        for (const GlyphArea& g : glyphAreas_)
            for (size_t i = 0; i < changed; ++i)
                if (SDL_HasIntersection(&g.r, &areas[i])) {
                    areas.push_back(g.r);
                    break;
                }
        return areas;
    }

    void drawPixelFrame(Screen& screen) {
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_) return;
        const std::vector<Decoration>& decorations = screen.decorations();
        const bool whole = full_ || decorations != shownDecorations_ || screen.textLines() != shownTextLines_;
        findOwners(screen);
        findGlyphAreas(screen);
        std::vector<SDL_Rect> sent;
        // The caret's pixels are put back first: what lies under it may be drawn again.
        if (caretDrawn_ && caretSurface_ == surface_ && blink_.shown()) {
            SDL_Rect at = caretRect_;
            SDL_BlitSurface(caretUnder_, nullptr, surface_, &at);
            sent.push_back(caretRect_);
        }
        caretDrawn_ = false;
        std::vector<SDL_Rect> areas;
        if (whole) {
            SDL_SetClipRect(surface_, nullptr);
            SDL_FillRect(surface_, nullptr, map(Palette[4]));
            areas.push_back(SDL_Rect{0, 0, screen.width(), screen.height()});
        } else {
            areas = changedAreas(screen);
        }
        for (const SDL_Rect& a : areas) drawPixelArea(screen, a);
        sent.insert(sent.end(), areas.begin(), areas.end());
        drawCaret(screen);
        if (caretDrawn_) sent.push_back(caretRect_);
        showFrame(screen, whole, sent);
    }

    void drawFrame(Screen& screen) {
        if (pixels_) {
            drawPixelFrame(screen);
            return;
        }
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_) return;
        const std::vector<Decoration>& decorations = screen.decorations();
        const bool whole = full_ || decorations != shownDecorations_ || screen.textLines() != shownTextLines_;
        ownerCols_ = screen.width();
        // Which window composed each cell: the last Cover over it.
        owner_.assign(static_cast<size_t>(screen.width() * screen.height()), -1);
        int layers = 0;
        for (const Decoration& d : decorations) {
            if (d.kind != Decoration::Cover) continue;
            for (int y = std::max<int>({0, d.top, d.clipTop}); y < std::min<int>({screen.height(), d.bottom, d.clipBottom}); ++y)
                for (int x = std::max<int>({0, d.left, d.clipLeft}); x < std::min<int>({screen.width(), d.right, d.clipRight}); ++x)
                    owner_[static_cast<size_t>(y * screen.width() + x)] = layers;
            ++layers;
        }
        SDL_SetClipRect(surface_, nullptr);
        SDL_FillRect(surface_, nullptr, map(Palette[4]));
        fields_.clear();
        drawCells(screen, 0, screen.height(), -1, {});
        // Each window: its cells, then its shapes over them.
        int layer = -1;
        for (size_t i = 0; i < decorations.size(); ++i) {
            const Decoration& d = decorations[i];
            if (d.kind == Decoration::Cover) {
                ++layer;
                // Button faces and captions of this window are centred.
                std::vector<Span> centred;
                for (size_t j = i + 1; j < decorations.size() && decorations[j].kind != Decoration::Cover; ++j)
                    addCentred(decorations[j], centred);
                SDL_SetClipRect(surface_, nullptr);
                drawCells(screen, d.top, d.bottom, layer, centred);
                continue;
            }
            setClip(d.clipLeft, d.clipTop, d.clipRight, d.clipBottom);
            drawDecoration(screen, d);
        }
        SDL_SetClipRect(surface_, nullptr);
        drawCaret(screen);
        // Only the rows that changed go to the display, unless the shapes moved.
        std::vector<SDL_Rect> rows;
        if (!whole) {
            std::vector<bool> dirty(static_cast<size_t>(screen.height()), false);
            for (const Screen::Change& c : screen.changes())
                if (c.y >= 0 && c.y < screen.height()) dirty[static_cast<size_t>(c.y)] = true;
            for (int y : {caretY_, screen.cursorY()})
                if (y >= 0 && y < screen.height()) dirty[static_cast<size_t>(y)] = true;
            for (int y = 0; y < screen.height(); ++y) {
                if (!dirty[static_cast<size_t>(y)]) continue;
                int end = y;
                while (end < screen.height() && dirty[static_cast<size_t>(end)]) ++end;
                rows.push_back(SDL_Rect{0, y * ch_, surface_->w, (end - y) * ch_});
                y = end;
            }
        }
        showFrame(screen, whole, rows);
    }

    // Sends the frame drawn on the window's surface to the display (all of it, or the parts
    // given), with the pointer's shape and the title, and keeps what it showed.
    void showFrame(Screen& screen, bool whole, std::vector<SDL_Rect> parts) {
        bool busy = CursorIsHourglass();
        if (busy != busyShown_) SDL_SetCursor(busy ? cursorWait_ : cursorArrow_);
        busyShown_ = busy;
        if (screen.title() != titleShown_) {
            titleShown_ = screen.title();
            SDL_SetWindowTitle(window_, Latin1ToUtf8(titleShown_.empty() ? "Kestrum" : titleShown_).c_str());
            setIcon(screen.iconPicture());
        }
        const SDL_Rect all{0, 0, surface_->w, surface_->h};
        sentPixels_ = 0;
        if (whole) {
            SDL_UpdateWindowSurface(window_);
            sentPixels_ = static_cast<long>(all.w) * all.h;
        } else {
            std::vector<SDL_Rect> inside;
            for (const SDL_Rect& p : parts) {
                SDL_Rect r;
                if (SDL_IntersectRect(&p, &all, &r)) {
                    inside.push_back(r);
                    sentPixels_ += static_cast<long>(r.w) * r.h;
                }
            }
            if (!inside.empty()) SDL_UpdateWindowSurfaceRects(window_, inside.data(), static_cast<int>(inside.size()));
        }
        full_ = false;
        shown_ = &screen;
        shownDecorations_ = screen.decorations();
        shownTextLines_ = screen.textLines();
        caretShown_ = screen.cursorVisible();
        caretX_ = screen.cursorX();
        caretY_ = screen.cursorY();
        lastFrame_ = SDL_GetTicks();
        ++frames_;
        writeDump(&screen);
    }

    // ---- The caret ----
    // Draws the caret of the frame, after keeping the pixels under it, so that its blinking
    // puts them back without drawing the frame again. A caret that moved is shown steadily.
    void drawCaret(const Screen& screen) {
        caretDrawn_ = false;
        if (!screen.cursorVisible()) return;
        if (!caretShown_ || screen.cursorX() != caretX_ || screen.cursorY() != caretY_) blink_.restart(SDL_GetTicks());
        SDL_Rect c = pixels_ ? SDL_Rect{screen.cursorX(), screen.cursorY(), 1, ch_}
                             : cellRect(screen.cursorX(), screen.cursorY(), screen.cursorX() + 1, screen.cursorY() + 1);
        for (const FieldRun& f : fields_)
            if (f.y == screen.cursorY() && screen.cursorX() >= f.left && screen.cursorX() <= f.right &&
                static_cast<size_t>(screen.cursorX() - f.left) < f.edge.size())
                c.x = f.edge[static_cast<size_t>(screen.cursorX() - f.left)];
        caretRect_ = SDL_Rect{c.x, c.y + 2 * px_, px_, c.h - 4 * px_};
        SDL_Rect inside;
        const SDL_Rect all{0, 0, surface_->w, surface_->h};
        if (!SDL_IntersectRect(&caretRect_, &all, &inside) || !SDL_RectEquals(&inside, &caretRect_)) return;
        if (!caretUnder_ || caretUnder_->w != caretRect_.w || caretUnder_->h != caretRect_.h ||
            caretUnder_->format->format != surface_->format->format) {
            if (caretUnder_) SDL_FreeSurface(caretUnder_);
            caretUnder_ = SDL_CreateRGBSurfaceWithFormat(0, caretRect_.w, caretRect_.h, 32, surface_->format->format);
            if (!caretUnder_) return;
            SDL_SetSurfaceBlendMode(caretUnder_, SDL_BLENDMODE_NONE);
        }
        SDL_BlendMode mode;
        SDL_GetSurfaceBlendMode(surface_, &mode);
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(surface_, &caretRect_, caretUnder_, nullptr);
        SDL_SetSurfaceBlendMode(surface_, mode);
        caretDrawn_ = true;
        caretSurface_ = surface_;
        if (blink_.shown()) fill(caretRect_, Black);
    }

    // Shows or hides the caret as its blinking says, on the window as it is.
    void paintCaret() {
        if (!caretDrawn_ || SDL_GetWindowSurface(window_) != caretSurface_) return;
        surface_ = caretSurface_;
        if (blink_.shown()) {
            fill(caretRect_, Black);
        } else {
            SDL_Rect at = caretRect_;
            SDL_BlitSurface(caretUnder_, nullptr, surface_, &at);
        }
        SDL_UpdateWindowSurfaceRects(window_, &caretRect_, 1);
        ++blinks_;
        writeDump(nullptr);
    }
    void blinkCaret() {
        if (blink_.advance(SDL_GetTicks())) paintCaret();
    }
    // SDL's X driver passes a change of the input focus on only a while after it came, when it
    // next looks at the display, which a wait without a time limit would not do until the next
    // input: after any event of the window system the wait ends in time to see it (one wake-up,
    // not a poll).
    static constexpr uint32_t FocusSettleMs = 250;
    void waitForFocus(uint32_t now, int& wait) {
        if (!focusSettles_) return;
        if (static_cast<int32_t>(focusSettles_ - now) <= 0) {
            focusSettles_ = 0;
            return;
        }
        const int left = static_cast<int>(focusSettles_ - now);
        wait = wait < 0 ? left : std::min(wait, left);
    }
    // A key or a click: the caret is shown, steadily for a while.
    void caretSteady() {
        const bool hidden = !blink_.shown();
        blink_.restart(SDL_GetTicks());
        if (hidden) paintCaret();
    }

    // The window's icon: the program icon's letter on a tile.
    void setIcon(const std::string& picture) {
        constexpr int Size = 32;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, Size, Size, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
        SDL_Rect tile{2, 2, Size - 4, Size - 4};
        SDL_FillRect(icon, &tile, SDL_MapRGBA(icon->format, 0, 0, 128, 255));
        const char letter = IconLetter(picture);
        SDL_Surface* glyph = TTF_RenderGlyph_Blended(font_.face(true), static_cast<Uint16>(letter), SDL_Color{255, 255, 255, 255});
        if (glyph) {
            SDL_Rect dst{(Size - glyph->w * 2) / 2, (Size - glyph->h * 2) / 2, glyph->w * 2, glyph->h * 2};
            SDL_BlitScaled(glyph, nullptr, icon, &dst);
            SDL_FreeSurface(glyph);
        }
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    // A Text shape's line in the drawn file: the pixel its text ends at, where each underlined
    // piece (a link) is drawn, pixels from the window's left edge, with its text, and the whole
    // line's text (which its cells hold only as far as they reach).
    void writeTextLine(std::ostream& out, const Decoration& d) const {
        const ScreenTextLine* line = textLineOf(shownTextLines_, d);
        if (!line) return;
        const std::vector<std::pair<int, int>> at = piecePixels(d, *line);
        out << " ends " << (at.empty() ? (pixels_ ? d.left : d.left * cw_) + 1 : at.back().second);
        std::string says;
        for (size_t i = 0; i < line->pieces.size(); ++i) {
            says += line->pieces[i].text;
            if (line->pieces[i].attr & AttrUnderline)
                out << " link " << at[i].first << "-" << at[i].second << " \"" << line->pieces[i].text << "\"";
        }
        out << " says \"" << says << "\"";
    }

    // The text of a screen of pixels, for the drawn file: runs of the characters that stand on
    // one row of pixels, split where the gap to the next is wider than two blanks (a narrower
    // gap is one blank), then lines of the runs that begin less than half a cell below a line's
    // first, left to right, joined by two blanks. lastRuns_ gets each run's place:
    // "text: X,Y "run" ends E", E the pixel after its last character.
    std::string pixelText(const Screen& screen) {
        struct Run {
            int x, y, end;
            std::string text;
        };
        std::vector<Run> runs;  // row by row, left to right
        for (int y = 0; y < screen.height(); ++y) {
            int reach = 0;
            bool open = false;
            for (int x = 0; x < screen.width(); ++x) {
                const Cell c = screen.at(x, y);
                if (!IsText(c.ch)) continue;
                // A character of fixed pitch takes its cell, a blank of it another.
                const bool bold = ColoursOf(c.attr).bold, fixed = (c.attr & AttrFixed) != 0;
                const int gap = x - reach, blank = fixed ? cw_ : std::max(1, font_.textWidth(" ", bold));
                if (open && gap > 2 * blank) open = false;
                if (!open) {
                    runs.push_back(Run{x, y, x, ""});
                    open = true;
                } else if (gap * 2 >= blank) {
                    runs.back().text += ' ';
                }
                runs.back().text += c.ch;
                reach = x + (fixed ? cw_ : font_.textWidth(std::string(1, c.ch), bold));
                runs.back().end = reach;
            }
        }
        std::string text, places;
        for (size_t i = 0; i < runs.size();) {
            size_t end = i;
            while (end < runs.size() && runs[end].y < runs[i].y + ch_ / 2) ++end;
            std::vector<Run> line(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(end));
            std::stable_sort(line.begin(), line.end(), [](const Run& a, const Run& b) { return a.x < b.x; });
            std::string row;
            for (const Run& r : line) {
                places += "text: " + std::to_string(r.x) + "," + std::to_string(r.y) + " \"" + r.text + "\" ends " +
                          std::to_string(r.end) + "\n";
                row += (row.empty() ? "" : "  ") + r.text;
            }
            text += row + "\n";
            i = end;
        }
        lastRuns_ = places;
        return text;
    }

    // What the frame showed, for the whole-program tests: written whole, then renamed.
    void writeDump(const Screen* screen) {
        if (dumpPath_.empty()) return;
        if (screen) {
            lastText_ = pixels_ ? pixelText(*screen) : screen->toText();
            lastSize_ = std::to_string(screen->width()) + "x" + std::to_string(screen->height());
        }
        std::string temporary = dumpPath_ + ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) return;
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            out << "title: " << titleShown_ << "\n";
            out << "window: " << w << "x" << h << " pixels, " << cols_ << "x" << rows_ << " cells of " << cw_ << "x"
                << ch_ << " at " << font_.dpi() << " dpi\n";
            out << "units: " << (pixels_ ? "pixels" : "cells") << "\n";
            out << "drawn: " << lastSize_ << "\n";  // the last frame's screen, in its units
            out << "font: " << font_.path() << "\n";
            out << "fixed font: " << font_.fixedPath() << "\n";
            out << "sent: " << sentPixels_ << " pixels\n";
            out << "driver: " << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") << "\n";
            out << "frames: " << frames_ << "\n";
            out << "beeps: " << beeps_ << "\n";
            out << "busy: " << (busyShown_ ? 1 : 0) << "\n";
            out << "caret: " << (!caretShown_ ? "none" : blink_.shown() ? "shown" : "hidden") << ", " << blinks_
                << " blinks\n";
            static const char* const Names[] = {"cover", "frame", "button", "sunken", "check", "radio",
                                                "droparrow", "icon", "vscroll", "hscroll", "boxicon", "text"};
            for (const Decoration& d : shownDecorations_) {
                if (d.kind == Decoration::Cover) continue;
                out << "shape: " << Names[d.kind] << " " << d.left << "," << d.top << "-" << d.right << "," << d.bottom
                    << " flags " << static_cast<int>(d.flags);
                if (d.kind == Decoration::VScroll || d.kind == Decoration::HScroll) {
                    SDL_Rect thumb{0, 0, 0, 0};
                    const bool vertical = d.kind == Decoration::VScroll;
                    const SDL_Rect bar = pixels_ ? SDL_Rect{d.left, d.top, d.right - d.left, d.bottom - d.top}
                                                 : cellRect(d.left, d.top, d.right, d.bottom);
                    if (thumbRect(d, bar, thumb))
                        out << " pixels " << (vertical ? thumb.y - (pixels_ ? d.top : d.top * ch_) : thumb.x - (pixels_ ? d.left : d.left * cw_)) << "+"
                            << (vertical ? thumb.h : thumb.w);
                    out << " thumb " << d.thumb << "+" << d.thumbCells;
                }
                writeTextLine(out, d);
                out << "\n";
            }
            out << lastRuns_;
            out << "screen:\n" << lastText_ << "\n";
        }
        std::rename(temporary.c_str(), dumpPath_.c_str());
    }

    DesktopFont font_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Cursor* cursorArrow_ = nullptr;
    SDL_Cursor* cursorWait_ = nullptr;
    bool started_ = false;
    int cw_ = 8, ch_ = 16, cols_ = 80, rows_ = 24;
    bool pixels_ = true;        // a screen of pixels (unless KESTRUM_DESKTOP_UNITS=cells), else of cells
    int width_ = 0, height_ = 0;  // the screen of pixels' size
    int pointerX_ = -1, pointerY_ = -1;
    int px_ = 1;  // the thickness of a line of the frames, edges and focus rectangles
    std::deque<InputEvent> pending_;
    TerminalMouse mouse_;
    int mouseX_ = -1, mouseY_ = -1;
    std::unordered_map<std::string, SDL_Surface*> textCache_;
    mutable std::unordered_map<std::string, int> widths_;  // widths of texts measured, "B"/"R" + text
    Screen* deferred_ = nullptr;
    Screen* shown_ = nullptr;  // the screen of the last frame, drawn again when the window needs it
    uint32_t lastFrame_ = 0, lastPoll_ = 0;
    bool full_ = true;
    std::vector<Decoration> shownDecorations_;
    std::vector<ScreenTextLine> shownTextLines_;
    bool caretShown_ = false, busyShown_ = false;
    int caretX_ = -1, caretY_ = -1;
    std::string titleShown_ = "\x01";
    std::string sentClipboard_;
    std::string dumpPath_, lastText_, lastRuns_, lastSize_;
    unsigned long frames_ = 0, beeps_ = 0, blinks_ = 0;
    long sentPixels_ = 0;  // how many pixels the last frame sent to the display
    CaretBlink blink_;
    uint32_t focusSettles_ = 0;  // a wait ends by then, so that a change of focus is seen
    SDL_Surface* caretUnder_ = nullptr;  // the pixels under the caret
    SDL_Surface* caretSurface_ = nullptr;  // the window surface they were kept from
    SDL_Rect caretRect_{0, 0, 0, 0};
    bool caretDrawn_ = false;
};

}  // namespace

std::unique_ptr<BackendDriver> MakeDesktopBackend(std::string* why, int columns, int rows) {
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->start(why, columns, rows)) return nullptr;
    return backend;
}
