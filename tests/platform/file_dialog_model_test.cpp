// The decisions of the Open and Save As dialogs on a real directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/user/file_dialog_model.h"

namespace fs = std::filesystem;

namespace {

// Tests the decisions of FileDialogModel without any window. Each test sets up an OPENFILENAME as
// a calling program would, then compares lists, outcomes, messages and paths with a directory tree
// made for the test. That tree is also the working directory, because the initial folder and the
// returned paths are relative to it. Open() or Save() has to run before a model is built, since
// SetUp leaves filter, flags and default extension at zero. The last test needs no model: it calls
// Deliver, which fills the caller's buffers.
const char OpenFilters[] = "Kestrum Files (*.kst)\0*.kst\0All Files (*.*)\0*.*\0";
// Each pair is a description and a pattern, both ended by a NUL; the literal's own terminator then
// adds the empty string that closes the list.
const char SaveFilters[] = "Kestrum Files (*.kst)\0*.kst\0ASCII Files (*.asc)\0*.asc\0All Files (*.*)\0*.*\0";

class FileDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // The process id keeps test programs that run at the same time out of each other's tree.
        root_ = fs::temp_directory_path() / ("kestrum-fdm-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "files" / "sub");
        fs::create_directories(root_ / "files" / ".hidden");
        // B.KST checks matching and order across case, readme has no extension at all, and
        // .dot.kst fits the filter but must stay out of the lists.
        for (const char* name : {"a.kst", "B.KST", "c.asc", "readme", ".dot.kst", "ro.kst"})
            std::ofstream(root_ / "files" / name) << "x";
        // Without the owner-write bit the file counts as read-only, which the Save case "ro"
        // relies on.
        fs::permissions(root_ / "files" / "ro.kst", fs::perms::owner_write, fs::perm_options::remove);
        fs::current_path(root_);
        std::memset(&ofn_, 0, sizeof ofn_);
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFile = buffer_;
        ofn_.nMaxFile = sizeof buffer_;
        ofn_.lpstrInitialDir = ".\\files";
        ofn_.nFilterIndex = 1;
    }
    void TearDown() override {
        // Leave the tree before it is deleted, so that the process is not left in a directory that
        // is gone.
        fs::current_path(old_);
        fs::permissions(root_ / "files" / "ro.kst", fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(root_);
    }
    void Open() {
        ofn_.lpstrFilter = OpenFilters;
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        ofn_.lpstrDefExt = "*";
    }
    void Save() {
        ofn_.lpstrFilter = SaveFilters;
        ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
        ofn_.lpstrDefExt = "kst";
    }
    fs::path old_, root_;
    OPENFILENAME ofn_;
    char buffer_[128] = {};
};

TEST_F(FileDialogModelTest, ListsWhatTheChosenFilterLetsThrough) {
    Open();
    FileDialogModel model(ofn_, false);
    ASSERT_EQ(2u, model.filters().size());
    EXPECT_EQ("All Files (*.*)", model.filters()[1].description);
    // nFilterIndex counts from 1 and the model from 0: 1 gives 0 here, and 2 gives 1 further down.
    EXPECT_EQ(0, model.filterIndex());
    EXPECT_EQ((root_ / "files").string(), model.directory());
    // The order ignores case; by byte value B.KST would come before a.kst.
    EXPECT_EQ((std::vector<std::string>{"a.kst", "B.KST", "ro.kst"}), model.files());
    EXPECT_EQ((std::vector<std::string>{"..", "sub"}), model.directories());

    // The second filter is "*.*", which in the DOS manner also takes readme, a name without a dot.
    model.selectFilter(1);
    EXPECT_EQ((std::vector<std::string>{"a.kst", "B.KST", "c.asc", "readme", "ro.kst"}), model.files());

    ASSERT_TRUE(model.changeDirectory(".."));
    EXPECT_EQ(root_.string(), model.directory());
    EXPECT_FALSE(model.changeDirectory("nosuch"));

    ofn_.nFilterIndex = 2;
    ofn_.lpstrInitialDir = "missing";  // a directory that is not there: the working directory
    FileDialogModel second(ofn_, false);
    EXPECT_EQ(1, second.filterIndex());
    EXPECT_EQ(root_.string(), second.directory());
}

TEST_F(FileDialogModelTest, OpenAcceptsOnlyExistingFiles) {
    Open();
    using O = FileDialogModel::Outcome;
    struct Case {
        const char* typed;
        O outcome;
        const char* path;     // as the caller gets it
        const char* message;  // part of the message, "" for none
    } cases[] = {
        {"a.kst", O::Chosen, "files/a.kst", ""},
        {"A.KST", O::Chosen, "files/a.kst", ""},
        {"readme", O::Chosen, "files/readme", ""},  // "*" is no default extension
        {"..\\files\\b.kst", O::Chosen, "files/B.KST", ""},
        {"missing.kst", O::Stay, "", "no such file"},
        {"nodir/x.kst", O::Stay, "", "folder does not exist"},
        {"   ", O::Stay, "", ""},
        {"a\tb", O::Stay, "", "not a valid file name"},
    };
    for (const Case& c : cases) {
        // A new model for each case, so that a folder or pattern changed by one typed name cannot
        // affect the next.
        FileDialogModel model(ofn_, false);
        FileDialogModel::Decision d = model.submit(c.typed);
        EXPECT_EQ(c.outcome, d.outcome) << c.typed;
        if (c.outcome == O::Chosen) {
            // The path comes back relative to the working directory and spelled as on the disk:
            // "A.KST" gives "files/a.kst".
            EXPECT_EQ(c.path, FileDialogModel::CallerPath(d.path)) << c.typed;
        }
        if (*c.message) {
            EXPECT_NE(std::string::npos, d.message.find(c.message)) << c.typed << ": " << d.message;
        } else {
            EXPECT_EQ("", d.message) << c.typed;
        }
    }
}

TEST_F(FileDialogModelTest, WildcardsAndDirectoriesStayInTheDialog) {
    Open();
    FileDialogModel model(ofn_, false);
    auto d = model.submit("*.asc");
    EXPECT_EQ(FileDialogModel::Outcome::Stay, d.outcome);
    EXPECT_EQ("*.asc", model.patternText());
    // The typed pattern takes the place of the chosen filter, so the .kst files are gone from the
    // list.
    EXPECT_EQ(std::vector<std::string>{"c.asc"}, model.files());

    d = model.submit("sub");
    EXPECT_EQ(FileDialogModel::Outcome::Stay, d.outcome);
    EXPECT_EQ((root_ / "files" / "sub").string(), model.directory());

    // Folder and pattern in one entry: ".." leads from sub back to files, and the two patterns
    // fill a single sorted list.
    d = model.submit("../*.kst;*.asc");
    EXPECT_EQ((root_ / "files").string(), model.directory());
    EXPECT_EQ((std::vector<std::string>{"a.kst", "B.KST", "c.asc", "ro.kst"}), model.files());
}

TEST_F(FileDialogModelTest, SaveAddsTheExtensionAndAsksBeforeReplacing) {
    Save();
    using O = FileDialogModel::Outcome;
    // The default extension is added before the check for an existing file, so "a" becomes a.kst
    // and raises the question. "out.txt" keeps its own extension, and the final dot of "plain."
    // asks for none and is dropped.
    struct Case {
        const char* typed;
        O outcome;
        const char* path;
        const char* message;
    } cases[] = {
        {"new", O::Chosen, "files/new.kst", ""},
        {"out.txt", O::Chosen, "files/out.txt", ""},
        {"plain.", O::Chosen, "files/plain", ""},
        {"..\\up", O::Chosen, "up.kst", ""},
        {"a", O::AskOverwrite, "files/a.kst", "already exists"},
        {"b.kst", O::AskOverwrite, "files/B.KST", "already exists"},
        {"ro", O::Stay, "", "read-only"},
        {"nodir/x", O::Stay, "", "folder does not exist"},
    };
    for (const Case& c : cases) {
        FileDialogModel model(ofn_, true);
        FileDialogModel::Decision d = model.submit(c.typed);
        EXPECT_EQ(c.outcome, d.outcome) << c.typed;
        // AskOverwrite carries the path as well, so the caller can go on with it after a Yes.
        if (c.outcome != O::Stay) {
            EXPECT_EQ(c.path, FileDialogModel::CallerPath(d.path)) << c.typed;
        }
        if (*c.message) {
            EXPECT_NE(std::string::npos, d.message.find(c.message)) << c.typed << ": " << d.message;
        }
    }
    // Without the flag an existing file is taken as it is.
    ofn_.Flags &= ~OFN_OVERWRITEPROMPT;
    FileDialogModel model(ofn_, true);
    EXPECT_EQ(FileDialogModel::Outcome::Chosen, model.submit("a").outcome);
}

TEST_F(FileDialogModelTest, APathThatDoesNotFitIsRefusedWhole) {
    char small[12];
    // A known filler shows whether a refused call touched the buffer.
    std::memset(small, 'Z', sizeof small);
    OPENFILENAME ofn = ofn_;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    // "files/abcd.kst" is 14 characters and needs 15 bytes with its NUL, more than the 12 given.
    EXPECT_EQ(FNERR_BUFFERTOOSMALL, FileDialogModel::Deliver((root_ / "files" / "abcd.kst").string(), ofn));
    EXPECT_EQ('Z', small[0]);  // nothing written

    // "files/a.kst" is 11 characters: it fits a 12-byte buffer exactly.
    char title[6];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_EQ(0u, FileDialogModel::Deliver((root_ / "files" / "a.kst").string(), ofn));
    EXPECT_STREQ("files/a.kst", small);
    EXPECT_STREQ("a.kst", title);
    // Both offsets count from 0: "files/" takes 0 to 5, so the name starts at 6; the dot is at 7
    // and the extension starts at 8.
    EXPECT_EQ(6u, ofn.nFileOffset);
    EXPECT_EQ(8u, ofn.nFileExtension);

    // Outside the working directory the path is absolute.
    OPENFILENAME wide = ofn_;
    ASSERT_EQ(0u, FileDialogModel::Deliver("/tmp/elsewhere/x", wide));
    EXPECT_STREQ("/tmp/elsewhere/x", buffer_);
    // The name x has no extension, which is reported as 0.
    EXPECT_EQ(0u, wide.nFileExtension);
}

}  // namespace
