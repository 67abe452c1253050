// The message queue of the program's one thread: posted messages, input made
// from the backend's events, WM_QUIT, WM_PAINT and WM_TIMER (the last two only
// when nothing else waits), the timers, the message-filter hook chain, the
// keyboard state, beeps and message boxes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/kernel/kernel.h"
#include "platform/user/desktop.h"
#include "platform/user/user_internal.h"
#include "platform/user/window_internal.h"

namespace platform {
namespace {

// The modifier keys are recorded with the event, so that they take effect when the program takes
// the message and not when the key was pressed.
struct Queued {
    MSG msg;
    bool input = false;
    bool shift = false, ctrl = false, alt = false;
    POINT fine{0, 0};  // a pointer message's place within its cell, in parts of a cell
};
// Fetch looks through this queue before the input queue, so posted messages overtake waiting keys
// and clicks.
std::deque<Queued> posted;
std::deque<Queued> inputQueue;
// WM_QUIT is a flag and not a queued message: Fetch makes the message once neither queue has one
// that fits.
bool quitPosted = false;
int quitCode = 0;
MSG lastMessage{};
POINT lastFine{0, 0};  // the fine part of the message last taken from the queue
int sendDepth = 0;
// Counts the times in a row that the backend reported no more input; any real event sets it back
// to 0.
int exhaustedWaits = 0;
// A loop that only polls is waiting too: after this many empty polls in a
// row, PeekMessage sleeps until input or the next timer (in the headless
// backend, virtual time moves on).
constexpr int EmptyPollsBeforeWait = 1000;
int emptyPolls = 0;

// A timer is known by its window and id together. `due` is a point in time on the clock of
// GetTickCount, not a time remaining.
struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;
    unsigned long long due;
    TIMERPROC proc;
};
std::vector<Timer> timers;
UINT nextThreadTimerId = 1;

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
};
std::vector<Hook> hooks;  // newest first

// The keyboard as of the last input message taken from the queue, which may lag behind the real
// keys.
std::array<bool, 256> keyDown{};
bool shiftDown = false, ctrlDown = false, altDown = false;
bool leftButtonDown = false, rightButtonDown = false;

unsigned long long Now() { return GetTickCount(); }

// A window filter also lets through messages for that window's children. A range of 0 to 0 means
// every message.
bool Matches(const MSG& m, HWND filter, UINT low, UINT high) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    if (low == 0 && high == 0) return true;
    return m.message >= low && m.message <= high;
}

// For WM_QUIT, WM_PAINT and WM_TIMER, which are made on demand: there is no message to match yet,
// so just the number is tested.
bool RangeAllows(UINT message, UINT low, UINT high) {
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

// The point stays (0, 0) here. QueueInput fills it in for mouse messages.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

// Called when an input message is removed from the queue, so GetKeyState agrees with the message
// being handled. Posted messages are not marked as input and change nothing.
void ApplyKeyState(const Queued& q) {
    if (!q.input) return;
    shiftDown = q.shift;
    ctrlDown = q.ctrl;
    altDown = q.alt;
    switch (q.msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: keyDown[q.msg.wParam & 0xFF] = true; break;
        case WM_KEYUP:
        case WM_SYSKEYUP: keyDown[q.msg.wParam & 0xFF] = false; break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: leftButtonDown = true; break;
        case WM_LBUTTONUP: leftButtonDown = false; break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: rightButtonDown = true; break;
        case WM_RBUTTONUP: rightButtonDown = false; break;
        default: break;
    }
}

// The window that wants painting first: parents before children, lower
// top-level windows before the ones above them.
HWND FindPaint(HWND hwnd, HWND filter) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return 0;
    // A window needing paint is returned before its children are looked at, so a parent cannot
    // paint over a child already drawn.
    if (w->updatePending && (!filter || filter == hwnd || IsChild(filter, hwnd))) return hwnd;
    // An icon hides its children, so they are not asked to paint.
    if (w->iconic) return 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND found = FindPaint(*it, filter)) return found;
    return 0;
}

