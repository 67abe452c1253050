// A small demonstration of the window layer: one dialog with an edit field,
// a drop-down combo box with a history, a check box, a list box, push buttons,
// message boxes, the system menu and a timer. The program kestrum-demo shows it
// in a terminal; the platform tests drive it through the headless backend.
//
// "Greet" adds "Hello, NAME!" (in capitals with "Shout") to the list and the
// colour to the combo box's history; an empty name is refused with a message
// box. "Clear" asks before it empties the list. "About..." on the system menu
// and the About button show a message box. The clock label shows the time of
// day, updated every second.
#pragma once

#include "platform/types.h"

// The demo's resource script: the dialog template "DEMO" and its strings.
const char* DemoResourceScript();

// The dialog procedure of "DEMO". Closing the dialog posts the quit message.
BOOL DEMODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Control ids of the demo dialog.
enum DemoControl : int {
    DemoName = 101,
    DemoColour = 102,
    DemoShout = 103,
    DemoList = 104,
    DemoClock = 105,
    DemoGreet = 1,
    DemoClear = 110,
    DemoAbout = 111,
    DemoExit = 2,
};
constexpr UINT DemoAboutCommand = 0x10;  // its system-menu item
constexpr UINT DemoClockTimer = 7;
