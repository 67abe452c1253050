// The Open and Save As dialogs, driven through the headless backend as a person would use them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/backends/terminal_input.h"
#include "platform/user/user_internal.h"
#include "pixel_font_backend.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Drives the real dialogs from start to end. A test first queues headless steps (waits, keys,
// answers, callbacks) and then calls GetOpenFileName or GetSaveFileName; the steps are played
// while that call runs its dialog. Code written above the call therefore acts inside it, and what
// a Do callback stores may be read only after the call returns. The queue has to end by closing
// the dialog, with a name that is accepted or with Escape. The fixture supplies a directory with a
// few files and makes it the working directory.
const char OpenFilters[] = "Kestrum Files (*.kst)\0*.kst\0All Files (*.*)\0*.*\0";
const char SaveFilters[] = "Kestrum Files (*.kst)\0*.kst\0ASCII Files (*.asc)\0*.asc\0All Files (*.*)\0*.*\0";

// Types text with the keys a US keyboard uses for it.
void TypeKeys(const std::string& text) {
    // One step for each character, labelled so that a step can be told from the others. A "\r" at
    // the end of the text is the Enter that submits the name.
    for (char c : text) {
        headless::Step step;
        DecodeTerminalKey(static_cast<unsigned char>(c), "", false, step.event);
        step.label = std::string("type '") + c + "'";
        headless::AddStep(std::move(step));
    }
}

HWND FindDialog(const char* title) { return FindWindow(nullptr, title); }

// Joins the items with commas, as in "a.kst,b.kst"; an empty list gives an empty string.
std::string ListText(HWND dialog, int id) {
    std::string all;
    HWND list = GetDlgItem(dialog, id);
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the size of the buffer, so the names a test lists must be shorter
        // than 128 characters.
        char item[128] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        all += (all.empty() ? "" : ",") + std::string(item);
    }
    return all;
}

class FileDialogsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        old_ = fs::current_path();
        fs::create_directories(fs::path(dir_.path()) / "files" / "sub");
        for (const char* name : {"a.kst", "b.kst", "notes.asc"})
            std::ofstream(fs::path(dir_.path()) / "files" / name) << "x";
        fs::current_path(dir_.path());
        std::memset(&ofn_, 0, sizeof ofn_);
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFile = name_;
        ofn_.nMaxFile = sizeof name_;
        ofn_.lpstrInitialDir = ".\\files";
        ofn_.nFilterIndex = 1;
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the process has already left the
        // directory when dir_ goes.
        fs::current_path(old_);
        HeadlessTest::TearDown();
    }
    void Open() {
        ofn_.lpstrFilter = OpenFilters;
        ofn_.lpstrTitle = "View Kestrum File";
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        ofn_.lpstrDefExt = "*";
    }
    void Save() {
        ofn_.lpstrFilter = SaveFilters;
        ofn_.lpstrTitle = "Save Kestrum Results";
        ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
        ofn_.lpstrDefExt = "kst";
    }
    void WaitForDialog(const char* title) {
        // The callback runs later and keeps only the pointer, so title has to outlive the queued
        // step; the tests pass string literals.
        headless::WaitUntil([title] { return FindDialog(title) != 0; }, std::string("dialog ") + title);
    }
    TempDir dir_;
    fs::path old_;
    OPENFILENAME ofn_;
    char name_[128] = {};
};

