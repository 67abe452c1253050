// The engine tests run on the headless backend: message boxes are recorded and answered by the
// test's script, and the clock is virtual.
#include <gtest/gtest.h>

#include "platform/windows.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!PlatformInit(Backend::Headless)) return 3;
    const int result = RUN_ALL_TESTS();
    PlatformShutdown();
    return result;
}
