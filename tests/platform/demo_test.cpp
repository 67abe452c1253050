// The demonstration dialog, driven from end to end as a person would use it.
#include "window_test_support.h"

#include "platform/demo_dialog.h"

namespace {

// Each test leaves with the dialog already destroyed, so what it wants to know about the controls
// is copied into locals inside Check and compared only after RunProgram returns.
class DemoTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(DemoResourceScript());
        dialog = CreateDialog(1, "demo", 0, DEMODLGPROC);
        // A fatal failure here keeps the test body from running, so no test drives a dialog that
        // was not created.
        ASSERT_NE(dialog, 0);
    }
    // Runs the program's loop until the dialog is gone.
    int RunProgram() {
        MSG msg;
        // GetMessage returns zero on WM_QUIT, which ends the loop.
        while (GetMessage(&msg, 0, 0, 0)) {
            // The dialog can be gone while messages are still queued, hence the IsWindow test
            // first. A message IsDialogMessage has handled (Enter, Escape, an Alt letter) must not
            // be dispatched a second time.
            if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // The last message is WM_QUIT, whose wParam is the exit code given to PostQuitMessage.
        return static_cast<int>(msg.wParam);
    }
    std::vector<std::string> Greetings() {
        std::vector<std::string> out;
        HWND list = GetDlgItem(dialog, DemoList);
        for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[80];
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    HWND dialog = 0;
};

TEST_F(DemoTest, GreetsRefusesAnEmptyNameAndKeepsAColourHistory) {
    std::vector<std::string> listOnScreen, afterFirst;
    std::string refusal;
    driver::Type("Ann");
    driver::Press(VK_RETURN);  // Greet is the default button
    driver::Check([&] { afterFirst = Greetings(); });
    driver::PressAlt('o');     // to the colour field
    driver::Type("red");
    driver::PressAlt('s');     // Shout
    driver::PressAlt('n');
    driver::Type("Bob");
    driver::PressAlt('g');
    driver::PressAlt('n');
    driver::Press(VK_BACK);    // the name was selected: this empties it
    driver::Press(VK_RETURN);
    driver::WaitUntil([] { return driver::WindowCaptioned("Nothing typed") != 0; }, "the refusal");
    driver::Check([&] { refusal = driver::Screen(); });
    driver::Press(VK_RETURN);  // OK
    int colours = 0;
    driver::Check([&] {
        HWND demo = driver::WindowCaptioned("Window Layer Demo");
        listOnScreen = driver::CellsOf(GetDlgItem(demo, DemoList));
        // Ann was greeted before any colour was typed and Bob in red, so the history should hold
        // one entry.
        colours = static_cast<int>(SendDlgItemMessage(demo, DemoColour, CB_GETCOUNT, 0, 0));
    });
    driver::Press(VK_ESCAPE);  // Exit
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"Hello, Ann!"}));
    EXPECT_NE(refusal.find("Please type a name to greet."), std::string::npos) << refusal;
    // Stops the test here if a row is missing, as the next lines index the first two.
    ASSERT_GE(listOnScreen.size(), 2u);
    // Only the greeting's own 11 characters are compared, so whatever fills the rest of the row
    // does not matter.
    EXPECT_EQ(listOnScreen[0].substr(0, 11), "Hello, Ann!");
    // Shout raises the greeting to capitals but leaves the colour as typed.
    EXPECT_EQ(listOnScreen[1].substr(0, 17), "HELLO, BOB! (red)");
    EXPECT_EQ(colours, 1);
    EXPECT_EQ(headless::BeepCount(), 1);
}

TEST_F(DemoTest, ClearAsksFirstAndTheSystemMenuShowsTheAboutBox) {
    SendDlgItemMessage(dialog, DemoList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Hello, Cy!"));
    // Both start at values the test does not expect (1 and 0), so a Check that never ran shows as
    // a failure.
    size_t afterNo = 0, afterYes = 9;
    driver::PressAlt('c');
    // Alt+N is also the key to the dialog's name field, so the question must be up before it can
    // mean No.
    driver::WaitUntil([] { return driver::WindowCaptioned("Clear") != 0; }, "the question");
    driver::PressAlt('n');
    driver::Check([&] { afterNo = Greetings().size(); });
    driver::PressAlt('c');
    driver::WaitUntil([] { return driver::WindowCaptioned("Clear") != 0; }, "the question again");
    driver::PressAlt('y');
    driver::Check([&] { afterYes = Greetings().size(); });
    driver::ChooseSystemMenu(driver::Window("Window Layer Demo"), DemoAboutCommand);
    driver::WaitUntil([] { return driver::WindowCaptioned("About the Demo") != 0; }, "the about box");
    driver::Press(VK_ESCAPE);
    driver::ChooseSystemMenu(driver::Window("Window Layer Demo"), SC_CLOSE);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(afterNo, 1u);
    EXPECT_EQ(afterYes, 0u);
    // Two questions and the about box make three, which puts the about box at index 2.
    ASSERT_EQ(headless::Boxes().size(), 3u);
    EXPECT_EQ(headless::Boxes()[2].caption, "About the Demo");
    EXPECT_TRUE(driver::LastBoxShows(5, 6));
    EXPECT_FALSE(driver::LastBoxShows(3));
}

TEST_F(DemoTest, TheClockFollowsTheTimeOfDay) {
    std::string before, after;
    driver::Check([&] { before = driver::TextOf(GetDlgItem(dialog, DemoClock)); });
    // Two and a half seconds takes the clock past its second tick and stops half a second short of
    // the third.
    driver::Wait(2500);
    driver::Check([&] { after = driver::TextOf(GetDlgItem(dialog, DemoClock)); });
    driver::Click(driver::Control("Window Layer Demo", DemoExit));  // the dialog goes while its button is told
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(before, "12:00:00");
    EXPECT_EQ(after, "12:00:02");
}

}  // namespace
