// Windows: creation and destruction order, stale handles, subclassing,
// window longs and properties, focus, enabling, minimising and rectangles.
#include "platform/user/user_internal.h"
#include "test_support.h"

namespace {

// Runs windows of a test class through the window calls and checks both the answers and the
// messages sent. The class's procedure writes a line of text into `events` for each message it
// knows, and the tests compare that list with an expected order. The fixture empties the list and
// registers the class before each test, and tests clear it again after their own setup, so that
// what is left belongs to the step being checked. Tests that watch other messages register a class
// of their own, with a captureless lambda writing to a static list.
std::vector<std::string> events;

// The buffer holds 31 characters and the terminator, so longer names are cut. WM_NCDESTROY is
// tagged this way too, so a window's text has to stay readable until that last message.
std::string Tag(HWND hwnd) {
    char text[32];
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// WM_CREATE takes the name from the creation data, which must not be null since a std::string is
// built from it. The recorded messages still go on to DefWindowProc. WM_USER answers 100, which
// tells a test that the message reached this procedure and not a filter or a dead handle.
LRESULT Recorder(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CREATE: events.push_back("create " + std::string(reinterpret_cast<CREATESTRUCT*>(l)->lpszName)); break;
        case WM_DESTROY: events.push_back("destroy " + Tag(hwnd)); break;
        case WM_NCDESTROY: events.push_back("ncdestroy " + Tag(hwnd)); break;
        case WM_SETFOCUS: events.push_back("setfocus " + Tag(hwnd)); break;
        case WM_KILLFOCUS: events.push_back("killfocus " + Tag(hwnd)); break;
        case WM_ENABLE: events.push_back("enable " + Tag(hwnd) + " " + std::to_string(w)); break;
        // `w` is the kind of sizing (0 restored, 1 minimised) and `l` packs the client width in
        // its low word and the height in its high word, giving a line such as "size main 1 0x0".
        case WM_SIZE:
            events.push_back("size " + Tag(hwnd) + " " + std::to_string(w) + " " + std::to_string(LOWORD(l)) + "x" +
                             std::to_string(HIWORD(l)));
            break;
        case WM_USER: return 100;
        default: break;
    }
    return DefWindowProc(hwnd, m, w, l);
}

// Places and sizes in cells, in the screen's units (a cell is one unit on a terminal), and a
// size as WM_SIZE tells it.
int X(int cells) { return platform::CellsX(cells); }
int Y(int cells) { return platform::CellsY(cells); }
std::string Size(int across, int down) { return std::to_string(X(across)) + "x" + std::to_string(Y(down)); }

class WindowsTest : public CoreHeadlessTest {
protected:
    // RegisterClass answers 0 for a name already taken, so the assertion also relies on the class
    // of the preceding test being gone by now.
    void SetUp() override {
        CoreHeadlessTest::SetUp();
        events.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        // Two slots of pointer size, at offsets 0 and sizeof(LONG_PTR). The window-long test
        // counts on 2 * sizeof(LONG_PTR) being the first offset out of range.
        wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
        wc.lpszClassName = "Recorder";
        ASSERT_NE(0, RegisterClass(&wc));
    }
    // Sizes are raw screen units, not cells; callers that need whole cells pass X() and Y(). The
    // menu argument carries `id`, which for a child window is its control id. The class is named
    // in lower case here though registered as "Recorder", so each creation also relies on lookup
    // without regard to case.
    HWND Make(const char* name, DWORD style, HWND parent, int id = 0, int w = 30, int h = 10) {
        return CreateWindow("recorder", name, style, 1, 1, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
    }
};

// An owned window goes completely before its owner starts. Then WM_DESTROY runs down the tree,
// each parent before its children and siblings in creation order (top, a, a1, b), and WM_NCDESTROY
// runs through the same windows exactly backwards (b, a1, a, top).
TEST_F(WindowsTest, DestroyTellsParentFirstThenFreesChildrenFirst) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0);
    HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1, 5, 2);
    HWND a1 = Make("a1", WS_CHILD, a, 11, 2, 1);
    HWND b = Make("b", WS_CHILD, top, 2, 5, 2);
    HWND owned = Make("owned", WS_POPUP, top);
    events.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::string> expected = {"destroy owned", "ncdestroy owned", "destroy top",   "destroy a",
                                         "destroy a1",    "destroy b",       "ncdestroy b",   "ncdestroy a1",
                                         "ncdestroy a",   "ncdestroy top"};
    EXPECT_EQ(expected, events);
    for (HWND h : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowsTest, StaleHandlesAreNotHandedOutAgainSoon) {
    HWND first = Make("first", WS_POPUP, 0);
    DestroyWindow(first);
    std::vector<HWND> made;
    // Each window is destroyed before the next is made, so a scheme that reused freed numbers at
    // once would hand `first` back within these rounds.
    for (int i = 0; i < 500; ++i) {
        HWND h = Make("n", WS_POPUP, 0);
        EXPECT_NE(first, h);
        made.push_back(h);
        DestroyWindow(h);
    }
    EXPECT_FALSE(IsWindow(first));
    // 0 and not the 100 that Recorder answers: the message reaches no procedure.
    EXPECT_EQ(0, SendMessage(first, WM_USER, 0, 0));
    EXPECT_EQ(0, GetWindowLong(first, GWL_STYLE));
    EXPECT_FALSE(SetProp(first, "VLB", 1));
    // Global blocks share the handle space: a block's number never names a window.
    HGLOBAL block = GlobalAlloc(GHND, 4);
    EXPECT_FALSE(IsWindow(block));
    GlobalFree(block);
}

