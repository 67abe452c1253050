// Fixtures of the engine tests: a temporary directory, dictionaries compiled into it with the
// program's own writer, raw bytes for the damaged-file cases, letter pools, and a helper that
// runs a pattern through a reader and collects what it hands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dictionary_compiler.h"
#include "engine/dictionary_reader.h"
#include "engine/search_state.h"

namespace enginetest {

// A fresh directory under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Compiles `words` (sorted and de-duplicated first) into the dictionary file `path`.
void CompileDictionary(const std::string& path, std::vector<std::string> words);
// Writes `words` in the order given through DictionaryWriter (as the subset builder does).
void WriteWordsInOrder(const std::string& path, const std::vector<std::string>& words);

// `count` pseudo-random words (the same for the same seed) of `shortest` to `longest` letters,
// each letter drawn from `letters`.
std::vector<std::string> RandomWords(uint32_t seed, int count, const std::string& letters, int shortest, int longest);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// A pool as FROM letters make it: each lower-case letter once per occurrence; an upper-case
// letter any number of times (which makes the total 255).
LetterPool PoolOf(const char* letters);

// Puts the search state back to what a new search starts with.
void ResetSearchState();

struct ReaderRun {
    std::vector<std::string> words;  // the candidates, in order
    std::vector<int> lengths;        // wordLength() after each
    int code = -1;                   // the code that ended the run
    int64_t checked = 0;             // wordsChecked afterwards
};

// Sets up `pattern` on `reader` and draws candidates until a non-zero code.
ReaderRun Collect(DictionaryReader& reader, const char* pattern, const LetterPool* pool = nullptr,
            int16_t minLength = 0, int16_t startLetter = 0);
// The same on a fresh CompressedDictionaryReader over `path` (search state reset first).
ReaderRun CollectFrom(const std::string& path, const char* pattern, const LetterPool* pool = nullptr,
                int16_t minLength = 0, int16_t startLetter = 0);

}  // namespace enginetest
