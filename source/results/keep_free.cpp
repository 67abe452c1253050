/*
 * Turns the KEEPFREE text of the settings file into a byte count for the results file's free-space
 * floor, with -1 standing for the default.
 */
#include "results/keep_free.h"

#include "form/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "results/results_file.h"

long long ParseKeepFree(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return -1;
    long long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        // Checked at every digit, so a long run of digits is refused before number can overflow.
        if (number > (1ll << 30)) return -1;  // beyond any disk
    }
    // A bare number counts megabytes, so 500 gives 524288000.
    long long unit = 1ll << 20;
    if (*p == 'M' || *p == 'm') {
        ++p;
    } else if (*p == 'G' || *p == 'g') {
        unit = 1ll << 30;
        ++p;
    }
    if (p != text && (p[-1] == 'M' || p[-1] == 'm' || p[-1] == 'G' || p[-1] == 'g') && (*p == 'B' || *p == 'b')) ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '\0') return -1;
    // Dividing the limit avoids an overflowing product: with G the largest number is 1048576.
    if (number > (1ll << 50) / unit) return -1;
    return number * unit;
}

void LoadFreeSpaceSetting() {
    long long floor = -1;
    if (DosAccess(SETTINGS_FILE_NAME, 0) == 0) {
        char value[64];
        GetPrivateProfileString(SETTINGS_SECTION, SETTINGS_KEEPFREE_KEY, "", value, static_cast<int>(sizeof value),
                                SETTINGS_FILE_NAME);
        floor = ParseKeepFree(value);
    }
    SetResultsFreeSpaceFloor(floor);
}
