// Fixtures of the engine tests: a temporary directory, dictionaries compiled into it with the
// program's own writer, raw bytes for the damaged-file cases, letter pools, and a helper that
// runs a pattern through a reader and collects what it hands out, and the tests' own host of a
// search (no results file, no window, no message queue).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dictionary_compiler.h"
#include "engine/dictionary_reader.h"
#include "engine/search_driver.h"
#include "engine/search_host.h"
#include "engine/search_state.h"
#include "engine/user_dictionary_reader.h"

namespace enginetest {

// A message a search or subset build stopped with, as the host was given it.
struct HostStop {
    StopOwner owner;
    std::string text;
    std::string caption;
};
// The texts the host notes for cannotOpenDictionary: one stop, and a second one when the
// system had no file left.
inline const std::string CannotOpenStop = "(a dictionary could not be opened)";
inline const std::string NoMoreFilesStop = "(no file left to open)";

// What the tests' host answers with, and what it was given. Installed (and put back to these
// defaults) by InstallTestHost; the engine tests' main installs it before the first test.
struct TestHost {
    std::string userDictionary = UserDictionaryFileName;
    int16_t width = SearchLineSize;  // records longer than this are not the sink's
    size_t takeAtMost = 0;           // the sink stops after this many records (0: never)
    size_t refuseAfter = 0;          // the sink refuses every record after this many (0: never)
    int runs = 0;                    // the runs of more than one record handed to it at once
    int stopAtYield = 0;             // the yield that sets abortFlag, as a Stop button would
    bool minimised = false;
    ProgramInstance instance = 0;
    std::function<void()> onYield;   // runs at every yield, before abortFlag is looked at

    int yields = 0;
    std::vector<std::string> records;  // the texts appended, in order
    std::vector<HostStop> stops;
};
extern TestHost testHost;
void InstallTestHost();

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