TEST_F(FileDialogsTest, OpenListsTheFilesAndReturnsTheOneTyped) {
    Open();
    std::string files, dirs, shown;
    WaitForDialog("View Kestrum File");
    headless::Wait(1);  // drawn once the program waits
    // The locals are captured by reference and filled during GetOpenFileName below, while the
    // dialog still exists.
    headless::Do([&] {
        HWND d = FindDialog("View Kestrum File");
        files = ListText(d, FileDialogFileList);
        dirs = ListText(d, FileDialogDirList);
        shown = headless::ScreenText();
    });
    TypeKeys("b.kst\r");
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ("a.kst,b.kst", files);
    // Directories are shown in square brackets, the parent first.
    EXPECT_EQ("[..],[sub]", dirs);
    EXPECT_NE(std::string::npos, shown.find("View Kestrum File"));
    EXPECT_NE(std::string::npos, shown.find("List Files of Type")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Kestrum Files (*.kst)")) << shown;
    EXPECT_STREQ("files/b.kst", name_);
    EXPECT_EQ(0u, CommDlgExtendedError());
    // The dialog window has to be gone by the time the call returns.
    EXPECT_EQ(0, FindDialog("View Kestrum File"));
}

// A directory too long for its label shows its end after "...": as much of it as the label holds
// as the screen measures it, on this screen and on one whose narrow letters fit more of them.
TEST_F(FileDialogsTest, ALongDirectoryShowsAsMuchOfItsEndAsTheLabelHolds) {
    // 91 characters in all. The wide letters come before the narrow ones, so the number of
    // characters that fit depends on how the screen measures them.
    const std::string deep = "files/sub/" + std::string(40, 'w') + "/" + std::string(40, 'i');
    fs::create_directories(fs::path(dir_.path()) / deep);
    for (bool narrowLetters : {false, true}) {
        SCOPED_TRACE(narrowLetters ? "narrow letters" : "this screen");
        if (narrowLetters)
            InstallBackend(std::make_unique<PixelFontBackend>([](const std::string& t) {
                int width = 0;
                // With these widths "..." takes 24 units and the forty i's take 80, while forty
                // w's would take 320.
                for (char c : t) width += c == 'i' ? 2 : 8;
                return width;
            }));
        Open();
        ofn_.lpstrInitialDir = deep.c_str();
        std::string shown;
        int room = 0;
        WaitForDialog("View Kestrum File");
        headless::Do([&] {
            HWND label = GetDlgItem(FindDialog("View Kestrum File"), FileDialogDirLabel);
            char text[256] = {};
            GetWindowText(label, text, sizeof text);
            shown = text;
            RECT r;
            GetClientRect(label, &r);
            // A client rectangle starts at 0, so its right edge is the width of the label.
            room = r.right;
        });
        headless::Key(VK_ESCAPE, 27);
        EXPECT_FALSE(GetOpenFileName(&ofn_));
        ASSERT_EQ(shown.substr(0, 3), "...");
        const std::string tail = shown.substr(3);
        // At least one character must have been cut; otherwise the "- 1" in the last check would
        // go below zero.
        ASSERT_LT(tail.size(), deep.size());
        EXPECT_EQ(deep.substr(deep.size() - tail.size()), tail);
        EXPECT_LE(platform::TextWidth(shown), room);
        // One more character of the path would be too wide, which shows that the tail is the
        // longest that fits.
        EXPECT_GT(platform::TextWidth("..." + deep.substr(deep.size() - tail.size() - 1)), room);
    }
}

TEST_F(FileDialogsTest, CancelReturnsFalseWithNoError) {
    Open();
    WaitForDialog("View Kestrum File");
    headless::Key(VK_ESCAPE, 27);
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(0u, CommDlgExtendedError());
    // A cancelled dialog leaves the caller's buffer as it was.
    EXPECT_STREQ("", name_);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileDialogsTest, AMissingFileIsReportedAndTheDialogStays) {
    Open();
    WaitForDialog("View Kestrum File");
    TypeKeys("nosuch.kst\r");
    // Queued after the Enter that raises the message box, so it answers that box.
    headless::Answer(IDOK);
    // Back in the dialog: the name field is selected again; type a good one.
    headless::Do([] {
        // With the field emptied, the keys that follow make up the whole name, whatever is
        // selected.
        SetDlgItemText(FindDialog("View Kestrum File"), FileDialogNameEdit, "");
    });
    TypeKeys("a.kst\r");
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    // Just one box: the second name was accepted without a message.
    ASSERT_EQ(1u, headless::Boxes().size());
    EXPECT_NE(std::string::npos, headless::Boxes()[0].text.find("no such file"));
    EXPECT_STREQ("files/a.kst", name_);
}

TEST_F(FileDialogsTest, TypingADirectoryOrAWildcardChangesTheLists) {
    Open();
    std::string inSub, label, allFiles;
    WaitForDialog("View Kestrum File");
    TypeKeys("sub\r");
    headless::Do([&] {
        HWND d = FindDialog("View Kestrum File");
        // Files and directories are joined with "|", so "|[..]" means no files and only the parent
        // directory.
        inSub = ListText(d, FileDialogFileList) + "|" + ListText(d, FileDialogDirList);
        char text[64] = {};
        GetDlgItemText(d, FileDialogDirLabel, text, sizeof text);
        label = text;
        SetDlgItemText(d, FileDialogNameEdit, "");
    });
    // Goes up from files/sub and replaces the pattern in one entry; notes.asc then appears, which
    // the *.kst filter had hidden.
    TypeKeys("..\\*.*\r");
    headless::Do([&] { allFiles = ListText(FindDialog("View Kestrum File"), FileDialogFileList); });
    headless::Key(VK_ESCAPE, 27);
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ("|[..]", inSub);
    EXPECT_EQ("files/sub", label);
    EXPECT_EQ("a.kst,b.kst,notes.asc", allFiles);
}

TEST_F(FileDialogsTest, SaveAppendsTheExtensionAndAsksBeforeReplacing) {
    Save();
    WaitForDialog("Save Kestrum Results");
    TypeKeys("a\r");        // a.kst exists: the question, answered No
    headless::Answer(IDNO);
    headless::Do([] { SetDlgItemText(FindDialog("Save Kestrum Results"), FileDialogNameEdit, ""); });
    TypeKeys("fresh\r");    // a new name: no question
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    ASSERT_EQ(1u, headless::Boxes().size());
    EXPECT_NE(std::string::npos, headless::Boxes()[0].text.find("already exists"));
    // The mask keeps only the button set, so an icon or a default button in the flags does not
    // matter.
    EXPECT_EQ(MB_YESNO, headless::Boxes()[0].flags & MB_TYPEMASK);
    EXPECT_STREQ("files/fresh.kst", name_);
    // In "files/fresh.kst" the name starts at 6, the dot is at 11 and the extension at 12.
    EXPECT_EQ(12u, ofn_.nFileExtension);

    // The buffer also passes the initial name into the dialog, so the result of the first save is
    // cleared.
    name_[0] = '\0';
    WaitForDialog("Save Kestrum Results");
    TypeKeys("b\r");
    headless::Answer(IDYES);
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_STREQ("files/b.kst", name_);
}

TEST_F(FileDialogsTest, APathLongerThanTheBufferIsAnErrorNotACutPath) {
    Open();
    // "files/a.kst" needs 12 bytes with its NUL. The call fails although the user chose an
    // existing file, and the buffer stays empty.
    char small[8];
    std::strcpy(small, "");
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    WaitForDialog("View Kestrum File");
    TypeKeys("a.kst\r");
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(FNERR_BUFFERTOOSMALL, CommDlgExtendedError());
    EXPECT_STREQ("", small);

    // No steps are queued for this call: the size has to be refused before a dialog opens, as
    // nothing would close it.
    ofn_.lStructSize = 3;
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(CDERR_STRUCTSIZE, CommDlgExtendedError());
}

// What the program's F1 hook sees: the key-down messages of its dialogs' loops.
std::vector<UINT> hookedKeys;
// Kept outside the test because FilterHook, a plain function, needs the handle to pass the message
// on.
HHOOK hook = 0;
LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // A negative code means the hook must not process the message, only hand it on. For WM_KEYDOWN
    // wParam is the virtual key.
    if (code >= 0 && msg && msg->message == WM_KEYDOWN) hookedKeys.push_back(msg->wParam);
    return CallNextHookEx(hook, code, wParam, lParam);
}

TEST_F(FileDialogsTest, TheMessageFilterHookSeesF1InTheDialog) {
    Open();
    hookedKeys.clear();
    hook = SetWindowsHookEx(WH_MSGFILTER, FilterHook, 0, GetCurrentTask());
    WaitForDialog("View Kestrum File");
    headless::Key(VK_F1);
    headless::Key(VK_ESCAPE, 27);
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    UnhookWindowsHookEx(hook);
    // Escape may be recorded as well, so F1 is searched for and the list is not compared as a
    // whole.
    EXPECT_NE(hookedKeys.end(), std::find(hookedKeys.begin(), hookedKeys.end(), VK_F1));
}

}  // namespace