// Whether the window, or a window that holds it (up to its top-level window), is disabled.
bool UnderDisabledWindow(HWND hwnd) {
    // The climb stops at the first window that is not a child, so a disabled owner does not count
    // against the popup it owns.
    for (HWND h = hwnd; h; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : 0)
        if (!IsWindowEnabled(h)) return true;
    return false;
}

// Takes input from the backend while our own input queue is empty.
void PollBackend() {
    if (!inputQueue.empty()) return;
    BackendDriver* backend = CurrentBackend();
    if (!backend) return;
    InputEvent event;
    // A timeout of 0 means the backend does not wait, and at most one event is taken per call.
    if (backend->nextInput(event, 0)) QueueInput(event);
}

// Looks for a message in a fixed order: posted, input, quit, paint, timer. Without `remove` the
// message stays where it is and the key state is left alone.
bool Fetch(MSG* out, HWND filter, UINT low, UINT high, bool remove) {
    if (posted.empty()) PollBackend();
    // Cleared first, so that a message that is not input does not inherit the fine position of an
    // earlier click.
    if (remove) lastFine = POINT{0, 0};
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!Matches(it->msg, filter, low, high)) continue;
        *out = it->msg;
        if (remove) posted.erase(it);
        return true;
    }
    for (auto it = inputQueue.begin(); it != inputQueue.end(); ++it) {
        if (!Matches(it->msg, filter, low, high)) continue;
        *out = it->msg;
        if (remove) {
            ApplyKeyState(*it);
            lastFine = it->fine;
            inputQueue.erase(it);
        }
        return true;
    }
    // The window filter is not applied to WM_QUIT, so a loop that reads messages for one window
    // can still be ended.
    if (quitPosted && RangeAllows(WM_QUIT, low, high)) {
        *out = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(quitCode), quitCode);
        if (remove) quitPosted = false;
        return true;
    }
    if (RangeAllows(WM_PAINT, low, high)) {
        // The list is walked from its end, so the lowest window comes first and those above are
        // painted over it.
        const std::vector<HWND>& tops = TopLevelWindows();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            if (HWND h = FindPaint(*it, filter)) {
                *out = MakeMsg(h, WM_PAINT, 0, 0);
                return true;
            }
        }
    }
    if (RangeAllows(WM_TIMER, low, high)) {
        unsigned long long now = Now();
        // Of several timers that are due, the one that has waited longest goes first.
        Timer* best = nullptr;
        for (Timer& t : timers) {
            if (t.due > now) continue;
            if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
            if (!best || t.due < best->due) best = &t;
        }
        if (best) {
            *out = MakeMsg(best->hwnd, WM_TIMER, static_cast<WPARAM>(best->id), reinterpret_cast<LPARAM>(best->proc));
            // Counted from now and not from the old due time, so missed ticks are not made up.
            // With an interval of 100 and due at 1000, a message taken at 1350 sets the next one
            // for 1450.
            if (remove) best->due = now + best->interval;
            return true;
        }
    }
    return false;
}

// Sleeps in the backend until input comes or the next timer is due.
void WaitForSomething() {
    BackendDriver* backend = CurrentBackend();
    if (!backend) return;
    // What was drawn must reach the screen before the program goes to sleep.
    PresentScreen();
    long long due = NextTimerDue();
    int timeout = -1;
    if (due >= 0) {
        // A timer due at 5000 gives a wait of 800 at 4200; one overdue gives 0. The upper bound
        // keeps the value within an int, and a caller that wakes early simply looks and waits
        // again.
        long long wait = due - static_cast<long long>(Now());
        timeout = static_cast<int>(std::clamp<long long>(wait, 0, 1000000));
    }
    InputEvent event;
    if (backend->nextInput(event, timeout)) QueueInput(event);
}

}  // namespace