TEST_F(WindowsTest, CreationFailsForUnknownClassesAndRefusedCreates) {
    EXPECT_EQ(0, CreateWindow("nosuch", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr));
    // A child window needs a parent, so creation without one answers 0.
    EXPECT_EQ(0, Make("orphan", WS_CHILD, 0));
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Refuses";
    RegisterClass(&wc);
    EXPECT_EQ(0, RegisterClass(&wc));  // already there
    // Counted after the class is registered, so a difference can come only from the refused
    // creation: a window turned down in WM_CREATE must leave no block behind.
    size_t before = GlobalLiveBlocks();
    EXPECT_EQ(0, CreateWindow("REFUSES", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr));
    EXPECT_EQ(before, GlobalLiveBlocks());
}

// Subclassing: each replacement keeps the previous procedure and passes on.
std::vector<std::string> chain;
// The filters get no context of their own, so the procedures they replaced are kept here. Each
// must be filled in before the next message is sent, because the filter calls whatever it holds.
FARPROC firstSaved = 0, secondSaved = 0;
// Answers 7 for a WM_USER with `w` of 1, without passing it on. As Recorder would answer 100, the
// result shows which of them had the last word.
LRESULT FirstFilter(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) chain.push_back("first");
    if (m == WM_USER && w == 1) return 7;  // swallowed here
    return CallWindowProc(firstSaved, h, m, w, l);
}
LRESULT SecondFilter(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) chain.push_back("second");
    return CallWindowProc(secondSaved, h, m, w, l);
}

TEST_F(WindowsTest, SubclassingChainsAndUnwinds) {
    HWND edit = Make("edit", WS_POPUP, 0);
    FARPROC original = GetWindowLong(edit, GWL_WNDPROC);
    FARPROC first = MakeProcInstance(FirstFilter, 0);
    firstSaved = SetWindowLong(edit, GWL_WNDPROC, first);
    EXPECT_EQ(original, firstSaved);
    // Installed on top of FirstFilter, so the procedure saved here is `first` and not the
    // original. Messages therefore run SecondFilter, FirstFilter, Recorder.
    secondSaved = SetWindowLong(edit, GWL_WNDPROC, MakeProcInstance(SecondFilter, 0));
    EXPECT_EQ(first, secondSaved);

    chain.clear();
    EXPECT_EQ(100, SendMessage(edit, WM_USER, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), chain);
    chain.clear();
    EXPECT_EQ(7, SendMessage(edit, WM_USER, 1, 0));
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), chain);

    // Putting the saved procedures back restores the plain window.
    SetWindowLong(edit, GWL_WNDPROC, secondSaved);
    // The filters come off in the reverse order of their installation: the line before puts
    // FirstFilter back, this one Recorder.
    SetWindowLong(edit, GWL_WNDPROC, firstSaved);
    chain.clear();
    // Sent with 1 on purpose: FirstFilter would have answered 7, so 100 and an empty chain show
    // that both filters are gone.
    EXPECT_EQ(100, SendMessage(edit, WM_USER, 1, 0));
    EXPECT_TRUE(chain.empty());
    EXPECT_EQ(100, CallWindowProc(reinterpret_cast<WNDPROC>(original), edit, WM_USER, 0, 0));
}

