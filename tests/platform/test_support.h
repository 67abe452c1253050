// Shared pieces of the platform tests: a temporary directory and a fixture
// that starts the layer on the headless backend and collects script failures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless.h"
#include "platform/user/window_internal.h"
#include "platform/windows.h"

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes to a file with the C library, bypassing the layer.
void WriteRawFile(const std::string& path, const std::string& bytes);
std::string ReadRawFile(const std::string& path);

// Runs a test on the window core alone: the dialog, control and painting
// modules are set aside for its length.
class CoreOnly {
public:
    CoreOnly() : active_(platform::UserModulesActive()) { platform::SetUserModulesActive(false); }
    ~CoreOnly() { platform::SetUserModulesActive(active_); }

private:
    bool active_;
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformInit(Backend::Headless));
        failures.clear();
        headless::SetFailureHandler([this](const std::string& what) { failures.push_back(what); });
    }
    void TearDown() override {
        headless::SetFailureHandler(nullptr);
        PlatformShutdown();
        DosClearFaults();
        GlobalClearFaults();
    }
    std::vector<std::string> failures;
};

// The headless layer without the dialog, control and drawing modules: for
// tests of the window core itself.
class CoreHeadlessTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        core_ = std::make_unique<CoreOnly>();  // after the start, which installs the modules
    }
    void TearDown() override {
        core_.reset();
        HeadlessTest::TearDown();
    }

private:
    std::unique_ptr<CoreOnly> core_;
};
