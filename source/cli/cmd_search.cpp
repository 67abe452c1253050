// kestrum-cli search: one search from a shell, exactly as the program runs it when a person
// fills the search form with these fields and presses Search, and the search runs to its end.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "form/settings.h"
#include "results/keep_free.h"
#include "form/validation.h"
#include "cli/cli.h"
#include "cli/record_output.h"
#include "engine/compressed_dictionary_reader.h"
#include "engine/search_driver.h"
#include "engine/search_state.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"
#include "results/program_search_host.h"

namespace {

const char* const Name = "search";

constexpr int ExitInterrupted = 130;

void PrintSearchHelp() {
    std::printf(
        "Usage: kestrum-cli search [-C DIR] [-f FROM] [-i INCLUDE] [-x EXCLUDE] [-u] [-p]\n"
        "                          [-o FILE.kst] [-q] [--format text|tsv|json] [--] FIND\n"
        "Searches the dictionaries (*.vcb, then kestrum.usr) of DIR as the search form does.\n\n"
        "  FIND        the pattern: letters, ? (or /) one letter, * any run, a number n for n\n"
        "              letters, blanks between words, a final ! for as many words as FROM needs\n"
        "  -C DIR      the working directory (default: the current one); other paths are\n"
        "              taken in it\n"
        "  -f FROM     the letters to spell from; upper case = any number of times (one word)\n"
        "  -i INCLUDE  letters a one-word answer must contain\n"
        "  -x EXCLUDE  letters a one-word answer must not contain\n"
        "  -u          Use All FROM Letters (off unless given; the search form starts\n"
        "              with it checked)\n"
        "  -p          Suppress Permutations (multi-word searches)\n"
        "  -o FILE.kst save the finished results file there\n"
        "  -q          list nothing on standard output\n"
        "  --format F  how each match is listed: text (the default), the match as it is;\n"
        "              tsv, the match then each of its words, separated by tabs; json, one\n"
        "              object a line: {\"record\":\"act dog\",\"words\":[\"act\",\"dog\"]}\n"
        "  --json      the same as --format json\n"
        "  --          ends the options: the next argument is FIND, whatever it starts with\n\n"
        "Standard output holds the matches only, one a line; the counters and every message go\n"
        "to standard error. Exit status: 0 searched; 1 a file could not be opened or created,\n"
        "no dictionary could be read, or the results could not all be written (the message\n"
        "says which, on standard error); 2 refused by validation (its message on standard\n"
        "error) or usage error; 130 interrupted.\n");
}

// ---- Interruption ----

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
    abortFlag = 1;  // the search stops at its next yield, as Exit or Cancel would stop it
}

// ---- The progress line and the stop flag, at every yield ----

bool progressShown = false;
DWORD lastProgress = 0;

// The size the results file has with every match found so far (the records still gathered for
// the next block included), so that the cost of a search shows while it grows.
unsigned long long ResultsSize() {
    return static_cast<unsigned long long>(ResultsHeaderSize) +
           static_cast<unsigned long long>(matchCount) * static_cast<unsigned long long>(resultsLineWidth);
}

void DrawProgress() {
    // The subset step counts the words it writes: its line has no results file yet.
    if (ResultsTakingRecords())
        std::fprintf(stderr, "\rWords Checked: %ld  Matches Found: %ld  Results File: %s\033[K",
                     static_cast<long>(wordsChecked), static_cast<long>(matchCount), SpaceText(ResultsSize()).c_str());
    else
        std::fprintf(stderr, "\rWords Checked: %ld  Matches Found: %ld", static_cast<long>(wordsChecked),
                     static_cast<long>(matchCount));
    std::fflush(stderr);
    progressShown = true;
}

