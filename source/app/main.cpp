// kestrum: the word-game solver, in a desktop window or in the terminal. It works in its current
// directory: the dictionaries (*.vcb), kestrum.usr, kestrum.ini and the files folder. Its only
// arguments are --version and --help; the launcher installed beside it prepares a data directory
// to run in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/startup.h"
#include "platform/backends/backend.h"
#ifdef KESTRUM_HAVE_DESKTOP
#include "platform/backends/desktop_backend.h"
#endif
#include "platform/user/commdlg.h"
#include "resources/program_resources.h"

namespace {

// The installed help file lives in the shared data directory, found from the place of this
// program's file (so that an installation moved to another prefix still finds it).
void AddInstalledHelpDirectory() {
#ifdef KESTRUM_SHARE_FROM_PROGRAM
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = '\0';
    std::string directory(self);
    directory.erase(directory.find_last_of('/') + 1);
    AddHelpDirectory((directory + KESTRUM_SHARE_FROM_PROGRAM).c_str());
#endif
}

// Starts the layer on the screen KESTRUM_UI or the display chooses (see ChooseScreen). A desktop
// window that cannot open gives way to the terminal, with the reason on standard error.
bool StartScreen() {
    const ScreenChoice choice =
        ChooseScreen(std::getenv("KESTRUM_UI"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (choice == ScreenChoice::Invalid) {
        std::fprintf(stderr, "kestrum: KESTRUM_UI must be \"terminal\" or \"desktop\", not \"%s\"\n",
                     std::getenv("KESTRUM_UI"));
        return false;
    }
    if (choice == ScreenChoice::Desktop) {
#ifdef KESTRUM_HAVE_DESKTOP
        std::string why;
        if (PlatformInit(Backend::Console)) {
            if (std::unique_ptr<BackendDriver> desktop = MakeDesktopBackend(&why)) {
                InstallBackend(std::move(desktop));
                return true;
            }
        }
        std::fprintf(stderr, "kestrum: the desktop window cannot open (%s); running in the terminal\n",
                     why.c_str());
#else
        std::fprintf(stderr, "kestrum: this build has no desktop window; running in the terminal\n");
#endif
    }
    if (!PlatformInit(Backend::Terminal)) {
        std::fprintf(stderr, "kestrum: needs a terminal to run in\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("kestrum %s\n", KESTRUM_VERSION);
            return 0;
        }
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fprintf(help ? stdout : stderr,
                     "Usage: kestrum [--version]\n"
                     "Runs Kestrum in the current directory: its dictionaries (*.vcb) are searched,\n"
                     "then kestrum.usr. See kestrum(1).\n");
        return help ? 0 : 2;
    }
    if (!StartScreen()) return 1;
    AddInstalledHelpDirectory();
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
