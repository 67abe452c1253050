#include "results/program_search_host.h"

#include "engine/search_host.h"
#include "engine/search_state.h"
#include "engine/user_dictionary_reader.h"
#include "platform/user/dialogs.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "results/results_file.h"

HWND progressWindow = 0;

static_assert(RecordRefused == 0 && RecordTaken == 1 && RecordTakenLast == 2,
              "TakeSearchRecord answers as a sink's appendRecord does (and TakeSearchRecords its appendRecords)");

namespace {

const SearchHost programHost = {
    [] { return UserDictionaryFileName; },
    [] { return UserDictionaryBufferSize; },
    [] { return resultsLineWidth; },
    TakeSearchRecord,
    TakeSearchRecords,
    [] { return PumpSearchMessages(); },
    [] { return progressWindow != 0 && IsIconic(progressWindow); },
    [] { return appInstance; },
    [](bool noMoreFiles) {
        ShowMessage(progressWindow, IDS_CANNOT_OPEN_DICTIONARY, IDS_OPEN_DICTIONARY_CAPTION, MB_ICONSTOP);
        if (noMoreFiles) ShowMessage(progressWindow, IDS_NO_MORE_FILES, IDS_OPEN_DICTIONARY_CAPTION, MB_ICONSTOP);
    },
    [](StopOwner owner, const char* text, const char* caption) {
        MessageBox(owner == StopOwner::Progress ? progressWindow : HWND{0}, text, caption, MB_ICONSTOP | MB_OK);
    },
};

}  // namespace

void InstallProgramSearchHost() { SetSearchHost(&programHost); }

int PumpSearchMessages() {
    // Without a progress window (kestrum-cli) the message goes to the program's own queue, so
    // that every yield still takes one message from the queue and looks at the stop flag.
    if (progressWindow == 0 || !PostMessage(progressWindow, WM_COMMAND, PROGRESS_COMMAND, 0))
        PostMessage(0, WM_COMMAND, PROGRESS_COMMAND, 0);

    for (;;) {
        const int pumped = PumpWaitingMessage(progressWindow);
        if (pumped == PumpedQuit) {
            // The program is closing while a search runs: the quit stays for the main loop and
            // the search stops.
            abortFlag = 1;
            return 1;
        }
        if (pumped == PumpedMessage) {
            if (pauseState == 1) pauseState = 2;
            if (abortFlag == 1) return 1;
            continue;
        }
        if (pauseState == 2) {
            // Paused: sleep until something arrives, then look again.
            WaitMessage();
            continue;
        }
        return 0;
    }
}
