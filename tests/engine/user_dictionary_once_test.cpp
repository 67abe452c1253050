// The user dictionary read once per search: its words come from memory at every level (through
// a reader over the list, or as one more candidate list), and a search lists exactly what it
// listed when every level opened and read the file again - the same records in the same order,
// the same match count, the same words read and the same code - while the file is opened once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "search_fixture.h"
#include "engine/user_word_list.h"

namespace {

using Lines = std::vector<std::string>;

struct Outcome {
    Lines records;
    int32_t matches = 0;
    int64_t checked = 0;
    int16_t code = 0;
    int64_t opens = 0;
};

class UserDictionaryOnceTest : public SearchDirectory {
protected:
    void TearDown() override {
        searchUserDictionaryOnce = true;
        searchCandidateLists = true;
        SearchDirectory::TearDown();
    }

    Outcome Run(bool once, bool lists, int stopAtYield, bool subsets) {
        searchUserDictionaryOnce = once;
        searchCandidateLists = lists;
        wordsChecked = 0;
        matchCount = 0;
        abortFlag = 0;
        if (stopAtYield > 0) StopAtYield(stopAtYield);
        if (subsets) {
            BuildCatalogue();
            readerBufferSize = MultiWordReaderBufferSize;
            lastSubsetFrom[0] = '\0';
            EXPECT_EQ(SubsetsReady, BuildSubsets(searchRequest.fromLetters));
            subsetsBuilt = 1;
        }
        const int64_t opens = userDictionaryOpens;
        Outcome o;
        o.code = RunSearch();
        o.opens = userDictionaryOpens - opens;
        if (subsets) {
            DeleteSubsetFiles();
            subsetsBuilt = 0;
            readerBufferSize = OneWordReaderBufferSize;
        }
        o.records = Records();
        o.matches = matchCount;
        o.checked = wordsChecked;
        enginetest::testHost.stopAtYield = 0;
        return o;
    }

    // The file read at every level, then read once with and without candidate lists.
    void Same(const std::string& what, int stopAtYield = 0, bool subsets = false) {
        SCOPED_TRACE(what);
        const Outcome old = Run(false, true, stopAtYield, subsets);
        for (const bool lists : {true, false}) {
            SCOPED_TRACE(lists ? "read once, lists" : "read once, no lists");
            const Outcome once = Run(true, lists, stopAtYield, subsets);
            EXPECT_EQ(old.records, once.records);
            EXPECT_EQ(old.matches, once.matches);
            EXPECT_EQ(old.checked, once.checked);
            EXPECT_EQ(old.code, once.code);
            EXPECT_EQ(once.opens, 1);
        }
        EXPECT_EQ(old.opens, 0);
    }
};

struct Ask {
    const char* find;
    const char* from;
    bool useAll;
    bool suppress;
};

const Ask Asks[] = {
    {"c?t", "", false, false},       {"*", "", false, false},          {"???", "aet", true, false},
    {"*", "stationi", false, false}, {"!", "stationi", true, true},    {"!", "stationi", true, false},
    {"!", "tonsilat", false, true},  {"* !", "saintoon", true, true},  {"??? !", "notiasto", true, true},
    {"* *", "taosnit", true, true},  {"* *", "taosnit", false, false}, {"????? ???", "stainnottoa", false, true},
    {"c?? ?o?", "catdogs", false, false}, {"* *", "aStin", true, false},
    // Deeper than the readers that may be open at once (one-letter words of the user dictionary).
    {"!", "aaaaaaaaaaaaaaaaao", true, true},
};

TEST_F(UserDictionaryOnceTest, ASearchListsWhatTheFileReadAtEveryLevelListed) {
    const WordList compressed = enginetest::RandomWords(5, 800, "aeiostnrlbyz", 2, 11);
    struct Setup {
        const char* what;
        WordList user;
    } setups[] = {
        {"a few words", {"ostia", "aint", "tso", "cat", "god", "dog", "cot", "a", "o"}},
        {"many words", enginetest::RandomWords(9, 250, "aeiostnrcdgy", 3, 8)},
        {"an empty file", {}},
    };
    for (const Setup& setup : setups) {
        Dictionary("english.vcb", compressed);
        UserDictionary(setup.user);
        for (const Ask& r : Asks) {
            Request(r.find, r.from, r.useAll, r.suppress);
            const std::string what = std::string(setup.what) + ": " + r.find + " from " + r.from;
            Same(what);
            if (searchRequest.multiWord == 1 && std::strpbrk(r.from, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") == nullptr &&
                r.from[0] != '\0')
                Same(what + ", subsets", 0, true);
        }
    }
}

TEST_F(UserDictionaryOnceTest, AStopAtAYieldKeepsTheSameRecords) {
    Dictionary("english.vcb", enginetest::RandomWords(3, 3000, "aeiostnrlbyz", 2, 11));
    UserDictionary(enginetest::RandomWords(4, 400, "aeiostnrlbyz", 3, 8));
    for (const Ask& r : {Asks[4], Asks[7], Asks[9]}) {
        Request(r.find, r.from, r.useAll, r.suppress);
        for (int stop : {1, 3}) Same(std::string("stopped at yield ") + std::to_string(stop) + ": " + r.find, stop);
    }
}

// What a person may leave as kestrum.usr: a file edited out of order (every word is still
// found), a directory (no user dictionary, no message), and names that are not a regular file
// (refused at once with message 130, never waited on), and a huge file whose reading a stop
// ends.
TEST_F(UserDictionaryOnceTest, OddUserDictionariesAreReadPassedOverOrRefused) {
    Dictionary("english.vcb", {"act", "cot"});
    Request("???", "");
    struct Case {
        const char* what;
        std::function<void()> make;
        Lines records;
        int16_t code;
        size_t boxes;
    } cases[] = {
        {"out of order", [] { std::ofstream("kestrum.usr", std::ios::binary) << "able\r\ncat\r\nzoo\r\ndog\r\n"; },
         {"act", "cot", "cat", "dog", "zoo"}, 2, 0},
        {"a directory", [] { std::filesystem::create_directory("kestrum.usr"); }, {"act", "cot"}, 2, 0},
        {"a FIFO", [] { ASSERT_EQ(0, mkfifo("kestrum.usr", 0600)); }, {"act", "cot"}, 3, 1},
        {"a link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "kestrum.usr"); },
         {"act", "cot"}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("kestrum.usr");
        c.make();
        enginetest::testHost.stops.clear();
        const Outcome o = Run(true, true, 0, false);
        EXPECT_EQ(o.records, c.records);
        EXPECT_EQ(o.code, c.code);
        ASSERT_EQ(enginetest::testHost.stops.size(), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(enginetest::testHost.stops[0].text, enginetest::CannotOpenStop);
        }
    }
    std::filesystem::remove_all("kestrum.usr");

    // Ten megabytes on one line: the first look at the program's messages (a stop asked for
    // at its first yield) ends the search before any dictionary is read.
    std::ofstream("kestrum.usr", std::ios::binary) << std::string(10 << 20, 'q') << "\r\ncat\r\n";
    enginetest::testHost.stops.clear();
    const Outcome stopped = Run(true, true, 1, false);
    EXPECT_EQ(stopped.code, 3);
    EXPECT_TRUE(stopped.records.empty());
    EXPECT_EQ(stopped.checked, 0);
    EXPECT_EQ(enginetest::testHost.yields, 1);
}

}  // namespace
