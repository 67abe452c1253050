// kestrum-cli export: the ASCII report of a results file, as Save ASCII writes it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "results/export.h"
#include "results/results_file.h"

namespace {

const char* const Name = "export";

void PrintExportHelp() {
    std::printf(
        "Usage: kestrum-cli export [-o FILE.asc] FILE.kst\n"
        "Writes the ASCII report of the results file FILE.kst (the search's fields and\n"
        "counters, then one match a line; lines end in CR LF) to FILE.asc, or to standard\n"
        "output without -o. FILE.asc is created or replaced.\n\n"
        "Exit status: 0 written, 1 FILE.kst cannot be read or is not a results file, or\n"
        "FILE.asc cannot be written, 2 usage error.\n");
}

// Standard output as the report's destination. The report holds the texts of the results file;
// on a terminal the control bytes among them (other than the report's own line ends) are shown
// as '?', so a crafted file cannot send escape sequences to it. A pipe or a file gets the report
// byte for byte. When its reader has gone, the rest of the report is not wanted: the export is
// cancelled, which is no failure.
class StdoutSink final : public ExportSink {
public:
    bool Write(const char* bytes, size_t count) override {
        if (exportCancelled != 0) return true;
        bool written;
        if (!terminal_) {
            written = std::fwrite(bytes, 1, count, stdout) == count;
        } else {
            std::string shown(bytes, count);
            for (char& c : shown) {
                const unsigned char u = static_cast<unsigned char>(c);
                if ((u < 0x20 && c != '\r' && c != '\n') || u == 0x7F) c = '?';
            }
            written = std::fwrite(shown.data(), 1, count, stdout) == count;
        }
        if (written) return true;
        if (!StdoutReaderGone()) return false;
        exportCancelled = 1;
        return true;
    }

private:
    bool terminal_ = isatty(STDOUT_FILENO) == 1;
};

}  // namespace

int RunExport(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintExportHelp();
        return ExitOk;
    }
    const char* source = nullptr;
    const char* destination = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(arg, "-o") == 0) {
            if (i + 1 >= argc) return UsageError(Name, "-o needs a FILE.asc");
            if (destination != nullptr) return UsageError(Name, "-o may be given once");
            destination = argv[++i];
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            return UsageError(Name, std::string("unknown option '") + arg + "'");
        } else {
            if (source != nullptr) return UsageError(Name, "only one FILE.kst may be given");
            source = arg;
        }
    }
    if (source == nullptr) return UsageError(Name, "no FILE.kst given");
    if (destination != nullptr && destination[0] == '\0') return UsageError(Name, "-o needs a FILE.asc");
    if (source[0] == '\0') return UsageError(Name, "no FILE.kst given");
    if (SetResultsFileName(source) == nullptr)
        return Failure(Name, std::string("the path '") + source + "' is too long");

    exportCancelled = 0;
    exportedCount = 0;
    if (destination != nullptr)
        return ExportResultsToFile(0, destination, nullptr) == ExportDone ? ExitOk : ExitFailure;

    static char output[1 << 16];
    std::setvbuf(stdout, output, _IOFBF, sizeof output);
    StdoutSink sink;
    if (ExportResultsToSink(0, sink, nullptr) != ExportDone) return ExitFailure;
    return FinishOutput(Name);
}
