// Decoding speed of the compressed dictionaries.
//
//   cmake --build build -j6 --target kestrum_bench
//   build/bench/kestrum_bench --benchmark_filter='Decode|Pattern'
//
// The default dictionary is compiled with the program's own writer from Debian's word lists
// (/usr/share/dict/american-english, package wamerican; american-english-large and
// american-english-huge when wamerican-large and wamerican-huge are installed) into a temporary
// directory once per run. KESTRUM_BENCH_HUGE_LIST names another list for "huge" (the speed
// suite gives it the very list its whole-program scan reads).
// - DecodeWholeDictionary/*: the pattern "*" over the whole file, as a one-word search without
//   FROM letters reads it; "words_per_second" is the figure to watch (target: 100 million);
//   "input_bytes_per_second" is the compressed bytes it gets through.
//   large_plain: the same with the run decoder off, every word on the plain path.
// - CopyDictionaryBytes/*: the limit of a full scan from memory: the file's bytes, repeated
//   through a buffer four times the last-level cache (so that they come from memory, not from
//   a cache the file would fit in), copied to another as large. Its bytes_per_second is the
//   figure to set beside DecodeWholeDictionary's input_bytes_per_second; "words_per_second" is
//   the words those bytes would hold, per second of copying.
// - PatternCQT/*: the pattern "c?t"; "words_read" is how many words the reader had to decode
//   (its section seeks and early ends keep that small).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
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
    int64_t bytes = 0;    // the compiled file's size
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
    std::error_code ignored;
    d.bytes = static_cast<int64_t>(std::filesystem::file_size(path, ignored));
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

const BenchDictionary& Huge() {
    const char* list = std::getenv("KESTRUM_BENCH_HUGE_LIST");
    static const BenchDictionary d =
        Compile(list != nullptr && *list != 0 ? list : "/usr/share/dict/american-english-huge", "huge.vcb");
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
    int64_t scans = 0;
    CompressedDictionaryReader::UseRunDecoder(runs);
    for (auto _ : state) {
        decoded += RunPattern(d.path, "*", found);
        ++scans;
    }
    CompressedDictionaryReader::UseRunDecoder(true);
    if (found != d.words) {
        const std::string problem = "the reader handed out " + std::to_string(found) + " of " + std::to_string(d.words) + " words";
        state.SkipWithError(problem.c_str());
    }
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
    state.counters["input_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(scans * d.bytes), benchmark::Counter::kIsRate);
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
BENCHMARK_CAPTURE(DecodeWholeDictionary, huge, &Huge, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeWholeDictionary, large_plain, &Large, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PatternCQT, default, &Default)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PatternCQT, large, &Large)->Unit(benchmark::kMicrosecond);

namespace {

// The size of the last-level cache: the largest "size" of the highest level in sysfs, else
// what sysconf says of level 3 and level 2, else 32 MiB.
size_t LastLevelCacheBytes() {
    int bestLevel = 0;
    size_t best = 0;
    for (int index = 0; index < 16; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        int level = 0;
        unsigned long size = 0;
        char unit = 0;
        FILE* f = std::fopen((dir + "level").c_str(), "r");
        if (f == nullptr) break;
        const bool gotLevel = std::fscanf(f, "%d", &level) == 1;
        std::fclose(f);
        f = std::fopen((dir + "size").c_str(), "r");
        if (f == nullptr) continue;
        const int got = std::fscanf(f, "%lu%c", &size, &unit);
        std::fclose(f);
        if (!gotLevel || got < 1) continue;
        size_t bytes = size;
        if (got == 2 && (unit == 'K' || unit == 'k')) bytes *= 1024;
        if (got == 2 && unit == 'M') bytes *= 1024 * 1024;
        if (level > bestLevel || (level == bestLevel && bytes > best)) {
            bestLevel = level;
            best = bytes;
        }
    }
    if (best > 0) return best;
    for (const int name : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = sysconf(name);
        if (bytes > 0) return static_cast<size_t>(bytes);
    }
    return size_t{32} << 20;
}

// The limit of a full scan: the dictionary's bytes copied from memory, as fast as this machine
// copies. The file is repeated through a buffer four times the last-level cache and the whole
// buffer copied to another as large, so that neither the reads nor the writes are served by a
// cache. "words_per_second" is the number of words the copied bytes would hold.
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
    if (bytes.empty()) {
        state.SkipWithError("the dictionary file is empty");
        return;
    }
    const size_t size = 4 * LastLevelCacheBytes();
    std::vector<char> source(size);
    for (size_t at = 0; at < size; at += bytes.size())
        std::memcpy(source.data() + at, bytes.data(), std::min(bytes.size(), size - at));
    std::vector<char> copy(size, 1);
    int64_t copies = 0;
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        ++copies;
    }
    const double copied = static_cast<double>(copies) * static_cast<double>(size);
    state.SetBytesProcessed(copies * static_cast<int64_t>(size));
    state.counters["words_per_second"] = benchmark::Counter(
        copied / static_cast<double>(bytes.size()) * static_cast<double>(d.words), benchmark::Counter::kIsRate);
    state.counters["buffer_bytes"] = static_cast<double>(size);
    state.counters["words"] = static_cast<double>(d.words);
}

}  // namespace

BENCHMARK_CAPTURE(CopyDictionaryBytes, default, &Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CopyDictionaryBytes, large, &Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CopyDictionaryBytes, huge, &Huge)->Unit(benchmark::kMillisecond);
