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
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(CatalogueTest, KeepsWhatItFoundUntilBuiltAgain) {
    Dictionary("one.vcb", {"cat"});
    EXPECT_EQ(1, BuildCatalogue());
    Dictionary("two.vcb", {"dog"});
    // A search uses the catalogue as built: the new dictionary is not read.
    Request("???", "");
    ASSERT_EQ(1, CreateResultsFile());
    SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    CloseResultsFile();
    EXPECT_EQ((std::vector<std::string>{"cat"}), Records());
    EXPECT_EQ(1, dictCount);
}

TEST_F(CatalogueTest, EmptyDirectoryAndNamesThatDoNotFit) {
    EXPECT_EQ(0, BuildCatalogue());
    ASSERT_NE(nullptr, pdictNames);  // room for one entry even when there are none

    // A name longer than 8.3 cannot be held whole: it is left out, and a message names it.
    Dictionary("longer-than-8.vcb", {"cat"});
    Dictionary("short.vcb", {"dog"});
    headless::Answer(IDOK);
    EXPECT_EQ(1, BuildCatalogue());
    EXPECT_EQ((std::vector<std::string>{"short.vcb"}), Entries());
    ASSERT_EQ(1u, headless::Boxes().size());
    EXPECT_NE(std::string::npos, headless::Boxes()[0].text.find("longer-than-8.vcb"));
}

}  // namespace
