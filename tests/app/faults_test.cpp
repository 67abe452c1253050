// The settings file under failing file operations: at the first start and at a later one, each
// kind of fault at each step either leaves the settings as they should be with no message, or
// is reported with the settings message; the settings file is never left half-written, and no
// hidden file of the update is left behind.
#include <string>
#include <vector>

#include "app/startup.h"
#include "form/settings.h"
#include "../support/faults.h"
#include "program_fixture.h"
#include "resources/string_ids.h"

namespace {

using fault_test::AllFaultKinds;
using fault_test::FaultKind;
using fault_test::MayLeaveTheNewFile;

class SettingsFaultTest : public ProgramTest {
protected:
    void TearDown() override {
        DosClearFaults();
        ProgramTest::TearDown();
    }
    std::string Text(UINT id) {
        char text[256];
        LoadString(appInstance, id, text, sizeof text);
        return text;
    }
};

const std::string Written = "[FILES]\r\nPATH=.\\files\r\n";

TEST_F(SettingsFaultTest, TheFirstStartWritesTheWholeFileOrSaysItCouldNot) {
    for (const FaultKind& kind : AllFaultKinds) {
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            if (Exists("kestrum.ini")) {
                ASSERT_EQ(DosRemove("kestrum.ini"), 0);
            }
            headless::Clear();
            headless::Answer(IDOK);
            ResetSettings();
            DosInjectFault(kind.op, nth, kind.diskFull);
            LoadSettings();
            DosClearFaults();
            EXPECT_STREQ(GetFilesDirectory(), ".\\files");
            if (headless::Boxes().empty()) {
                EXPECT_EQ(Entries(), std::vector<std::string>{"kestrum.ini"});
                EXPECT_EQ(ReadFile("kestrum.ini"), Written);
            } else {
                ASSERT_EQ(headless::Boxes().size(), 1u);
                EXPECT_EQ(headless::Boxes()[0].text, Text(IDS_CANNOT_CREATE_SETTINGS));
                if (MayLeaveTheNewFile(kind) && Exists("kestrum.ini")) {
                    EXPECT_EQ(ReadFile("kestrum.ini"), Written);
                } else {
                    EXPECT_EQ(Entries(), std::vector<std::string>{});
                }
            }
        }
    }
}

TEST_F(SettingsFaultTest, ALaterStartKeepsTheFileAndMakesTheFolderOrSaysItCouldNot) {
    const std::string user = "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=.\\mine\r\n";
    for (const FaultKind& kind : AllFaultKinds) {
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            WriteFile("kestrum.ini", user);
            if (IsDirectory("mine")) {
                ASSERT_EQ(rmdir((workDir + "/mine").c_str()), 0);
            }
            headless::Clear();
            headless::Answer(IDOK);
            ResetSettings();
            DosInjectFault(kind.op, nth, kind.diskFull);
            LoadSettings();
            DosClearFaults();
            // A start only reads the settings file.
            EXPECT_EQ(ReadFile("kestrum.ini"), user);
            const bool unread = kind.op == DosOp::Open || kind.op == DosOp::Read;
            if (headless::Boxes().empty() && unread && std::string(GetFilesDirectory()) != ".\\mine") {
                // A settings file that cannot be read serves as one without the key: the
                // default directory, with the file left as it was for the next start.
                EXPECT_STREQ(GetFilesDirectory(), ".\\files");
            } else if (headless::Boxes().empty()) {
                EXPECT_STREQ(GetFilesDirectory(), ".\\mine");
                EXPECT_TRUE(IsDirectory("mine"));
            } else {
                // The folder could not be made (or the file read, and the default is tried).
                ASSERT_EQ(headless::Boxes().size(), 1u);
                EXPECT_EQ(headless::Boxes()[0].text, Text(IDS_CANNOT_CREATE_DIRECTORY));
                EXPECT_STREQ(GetFilesDirectory(), ".\\files");
            }
        }
    }
}

TEST_F(SettingsFaultTest, ASaveThatFailsLeavesTheOldFileWhole) {
    const std::string user = "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=.\\files\r\n";
    MakeDirectory("elsewhere");
    for (const FaultKind& kind : AllFaultKinds) {
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
            WriteFile("kestrum.ini", user);
            headless::Clear();
            headless::Answer(IDOK);
            ResetSettings();
            ASSERT_TRUE(SetFilesDirectory("elsewhere"));
            DosInjectFault(kind.op, nth, kind.diskFull);
            const bool saved = SaveSettings();
            DosClearFaults();
            EXPECT_EQ(saved, headless::Boxes().empty());
            EXPECT_EQ(Entries(), (std::vector<std::string>{"elsewhere", "kestrum.ini"}));
            if (saved) {
                EXPECT_EQ(ReadFile("kestrum.ini"),
                          "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=elsewhere\r\n");
            } else if (!(MayLeaveTheNewFile(kind) &&
                         ReadFile("kestrum.ini") == "[OTHER]\r\nKEY=kept\r\n[FILES]\r\nPATH=elsewhere\r\n")) {
                EXPECT_EQ(ReadFile("kestrum.ini"), user);
            }
        }
    }
}

}  // namespace
