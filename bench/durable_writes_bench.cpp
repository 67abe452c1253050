// What it costs that every file replaced in one step reaches the disk before the step counts
// as done (the file synced, renamed into place, its directory synced).
//
//   cmake --build build -j8 --target kestrum_bench
//   build/bench/kestrum_bench --benchmark_filter='AddNewWord|SaveResults|Replace'
//
// AddNewWord/N adds one word to a user dictionary of N words: the scans, the new list, the
// backup, and both replacements, as the dialog's Add Word does. SaveResults/N saves a results
// file of N records over an existing .kst, as Save does. Replace/N writes N bytes into a
// replacement and commits it, with (sync=1) and without (sync=0) the two syncs, the same
// rename either way: the difference is what the syncs cost on this disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/search_state.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "results/results_file.h"
#include "results/save_view.h"
#include "userdict/new_word.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own under the build's temporary directory, the working directory while
// a benchmark runs.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const char* name)
        : previous_(fs::current_path()),
          dir_(fs::temp_directory_path() / ("kestrum-bench-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~WorkingDirectory() {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

private:
    fs::path previous_, dir_;
};

// Six letters from `n`, from aaaaaa on: the words of the list, in the list's order.
std::string Word(long n, char first = 0) {
    std::string w(6, 'a');
    for (int k = 5; k >= 0; --k, n /= 26) w[static_cast<size_t>(k)] = static_cast<char>('a' + n % 26);
    if (first) w[0] = first;
    return w;
}

void AddNewWordToAList(benchmark::State& state) {
    WorkingDirectory dir("add");
    {
        std::ofstream list("kestrum.usr", std::ios::binary);
        for (long i = 0; i < state.range(0); ++i) list << Word(i) << "\r\n";
    }
    appInstance = 0x4B1;
    long n = 0;
    for (auto _ : state) {
        abortFlag = 0;
        const std::string word = Word(n++, 'z');
        if (AddNewWord(word.c_str(), 0) != ADDWORD_OK) state.SkipWithError("the add failed");
    }
    state.counters["adds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AddNewWordToAList)->Name("AddNewWord")->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

void SaveAResultsFile(benchmark::State& state) {
    WorkingDirectory dir("save");
    appInstance = 0x4B1;
    SetResultsFileName("");
    searchRequest = {};
    std::snprintf(searchRequest.findText, sizeof searchRequest.findText, "??????");
    std::snprintf(searchRequest.findPattern, sizeof searchRequest.findPattern, "??????");
    CreateResultsFile();
    for (long i = 0; i < state.range(0); ++i) {
        ++matchCount;
        AppendResultRecord(Word(i).c_str());
    }
    FinishResultsFile(0);
    CloseResultsFile();
    for (auto _ : state) {
        if (CopyResultsFile(0, "saved.kst") != 0) state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size("saved.kst")));
}
BENCHMARK(SaveAResultsFile)->Name("SaveResults")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The replacement without the layer's syncs, for the comparison: the same writes and rename.
void ReplaceWithoutSync(const std::string& bytes) {
    const int fd = open(".out.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    if (std::rename(".out.tmp", "out") != 0) std::abort();
}

void Replace(benchmark::State& state) {
    WorkingDirectory dir("replace");
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const bool sync = state.range(1) == 1;
    for (auto _ : state) {
        if (!sync) {
            ReplaceWithoutSync(bytes);
            continue;
        }
        DosFile* f = DosCreateReplacement("out", "wb", 65536);
        if (f == nullptr || DosWrite(f, bytes.data(), bytes.size()) != bytes.size() || DosCommitReplacement(f) != 0)
            state.SkipWithError("the replacement failed");
    }
}
BENCHMARK(Replace)->ArgNames({"bytes", "sync"})->ArgsProduct({{4096, 4 << 20}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
