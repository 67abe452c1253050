// The seam between the window layer and what shows the screen and reads the
// user's input. The window manager owns one BackendDriver (see PlatformInit):
// it asks it for input with a time-out (the next timer), presents the screen
// when the program goes idle, and passes beeps and message boxes to it.
#pragma once

#include <cstdint>
#include <memory>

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
};

// Installs a backend of one's own (task of the terminal and the tests);
// PlatformInit installs the standard ones. The layer owns it from then on.
void InstallBackend(std::unique_ptr<BackendDriver> backend);
BackendDriver* CurrentBackend();

// The terminal backend (ncurses). nullptr when it cannot start (no terminal).
std::unique_ptr<BackendDriver> MakeTerminalBackend();
