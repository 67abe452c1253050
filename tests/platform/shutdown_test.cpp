// Ending the layer frees what the layer itself still holds for the program.
#include <gtest/gtest.h>

#include "platform/user/controls.h"
#include "platform/kernel/kernel.h"
#include "platform/windows.h"

TEST(PlatformShutdown, FreesTheClipboardsText) {
    ASSERT_TRUE(PlatformInit(Backend::Headless));
    const size_t before = GlobalLiveBlocks();
    SetClipboardText("copied");
    EXPECT_EQ(GlobalLiveBlocks(), before + 1);
    PlatformShutdown();
    EXPECT_EQ(GlobalLiveBlocks(), before);
}
