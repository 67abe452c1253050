// kestrum-cli: dispatches to the subcommands listed below.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/cli.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/program_search_host.h"

// Picks the handler named by the first argument from a table and runs it between starting and
// shutting down the platform layer; what the handler returns becomes the exit status. Requests for
// help or the version, and a call without arguments, are answered before any of that starts. The
// table feeds both the dispatch and the help text, so a new subcommand needs a declaration here
// and one row there.
int RunMkdict(int argc, char** argv);
int RunWords(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunSearch(int argc, char** argv);
int RunAdd(int argc, char** argv);

namespace {

// Every subcommand, in the order the help lists them.
const Subcommand subcommands[] = {
    {"mkdict", RunMkdict, "-o OUT.vcb WORDLIST...", "compile word lists into a compressed dictionary"},
    {"words", RunWords, "FILE", "list the words of a dictionary, in file order"},
    {"export", RunExport, "[-o FILE.asc] FILE.kst", "write the ASCII report of a results file"},
    {"info", RunInfo, "FILE.kst", "show the header and record count of a results file"},
    {"search", RunSearch, "[OPTIONS] FIND", "search the dictionaries of a directory as the form does"},
    {"add", RunAdd, "[-C DIR] WORD...", "add words to the user dictionary as Add New Word does"},
};

// The stream is the caller's choice: asked-for help goes to standard output, while a call without
// arguments gets the same text on standard error.
void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "Usage: kestrum-cli SUBCOMMAND [ARGUMENTS]\n"
                 "The dictionaries, searches and results files of Kestrum, from a shell.\n\n"
                 "Subcommands:\n");
    // The widths are minimums: a longer name or synopsis is not cut but pushes its summary to the
    // right.
    for (const Subcommand& s : subcommands)
        std::fprintf(out, "  %-8s %-34s %s\n", s.name, s.synopsis, s.summary);
    std::fprintf(out,
                 "\n'kestrum-cli SUBCOMMAND --help' describes one subcommand; 'kestrum-cli --version'\n"
                 "prints the version. See kestrum-cli(1).\n"
                 "Exit status: 0 done, 1 a file could not be read or written, 2 usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return ExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp(stdout);
        return ExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("kestrum-cli %s\n", KESTRUM_VERSION);
        return ExitOk;
    }
    for (const Subcommand& s : subcommands) {
        if (std::strcmp(argv[1], s.name) != 0) continue;
        // Without this, writing to a closed pipe would end the process by signal, before the
        // subcommand could report the failure or PlatformShutdown run.
        std::signal(SIGPIPE, SIG_IGN);  // a closed standard output is seen as a failed write
        if (!PlatformInit(Backend::Console)) {
            std::fprintf(stderr, "kestrum-cli: the platform layer could not start\n");
            return ExitFailure;
        }
        LoadProgramStrings(0);  // the subcommands show messages and texts, no dialog
        InstallProgramSearchHost();
        // The handler sees its own name as argv[0]: for "kestrum-cli words a.vcb", argc 3 becomes
        // 2 and argv[1] is "a.vcb".
        const int status = s.run(argc - 1, argv + 1);
        PlatformShutdown();
        return status;
    }
    // Reached only when no row matched, so the platform layer was not started and needs no
    // shutdown.
    std::fprintf(stderr, "kestrum-cli: unknown subcommand '%s'\nTry 'kestrum-cli --help'.\n", argv[1]);
    return ExitUsage;
}
