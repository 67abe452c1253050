// Candidate lists of multi-word searches: with them a search lists exactly what the readers'
// walk lists - the same records in the same order, the same match count and the same words
// read - and a dictionary whose words are not well ordered, a damaged one, and the user
// dictionary are read the plain way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/bang_chains.h"
#include "engine/candidate_lists.h"
#include "engine/dictionary_format.h"
#include "engine/search_host.h"
#include "engine_harness.h"
#include "results/program_search_host.h"
#include "search_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using fast_search::levelsListedAgain;
using fast_search::searchKnownPools;

// Everyday words over a few letters, many of them anagrams of each other.
WordList Everyday() {
    return {"a",     "i",     "o",     "y",     "at",    "it",    "to",    "so",    "is",    "on",
            "no",    "in",    "an",    "as",    "ta",    "ion",   "sit",   "its",   "tis",   "tin",
            "nit",   "son",   "not",   "ton",   "ant",   "tan",   "nat",   "sat",   "oat",   "tao",
            "into",  "snit",  "tins",  "onto",  "iota",  "anti",  "stint", "tonsil", "saint", "satin",
            "stain", "taint", "titan", "stoat", "toast", "oats",  "stoa",  "taos",  "snot",  "tons",
            "nits",  "tints", "anoint", "nation", "notion", "sation", "oasis", "assist", "taints"};
}

// Random words of 2 to 11 letters over a dozen letters: many sections, many levels, and
// enough words read for the search to yield.
WordList Random(uint32_t seed, int n) { return enginetest::RandomWords(seed, n, "aeiostnrlbyz", 2, 11); }

struct Outcome {
    Lines records;
    int32_t matches = 0;
    int64_t checked = 0;
    int16_t code = 0;
    int64_t listed = 0;  // levels that took lists
    int64_t again = 0;   // levels that listed what a level of the same pool listed before
};

// The shortcuts of the lists and `!` runs that have a plain way beside them, behind a switch.
struct Shortcut {
    const char* what;
    bool* on;
};
const Shortcut Shortcuts[] = {
    {"letter sets before counts", &fast_search::searchLetterSetsFirst},
    {"walks kept in the larger table", &fast_search::searchCompactWalks},
    {"levels without words of all their letters counted at once", &fast_search::searchWordlessAtOnce},
    {"levels met again kept from a letter their pool holds", &fast_search::searchKnownFromHeldLetter},
    {"levels of 11 and 12 letters that list nothing kept", &fast_search::searchKeepLongerPools},
};

class CandidateListsTest : public SearchDirectory {
protected:
    void TearDown() override {
        searchCandidateLists = true;
        searchKnownPools = true;
        for (const Shortcut& s : Shortcuts) *s.on = true;
        SearchDirectory::TearDown();
    }

    // The search of the request; with `subsets`, first the subset step of a multi-word search
    // with FROM letters, as the search window and kestrum-cli take it (its words counted too).
    Outcome Run(bool lists, int stopAtYield = 0, bool subsets = false, bool knownPools = true) {
        searchCandidateLists = lists;
        searchKnownPools = knownPools;
        wordsChecked = 0;
        matchCount = 0;
        abortFlag = 0;
        if (stopAtYield > 0) StopAtYield(stopAtYield);
        const int64_t before = levelsFromLists;
        const int64_t againBefore = levelsListedAgain;
        Outcome o;
        if (subsets) {
            BuildCatalogue();
            readerBufferSize = MultiWordReaderBufferSize;
            lastSubsetFrom[0] = '\0';
            EXPECT_EQ(SubsetsReady, BuildSubsets(searchRequest.fromLetters));
            subsetsBuilt = 1;
        }
        o.code = RunSearch();
        if (subsets) {
            DeleteSubsetFiles();
            subsetsBuilt = 0;
            readerBufferSize = OneWordReaderBufferSize;
        }
        o.listed = levelsFromLists - before;
        o.again = levelsListedAgain - againBefore;
        o.records = Records();
        o.matches = matchCount;
        o.checked = wordsChecked;
        enginetest::testHost.stopAtYield = 0;
        return o;
    }

