// Private profile files (see profile.h).
#include "platform/kernel/profile.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/files.h"

namespace {

// The profile as a list of lines without their line ends.
using Lines = std::vector<std::string>;

enum class Load { Ok, Missing, Failed };

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// Reads the whole file. Missing: no such file. Failed: it exists but could not be read.
Load ReadLines(const char* fileName, Lines& lines) {
    lines.clear();
    DosFile* f = DosOpen(fileName, "rb");
    if (!f) return DosAccess(fileName, 0) == 0 ? Load::Failed : Load::Missing;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = DosRead(f, chunk, sizeof chunk)) > 0) text.append(chunk, got);
    bool failed = DosError(f) != 0;
    DosClose(f);
    if (failed) return Load::Failed;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return Load::Ok;
}

// If `line` is a section header, sets `name` to the section's name.
bool SectionName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// If `line` is a "key=value" line, sets `key` and `value` (both trimmed).
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

// The range [first, end) of the lines of the first section called `section`: first is the line
// after its header. Returns false when there is no such section.
bool FindSection(const Lines& lines, const char* section, size_t& first, size_t& end) {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SectionName(lines[i], name) && SameName(name, section)) {
            first = i + 1;
            end = first;
            while (end < lines.size() && !SectionName(lines[end], name)) ++end;
            return true;
        }
    }
    return false;
}

// Index of the line holding `key` in [first, end), or end.
size_t FindKey(const Lines& lines, size_t first, size_t end, const char* key) {
    std::string k, v;
    for (size_t i = first; i < end; ++i)
        if (KeyLine(lines[i], k, v) && SameName(k, key)) return i;
    return end;
}

int CopyOut(const std::string& text, LPSTR buffer, int size) {
    size_t n = text.size();
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

bool HasLineBreak(const char* s) { return s && (std::strchr(s, '\n') || std::strchr(s, '\r')); }

// Writes `lines` to `fileName` through a hidden file beside it that then replaces it.
bool WriteLines(const char* fileName, const Lines& lines) {
    DosFile* f = DosCreateReplacement(fileName, "wb");
    if (!f) return false;
    for (const std::string& line : lines) {
        if (DosWrite(f, line.data(), line.size()) != line.size() || DosWrite(f, "\r\n", 2) != 2) {
            DosDiscardReplacement(f);
            return false;
        }
    }
    return DosCommitReplacement(f) == 0;
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!section || !fileName) return 0;
    Lines lines;
    size_t first = 0, end = 0;
    bool found = ReadLines(fileName, lines) == Load::Ok && FindSection(lines, section, first, end);

    if (!key) {
        // The key names of the section, each ended by a zero, the list by another.
        if (size < 2) return 0;
        size_t used = 0;
        bool cut = false;
        std::string k, v;
        for (size_t i = first; found && i < end; ++i) {
            if (!KeyLine(lines[i], k, v)) continue;
            if (used + k.size() + 1 > static_cast<size_t>(size - 1)) {
                cut = true;
                break;
            }
            std::memcpy(buffer + used, k.c_str(), k.size() + 1);
            used += k.size() + 1;
        }
        buffer[used] = '\0';
        if (used == 0) buffer[1] = '\0';  // an empty list is two zeros too
        if (cut) return size - 2;
        return static_cast<int>(used);
    }

    if (found) {
        size_t at = FindKey(lines, first, end, key);
        if (at != end) {
            std::string k, v;
            KeyLine(lines[at], k, v);
            return CopyOut(v, buffer, size);
        }
    }
    return CopyOut(Trim(defaultValue ? defaultValue : ""), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    char text[32];
    if (!key || GetPrivateProfileString(section, key, "", text, sizeof text, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') return static_cast<UINT>(defaultValue);
    long n = 0;
    while (*p >= '0' && *p <= '9' && n < 1000000) n = n * 10 + (*p++ - '0');
    return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || !fileName || !*fileName) return FALSE;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return FALSE;
    if (std::strchr(section, ']') || (key && (std::strchr(key, '=') || !*key))) return FALSE;
    std::string keyName = key ? Trim(key) : std::string();
    if (key && (keyName.empty() || keyName[0] == ';' || keyName[0] == '[')) return FALSE;

    Lines lines;
    Load load = ReadLines(fileName, lines);
    if (load == Load::Failed) return FALSE;
    bool exists = load == Load::Ok;
    if (exists && DosIsReadOnly(fileName)) return FALSE;

    size_t first = 0, end = 0;
    bool found = FindSection(lines, section, first, end);

    if (!key) {
        // Remove every section of that name, header and lines.
        if (!found) return TRUE;
        while (FindSection(lines, section, first, end))
            lines.erase(lines.begin() + static_cast<long>(first - 1), lines.begin() + static_cast<long>(end));
        return WriteLines(fileName, lines) ? TRUE : FALSE;
    }

    size_t at = found ? FindKey(lines, first, end, key) : end;
    if (!value) {
        if (!found || at == end) return TRUE;
        lines.erase(lines.begin() + static_cast<long>(at));
        return WriteLines(fileName, lines) ? TRUE : FALSE;
    }

    if (found && at != end) {
        std::string k, v;
        KeyLine(lines[at], k, v);  // keep the key as the file spells it
        lines[at] = k + "=" + value;
    } else if (found) {
        size_t insert = end;
        while (insert > first && Trim(lines[insert - 1]).empty()) --insert;
        lines.insert(lines.begin() + static_cast<long>(insert), keyName + "=" + value);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + Trim(section) + "]");
        lines.push_back(keyName + "=" + value);
    }
    return WriteLines(fileName, lines) ? TRUE : FALSE;
}
