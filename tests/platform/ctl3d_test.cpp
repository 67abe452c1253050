// The registry behind the three-dimensional look.
#include <gtest/gtest.h>

#include "platform/user/ctl3d.h"

TEST(Ctl3d, LookLastsFromAutoSubclassToTheLastUnregister) {
    EXPECT_FALSE(Ctl3dAutoSubclass(7));  // not registered
    EXPECT_FALSE(Ctl3dColorChange());
    EXPECT_FALSE(Ctl3dUnregister(7));

    EXPECT_TRUE(Ctl3dRegister(7));
    EXPECT_FALSE(Ctl3dLookActive());
    EXPECT_TRUE(Ctl3dAutoSubclass(7));
    EXPECT_TRUE(Ctl3dLookActive());

    unsigned generation = Ctl3dColorGeneration();
    EXPECT_TRUE(Ctl3dColorChange());
    EXPECT_EQ(generation + 1, Ctl3dColorGeneration());

    EXPECT_TRUE(Ctl3dRegister(7));
    EXPECT_TRUE(Ctl3dUnregister(7));
    EXPECT_TRUE(Ctl3dLookActive());  // one registration left
    EXPECT_TRUE(Ctl3dUnregister(7));
    EXPECT_FALSE(Ctl3dLookActive());
    EXPECT_FALSE(Ctl3dUnregister(7));  // a second unregister is harmless
}
