// The search driver: one-word and multi-word searches over the catalogue and the user
// dictionary, the two options, `!`, reserved FIND letters, and stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class SearchDriverTest : public SearchDirectory {};

TEST_F(SearchDriverTest, WorkedExampleThreeLettersThenTheRest) {
    Dictionary("english.vcb", {"a", "at", "do", "go", "act", "cat", "cod", "cog", "cot", "dog",
                               "god", "tag", "goat"});
    Request("??? !", "catdog");
    EXPECT_NE(3, RunSearch());
    // Level 1 takes the three-letter words in dictionary order; the `!` uses up the rest.
    EXPECT_EQ((Lines{"act dog", "act god", "cat dog", "cat god", "cod tag", "dog act", "dog cat",
                     "god act", "god cat", "tag cod"}),
              Records());
    EXPECT_EQ(10, matchCount);
    // Each record is the line of words, each word followed by one blank.
    for (const std::string& r : RawRecords()) EXPECT_EQ(8u, r.size()) << r;
}

TEST_F(SearchDriverTest, OneWordSearchesEveryDictionaryThenTheUserDictionary) {
    Dictionary("b.vcb", {"cot", "cut", "coat"});
    Dictionary("a.vcb", {"cat", "act"});
    UserDictionary({"cxt", "cats"});
    Request("c?t", "");
    RunSearch();
    EXPECT_EQ((Lines{"cat", "cot", "cut", "cxt"}), Records());
    // Each match is the word and one blank.
    EXPECT_EQ((std::vector<std::string>{"cat ", "cot ", "cut ", "cxt "}), RawRecords());
}

// A one-word or multi-word search over one dictionary (and maybe a user dictionary).
struct DriverCase {
    const char* what;
    WordList dictionary;
    WordList user;
    const char* pattern;
    const char* from;
    bool useAll;
    bool suppress;
    const char* include;
    const char* exclude;
    Lines expected;
};

TEST_F(SearchDriverTest, OptionsAndEdgeCases) {
    const WordList three = {"at", "ate", "eat", "tat", "tea", "tee", "tet", "teat"};
    const DriverCase cases[] = {
        {"use all letters, one word", three, {"eta"}, "???", "aet", true, false, "", "",
         {"ate", "eat", "tea", "eta"}},
        {"unlimited letter with use all: nothing", three, {}, "???", "aeT", true, false, "", "",
         {}},
        {"unlimited letter", three, {}, "???", "aeT", false, false, "", "",
         {"ate", "eat", "tat", "tea", "tet"}},
        {"no FROM: use all has no effect", three, {}, "???", "", true, false, "", "",
         {"ate", "eat", "tat", "tea", "tee", "tet"}},
        {"consonants only: dead end", {"nth", "the"}, {}, "???", "nth", false, false, "", "", {}},
        {"include ee", {"bee", "eel", "eye", "tee", "ten", "see", "sea", "zee"}, {}, "???", "",
         false, false, "ee", "", {"bee", "eel", "eye", "see", "tee", "zee"}},
        {"exclude sz", {"bee", "eel", "eye", "tee", "ten", "see", "sea", "zee"}, {}, "???", "",
         false, false, "", "sz", {"bee", "eel", "eye", "tee", "ten"}},
        {"two words, use all, a letter left over: nothing", {"cat", "dog", "god"}, {}, "??? ???",
         "catdogs", true, false, "", "", {}},
        {"two words, letter left over allowed", {"cat", "dog", "god"}, {}, "??? ???", "catdogs",
         false, false, "", "", {"cat dog", "cat god", "dog cat", "god cat"}},
        {"two words use all", {"cat", "dog", "god"}, {}, "??? ???", "catdog", true, false, "", "",
         {"cat dog", "cat god", "dog cat", "god cat"}},
        {"free words, suppress permutations", {"cat", "dog", "god"}, {}, "* *", "catdog", true,
         true, "", "", {"cat dog", "cat god"}},
        {"free words, every order", {"cat", "dog", "god"}, {}, "* *", "catdog", true, false, "",
         "", {"cat dog", "cat god", "dog cat", "god cat"}},
        {"fixed words are not ordered", {"coats", "cot", "dog", "god"}, {"goads"}, "????? ???",
         "coatsdog", true, true, "", "", {"coats dog", "coats god", "goads cot"}},
        {"user dictionary word passes only its length", {"cat"}, {"god"}, "* *", "catdog", true,
         true, "", "", {"cat god", "god cat"}},
        {"rest marker alone", {"cat", "dog"}, {}, "!", "catdog", false, false, "", "",
         {"cat dog", "dog cat"}},
        {"rest marker alone, suppressed", {"cat", "dog"}, {}, "!", "catdog", false, true, "", "",
         {"cat dog"}},
        {"reserved FIND letters", {"cad", "cat", "cog", "dog", "god"}, {}, "c?? ?o?", "catdog",
         false, false, "", "", {"cat dog", "cat god"}},
        {"equal lengths keep their first letters in order", {"at", "ta", "eat", "tea", "teat"},
         {}, "* *", "teatea", true, true, "", "", {"eat eat", "eat tea", "tea tea"}},
        {"the squeeze: too few letters left for two words, the last takes them all",
         {"cat", "dog", "god", "dogs", "gods"}, {}, "* *", "catdogs", false, true, "", "",
         {"cat dogs", "cat gods"}},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("english.vcb");
        std::filesystem::remove("kestrum.usr");
        Dictionary("english.vcb", c.dictionary);
        if (!c.user.empty()) UserDictionary(c.user);
        Request(c.pattern, c.from, c.useAll, c.suppress, c.include, c.exclude);
        EXPECT_NE(3, RunSearch());
        EXPECT_EQ(c.expected, Records());
        EXPECT_EQ(static_cast<int32_t>(c.expected.size()), matchCount);
    }
}

