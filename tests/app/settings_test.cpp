// The settings file and the files directory: first start, later starts, and every way the
// PATH setting can be refused.
#include <string>

#include "app/startup.h"
#include "form/settings.h"
#include "program_fixture.h"
#include "resources/string_ids.h"

namespace {

class SettingsTest : public ProgramTest {
protected:
    // The ASSERT leaves only this helper, so a calling test carries on after a wrong box count.
    // The texts are loaded from the string table by id, and the caption is also compared with a
    // literal, so a wrong caption in the table itself fails too.
    void ExpectOneBox(UINT textId) {
        ASSERT_EQ(headless::Boxes().size(), 1u);
        const headless::BoxRecord& box = headless::Boxes()[0];
        char text[256], caption[64];
        LoadString(appInstance, textId, text, sizeof text);
        LoadString(appInstance, IDS_SETTINGS_PROBLEM_CAPTION, caption, sizeof caption);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.caption, "Problem Processing Kestrum.ini");
        EXPECT_EQ(box.flags, 0x10);
        EXPECT_EQ(box.owner, 0);
    }
};

// The first load writes the settings file but makes no folder; the folder appears only when a
// later load reads the PATH from that file.
TEST_F(SettingsTest, FirstStartWritesTheDefaultAndTheSecondCreatesTheFolder) {
    LoadSettings();
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(ReadFile("kestrum.ini"), "[FILES]\r\nPATH=.\\files\r\n");
    EXPECT_FALSE(Exists("files"));
    EXPECT_STREQ(GetFilesDirectory(), ".\\files");

    // Stands for a new start of the program: the settings in memory are reset while the file stays
    // on disk.
    ResetSettings();
    LoadSettings();
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(IsDirectory("files"));
    EXPECT_STREQ(GetFilesDirectory(), ".\\files");
    EXPECT_EQ(ReadFile("kestrum.ini"), "[FILES]\r\nPATH=.\\files\r\n");
}

TEST_F(SettingsTest, GetFilesDirectoryGivesTheDefaultBeforeAnySettingIsRead) {
    EXPECT_STREQ(GetFilesDirectory(), ".\\files");
    EXPECT_FALSE(Exists("kestrum.ini"));
}

// PATH values and what becomes of them. The settings file is never rewritten.
struct PathCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string ini;            // contents of kestrum.ini
    const char* adopted;        // the files directory afterwards
    UINT message;               // 0: no message
    const char* madeDirectory;  // a folder that must exist afterwards (or nullptr)
};

// Found by GoogleTest through the argument's type, so a failure prints the case's name and not its
// raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class SettingsPathTest : public SettingsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SettingsPathTest, AdoptsOrRefusesThePath) {
    const PathCase& c = GetParam();
    WriteFile("kestrum.ini", c.ini);
    // Every case starts with a file called taken and a folder called kept, which some of the PATH
    // values below refer to.
    WriteFile("taken", "a file, not a folder");
    MakeDirectory("kept");
    LoadSettings();
    if (c.message == 0) {
        EXPECT_TRUE(headless::Boxes().empty());
    } else {
        ExpectOneBox(c.message);
    }
    // A refused PATH leaves the default in force, while an adopted one is kept exactly as written,
    // such as .\KEPT for the folder kept.
    EXPECT_STREQ(GetFilesDirectory(), c.adopted);
    if (c.madeDirectory != nullptr) {
        EXPECT_TRUE(IsDirectory(c.madeDirectory));
    }
    EXPECT_EQ(ReadFile("kestrum.ini"), c.ini);
}

const std::string LongPath = std::string(130, 'd');

// A missing section or key silently gives the default and creates its folder, but an empty PATH is
// reported as a folder that cannot be created. Only the last level of a path is made: saved
// succeeds, while no\such\place fails because its parents do not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPathTest,
    ::testing::Values(
        PathCase{"MissingFolderIsCreated", "[FILES]\r\nPATH=saved\r\n", "saved", 0, "saved"},
        PathCase{"ExistingFolder", "[FILES]\r\nPATH=kept\r\n", "kept", 0, "kept"},
        PathCase{"FolderFoundWhateverItsCase", "[FILES]\r\nPATH=.\\KEPT\r\n", ".\\KEPT", 0, "kept"},
        PathCase{"LineFeedOnlyFile", "[files]\npath = saved\n", "saved", 0, "saved"},
        PathCase{"NamesAFile", "[FILES]\r\nPATH=taken\r\n", ".\\files", IDS_PATH_IS_A_FILE, nullptr},
        PathCase{"SectionWithoutTheKey", "[FILES]\r\nOTHER=x\r\n", ".\\files", 0, "files"},
        PathCase{"NoSection", "; nothing here\r\n", ".\\files", 0, "files"},
        PathCase{"EmptyValue", "[FILES]\r\nPATH=\r\n", ".\\files", IDS_CANNOT_CREATE_DIRECTORY, nullptr},
        PathCase{"CannotBeCreated", "[FILES]\r\nPATH=no\\such\\place\r\n", ".\\files",
                 IDS_CANNOT_CREATE_DIRECTORY, nullptr},
        PathCase{"TooLongToKeepWhole", "[FILES]\r\nPATH=" + LongPath + "\r\n", ".\\files",
                 IDS_CANNOT_CREATE_DIRECTORY, nullptr}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

TEST_F(SettingsTest, ATooLongPathCreatesNoFolderUnderAShortenedName) {
    WriteFile("kestrum.ini", "[FILES]\r\nPATH=" + LongPath + "\r\n");
    LoadSettings();
    // The settings file as the sole entry rules out a folder named by a cut-off run of d's, and
    // also shows that falling back to the default does not create files here.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"kestrum.ini"}));
}

TEST_F(SettingsTest, SettingsFileThatCannotBeWrittenIsReportedAndTheDefaultServes) {
    // Set after SetUp, which clears faults, and removed by TearDown, so the failing write does not
    // reach the next test.
    DosInjectFault(DosOp::Write, 1, true);
    LoadSettings();
    ExpectOneBox(IDS_CANNOT_CREATE_SETTINGS);
    EXPECT_STREQ(GetFilesDirectory(), ".\\files");
    // Nothing half-written is left behind, and the next start tries again.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

}  // namespace
