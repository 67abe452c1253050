// The engine tests run with a host of their own (engine_harness.h) and the layer's virtual clock:
// no window, no message queue, no results file.
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/kernel/clock.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseVirtualClock(true);
    enginetest::InstallTestHost();
    return RUN_ALL_TESTS();
}
