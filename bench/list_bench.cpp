// The results list over large results files: the virtual list box of the results window fed by
// the results list source, on the headless backend.
//
//   cmake --build build -j6 --target kestrum_bench
//   build/bench/kestrum_bench --benchmark_filter=ResultsList
//
// ResultsList/N writes a results file of N one-word records (17 bytes each) once, then in each
// iteration opens it in the list (CreateVirtualListBox on OUTPUT_DLG's list box), presses End,
// presses Home, releases the thumb in the middle of the scroll bar and closes the list; each step
// includes painting the list (UpdateWindow). Counters: the mean time of each step in microseconds (open_us,
// end_us, home_us, thumb_us; target under 50 ms each), "rss_growth_kb", how much the resident
// memory rose over the process's size before the first list was opened (the list must not grow
// with the file), and "peak_rss_kb", the process's peak so far. Run 10 thousand and 10 million
// side by side: the step times and the memory figures should be the same for both.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "engine/search_state.h"
#include "platform/backends/headless.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/list_source.h"
#include "results/results_file.h"
#include "vlistbox/virtual_list_box.h"

namespace {

constexpr int RecordWidth = 17;

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"), 0 when it cannot be read.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string name;
    while (in >> name) {
        if (name == std::string(key) + ":") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

std::string BenchFile(int64_t records) {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/kestrum-list-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made != nullptr ? made : "/tmp";
        std::atexit([] {
            std::error_code ignored;
            if (dir != "/tmp") std::filesystem::remove_all(dir, ignored);
        });
    }
    std::string path = dir + "/" + std::to_string(records) + ".kst";
    if (std::filesystem::exists(path)) return path;

    ResultsHeader header{};
    header.lineWidth = RecordWidth;
    header.signature = ResultsSignature;
    header.matchCount = static_cast<int32_t>(records);
    unsigned char bytes[ResultsHeaderSize];
    EncodeResultsHeader(header, bytes);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fwrite(bytes, 1, sizeof bytes, f);
    // Written through one small static buffer, so that making the file adds nothing to the
    // memory figures whatever its size.
    static char chunk[1 << 16];
    size_t used = 0;
    char record[32];
    for (int64_t k = 0; k < records; ++k) {
        std::snprintf(record, sizeof record, "%-*lld", RecordWidth, static_cast<long long>(k));
        std::memcpy(chunk + used, record, RecordWidth);
        used += RecordWidth;
        if (used + RecordWidth > sizeof chunk || k + 1 == records) {
            std::fwrite(chunk, 1, used, f);
            used = 0;
        }
    }
    std::fclose(f);
    return path;
}

BOOL PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The headless layer with a results window for the length of one benchmark; the console
// backend the other benchmarks use is put back afterwards.
class HeadlessResultsWindow {
public:
    HeadlessResultsWindow() {
        PlatformShutdown();
        ok_ = PlatformInit(Backend::Headless);
        appInstance = 0x51;
        ok_ = ok_ && LoadProgramResources(appInstance);
        headless::SetFailureHandler([this](const std::string& what) { problem_ = what; });
        mainWindow = 0;
        resultsWindow = ok_ ? CreateDialog(appInstance, "OUTPUT_DLG", 0, PlainDialogProc) : 0;
        list_ = resultsWindow ? GetDlgItem(resultsWindow, ResultsListId) : 0;
        if (list_) MoveWindow(list_, 1, 1, 41, 16, TRUE);  // 40 columns, 16 rows
        if (list_) UpdateWindow(resultsWindow);
    }
    ~HeadlessResultsWindow() {
        if (resultsWindow) DestroyWindow(resultsWindow);
        resultsWindow = 0;
        headless::SetFailureHandler(nullptr);
        PlatformShutdown();
        PlatformInit(Backend::Console);
    }
    HWND list() const { return list_; }
    const std::string& problem() const { return problem_; }

private:
    bool ok_ = false;
    HWND list_ = 0;
    std::string problem_;
};

double Micros(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count();
}

void ResultsList(benchmark::State& state) {
    const int64_t records = state.range(0);
    std::string path = BenchFile(records);
    if (path.empty()) {
        state.SkipWithError("cannot write the results file");
        return;
    }
    static long rssBefore = 0;
    if (rssBefore == 0) rssBefore = StatusKb("VmRSS");
    HeadlessResultsWindow window;
    HWND list = window.list();
    if (!list) {
        state.SkipWithError("no results window");
        return;
    }
    SetResultsFileName(path.c_str());
    searchRequest.multiWord = 0;

    double open = 0, end = 0, home = 0, thumb = 0;
    long rssMax = 0;
    LONG lastTop = -1;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        if (!CreateVirtualListBox(appInstance, resultsWindow, ResultsListId, ResultsListCallBack)) {
            state.SkipWithError("the list could not be created");
            return;
        }
        UpdateWindow(list);
        open += Micros(t);

        t = std::chrono::steady_clock::now();
        SendMessage(list, WM_KEYDOWN, VK_END, 0);
        UpdateWindow(list);
        end += Micros(t);

        t = std::chrono::steady_clock::now();
        SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
        UpdateWindow(list);
        home += Micros(t);

        t = std::chrono::steady_clock::now();
        SendMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(thumbRangeMax / 2), 0));
        UpdateWindow(list);
        thumb += Micros(t);

        HGLOBAL block = GetProp(list, VirtualListBoxProperty);
        lastTop = static_cast<VirtualListBoxState*>(GlobalLock(block))->topLine;
        GlobalUnlock(block);
        rssMax = std::max(rssMax, StatusKb("VmRSS"));
        DestroyVirtualListBox(list);
        SetWindowLong(list, GWL_WNDPROC, savedListBoxProc);
    }
    if (!window.problem().empty()) state.SkipWithError(window.problem().c_str());
    double n = static_cast<double>(state.iterations());
    state.counters["open_us"] = open / n;
    state.counters["end_us"] = end / n;
    state.counters["home_us"] = home / n;
    state.counters["thumb_us"] = thumb / n;
    state.counters["middle_top"] = static_cast<double>(lastTop);
    state.counters["rss_growth_kb"] = static_cast<double>(rssMax - rssBefore);
    state.counters["peak_rss_kb"] = static_cast<double>(StatusKb("VmHWM"));
}

BENCHMARK(ResultsList)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
