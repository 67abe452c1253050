// The seam between the window layer and what shows the screen and reads the
// user's input. The window manager owns one BackendDriver (see PlatformInit):
// it asks it for input with a time-out (the next timer), presents the screen
// when the program goes idle, and passes beeps and message boxes to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/user/screen.h"
#include "platform/types.h"

enum class InputKind : uint8_t {
    None,
    Key,          // a key press: vk with the modifiers; ch the character it types (0 if none)
    KeyUp,        // a key release, where the source knows of it (else the layer makes one)
    MouseDown,    // button 0 left, 1 right, at screen cell (x, y)
    MouseUp,
    MouseDouble,  // a double click (sent after the first down/up pair)
    MouseMove,
    Wheel,        // the wheel turned at screen cell (x, y): button 0 away from the user, 1 towards
    Resize,       // the screen is now x by y cells
    Close,        // the user asked the program to end (hang-up, interrupt)
    Exhausted,    // the input source has ended while the program waits (headless script)
};

struct InputEvent {
    InputKind kind = InputKind::None;
    WPARAM vk = 0;
    char ch = 0;
    bool shift = false, ctrl = false, alt = false;
    uint8_t button = 0;
    int16_t x = 0, y = 0;
    // Where in cell (x, y) the pointer is, in 256ths of the cell's width and height, for a screen
    // finer than its cells (the desktop window); 0 on a terminal.
    uint8_t fineX = 0, fineY = 0;
};

class BackendDriver {
public:
    virtual ~BackendDriver() = default;
    // Waits up to timeoutMs (0: poll, -1: without limit) for the next input
    // event; false when none came in time.
    virtual bool nextInput(InputEvent& event, int timeoutMs) = 0;
    // Shows what changed on the screen, then calls screen.markPresented().
    virtual void present(Screen& screen) = 0;
    virtual void beep(UINT type) = 0;
    // Size of the screen in cells.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Answers a message box with the id of a button, or 0 when the layer is to
    // show its own modal box on the screen instead.
    virtual int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) = 0;
    // Whether windows are drawn at all (the console backend has no screen).
    virtual bool hasScreen() const { return true; }
    // Whether present must run although no cell changed (the caret moved, a mark of the
    // backend's own changed).
    virtual bool needsPresent(const Screen&) const { return false; }
    // Whether the screen draws the shapes of controls itself from the screen's decorations
    // (3-D buttons, check boxes, fields); the layer then paints the terminal's marks no more.
    virtual bool drawsControls() const { return false; }
    // The width of a text in the screen's font, plain or bold, in 1/TextUnitsPerCell of a cell
    // (a screen of character cells: one cell a character).
    virtual int measureText(const std::string& text, bool /*bold*/) const {
        return static_cast<int>(text.size()) * TextUnitsPerCell;
    }
    // The desktop's clipboard, where the backend has one: the layer hands it the text it puts
    // on its own clipboard, and asks for the desktop's text when the clipboard is opened
    // (false: none, or nothing new).
    virtual void putClipboard(const std::string&) {}
    virtual bool takeClipboard(std::string&) { return false; }
};

// Installs a backend of one's own (task of the terminal and the tests);
// PlatformInit installs the standard ones. The layer owns it from then on.
void InstallBackend(std::unique_ptr<BackendDriver> backend);
BackendDriver* CurrentBackend();

// Which screen the program shows its windows on: KESTRUM_UI ("terminal" or "desktop", any case)
// when set; else the desktop window when there is a display (DISPLAY or WAYLAND_DISPLAY set and
// not empty), else the terminal. Invalid for any other KESTRUM_UI.
enum class ScreenChoice { Terminal, Desktop, Invalid };
ScreenChoice ChooseScreen(const char* ui, const char* display, const char* waylandDisplay);

// The terminal backend (ncurses). nullptr when it cannot start (no terminal).
std::unique_ptr<BackendDriver> MakeTerminalBackend();
