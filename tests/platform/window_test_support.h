// A fixture for the window tests: the headless layer with a resource script
// of the test's own, and checks that no step of the script went astray.
#pragma once

#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/gdi.h"
#include "platform/backends/headless_driver.h"
#include "platform/user/menus.h"
#include "platform/user/resources.h"
#include "test_support.h"

#include <string>

class WindowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        driver::ClearProblems();
        appInstance = 1;
    }
    void TearDown() override {
        EXPECT_TRUE(driver::Problems().empty());
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
        UnregisterResources(1);
        HeadlessTest::TearDown();
    }
    // Registers a script for instance 1; a fault fails the test.
    void UseScript(const std::string& text) {
        ResourceScriptError error;
        ASSERT_TRUE(RegisterResourceScriptText(1, text, &error)) << error.Describe("test.rc");
    }
    // Lets every due message (paints included) be handled.
    static void Settle() { headless::Pump(); }
};

// A dialog procedure that records what it is told.
struct Recorder {
    static inline std::vector<std::string> events;
    static inline BOOL initAnswer = TRUE;
    static BOOL CALLBACK_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