TEST_F(WindowsTest, WindowLongsWordsAndExtraBytes) {
    HWND w = Make("w", WS_POPUP | WS_CAPTION, 0);
    HWND child = Make("c", WS_CHILD, w, 221, 4, 4);
    EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION), GetWindowLong(w, GWL_STYLE));
    EXPECT_EQ(221, GetDlgCtrlID(child));
    EXPECT_EQ(221, GetWindowWord(child, GWW_ID));
    EXPECT_EQ(221, GetWindowLong(child, GWL_ID));
    EXPECT_EQ(w, GetWindowLong(child, GWL_HWNDPARENT));
    EXPECT_EQ(child, GetDlgItem(w, 221));
    EXPECT_EQ(0, GetDlgItem(w, 222));

    // Offset of the second slot. The pointer is stored there while offset 0 still reads 0, so the
    // slots do not overlap.
    int slot = static_cast<int>(sizeof(LONG_PTR));
    LONG_PTR pointer = reinterpret_cast<LONG_PTR>(&events);
    EXPECT_EQ(0, SetWindowLong(w, slot, pointer));
    EXPECT_EQ(pointer, GetWindowLong(w, slot));  // a whole pointer survives
    EXPECT_EQ(0, GetWindowLong(w, 0));
    EXPECT_EQ(0, SetWindowLong(w, 2 * slot, 5));  // past the extra bytes: ignored
    EXPECT_EQ(0, GetWindowLong(w, 2 * slot));
    // The value has its top bit set, so reading it back with sign extension would give a negative
    // number and fail.
    SetWindowWord(w, 0, 0xBEEF);
    EXPECT_EQ(0xBEEF, GetWindowWord(w, 0));

    SetWindowLong(w, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP));
    EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP), GetWindowLong(w, GWL_STYLE));
}

TEST_F(WindowsTest, PropertiesAreKeptPerWindowWithoutRegardToCase) {
    HWND a = Make("a", WS_POPUP, 0), b = Make("b", WS_POPUP, 0);
    EXPECT_TRUE(SetProp(a, "VLB", 0x1234));
    EXPECT_EQ(0x1234, GetProp(a, "vlb"));
    EXPECT_EQ(0, GetProp(b, "VLB"));
    EXPECT_TRUE(SetProp(a, "VLB", 0x2222));
    // Setting a name again replaces its value instead of adding a second entry: the newer value
    // comes out, and nothing is found under the name afterwards.
    EXPECT_EQ(0x2222, RemoveProp(a, "Vlb"));
    EXPECT_EQ(0, GetProp(a, "VLB"));
    EXPECT_EQ(0, RemoveProp(a, "VLB"));
}

TEST_F(WindowsTest, TextIsSetAndReadWithinTheBuffer) {
    HWND w = Make("Kestrum for Windows", WS_POPUP, 0);
    char small[8];
    // The count leaves out the terminator: 8 bytes hold the 7 letters of "Kestrum" and the closing
    // null.
    EXPECT_EQ(7, GetWindowText(w, small, sizeof small));
    EXPECT_STREQ("Kestrum", small);
    SetWindowText(w, "Searching Found: 12");
    EXPECT_EQ(19, GetWindowTextLength(w));
    char big[64];
    GetWindowText(w, big, sizeof big);
    EXPECT_STREQ("Searching Found: 12", big);
}

