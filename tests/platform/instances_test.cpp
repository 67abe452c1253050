// The instance registry across real processes: distinct handles, the module
// usage count of one working directory, a killed process giving its handle back,
// and a registry that is not this user's alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct Probe {
    pid_t pid = -1;
    int input = -1;  // its standard input: closing it lets the probe end
    unsigned handle = 0;
    int usage = 0;
    int other = 0;
    int unknown = 0;
};

// Starts the probe program in `directory` (default: this one) and reads the line it prints.
Probe StartProbe(const std::string& registry, const std::string& directory = ".") {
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
        if (chdir(directory.c_str()) != 0) _exit(126);
        execl(KESTRUM_INSTANCE_PROBE, KESTRUM_INSTANCE_PROBE, registry.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    p.input = in[1];
    FILE* reader = fdopen(out[0], "r");
    if (!reader || std::fscanf(reader, "%X %d %d %d", &p.handle, &p.usage, &p.other, &p.unknown) != 4) p.handle = 0;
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

// Instances count for each other only in one working directory (by its device and inode, so
// another name for the same directory is the same directory).
TEST(InstanceRegistry, InstancesOfTwoWorkingDirectoriesDoNotSeeEachOther) {
    TempDir registry, one, two;
    std::filesystem::create_directory_symlink(one.path(), two / "one-again");
    Probe a = StartProbe(registry.path(), one.path());
    Probe b = StartProbe(registry.path(), two.path());
    ASSERT_NE(0u, a.handle);
    ASSERT_NE(0u, b.handle);
    EXPECT_NE(a.handle, b.handle);  // handles stay unique across directories
    EXPECT_EQ(1, b.usage);
    EXPECT_EQ(0, b.other);
    Probe c = StartProbe(registry.path(), two / "one-again");
    EXPECT_EQ(2, c.usage);
    EXPECT_EQ(1, c.other);
    Probe d = StartProbe(registry.path(), two.path());
    EXPECT_EQ(2, d.usage);
    for (Probe* p : {&a, &b, &c, &d}) EXPECT_EQ(0, p->unknown);
    Kill(c);
    Probe e = StartProbe(registry.path(), one.path());
    EXPECT_EQ(2, e.usage);  // a and e; the killed c no longer counts
    for (Probe* p : {&a, &b, &d, &e}) LetEnd(*p);
}

// A registry that is not this user's alone is not used: the instances of a working directory
// then meet in a hidden lock file there, and still see each other. Where that cannot be used
// either, nothing is known, and an instance never takes itself for the only one.
TEST(InstanceRegistry, ARegistryNotOfThisUserAloneIsPassedOver) {
    TempDir dir, work, elsewhere;
    WriteRawFile(dir / "notadir", "");
    std::filesystem::create_directory(dir / "open");
    std::filesystem::permissions(dir / "open", std::filesystem::perms::all);
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    std::vector<std::string> registries = {dir / "notadir", dir / "open", dir / "link"};
    if (geteuid() == 0) {
        std::filesystem::create_directory(dir / "theirs");
        ASSERT_EQ(0, chown((dir / "theirs").c_str(), 65534, 65534));
        registries.push_back(dir / "theirs");
    }
    for (const std::string& registry : registries) {
        SCOPED_TRACE(registry);
        Probe a = StartProbe(registry, work.path());
        Probe b = StartProbe(registry, work.path());
        Probe c = StartProbe(registry, elsewhere.path());
        ASSERT_NE(0u, a.handle);
        EXPECT_NE(a.handle, b.handle);
        EXPECT_EQ(0, a.unknown);
        EXPECT_EQ(2, b.usage);
        EXPECT_EQ(1, b.other);
        EXPECT_EQ(1, c.usage);
        EXPECT_TRUE(std::filesystem::exists(work / ".kestrum.lock"));
        for (Probe* p : {&a, &b, &c}) LetEnd(*p);
        // Nothing of the instances went into the registry.
        if (registry != dir / "notadir") {
            EXPECT_TRUE(std::filesystem::is_empty(dir / "real")) << registry;
        }
    }

    // The lock file's name taken by a directory: nothing to meet in.
    std::filesystem::remove(elsewhere / ".kestrum.lock");
    std::filesystem::create_directory(elsewhere / ".kestrum.lock");
    Probe alone = StartProbe(dir / "notadir", elsewhere.path());
    EXPECT_NE(0u, alone.handle);
    EXPECT_EQ(1, alone.unknown);
    EXPECT_EQ(2, alone.usage);  // never alone
    EXPECT_EQ(1, alone.other);
    LetEnd(alone);
}

}  // namespace
