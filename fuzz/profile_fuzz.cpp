// Fuzz target: the private profile (INI) reader and writer.
//
// Input layout: byte 0 is the caller's buffer size less one; then four fields, each ended by
// '\n': a section name, a key name, a value and a second section name; then the body: the bytes
// of the profile file.
//
// Reading must never write past the caller's buffer and must answer what it copied. A write that
// answers TRUE must read back, must leave every other key of the section as it was and must
// leave no file behind but the profile; a write that answers FALSE must leave the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (DosFile* f = DosOpen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = DosRead(f, chunk, sizeof chunk)) > 0) text.append(chunk, got);
        DosClose(f);
    }
    return text;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Reads one value into a buffer of exactly `size` bytes and checks the answer against it.
std::string ReadValue(const char* section, const char* key, const char* defaultValue, int size,
                      const std::string& path) {
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    const int n = GetPrivateProfileString(section, key, defaultValue, buffer.get(), size, path.c_str());
    fuzz::Check(n >= 0 && n < size, "value answer outside the buffer", std::to_string(n));
    fuzz::Check(buffer[static_cast<size_t>(n)] == '\0', "value not ended where the answer says");
    // A value that holds a zero byte is copied whole; its text ends at that zero.
    fuzz::Check(std::strlen(buffer.get()) <= static_cast<size_t>(n), "value longer than the answer");
    return std::string(buffer.get());
}

// The key names of a section, read into a buffer of exactly `size` bytes (size >= 2).
std::map<std::string, std::string> ReadKeys(const char* section, int size, const std::string& path) {
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
    const int n = GetPrivateProfileString(section, nullptr, "", buffer.get(), size, path.c_str());
    fuzz::Check(n >= 0 && n <= size - 1, "key list answer outside the buffer", std::to_string(n));
    // Names ended by zeros, the list by a second zero, all inside the buffer.
    std::map<std::string, std::string> keys;
    size_t at = 0;
    while (at < static_cast<size_t>(size) && buffer[at] != '\0') {
        const size_t length = strnlen(buffer.get() + at, static_cast<size_t>(size) - at);
        fuzz::Check(at + length < static_cast<size_t>(size) - 1, "key list not ended inside the buffer");
        keys[std::string(buffer.get() + at, length)] = std::string();
        at += length + 1;
    }
    fuzz::Check(at < static_cast<size_t>(size), "key list not ended inside the buffer");
    // The answer counts the list up to its last zero (a line "=x" has an empty name, which a
    // walk by zeros takes for the end), or is size - 2 for a list that was cut.
    fuzz::Check(static_cast<size_t>(n) >= at || n == size - 2, "key list answer shorter than the list",
                std::to_string(n) + " for " + std::to_string(at));
    return keys;
}

bool NameAsWritten(const std::string& name) { return Trimmed(name) == name; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCutter in(data, size);
    const int bufferSize = in.byte() + 1;
    // The names are C texts: whatever follows a zero byte is not seen by the callee.
    const std::string section = in.text();
    const std::string key = in.text();
    const std::string value = in.text();
    const std::string otherSection = in.text();
    const std::string path = fuzz::WriteScratchFile("kestrum.ini", in.body(), in.bodySize());

    ReadValue(section.c_str(), key.c_str(), "default", bufferSize, path);
    ReadValue(section.c_str(), key.c_str(), nullptr, bufferSize, path);
    GetPrivateProfileInt(section.c_str(), key.c_str(), -7, path.c_str());
    if (bufferSize >= 2) ReadKeys(otherSection.c_str(), bufferSize, path);

    // What the two sections hold before the write.
    constexpr int Big = 1 << 16;
    std::map<std::string, std::string> before[2] = {ReadKeys(section.c_str(), Big, path),
                                                   ReadKeys(otherSection.c_str(), Big, path)};
    const char* sections[2] = {section.c_str(), otherSection.c_str()};
    for (int s = 0; s < 2; ++s)
        for (auto& [name, text] : before[s]) text = ReadValue(sections[s], name.c_str(), "", Big, path);

    const std::string oldBytes = ReadWhole(path);
    const BOOL wrote = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str());
    if (!wrote) {
        fuzz::Check(ReadWhole(path) == oldBytes, "a refused write changed the file");
    } else if (NameAsWritten(section) && NameAsWritten(key)) {
        fuzz::Check(ReadValue(section.c_str(), key.c_str(), "\x01", Big, path) == Trimmed(value),
                    "a write answered TRUE but does not read back", section + " / " + key + " / " + value);
        const bool sameSection = Lower(section) == Lower(otherSection);
        for (int s = 0; s < 2; ++s) {
            for (const auto& [name, text] : before[s]) {
                if ((s == 0 || sameSection) && Lower(name) == Lower(key)) continue;
                fuzz::Check(ReadValue(sections[s], name.c_str(), "", Big, path) == text,
                            "a write changed another key", name);
            }
        }
    }
    int entries = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchDirectory(), ignored)) {
        (void)entry;
        ++entries;
    }
    fuzz::Check(entries == 1, "a file was left beside the profile");
    return 0;
}
