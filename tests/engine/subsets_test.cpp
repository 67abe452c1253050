// Subset dictionaries: the words spellable from FROM, per catalogue entry, in the compressed
// format; their names, their reuse, and a search that reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

class SubsetTest : public SearchDirectory {
protected:
    static std::vector<uint32_t> Index(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint32_t> index(IndexEntries);
        uint8_t bytes[4];
        for (uint32_t& entry : index) {
            in.read(reinterpret_cast<char*>(bytes), 4);
            entry = GetLE32(bytes);
        }
        return index;
    }
};

TEST_F(SubsetTest, NamesCarryTheInstanceAndTheDictionaryNumber) {
    enginetest::testHost.instance = 0x1A2B;
    EXPECT_STREQ("1A2B3.{}", SubsetFileName(3));
    enginetest::testHost.instance = 0x5;
    EXPECT_STREQ("51.{}", SubsetFileName(1));
}

TEST_F(SubsetTest, HoldsTheWordsSpellableFromFrom) {
    enginetest::testHost.instance = 0x7;
    Dictionary("english.vcb", {"a", "at", "ta", "ate", "eat", "tea", "tee", "teat", "ease",
                               "theta", "cat"});
    Dictionary("empty.vcb", {"dog", "cow"});
    BuildCatalogue();
    matchCount = 0;
    ASSERT_EQ(SubsetsReady, BuildSubsets("aet"));
    EXPECT_STREQ("aet", lastSubsetFrom);
    EXPECT_EQ(6, matchCount);  // a, at, ta, ate, eat, tea

    // Catalogue order: "empty.vcb" is number 1, "english.vcb" number 2.
    EXPECT_EQ(WordList{}, ReadDictionary("71.{}"));
    EXPECT_EQ(1560u, std::filesystem::file_size("71.{}"));
    EXPECT_EQ((WordList{"a", "at", "ta", "ate", "eat", "tea"}), ReadDictionary("72.{}"));

    // No word is longer than three letters: lengths 4 to 15 all point at the end of the file.
    const std::vector<uint32_t> index = Index("72.{}");
    const uint32_t end = static_cast<uint32_t>(std::filesystem::file_size("72.{}"));
    EXPECT_EQ(1560u, index[0]);
    for (int length = 4; length <= MaxWordLength; ++length) {
        for (int letter = 0; letter < 26; ++letter) {
            EXPECT_EQ(end, index[static_cast<size_t>(IndexEntry(length, letter))]);
        }
    }
    // A subset is a dictionary like any other: byte for byte what the writer makes of its words.
    WriteDictionary("same.vcb", {"a", "at", "ta", "ate", "eat", "tea"});
    std::ifstream a("72.{}", std::ios::binary), b("same.vcb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));

    DeleteSubsetFiles();
    EXPECT_FALSE(std::filesystem::exists("71.{}"));
    EXPECT_FALSE(std::filesystem::exists("72.{}"));
}

TEST_F(SubsetTest, SameFromLettersReuseTheLastBuild) {
    enginetest::testHost.instance = 0x9;
    Dictionary("english.vcb", {"at", "ate", "tea"});
    BuildCatalogue();
    ASSERT_EQ(SubsetsReady, BuildSubsets("aet"));
    std::filesystem::remove("91.{}");
    matchCount = 0;
    wordsChecked = 0;
    EXPECT_EQ(SubsetsReady, BuildSubsets("aet"));  // nothing read, nothing written
    EXPECT_FALSE(std::filesystem::exists("91.{}"));
    EXPECT_EQ(0, wordsChecked);
    EXPECT_EQ(SubsetsReady, BuildSubsets("aetx"));  // other letters build again
    EXPECT_TRUE(std::filesystem::exists("91.{}"));
}

TEST_F(SubsetTest, AReadOnlySubsetFileStopsTheBuild) {
    enginetest::testHost.instance = 0xB;
    Dictionary("english.vcb", {"at"});
    BuildCatalogue();
    { std::ofstream("B1.{}") << "old"; }
    ASSERT_TRUE(DosSetReadOnly("B1.{}", true));
    std::snprintf(lastSubsetFrom, sizeof lastSubsetFrom, "%s", "old");
    EXPECT_EQ(SubsetsCannotWrite, BuildSubsets("at"));
    EXPECT_STREQ("", lastSubsetFrom);
    ASSERT_EQ(1u, enginetest::testHost.stops.size());
    EXPECT_EQ(
        "Unable to create file for Dictionary Subset\n\nPlease check that files of type '.{}' "
        "have not\nbeen set to 'READ ONLY'",
        enginetest::testHost.stops[0].text);
}

TEST_F(SubsetTest, AFullDiskLeavesNoSubsetBehind) {
    enginetest::testHost.instance = 0xC;
    Dictionary("english.vcb", {"at", "ate", "tea"});
    BuildCatalogue();
    DosInjectFault(DosOp::Write, 1, true);
    EXPECT_EQ(SubsetsCannotWrite, BuildSubsets("aet"));
    DosClearFaults();
    EXPECT_FALSE(std::filesystem::exists("C1.{}"));
    EXPECT_STREQ("", lastSubsetFrom);
    EXPECT_EQ(1u, enginetest::testHost.stops.size());
}

// A subset is a scratch file: put in place whole, but never waited on to reach the disk (a
// sync that would fail is never asked for).
TEST_F(SubsetTest, ASubsetIsNotSyncedToTheDisk) {
    enginetest::testHost.instance = 0xD;
    Dictionary("english.vcb", {"at", "ate", "tea"});
    BuildCatalogue();
    DosInjectFault(DosOp::Sync, 1);
    EXPECT_EQ(SubsetsReady, BuildSubsets("aet"));
    DosClearFaults();
    EXPECT_EQ((WordList{"at", "ate", "tea"}), ReadDictionary("D1.{}"));
    EXPECT_TRUE(enginetest::testHost.stops.empty());
}

TEST_F(SubsetTest, AMultiWordSearchReadsTheSubsetsAndFindsTheSame) {
    enginetest::testHost.instance = 0xD;
    Dictionary("a.vcb", {"a", "at", "do", "go", "act", "cat", "cod", "dog", "god", "tag"});
    Dictionary("b.vcb", {"cog", "cot", "goat", "dot", "toga", "coda"});
    UserDictionary({"ag", "doc"});
    Request("* !", "catdog");

    RunSearch();
    const std::vector<std::string> direct = Records();
    EXPECT_FALSE(direct.empty());

    ASSERT_EQ(SubsetsReady, BuildSubsets(searchRequest.fromLetters));
    subsetsBuilt = 1;
    readerBufferSize = MultiWordReaderBufferSize;
    // The subsets are what the search reads now: the full dictionaries are not needed.
    std::filesystem::rename("a.vcb", "a.old");
    std::filesystem::rename("b.vcb", "b.old");
    enginetest::testHost.records.clear();
    SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    EXPECT_EQ(direct, Records());
}

}  // namespace

