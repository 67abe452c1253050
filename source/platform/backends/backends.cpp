// The standard backends (console and headless), the current backend, and
// start-up and shutdown of the layer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "platform/user/controls.h"
#include "platform/backends/headless.h"
#include "platform/user/user_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/backends/terminal_input.h"
#include "platform/user/window_internal.h"

namespace {

// Holds the one owning pointer to the current backend. As a static inside a function it is created
// at first use, so it does not depend on the order in which global objects are initialised.
std::unique_ptr<BackendDriver>& Installed() {
    static std::unique_ptr<BackendDriver> backend;
    return backend;
}

// Lets time pass: the virtual clock moves, the real one is slept on.
void PassTime(DWORD ms) {
    // Under the virtual clock a scripted wait of minutes takes no real time.
    if (UsingVirtualClock()) AdvanceVirtualClock(ms);
    else if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// For kestrum-cli: no screen, no input; message boxes go to standard error
// and take their default button.
class ConsoleBackend : public BackendDriver {
public:
    // With a time limit, the whole time passes and the answer is "no input", so the caller can go
    // on to whatever was due by then. A poll with 0 returns without a delay.
    bool nextInput(InputEvent& event, int timeoutMs) override {
        if (timeoutMs < 0) {
            // Nothing can ever arrive: the wait ends with WM_QUIT.
            event = InputEvent{};
            event.kind = InputKind::Exhausted;
            return true;
        }
        PassTime(static_cast<DWORD>(timeoutMs));
        return false;
    }
    void present(Screen& screen) override { screen.markPresented(); }
    void beep(UINT) override {}
    int screenWidth() const override { return 80; }
    int screenHeight() const override { return 24; }
    int messageBox(HWND, LPCSTR text, LPCSTR caption, UINT flags) override {
        // A message may name a file whose name holds control bytes: they reach the terminal
        // as '?', never as an escape sequence. Its line breaks and tabs are its own.
        auto shown = [](LPCSTR from) {
            std::string out = from ? from : "";
            for (char& c : out) {
                const unsigned char u = static_cast<unsigned char>(c);
                // The comparison uses the unsigned value because char may be signed: a byte such
                // as 0xC3 would otherwise be negative, count as below 0x20 and turn into '?'.
                // Bytes from 0x80 up stay as they are.
                if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) c = '?';
            }
            return out;
        };
        std::fprintf(stderr, "%s: %s\n", shown(caption).c_str(), shown(text).c_str());
        std::fflush(stderr);
        return platform::DefaultButton(flags);
    }
    bool hasScreen() const override { return false; }
};

// ---- Headless ----
struct HeadlessState {
    std::deque<headless::Step> steps;
    unsigned long long frontSince = 0;  // when the first waiting step became first
    // Steps handed out since the last Clear, used for the position in failure messages.
    size_t delivered = 0;
    std::string lastLabel;
    // Answers for coming message boxes, used up from the front, one for each box.
    std::deque<int> answers;
    std::vector<headless::BoxRecord> boxes;
    std::vector<UINT> beeps;
    std::function<void(const std::string&)> failureHandler;
    int failures = 0;
    int width = 80, height = 24;
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

// Counts and reports a failed script. With a handler installed it returns, so callers must still
// produce a valid result afterwards. Without one the process ends at once with exit code 3,
// running no destructors or exit handlers; that is why stderr is flushed first.
void Fail(const std::string& what) {
    HeadlessState& s = State();
    ++s.failures;
    if (s.failureHandler) {
        s.failureHandler(what);
        return;
    }
    std::fprintf(stderr, "headless: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// Names the place in the script for a failure message. With 3 steps delivered and 2 waiting it
// gives "after step 3 of 5", followed by the last step's label in brackets if it has one.
std::string Position() {
    HeadlessState& s = State();
    std::string where = "after step " + std::to_string(s.delivered) + " of " +
                        std::to_string(s.delivered + s.steps.size());
    if (!s.lastLabel.empty()) where += " (" + s.lastLabel + ")";
    return where;
}

// The environment variable is read once, at the first call; later changes come through the
// returned reference. Both numbers must lie in 1 to 64 and at least one must exceed 1, otherwise
// the one-unit cell defaults stay. For example, "8x16" gives cells of 8 by 16 units, baseX10 88
// and baseY10 160.
ScreenUnits& TestUnitsSetting() {
    static ScreenUnits units = [] {
        ScreenUnits u;
        int w = 0, h = 0;
        if (const char* v = std::getenv("KESTRUM_TEST_UNITS"); v && std::sscanf(v, "%dx%d", &w, &h) == 2 &&
                                                              w >= 1 && w <= 64 && h >= 1 && h <= 64 &&
                                                              (w > 1 || h > 1)) {
            u.cellWidth = w;
            u.cellHeight = h;
            u.baseX10 = 11 * w;
            u.baseY10 = 10 * h;
            u.proportional = true;
        }
        return u;
    }();
    return units;
}

class HeadlessBackend : public BackendDriver {
public:
    // Takes the size in cells and stores it in units: 80 by 24 cells of 8 by 16 units become 640
    // by 384. The units are copied, so UseTestUnits affects only backends made after it.
    HeadlessBackend(int width, int height) : units_(TestUnitsSetting()) {
        State().width = width * units_.cellWidth;
        State().height = height * units_.cellHeight;
    }
    ScreenUnits units() const override { return units_; }
    // Plays the script against the clock. A step is due delayMs after it became first in the
    // queue, and its condition, if it has one, is tested only from then on. With a delay of 500 ms
    // and a time-out of 200 ms, two calls pass 200 ms each and return false; the third passes the
    // last 100 ms and delivers the step.
    bool nextInput(InputEvent& event, int timeoutMs) override {
        HeadlessState& s = State();
        for (;;) {
            if (s.steps.empty()) {
                // A poll of an empty script is no failure, since the program is not waiting for
                // anything.
                if (timeoutMs == 0) return false;
                Fail("the script is exhausted while the program waits, " + Position());
                event = InputEvent{};
                event.kind = InputKind::Exhausted;
                return true;
            }
            headless::Step& step = s.steps.front();
            unsigned long long now = GetTickCount();
            unsigned long long dueAt = s.frontSince + step.delayMs;
            if (now >= dueAt) {
                if (!step.when || step.when()) return Deliver(event);
                if (timeoutMs == 0) return false;
                // An endless wait means that no time-out is left that could make the condition
                // true, so this would hang. It is reported as a failure and ends the input.
                if (timeoutMs < 0) {
                    Fail("step " + std::to_string(s.delivered + 1) + " (" + step.label +
                         ") waits for a condition while nothing else can happen, " + Position());
                    event = InputEvent{};
                    event.kind = InputKind::Exhausted;
                    return true;
                }
                PassTime(static_cast<DWORD>(timeoutMs));
                return false;
            }
            if (timeoutMs == 0) return false;
            unsigned long long wait = dueAt - now;
            // The caller's time-out comes first: only that much time passes, and the step stays in
            // the queue for a later call.
            if (timeoutMs > 0 && wait > static_cast<unsigned long long>(timeoutMs)) {
                PassTime(static_cast<DWORD>(timeoutMs));
                return false;
            }
            // The step is now due. The loop goes round again to test its condition before
            // delivering it.
            PassTime(static_cast<DWORD>(wait));
        }
    }
    void present(Screen& screen) override { screen.markPresented(); }
    void beep(UINT type) override { State().beeps.push_back(type); }
    int screenWidth() const override { return State().width; }
    int screenHeight() const override { return State().height; }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        HeadlessState& s = State();
        // Recorded before it is answered, so Boxes also lists boxes shown on the screen; those
        // keep the answer 0 here.
        s.boxes.push_back(headless::BoxRecord{owner, text, caption, flags, 0});
        if (!s.answers.empty()) {
            int answer = s.answers.front();
            s.answers.pop_front();
            s.boxes.back().answer = answer;
            return answer;
        }
        if (platform::UserModulesActive()) return 0;  // shown on the screen; the script answers it
        // With no queued answer and no screen box to fall back on, the default button is taken and
        // the script is marked as failed.
        int answer = platform::DefaultButton(flags);
        s.boxes.back().answer = answer;
        Fail(std::string("a message box has no answer queued: \"") + caption + ": " + text + "\", " + Position());
        return answer;
    }

private:
    // Removes the first step and turns it into the event the program sees. The queue, the count
    // and the start time of the next step are updated before the action runs, so an action may
    // itself add steps or ask how many are left.
    bool Deliver(InputEvent& event) {
        HeadlessState& s = State();
        headless::Step step = std::move(s.steps.front());
        s.steps.pop_front();
        ++s.delivered;
        s.lastLabel = step.label;
        s.frontSince = GetTickCount();
        // Scripts give sizes in cells, the program expects units. The stored size changes too, so
        // screenWidth and screenHeight already agree with the event.
        if (step.event.kind == InputKind::Resize) {
            step.event.x = static_cast<int16_t>(step.event.x * units_.cellWidth);
            step.event.y = static_cast<int16_t>(step.event.y * units_.cellHeight);
            s.width = step.event.x;
            s.height = step.event.y;
        }
        // The range test relies on the order of InputKind, where the mouse kinds run from
        // MouseDown to Wheel. The pointer lands in the middle of the cell: column 3 of cells 8
        // wide becomes 3 * 8 + 4 = 28. With one-unit cells the half is 0 and the position stays
        // the same.
        if (step.cells && step.event.kind >= InputKind::MouseDown && step.event.kind <= InputKind::Wheel) {
            step.event.x = static_cast<int16_t>(step.event.x * units_.cellWidth + units_.cellWidth / 2);
            step.event.y = static_cast<int16_t>(step.event.y * units_.cellHeight + units_.cellHeight / 2);
        }
        if (step.action) step.action();
        event = step.event;
        return true;
    }
    ScreenUnits units_;
};

}  // namespace

// The previous backend is destroyed by the assignment. The screen then takes the new backend's
// size, so both work with the same dimensions.
void InstallBackend(std::unique_ptr<BackendDriver> backend) {
    Installed() = std::move(backend);
    if (Installed()) platform::TheScreen().resize(Installed()->screenWidth(), Installed()->screenHeight());
}

ScreenChoice ChooseScreen(const char* ui, const char* display, const char* waylandDisplay) {
    // An empty setting counts as not set, and so do empty display names below.
    if (ui && *ui) {
        std::string lower(ui);
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "terminal") return ScreenChoice::Terminal;
        if (lower == "desktop") return ScreenChoice::Desktop;
        return ScreenChoice::Invalid;
    }
    if ((display && *display) || (waylandDisplay && *waylandDisplay)) return ScreenChoice::Desktop;
    return ScreenChoice::Terminal;
}

// Falls back to a console backend when none is installed, so the result is not null.
BackendDriver* CurrentBackend() {
    if (!Installed()) Installed() = std::make_unique<ConsoleBackend>();
    return Installed().get();
}

std::unique_ptr<BackendDriver> MakeHeadlessBackend(int width, int height) {
    return std::make_unique<HeadlessBackend>(width, height);
}

// Brings the layer back to a fresh state before it installs the chosen backend. It returns false
// for a terminal that cannot start and for a choice not handled here; by then the windows and the
// screen have already been reset, but no new backend is installed.
bool PlatformInit(Backend backend) {
    platform::ResetWindowManager();
    platform::InstallUserModules();  // dialogs, controls and drawing
    platform::TheScreen().blank();  // a fresh start shows nothing of an earlier one
    platform::TheScreen().forceFullRedraw();
    switch (backend) {
        case Backend::Headless:
            UseVirtualClock(false);
            UseVirtualClock(true);  // from 0 ms again
            // Must follow the clock's restart, because Clear takes the start time of the first
            // step from the clock.
            headless::Clear();
            InstallBackend(MakeHeadlessBackend());
            return true;
        case Backend::Console:
            InstallBackend(std::make_unique<ConsoleBackend>());
            return true;
        case Backend::Terminal: {
            std::unique_ptr<BackendDriver> terminal = MakeTerminalBackend();
            if (!terminal) return false;
            InstallBackend(std::move(terminal));
            return true;
        }
    }
    return false;
}

void PlatformShutdown() {
    // The clipboard's text block belongs to the layer; it ends with the layer.
    if (OpenClipboard(0)) {
        EmptyClipboard();
        CloseClipboard();
    }
    platform::ResetWindowManager();
    // The backend goes last, after the window manager has been reset. A later CurrentBackend call
    // would create a console backend.
    Installed().reset();
}

// ---- The headless script ----
namespace headless {

// Empties the script and its records. The failure handler and the screen size are kept, so a
// handler set earlier still works after PlatformInit.
void Clear() {
    HeadlessState& s = State();
    s.steps.clear();
    s.delivered = 0;
    s.lastLabel.clear();
    s.answers.clear();
    s.boxes.clear();
    s.beeps.clear();
    s.failures = 0;
    s.frontSince = GetTickCount();
}

void AddStep(Step step) {
    HeadlessState& s = State();
    // A step that joins an empty queue is first at once, so its delay counts from now. For the
    // others Deliver sets the start time when the step before them leaves.
    if (s.steps.empty()) s.frontSince = GetTickCount();
    s.steps.push_back(std::move(step));
}

// Queues the press alone, without a KeyUp step.
void Key(WPARAM vk, char ch, bool shift, bool ctrl, bool alt) {
    Step step;
    step.event.kind = InputKind::Key;
    step.event.vk = vk;
    step.event.ch = ch;
    step.event.shift = shift;
    step.event.ctrl = ctrl;
    step.event.alt = alt;
    step.label = "key " + std::to_string(vk);
    AddStep(std::move(step));
}

void Type(const std::string& text) {
    for (char c : text) {
        Step step;
        // The same keys a terminal would report for the character.
        if (!DecodeTerminalKey(static_cast<unsigned char>(c), "", false, step.event)) {
            // Starts from a blank event, so nothing the failed decoding may have left behind
            // remains. The character then goes out without a key code.
            step.event = InputEvent{};
            step.event.kind = InputKind::Key;
            step.event.ch = c;
        }
        step.label = std::string("type '") + c + "'";
        AddStep(std::move(step));
    }
}

// A double click is four steps: press, release, double click, release. The second press is
// replaced by MouseDouble, not sent in addition to it.
void Click(int x, int y, bool doubleClick, uint8_t button) {
    auto add = [&](InputKind kind, const char* what) {
        Step step;
        step.event.kind = kind;
        step.event.x = static_cast<int16_t>(x);
        step.event.y = static_cast<int16_t>(y);
        step.event.button = button;
        step.label = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
        AddStep(std::move(step));
    };
    add(InputKind::MouseDown, "press");
    add(InputKind::MouseUp, "release");
    if (doubleClick) {
        add(InputKind::MouseDouble, "double click");
        add(InputKind::MouseUp, "release");
    }
}

// The delay belongs to this step, so the steps after it start counting only when it has been
// delivered.
void Wait(DWORD ms) {
    Step step;
    step.delayMs = ms;
    step.label = "wait " + std::to_string(ms) + " ms";
    AddStep(std::move(step));
}

// The action runs inside the program's own request for input, just before the step's event is
// returned.
void Do(std::function<void()> action, std::string label) {
    Step step;
    step.action = std::move(action);
    step.label = std::move(label);
    AddStep(std::move(step));
}

// Holds back the whole script until the condition is true. It is tested again at each request for
// input, so it may be called many times and should have no side effects.
void WaitUntil(std::function<bool()> condition, std::string label) {
    Step step;
    step.when = std::move(condition);
    step.label = std::move(label);
    AddStep(std::move(step));
}

// Takes the size in cells; Deliver converts it to units.
void Resize(int width, int height) {
    Step step;
    step.event.kind = InputKind::Resize;
    step.event.x = static_cast<int16_t>(width);
    step.event.y = static_cast<int16_t>(height);
    step.label = "resize";
    AddStep(std::move(step));
}

size_t StepsLeft() { return State().steps.size(); }
size_t StepsDelivered() { return State().delivered; }

void Answer(int buttonId) { State().answers.push_back(buttonId); }
size_t AnswersLeft() { return State().answers.size(); }
const std::vector<BoxRecord>& Boxes() { return State().boxes; }
int BeepCount() { return static_cast<int>(State().beeps.size()); }
std::vector<UINT> Beeps() { return State().beeps; }

void SetFailureHandler(std::function<void(const std::string&)> handler) {
    State().failureHandler = std::move(handler);
}
int FailureCount() { return State().failures; }

ScreenUnits TestUnits() { return TestUnitsSetting(); }
void UseTestUnits(const ScreenUnits& units) { TestUnitsSetting() = units; }

// Puts a line break between the rows, none after the last.
std::string ScreenText() {
    std::string text;
    const std::vector<std::string> rows = ScreenRows();
    for (size_t i = 0; i < rows.size(); ++i) text += (i ? "\n" : "") + rows[i];
    return text;
}

std::vector<std::string> ScreenRows() {
    platform::PresentScreen();
    const ScreenUnits u = CurrentBackend()->units();
    std::vector<std::string> rows = platform::TheScreen().rowsInCells(u.cellWidth, u.cellHeight);
    // Cuts trailing blanks. For a row of blanks the search gives npos, and npos + 1 wraps to 0, so
    // the row becomes empty.
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

// Handles the waiting messages and returns when there are none. The limit of a million rounds ends
// the loop even if the handlers keep posting new messages.
void Pump() {
    MSG msg;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return;
        if (msg.message == WM_QUIT) {
            // PeekMessage has already removed WM_QUIT, so it is posted again with the same exit
            // code for the program's own message loop to find.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace headless
