// The engine tests run on the headless backend: message boxes are recorded and answered by the
// test's script, and the clock is virtual.
#include <gtest/gtest.h>

#include "platform/windows.h"
#include "results/program_search_host.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!PlatformInit(Backend::Headless)) return 3;
    InstallProgramSearchHost();
    const int result = RUN_ALL_TESTS();
    PlatformShutdown();
    return result;
}
