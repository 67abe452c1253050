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

// The screen's units, in which the layer lays out and draws everything. A terminal's unit is its
// character cell; the desktop window's is a pixel. The layer builds its windows from cells of
// the system font (a row of text; a column of a frame, a scroll bar, an arrow), given here in
// the screen's units, and dialog units from the font's base units.
struct ScreenUnits {
    int cellWidth = 1, cellHeight = 1;
    // The dialog base units in tenths of a unit: on a terminal 11/10 of a cell across and one
    // cell down (so that the main window fits 80 x 24 with every text whole); on a screen of
    // pixels the system font's average character width and its height.
    int baseX10 = 11, baseY10 = 10;
    // Whether text goes out at its measured place (a screen of pixels): every character gets a
    // box as wide as the font draws it and a cell high, the character itself in the box's top
    // left unit and blanks in the rest, so that the screen draws it there in its font. On a
    // terminal each character is one unit.
    bool proportional = false;
    bool operator==(const ScreenUnits&) const = default;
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
    // Size of the screen in its units (cells on a terminal).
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
    // The screen's units (see ScreenUnits); a terminal's are one cell.
    virtual ScreenUnits units() const { return ScreenUnits{}; }
    // The width of a text in the screen's units (a screen of cells: one a character).
    virtual int textWidth(const std::string& text, bool bold) const {
        const int cell = units().cellWidth;
        return cell == 1 ? static_cast<int>(text.size())
                         : (measureText(text, bold) * cell + TextUnitsPerCell / 2) / TextUnitsPerCell;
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
