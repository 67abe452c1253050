// A headless program in a working directory of its own: the window layer on the headless
// backend, an instance handle from a registry of the test's own, the program's resources, and
// helpers to make and read files there. Another running instance can be started as a separate
// process (OtherInstance), so that the module usage count and the start-up clean-up see it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless.h"
#include "platform/windows.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files of the working directory (names relative to it).
    void WriteFile(const std::string& name, const std::string& contents);
    std::string ReadFile(const std::string& name);
    bool Exists(const std::string& name);
    bool IsDirectory(const std::string& name);
    void MakeDirectory(const std::string& name);
    // The working directory's entries, sorted (dot files included).
    std::vector<std::string> Entries();

    // What happened in message boxes and failures of the script.
    const std::vector<std::string>& failures() const { return failures_; }

    std::string workDir;
    std::string registryDir;

private:
    std::string oldDir_;
    std::vector<std::string> failures_;
};

// Another instance of the program, alive from construction to destruction: a child process
// that holds an instance handle in the same registry.
class OtherInstance {
public:
    explicit OtherInstance(const std::string& registryDir);
    ~OtherInstance();
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;
    bool running() const { return pid_ > 0; }
    // Ends the other instance (and waits until it has gone).
    void Stop();

private:
    int pid_ = -1;
    int toChild_ = -1;
};