void QueueInput(const InputEvent& event) {
    auto queue = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool shift, bool ctrl, bool alt) {
        Queued q{MakeMsg(hwnd, message, wParam, lParam), true, shift, ctrl, alt,
                 POINT{static_cast<int16_t>(event.fineX), static_cast<int16_t>(event.fineY)}};
        inputQueue.push_back(q);
    };
    if (event.kind != InputKind::Exhausted) exhaustedWaits = 0;
    switch (event.kind) {
        case InputKind::Key: {
            HWND target = GetFocus();
            if (!target) target = GetActiveWindow();
            // Keys never reach a disabled window or one under a disabled window. Under a disabled
            // top-level window (the owner of a modal dialog) the key is refused with a beep, as a
            // click there is; a disabled control that still has the focus leaves the key to its
            // top-level window, whose dialog keys (Tab, Escape) then still work.
            if (UnderDisabledWindow(target)) {
                HWND top = target;
                while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
                if (!top || !IsWindowEnabled(top)) {
                    MessageBeep(0);
                    break;
                }
                target = top;
            }
            bool sys = event.alt || event.vk == VK_F10;
            // The character a key types rides in the scan-code byte of lParam.
            WORD high = static_cast<WORD>(static_cast<uint8_t>(event.ch) | (event.alt ? 0x2000 : 0));
            // One key event gives both the press and the release. With Alt and "f" the high word
            // is 0x66 | 0x2000 = 0x2066, where 0x2000 marks Alt, and the release adds 0xC000 to
            // make 0xE066.
            queue(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, event.vk, MAKELPARAM(1, high), event.shift, event.ctrl,
                  event.alt);
            // The release carries no modifiers, so Shift, Ctrl and Alt count as up again once it
            // has been taken.
            queue(target, sys ? WM_SYSKEYUP : WM_KEYUP, event.vk, MAKELPARAM(1, static_cast<WORD>(high | 0xC000)), false,
                  false, false);
            break;
        }
        case InputKind::MouseDown:
        case InputKind::MouseUp:
        case InputKind::MouseDouble:
        case InputKind::MouseMove: {
            POINT pt{event.x, event.y};
            // A window with the capture gets the mouse wherever the pointer is, which the dragging
            // loops depend on.
            HWND target = GetCapture();
            if (!target) target = WindowFromPoint(pt);
            if (!target) break;
            // Windows under a disabled ancestor (a modal dialog's owner) take no clicks.
            if (UnderDisabledWindow(target)) {
                if (event.kind == InputKind::MouseDown) MessageBeep(0);
                return;
            }
            bool right = event.button == 1;
            // A press activates the window's top-level window before the hit test and before the
            // click is queued, so the program is told of the activation first.
            if (event.kind == InputKind::MouseDown && !GetCapture()) {
                HWND top = target;
                while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
                if (top != GetActiveWindow()) SetActiveWindow(top);
            }
            // Under capture the hit test is skipped and the point counts as client area. A loop
            // dragging a caption or a thumb therefore sees WM_MOUSEMOVE and WM_LBUTTONUP and not
            // their non-client forms.
            LRESULT hit = GetCapture() ? HTCLIENT : SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
            UINT message;
            bool dbl = event.kind == InputKind::MouseDouble;
            // Double clicks on the frame (caption, icon) come whatever the class; in the client
            // area only to classes that ask for them.
            if (dbl && hit == HTCLIENT) {
                Window* w = FindWindowRecord(target);
                if (!w || !(w->cls->style & CS_DBLCLKS)) dbl = false;
            }
            switch (event.kind) {
                case InputKind::MouseDown: message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN; break;
                case InputKind::MouseUp: message = right ? WM_RBUTTONUP : WM_LBUTTONUP; break;
                case InputKind::MouseDouble:
                    // A window whose class does not ask for double clicks gets a second plain
                    // press in its client area, so quick clicking loses nothing.
                    message = dbl ? (right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK) : (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
                    break;
                default: message = WM_MOUSEMOVE; break;
            }
            WPARAM keys = static_cast<WPARAM>((event.shift ? MK_SHIFT : 0) | (event.ctrl ? MK_CONTROL : 0));
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) keys |= MK_LBUTTON;
            if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) keys |= MK_RBUTTON;
            if (hit != HTCLIENT && message != WM_MOUSEMOVE) {
                if (hit == HTNOWHERE) break;
                // The non-client messages run in the same order as the client ones, so the
                // distance carries over: WM_LBUTTONDOWN is one past WM_MOUSEMOVE, and
                // WM_NCLBUTTONDOWN one past WM_NCMOUSEMOVE.
                UINT nc = static_cast<UINT>(WM_NCMOUSEMOVE + (message - WM_MOUSEMOVE));
                queue(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)),
                      event.shift, event.ctrl, event.alt);
                inputQueue.back().msg.pt = pt;
                break;
            }
            // ScreenToClient overwrites pt, so the screen position is saved first.
            POINT onScreen = pt;
            ScreenToClient(target, &pt);
            queue(target, message, keys, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), event.shift,
                  event.ctrl, event.alt);
            inputQueue.back().msg.pt = onScreen;  // where on the screen, as the message's point
            break;
        }
        case InputKind::Wheel: {
            // The wheel scrolls the window under the pointer that has a vertical scroll bar (a
            // list, the help text), three lines a notch, as its own arrows would.
            POINT pt{event.x, event.y};
            HWND target = WindowFromPoint(pt);
            while (target && !(GetWindowLong(target, GWL_STYLE) & WS_VSCROLL)) target = GetParent(target);
            // Nothing scrolls when no window up the chain has the bar, or when the one that has it
            // is disabled.
            if (!target || !IsWindowEnabled(target)) break;
            WPARAM code = event.button == 0 ? SB_LINEUP : SB_LINEDOWN;
            for (int i = 0; i < 3; ++i) PostMessage(target, WM_VSCROLL, code, 0);
            PostMessage(target, WM_VSCROLL, SB_ENDSCROLL, 0);
            break;
        }
        case InputKind::Resize:
            TheScreen().resize(event.x, event.y);
            // Must follow the resize, since what is reachable depends on the new size.
            KeepWindowsReachable();
            break;
        case InputKind::Close:
            // The active window is asked with WM_CLOSE and so may refuse; with no window to ask,
            // the program is told to quit.
            if (HWND active = GetActiveWindow()) PostMessage(active, WM_CLOSE, 0, 0);
            else PostQuitMessage(0);
            break;
        case InputKind::Exhausted: InputExhausted(); break;
        // The release was already queued along with the press, so a separate key-up event would
        // double it.
        case InputKind::KeyUp:
        case InputKind::None: break;
    }
}

