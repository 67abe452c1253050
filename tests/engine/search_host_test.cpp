// The engine through a host of the test's own: no results file, no window, no message queue.
// What a search finds reaches the host's sink, the user dictionary is the one the host names,
// the yield and the stop messages go to the host, and a sink or yield that says stop ends the
// search at once.
#include <string>
#include <vector>

#include "engine/search_host.h"
#include "search_fixture.h"

namespace {

// What the test's host was given and answers with (one search at a time).
struct Recording {
    int16_t width = 40;
    size_t takeAtMost = 0;
    int yields = 0;
    int stopAtYield = 0;
    std::vector<std::string> records;
    std::vector<std::string> stops;
};
Recording host;

const SearchHost recordingHost = {
    [] { return "mine.usr"; },
    [] { return int16_t{64}; },
    [] { return host.width; },
    [](const char* text, size_t length) {
        host.records.emplace_back(text, length);
        return host.takeAtMost != 0 && host.records.size() >= host.takeAtMost ? RecordTakenLast : RecordTaken;
    },
    nullptr,
    [] {
        // As the program's Stop does: the flag is set, and the yield answers it.
        if (++host.yields == host.stopAtYield) abortFlag = 1;
        return abortFlag == 1 ? 1 : 0;
    },
    [] { return false; },
    [] { return ProgramInstance{7}; },
    [](bool noMoreFiles) { host.stops.push_back(noMoreFiles ? "files" : "open"); },
    [](StopOwner, const char* text, const char*) { host.stops.emplace_back(text); },
};

class SearchHostTest : public SearchDirectory {
protected:
    void SetUp() override {
        SearchDirectory::SetUp();
        host = Recording{};
        SetSearchHost(&recordingHost);
    }
    void TearDown() override {
        SearchDirectory::TearDown();
    }
    int16_t Search() {
        BuildCatalogue();
        return SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    }
};

TEST_F(SearchHostTest, RecordsGoToTheSinkAndTheUserDictionaryIsTheHosts) {
    Dictionary("a.vcb", {"ant", "tan", "nat", "at"});
    std::FILE* user = std::fopen("mine.usr", "wb");
    ASSERT_NE(nullptr, user);
    std::fputs("tna\r\n", user);
    std::fclose(user);
    UserDictionary({"nta"});  // kestrum.usr, which this host does not name
    Request("???", "ant");
    matchCount = 0;
    EXPECT_NE(3, Search());
    EXPECT_EQ((std::vector<std::string>{"ant ", "nat ", "tan ", "tna "}), host.records);
    EXPECT_EQ(4, matchCount);
    EXPECT_TRUE(host.stops.empty());
    EXPECT_EQ("7" "1.{}", std::string(SubsetFileName(1)));
}

TEST_F(SearchHostTest, TheSinkOrTheYieldEndsTheSearch) {
    Dictionary("a.vcb", AllStrings("abc", 6));
    struct Case {
        size_t takeAtMost;
        int stopAtYield;
        int16_t width;
    };
    for (const Case c : {Case{3, 0, 40}, Case{0, 1, 40}, Case{0, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << c.takeAtMost << " " << c.stopAtYield << " " << c.width);
        host = Recording{};
        host.takeAtMost = c.takeAtMost;
        host.stopAtYield = c.stopAtYield;
        host.width = c.width;
        abortFlag = 0;
        matchCount = 0;
        Request("*", "aaaaaabbbbbbcccccc");
        const int16_t code = Search();
        if (c.takeAtMost != 0) {
            EXPECT_EQ(3, code);
            EXPECT_EQ(c.takeAtMost, host.records.size());
        } else if (c.stopAtYield != 0) {
            EXPECT_EQ(3, code);
            EXPECT_EQ(c.stopAtYield, host.yields);
        } else {
            // Records wider than the sink's width are neither written nor counted.
            EXPECT_NE(3, code);
            for (const std::string& r : host.records) EXPECT_LE(r.size(), 2u) << r;
            EXPECT_EQ(static_cast<int32_t>(host.records.size()), matchCount);
            EXPECT_GT(host.yields, 0);
        }
    }
}

TEST_F(SearchHostTest, ADictionaryThatCannotBeOpenedIsReportedToTheHost) {
    Dictionary("a.vcb", {"ant"});
    BuildCatalogue();
    std::filesystem::remove("a.vcb");
    Request("???", "ant");
    EXPECT_EQ(3, SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"open"}), host.stops);
    EXPECT_TRUE(host.records.empty());
}

}  // namespace
