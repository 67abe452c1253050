// Fuzz target: the compressed dictionary reader, driven through nextCandidate as a search drives
// it. The fuzzed bytes are the dictionary file (index and body), the patterns, the pool and the
// other arguments; the layout is in reader_harness.h.
//
// Whatever the file holds, the reader must never read or write outside its buffers, must end a
// damaged file instead of looping, and every candidate must be 1 to 15 letters a-z that match the
// pattern and can be spelled from the pool.
#include <cstddef>
#include <cstdint>

#include "engine/compressed_dictionary_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunReaderInput<CompressedDictionaryReader>(data, size, "fuzz.vcb", true);
    return 0;
}
