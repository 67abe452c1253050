// The instance registry across real processes: distinct handles, the module
// usage count, and a killed process giving its handle back.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "test_support.h"

namespace {

struct Probe {
    pid_t pid = -1;
    int input = -1;  // its standard input: closing it lets the probe end
    unsigned handle = 0;
    int usage = 0;
    int other = 0;
};

// Starts the probe program and reads the line it prints.
Probe StartProbe(const std::string& registry) {
    Probe p;
    int in[2], out[2];
    // Close-on-exec, so that a later probe does not keep this one's input open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return p;
    p.pid = fork();
    if (p.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(KESTRUM_INSTANCE_PROBE, KESTRUM_INSTANCE_PROBE, registry.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    p.input = in[1];
    FILE* reader = fdopen(out[0], "r");
    if (!reader || std::fscanf(reader, "%X %d %d", &p.handle, &p.usage, &p.other) != 3) p.handle = 0;
    if (reader) std::fclose(reader);
    return p;
}

void Kill(Probe& p) {
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    close(p.input);
}

void LetEnd(Probe& p) {
    close(p.input);
    waitpid(p.pid, nullptr, 0);
}

TEST(InstanceRegistry, ProcessesGetDistinctHandlesAndADeadOneReleasesItsOwn) {
    TempDir registry;
    SetInstanceRegistryDirectory(registry.path());

    Probe a = StartProbe(registry.path());
    ASSERT_NE(0u, a.handle);
    EXPECT_EQ(1, a.usage);
    EXPECT_EQ(0, a.other);

    HINSTANCE mine = AcquireInstance();
    ASSERT_NE(0, mine);
    EXPECT_NE(a.handle, mine);
    EXPECT_EQ(mine, AcquireInstance());  // the same for the life of the process
    EXPECT_EQ(2, GetModuleUsage(mine));
    EXPECT_TRUE(OtherInstanceRunning());

    Probe b = StartProbe(registry.path());
    EXPECT_EQ(3, b.usage);
    EXPECT_EQ(1, b.other);
    EXPECT_NE(a.handle, b.handle);
    EXPECT_NE(mine, b.handle);

    Kill(a);  // no clean-up runs in a killed process
    EXPECT_EQ(2, GetModuleUsage(mine));
    Probe c = StartProbe(registry.path());
    EXPECT_EQ(a.handle, c.handle);  // the dead instance's handle is free again

    LetEnd(b);
    Kill(c);
    EXPECT_EQ(1, GetModuleUsage(mine));
    EXPECT_FALSE(OtherInstanceRunning());
    ReleaseInstance();
    EXPECT_EQ(0, GetModuleUsage(0));
    SetInstanceRegistryDirectory("");
}

}  // namespace

namespace {

TEST(InstanceRegistry, AnUnusableRegistryStillGivesAHandle) {
    TempDir dir;
    WriteRawFile(dir / "notadir", "");
    SetInstanceRegistryDirectory(dir / "notadir");
    HINSTANCE instance = AcquireInstance();
    EXPECT_NE(0, instance);
    EXPECT_EQ(1, GetModuleUsage(instance));
    EXPECT_FALSE(OtherInstanceRunning());
    ReleaseInstance();
    SetInstanceRegistryDirectory("");
}

}  // namespace
