// Fuzz target: the user dictionary reader ("kestrum.usr"), driven through nextCandidate. The
// fuzzed bytes are the file's text, the patterns, the pool and the other arguments; the layout
// is in reader_harness.h.
//
// Whatever lines the file holds, the reader must never write past its word or index the pool
// outside a-z, and every candidate must be one of the file's lines: 1 to 15 letters a-z that
// match the pattern and can be spelled from the pool.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "reader_harness.h"
#include "engine/user_dictionary_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file's lines, each ended by CR, LF or the end: every candidate must be one of them.
    const auto lines = [](const uint8_t* body, size_t n) {
        auto words = std::make_shared<std::set<std::string>>();
        const std::string text(reinterpret_cast<const char*>(body), n);
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) end = text.size();
            words->insert(text.substr(start, end - start));
            start = end + 1;
        }
        return fuzz::WordTest([words](const char* w) { return words->count(w) != 0; });
    };
    fuzz::RunReaderInput<UserDictionaryReader>(data, size, UserDictionaryFileName, false, lines);
    return 0;
}
