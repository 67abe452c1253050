// Results that cannot outgrow the disk or the header: the free-space floor a block of records
// must leave, the 32-bit count a search stops at, and Save refusing a copy its disk cannot hold.
// A simulated file system stands in for a small disk, so no mount is needed.
#include <string>
#include <vector>

#include "form/settings.h"
#include "results/keep_free.h"
#include "engine/dictionary_compiler.h"
#include "engine/search_driver.h"
#include "engine/words.h"
#include "results/save_view.h"
#include "../support/faults.h"
#include "results_fixture.h"

using namespace results_test;

namespace {

constexpr unsigned long long KB = 1024, MB = 1024 * KB, GB = 1024 * MB;
constexpr unsigned long long Block = 64 * KB;

class DiskSpaceTest : public ResultsTest {
protected:
    void TearDown() override {
        SetResultsFreeSpaceFloor(-1);
        SetResultsCountLimit(0);
        ResultsTest::TearDown();
    }
    // A search for "!" over 15 FROM letters: records of 34 bytes, 1927 to a block.
    static void AppendRecords(int count) {
        for (int i = 0; i < count; ++i) {
            std::string text(1 + i % 30, static_cast<char>('a' + i % 26));
            if (AppendResultRecord(text.c_str()) != 1) return;
            ++matchCount;
        }
    }
};

TEST(FreeSpaceFloor, IsTheSmallerOfAPartOfTheDiskAndACapOrTheSettingButNeverBelowTheWrite) {
    struct Case {
        unsigned long long total;
        long long setting;  // -1: the default
        unsigned long long write;
        unsigned long long floor;
    };
    const Case cases[] = {
        {30 * MB, -1, Block, 30 * MB / 20},       // a small disk: 5% of it
        {100 * GB, -1, Block, 2 * GB},            // a large one: the 2 GB cap
        {1 * MB, -1, Block, Block},               // 5% is less than the block itself
        {100 * GB, 100 * MB, Block, 100 * MB},    // KEEPFREE=100
        {100 * GB, 0, Block, Block},              // KEEPFREE=0 still keeps room for the block
        {100 * GB, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetResultsFreeSpaceFloor(c.setting);
        EXPECT_EQ(FreeSpaceFloor(c.total, c.write), c.floor) << c.total << " " << c.setting;
    }
    SetResultsFreeSpaceFloor(-1);
}

TEST(FreeSpaceFloor, KeepFreeTakesMegabytesOrGigabytesAndNothingElse) {
    const std::pair<const char*, long long> cases[] = {
        {"100", 100ll << 20}, {"100M", 100ll << 20}, {"100mb", 100ll << 20}, {" 3G ", 3ll << 30},
        {"3GB", 3ll << 30},   {"0", 0},              {"", -1},               {"-5", -1},
        {"5%", -1},           {"1.5G", -1},          {"G", -1},              {"12 MB", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseKeepFree(text), bytes) << "[" << text << "]";
}

// On a disk of 30 MB the floor is 1.5 MB: with room for two and a half blocks above it, the
// third block is refused before it is written, and the search keeps the first two.
TEST_F(DiskSpaceTest, TheFloorStopsTheRecordsBeforeTheBlockThatWouldCrossIt) {
    SetRequest("!", "anagramsolution", true);
    ASSERT_EQ(CreateResultsFile(), 1);
    ASSERT_EQ(resultsLineWidth, 34);
    const int perBlock = static_cast<int>(Block / 34);
    DosSimulateFileSystem(30 * MB, 30 * MB / 20 + 5 * Block / 2);
    AppendRecords(5 * perBlock);
    EXPECT_EQ(ResultsStopReason(), ResultsStopDiskFloor);
    EXPECT_EQ(matchCount, 2 * perBlock);
    EXPECT_EQ(FinishResultsFile(0), 1);
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, 2 * perBlock);
    EXPECT_EQ(info.recordCount, 2 * perBlock);
    EXPECT_EQ(info.partialBytes, 0);
    EXPECT_TRUE(headless::Boxes().empty());
    headless::Answer(IDOK);
    ResultsStopMessage(0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text,
              "The search has been stopped because its results would leave less than 1.5 MB free on the disk "
              "(KEEPFREE in Kestrum.ini sets this). The " + std::to_string(2 * perBlock) +
                  " matches found so far are kept.");

    // The same disk with KEEPFREE=0: every block fits.
    DosClearFaults();
    headless::Clear();
    SetResultsFreeSpaceFloor(0);
    ASSERT_EQ(CreateResultsFile(), 1);
    DosSimulateFileSystem(30 * MB, 30 * MB / 20 + 5 * Block / 2);
    AppendRecords(2 * perBlock + 100);
    EXPECT_EQ(ResultsStopReason(), ResultsStopNone);
    EXPECT_EQ(FinishResultsFile(0), 1);
    EXPECT_EQ(matchCount, 2 * perBlock + 100);
}

// The header counts matches in a signed 32-bit field: the search ends at the record that fills
// it, and every counter stays true. The limit is lowered for the test, the path is the same.
TEST_F(DiskSpaceTest, ASearchEndsAtTheCountTheHeaderCanHold) {
    std::vector<std::string> words = fault_test::TwoLetterWords();
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile("words.vcb", words), CompileOk);
    ASSERT_EQ(BuildCatalogue(), 1);
    SetRequest("*", "", false);
    SetResultsCountLimit(250);
    ASSERT_EQ(CreateResultsFile(), 1);
    EXPECT_EQ(SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0), 3);
    EXPECT_EQ(matchCount, 250);
    EXPECT_EQ(wordsChecked, 250);  // no word read after the last one kept
    EXPECT_EQ(ResultsStopReason(), ResultsStopCountLimit);
    CloseResultsFile();
    EXPECT_EQ(FinishResultsFile(0), 1);
    ResultsFileInfo info{};
    ASSERT_EQ(ReadResultsHeader("2A3.tmp", &info), ResultsReadOk);
    EXPECT_EQ(info.header.matchCount, 250);
    EXPECT_EQ(info.recordCount, 250);
    EXPECT_EQ(info.header.wordsChecked, 250);
    EXPECT_EQ(ReadAll(dir_ / "2A3.tmp").substr(127 + 249 * 17, 17), "jp               ");
    headless::Answer(IDOK);
    ResultsStopMessage(0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text,
              "The search has been stopped at 250 matches, the most a Kestrum results file can count. The "
              "matches found so far are kept.");
}