TEST_F(SearchDriverTest, PoolsAndReservedLetters) {
    LetterPool ab = BuildLetterPool("Ab");
    EXPECT_EQ(255, ab.total);
    EXPECT_EQ(255, ab.count[0]);
    EXPECT_EQ(1, ab.count[1]);
    EXPECT_EQ(1, ab.vowels);
    LetterPool tea = BuildLetterPool("tea");
    EXPECT_EQ(3, tea.total);
    EXPECT_EQ(2, tea.vowels);
    EXPECT_EQ(1, tea.count['t' - 'a']);

    Request("c?? ?o?", "catdog");
    EXPECT_STREQ("atdg", FromMinusFind());
    LetterPool start = StartingPool();
    EXPECT_EQ(4, start.total);
    EXPECT_EQ(0, start.count['c' - 'a']);
    EXPECT_EQ(0, start.count['o' - 'a']);
    Request("c?t", "catdog");
    EXPECT_EQ(6, StartingPool().total);  // one word: nothing reserved
}

TEST_F(SearchDriverTest, RequiredLengthOfTheLastWord) {
    Request("??? ???", "catdogs");
    EXPECT_EQ(-1, RequiredLength(BuildLetterPool("dogs"), "???", 1));  // four letters for ???
    EXPECT_EQ(0, RequiredLength(BuildLetterPool("dogs"), "???", 0));
    EXPECT_EQ(4, RequiredLength(BuildLetterPool("dogs"), "*", 1));
    EXPECT_EQ(-1, RequiredLength(BuildLetterPool("do"), "???", 0));     // more positions
    EXPECT_EQ(-1, RequiredLength(BuildLetterPool("aeT"), "*", 1));      // unlimited
    EXPECT_EQ(-1, RequiredLength(BuildLetterPool("abcdefghijklmnop"), "*", 1));  // > 15
    Request("???", "");
    EXPECT_EQ(0, RequiredLength(BuildLetterPool(""), "???", 1));  // no FROM: no length test
}

TEST_F(SearchDriverTest, AllOfFromInTheRestWordIsNoMatch) {
    // The `!` word's letters are reserved for it, and it is searched as `*`: with every FROM
    // letter in it, the search has nothing left to list, and lists nothing (not an empty line).
    Dictionary("english.vcb", {"ab", "ba"});
    Request("ab!", "ab");
    RunSearch();
    EXPECT_EQ(Lines{}, Records());
    EXPECT_EQ(0, matchCount);
}

TEST_F(SearchDriverTest, NoDictionariesFindNothing) {
    Request("c?t", "");
    RunSearch();
    EXPECT_EQ(0, dictCount);
    EXPECT_EQ(Lines{}, Records());
}

}  // namespace

namespace {

TEST_F(SearchDriverTest, StoppingADeepSearchReturnsThroughEveryLevel) {
    Dictionary("english.vcb", AllStrings("aeost", 4));
    Request("!", "aeostaeost");
    StopAtYield(3);
    EXPECT_EQ(3, RunSearch());
    EXPECT_EQ(3, enginetest::testHost.yields);  // nothing more was read after the stop
    // The records written before the stop stay, whole.
    EXPECT_GT(matchCount, 0);
    EXPECT_EQ(static_cast<size_t>(matchCount), Records().size());
    for (const std::string& r : RawRecords()) {
        // A whole line: every letter of FROM, each word followed by one blank.
        EXPECT_EQ(10, std::count_if(r.begin(), r.end(), [](char c) { return c != ' '; })) << r;
        EXPECT_EQ(' ', r.back()) << r;
    }
}

}  // namespace

namespace {

TEST_F(SearchDriverTest, AnInvalidDictionaryIsPassedOverSilently) {
    { std::ofstream("a.vcb", std::ios::binary) << "not a dictionary"; }
    Dictionary("b.vcb", {"cat"});
    Request("c?t", "");
    EXPECT_NE(3, RunSearch());
    EXPECT_EQ((Lines{"cat"}), Records());
    EXPECT_TRUE(enginetest::testHost.stops.empty());
}

TEST_F(SearchDriverTest, ADictionaryThatWillNotOpenStopsTheWholeSearch) {
    Dictionary("a.vcb", {"cat", "dog", "god"});
    Dictionary("b.vcb", {"cot"});
    Request("??? ???", "catdog");
    BuildCatalogue();
    std::filesystem::remove("b.vcb");  // gone after the catalogue was built
    EXPECT_EQ(3, SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0));
    // The first level found cat in a.vcb, and its second level stopped at b.vcb.
    EXPECT_EQ((Lines{"cat dog", "cat god"}), Records());
    EXPECT_EQ(1u, enginetest::testHost.stops.size());
}

}  // namespace