void InputExhausted() {
    // Each report asks the program to quit in the ordinary way. One that goes on waiting
    // regardless is stopped at the 51st report in a row.
    quitPosted = true;
    if (++exhaustedWaits > 50) {
        std::fprintf(stderr, "kestrum: the program keeps waiting for input that will never come; stopping\n");
        std::fflush(stderr);
        // Ends the process without running destructors or exit handlers, which is why stderr is
        // flushed just before.
        std::_Exit(3);
    }
}

size_t QueuedMessageCount() { return posted.size() + inputQueue.size(); }

// Answers -1 when there are no timers. The time may already have passed.
long long NextTimerDue() {
    long long best = -1;
    for (const Timer& t : timers)
        if (best < 0 || static_cast<long long>(t.due) < best) best = static_cast<long long>(t.due);
    return best;
}

void SetModifierState(bool shift, bool ctrl, bool alt) {
    shiftDown = shift;
    ctrlDown = ctrl;
    altDown = alt;
}

// Takes a window's waiting messages, input included, out of both queues, so that none is later
// fetched for a handle that is gone.
void PurgeMessages(HWND hwnd) {
    auto gone = [hwnd](const Queued& q) { return q.msg.hwnd == hwnd; };
    posted.erase(std::remove_if(posted.begin(), posted.end(), gone), posted.end());
    inputQueue.erase(std::remove_if(inputQueue.begin(), inputQueue.end(), gone), inputQueue.end());
}

void KillWindowTimers(HWND hwnd) {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

// The answer a message box gives when nobody can be asked. MB_YESNO with MB_DEFBUTTON2 gives IDNO;
// a third default in a box of two buttons falls back to the first.
int DefaultButton(UINT flags) {
    int second = (flags & MB_DEFMASK) == MB_DEFBUTTON2, third = (flags & MB_DEFMASK) == MB_DEFBUTTON3;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_ABORTRETRYIGNORE: return third ? IDIGNORE : second ? IDRETRY : IDABORT;
        case MB_YESNOCANCEL: return third ? IDCANCEL : second ? IDNO : IDYES;
        case MB_YESNO: return second ? IDNO : IDYES;
        case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
        default: return IDOK;
    }
}

