// Fuzz target: the compressed dictionary reader, driven through nextCandidate as a search drives
// it. The fuzzed bytes are the dictionary file (index and body), the patterns, the pool and the
// other arguments; the layout is in reader_harness.h.
//
// Whatever the file holds, the reader must never read or write outside its buffers, must end a
// damaged file instead of looping, and every candidate must be 1 to 15 letters a-z that match the
// pattern and can be spelled from the pool. The pass over words without a rare letter of the
// pattern (where the processor has it) hands out what decoding every word does: the same
// candidates, the same count of words read, the same end and the same damage.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "reader_harness.h"

namespace {

struct Drawn {
    std::vector<std::string> words;
    std::vector<int64_t> checkedAt;  // wordsChecked as each candidate came out
    int code = -1;
    int64_t checked = 0;
    bool damaged = false;
    bool operator==(const Drawn&) const = default;
};

Drawn DrawAll(const std::string& path, int16_t bufferSize, const std::string& pattern, bool letterPass) {
    const bool before = DictionaryReader::UseLetterPass(letterPass);
    wordsChecked = 0;
    Drawn d;
    {
        CompressedDictionaryReader reader(path.c_str(), bufferSize);
        char out[MaxWordLength + 1];
        const LetterPool none{};
        int code = reader.nextCandidate(out, pattern.c_str(), &none, 0, 0);
        for (; code == CandidateFound && d.words.size() < 200000;
             code = reader.nextCandidate(out, nullptr, nullptr, 0, 0)) {
            d.words.emplace_back(out, strnlen(out, MaxWordLength + 1));
            d.checkedAt.push_back(wordsChecked);
        }
        d.code = code;
        d.checked = wordsChecked;
        d.damaged = reader.bodyDamaged();
    }
    DictionaryReader::UseLetterPass(before);
    return d;
}

// The first pattern of the input with both paths, where the pass can run at all.
void ComparePassWithDecoding(const uint8_t* data, size_t size) {
    if (!CompressedDictionaryReader::CanPassWithoutDecoding()) return;
    fuzz::InputCutter in(data, size);
    const uint8_t options = in.byte();
    in.byte();
    in.byte();
    const std::string pattern = in.text();
    in.field();
    in.text();
    if (pattern.find_first_of("jqxzw") == std::string::npos || pattern.find('*') == std::string::npos) return;
    const std::string path = fuzz::WriteScratchFile("pass.vcb", in.body(), in.bodySize());
    static const int16_t buffers[4] = {5120, 2048, 100, 0};
    const int16_t bufferSize = buffers[(options >> 2) & 3];
    const Drawn decoded = DrawAll(path, bufferSize, pattern, false);
    const Drawn passed = DrawAll(path, bufferSize, pattern, true);
    fuzz::Check(passed == decoded, "the letter pass and decoding every word disagree",
                pattern + ": " + std::to_string(passed.words.size()) + " candidates, " +
                    std::to_string(passed.checked) + " words read against " + std::to_string(decoded.words.size()) +
                    ", " + std::to_string(decoded.checked));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartReaderTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunReaderInput<CompressedDictionaryReader>(data, size, "fuzz.vcb", true);
    ComparePassWithDecoding(data, size);
    return 0;
}