// Save looks at the destination's disk before it begins: a copy that would leave less than the
// floor is refused with the sizes, and the destination is left as it was.
TEST_F(DiskSpaceTest, SaveRefusesACopyTheDiskCannotHoldBeforeItBegins) {
    SetRequest("c?t", "", false);
    ASSERT_EQ(WriteResults({"cat ", "cot "}), 1);
    CloseResultsFile();
    WriteAll(dir_ / "old.kst", "the previous results");
    DosSimulateFileSystem(30 * MB, 30 * MB / 20 + 100);
    headless::Answer(IDOK);
    EXPECT_EQ(CopyResultsFile(0, "old.kst"), -1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text,
              "There is not enough free space for this copy: it needs 1 KB and must leave 1.5 MB free on the disk "
              "(KEEPFREE in Kestrum.ini sets this). Nothing has been saved.");
    EXPECT_EQ(headless::Boxes()[0].caption, "Save Error");
    EXPECT_EQ(ReadAll(dir_ / "old.kst"), "the previous results");
    EXPECT_EQ(fault_test::Entries(dir_), (std::vector<std::string>{"2A3.tmp", "old.kst"}));

    // With room for it, the copy is made.
    headless::Clear();
    DosSimulateFileSystem(30 * MB, 30 * MB / 20 + 10 * KB);
    EXPECT_EQ(CopyResultsFile(0, "old.kst"), 0);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(ReadAll(dir_ / "old.kst"), ReadAll(dir_ / "2A3.tmp"));
}

}  // namespace
