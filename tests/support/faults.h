// Shared by the tests that make the file services fail (app, engine, results, userdict): every
// kind of fault the hook can inject, a loop that fails the first, second, third ... operation of
// one kind in turn until the work under test makes no more of them, and the file helpers those
// tests read and write their fixtures with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kernel/files.h"

namespace fault_test {

struct FaultKind {
    DosOp op;
    bool diskFull;
    const char* name;
};

// Every operation the hook can fail, and a write that finds the disk full.
inline constexpr FaultKind AllFaultKinds[] = {
    {DosOp::Open, false, "open"},         {DosOp::Read, false, "read"},
    {DosOp::Write, false, "write"},       {DosOp::Write, true, "disk full"},
    {DosOp::Close, false, "close"},       {DosOp::Rename, false, "rename"},
    {DosOp::Remove, false, "delete"},     {DosOp::MakeDirectory, false, "make directory"},
    {DosOp::Sync, false, "sync"},
};

// A failed sync may be that of the directory, after the rename: the new file is then in place,
// whole, though the failure is reported (a power cut could still bring back the old one).
inline bool MayLeaveTheNewFile(const FaultKind& kind) { return kind.op == DosOp::Sync; }

inline void PrintTo(const FaultKind& kind, std::ostream* out) { *out << kind.name; }

// A name fit for a test's name: "disk full" -> "disk_full".
inline std::string Identifier(const FaultKind& kind) {
    std::string name = kind.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// One run of ForEachStep: where the run calls arm(), the n-th operation of the kind from then on
// is to fail; settle() ends the counting (before the run reads files to check them), noting
// whether the fault was reached.
class Arming {
public:
    Arming(const FaultKind& kind, int nth) : kind_(kind), nth_(nth) {}
    void arm() {
        armed_ = true;
        DosInjectFault(kind_.op, nth_, kind_.diskFull);
    }
    const FaultKind& kind() const { return kind_; }
    void settle() {
        if (armed_ && !settled_) {
            settled_ = true;
            reached_ = DosPendingFaults() == 0;
        }
        DosClearFaults();
    }
    bool reached() {
        settle();
        return reached_;
    }

private:
    FaultKind kind_;
    int nth_;
    bool armed_ = false, settled_ = false, reached_ = false;
};

// Runs `run` for n = 1, 2, 3 ... until a run's fault is not reached (the work made fewer than
// n operations of the kind after arming, or never armed) or after `limit` runs. Each run is
// traced with the kind and n. Answers how many runs had their fault reached.
inline int ForEachStep(const FaultKind& kind, const std::function<void(Arming&)>& run, int limit = 500) {
    int reached = 0;
    for (int nth = 1; nth <= limit; ++nth) {
        SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(nth));
        DosClearFaults();
        Arming arming(kind, nth);
        run(arming);
        if (!arming.reached()) break;
        ++reached;
    }
    DosClearFaults();
    return reached;
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a word list as the program writes it: each word and CR LF.
inline std::string Lines(std::initializer_list<const char*> words) {
    std::string out;
    for (const char* w : words) out += std::string(w) + "\r\n";
    return out;
}

// The entries of a directory, sorted (hidden ones included); none for a missing directory.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every two-letter word: 676 words, so that a search for "*" yields after 200 and runs on.
inline std::vector<std::string> TwoLetterWords() {
    std::vector<std::string> words;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
    return words;
}

// Every two-letter word and the three-letter words from a to h: 6084 words, so that a search
// for "*" yields several times (after 200 words, then every 2000).
inline std::vector<std::string> LongWordList() {
    std::vector<std::string> words = TwoLetterWords();
    for (char a = 'a'; a <= 'h'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'z'; ++c) words.push_back(std::string{a, b, c});
    return words;
}

}  // namespace fault_test
