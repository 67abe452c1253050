// kestrum-cli mkdict: compiles word lists into a compressed dictionary.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/dictionary_compiler.h"
#include "platform/kernel/files.h"

namespace {

// Turns the words of one or more lists into a single dictionary file, in a fixed order: arguments,
// checks on the output, reading, filtering, sorting, writing. All lists feed one vector, which the
// later steps change in place, and two of the reported counts depend on when its size is taken.
// Each failure returns at once, and every step before WriteDictionaryFile only reads or works in
// memory. The counts are printed to standard error only after the write has succeeded.
const char* const Name = "mkdict";

void PrintMkdictHelp() {
    std::printf(
        "Usage: kestrum-cli mkdict [--single-letters LETTERS] -o OUT.vcb WORDLIST...\n"
        "Compiles word lists into a compressed dictionary that Kestrum searches.\n\n"
        "Each WORDLIST holds one word a line (CR LF or LF line ends; blanks around a word are\n"
        "ignored). Kept: the words of 1 to 15 lower-case letters a-z. Skipped: every other line\n"
        "(capitalised names, words with apostrophes, hyphens or accents, longer words, empty\n"
        "lines), the one-letter words other than a and i (word lists hold every letter of the\n"
        "alphabet), and repeats of a word. The words are ordered by length, then\n"
        "alphabetically, so that the same words always give the same file.\n\n"
        "  -o OUT.vcb                the dictionary to write; it is replaced only once complete\n"
        "                            and on the disk (a link's target is replaced; a device, FIFO\n"
        "                            or directory, a word list given, or a dictionary given as a\n"
        "                            word list is refused)\n"
        "  --single-letters LETTERS  the one-letter words to keep (default: ai; '' for none)\n\n"
        "Prints on standard error the words written, then the lines skipped, the single\n"
        "letters left out and the repeats dropped, one count a line.\n"
        "Exit status: 0 written, 1 a word list could not be read or OUT could not be written,\n"
        "2 usage error.\n");
}

// The value of --single-letters: lower-case letters only.
bool IsLetterSet(const char* letters) {
    // An empty string passes, which is how --single-letters '' asks for no one-letter words at
    // all.
    for (const char* p = letters; *p != '\0'; ++p)
        if (*p < 'a' || *p > 'z') return false;
    return true;
}

// Reads errno as the last call left it, so callers set it to 0 before the work they report on.
// With errno still 0 the answer is empty and the message simply ends without a system reason.
std::string Reason() {
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

}  // namespace

int RunMkdict(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintMkdictHelp();
        return ExitOk;
    }
    const char* output = nullptr;
    const char* singleLetters = DefaultSingleLetters;
    std::vector<const char*> lists;
    // Once set, every later argument is a word list, even one that begins with "-" or is a second
    // "--".
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!optionsDone && std::strcmp(a, "--") == 0) {
            optionsDone = true;
        } else if (!optionsDone && std::strcmp(a, "-o") == 0) {
            if (i + 1 >= argc) return UsageError(Name, "option -o needs a file name");
            if (output != nullptr) return UsageError(Name, "option -o given twice");
            output = argv[++i];
        } else if (!optionsDone && std::strcmp(a, "--single-letters") == 0) {
            if (i + 1 >= argc) return UsageError(Name, "option --single-letters needs its letters");
            // A repeated --single-letters replaces the earlier value, whereas a second -o is
            // refused.
            singleLetters = argv[++i];
            if (!IsLetterSet(singleLetters)) return UsageError(Name, "--single-letters takes letters a-z only");
        } else if (!optionsDone && std::strncmp(a, "--single-letters=", 17) == 0) {
            // 17 is the length of "--single-letters=", so what follows the equals sign is the
            // value, and it may be empty.
            singleLetters = a + 17;
            if (!IsLetterSet(singleLetters)) return UsageError(Name, "--single-letters takes letters a-z only");
        } else if (!optionsDone && std::strncmp(a, "-o", 2) == 0) {
            // This branch takes the joined form: "-oout.vcb" gives "out.vcb". It must come after
            // the exact test for "-o", which would otherwise match here and give an empty name.
            if (output != nullptr) return UsageError(Name, "option -o given twice");
            output = a + 2;
        } else if (!optionsDone && a[0] == '-' && a[1] != '\0') {
            return UsageError(Name, std::string("unknown option '") + a + "'");
        } else {
            // A lone "-" also arrives here and is taken as the name of a word list.
            lists.push_back(a);
        }
    }
    // Tested after the loop because the parser accepts an empty name, as in -o ''.
    if (output == nullptr || output[0] == '\0') return UsageError(Name, "the output file (-o OUT.vcb) is missing");
    if (lists.empty()) return UsageError(Name, "no word list given");

    // The output is checked before anything is read: a device, pipe or directory is never
    // replaced, and a word list is never overwritten by the dictionary made from it.
    if (DosReplacementTarget(output).empty())
        return Failure(Name, "'" + Printable(output) + "' is not a regular file; it was left as it is");
    for (const char* list : lists) {
        if (DosSameFile(list, output))
            return Failure(Name, "'" + Printable(list) + "' is both a word list and the output; nothing was written");
    }

    // Declared outside the loop so that the words of all lists meet in one vector; a word found in
    // two lists can then be dropped as a repeat.
    std::vector<std::string> words;
    int32_t skipped = 0;
    for (const char* list : lists) {
        // Cleared for each list, so that a failure which sets no errno does not borrow the reason
        // of an earlier call.
        errno = 0;
        const int read = ReadWordList(list, words, skipped);
        if (read == CompileInputIsDictionary)
            return Failure(Name, "'" + Printable(list) + "' is a Kestrum dictionary, not a word list; nothing was written");
        if (read != CompileOk)
            return Failure(Name, std::string("cannot read the word list '") + Printable(list) + "'" + Reason());
    }
    // The single letters must go before the size is taken, or they would be counted as repeats.
    // With the letters a and i kept, the words cat, b, a, cat lose b and leave 3; sorting leaves a
    // and cat, so repeats is 3 - 2 = 1.
    const int32_t singles = DropSingleLetters(words, singleLetters);
    const size_t read = words.size();
    SortDictionaryWords(words);
    const size_t repeats = read - words.size();

    errno = 0;
    switch (WriteDictionaryFile(output, words)) {
    case CompileOk:
        break;
    case CompileCannotCreate:
        return Failure(Name, std::string("cannot create a file beside '") + output + "'" + Reason() +
                                 "; nothing was written");
    case CompileCannotReplace:
        return Failure(Name, std::string("cannot replace '") + output +
                                 "' (read-only, or not a file); it was left as it was");
    // Any other code counts as a failed write, so a result added to WriteDictionaryFile later is
    // reported as an error until it has a case here.
    default:
        return Failure(Name, std::string("writing '") + output + "' failed" + Reason() +
                                 " (is the disk full?); nothing was written");
    }
    std::string keptLetters;
    // Spaces the letters out for the report in the order they were given: "ai" is shown as "a i",
    // and an empty set as "none".
    for (const char* p = singleLetters; *p != '\0'; ++p) {
        if (!keptLetters.empty()) keptLetters += ' ';
        keptLetters += *p;
    }
    // words.size() is read after the sort, so it counts distinct words. The casts to long make the
    // int32_t counts match %ld.
    std::fprintf(stderr,
                 "%zu words written\n"
                 "%ld lines skipped (not a word of 1 to 15 letters a-z)\n"
                 "%ld single letters left out (kept: %s)\n"
                 "%zu repeated words dropped\n",
                 words.size(), static_cast<long>(skipped), static_cast<long>(singles),
                 keptLetters.empty() ? "none" : keptLetters.c_str(), repeats);
    return ExitOk;
}
