// Fuzz target: the user dictionary as a search reads it once (LoadUserWordList). The fuzzed bytes
// are the file's text.
//
// Whatever the file holds, the list must hold exactly its lines (split at LF, CR LF or a lone CR)
// that are words of 1 to 15 letters a-z, each once, in the search's order (by length, then by
// bytes), with each word's letter counts and vowels right and firstOfLength agreeing with them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "engine/user_word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("kestrum.usr", data, size);
    UserWordList list;
    fuzz::Check(LoadUserWordList(path.c_str(), list, nullptr) == UserWordList::Loaded, "the file is read");

    // The words the file holds, read the plain way.
    std::set<std::pair<size_t, std::string>> expected;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string line;
    const auto end = [&] {
        bool word = !line.empty() && line.size() <= 15;
        for (char c : line) word = word && c >= 'a' && c <= 'z';
        if (word) expected.insert({line.size(), line});
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            end();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            end();
        } else {
            line.push_back(text[i]);
        }
    }
    end();

    fuzz::Check(list.words.size() == expected.size(), "every word once");
    size_t k = 0;
    for (const auto& [length, word] : expected) {
        const UserWord& w = list.words[k++];
        fuzz::Check(w.length == length && std::string(w.text, w.length) == word, "the words in order", word);
        uint8_t counts[26] = {};
        uint8_t vowels = 0;
        for (char c : word) {
            ++counts[c - 'a'];
            if (std::strchr("aeiouy", c) != nullptr) ++vowels;
        }
        fuzz::Check(std::memcmp(counts, w.counts.n, 26) == 0 && w.vowels == vowels, "letter counts", word);
    }
    for (int length = 1; length <= 16; ++length) {
        uint32_t first = 0;
        while (first < list.words.size() && list.words[first].length < length) ++first;
        fuzz::Check(list.firstOfLength[length] == first, "firstOfLength");
    }
    return 0;
}