    // The search with lists and without, and with lists but every level walked: the same
    // outcome. Answers the outcome with lists.
    Outcome Same(const std::string& what, int stopAtYield = 0, bool subsets = false) {
        SCOPED_TRACE(what);
        const Outcome plain = Run(false, stopAtYield, subsets);
        const Outcome walked = Run(true, stopAtYield, subsets, false);
        const Outcome listed = Run(true, stopAtYield, subsets);
        EXPECT_EQ(0, plain.listed);
        EXPECT_EQ(0, plain.again);
        EXPECT_EQ(0, walked.again);
        for (const Outcome* o : {&walked, &listed}) {
            EXPECT_EQ(plain.records, o->records);
            EXPECT_EQ(plain.matches, o->matches);
            EXPECT_EQ(plain.checked, o->checked);
            EXPECT_EQ(plain.code, o->code);
        }
        EXPECT_EQ(static_cast<int32_t>(listed.records.size()), listed.matches);
        return listed;
    }
};

struct Ask {
    const char* find;
    const char* from;
    bool useAll;
    bool suppress;
};

// The FIND and FROM fields of the cases below: the `!` run alone and after other words, with
// and without the two options, a FROM with an unlimited letter, runs of one-letter words.
const Ask Asks[] = {
    {"!", "stationi", true, true},  {"!", "stationi", true, false}, {"!", "tonsilat", false, true},
    {"* !", "saintoon", true, true}, {"??? !", "notiasto", true, true}, {"????? !", "stainnot", false, false},
    {"* *", "taosnit", true, true},  {"!", "aStino", true, true},     {"!", "tinoat", true, true},
    // Deeper than the readers that may be open at once.
    {"!", "aaaaaaaaaaaaaaaaaoi", true, true}, {"!", "aaaaaaaaaaaaaoi", true, true},
    // Levels of ten letters and more, letters from the end of the alphabet, letters many times.
    {"!", "zyzzyossoit", true, true},
};

