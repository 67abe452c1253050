/*
 * Lets the engine run in a test without a window or a results file: testSearchHost is a table of
 * functions that answer the engine's calls from the global testHost and note there what the engine
 * hands over. A test calls InstallTestHost for clean defaults, sets fields of testHost, runs a
 * search, then reads back its records, stops and yields. The other helpers make dictionary files
 * through the engine's own writer, and Collect draws candidates from a reader until the code is no
 * longer CandidateFound. The search counters are globals, so CollectFrom resets them before it
 * builds its reader.
 */
#include "engine_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_compiler.h"
#include "engine/dictionary_writer.h"
#include "platform/kernel/files.h"

namespace enginetest {

TestHost testHost;

namespace {

int TakeRecord(const char* text, size_t length) {
    // The refusal is tested before the text is stored and the limit after it. With refuseAfter 2
    // the third record is refused and not kept; with takeAtMost 2 the second is kept and answered
    // RecordTakenLast.
    if (testHost.refuseAfter != 0 && testHost.records.size() >= testHost.refuseAfter) return RecordRefused;
    testHost.records.emplace_back(text, length);
    const bool last = testHost.takeAtMost != 0 && testHost.records.size() >= testHost.takeAtMost;
    return last ? RecordTakenLast : RecordTaken;
}

// A run taken as its records one by one.
int TakeRecords(const char* first, size_t stride, size_t length, int count, int& last) {
    if (count > 1) ++testHost.runs;
    int taken = 0;
    last = RecordTaken;
    // A refused record is left out of the returned count, the last one taken is in it: a run of 5
    // with takeAtMost 3 and nothing recorded yet returns 3, with last set to RecordTakenLast.
    while (taken < count) {
        last = TakeRecord(first + static_cast<size_t>(taken) * stride, length);
        if (last == RecordRefused) break;
        ++taken;
        if (last == RecordTakenLast) break;
    }
    return taken;
}

const SearchHost testSearchHost = {
    [] { return testHost.userDictionary.c_str(); },
    [] { return UserDictionaryBufferSize; },
    [] { return testHost.width; },
    TakeRecord,
    TakeRecords,
    [] {
        // The count is raised before the comparison, so the first yield is number 1 and a
        // stopAtYield of 0 matches none. onYield may change abortFlag itself, and the answer
        // follows that change.
        if (++testHost.yields == testHost.stopAtYield) abortFlag = 1;
        if (testHost.onYield) testHost.onYield();
        return abortFlag == 1 ? 1 : 0;
    },
    [] { return testHost.minimised; },
    [] { return testHost.instance; },
    [](bool noMoreFiles) {
        testHost.stops.push_back({StopOwner::Progress, CannotOpenStop, ""});
        if (noMoreFiles) testHost.stops.push_back({StopOwner::Progress, NoMoreFilesStop, ""});
    },
    [](StopOwner owner, const char* text, const char* caption) { testHost.stops.push_back({owner, text, caption}); },
};

}  // namespace

void InstallTestHost() {
    // Replacing the whole object also drops onYield, which may hold references to locals of the
    // test that set it.
    testHost = TestHost{};
    SetSearchHost(&testSearchHost);
}

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/kestrum-engine-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory";
        return;
    }
    dir = made;
}

TempDir::~TempDir() {
    // An empty name means the constructor failed and there is nothing to remove.
    if (dir.empty()) return;
    std::error_code ignored;
    // Read-only files made by a test must go too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
}

void CompileDictionary(const std::string& path, std::vector<std::string> words) {
    SortDictionaryWords(words);
    ASSERT_EQ(WriteDictionaryFile(path.c_str(), words), CompileOk) << path;
}

void WriteWordsInOrder(const std::string& path, const std::vector<std::string>& words) {
    DosFile* file = DosOpen(path.c_str(), "wb");
    // An ASSERT leaves only this helper, not the test that called it, which runs on after the
    // failure.
    ASSERT_NE(file, nullptr) << path;
    DictionaryWriter writer;
    ASSERT_EQ(writer.begin(file), WriterOk);
    for (const std::string& w : words) ASSERT_EQ(writer.writeWord(w.c_str()), WriterOk) << w;
    ASSERT_EQ(writer.finish(), WriterOk);
    ASSERT_EQ(DosClose(file), 0);
}

std::vector<std::string> RandomWords(uint32_t seed, int count, const std::string& letters, int shortest, int longest) {
    std::vector<std::string> words;
    uint32_t state = seed;
    const auto next = [&state] {
        // The low bits of such a generator repeat after short cycles, so only the upper 16 are
        // handed out. Seed 1 gives 16838 first; for lengths 1 to 15 that makes 1 + 16838 % 15 = 9
        // letters.
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int n = 0; n < count; ++n) {
        const int length = shortest + static_cast<int>(next() % static_cast<uint32_t>(longest - shortest + 1));
        std::string w;
        for (int i = 0; i < length; ++i) w += letters[next() % letters.size()];
        words.push_back(w);
    }
    return words;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

LetterPool PoolOf(const char* letters) {
    LetterPool pool = {};
    for (const char* p = letters; *p != '\0'; ++p) {
        const bool upper = *p >= 'A' && *p <= 'Z';
        const char lc = upper ? static_cast<char>(*p - 'A' + 'a') : *p;
        uint8_t& count = pool.count[lc - 'a'];
        // Once unlimited, a letter's count and the total stay so: "aAb" ends with a and the total
        // at UnlimitedCount and b at 1.
        if (count != UnlimitedCount) {
            if (upper) {
                count = UnlimitedCount;
                pool.total = UnlimitedCount;
            } else {
                ++count;
                if (pool.total != UnlimitedCount) ++pool.total;
            }
        }
        // Outside the test above, so a vowel counts once per character given even when its letter
        // is already unlimited.
        if (IsVowelLetter(lc)) ++pool.vowels;
    }
    return pool;
}

void ResetSearchState() {
    wordsChecked = 0;
    matchCount = 0;
    abortFlag = 0;
    pauseState = 0;
}

ReaderRun Collect(DictionaryReader& reader, const char* pattern, const LetterPool* pool, int16_t minLength,
            int16_t startLetter) {
    // Stands in for a null pool on the first call: no letters at all.
    static const LetterPool none = {};
    ReaderRun run;
    char out[MaxWordLength + 1];
    int code = reader.nextCandidate(out, pattern, pool != nullptr ? pool : &none, minLength, startLetter);
    while (code == CandidateFound) {
        run.words.emplace_back(out);
        run.lengths.push_back(reader.wordLength());
        if (run.words.size() > 1000000) break;  // a reader that never ends fails below
        // Null pattern and pool go on with the search that the first call set up.
        code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
    }
    run.code = code;
    // Taken from the global counter, so a caller of Collect that wants this run's count alone must
    // reset the search state first.
    run.checked = wordsChecked;
    return run;
}

ReaderRun CollectFrom(const std::string& path, const char* pattern, const LetterPool* pool, int16_t minLength,
                int16_t startLetter) {
    ResetSearchState();
    CompressedDictionaryReader reader(path.c_str(), 5120);
    return Collect(reader, pattern, pool, minLength, startLetter);
}

}  // namespace enginetest
