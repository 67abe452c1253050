// kestrum: the word-game solver in the terminal. It takes no arguments and works in its
// current directory: the dictionaries (*.vcb), kestrum.usr, kestrum.ini and the files folder.
#include <cstdio>

#include "app/startup.h"
#include "resources/program_resources.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (!PlatformInit(Backend::Terminal)) {
        std::fprintf(stderr, "kestrum: needs a terminal to run in\n");
        return 1;
    }
    HINSTANCE instance = AcquireInstance();
    if (instance == 0) {
        PlatformShutdown();
        std::fprintf(stderr, "kestrum: no instance handle is free (too many copies running?)\n");
        return 1;
    }
    // Any other running copy stands for the previous instance; its handle itself is not needed.
    HINSTANCE previous = OtherInstanceRunning() ? instance : 0;
    LoadProgramResources(instance);
    int exitCode = KestrumMain(instance, previous, nullptr, SW_SHOWNORMAL);
    ReleaseInstance();
    PlatformShutdown();
    return exitCode;
}
