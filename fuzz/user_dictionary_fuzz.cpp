// Fuzz target: the user dictionary reader ("kestrum.usr"), driven through nextCandidate. The
// fuzzed bytes are the file's text, the patterns, the pool and the other arguments; the layout
// is in reader_harness.h.
//
// Whatever lines the file holds, the reader must never write past its word or index the pool
// outside a-z, and every candidate must be 1 to 15 letters a-z that match the pattern and can
// be spelled from the pool.
#include <cstddef>
#include <cstdint>

#include "reader_harness.h"
#include "userdict/user_dictionary_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunReaderInput<UserDictionaryReader>(data, size, UserDictionaryFileName, false);
    return 0;
}
