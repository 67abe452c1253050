// A one-word search writes its candidates straight from the reader's buffer (and, for "*" without
// FROM letters, from the words the reader decoded ahead, one by one or a run at a time): the
// same records, counters, codes and stops as the line-building path, over a table of requests
// and sinks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

struct Outcome {
    int16_t code;
    std::vector<std::string> records;
    int32_t matches;
    int64_t checked;
    int yields;
    int runs;
};

class WordsDirectTest : public SearchDirectory {
protected:
    void TearDown() override {
        searchWordsDirect = true;
        searchWordsAhead = true;
        searchRecordsAtOnce = true;
        SearchDirectory::TearDown();
    }
    struct Sink {
        int16_t width;
        size_t takeAtMost;
        size_t refuseAfter;
        int stopAtYield;
    };
    Outcome Run(bool direct, bool ahead, bool atOnce, const Sink& k) {
        searchWordsDirect = direct;
        searchWordsAhead = ahead;
        searchRecordsAtOnce = atOnce;
        enginetest::testHost.width = k.width;
        enginetest::testHost.takeAtMost = k.takeAtMost;
        enginetest::testHost.refuseAfter = k.refuseAfter;
        enginetest::testHost.runs = 0;
        StopAtYield(k.stopAtYield);
        abortFlag = 0;
        Outcome o;
        o.code = RunSearch();
        o.records = RawRecords();
        o.matches = matchCount;
        o.checked = wordsChecked;
        o.yields = enginetest::testHost.yields;
        o.runs = enginetest::testHost.runs;
        return o;
    }
};

TEST_F(WordsDirectTest, WritesWhatTheLinePathWrites) {
    WordList words = enginetest::RandomWords(77, 4000, "aeinrstlqz", 1, 15);
    for (const char* w : {"a", "at", "tan", "ant", "stain", "satin", "quiz", "zest"}) words.emplace_back(w);
    Dictionary("english.vcb", words);
    UserDictionary({"tna", "zzq", "aeinrst"});
    const struct Ask {
        const char* find;
        const char* from;
        bool useAll;
        const char* include;
        const char* exclude;
    } asks[] = {
        {"*", "", false, "", ""},          {"*", "aeinrst", false, "", ""}, {"*", "aeinrst", true, "", ""},
        {"*", "AEInrst", true, "", ""},    {"*", "", false, "zq", ""},       {"*", "", false, "", "ae"},
        {"?a*", "", false, "t", "z"},      {"*zz*", "", false, "", ""},      {"???", "aint", true, "", ""},
        {"s*", "Aeinrst", false, "ee", "q"},
    };
    // Whole, too narrow for the longer words, full after 25 (and after 1,500, inside a run),
    // refusing after 40 (and after 1,500), stopped at a yield.
    const Sink sinks[] = {{SearchLineSize, 0, 0, 0}, {6, 0, 0, 0},    {SearchLineSize, 25, 0, 0},
                          {SearchLineSize, 1500, 0, 0}, {SearchLineSize, 0, 40, 0}, {SearchLineSize, 0, 1500, 0},
                          {SearchLineSize, 0, 0, 2}};
    for (const Ask& a : asks) {
        for (const Sink& k : sinks) {
            SCOPED_TRACE(std::string(a.find) + " from " + a.from + (a.useAll ? " -u" : "") + " +" + a.include + " -" +
                         a.exclude + " width " + std::to_string(k.width) + " take " + std::to_string(k.takeAtMost) +
                         " refuse " + std::to_string(k.refuseAfter) + " stop " + std::to_string(k.stopAtYield));
            Request(a.find, a.from, a.useAll, false, a.include, a.exclude);
            const Outcome line = Run(false, false, false, k);
            EXPECT_EQ(line.runs, 0);
            const bool everyWord = std::string(a.find) == "*" && a.from[0] == '\0' && a.include[0] == '\0' &&
                                   a.exclude[0] == '\0';
            for (const auto& [ahead, atOnce] : {std::pair{false, false}, {true, false}, {true, true}}) {
                SCOPED_TRACE(std::string(ahead ? "ahead" : "") + (atOnce ? " at once" : ""));
                const Outcome direct = Run(true, ahead, atOnce, k);
                EXPECT_EQ(line.code, direct.code);
                EXPECT_EQ(line.records, direct.records);
                EXPECT_EQ(line.matches, direct.matches);
                EXPECT_EQ(line.checked, direct.checked);
                EXPECT_EQ(line.yields, direct.yields);
                // Runs go to the sink only where they are meant to, and there they do.
                if (!atOnce || !everyWord) {
                    EXPECT_EQ(direct.runs, 0);
                } else if (k.takeAtMost == 0 && k.refuseAfter == 0) {
                    EXPECT_GT(direct.runs, 10);
                }
            }
            if (k.width == SearchLineSize && k.takeAtMost == 0 && k.refuseAfter == 0 && k.stopAtYield == 0 &&
                everyWord) {
                EXPECT_GT(line.records.size(), 3000u);  // the table has records to compare
            }
        }
    }
}

}  // namespace
