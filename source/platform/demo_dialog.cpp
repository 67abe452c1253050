// The demonstration dialog (see demo_dialog.h).
#include "platform/demo_dialog.h"

#include "platform/windows.h"

#include <cctype>
#include <cstdio>
#include <string>

// Holds the dialog's resource text and answers its messages. The script has to be registered
// before the dialog is created, and its control numbers must agree with the Demo ids, its string
// numbers with the pairs passed to ShowMessage. WM_INITDIALOG starts the clock timer, WM_COMMAND
// leads to greeting, clearing or closing, and WM_DESTROY stops the timer and ends the message
// loop. Names, colours and greetings are kept in the controls alone.
const char* DemoResourceScript() {
    return R"(// The demonstration dialog of the window layer.
DEMO DIALOG 4, 8, 230, 136
STYLE WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
CAPTION "Window Layer Demo"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&Name:", -1, 8, 8, 36, 8
    EDITTEXT        101, 48, 8, 100, 12, ES_AUTOHSCROLL
    LTEXT           "C&olour:", -1, 8, 24, 36, 8
    COMBOBOX        102, 48, 24, 100, 50, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP
    AUTOCHECKBOX    "&Shout", 103, 160, 8, 60, 10
    LISTBOX         104, 8, 48, 140, 56, WS_VSCROLL | LBS_NOTIFY | LBS_DISABLENOSCROLL | WS_TABSTOP
    RTEXT           "", 105, 160, 24, 60, 8
    DEFPUSHBUTTON   "&Greet", 1, 164, 48, 56, 14
    PUSHBUTTON      "&Clear", 110, 164, 66, 56, 14
    PUSHBUTTON      "&About", 111, 164, 84, 56, 14
    PUSHBUTTON      "E&xit", 2, 164, 112, 56, 14
    CONTROL         "", -1, "STATIC", SS_BLACKFRAME, 4, 44, 148, 64
END

STRINGTABLE
BEGIN
    1, "Please type a name to greet."
    2, "Nothing typed"
    3, "Empty the list of greetings?"
    4, "Clear"
    5, "A demonstration of the window layer:\ndialogs, controls and message boxes."
    6, "About the Demo"
END
)";
}

namespace {

void ShowClock(HWND dialog) {
    TimeOfDay t = GetTimeOfDay();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    SetDlgItemText(dialog, DemoClock, text);
}

void Greet(HWND dialog) {
    char name[64] = {};
    GetDlgItemText(dialog, DemoName, name, sizeof name);
    // Trailing spaces are dropped but leading ones stay, so a name made only of spaces counts as
    // empty.
    std::string who = name;
    while (!who.empty() && who.back() == ' ') who.pop_back();
    if (who.empty()) {
        MessageBeep(0);
        ShowMessage(dialog, 1, 2, MB_OK | MB_ICONSTOP);
        // Posted rather than sent, so the focus moves after this command is done; TRUE says that
        // wParam is a window handle, not a direction.
        PostMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, DemoName), TRUE);
        return;
    }
    std::string line = "Hello, " + who + "!";
    // Capitals come before the colour is appended: "ann" with "red" gives "HELLO, ANN! (red)".
    // toupper needs the unsigned cast, as a negative char is undefined there.
    if (IsDlgButtonChecked(dialog, DemoShout))
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char colour[64] = {};
    GetDlgItemText(dialog, DemoColour, colour, sizeof colour);
    if (colour[0]) {
        line += std::string(" (") + colour + ")";
        HWND combo = GetDlgItem(dialog, DemoColour);
        // A colour goes in at index 0 only when no equal entry is found, so repeating one neither
        // adds nor moves it.
        if (SendMessage(combo, CB_FINDSTRINGEXACT, 0xFFFF, reinterpret_cast<LPARAM>(colour)) == CB_ERR)
            SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(colour));
    }
    HWND list = GetDlgItem(dialog, DemoList);
    LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PostMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, DemoName), TRUE);
}

}  // namespace

// TRUE marks a message as handled; FALSE leaves it to the default dialog handling.
BOOL DEMODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        HMENU menu = GetSystemMenu(dialog, FALSE);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, DemoAboutCommand, "&About...");
        // These limits keep typed text well within the 64-byte buffers of Greet.
        SendDlgItemMessage(dialog, DemoName, EM_LIMITTEXT, 30, 0);
        SendDlgItemMessage(dialog, DemoColour, CB_LIMITTEXT, 20, 0);
        ShowClock(dialog);
        SetTimer(dialog, DemoClockTimer, 1000, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == DemoClockTimer) ShowClock(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case DemoGreet: Greet(dialog); return TRUE;
        case DemoClear:
            if (ShowMessage(dialog, 3, 4, MB_YESNO | MB_ICONQUESTION) == IDYES)
                SendDlgItemMessage(dialog, DemoList, LB_RESETCONTENT, 0, 0);
            return TRUE;
        case DemoAbout: ShowMessage(dialog, 5, 6, MB_OK); return TRUE;
        case DemoExit: DestroyWindow(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a system command itself, so they are masked off:
        // 0x13 still matches 0x10. An added item's id must therefore have them clear.
        if ((wParam & 0xFFF0) == DemoAboutCommand) {
            ShowMessage(dialog, 5, 6, MB_OK);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        KillTimer(dialog, DemoClockTimer);
        // Done here rather than under DemoExit, so every way of destroying the dialog ends the
        // loop.
        PostQuitMessage(0);
        return FALSE;
    default: return FALSE;
    }
}
