// Damaged indexes: a dictionary whose index sends the pool's section skip back to words already
// read must end, not hand out the same words again for ever.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_format.h"
#include "engine_harness.h"

using namespace enginetest;

namespace {

// The 390 entries, all at `rest` except entry 0 (the body) and the ones given.
std::vector<uint8_t> Index(uint32_t rest, std::initializer_list<std::pair<int, uint32_t>> entries) {
    std::vector<uint8_t> bytes(IndexBytes);
    for (int e = 0; e < IndexEntries; ++e) PutLE32(bytes.data() + 4 * e, e == 0 ? IndexBytes : rest);
    for (const auto& [entry, offset] : entries) PutLE32(bytes.data() + 4 * entry, offset);
    return bytes;
}

}  // namespace

TEST(DamagedIndex, ASectionSkipThatPointsBackEndsTheFile) {
    // Length 1: "c" then "e". The pool holds only 'e', so "c" sends the reader to the 'e'
    // section; here the index puts that section back on "c" itself (or, for the skip to the
    // next length, back at the start of the body).
    const std::vector<uint8_t> body = {0, 'c' + 128, 'e' + 128};
    struct Case {
        const char* what;
        std::vector<uint8_t> index;
        const char* pool;
        const char* pattern;
    } cases[] = {
        {"skip to a later letter", Index(IndexBytes + 3, {{IndexEntry(1, 'e' - 'a'), IndexBytes}}), "e", "?"},
        {"skip to the next length", Index(IndexBytes, {}), "a", "*"},
    };
    TempDir dir;
    const std::string path = dir.file("back.vcb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t tail : {0, 64}) {
            std::vector<uint8_t> bytes = c.index;
            bytes.insert(bytes.end(), body.begin(), body.end());
            bytes.insert(bytes.end(), tail, LengthMarker);
            WriteBytes(path, bytes);
            // A reader that goes round in circles never returns: the child is stopped by the
            // alarm and the test fails instead of hanging.
            EXPECT_EXIT(
                {
                    alarm(10);
                    ResetSearchState();
                    const LetterPool pool = PoolOf(c.pool);
                    CompressedDictionaryReader reader(path.c_str(), 5120);
                    const ReaderRun run = Collect(reader, c.pattern, &pool);
                    std::exit(run.code == CandidateNoMore && run.words.empty() && reader.bodyDamaged() ? 0 : 1);
                },
                testing::ExitedWithCode(0), "");
        }
    }
}