void ClearProgress() {
    if (!progressShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    progressShown = false;
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == PROGRESS_COMMAND) {
        // A reader that starts a search clears abortFlag; an interrupt is never forgotten.
        if (interrupted) abortFlag = 1;
        static const bool onTerminal = isatty(STDERR_FILENO) == 1;
        const DWORD now = GetTickCount();
        if (onTerminal && (!progressShown || now - lastProgress >= 100)) {
            lastProgress = now;
            DrawProgress();
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND CreateProgressWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgressProc;
    wc.hInstance = appInstance;
    wc.lpszClassName = "KestrumCliProgress";
    RegisterClass(&wc);
    return CreateWindow("KestrumCliProgress", "", 0, 0, 0, 1, 1, 0, 0, appInstance, nullptr);
}

// ---- The fields, as the form's filters would let them be typed ----

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// FIND: lower case, `/` typed as `?`; letters, digits, blanks, ?, *, !.
bool TakeFind(const char* text, char* out) {
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(MaxFindLength)) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = Lower(text[i]);
        if (c == '/') c = '?';
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '?' ||
                        c == '*' || c == '!';
        if (!ok) return false;
        out[i] = c;
    }
    out[n] = '\0';
    return true;
}

// FROM (case kept), INCLUDE and EXCLUDE (lower-cased): letters only, within the field's length.
bool TakeLetters(const char* text, char* out, size_t size, bool keepCase) {
    size_t n = std::strlen(text);
    if (n > size - 1) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!IsAsciiLetter(text[i])) return false;
        out[i] = keepCase ? text[i] : Lower(text[i]);
    }
    out[n] = '\0';
    return true;
}

struct Options {
    const char* directory = nullptr;
    const char* find = nullptr;
    const char* from = "";
    const char* include = "";
    const char* exclude = "";
    const char* output = nullptr;
    bool useAll = false;
    bool suppress = false;
    bool quiet = false;
    RecordFormat format = RecordFormat::Text;
};

// Parses the arguments; answers -1 when they are fine, else the exit status.
int ParseArguments(int argc, char** argv, Options& o) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnd && std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && (std::strcmp(arg, "--json") == 0 || std::strncmp(arg, "--format", 8) == 0)) {
            const char* name = "json";
            if (arg[2] == 'f' && arg[8] == '=') {
                name = arg + 9;
            } else if (arg[2] == 'f' && arg[8] == '\0') {
                if (i + 1 >= argc) return UsageError(Name, "option '--format' needs text, tsv or json");
                name = argv[++i];
            } else if (arg[2] == 'f') {
                return UsageError(Name, std::string("unknown option '") + arg + "'");
            }
            if (!ParseRecordFormat(name, o.format))
                return UsageError(Name, std::string("unknown format '") + name + "' (text, tsv or json)");
            continue;
        }
        if (optionsEnd || arg[0] != '-' || arg[1] == '\0') {
            if (o.find != nullptr) return UsageError(Name, "only one FIND may be given (quote a FIND with blanks)");
            o.find = arg;
            continue;
        }
        const char letter = arg[1];
        if (std::strchr("uqp", letter) != nullptr && arg[2] == '\0') {
            if (letter == 'u') o.useAll = true;
            if (letter == 'p') o.suppress = true;
            if (letter == 'q') o.quiet = true;
            continue;
        }
        if (std::strchr("Cfixo", letter) == nullptr) {
            return UsageError(Name, std::string("unknown option '") + arg + "'");
        }
        const char* value = arg[2] != '\0' ? arg + 2 : nullptr;
        if (value == nullptr) {
            if (i + 1 >= argc) return UsageError(Name, std::string("option '-") + letter + "' needs a value");
            value = argv[++i];
        }
        switch (letter) {
            case 'C': o.directory = value; break;
            case 'f': o.from = value; break;
            case 'i': o.include = value; break;
            case 'x': o.exclude = value; break;
            default: o.output = value; break;
        }
    }
    if (o.find == nullptr) return UsageError(Name, "no FIND given");
    if (o.output != nullptr && o.output[0] == '\0') return UsageError(Name, "-o needs a file name");
    return -1;
}

// ---- What this run leaves behind: nothing but the -o file ----

struct RunFiles {
    bool instance = false;
    bool resultsCreated = false;

    ~RunFiles() {
        if (resultsFile != nullptr) CloseResultsFile();
        if (resultsCreated) {
            SetResultsFileName("");
            DosRemove(resultsFileName);
        }
        DeleteSubsetFiles();
        if (instance) ReleaseInstance();
    }
};