TEST_F(WindowsTest, FocusMovesWithKillAndSetFocusMessages) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 0);
    HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1, 5, 1);
    HWND b = Make("b", WS_CHILD | WS_VISIBLE, top, 2, 5, 1);
    SetFocus(a);
    events.clear();
    // SetFocus answers the window that had the focus before.
    EXPECT_EQ(a, SetFocus(b));
    EXPECT_EQ((std::vector<std::string>{"killfocus a", "setfocus b"}), events);
    EXPECT_EQ(b, GetFocus());
    DestroyWindow(b);
    // Focus passes to neither the sibling nor the parent when its window is destroyed, while `top`
    // stays active.
    EXPECT_EQ(0, GetFocus());
    EXPECT_EQ(top, GetActiveWindow());
}

TEST_F(WindowsTest, ClosingAnOwnedWindowHandsActivationBackToItsOwner) {
    HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0);
    // Made after `owner`, so it stands above it. Activating merely the next window down would pick
    // this one, which is what the test tells apart.
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, 0);
    HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, owner);
    EXPECT_EQ(dialog, GetActiveWindow());
    EXPECT_EQ(owner, GetParent(dialog));
    EXPECT_EQ(owner, GetWindow(dialog, GW_OWNER));
    DestroyWindow(dialog);
    EXPECT_EQ(owner, GetActiveWindow());
    EXPECT_EQ(owner, GetTopWindow(0));  // raised above `other`
    EXPECT_EQ(owner, GetFocus());
    (void)other;
}

TEST_F(WindowsTest, EnableSendsWmEnableAndAnswersThePreviousState) {
    HWND w = Make("w", WS_POPUP, 0);
    events.clear();
    // The answer is whether the window was disabled before the call, hence FALSE for one that was
    // enabled.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, FALSE));  // already disabled: no second message
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ((std::vector<std::string>{"enable w 0", "enable w 1"}), events);
}

