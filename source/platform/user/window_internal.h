// The window manager's internals, for the other modules of the layer (dialogs,
// controls, GDI, the terminal backend). Program code never includes this.
//
// What lives here:
// - The handle space (kernel/handles.h), which windows share with the
//   kernel's global blocks.
// - The window records (Window) reached by FindWindowRecord(handle), the
//   class records, and the top-level z-order (TopLevelWindows, top first).
//   A child's rect is in its parent's client coordinates, a top-level
//   window's in screen coordinates. Frame insets (borders, caption) are given
//   by FrameInsets.
// - The calls into the drawing, dialog and control modules: painting, screen
//   composition, modal message boxes, dialog-manager defaults. While those
//   modules are set aside (a test of the window core alone) the core answers
//   each of them with a harmless default of its own.
// - The screen (TheScreen) and PresentScreen, which composes and hands it to
//   the backend when the program goes idle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/kernel/handles.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace platform {

// ---- Classes ----
struct WindowClass {
    std::string name;  // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0, windowExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;
    std::vector<uint8_t> extraBytes;
    bool system = false;  // built-in classes of the layer (button, edit...)
};
// Case-insensitive lookup; nullptr when no such class.
WindowClass* FindClass(const char* name);

// ---- Windows ----
struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND parent = 0;  // for WS_CHILD windows
    HWND owner = 0;   // for top-level windows
    UINT id = 0;      // child id (the hMenu of CreateWindow)
    HMENU menu = 0;   // top-level menu
    HINSTANCE instance = 0;
    std::string text;
    RECT rect{};               // parent-client (child) or screen (top-level) coordinates
    std::vector<HWND> children;  // z-order, top first
    std::vector<uint8_t> extraBytes;
    std::map<std::string, HANDLE> props;  // keys lower-cased
    bool iconic = false, zoomed = false;
    bool hiddenWithOwner = false;  // hidden because its owner was minimised; shown again with it
    unsigned long iconSerial = 0;  // when it was minimised: icons lie along the bottom row in this order
    RECT restoreRect{};
    // Invalidation: updateRect in client coordinates when updatePending.
    bool updatePending = false, eraseWanted = false;
    RECT updateRect{};
    bool destroying = false;
    bool created = false;  // WM_NCCREATE/WM_CREATE have run
    // Slot for the module that implements the window's class (dialog or
    // control state); freed with the window.
    std::shared_ptr<void> moduleData;
    std::shared_ptr<void> dialogData;
};
Window* FindWindowRecord(HWND hwnd);  // nullptr for 0 or a stale handle
const std::vector<HWND>& TopLevelWindows();
// The cells of an icon: a three-cell mark, a blank and the whole caption.
constexpr int IconMarkCells = 3;
// Lays the icons of the minimised top-level windows out along the bottom row of the screen, in
// the order they were minimised, each as wide as its whole caption (within the screen's width);
// a full row goes on in the row above. Marks what moved for repainting.
void LayOutIcons();
// Border, caption and frame sizes of a window with these styles, in cells.
struct Insets {
    int left, top, right, bottom;
};
// The drawing module's insets (UserFrameInsets) or, while it is set aside, the core's own.
Insets FrameInsets(DWORD style, DWORD exStyle);
// The core's own insets: one cell on each side of a framed window.
Insets CoreFrameInsets(DWORD style, DWORD exStyle);
// The window's client rectangle in screen coordinates, and its visibility
// (the window and all its parents visible, and not minimised).
RECT ClientRectOnScreen(HWND hwnd);
RECT WindowRectOnScreen(HWND hwnd);
bool IsReallyVisible(HWND hwnd);
// Calls the window's procedure (or nothing for a stale handle).
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The drawing, dialog and control modules ----
// Whether the core calls them (InstallUserModules turns them on; a test of the
// window core alone turns them off for its length).
bool UserModulesActive();
void SetUserModulesActive(bool active);
// Called by BeginPaint/EndPaint to get and release a device context; without
// the modules the core hands out a DC handle that draws nothing.
HDC UserBeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void UserEndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// Draws the windows into the screen before a present (z-order composition).
void ComposeScreen(Screen& screen);
// Borders, caption and frame scroll bars of a window with these styles.
Insets UserFrameInsets(DWORD style, DWORD exStyle);
// Shows a message box as a modal window when the backend does not answer it
// itself; without the modules the default button is answered.
int ShowModalMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// Asked first by DefWindowProc (hit tests and clicks on the frame, the system
// menu, moving and sizing, erasing, dialog defaults...); answers true with
// *result set when it handled the message.
bool UserDefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Called just before a window record is freed (after WM_NCDESTROY).
void UserWindowFreed(HWND hwnd);

// ---- Screen ----
Screen& TheScreen();
void PresentScreen();
// Marks every visible window for repainting (after a resize of the screen).
void InvalidateEverything();

// ---- Queue internals ----
// Turns one backend input event into messages (keys to the focus window,
// mouse to the window under the point or the capture).
void QueueInput(const InputEvent& event);
// Number of messages waiting (posted and input), for tests and the backends.
size_t QueuedMessageCount();
// The earliest due time of a timer in ms of the clock, or -1 when none.
long long NextTimerDue();
// The key state as the messages retrieved so far leave it (tests may set it).
void SetModifierState(bool shift, bool ctrl, bool alt);
// Called when the input source has ended while the program waits: the wait
// answers WM_QUIT. A program that keeps waiting after many such ends is
// stopped with a message rather than left hanging.
void InputExhausted();
// Removes the posted and input messages of a window that is going away.
void PurgeMessages(HWND hwnd);
// Kills every timer of a window that is going away.
void KillWindowTimers(HWND hwnd);
// The default button of a message box with these flags.
int DefaultButton(UINT flags);

// Empties the queue and drops every timer and hook.
void ResetQueue();
// Drops every window, class (except system ones), timer, hook and message:
// used by PlatformShutdown and between tests.
void ResetWindowManager();

}  // namespace platform
