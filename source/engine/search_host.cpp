// The host in force, and the quiet one that stands in until the program installs its own.
#include "engine/search_host.h"

#include "engine/user_dictionary_reader.h"

namespace {

class QuietSearchHost final : public SearchHost {
public:
    const char* userDictionaryName() override { return UserDictionaryFileName; }
    int16_t userDictionaryBufferSize() override { return UserDictionaryBufferSize; }
    int16_t recordWidth() override { return 0; }
    int appendRecord(const char*) override { return 0; }
    bool recordsStopped() override { return true; }
    int yield() override { return 0; }
    bool progressMinimised() override { return false; }
    HINSTANCE instance() override { return 0; }
    void cannotOpenDictionary(bool) override {}
    void showStop(HWND, const char*, const char*) override {}
};

QuietSearchHost quietHost;
SearchHost* currentHost = &quietHost;

}  // namespace

void SetSearchHost(SearchHost* host) { currentHost = host != nullptr ? host : &quietHost; }

SearchHost& CurrentSearchHost() { return *currentHost; }