TEST_F(WindowsTest, MinimiseAndRestoreSendSizesAndKeepThePlace) {
    // Sized in whole cells because the frame takes one cell on each side: 40 x 12 leaves the
    // client area of 38 x 10 expected after restoring.
    HWND main = Make("main", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, X(40), Y(12));
    RECT before;
    GetWindowRect(main, &before);
    events.clear();
    SendMessage(main, WM_SYSCOMMAND, SC_MINIMIZE | 3, 0);  // low bits ignored
    EXPECT_TRUE(IsIconic(main));
    // Keeps the size lines alone, so other messages recorded on the way do not matter to the
    // comparison.
    std::erase_if(events, [](const std::string& e) { return e.rfind("size", 0) != 0; });
    EXPECT_EQ(std::vector<std::string>{"size main 1 0x0"}, events);
    events.clear();
    ShowWindow(main, SW_RESTORE);
    EXPECT_FALSE(IsIconic(main));
    std::erase_if(events, [](const std::string& e) { return e.rfind("size", 0) != 0; });
    EXPECT_EQ(std::vector<std::string>{"size main 0 " + Size(38, 10)}, events);
    RECT after;
    GetWindowRect(main, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(WindowsTest, RectanglesAndPointsConvertBetweenWindows) {
    HWND top =
        CreateWindow("recorder", "top", WS_POPUP | WS_BORDER | WS_VISIBLE, X(10), Y(5), X(40), Y(12), 0, 0, 0, nullptr);
    HWND child =
        CreateWindow("recorder", "c", WS_CHILD | WS_VISIBLE, X(3), Y(2), X(8), Y(4), top, static_cast<HMENU>(5), 0, nullptr);
    RECT rc;
    GetClientRect(top, &rc);
    EXPECT_EQ(X(38), rc.right);
    EXPECT_EQ(Y(10), rc.bottom);
    GetWindowRect(child, &rc);
    EXPECT_EQ(X(14), rc.left);  // 10 + border 1 + 3
    EXPECT_EQ(Y(8), rc.top);
    POINT pt{0, 0};
    ClientToScreen(child, &pt);
    EXPECT_EQ(X(14), pt.x);
    // Back from the screen to top's client area, which starts at 10 + 1 across and 5 + 1 down: 14
    // - 11 = 3 and 8 - 6 = 2, the child's place as created.
    ScreenToClient(top, &pt);
    EXPECT_EQ(X(3), pt.x);
    EXPECT_EQ(Y(2), pt.y);
    auto at = [](int x, int y) { return POINT{static_cast<int16_t>(X(x)), static_cast<int16_t>(Y(y))}; };
    // These points are in top's client area, where the child covers columns 3 to 10 and rows 2 to
    // 5. A point outside every child answers the parent itself. WindowFromPoint below takes screen
    // positions instead.
    EXPECT_EQ(child, ChildWindowFromPoint(top, at(4, 3)));
    EXPECT_EQ(top, ChildWindowFromPoint(top, at(0, 0)));
    EXPECT_EQ(child, WindowFromPoint(at(15, 9)));
    events.clear();
    MoveWindow(child, 0, 0, X(10), Y(3), TRUE);
    // The child has no border, so its client size equals the size it was moved to.
    EXPECT_EQ(std::vector<std::string>{"size c 0 " + Size(10, 3)}, events);
}

TEST_F(WindowsTest, ClickGoesToTheWindowUnderThePointUnlessItsOwnerIsDisabled) {
    // Static because a lambda used as a window procedure cannot capture; cleared since it would
    // outlive a repeated run of the test.
    static std::vector<std::pair<HWND, LPARAM>> clicks;
    clicks.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_LBUTTONDOWN) clicks.emplace_back(h, l);
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Clicks";
    RegisterClass(&wc);
    HWND top = CreateWindow("clicks", "", WS_POPUP | WS_VISIBLE, 0, 0, X(20), Y(10), 0, 0, 0, nullptr);
    HWND button =
        CreateWindow("clicks", "", WS_CHILD | WS_VISIBLE, X(2), Y(2), X(6), Y(1), top, static_cast<HMENU>(1), 0, nullptr);
    headless::Click(4, 2);  // a cell of the screen: the click lands in its middle
    headless::Pump();
    ASSERT_EQ(1u, clicks.size());
    EXPECT_EQ(button, clicks[0].first);
    // The position is relative to the button, which begins at cell (2, 2): the click is in its
    // third column and first row, plus half a cell. With cells of 8 x 16 that is (20, 8).
    EXPECT_EQ(MAKELPARAM(static_cast<WORD>(X(2) + X(1) / 2), static_cast<WORD>(Y(1) / 2)), clicks[0].second);
    // Only the parent is disabled, not the button, yet the second click must not reach the button:
    // the count stays at 1 and a beep is sounded.
    EnableWindow(top, FALSE);
    headless::Click(4, 2);
    headless::Pump();
    EXPECT_EQ(1u, clicks.size());
    EXPECT_EQ(1, headless::BeepCount());
}

TEST_F(WindowsTest, InvalidationMakesOnePaintPerWindowParentFirst) {
    static std::vector<HWND> painted;
    painted.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) painted.push_back(h);
        // Passing WM_PAINT on matters: DefWindowProc validates the window, without which it would
        // stay due for painting.
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Paints";
    RegisterClass(&wc);
    HWND top = CreateWindow("paints", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, 0, 0, 0, nullptr);
    HWND child = CreateWindow("paints", "", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, top, static_cast<HMENU>(1), 0, nullptr);
    // Handles the paints owed from creation first, so that the list cleared next holds just those
    // caused by the invalidations.
    headless::Pump();
    painted.clear();
    InvalidateRect(top, nullptr, TRUE);
    InvalidateRect(top, nullptr, TRUE);
    headless::Pump();
    // Two invalidations merge into one paint, and invalidating the parent brings in the child it
    // contains.
    EXPECT_EQ((std::vector<HWND>{top, child}), painted);
    painted.clear();
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);  // painted at once, not through the queue
    EXPECT_EQ(std::vector<HWND>{child}, painted);
    headless::Pump();
    // Still one entry: UpdateWindow left nothing due for the queue.
    EXPECT_EQ(std::vector<HWND>{child}, painted);
    // Hiding the parent is enough, as the child keeps its own WS_VISIBLE but is no longer shown.
    ShowWindow(top, SW_HIDE);
    InvalidateRect(child, nullptr, FALSE);
    headless::Pump();
    EXPECT_EQ(std::vector<HWND>{child}, painted);  // hidden windows are not painted
}

}  // namespace
