#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace fuzz {

namespace {

std::string MakeScratchDirectory() {
    // $TMPDIR when set; else memory-backed /dev/shm where there is one (every input is written
    // to a file, so this is most of a target's speed); else /tmp.
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/kestrum-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch directory", pattern);
    return pattern;
}

struct Scratch {
    std::string path = MakeScratchDirectory();
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& ScratchDirectory() {
    static Scratch scratch;
    return scratch.path;
}

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = ScratchDirectory() + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("cannot create a scratch file", path);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) Fail("cannot write a scratch file", path);
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) Fail("cannot close a scratch file", path);
    return path;
}

}  // namespace fuzz
