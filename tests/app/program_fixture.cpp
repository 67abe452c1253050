/*
 * Gives each test a program instance in temporary directories of its own, and can run a second
 * instance beside it. SetUp enters a new working directory, starts the headless backend, takes a
 * handle from a private registry and resets global state; TearDown undoes this. The second
 * instance is this same binary executed again: OtherInstance sets an environment variable, and the
 * global environment then holds a handle instead of letting tests run. One pipe carries the
 * child's one-byte reply, and closing the other tells it to end.
 */
#include "program_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "form/settings.h"
#include "engine/search_state.h"
#include "resources/program_resources.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HolderVariable = "KESTRUM_TEST_HOLD_INSTANCE";

// When this binary is started as the holder of another instance, it takes an instance handle
// in the registry named by the environment, says so on descriptor 3 and keeps the handle until
// its standard input closes. It does so before any test runs (and after static set-up).
class InstanceHolder : public ::testing::Environment {
public:
    void SetUp() override {
        const char* registry = std::getenv(HolderVariable);
        if (registry == nullptr) return;
        SetInstanceRegistryDirectory(registry);
        HINSTANCE handle = AcquireInstance();
        char reply = handle != 0 ? 'y' : 'n';
        (void)!write(3, &reply, 1);
        char ignored;
        // Blocks until end of file or an error; bytes that arrive are ignored.
        while (read(0, &ignored, 1) > 0) {
        }
        ReleaseInstance();
        // Leaves before any test runs. _exit skips exit handlers and destructors, so the handle is
        // released first.
        _exit(0);
    }
};
::testing::Environment* const holder = ::testing::AddGlobalTestEnvironment(new InstanceHolder);

// mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer. Failure
// gives an empty string, which SetUp asserts against.
std::string MakeTempDirectory(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / stem).string() + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

}  // namespace

void ProgramTest::SetUp() {
    (void)holder;
    workDir = MakeTempDirectory("kestrum-app");
    registryDir = MakeTempDirectory("kestrum-registry");
    ASSERT_FALSE(workDir.empty());
    ASSERT_FALSE(registryDir.empty());
    oldDir_ = fs::current_path().string();
    fs::current_path(workDir);

    ASSERT_TRUE(PlatformInit(Backend::Headless));
    // The registry must be chosen before AcquireInstance, or the handle would not be counted in
    // the test's own registry.
    SetInstanceRegistryDirectory(registryDir);
    appInstance = AcquireInstance();
    ASSERT_NE(appInstance, 0);
    ASSERT_TRUE(LoadProgramResources(appInstance));
    headless::Clear();
    headless::SetFailureHandler([this](const std::string& what) { failures_.push_back(what); });

    ResetSettings();
    searchRequest = SearchRequest{};
    abortFlag = 0;
    DosClearFaults();
}

void ProgramTest::TearDown() {
    DosClearFaults();
    headless::Clear();
    // The handler holds this fixture's address, so it must not outlive the test.
    headless::SetFailureHandler(nullptr);
    PlatformShutdown();
    ReleaseInstance();
    // The old directory is restored before the working directory is deleted.
    fs::current_path(oldDir_);
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
    fs::remove_all(registryDir, ignored);
}

void ProgramTest::WriteFile(const std::string& name, const std::string& contents) {
    std::ofstream out(fs::path(workDir) / name, std::ios::binary);
    out << contents;
}

// A file that cannot be opened reads as an empty string, just like an empty file; Exists tells
// them apart.
std::string ProgramTest::ReadFile(const std::string& name) {
    std::ifstream in(fs::path(workDir) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramTest::Exists(const std::string& name) { return fs::exists(fs::path(workDir) / name); }

bool ProgramTest::IsDirectory(const std::string& name) {
    return fs::is_directory(fs::path(workDir) / name);
}

void ProgramTest::MakeDirectory(const std::string& name) {
    fs::create_directories(fs::path(workDir) / name);
}

std::vector<std::string> ProgramTest::Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(workDir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

OtherInstance::OtherInstance(const std::string& registryDir) {
    int down[2], up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Standard input from the parent's pipe, the reply on descriptor 3, output discarded.
        int in = fcntl(down[0], F_DUPFD, 10);
        // Both ends move to 10 or above before dup2 fills 0 and 3. If the pipes were {3, 4} and
        // {5, 6}, putting the reply straight on 3 would overwrite the input end.
        int reply = fcntl(up[1], F_DUPFD, 10);
        close(down[0]);
        // If the child kept this write end, its standard input would never reach end of file.
        close(down[1]);
        close(up[0]);
        close(up[1]);
        dup2(in, 0);
        dup2(reply, 3);
        close(in);
        close(reply);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        setenv(HolderVariable, registryDir.c_str(), 1);
        execl("/proc/self/exe", "holder", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(down[0]);
    // With the parent's copy closed, a child that dies without replying makes the read return 0
    // instead of blocking.
    close(up[1]);
    char reply = 0;
    bool held = pid > 0 && read(up[0], &reply, 1) == 1 && reply == 'y';
    close(up[0]);
    toChild_ = down[1];
    pid_ = pid;
    if (!held) Stop();
}

OtherInstance::~OtherInstance() { Stop(); }

// Closing the pipe comes first, because the child exits only at end of file and waitpid would
// otherwise block. The resets to -1 make a second call harmless, as when the destructor follows an
// explicit Stop.
void OtherInstance::Stop() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
