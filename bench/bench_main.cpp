// The benchmarks run on the console backend, with the real clock, as kestrum-cli does.
#include <benchmark/benchmark.h>

#include "platform/windows.h"
#include "results/program_search_host.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!PlatformInit(Backend::Console)) return 1;
    InstallProgramSearchHost();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
