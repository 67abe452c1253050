// The dictionary catalogue: every ordinary "*.vcb" file of the working directory, once per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

class CatalogueTest : public SearchDirectory {
protected:
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (int i = 1; i <= dictCount; ++i) names.emplace_back(CatalogueEntry(i));
        return names;
    }
};

TEST_F(CatalogueTest, ListsOrdinaryDictionaryFilesInDirectoryOrder) {
    Dictionary("words.vcb", {"cat"});
    Dictionary("Extra.VCB", {"dog"});
    Dictionary("abc.vcb", {"eel"});
    std::filesystem::create_directory("folder.vcb");  // a directory is no dictionary
    Dictionary("notes.txt", {"cow"});
    Dictionary(".hidden.vcb", {"ant"});

    EXPECT_EQ(3, BuildCatalogue());
    EXPECT_EQ((std::vector<std::string>{"abc.vcb", "Extra.VCB", "words.vcb"}), Entries());
    EXPECT_EQ(nullptr, CatalogueEntry(0));
    EXPECT_EQ(nullptr, CatalogueEntry(4));
    EXPECT_TRUE(enginetest::testHost.stops.empty());
}

TEST_F(CatalogueTest, KeepsWhatItFoundUntilBuiltAgain) {
    Dictionary("one.vcb", {"cat"});
    EXPECT_EQ(1, BuildCatalogue());
    Dictionary("two.vcb", {"dog"});
    // A search uses the catalogue as built: the new dictionary is not read.
    Request("???", "");
    enginetest::testHost.records.clear();
    SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"cat"}), Records());
    EXPECT_EQ(1, dictCount);
}

TEST_F(CatalogueTest, EmptyDirectoryAndLongNames) {
    EXPECT_EQ(0, BuildCatalogue());
    ASSERT_NE(nullptr, pdictNames);  // room for one entry even when there are none

    // Names as Linux has them, up to the longest a file system allows, are kept whole, and
    // the search reads those files.
    const std::string forty = "american-english-with-forty-letters1.vcb";
    ASSERT_EQ(40u, forty.size());
    const std::string longest = std::string(251, 'x') + ".vcb";
    Dictionary(forty, {"cat"});
    Dictionary(longest, {"cot"});
    Dictionary("short.vcb", {"cut"});
    EXPECT_EQ(3, BuildCatalogue());
    EXPECT_EQ((std::vector<std::string>{forty, "short.vcb", longest}), Entries());
    EXPECT_TRUE(enginetest::testHost.stops.empty());
    Request("c?t", "");
    enginetest::testHost.records.clear();
    SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"cat", "cut", "cot"}), Records());
}

}  // namespace
