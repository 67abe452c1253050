// The program's host of a search: the messages that stop the work are the program's message
// boxes with its own texts, owned by the progress window where the engine asks for that.
#include <gtest/gtest.h>

#include "engine/search_host.h"
#include "platform/backends/headless.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/program_search_host.h"

namespace {

const char* const CannotOpenText = "Kestrum was Unable to Open its Dictionary. This search will be Abandoned.";
const char* const NoMoreFilesText =
    "There are no more files available from Windows. Make more files available by increasing the "
    "'Files = nn' line in your config.sys file.";
const char* const CannotOpenCaption = "Unable to Open Dictionary";

// Each test starts with an empty box record and a live progress window. The test queues an answer,
// calls the host, then reads back from headless::Boxes() what was shown.
class ProgramSearchHostTest : public testing::Test {
protected:
    void SetUp() override {
        // The static makes the platform start once per process. Later tests reuse its result,
        // while the assert still runs in each SetUp.
        static const bool started = PlatformInit(Backend::Headless);
        ASSERT_TRUE(started);
        ASSERT_TRUE(LoadProgramResources(0));
        InstallProgramSearchHost();
        headless::Clear();
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HostTestProgress";
        RegisterClass(&wc);
        // The handle goes into the shared progressWindow, and it must be nonzero. With 0, a box
        // owned by the progress window could not be told from one with no owner.
        progressWindow = CreateWindow("HostTestProgress", "Searching", WS_OVERLAPPEDWINDOW, 0, 0, 40, 10, 0, 0, 0,
                                      nullptr);
        ASSERT_NE(progressWindow, 0);
    }
    void TearDown() override {
        DestroyWindow(progressWindow);
        // Cleared so that the destroyed handle is not left in a variable that outlives the
        // fixture.
        progressWindow = 0;
        headless::Clear();
    }
};

TEST_F(ProgramSearchHostTest, ADictionaryThatCannotBeOpenedIsTheProgramsMessage) {
    for (const bool noMoreFiles : {false, true}) {
        SCOPED_TRACE(noMoreFiles);
        headless::Clear();
        // Two answers cover the longer case: with noMoreFiles set, the dictionary message is
        // followed by a second box with the file-limit text.
        for (int i = 0; i < 2; ++i) headless::Answer(IDOK);
        CurrentSearchHost().cannotOpenDictionary(noMoreFiles);
        ASSERT_EQ(headless::Boxes().size(), noMoreFiles ? 2u : 1u);
        for (const headless::BoxRecord& box : headless::Boxes()) {
            EXPECT_EQ(box.owner, progressWindow);
            EXPECT_EQ(box.caption, CannotOpenCaption);
            // MB_OK is 0, so this is the same value as the MB_ICONSTOP | MB_OK expected of
            // showStop.
            EXPECT_EQ(box.flags, MB_ICONSTOP);
        }
        EXPECT_EQ(headless::Boxes()[0].text, CannotOpenText);
        if (noMoreFiles) {
            EXPECT_EQ(headless::Boxes()[1].text, NoMoreFilesText);
        }
    }
}

TEST_F(ProgramSearchHostTest, AStopIsOwnedByTheProgressWindowOnlyWhenAskedFor) {
    const struct {
        StopOwner owner;
        bool byProgress;
    } cases[] = {{StopOwner::None, false}, {StopOwner::Progress, true}};
    for (const auto& c : cases) {
        headless::Clear();
        headless::Answer(IDOK);
        CurrentSearchHost().showStop(c.owner, "the text", "the caption");
        ASSERT_EQ(headless::Boxes().size(), 1u);
        const headless::BoxRecord& box = headless::Boxes()[0];
        // StopOwner::None must give a box with a zero owner even though a progress window exists
        // at that moment.
        EXPECT_EQ(box.owner, c.byProgress ? progressWindow : HWND{0});
        EXPECT_EQ(box.text, "the text");
        EXPECT_EQ(box.caption, "the caption");
        EXPECT_EQ(box.flags, MB_ICONSTOP | MB_OK);
    }
}

}  // namespace