// Copies the finished results file byte for byte to `destination`, through a file beside it
// that takes its place in one step, so a failed copy leaves no partial file. Answers 1 or 0
// (the program's message shown).
int SaveResults(const char* destination) {
    if (!RoomToCopyResults(0, destination)) return 0;
    DosFile* source = DosOpen(resultsFileName, "rb");
    if (source == nullptr) {
        ShowMessage(0, IDS_CANNOT_OPEN_SOURCE, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    DosFile* target = DosCreateReplacement(destination, "wb");
    if (target == nullptr) {
        DosClose(source);
        ShowMessage(0, IDS_CANNOT_OPEN_DESTINATION, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    // A results file of millions of records is copied in large pieces: a few hundred reads and
    // writes, not thousands.
    constexpr size_t CopyBytes = size_t{1} << 18;
    const auto buffer = std::make_unique_for_overwrite<char[]>(CopyBytes);
    bool ok = true;
    size_t got;
    while ((got = DosRead(source, buffer.get(), CopyBytes)) > 0) {
        if (DosWrite(target, buffer.get(), got) != got) {
            ok = false;
            break;
        }
    }
    if (DosError(source) != 0) ok = false;
    DosClose(source);
    if (!ok) {
        DosDiscardReplacement(target);
    } else if (DosCommitReplacement(target) != 0) {
        ok = false;
    }
    if (!ok) {
        ShowMessage(0, IDS_COPY_FAILED, IDS_SAVE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    return 1;
}

// Appends the lines of the whole records in `records` (`bytes` bytes, each record `width`
// bytes) to `out`, without their trailing blanks; answers the end of what it wrote. Each record
// is copied whole and the line then ended after its last letter, so `out` needs room for one
// more record than the lines need.
char* RecordLines(const char* records, size_t bytes, size_t width, RecordFormat format, char* out) {
    for (size_t at = 0; at + width <= bytes; at += width) {
        const char* record = records + at;
        size_t n = width;
        uint64_t eight;
        while (n >= 8 && (std::memcpy(&eight, record + n - 8, 8), eight == 0x2020202020202020u)) n -= 8;
        while (n > 0 && record[n - 1] == ' ') --n;
        if (format != RecordFormat::Text) {
            out = FormatRecordLine(format, record, n, out);
            continue;
        }
        std::memcpy(out, record, width);
        out += n;
        *out++ = '\n';
    }
    return out;
}

// Records are read (or handed over) this many bytes at a time.
constexpr size_t ListBlockBytes = size_t{1} << 16;

// The lines buffer for a block of records of `width` bytes, left uninitialised: a search of a
// few matches does not pay for clearing it.
std::unique_ptr<char[]> LinesBuffer(RecordFormat format, size_t width) {
    return std::make_unique_for_overwrite<char[]>((ListBlockBytes / width) * RecordLineBound(format, width) + width);
}

// Lists the records of the finished results file, without their trailing blanks. The records
// are read many at a time and their lines gathered into one buffer for standard output.
int ListRecords(RecordFormat format) {
    DosFile* file = DosOpen(resultsFileName, "rb");
    if (file == nullptr) {
        ShowMessage(0, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
        return 0;
    }
    const size_t width = static_cast<size_t>(resultsLineWidth);
    bool ok = DosSeek(file, ResultsHeaderSize, SEEK_SET) == 0 && width > 0 &&
              width <= static_cast<size_t>(RecordBufferSize);
    if (ok) {
        const size_t blockSize = (ListBlockBytes / width) * width;
        const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
        const auto lines = LinesBuffer(format, width);
        for (;;) {
            // Only whole records are listed: a record cut short ends the list.
            const size_t got = DosRead(file, block.get(), blockSize);
            char* out = RecordLines(block.get(), got, width, format, lines.get());
            if (out != lines.get()) std::fwrite(lines.get(), 1, static_cast<size_t>(out - lines.get()), stdout);
            if (got < blockSize) break;
        }
    }
    DosClose(file);
    std::fflush(stdout);
    return std::ferror(stdout) ? 0 : 1;
}

// A search that lists its records and saves none writes them to standard output as they come,
// with no results file between. (On a terminal the listing waits for the search, as it would
// otherwise share its lines with the progress line.) Lines of the text format are the records
// as they come, each block handed over written to the descriptor in one call (through the
// stream, a block larger than its buffer takes two); the others are made from them through a
// buffer written whenever the next line might not fit.
RecordFormat streamFormat = RecordFormat::Text;
constexpr size_t StreamBufferBytes = size_t{1} << 18;
std::unique_ptr<char[]> streamLines;
bool streamDirect = true;   // text lines straight to the descriptor (off: through the stream)
bool streamFailed = false;  // a write to standard output failed (the rest of the listing is lost)

void WriteListing(const char* bytes, size_t length) {
    if (!streamDirect) {
        std::fwrite(bytes, 1, length, stdout);
        return;
    }
    if (streamFailed) return;
    if (std::fflush(stdout) != 0) {
        streamFailed = true;
        return;
    }
    while (length > 0) {
        const ssize_t wrote = write(STDOUT_FILENO, bytes, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            streamFailed = true;
            return;
        }
        bytes += wrote;
        length -= static_cast<size_t>(wrote);
    }
}

void ListRecordLines(const char* lines, size_t bytes) {
    if (streamFormat == RecordFormat::Text) {
        WriteListing(lines, bytes);
        return;
    }
    if (!streamLines) streamLines = std::make_unique_for_overwrite<char[]>(StreamBufferBytes);
    char* const start = streamLines.get();
    char* out = start;
    for (const char* at = lines; at < lines + bytes;) {
        const char* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(lines + bytes - at)));
        if (end == nullptr) end = lines + bytes;
        const size_t n = static_cast<size_t>(end - at);
        if (static_cast<size_t>(start + StreamBufferBytes - out) < RecordLineBound(streamFormat, n)) {
            std::fwrite(start, 1, static_cast<size_t>(out - start), stdout);
            out = start;
        }
        out = FormatRecordLine(streamFormat, at, n, out);
        at = end + 1;
    }
    std::fwrite(start, 1, static_cast<size_t>(out - start), stdout);
}

void PrintCounters() {
    ClearProgress();
    std::fprintf(stderr, "Words Checked: %ld\nMatches Found: %ld\n", static_cast<long>(wordsChecked),
                 static_cast<long>(matchCount));
}

}  // namespace

int RunSearch(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintSearchHelp();
        return ExitOk;
    }
    Options o;
    if (int status = ParseArguments(argc, argv, o); status >= 0) return status;

    // The form: what its fields and filters would hold.
    SearchRequest& request = searchRequest;
    std::memset(&request, 0, sizeof request);
    if (!TakeFind(o.find, request.findText)) {
        return UsageError(Name, "FIND holds at most 35 of: letters, digits, blanks, ? / * !");
    }
    if (!TakeLetters(o.from, request.fromLetters, sizeof request.fromLetters, true)) {
        return UsageError(Name, "FROM holds at most 40 letters");
    }
    if (!TakeLetters(o.include, request.includeLetters, sizeof request.includeLetters, false)) {
        return UsageError(Name, "INCLUDE holds at most 15 letters");
    }
    if (!TakeLetters(o.exclude, request.excludeLetters, sizeof request.excludeLetters, false)) {
        return UsageError(Name, "EXCLUDE holds at most 15 letters");
    }
    TrimBlanks(request.findText);
    IsMultiWordFind(request.findText);
    if (request.multiWord == 1) {
        // The main window disables INCLUDE and EXCLUDE for a multi-word search.
        request.includeLetters[0] = '\0';
        request.excludeLetters[0] = '\0';
    }
    request.useAllFromLetters = o.useAll ? 1 : 0;
    request.suppressPermutations = (o.suppress && request.multiWord == 1) ? 1 : 0;

    if (o.directory != nullptr) {
        const std::string path = DosResolvePath(o.directory);
        if (!DosIsDirectory(path.c_str()) || chdir(path.c_str()) != 0) {
            return Failure(Name, std::string("cannot work in '") + o.directory + "'");
        }
    }

    if (ValidateSearch(0) == 0) {
        std::fprintf(stderr, "kestrum-cli %s: refused (message %u)\n", Name, validationMessageId);
        return ExitUsage;
    }
    // Refused before the search rather than after it: the results would have nowhere to go.
    if (o.output != nullptr && DosReplacementTarget(o.output).empty())
        return Failure(Name, "'" + Printable(o.output) + "' is not a regular file; it was left as it is");

    // From here on the run makes files; an interrupt only stops the work, so that they are
    // always removed, and a closed standard output is an error to report, not a kill.
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    RunFiles files;
    appInstance = AcquireInstance();
    if (appInstance == 0) return Failure(Name, "no instance handle is free");
    files.instance = true;

    BuildCatalogue();
    LoadFreeSpaceSetting();
    progressWindow = CreateProgressWindow();
    // A dictionary cut to nothing (or short of its index) is passed over by the search, as
    // the program does; a shell is told, and the run ends with status 1.
    bool damagedDictionary = false;
    for (int n = 1; n <= dictCount; ++n) {
        if (HasDictionaryIndex(CatalogueEntry(n))) continue;
        Failure(Name, "'" + Printable(CatalogueEntry(n)) + "' is damaged (not a whole Kestrum dictionary); it is not searched");
        damagedDictionary = true;
    }

    // The subset step: a multi-word search spells from lower-case FROM letters, read from
    // subset dictionaries when FROM is given.
    subsetsBuilt = 0;
    readerBufferSize = static_cast<uint16_t>(OneWordReaderBufferSize);
    if (request.multiWord == 1) {
        readerBufferSize = static_cast<uint16_t>(MultiWordReaderBufferSize);
        for (char* p = request.fromLetters; *p != '\0'; ++p) *p = Lower(*p);
        if (request.fromLetters[0] != '\0') {
            wordsChecked = 0;
            matchCount = 0;
            const int built = BuildSubsets(request.fromLetters);
            if (built != SubsetsReady) {
                ClearProgress();
                if (interrupted) return ExitInterrupted;
                return ExitFailure;  // its message has been shown
            }
            subsetsBuilt = 1;
        }
    }

    // The search, into the temporary results file; a search whose records are neither listed
    // nor saved only counts them, as the file would take them.
    const LetterPool pool = StartingPool();
    const bool listedAsFound = !o.quiet && o.output == nullptr && isatty(STDOUT_FILENO) != 1;
    if (o.quiet && o.output == nullptr) {
        StartResultsCount();
    } else if (listedAsFound) {
        streamFormat = o.format;
        const char* through = std::getenv("KESTRUM_LIST_THROUGH_STREAM");
        streamDirect = through == nullptr || through[0] == '\0';
        StartResultsCount(ListRecordLines);
    } else {
        files.resultsCreated = true;
        if (CreateResultsFile() == 0) {
            ShowMessage(0, IDS_CANNOT_OPEN_OUTPUT, IDS_FILE_ERROR_CAPTION, MB_ICONSTOP);
            return ExitFailure;
        }
    }
    const int16_t code = SearchWords(progressWindow, request.findPattern, pool, "", 0, 0, 0);
    const bool writeFailed = CloseResultsFile() != 0;
    const bool stopped = code == 3;

    // The header is finished with the final counts, also when nothing matched.
    // A search its results file stopped (a block that would not write, the free-space floor,
    // the header's count full) keeps the records the file holds, and the header counts those.
    const bool finished = FinishResultsFile(0) == 1;
    const bool resultsStopped = ResultsStopReason() != ResultsStopNone;
    int status = ExitOk;
    if (!finished || writeFailed || damagedDictionary || resultsStopped) status = ExitFailure;
    if (stopped && !interrupted) status = ExitFailure;  // a dictionary would not open
    if (interrupted) status = ExitInterrupted;

    // A search that had no dictionary to read at all found nothing because nothing was searched.
    const bool nothingSearched = !stopped && matchCount == 0 && !SearchHadDictionary();
    if (nothingSearched) status = ExitFailure;

    if (listedAsFound) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout) || streamFailed) status = ExitFailure;
    } else if (!o.quiet && finished && !ListRecords(o.format)) {
        status = ExitFailure;
    }
    PrintCounters();
    if (resultsStopped && finished) ResultsStopMessage(0);
    if (nothingSearched) ShowMessage(0, IDS_NOTHING_SEARCHED, IDS_OPEN_DICTIONARY_CAPTION, MB_ICONSTOP);
    if (o.output != nullptr && finished && (status == ExitOk || status == ExitInterrupted || resultsStopped)) {
        if (!SaveResults(o.output)) status = ExitFailure;
    }
    DestroyWindow(progressWindow);
    progressWindow = 0;
    return status;
}
