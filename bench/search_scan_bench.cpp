// The whole search against its decoder: one-word searches of the huge list run in the process
// as kestrum-cli runs them (the program's host, the records into a results file of a working
// directory of their own), so that the per-match work shows without the start of a process.
//
//   build/bench/kestrum_bench --benchmark_filter=SearchScan
//
// Debian's wamerican-huge (/usr/share/dict/american-english-huge) is compiled as the default
// dictionary takes a list (lower-case words of 1 to 15 letters, of the single letters only a and
// i). "words_per_second" is Words Checked per second, to set beside DecodeWholeDictionary's.
// - SearchScan/star: FIND "*", every word a record.
// - SearchScan/star_plain: the same with each match written through the line-building path
//   (searchWordsDirect off).
// - SearchScan/zz, zz_plain: FIND "*zz*", with and without the search for the inner letters in
//   the words decoded ahead.
// - SearchCount/quiet, listed: FIND "*" with the records going to no file, as kestrum-cli -q
//   and a listing to a file or pipe take them (counted, or gathered as lines and handed on);
//   the _one_by_one variants hand the sink each word decoded ahead on its own
//   (searchRecordsAtOnce off).
// - SearchScan/zz, qu, xyl and their _decoded cases: FIND "*zz*", "*qu*", "*xyl*" with and
//   without the pass over the words that lack the pattern's rare letter (every word decoded).
// - LetterPass/zz, qu, xyl and their _decoded cases: the same patterns through one reader's
//   candidate loop alone, over the file's bytes held in memory (no file reads, no records), so
//   that the pass itself shows without the noise of the file system.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine/dictionary_compiler.h"
#include "engine/dictionary_reader.h"
#include "engine/search_driver.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "results/results_file.h"

namespace {

// The working directory of the scans, with the huge list compiled into it; empty (and why in
// `problem`) when the list is missing.
struct ScanDirectory {
    std::string path;
    std::string problem;
};

const ScanDirectory& Directory() {
    static const ScanDirectory d = [] {
        ScanDirectory made;
        char pattern[] = "/tmp/kestrum-scan-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            made.problem = "cannot make a directory";
            return made;
        }
        std::ifstream in("/usr/share/dict/american-english-huge");
        std::vector<std::string> words;
        for (std::string w; std::getline(in, w);) {
            bool lower = !w.empty() && w.size() <= 15;
            for (char c : w) lower = lower && c >= 'a' && c <= 'z';
            if (lower && (w.size() > 1 || w == "a" || w == "i")) words.push_back(w);
        }
        if (words.empty()) {
            made.problem = "/usr/share/dict/american-english-huge is missing (Debian package wamerican-huge)";
            return made;
        }
        SortDictionaryWords(words);
        const std::string file = std::string(pattern) + "/english.vcb";
        if (WriteDictionaryFile(file.c_str(), words) != CompileOk) {
            made.problem = "cannot write " + file;
            return made;
        }
        made.path = pattern;
        static std::string removeAtExit = made.path;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return made;
    }();
    return d;
}

void SearchScan(benchmark::State& state, const char* find, bool fast, bool letterPass = true) {
    const ScanDirectory& d = Directory();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(d.path);
    BuildCatalogue();
    std::memset(&searchRequest, 0, sizeof searchRequest);
    std::snprintf(searchRequest.findText, FindTextSize, "%s", find);
    std::snprintf(searchRequest.findPattern, FindTextSize, "%s", find);
    searchWordsDirect = fast;
    DictionaryReader::UseLiteralSearch(fast ? DictionaryReader::LiteralSearch::Vector
                                            : DictionaryReader::LiteralSearch::Off);
    DictionaryReader::UseLetterPass(fast && letterPass);
    int64_t checked = 0;
    int64_t matches = 0;
    for (auto _ : state) {
        if (CreateResultsFile() != 1) {
            state.SkipWithError("cannot create the results file");
            break;
        }
        SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
        CloseResultsFile();
        checked += wordsChecked;
        matches = matchCount;
        std::remove(resultsFileName);
    }
    searchWordsDirect = true;
    DictionaryReader::UseLiteralSearch(DictionaryReader::LiteralSearch::Vector);
    DictionaryReader::UseLetterPass(true);
    std::filesystem::current_path(previous);
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
    state.counters["matches"] = static_cast<double>(matches);
}

void LetterPass(benchmark::State& state, const char* find, bool letterPass) {
    const ScanDirectory& d = Directory();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    const std::string file = d.path + "/english.vcb";
    DictionaryReader::UseLetterPass(letterPass);
    // The second reader of a file inside a scope reads it whole and decodes from memory.
    DictionaryBytesScope scope;
    CompressedDictionaryReader first(file.c_str(), OneWordReaderBufferSize);
    CompressedDictionaryReader reader(file.c_str(), OneWordReaderBufferSize);
    if (!reader.readsSharedBytes()) state.SkipWithError("the file is not held in memory");
    const LetterPool none{};
    int64_t checked = 0;
    int64_t matches = 0;
    char out[MaxWordLength + 2];
    for (auto _ : state) {
        wordsChecked = 0;
        matches = 0;
        for (int code = reader.nextCandidate(out, find, &none, 0, 0); code == CandidateFound;
             code = reader.nextCandidate(out, nullptr, &none, 0, 0))
            ++matches;
        checked += wordsChecked;
    }
    DictionaryReader::UseLetterPass(true);
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
    state.counters["matches"] = static_cast<double>(matches);
}

size_t linesHanded = 0;
void TakeLines(const char*, size_t bytes) { linesHanded += bytes; }

void SearchCount(benchmark::State& state, bool listed, bool atOnce) {
    const ScanDirectory& d = Directory();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(d.path);
    BuildCatalogue();
    std::memset(&searchRequest, 0, sizeof searchRequest);
    std::snprintf(searchRequest.findText, FindTextSize, "*");
    std::snprintf(searchRequest.findPattern, FindTextSize, "*");
    searchRecordsAtOnce = atOnce;
    int64_t checked = 0;
    linesHanded = 0;
    for (auto _ : state) {
        StartResultsCount(listed ? TakeLines : nullptr);
        SearchWords(0, searchRequest.findPattern, StartingPool(), "", 0, 0, 0);
        CloseResultsFile();
        checked += wordsChecked;
    }
    searchRecordsAtOnce = true;
    std::filesystem::current_path(previous);
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
    state.counters["matches"] = static_cast<double>(matchCount);
    state.counters["line_bytes"] = static_cast<double>(linesHanded) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(SearchCount, quiet, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchCount, quiet_one_by_one, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchCount, listed, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchCount, listed_one_by_one, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, star, "*", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, star_plain, "*", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, zz, "*zz*", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, zz_plain, "*zz*", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, zz_decoded, "*zz*", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, qu, "*qu*", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, qu_decoded, "*qu*", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, xyl, "*xyl*", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchScan, xyl_decoded, "*xyl*", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LetterPass, zz, "*zz*", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LetterPass, zz_decoded, "*zz*", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LetterPass, qu, "*qu*", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LetterPass, qu_decoded, "*qu*", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LetterPass, xyl, "*xyl*", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LetterPass, xyl_decoded, "*xyl*", false)->Unit(benchmark::kMicrosecond);
