// kestrum-cli: the engine and the file formats of Kestrum for shells and scripts.
//
// Each subcommand lives in its own cmd_<name>.cpp as `int Run<Name>(int argc, char** argv)`
// (argv[0] is the subcommand's name) and is listed once in the table of main.cpp. A subcommand
// answers its exit status: 0 done, 1 a file could not be read or written, 2 a usage error.
#pragma once

#include <string>

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* synopsis;  // the arguments, as the help shows them
    const char* summary;   // one line: what it does
};

// Prints "kestrum-cli NAME: MESSAGE" and a pointer to the help on standard error; answers
// ExitUsage.
int UsageError(const char* name, const std::string& message);

// Prints "kestrum-cli NAME: MESSAGE" on standard error; answers ExitFailure.
int Failure(const char* name, const std::string& message);

// Standard output of the listing subcommands (words, info, export). A reader that closes the
// pipe early (head, a pager left before the end) is no failure: the listing stops there, with
// no message and status 0. SIGPIPE is ignored for every subcommand, so that this is seen as a
// failed write rather than as the end of the process.
//
// True when standard output is a pipe whose reader has gone.
bool StdoutReaderGone();
// Flushes standard output: ExitOk when all was written or the reader has gone, else the failure
// "cannot write to standard output".
int FinishOutput(const char* name);
// `text` as it may be shown on a terminal: every control byte (below 32, and 127) becomes '?',
// and with `asciiOnly` every byte above 126 too (for fields that hold letters and wildcards
// only). A text read from a file never reaches the terminal as an escape sequence.
std::string Printable(const std::string& text, bool asciiOnly = false);

// True when one of the arguments after the subcommand's name is --help or -h (options end at
// "--").
bool WantsHelp(int argc, char** argv);
