// Shared helpers of the subcommands: messages, standard output and the --help test.
#include "cli/cli.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// A message may quote an argument or a name read from a directory: its control bytes are shown
// as '?' (Printable), so that none reaches the terminal as an escape sequence.
int UsageError(const char* name, const std::string& message) {
    std::fprintf(stderr, "kestrum-cli %s: %s\nTry 'kestrum-cli %s --help'.\n", name, Printable(message).c_str(), name);
    return ExitUsage;
}

int Failure(const char* name, const std::string& message) {
    std::fprintf(stderr, "kestrum-cli %s: %s\n", name, Printable(message).c_str());
    return ExitFailure;
}

bool StdoutReaderGone() {
    // A pipe without a reader reports an error condition to poll, whatever errno the failed
    // write left behind.
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

int FinishOutput(const char* name) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return ExitOk;
    if (StdoutReaderGone()) return ExitOk;
    return Failure(name, "cannot write to standard output");
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

std::string Printable(const std::string& text, bool asciiOnly) {
    std::string out(text);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (asciiOnly && u > 0x7F)) c = '?';
    }
    return out;
}
