#include "engine/words.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/search_host.h"
#include "platform/kernel/files.h"

DictName* pdictNames = nullptr;
int16_t dictCount = 0;

namespace {

// The catalogue's one hard stop: the table of names could not be allocated.
[[noreturn]] void AssertionStop(const char* what, const char* file, int line) {
    char text[128];
    std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d", what, file, line);
    CurrentSearchHost().showStop(StopOwner::None, text, "Kestrum");
    std::abort();
}

// The most entries a signed 16-bit dictCount can number.
constexpr size_t MaxEntries = 32766;

}  // namespace

int16_t BuildCatalogue() {
    // Pass 1: count the dictionaries. The directory is read once: pass 2 takes the names of the
    // same listing.
    const std::vector<std::string> found = DosFindFiles("*.vcb");
    size_t counted = found.size();
    if (counted > MaxEntries) counted = MaxEntries;

    delete[] pdictNames;
    pdictNames = new (std::nothrow) DictName[counted + 1];
    if (pdictNames == nullptr) AssertionStop("pdictNames", "SOURCE\\WORDS", 104);
    std::memset(pdictNames, 0, sizeof(DictName) * (counted + 1));

    // Pass 2: the names in the order found, at most as many as were counted.
    size_t filled = 0;
    for (const std::string& name : found) {
        if (filled == counted) break;
        if (name.size() >= static_cast<size_t>(DictNameSize)) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "The dictionary %.200s is not searched: its name is longer than a "
                          "dictionary name can be.",
                          name.c_str());
            CurrentSearchHost().showStop(StopOwner::None, text, "Kestrum");
            continue;
        }
        std::memcpy(pdictNames[filled], name.c_str(), name.size() + 1);
        ++filled;
    }
    dictCount = static_cast<int16_t>(filled);
    return dictCount;
}

const char* CatalogueEntry(int n) {
    if (pdictNames == nullptr || n < 1 || n > dictCount) return nullptr;
    return pdictNames[n - 1];
}
