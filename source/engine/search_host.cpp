// The host in force, and the quiet one that stands in until the program installs its own.
#include "engine/search_host.h"

#include "engine/user_dictionary_reader.h"

namespace {

const SearchHost quietHost = {
    [] { return UserDictionaryFileName; },
    [] { return UserDictionaryBufferSize; },
    [] { return int16_t{0}; },
    [](const char*, size_t) { return RecordRefused; },
    nullptr,
    [] { return 0; },
    [] { return false; },
    [] { return ProgramInstance{0}; },
    [](bool) {},
    [](StopOwner, const char*, const char*) {},
};
const SearchHost* currentHost = &quietHost;

}  // namespace

void SetSearchHost(const SearchHost* host) { currentHost = host != nullptr ? host : &quietHost; }

const SearchHost& CurrentSearchHost() { return *currentHost; }
