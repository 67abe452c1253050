// Decoding speed of the compressed dictionaries.
//
//   cmake --build build -j6 --target kestrum_bench
//   build/bench/kestrum_bench --benchmark_filter='Decode|Pattern'
//
// The default dictionary is compiled with the program's own writer from Debian's word lists
// (/usr/share/dict/american-english, package wamerican; and american-english-large when
// wamerican-large is installed) into a temporary directory once per run.
// - DecodeWholeDictionary/*: the pattern "*" over the whole file, as a one-word search without
//   FROM letters reads it; "words_per_second" is the figure to watch (target: 100 million).
//   large_plain: the same with the run decoder off, every word on the plain path.
// - CopyDictionaryBytes/*: copying the same file's bytes in memory, the limit of a full scan;
//   its "words_per_second" (the words those bytes hold, per second of copying) is the figure
//   to set beside DecodeWholeDictionary's.
// - PatternCQT/*: the pattern "c?t"; "words_read" is how many words the reader had to decode
//   (its section seeks and early ends keep that small).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_compiler.h"

namespace {

struct BenchDictionary {
    std::string path;     // empty when the word list is missing
    int64_t words = 0;
    std::string problem;
};

std::string BenchDirectory() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/kestrum-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made != nullptr ? made : "/tmp";
        std::atexit([] {
            std::error_code ignored;
            if (dir != "/tmp") std::filesystem::remove_all(dir, ignored);
        });
    }
    return dir;
}

BenchDictionary Compile(const char* list, const char* name) {
    BenchDictionary d;
    std::vector<std::string> words;
    int32_t skipped = 0;
    if (ReadWordList(list, words, skipped) != CompileOk) {
        d.problem = std::string(list) + " cannot be read (install its Debian package)";
        return d;
    }
    SortDictionaryWords(words);
    const std::string path = BenchDirectory() + "/" + name;
    if (WriteDictionaryFile(path.c_str(), words) != CompileOk) {
        d.problem = "cannot write " + path;
        return d;
    }
    d.path = path;
    d.words = static_cast<int64_t>(words.size());
    return d;
}

const BenchDictionary& Default() {
    static const BenchDictionary d = Compile("/usr/share/dict/american-english", "english.vcb");
    return d;
}

const BenchDictionary& Large() {
    static const BenchDictionary d = Compile("/usr/share/dict/american-english-large", "large.vcb");
    return d;
}

// Runs one pattern over the dictionary as a search would: a fresh reader, no FROM letters.
int64_t RunPattern(const std::string& path, const char* pattern, int64_t& found) {
    wordsChecked = 0;
    CompressedDictionaryReader reader(path.c_str(), 5120);
    const LetterPool none = {};
    char out[MaxWordLength + 1];
    found = 0;
    int code = reader.nextCandidate(out, pattern, &none, 0, 0);
    while (code == CandidateFound) {
        ++found;
        benchmark::DoNotOptimize(out);
        code = reader.nextCandidate(out, nullptr, nullptr, 0, 0);
    }
    return wordsChecked;
}

void DecodeWholeDictionary(benchmark::State& state, const BenchDictionary& (*which)(), bool runs) {
    const BenchDictionary& d = which();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    int64_t decoded = 0;
    int64_t found = 0;
    CompressedDictionaryReader::UseRunDecoder(runs);
    for (auto _ : state) decoded += RunPattern(d.path, "*", found);
    CompressedDictionaryReader::UseRunDecoder(true);
    if (found != d.words) {
        const std::string problem = "the reader handed out " + std::to_string(found) + " of " + std::to_string(d.words) + " words";
        state.SkipWithError(problem.c_str());
    }
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
    state.counters["words"] = static_cast<double>(d.words);
}

void PatternCQT(benchmark::State& state, const BenchDictionary& (*which)()) {
    const BenchDictionary& d = which();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    int64_t read = 0;
    int64_t found = 0;
    for (auto _ : state) read = RunPattern(d.path, "c?t", found);
    state.counters["words_read"] = static_cast<double>(read);
    state.counters["matches"] = static_cast<double>(found);
    state.counters["words_in_file"] = static_cast<double>(d.words);
}

}  // namespace

BENCHMARK_CAPTURE(DecodeWholeDictionary, default, &Default, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeWholeDictionary, large, &Large, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeWholeDictionary, large_plain, &Large, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PatternCQT, default, &Default)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PatternCQT, large, &Large)->Unit(benchmark::kMicrosecond);

namespace {

// The limit of a full scan: copying the dictionary's bytes in memory, as fast as this machine
// copies. "words_per_second" is the number of words those bytes hold times the copies per
// second, to set beside DecodeWholeDictionary's figure.
void CopyDictionaryBytes(benchmark::State& state, const BenchDictionary& (*which)()) {
    const BenchDictionary& d = which();
    if (d.path.empty()) {
        state.SkipWithError(d.problem.c_str());
        return;
    }
    std::vector<char> bytes;
    if (FILE* f = std::fopen(d.path.c_str(), "rb")) {
        char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(f);
    }
    std::vector<char> copy(bytes.size());
    int64_t copies = 0;
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        ++copies;
    }
    state.SetBytesProcessed(copies * static_cast<int64_t>(bytes.size()));
    state.counters["words_per_second"] =
        benchmark::Counter(static_cast<double>(copies * d.words), benchmark::Counter::kIsRate);
    state.counters["words"] = static_cast<double>(d.words);
}

}  // namespace

BENCHMARK_CAPTURE(CopyDictionaryBytes, default, &Default)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CopyDictionaryBytes, large, &Large)->Unit(benchmark::kMicrosecond);
