// Writing results records: what a search pays per match outside the engine.
//
//   cmake --build build-bench -j8 --target kestrum_bench
//   build-bench/bench/kestrum_bench --benchmark_filter='ResultsRecords|RecordBytes'
//
// ResultsRecords/N creates the results file of a "!" search over 15 FROM letters (records of
// 34 bytes, as in the 15-letter anagram case), appends N records of 12 to 16 characters with
// AppendResultRecord and closes the file: the whole write path (record padding, the block of
// records, the file services, the stream and the kernel). RecordBytes/N writes the same bytes,
// already laid out, with one fwrite per 64 KB: what writing the file costs at the least. Both
// report records per second; the ratio between them is the cost of the path per record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search_state.h"
#include "results/results_file.h"

namespace {

// Record texts of the 15-letter case's kind: three to five words, each followed by a blank.
std::vector<std::string> SampleTexts() {
    const char* const words[] = {"a", "an", "ago", "soul", "ration", "gnus", "lotion", "oar",
                                 "sang", "mural", "tins", "loan"};
    std::vector<std::string> texts;
    for (int i = 0; i < 1024; ++i) {
        std::string text;
        for (int w = 0; w < 3 + i % 3; ++w) {
            text += words[(i * 7 + w * 5) % 12];
            text += ' ';
        }
        texts.push_back(text.substr(0, 16));
    }
    return texts;
}

// Runs the benchmark's body in a fresh temporary directory, the results file's home.
class InTemporaryDirectory {
public:
    InTemporaryDirectory() : previous_(std::filesystem::current_path()) {
        char pattern[] = "/tmp/kestrum-records-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) {
            dir_ = made;
            std::filesystem::current_path(dir_);
        }
    }
    ~InTemporaryDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return !dir_.empty(); }

private:
    std::filesystem::path previous_;
    std::string dir_;
};

void ResultsRecords(benchmark::State& state) {
    const int64_t records = state.range(0);
    const std::vector<std::string> texts = SampleTexts();
    InTemporaryDirectory dir;
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const SearchRequest saved = searchRequest;
    std::strcpy(searchRequest.findPattern, "!");
    std::strcpy(searchRequest.fromLetters, "anagramsolution");
    searchRequest.multiWord = 1;
    for (auto _ : state) {
        if (CreateResultsFile() != 1) {
            state.SkipWithError("the results file could not be created");
            break;
        }
        for (int64_t i = 0; i < records; ++i) AppendResultRecord(texts[i & 1023].c_str());
        if (CloseResultsFile() != 0) {
            state.SkipWithError("the records could not be written");
            break;
        }
    }
    searchRequest = saved;
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["width"] = resultsLineWidth;
}

void RecordBytes(benchmark::State& state) {
    const int64_t records = state.range(0);
    const std::vector<std::string> texts = SampleTexts();
    constexpr size_t Width = 34;
    std::vector<char> body(static_cast<size_t>(records) * Width, ' ');
    for (int64_t i = 0; i < records; ++i)
        std::memcpy(body.data() + i * Width, texts[i & 1023].data(), texts[i & 1023].size());
    InTemporaryDirectory dir;
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    for (auto _ : state) {
        std::FILE* f = std::fopen("plain.tmp", "wb");
        if (f == nullptr) {
            state.SkipWithError("the file could not be created");
            break;
        }
        char header[ResultsHeaderSize] = {};
        std::fwrite(header, 1, sizeof header, f);
        for (size_t at = 0; at < body.size(); at += 65536)
            std::fwrite(body.data() + at, 1, std::min<size_t>(65536, body.size() - at), f);
        if (std::fclose(f) != 0) {
            state.SkipWithError("the bytes could not be written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
}

}  // namespace

BENCHMARK(ResultsRecords)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordBytes)->Arg(1000000)->Unit(benchmark::kMillisecond);