void ResetQueue() {
    posted.clear();
    inputQueue.clear();
    quitPosted = false;
    quitCode = 0;
    timers.clear();
    // Each hook holds a handle from the shared table, which must be given back before the list is
    // cleared.
    for (const Hook& h : hooks) FreeHandle(h.handle);
    hooks.clear();
    keyDown.fill(false);
    shiftDown = ctrlDown = altDown = false;
    leftButtonDown = rightButtonDown = false;
    exhaustedWaits = 0;
    emptyPolls = 0;
    sendDepth = 0;
}

// Holds until the next message is removed from the queue, so read it before fetching another.
POINT MessageFinePart() { return lastFine; }

}  // namespace platform

using namespace platform;

// ---- Messages ----
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window may disappear between two calls, so a dead handle answers 0 and no procedure is
    // called.
    if (!IsWindow(hwnd)) return 0;
    ++sendDepth;
    LRESULT result = CallProc(hwnd, message, wParam, lParam);
    --sendDepth;
    return result;
}

BOOL InSendMessage() { return FALSE; }  // one thread: nothing is ever sent from another task

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handle of 0 is allowed and posts a message that belongs to no window; the program's loop
    // must pick it out itself, since DispatchMessage drops it.
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    posted.push_back(Queued{MakeMsg(hwnd, message, wParam, lParam)});
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT message, WPARAM wParam, LPARAM lParam) { return PostMessage(0, message, wParam, lParam); }

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return FALSE;
    for (;;) {
        if (Fetch(msg, hwnd, filterMin, filterMax, true)) {
            lastMessage = *msg;
            // FALSE means WM_QUIT, which is what ends a message loop. Taking it clears the flag,
            // so an inner loop must call PostQuitMessage again for the outer one.
            return msg->message != WM_QUIT;
        }
        WaitForSomething();
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    if (Fetch(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        if (removeFlags & PM_REMOVE) lastMessage = *msg;
        emptyPolls = 0;
        return TRUE;
    }
    // Still answers FALSE after the sleep; whatever arrived is found by the next call. The count
    // starts again with each message found.
    if (++emptyPolls >= EmptyPollsBeforeWait) {
        emptyPolls = 0;
        WaitForSomething();
    } else {
        // A program that draws between polls never reaches the wait in GetMessage, so its output
        // is shown from here.
        PresentScreen();
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // QueueInput put the typed character in this byte. Arrow keys and the like that type nothing
    // have 0 there and make no character message.
    char ch = static_cast<char>(HIWORD(msg->lParam) & 0xFF);
    if (!ch) return FALSE;
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    Queued q{MakeMsg(msg->hwnd, message, static_cast<WPARAM>(static_cast<uint8_t>(ch)), msg->lParam)};
    posted.push_front(q);  // the character comes next, before anything queued later
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer with a procedure of its own bypasses the window procedure, and so works without a
    // window too.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // A timer killed since the message was made fires no more.
        bool alive = std::any_of(timers.begin(), timers.end(),
                                 [&](const Timer& t) { return t.hwnd == msg->hwnd && t.id == msg->wParam; });
        if (alive) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!IsWindow(msg->hwnd)) return 0;
    LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // Paint comes before timers in Fetch, so a window left waiting for paint would also keep every
    // WM_TIMER from arriving.
    if (msg->message == WM_PAINT) {
        // A procedure that did not validate is not asked again and again.
        if (Window* w = FindWindowRecord(msg->hwnd); w && w->updatePending) ValidateRect(msg->hwnd, nullptr);
    }
    return result;
}

void PostQuitMessage(int exitCode) {
    // Sets the flag and returns; messages already queued are still handled first.
    quitPosted = true;
    quitCode = exitCode;
}

void WaitMessage() {
    // The message is looked at and not removed, so the GetMessage that follows will find it.
    MSG msg;
    while (!Fetch(&msg, 0, 0, 0, false)) WaitForSomething();
}

DWORD GetMessageTime() { return lastMessage.time; }
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(lastMessage.pt.x), static_cast<WORD>(lastMessage.pt.y))); }

