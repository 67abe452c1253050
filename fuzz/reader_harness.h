// The part the two dictionary reader targets share: one input becomes a dictionary file, two
// FIND words, a FROM pool and the other arguments of nextCandidate, and every candidate the
// reader hands out is checked against what nextCandidate promises.
//
// Input layout (see fuzz/make_seeds.cpp, which writes the seeds this way):
//   byte 0   options: bit 0 FROM letters in force, bit 1 a second pattern on the same reader,
//            bits 2-3 the stream buffer (5120, 2048, 100, default)
//   byte 1   minLength (taken modulo 18)
//   byte 2   startLetter (0 = the pattern's own first character; any other byte as given)
//   then three fields, each ended by '\n': the first pattern, the FROM letters (lower case once
//   each, upper case any number of times, other bytes ignored), the second pattern;
//   then the body: the bytes of the dictionary file.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/dictionary_reader.h"
#include "engine/search_state.h"
#include "fuzz_support.h"
#include "platform/windows.h"
#include "results/program_search_host.h"

namespace fuzz {

// The pool a FROM text gives, as the search builds it: a lower-case letter adds one use, an
// upper-case letter makes its letter unlimited (and the total 255).
inline LetterPool PoolFromText(const std::string& text) {
    LetterPool pool{};
    bool unlimited = false;
    unsigned total = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            uint8_t& n = pool.count[c - 'a'];
            if (n < 40) {
                ++n;
                ++total;
                if (IsVowelLetter(c)) ++pool.vowels;
            }
        } else if (c >= 'A' && c <= 'Z') {
            pool.count[c - 'A'] = UnlimitedCount;
            unlimited = true;
        }
    }
    pool.total = unlimited ? UnlimitedCount : static_cast<uint8_t>(total > 254 ? 254 : total);
    return pool;
}

// '?' one letter, '*' any run of letters (the empty run too), a letter itself.
inline bool GlobMatches(const char* p, const char* w) {
    if (*p == '\0') return *w == '\0';
    if (*p == '*') {
        for (const char* rest = w;; ++rest) {
            if (GlobMatches(p + 1, rest)) return true;
            if (*rest == '\0') return false;
        }
    }
    if (*w == '\0') return false;
    return (*p == '?' || *p == *w) && GlobMatches(p + 1, w + 1);
}

inline bool IsFindWord(const std::string& p) {
    if (p.empty() || p.size() > static_cast<size_t>(MaxPatternText)) return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || c == '?' || c == '*')) return false;
    return true;
}

