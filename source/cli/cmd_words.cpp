// kestrum-cli words: every word of a dictionary, in file order, one a line.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "engine/compressed_dictionary_reader.h"
#include "platform/kernel/files.h"
#include "engine/user_dictionary_lines.h"
#include "engine/user_dictionary_reader.h"

namespace {

const char* const Name = "words";

void PrintWordsHelp() {
    std::printf(
        "Usage: kestrum-cli words FILE\n"
        "Lists every word of the compressed dictionary FILE in file order, one a line.\n"
        "A plain-text FILE is read as a user dictionary (kestrum.usr): its lines that are\n"
        "words, in file order; how many other lines it holds is said on standard error.\n\n"
        "Exit status: 0 listed, 1 FILE could not be read, is not a dictionary or is damaged\n"
        "(the words before the damage are listed), 2 usage error.\n");
}

// True when every byte of the file is text (printable, tab, CR, LF, the DOS end-of-file mark,
// or a byte above 127, as in a line written in UTF-8): a file that is not a compressed
// dictionary is then read as a user dictionary.
bool IsPlainTextFile(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return false;
    int c;
    bool text = true;
    while (text && (c = DosGetc(file)) != -1)
        text = (c >= 32 && c != 127) || c == '\t' || c == '\r' || c == '\n' || c == 26;
    DosClose(file);
    return text;
}

// The lines of a user dictionary that are neither words nor empty or blank-led (which the
// format passes over): they are not listed, and are counted for the report.
long SkippedLines(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return 0;
    long skipped = 0;
    UserDictionaryLines lines(
        [](const UserDictionaryLine& line, void* context) {
            if (line.kind == UserDictionaryLineKind::Other) ++*static_cast<long*>(context);
            return true;
        },
        &skipped);
    char chunk[16384];
    size_t got;
    while ((got = DosRead(file, chunk, sizeof chunk)) > 0) lines.take(chunk, got);
    lines.finish();
    DosClose(file);
    return skipped;
}

bool FileIsEmpty(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return false;
    const bool empty = DosGetc(file) == -1 && DosError(file) == 0;
    DosClose(file);
    return empty;
}

bool NamedAsDictionary(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".vcb";
}

// Lists the words of a user dictionary: the lines a search takes as words, in file order; the
// lines that are not words are reported (as a count) on standard error.
int ListUserDictionary(const char* path) {
    UserDictionaryReader reader(path, UserDictionaryBufferSize);
    const LetterPool noLetters = {};
    char word[MaxWordLength + 1];
    int code = reader.nextCandidate(word, "*", &noLetters, 0, 0);
    if (code == CandidateNoFile) return Failure(Name, std::string("cannot open '") + path + "'");
    while (code == CandidateFound && !std::ferror(stdout)) {
        std::printf("%s\n", word);
        code = reader.nextCandidate(word, nullptr, nullptr, 0, 0);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return FinishOutput(Name);
    if (code == CandidateStopped) return Failure(Name, "stopped");
    const long skipped = SkippedLines(path);
    if (skipped > 0)
        std::fprintf(stderr, "kestrum-cli %s: '%s': %ld line%s skipped (not words of 1 to %d letters a to z)\n", Name,
                     Printable(path).c_str(), skipped, skipped == 1 ? "" : "s", MaxWordLength);
    return ExitOk;
}

// Lists the words of a compressed dictionary. Answers the exit status.
int ListCompressedDictionary(const char* path) {
    CompressedDictionaryReader reader(path, 5120);
    const LetterPool noLetters = {};
    char word[MaxWordLength + 1];
    static char output[1 << 16];
    std::setvbuf(stdout, output, _IOFBF, sizeof output);

    long listed = 0;
    int code = reader.nextCandidate(word, "*", &noLetters, 0, 0);
    // A dictionary's name on an empty file: a dictionary cut to nothing, not an empty list.
    if (code == CandidateInvalidFile && NamedAsDictionary(path) && FileIsEmpty(path))
        return Failure(Name, "'" + Printable(path) + "' is damaged: it is empty");
    if (code == CandidateInvalidFile && IsPlainTextFile(path)) return ListUserDictionary(path);
    if (code == CandidateInvalidFile) return Failure(Name, "'" + Printable(path) + "' is not a Kestrum dictionary");
    if (code == CandidateNoFile) return Failure(Name, "cannot open '" + Printable(path) + "'");
    while (code == CandidateFound) {
        const size_t length = static_cast<size_t>(reader.wordLength());
        word[length] = '\n';
        if (std::fwrite(word, 1, length + 1, stdout) != length + 1) break;
        ++listed;
        code = reader.nextCandidate(word, nullptr, nullptr, 0, 0);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return FinishOutput(Name);
    if (code == CandidateStopped) return Failure(Name, "stopped");
    if (reader.bodyDamaged())
        return Failure(Name, "'" + Printable(path) + "' is damaged after its first " + std::to_string(listed) + " words");
    return ExitOk;
}

}  // namespace

int RunWords(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintWordsHelp();
        return ExitOk;
    }
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc && path == nullptr) {
            path = argv[++i];
            continue;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') return UsageError(Name, std::string("unknown option '") + argv[i] + "'");
        if (path != nullptr) return UsageError(Name, "only one FILE may be given");
        path = argv[i];
    }
    if (path == nullptr) return UsageError(Name, "no FILE given");

    if (DosIsDirectory(path) || DosAccess(path, 4) != 0)
        return Failure(Name, "cannot read '" + Printable(path) + "'");
    return ListCompressedDictionary(path);
}
