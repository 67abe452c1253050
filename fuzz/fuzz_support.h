// Helpers shared by the fuzz targets: a private scratch directory for the files the readers are
// given, a way to cut one input into a few text fields and a body, and the failure report.
//
// Every target reads outside input the way the program does: from a file through the file
// services. The scratch directory is made once per process (so parallel fuzzing processes never
// share a file) and removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The scratch directory of this process ("kestrum-fuzz-XXXXXX" under $TMPDIR, /dev/shm or /tmp).
const std::string& ScratchDirectory();

// Writes `size` bytes to `name` in the scratch directory (replacing what was there) and returns
// the file's full path. Aborts if the file cannot be written: a fuzzer that cannot set up its
// input must not report a clean run.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);

// Reads the input front to back: a field is the bytes up to the next '\n' (which is dropped), or
// everything left when there is none; the body is everything after the fields taken so far.
class InputCutter {
public:
    InputCutter(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    std::string field() {
        size_t end = at_;
        while (end < size_ && data_[end] != '\n') ++end;
        std::string text(reinterpret_cast<const char*>(data_ + at_), end - at_);
        at_ = end < size_ ? end + 1 : end;
        return text;
    }
    // The field as a C text: up to its first zero byte.
    std::string text() {
        std::string f = field();
        return f.substr(0, f.find('\0'));
    }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    const uint8_t* body() const { return data_ + at_; }
    size_t bodySize() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A broken promise of the code under test: prints what was expected and aborts, which libFuzzer
// reports as a crash and keeps the input.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "fuzz check failed: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

inline void Check(bool ok, const char* what, const std::string& detail = std::string()) {
    if (!ok) Fail(what, detail);
}

}  // namespace fuzz