namespace {

TEST_F(SubsetTest, AStoppedBuildIsNeverReused) {
    enginetest::testHost.instance = 0xE;
    Dictionary("english.vcb", AllStrings("aeost", 4));
    BuildCatalogue();
    StopAtYield(1);  // the first yield comes after 200 words
    EXPECT_EQ(SubsetsStopped, BuildSubsets("aeost"));
    EXPECT_STREQ("", lastSubsetFrom);
    enginetest::testHost.stopAtYield = 0;
    matchCount = 0;
    EXPECT_EQ(SubsetsReady, BuildSubsets("aeost"));  // built again, in full
    EXPECT_EQ(5 + 20 + 60 + 120, matchCount);        // strings of distinct letters
}

}  // namespace

namespace {

TEST_F(SubsetTest, AnInvalidDictionaryGivesAnEmptySubset) {
    enginetest::testHost.instance = 0xF;
    { std::ofstream("a.vcb", std::ios::binary) << "not a dictionary"; }
    Dictionary("b.vcb", {"at", "cow"});
    Dictionary("c.vcb", {"tea"});
    EXPECT_EQ(3, BuildCatalogue());
    ASSERT_EQ(SubsetsReady, BuildSubsets("aet"));
    EXPECT_EQ(1560u, std::filesystem::file_size("F1.{}"));
    EXPECT_EQ((std::vector<uint32_t>(IndexEntries, 1560)), Index("F1.{}"));
    EXPECT_EQ(WordList{"at"}, ReadDictionary("F2.{}"));
    EXPECT_EQ(WordList{"tea"}, ReadDictionary("F3.{}"));
}

TEST_F(SubsetTest, ADictionaryThatWillNotOpenStopsTheBuild) {
    enginetest::testHost.instance = 0x10;
    Dictionary("a.vcb", {"at"});
    BuildCatalogue();
    std::filesystem::remove("a.vcb");
    EXPECT_EQ(SubsetsStopped, BuildSubsets("aet"));
    EXPECT_STREQ("", lastSubsetFrom);
}

}  // namespace

namespace {

TEST_F(SubsetTest, SubsetNumbersFollowTheCatalogue) {
    // A dictionary that appears after the catalogue was built is not searched, so it gets no
    // subset either: subset n is always of catalogue entry n, the file the driver would read.
    enginetest::testHost.instance = 0x11;
    Dictionary("b.vcb", {"at"});
    BuildCatalogue();
    Dictionary("a.vcb", {"tea"});  // sorts before b.vcb
    ASSERT_EQ(SubsetsReady, BuildSubsets("aet"));
    EXPECT_EQ(WordList{"at"}, ReadDictionary("111.{}"));
    EXPECT_FALSE(std::filesystem::exists("112.{}"));
}

}  // namespace