TEST_F(CandidateListsTest, ListsGiveTheWalksRecordsAndCounts) {
    struct Dictionaries {
        const char* what;
        std::vector<WordList> compressed;
        WordList user;  // empty: no user dictionary
    } setups[] = {
        {"everyday words", {Everyday()}, {}},
        {"random words", {Random(7, 1200)}, {}},
        {"two dictionaries", {Everyday(), Random(11, 600)}, {}},
        {"with a user dictionary", {Random(5, 800)}, {"ostia", "aint", "tso"}},
    };
    for (const Dictionaries& d : setups) {
        for (const auto& e : std::filesystem::directory_iterator(directory)) std::filesystem::remove_all(e.path());
        for (size_t k = 0; k < d.compressed.size(); ++k)
            Dictionary(std::string(1, static_cast<char>('a' + k)) + ".vcb", d.compressed[k]);
        if (!d.user.empty()) UserDictionary(d.user);
        int64_t listed = 0;
        int64_t again = 0;
        bool found = false;
        for (const Ask& r : Asks) {
            Request(r.find, r.from, r.useAll, r.suppress);
            const Outcome o = Same(std::string(d.what) + ": " + r.find + " from " + r.from);
            listed += o.listed;
            again += o.again;
            found = found || o.matches > 0;
            // From subsets of the dictionaries for the FROM letters.
            if (std::strpbrk(r.from, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") == nullptr)
                listed += Same(std::string(d.what) + ", subsets: " + r.find + " from " + r.from, 0, true).listed;
        }
        EXPECT_TRUE(found) << d.what;
        // Every set-up is decoded and well ordered: lists were taken, and `!` runs met pools
        // they had met before.
        EXPECT_GT(listed, 0) << d.what;
        EXPECT_GT(again, 0) << d.what;
    }
}

// With any one shortcut off, the search lists the same records and counts, stopped at a
// yield or not, from one dictionary, from two, and with a user dictionary.
TEST_F(CandidateListsTest, EachShortcutOffListsTheSame) {
    const struct {
        const char* what;
        std::vector<WordList> compressed;
        WordList user;  // empty: no user dictionary
    } setups[] = {
        {"one dictionary", {Random(7, 1500)}, {}},
        {"two dictionaries", {Random(7, 1500), Everyday()}, {}},
        {"with a user dictionary", {Random(5, 800)}, {"ostia", "aint", "tso", "zyzzy"}},
    };
    for (const auto& d : setups) {
        for (const auto& e : std::filesystem::directory_iterator(directory)) std::filesystem::remove_all(e.path());
        for (size_t k = 0; k < d.compressed.size(); ++k)
            Dictionary(std::string(1, static_cast<char>('a' + k)) + ".vcb", d.compressed[k]);
        if (!d.user.empty()) UserDictionary(d.user);
        int64_t listed = 0;
        for (const Shortcut& s : Shortcuts) {
            for (const Ask& r : Asks) {
                for (const int yield : {0, 3}) {
                    SCOPED_TRACE(testing::Message() << d.what << ", " << s.what << ": " << r.find << " from " << r.from
                                                    << ", yield " << yield);
                    Request(r.find, r.from, r.useAll, r.suppress);
                    const Outcome on = Run(true, yield);
                    *s.on = false;
                    const Outcome off = Run(true, yield);
                    *s.on = true;
                    EXPECT_EQ(on.records, off.records);
                    EXPECT_EQ(on.matches, off.matches);
                    EXPECT_EQ(on.checked, off.checked);
                    EXPECT_EQ(on.code, off.code);
                    listed += off.listed;
                }
            }
        }
        EXPECT_GT(listed, 0) << d.what;
    }
}

TEST_F(CandidateListsTest, AStopAtAYieldKeepsTheSameRecords) {
    Dictionary("english.vcb", Random(3, 4000));
    int laterStops = 0;
    for (const Ask& r : {Asks[0], Asks[1], Asks[3]}) {
        // At the first yield, and at later ones, where levels met before fall across a yield.
        for (const int yield : {1, 2, 3}) {
            Request(r.find, r.from, r.useAll, r.suppress);
            const Outcome o = Same(std::string("stopped at yield ") + std::to_string(yield) + ": " + r.find +
                                   " from " + r.from, yield);
            EXPECT_GT(o.listed, 0);
            if (yield > 1) {
                laterStops += o.code == 3 ? 1 : 0;
                continue;
            }
            EXPECT_EQ(3, o.code);
            EXPECT_EQ(200, o.checked);  // the first yield comes after 200 words
        }
    }
    EXPECT_GT(laterStops, 0);
}

// A sink of the test's own: it takes records no wider than `width`, and ends the search once
// it holds `takeAtMost` of them (0: never).
struct Sink {
    int16_t width = 80;
    size_t takeAtMost = 0;
    Lines records;
};
Sink sink;
const SearchHost sinkHost = {
    [] { return "kestrum.usr"; },
    [] { return int16_t{64}; },
    [] { return sink.width; },
    [](const char* text, size_t length) {
        sink.records.emplace_back(text, length);
        return sink.takeAtMost != 0 && sink.records.size() >= sink.takeAtMost ? RecordTakenLast : RecordTaken;
    },
    nullptr,
    [] { return abortFlag == 1 ? 1 : 0; },
    [] { return false; },
    [] { return ProgramInstance{7}; },
    [](bool) {},
    [](StopOwner, const char*, const char*) {},
};

// A sink that ends the search, or takes only narrow records, gets the same records and counts
// whether the levels walk the file, the lists, or list again what a level of the same pool
// listed (under a line of another length).
TEST_F(CandidateListsTest, ASinkThatEndsTheSearchOrIsNarrowGetsTheWalksRecords) {
    Dictionary("english.vcb", Random(3, 4000));
    SetSearchHost(&sinkHost);
    const struct {
        size_t takeAtMost;
        int16_t width;
    } cases[] = {{1, 80}, {40, 80}, {400, 80}, {0, 10}, {0, 11}, {0, 12}};
    for (const auto& c : cases) {
        for (const Ask& r : {Asks[0], Asks[1]}) {
            SCOPED_TRACE(testing::Message() << r.from << (r.suppress ? " -p" : "") << ", at most " << c.takeAtMost
                                            << ", width " << c.width);
            Outcome ways[3];
            for (int way = 0; way < 3; ++way) {
                searchCandidateLists = way > 0;
                searchKnownPools = way == 2;
                sink.width = c.width;
                sink.takeAtMost = c.takeAtMost;
                sink.records.clear();
                wordsChecked = 0;
                matchCount = 0;
                abortFlag = 0;
                const int64_t againBefore = levelsListedAgain;
                Request(r.find, r.from, r.useAll, r.suppress);
                BuildCatalogue();
                ways[way].code = SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
                ways[way].records = sink.records;
                ways[way].matches = matchCount;
                ways[way].checked = wordsChecked;
                ways[way].again = levelsListedAgain - againBefore;
            }
            for (int way = 1; way < 3; ++way) {
                EXPECT_EQ(ways[0].records, ways[way].records) << way;
                EXPECT_EQ(ways[0].matches, ways[way].matches) << way;
                EXPECT_EQ(ways[0].checked, ways[way].checked) << way;
                EXPECT_EQ(ways[0].code, ways[way].code) << way;
            }
            if (c.takeAtMost != 0) {
                EXPECT_EQ(3, ways[2].code);
                EXPECT_EQ(c.takeAtMost, ways[2].records.size());
            } else {
                EXPECT_GT(ways[2].again, 0);
                for (const std::string& record : ways[2].records) EXPECT_LE(record.size(), static_cast<size_t>(c.width));
            }
        }
    }
    enginetest::InstallTestHost();
}

// A dictionary that decodes soundly but whose index or order does not tell the walk from the
// sections, or that is damaged, is read by the readers: the outcome is theirs, no list taken.
TEST_F(CandidateListsTest, OddAndDamagedDictionariesAreReadThePlainWay) {
    const WordList words = Everyday();
    WriteDictionary("english.vcb", words);
    const std::vector<uint8_t> sound = enginetest::ReadBytes("english.vcb");
    const auto entry = [&](const std::vector<uint8_t>& bytes, int length, char letter) {
        return GetLE32(bytes.data() + 4 * IndexEntry(length, letter - 'a'));
    };

    // An index entry that leads to the section before its own (a sound place to seek to).
    std::vector<uint8_t> back = sound;
    PutLE32(back.data() + 4 * IndexEntry(3, 't' - 'a'), entry(sound, 3, 's'));
    PutLE32(back.data() + 4 * IndexEntry(2, 'o' - 'a'), entry(sound, 2, 'i'));

    // Words of one length out of letter order: "to", then "at", then "it".
    std::vector<uint8_t> unordered(IndexBytes);
    const auto word = [&](const char* w) {
        unordered.push_back(0);
        for (const char* p = w; *p != '\0'; ++p) unordered.push_back(static_cast<uint8_t>(*p + 128));
    };
    const uint32_t a = static_cast<uint32_t>(unordered.size());
    word("a");
    word("i");
    const uint32_t marker2 = static_cast<uint32_t>(unordered.size());
    unordered.push_back(LengthMarker);
    const uint32_t two = static_cast<uint32_t>(unordered.size());
    word("to");
    word("at");
    word("it");
    word("no");
    unordered.push_back(LengthMarker);
    const uint32_t three = static_cast<uint32_t>(unordered.size());
    word("oat");
    word("ant");
    word("tin");
    const uint32_t end = static_cast<uint32_t>(unordered.size());
    for (int e = 0; e < IndexEntries; ++e) {
        const int length = e / 26 + 1;
        const uint32_t at = length == 1 ? (e == 0 ? a : marker2) : length == 2 ? two : length == 3 ? three : end;
        PutLE32(unordered.data() + 4 * e, at);
    }

    // Cut off in the middle of the body.
    std::vector<uint8_t> cut(sound.begin(), sound.begin() + static_cast<long>(IndexBytes + (sound.size() - IndexBytes) / 2));

    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
    } files[] = {{"index entry leads back", back}, {"words out of order", unordered}, {"cut off", cut}};
    for (const auto& f : files) {
        enginetest::WriteBytes("english.vcb", f.bytes);
        bool found = false;
        for (const Ask& r : Asks) {
            Request(r.find, r.from, r.useAll, r.suppress);
            const Outcome o = Same(std::string(f.what) + ": " + r.find + " from " + r.from);
            EXPECT_EQ(0, o.listed) << f.what;
            found = found || o.matches > 0;
        }
        EXPECT_TRUE(found) << f.what;
    }
}

#ifdef KESTRUM_CLI
// kestrum-cli lists the records and counts of the plain search of the same request.
TEST_F(CandidateListsTest, TheCommandLineToolListsWhatTheWalkLists) {
    const WordList words = Random(17, 5000);
    Dictionary("english.vcb", words);
    for (const Ask& r : {Asks[0], Asks[2]}) {
        SCOPED_TRACE(r.from);
        Request(r.find, r.from, r.useAll, r.suppress);
        const Outcome plain = Run(false, 0, true);
        ASSERT_GT(plain.matches, 0);
        const std::string command = std::string("'" KESTRUM_CLI "' search -C '") + directory + "'" +
                                    (r.useAll ? " -u" : "") + (r.suppress ? " -p" : "") + " -f " + r.from +
                                    " '" + r.find + "' > cli.out 2> cli.err";
        ASSERT_EQ(0, std::system(command.c_str()));
        const std::vector<uint8_t> out = enginetest::ReadBytes("cli.out");
        const std::vector<uint8_t> err = enginetest::ReadBytes("cli.err");
        Lines lines;
        std::string line;
        for (uint8_t c : out) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            line.clear();
        }
        EXPECT_EQ(plain.records, lines);
        const std::string text(err.begin(), err.end());
        EXPECT_NE(std::string::npos, text.find("Words Checked: " + std::to_string(plain.checked) + "\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Matches Found: " + std::to_string(plain.matches) + "\n")) << text;
    }
}
#endif

}  // namespace
