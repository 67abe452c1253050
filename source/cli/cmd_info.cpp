// kestrum-cli info: what a results file holds, from its header and its size.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"

namespace {

// Takes one path, has the header of that results file read into a ResultsFileInfo, and prints it
// to standard output as lines of name and value. No field is printed until the read has answered
// ResultsReadOk, so a failure gives a message and a status but no partial listing. Texts pass
// through Printable on their way out, numbers go straight to printf, and FinishOutput runs last
// because its answer is the exit status.
const char* const Name = "info";

void PrintInfoHelp() {
    std::printf(
        "Usage: kestrum-cli info FILE.kst\n"
        "Shows the header of the results file FILE.kst (a saved or temporary results file)\n"
        "and the number of records it holds, one field a line as 'Name: value'.\n\n"
        "Exit status: 0 shown, 1 FILE cannot be read or is not a results file, 2 usage error.\n");
}

// A field's text comes from the file: a crafted header must not send escape sequences to the
// terminal, so every byte that is not printable ASCII is shown as '?', as the program shows it.
void PrintField(const char* name, const char* value) {
    // The blank after the colon belongs to the value, so an empty field ends at the colon: "Find
    // Field:" against "Find Field: act".
    std::printf("%s:%s%s\n", name, value[0] ? " " : "", Printable(value, true).c_str());
}

void PrintNumber(const char* name, long value) {
    std::printf("%s: %ld\n", name, value);
}

}  // namespace

int RunInfo(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintInfoHelp();
        return ExitOk;
    }
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        // The argument after "--" is taken whatever it starts with, so "-- -a.kst" names the file
        // -a.kst. A "--" with nothing after it, or after a path, falls through and is refused as
        // an unknown option.
        if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc && path == nullptr) {
            path = argv[++i];
            continue;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return UsageError(Name, std::string("unknown option '") + argv[i] + "'");
        if (path != nullptr) return UsageError(Name, "only one FILE may be given");
        path = argv[i];
    }
    if (path == nullptr) return UsageError(Name, "no FILE given");

    ResultsFileInfo info{};
    // A directory is never handed to ReadResultsHeader: it gets the message for a file of the
    // wrong kind, not the one for a file that cannot be opened.
    const int code = DosIsDirectory(path) ? ResultsReadNotResults : ReadResultsHeader(path, &info);
    if (code == ResultsReadNoFile) {
        ShowMessage(0, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return ExitFailure;
    }
    if (code != ResultsReadOk) {
        ShowMessage(0, IDS_NOT_RESULTS_FILE, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return ExitFailure;
    }

    const ResultsHeader& h = info.header;
    PrintNumber("Line Width", h.lineWidth);
    PrintNumber("Signature", static_cast<long>(h.signature));
    PrintNumber("Matches Found", h.matchCount);
    PrintNumber("Words Checked", h.wordsChecked);
    PrintField("Find Field", h.findText);
    PrintField("From Field", h.fromLetters);
    PrintField("Include Field", h.includeLetters);
    PrintField("Exclude Field", h.excludeLetters);
    PrintNumber("Use All FROM Letters", h.useAllFromLetters);
    PrintNumber("Suppress Permutations", h.suppressPermutations);
    PrintNumber("Records", info.recordCount);
    PrintNumber("Partial Record Bytes", info.partialBytes);
    return FinishOutput(Name);
}