// The window the readers' yields report to, as the results window is in the program: each
// yield posts PROGRESS_COMMAND to it and dispatches that message.
inline long progressReports = 0;
inline LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == PROGRESS_COMMAND) {
        ++progressReports;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
inline HWND progressTarget = 0;

// Starts the layer with the console backend (no screen; boxes go to standard error) and makes
// the progress window. Called once, from LLVMFuzzerInitialize.
inline void StartReaderTarget() {
    if (!PlatformInit(Backend::Console)) Fail("the platform did not start");
    // The readers yield as in the program: through its host, to the progress window.
    InstallProgramSearchHost();
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgressProc;
    wc.hInstance = appInstance;
    wc.lpszClassName = "KestrumFuzzProgress";
    RegisterClass(&wc);
    progressTarget = CreateWindow("KestrumFuzzProgress", "", 0, 0, 0, 1, 1, 0, 0, appInstance, nullptr);
    if (progressTarget == 0) Fail("no progress window");
}

// Draws every candidate of one pattern and checks each against the promises of nextCandidate.
// `checkMinLength`: the reader honours minLength (the compressed reader seeks by length; the
// user dictionary has no sections and leaves length to the pattern).
// `inFile`, when given, tells whether a word is one the file holds.
using WordTest = std::function<bool(const char*)>;
inline void DrawCandidates(DictionaryReader& reader, const std::string& pattern, const LetterPool& pool,
                           int16_t minLength, int16_t startLetter, bool checkMinLength, const WordTest& inFile) {
    // Exactly the room the interface promises, so that a longer copy is seen at once.
    std::unique_ptr<char[]> out(new char[MaxWordLength + 1]);
    const bool fromLetters = pool.total != 0;
    const bool findWord = IsFindWord(pattern);
    int code = reader.nextCandidate(out.get(), pattern.c_str(), &pool, minLength, startLetter);
    // A file of a few kilobytes holds a few thousand words; a reader that goes on handing out
    // candidates far beyond that is going round in circles.
    for (long calls = 0; code == CandidateFound; ++calls) {
        Check(calls < 200000, "the reader hands out candidates without end", pattern);
        const size_t length = strnlen(out.get(), MaxWordLength + 1);
        Check(length >= 1 && length <= static_cast<size_t>(MaxWordLength), "candidate length out of range");
        Check(static_cast<int>(length) == reader.wordLength(), "wordLength differs from the candidate");
        for (size_t i = 0; i < length; ++i)
            Check(out[i] >= 'a' && out[i] <= 'z', "candidate holds a byte that is not a letter", out.get());
        if (inFile) Check(inFile(out.get()), "candidate is not a word of the file", out.get());
        if (checkMinLength) Check(static_cast<int>(length) >= minLength, "candidate shorter than minLength", out.get());
        if (findWord)
            Check(GlobMatches(pattern.c_str(), out.get()), "candidate does not match the pattern",
                  pattern + " / " + out.get());
        if (fromLetters) {
            int used[26] = {};
            for (size_t i = 0; i < length; ++i) ++used[out[i] - 'a'];
            const LetterPool& left = reader.leftOver();
            for (int x = 0; x < 26; ++x) {
                if (pool.count[x] == UnlimitedCount) continue;
                Check(used[x] <= pool.count[x], "candidate takes a letter the pool does not hold",
                      pattern + " / " + out.get());
                Check(left.count[x] == pool.count[x] - used[x], "left-over pool miscounted", out.get());
            }
            Check(left.total == static_cast<uint8_t>(pool.total - length), "left-over total miscounted", out.get());
        }
        code = reader.nextCandidate(out.get(), nullptr, nullptr, 0, 0);
    }
    Check(code == CandidateNoMore || code == CandidateInvalidFile || code == CandidateEmptyPattern,
          "unexpected result of nextCandidate",
          std::to_string(code) + " (abortFlag " + std::to_string(abortFlag) + ", pauseState " +
              std::to_string(pauseState) + ", wordsChecked " + std::to_string(wordsChecked) + ", wordsPerYield " +
              std::to_string(wordsPerYield) + ")");
    if (code == CandidateEmptyPattern) Check(pattern.empty(), "an empty-pattern answer for a pattern");
    if (pattern.empty()) Check(code == CandidateEmptyPattern, "no empty-pattern answer for an empty pattern");
}

// Runs one input through a reader of type Reader over the file `fileName` in the scratch
// directory.
template <class Reader>
void RunReaderInput(const uint8_t* data, size_t size, const char* fileName, bool checkMinLength,
                    const std::function<WordTest(const uint8_t* body, size_t size)>& wordsOf = {}) {
    InputCutter in(data, size);
    const uint8_t options = in.byte();
    const auto minLength = static_cast<int16_t>(in.byte() % 18);
    const auto startLetter = static_cast<int16_t>(static_cast<char>(in.byte()));
    const std::string first = in.text();
    const std::string poolText = in.field();
    const std::string second = in.text();
    const std::string path = WriteScratchFile(fileName, in.body(), in.bodySize());

    static const int16_t buffers[4] = {5120, 2048, 100, 0};
    const int16_t bufferSize = buffers[(options >> 2) & 3];
    const LetterPool pool = (options & 1) ? PoolFromText(poolText) : LetterPool{};

    // Each input is a search of its own.
    wordsChecked = 0;
    matchCount = 0;
    progressWindow = progressTarget;
    progressReports = 0;
    const WordTest inFile = wordsOf ? wordsOf(in.body(), in.bodySize()) : WordTest();
    {
        Reader reader(path.c_str(), bufferSize);
        DrawCandidates(reader, first, pool, minLength, startLetter, checkMinLength, inFile);
        if (options & 2) DrawCandidates(reader, second, pool, 0, 0, checkMinLength, inFile);
    }
    Check(openReaders == 0, "a reader is still counted after its destruction");
    // Every yield reported to the progress window (the first comes after 200 words).
    Check(wordsChecked < 200 || progressReports > 0, "a search yielded without reporting progress");
    Check(abortFlag == 0, "a readable file stopped the search");
}

}  // namespace fuzz
