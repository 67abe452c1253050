// Reading word lists and writing them as a compressed dictionary.
#include "engine/dictionary_compiler.h"

#include <algorithm>
#include <cstring>

#include "engine/dictionary_format.h"
#include "engine/dictionary_writer.h"
#include "platform/kernel/files.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Takes one line (without its line feed): keeps it as a word or counts it as skipped.
void TakeLine(const char* begin, const char* end, std::vector<std::string>& words, int32_t& skippedLines) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    const long length = end - begin;
    bool keep = length >= 1 && length <= MaxWordLength;
    for (const char* p = begin; keep && p < end; ++p) keep = (*p >= 'a' && *p <= 'z');
    if (keep)
        words.emplace_back(begin, end);
    else
        ++skippedLines;
}

}  // namespace

int ReadWordList(const char* path, std::vector<std::string>& words, int32_t& skippedLines) {
    if (DosIsDirectory(path)) return CompileCannotRead;
    DosFile* file = DosOpen(path, "rb", 65536);
    if (file == nullptr) return CompileCannotRead;

    std::string pending;  // the start of a line that continues in the next block
    char block[65536];
    for (bool first = true;; first = false) {
        const size_t got = DosRead(file, block, sizeof block);
        if (got == 0) break;
        // A compressed dictionary begins with its validity mark, the offset of its body (no
        // text does): read as lines it would give a few stray words and many skipped lines.
        if (first && got >= 4 && GetLE32(reinterpret_cast<const uint8_t*>(block)) == IndexBytes) {
            DosClose(file);
            return CompileInputIsDictionary;
        }
        const char* p = block;
        const char* end = block + got;
        while (p < end) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (newline == nullptr) {
                pending.append(p, end);
                break;
            }
            if (pending.empty()) {
                TakeLine(p, newline, words, skippedLines);
            } else {
                pending.append(p, newline);
                TakeLine(pending.data(), pending.data() + pending.size(), words, skippedLines);
                pending.clear();
            }
            p = newline + 1;
        }
    }
    const bool readError = DosError(file) != 0;
    DosClose(file);
    if (readError) return CompileCannotRead;
    // A last line without a line end is a line too.
    if (!pending.empty()) TakeLine(pending.data(), pending.data() + pending.size(), words, skippedLines);
    return CompileOk;
}

int32_t DropSingleLetters(std::vector<std::string>& words, const char* kept) {
    const size_t before = words.size();
    std::erase_if(words, [kept](const std::string& w) {
        return w.size() == 1 && std::strchr(kept, w[0]) == nullptr;
    });
    return static_cast<int32_t>(before - words.size());
}

void SortDictionaryWords(std::vector<std::string>& words) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

int WriteDictionaryFile(const char* path, const std::vector<std::string>& sortedWords) {
    // A directory, device or pipe under the name, or a read-only file, is left as it is.
    if (DosReplacementTarget(path).empty()) return CompileCannotReplace;
    if (DosAccess(path, 0) == 0 && DosIsReadOnly(path)) return CompileCannotReplace;

    DosFile* file = DosCreateReplacement(path, "wb", 65536);
    if (file == nullptr) return CompileCannotCreate;

    DictionaryWriter writer;
    int result = writer.begin(file) == WriterOk ? CompileOk : CompileWriteFailed;
    for (size_t i = 0; result == CompileOk && i < sortedWords.size(); ++i) {
        // The words come sorted and checked; anything else is refused rather than written.
        if (writer.writeWord(sortedWords[i].c_str()) != WriterOk) result = CompileWriteFailed;
    }
    if (result == CompileOk && writer.finish() != WriterOk) result = CompileWriteFailed;
    if (result != CompileOk) {
        DosDiscardReplacement(file);
        return result;
    }
    const int committed = DosCommitReplacement(file);
    return committed == 0 ? CompileOk : committed == -2 ? CompileCannotReplace : CompileWriteFailed;
}
