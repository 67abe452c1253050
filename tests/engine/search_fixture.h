// A working directory of its own for a search: dictionaries compiled from word lists with the
// program's own writer, an optional user dictionary, the catalogue, and the records a search
// gave the tests' host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_writer.h"
#include "engine/search_driver.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "engine_harness.h"
#include "platform/kernel/files.h"

using WordList = std::vector<std::string>;

// Dictionary order: by length, then by the bytes of the word.
inline WordList DictionaryOrder(WordList words) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Compiles `words` into the compressed dictionary `path` with the program's writer.
inline void WriteDictionary(const std::string& path, const WordList& words) {
    DosFile* file = DosOpen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    DictionaryWriter writer;
    ASSERT_EQ(WriterOk, writer.begin(file));
    const int32_t before = matchCount;
    for (const std::string& w : DictionaryOrder(words)) ASSERT_EQ(WriterOk, writer.writeWord(w.c_str())) << w;
    ASSERT_EQ(WriterOk, writer.finish());
    ASSERT_EQ(0, DosClose(file));
    matchCount = before;
}

// Every word of a compressed dictionary, in file order.
inline WordList ReadDictionary(const std::string& path) {
    WordList words;
    const LetterPool none{};
    CompressedDictionaryReader reader(path.c_str(), 5120);
    char word[MaxWordLength + 1];
    int code = reader.nextCandidate(word, "*", &none, 0, 0);
    while (code == CandidateFound) {
        words.emplace_back(word);
        code = reader.nextCandidate(word, nullptr, nullptr, 0, 0);
    }
    return words;
}

// Every string of 1 to `longest` letters over `letters`: a dictionary large enough that a
// search yields many times.
inline WordList AllStrings(const std::string& letters, size_t longest) {
    WordList words;
    WordList last = {""};
    for (size_t length = 1; length <= longest; ++length) {
        WordList next;
        for (const std::string& stem : last) {
            for (char c : letters) next.push_back(stem + c);
        }
        words.insert(words.end(), next.begin(), next.end());
        last = next;
    }
    return words;
}

// Asks the search to stop at the n-th yield, as the results window's Exit or the subset
// dialog's Cancel would; enginetest::testHost.yields counts them.
inline void StopAtYield(int n) {
    enginetest::testHost.yields = 0;
    enginetest::testHost.stopAtYield = n;
}

class SearchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        enginetest::InstallTestHost();
        char pattern[] = "/tmp/kestrum-search-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
        std::memset(&searchRequest, 0, sizeof searchRequest);
        subsetsBuilt = 0;
        readerBufferSize = OneWordReaderBufferSize;
        lastSubsetFrom[0] = '\0';
        abortFlag = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(directory, ignored);
        abortFlag = 0;
        enginetest::InstallTestHost();
    }

    void Dictionary(const std::string& name, const WordList& words) { WriteDictionary(name, words); }
    // The user dictionary as the program keeps it: by length, then alphabetical, CR LF lines.
    void UserDictionary(const WordList& words) {
        std::ofstream out("kestrum.usr", std::ios::binary);
        for (const std::string& w : DictionaryOrder(words)) out << w << "\r\n";
    }

    // Fills the request as validation leaves it: findPattern as given (already normalised).
    void Request(const char* pattern, const char* from, bool useAll = false, bool suppress = false,
                 const char* include = "", const char* exclude = "") {
        std::memset(&searchRequest, 0, sizeof searchRequest);
        std::snprintf(searchRequest.findText, FindTextSize, "%s", pattern);
        std::snprintf(searchRequest.findPattern, FindTextSize, "%s", pattern);
        std::snprintf(searchRequest.fromLetters, FromLettersSize, "%s", from);
        std::snprintf(searchRequest.includeLetters, IncludeLettersSize, "%s", include);
        std::snprintf(searchRequest.excludeLetters, ExcludeLettersSize, "%s", exclude);
        searchRequest.useAllFromLetters = useAll ? 1 : 0;
        searchRequest.multiWord =
            (std::strchr(pattern, ' ') != nullptr || std::strchr(pattern, '!') != nullptr) ? 1 : 0;
        searchRequest.suppressPermutations = (suppress && searchRequest.multiWord == 1) ? 1 : 0;
    }

    // Runs the search as the results window does (its records to the host, which forgets the
    // ones of an earlier search, and both counters from 0 as a new results file starts them);
    // returns the driver's code.
    int16_t RunSearch() {
        BuildCatalogue();
        enginetest::testHost.records.clear();
        wordsChecked = 0;
        matchCount = 0;
        return SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
    }

    // The records the search gave the host, as given (each word followed by one blank).
    std::vector<std::string> RawRecords() { return enginetest::testHost.records; }
    // The records without their trailing blanks.
    std::vector<std::string> Records() {
        std::vector<std::string> lines;
        for (std::string r : RawRecords()) {
            while (!r.empty() && r.back() == ' ') r.pop_back();
            lines.push_back(r);
        }
        return lines;
    }

    std::string directory;
    std::filesystem::path previous;
};