BOOL GetInputState() {
    PollBackend();
    return inputQueue.empty() ? FALSE : TRUE;
}

void Yield() { PollBackend(); }

// ---- Timers ----
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd) {
        if (!proc) return 0;
        id = nextThreadTimerId++;
        // After the counter wraps, 0 is skipped because SetTimer answers 0 for failure.
        if (nextThreadTimerId == 0) nextThreadTimerId = 1;
    }
    // An interval of 0 would leave the timer due again the moment it fired.
    UINT interval = elapseMs ? elapseMs : 1;
    unsigned long long due = GetTickCount() + static_cast<unsigned long long>(interval);
    for (Timer& t : timers) {
        // Setting a timer that exists restarts it with the new interval and procedure, so there
        // are no duplicates.
        if (t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, interval, due, proc};
            // A window's timer with id 0 answers 1, so that success does not look like failure.
            // Its messages and KillTimer still use 0.
            return hwnd ? (id ? id : 1) : id;
        }
    }
    timers.push_back(Timer{hwnd, id, interval, due, proc});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    // A WM_TIMER already taken by PeekMessage(PM_NOREMOVE) is not made again.
    return TRUE;
}

// ---- Hooks ----
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, HTASK) {
    if (!proc) return 0;
    HHOOK h = NewHandle(HandleKind::Hook);
    if (!h) return 0;
    // The newest hook goes in front, so it is the first one asked.
    hooks.insert(hooks.begin(), Hook{h, idHook, proc});
    return h;
}

HHOOK SetWindowsHookEx(int idHook, FARPROC proc, HINSTANCE instance, HTASK task) {
    return SetWindowsHookEx(idHook, reinterpret_cast<HOOKPROC>(proc), instance, task);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    FreeHandle(hook);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return 0;
    int type = it->type;
    // Goes on from the given hook to the next older one of the same type. With A installed before
    // B, a call from B reaches A, and a call from A answers 0.
    for (++it; it != hooks.end(); ++it)
        if (it->type == type) return it->proc(code, wParam, lParam);
    return 0;
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (!msg) return FALSE;
    for (const Hook& h : hooks)
        if (h.type == WH_MSGFILTER) return h.proc(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
    return FALSE;
}

HTASK GetCurrentTask() { return 1; }

// ---- Keyboard ----
int GetKeyState(int virtualKey) {
    bool down = false;
    switch (virtualKey) {
        case VK_SHIFT: down = shiftDown; break;
        case VK_CONTROL: down = ctrlDown; break;
        case VK_MENU: down = altDown; break;
        case VK_LBUTTON: down = leftButtonDown; break;
        case VK_RBUTTON: down = rightButtonDown; break;
        default: down = virtualKey >= 0 && virtualKey < 256 && keyDown[static_cast<size_t>(virtualKey)]; break;
    }
    // The result is -32768 for a key that is down, so both a test for a negative value and a test
    // of the 0x8000 bit work.
    return down ? static_cast<int>(static_cast<int16_t>(0x8000)) : 0;
}

// Reports the same queue-based state as GetKeyState, so a key shows as down only after its message
// has been taken.
int GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

// ---- Beeps and boxes ----
void MessageBeep(UINT type) {
    if (BackendDriver* backend = CurrentBackend()) backend->beep(type);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    if (owner && !IsWindow(owner)) owner = 0;
    BackendDriver* backend = CurrentBackend();
    int answer = backend ? backend->messageBox(owner, text ? text : "", caption ? caption : "Error", flags) : 0;
    // A backend that does not answer itself returns 0. The question then goes to a real dialog if
    // the user modules are running, and otherwise the default button is taken.
    if (answer) return answer;
    if (UserModulesActive()) return ShowModalMessageBox(owner, text ? text : "", caption ? caption : "Error", flags);
    return DefaultButton(flags);
}
