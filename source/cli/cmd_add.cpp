// kestrum-cli add: Add New Word from a shell. Each word goes through the same update as the
// dialog's Add Word, with the same refusals and messages (on standard error), and, like the
// main window's New Word, only while no other instance of the program runs.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/search_state.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "userdict/new_word.h"

namespace {

const char* const Name = "add";

constexpr int ExitInterrupted = 130;

void PrintAddHelp() {
    std::printf(
        "Usage: kestrum-cli add [-C DIR] WORD...\n"
        "Adds each WORD to the user dictionary (kestrum.usr) of DIR, as Add New Word does: in\n"
        "its order, keeping the previous list as kestrum.bak. A word that a dictionary (*.vcb\n"
        "or kestrum.usr) already holds is refused, as is one that is not 1 to 15 letters\n"
        "(capitals are taken as lower case, as the dialog's field takes them).\n\n"
        "  -C DIR  the working directory (default: the current one)\n\n"
        "Refused while another instance of Kestrum runs. Exit status: 0 every word added,\n"
        "1 a word was not added (the message says why) or another instance runs, 2 usage\n"
        "error, 130 interrupted.\n");
}

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
    abortFlag = 1;  // a scan stops at its next yield; the update then changes nothing
}

// The word as the dialog's edit would hold it: capitals become lower case.
std::string AsTyped(const char* text) {
    std::string word(text);
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

}  // namespace

int RunAdd(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintAddHelp();
        return ExitOk;
    }
    const char* directory = nullptr;
    std::vector<const char*> words;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnd && std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && arg[0] == '-' && arg[1] == 'C') {
            if (arg[2] != '\0') {
                directory = arg + 2;
            } else if (i + 1 < argc) {
                directory = argv[++i];
            } else {
                return UsageError(Name, "option '-C' needs a value");
            }
        } else if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
            return UsageError(Name, std::string("unknown option '") + arg + "'");
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty()) return UsageError(Name, "no WORD given");

    if (directory != nullptr) {
        const std::string path = DosResolvePath(directory);
        if (!DosIsDirectory(path.c_str()) || chdir(path.c_str()) != 0) {
            return Failure(Name, std::string("cannot work in '") + directory + "'");
        }
    }

    appInstance = AcquireInstance();
    if (appInstance == 0) return Failure(Name, "no instance handle is free");
    // The update assumes that nobody else reads or writes the lists meanwhile.
    if (InstancesUnknown()) {
        ShowMessage(0, IDS_INSTANCES_UNKNOWN_NEW_WORD, IDS_INSTANCES_UNKNOWN_CAPTION, MB_ICONSTOP);
        ReleaseInstance();
        return ExitFailure;
    }
    if (GetModuleUsage(appInstance) >= 2) {
        ShowMessage(0, IDS_OTHER_INSTANCES, IDS_NEW_WORD_UNAVAILABLE_CAPTION, MB_ICONSTOP);
        ReleaseInstance();
        return ExitFailure;
    }

    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    int status = ExitOk;
    for (const char* text : words) {
        if (interrupted) break;
        const std::string word = AsTyped(text);
        const int16_t result = AddNewWord(word.c_str(), 0);
        if (result == ADDWORD_ABORTED && interrupted) break;
        if (result == ADDWORD_OK) std::printf("added: %s\n", word.c_str());
        if (result != ADDWORD_OK) status = ExitFailure;
        if (result == ADDWORD_ABORTED) Failure(Name, "'" + word + "': the update was stopped");
    }
    ReleaseInstance();
    return interrupted ? ExitInterrupted : status;
}
