// kestrum-cli words: every word of a dictionary, in file order, one a line.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "engine/compressed_dictionary_reader.h"
#include "platform/files.h"
#include "userdict/user_dictionary_reader.h"

namespace {

const char* const Name = "words";

void PrintWordsHelp() {
    std::printf(
        "Usage: kestrum-cli words FILE\n"
        "Lists every word of the compressed dictionary FILE in file order, one a line.\n"
        "A plain-text FILE is read as a user dictionary (kestrum.usr): its lines that are\n"
        "words, in file order.\n\n"
        "Exit status: 0 listed, 1 FILE could not be read, is not a dictionary or is damaged\n"
        "(the words before the damage are listed), 2 usage error.\n");
}

// True when every byte of the file is text (printable, tab, CR, LF, or the DOS end-of-file
// mark): a file that is not a compressed dictionary is then read as a user dictionary.
bool IsPlainTextFile(const char* path) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return false;
    int c;
    bool text = true;
    while (text && (c = DosGetc(file)) != -1)
        text = (c >= 32 && c < 127) || c == '\t' || c == '\r' || c == '\n' || c == 26;
    DosClose(file);
    return text;
}

// Lists the words of a user dictionary: the lines a search takes as words, in file order.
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
    return code == CandidateStopped ? Failure(Name, "stopped") : ExitOk;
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
    if (code == CandidateInvalidFile && IsPlainTextFile(path)) return ListUserDictionary(path);
    if (code == CandidateInvalidFile) return Failure(Name, std::string("'") + path + "' is not a Kestrum dictionary");
    if (code == CandidateNoFile) return Failure(Name, std::string("cannot open '") + path + "'");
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
        return Failure(Name, std::string("'") + path + "' is damaged after its first " + std::to_string(listed) +
                                 " words");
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
        return Failure(Name, std::string("cannot read '") + path + "'");
    return ListCompressedDictionary(path);
}
