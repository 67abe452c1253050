// A one-word search writes its candidates straight from the reader's buffer (and, for "*" without
// FROM letters, from the words the reader decoded ahead): the same records, counters, codes and
// stops as the line-building path, over a table of requests and sinks.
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
};

class WordsDirectTest : public SearchDirectory {
protected:
    void TearDown() override {
        searchWordsDirect = true;
        searchWordsAhead = true;
        SearchDirectory::TearDown();
    }
    Outcome Run(bool direct, bool ahead, int16_t width, size_t takeAtMost, int stopAtYield) {
        searchWordsDirect = direct;
        searchWordsAhead = ahead;
        enginetest::testHost.width = width;
        enginetest::testHost.takeAtMost = takeAtMost;
        StopAtYield(stopAtYield);
        abortFlag = 0;
        Outcome o;
        o.code = RunSearch();
        o.records = RawRecords();
        o.matches = matchCount;
        o.checked = wordsChecked;
        o.yields = enginetest::testHost.yields;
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
    const struct Sink {
        int16_t width;
        size_t takeAtMost;
        int stopAtYield;
    } sinks[] = {{SearchLineSize, 0, 0}, {6, 0, 0}, {SearchLineSize, 25, 0}, {SearchLineSize, 0, 2}};
    for (const Ask& a : asks) {
        for (const Sink& k : sinks) {
            SCOPED_TRACE(std::string(a.find) + " from " + a.from + (a.useAll ? " -u" : "") + " +" + a.include + " -" +
                         a.exclude + " width " + std::to_string(k.width) + " take " + std::to_string(k.takeAtMost) +
                         " stop " + std::to_string(k.stopAtYield));
            Request(a.find, a.from, a.useAll, false, a.include, a.exclude);
            const Outcome line = Run(false, false, k.width, k.takeAtMost, k.stopAtYield);
            for (const bool ahead : {false, true}) {
                const Outcome direct = Run(true, ahead, k.width, k.takeAtMost, k.stopAtYield);
                EXPECT_EQ(line.code, direct.code) << ahead;
                EXPECT_EQ(line.records, direct.records) << ahead;
                EXPECT_EQ(line.matches, direct.matches) << ahead;
                EXPECT_EQ(line.checked, direct.checked) << ahead;
                EXPECT_EQ(line.yields, direct.yields) << ahead;
            }
            if (k.width == SearchLineSize && k.takeAtMost == 0 && k.stopAtYield == 0 && std::string(a.find) == "*" &&
                a.from[0] == '\0' && a.include[0] == '\0' && a.exclude[0] == '\0') {
                EXPECT_GT(line.records.size(), 3000u);  // the table has records to compare
            }
        }
    }
}

}  // namespace
