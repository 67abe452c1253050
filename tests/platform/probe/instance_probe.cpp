// A second program for the instance-registry tests: takes an instance in the
// registry directory given as its argument (for the working directory it was
// started in), prints "HANDLE USAGE OTHER UNKNOWN" and holds the instance until
// its standard input closes.
#include <cstdio>

#include "platform/kernel/kernel.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    SetInstanceRegistryDirectory(argv[1]);
    HINSTANCE instance = AcquireInstance();
    std::printf("%04X %d %d %d\n", instance, GetModuleUsage(instance), OtherInstanceRunning() ? 1 : 0,
                InstancesUnknown() ? 1 : 0);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
