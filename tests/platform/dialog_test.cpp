// Dialogs from templates: creation, the keyboard interface, modal loops.
#include "window_test_support.h"

#include "resources/program_resources.h"

#include <algorithm>

BOOL Recorder::CALLBACK_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: events.push_back("init"); return initAnswer;
    case WM_COMMAND:
        events.push_back("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
        if (wParam == IDCANCEL) EndDialog(hwnd, 77);
        return TRUE;
    default: return FALSE;
    }
}

namespace {

const char* kForm = R"(
FORM DIALOG 2, 2, 160, 96
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Form"
BEGIN
    LTEXT "&Name", 10, 4, 4, 30, 8
    EDITTEXT 11, 40, 2, 80, 12, ES_AUTOHSCROLL
    LTEXT "&Town", 12, 4, 20, 30, 8
    EDITTEXT 13, 40, 18, 80, 12
    AUTOCHECKBOX "&Keep", 14, 4, 36, 60, 10, WS_GROUP | WS_TABSTOP
    AUTOCHECKBOX "&Mail", 15, 4, 48, 60, 10
    PUSHBUTTON "&Apply", 16, 4, 70, 40, 14, WS_GROUP
    DEFPUSHBUTTON "OK", 1, 60, 70, 40, 14
    PUSHBUTTON "Cancel", 2, 110, 70, 40, 14
END
)";

class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript(kForm);
        Recorder::events.clear();
        Recorder::initAnswer = TRUE;
    }
};

TEST_F(DialogTest, MainWindowTemplateFitsTheScreenWithEveryTextWhole) {
    ASSERT_TRUE(LoadProgramResources(1));
    HWND main = CreateDialog(1, "KestWin", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(main, 0);
    Settle();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 80);
    EXPECT_LE(r.bottom, 24);
    std::string screen = driver::Screen();
    for (const char* text : {"Kestrum for Windows", "Find", "From", "Include", "Exclude", "Suppress Permutations",
                             "Use All FROM Letters", "View", "New Word", "Clear All", "Exit", "Help", "Search"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    // Every control lies inside the client area.
    RECT client;
    GetClientRect(main, &client);
    for (int id : {101, 105, 102, 106, 103, 107, 104, 108, 112, 111, 113, 115, 114, 109, 110, 2, 998, 1}) {
        HWND c = GetDlgItem(main, id);
        ASSERT_NE(c, 0) << id;
        RECT cr;
        GetWindowRect(c, &cr);
        POINT tl{cr.left, cr.top}, br{cr.right, cr.bottom};
        ScreenToClient(main, &tl);
        ScreenToClient(main, &br);
        EXPECT_GE(tl.x, 0) << id;
        EXPECT_LE(br.x, client.right) << id;
        EXPECT_LE(br.y, client.bottom) << id;
    }
    DestroyWindow(main);
}

TEST_F(DialogTest, UnknownTemplateAndNamesWithoutRegardToCase) {
    EXPECT_EQ(CreateDialog(1, "NOSUCH", 0, Recorder::CALLBACK_Proc), 0);
    EXPECT_EQ(DialogBox(1, "NOSUCH", 0, Recorder::CALLBACK_Proc), -1);
    HWND d = CreateDialog(1, "form", 0, Recorder::CALLBACK_Proc);
    ASSERT_NE(d, 0);
    EXPECT_EQ(driver::TextOf(d), "Form");
    DestroyWindow(d);
}

}  // namespace
