/*
 * Checks WM_CHAR before an edit control sees it and forwards accepted characters and other
 * messages to the control's earlier procedure. The three filters share PassOn for forwarding and
 * Refuse for the beep, and differ in their accepted characters and conversions. The saved
 * procedures must be set when a filter is installed.
 */
#include "form/filters.h"

FARPROC findEditProc = 0;
FARPROC fromEditProc = 0;
FARPROC newWordEditProc = 0;
HWND fromEditWindow = 0;

namespace {

constexpr WPARAM Backspace = 8;

bool IsAnyCaseLetter(WPARAM c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(WPARAM c) { return c >= '0' && c <= '9'; }
WPARAM ToLower(WPARAM c) { return (c >= 'A' && c <= 'Z') ? static_cast<WPARAM>(c + ('a' - 'A')) : c; }

// Without a saved procedure the message gets the system's default handling, so the edit control's
// own behaviour is missing.
LRESULT PassOn(FARPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (previous == 0) return DefWindowProc(hwnd, message, wParam, lParam);
    return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

LRESULT Refuse() {
    MessageBeep(0);
    return 0;
}

}  // namespace

LRESULT EDITPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Zero tells the sender that nothing was undone.
    if (message == EM_UNDO) return 0;
    if (message == WM_CHAR) {
        WPARAM c = ToLower(wParam);
        // Converted before the test below, which does not list '/'.
        if (c == '/') c = '?';
        bool accepted = c == Backspace || c == ' ' || c == '!' || c == '*' || c == '?' ||
                        IsDigit(c) || IsAnyCaseLetter(c);
        if (!accepted) return Refuse();
        return PassOn(findEditProc, hwnd, message, c, lParam);
    }
    return PassOn(findEditProc, hwnd, message, wParam, lParam);
}

LRESULT EDITPROC2(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == EM_UNDO) return 0;
    if (message == WM_CHAR) {
        WPARAM c = wParam;
        // The focus tells the fields apart, since one procedure serves them all.
        if (GetFocus() != fromEditWindow) c = ToLower(c);
        if (c != Backspace && !IsAnyCaseLetter(c)) return Refuse();
        return PassOn(fromEditProc, hwnd, message, c, lParam);
    }
    return PassOn(fromEditProc, hwnd, message, wParam, lParam);
}

LRESULT LOWERALPHA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == EM_UNDO) return 0;
    if (message == WM_CHAR && wParam != Backspace && !IsAnyCaseLetter(wParam)) return Refuse();
    return PassOn(newWordEditProc, hwnd, message, wParam, lParam);
}
