/*
 * Turns a results header into its 127 bytes and back, works out the record width for a search, and
 * measures a results file on disk. EncodeResultsHeader and DecodeResultsHeader go through one
 * table of offsets, so a field moved for one moves for the other. ReadResultsHeader reads and
 * decodes the bytes, and uses the width only after IsResultsHeader has accepted it.
 * ComputeLineWidth takes its inputs from searchRequest and leaves the rule itself to LineWidthFor,
 * which works from its arguments alone.
 */
#include "results/results_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/little_endian.h"

namespace {

// Field offsets of the header.
constexpr int OffLineWidth = 0;
// The offsets are plain numbers and do not follow FindTextSize and the other size constants: when
// a text size changes, every later offset and ResultsHeaderSize must change with it, or fields
// overlap.
constexpr int OffSignature = 2;
constexpr int OffMatchCount = 6;
constexpr int OffWordsChecked = 10;
constexpr int OffFindText = 14;
constexpr int OffFromLetters = 50;
constexpr int OffIncludeLetters = 91;
constexpr int OffExcludeLetters = 107;
constexpr int OffUseAll = 123;
constexpr int OffSuppress = 125;

// The driver never goes deeper than this many words (one open reader per word level).
constexpr int MaxMatchWords = 15;

// Copies a zero-terminated text into a field of `size` bytes, zero-filling the rest; a text
// too long for the field keeps its first size - 1 characters (the in-memory texts never are).
void PutText(unsigned char* p, const char* text, size_t size) {
    std::memset(p, 0, size);
    size_t n = strnlen(text, size - 1);
    std::memcpy(p, text, n);
}
void GetText(char* out, const unsigned char* p, size_t size) {
    std::memcpy(out, p, size);
    out[size - 1] = '\0';
}

}  // namespace

// The fields adjoin, so all 127 bytes are written and `out` needs no clearing first. Signed values
// go through unsigned casts that keep their bits: a count of -1 is decoded as -1 again.
void EncodeResultsHeader(const ResultsHeader& h, unsigned char out[ResultsHeaderSize]) {
    PutLE16(out + OffLineWidth, static_cast<uint16_t>(h.lineWidth));
    PutLE32(out + OffSignature, h.signature);
    PutLE32(out + OffMatchCount, static_cast<uint32_t>(h.matchCount));
    PutLE32(out + OffWordsChecked, static_cast<uint32_t>(h.wordsChecked));
    PutText(out + OffFindText, h.findText, FindTextSize);
    PutText(out + OffFromLetters, h.fromLetters, FromLettersSize);
    PutText(out + OffIncludeLetters, h.includeLetters, IncludeLettersSize);
    PutText(out + OffExcludeLetters, h.excludeLetters, ExcludeLettersSize);
    PutLE16(out + OffUseAll, h.useAllFromLetters);
    PutLE16(out + OffSuppress, h.suppressPermutations);
}

// Nothing is checked here: a damaged file can give a zero or negative lineWidth, so call
// IsResultsHeader before relying on it.
void DecodeResultsHeader(const unsigned char in[ResultsHeaderSize], ResultsHeader* h) {
    h->lineWidth = static_cast<int16_t>(GetLE16(in + OffLineWidth));
    h->signature = GetLE32(in + OffSignature);
    h->matchCount = static_cast<int32_t>(GetLE32(in + OffMatchCount));
    h->wordsChecked = static_cast<int32_t>(GetLE32(in + OffWordsChecked));
    GetText(h->findText, in + OffFindText, FindTextSize);
    GetText(h->fromLetters, in + OffFromLetters, FromLettersSize);
    GetText(h->includeLetters, in + OffIncludeLetters, IncludeLettersSize);
    GetText(h->excludeLetters, in + OffExcludeLetters, ExcludeLettersSize);
    h->useAllFromLetters = GetLE16(in + OffUseAll);
    h->suppressPermutations = GetLE16(in + OffSuppress);
}

bool IsResultsHeader(const ResultsHeader& h) {
    // The lower bound keeps ReadResultsHeader from dividing by zero; the upper one keeps a record
    // within RecordBufferSize.
    return h.signature == ResultsSignature && h.lineWidth >= 1 && h.lineWidth <= MaxLineWidth;
}

int WidthAllowance(int multiWord) {
    return multiWord ? 4 : 2;
}

int WidthAllowance() {
    return WidthAllowance(searchRequest.multiWord);
}

int16_t LineWidthFor(const char* findPattern, int fromLength, int multiWord) {
    const int allowance = WidthAllowance(multiWord);
    const int length = static_cast<int>(std::strlen(findPattern));
    const bool hasRest = std::strchr(findPattern, '!') != nullptr;
    const bool hasStar = std::strchr(findPattern, '*') != nullptr;
    const int fromCount = std::clamp(fromLength, 0, FromLettersSize - 1);
    const int blanks = static_cast<int>(std::count(findPattern, findPattern + length, ' '));

    int width;
    if (multiWord) {
        if (hasRest)
            width = std::min(2 * fromCount, 35) + allowance;
        else if (hasStar)
            width = std::min(fromCount + blanks + 4, 35) + allowance;
        else
            width = length + allowance;
    } else {
        width = hasStar ? MaxWordLength + allowance : length + allowance;
    }

    // Free words can hold more text than the rule allows for: raise the width to the longest
    // match that can be written (a match is its words, each followed by one blank).
    if (multiWord && (hasRest || hasStar)) {
        // Each blank of the pattern parts two words, so "* * *" gives 3.
        int words = hasRest ? MaxMatchWords : blanks + 1;
        int letters = MaxWordLength * words;
        // With no FROM letters only the word length limits the letters, and the sum below is cut
        // to MaxLineWidth.
        if (fromCount > 0) {
            letters = std::min(letters, fromCount);
            words = std::min(words, letters);  // every word takes at least one letter
        }
        // "!" with 40 FROM letters: the rule gives 35 + 4 = 39, but 40 letters in 15 words need
        // 55, so 55 is used. With 10 letters the rule's 24 already covers 10 + 10 and stays.
        width = std::max(width, std::min(letters + words, MaxLineWidth));
    }
    return static_cast<int16_t>(width);
}

int16_t ComputeLineWidth(const char* findPattern) {
    // searchRequest must hold the search's letters and multiWord flag before this call.
    return LineWidthFor(findPattern, static_cast<int>(strnlen(searchRequest.fromLetters,
                                                              FromLettersSize)),
                        searchRequest.multiWord);
}

int ReadResultsHeader(const char* path, ResultsFileInfo* info) {
    DosFile* file = DosOpen(path, "rb");
    if (file == nullptr) return ResultsReadNoFile;
    unsigned char bytes[ResultsHeaderSize];
    ResultsFileInfo found{};
    bool whole = DosRead(file, bytes, sizeof bytes) == sizeof bytes;
    // Stays -1 when the seek fails, which the size test below then rejects.
    long size = -1;
    if (whole && DosSeek(file, 0, SEEK_END) == 0) size = DosTell(file);
    DosClose(file);
    if (!whole) return ResultsReadNotResults;
    DecodeResultsHeader(bytes, &found.header);
    if (!IsResultsHeader(found.header) || size < ResultsHeaderSize) return ResultsReadNotResults;
    const long body = size - ResultsHeaderSize;
    // Counted from the file's size, not the header's matchCount: 337 bytes at width 20 leave 210
    // after the header, so 10 records and 10 partial bytes.
    found.recordCount = static_cast<int32_t>(body / found.header.lineWidth);
    found.partialBytes = static_cast<int32_t>(body % found.header.lineWidth);
    *info = found;
    return ResultsReadOk;
}
