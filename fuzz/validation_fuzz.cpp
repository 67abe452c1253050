// Fuzz target: the search form's validation (ValidateSearch) and the digit expansion of FIND
// (ExpandFindDigits), in a headless program.
//
// Input layout: byte 0 is the answer to the question about text after `!` (bit 0: Cancel);
// then four fields, each ended by '\n' and cut to its box's limit as the form does: FIND, FROM,
// INCLUDE, EXCLUDE; then the rest is a text of any length for ExpandFindDigits alone.
//
// Nothing may be written past a field. An accepted request has a findPattern that obeys every
// rule the search relies on; a refused one has shown its message; ExpandFindDigits either
// writes exactly the expansion or, when that would exceed 35 characters, nothing at all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "form/validation.h"
#include "engine/search_state.h"
#include "fuzz_support.h"
#include "platform/backends/headless.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/string_ids.h"

namespace {

// What ExpandFindDigits promises, written the plain way.
std::string Expanded(const std::string& source) {
    std::string out;
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c >= '0' && c <= '9') {
            unsigned long value = 0;
            while (i < source.size() && source[i] >= '0' && source[i] <= '9') {
                if (value <= 1000) value = value * 10 + static_cast<unsigned long>(source[i] - '0');
                ++i;
            }
            out.append(value > 1000 ? 1001 : value, '?');
        } else if (c == ' ') {
            while (i < source.size() && source[i] == ' ') ++i;
            out += ' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void CheckExpansion(const std::string& source) {
    constexpr size_t Size = FindTextSize;
    std::unique_ptr<char[]> dest(new char[Size]);
    std::memset(dest.get(), 0x7E, Size);
    const int done = ExpandFindDigits(source.c_str(), dest.get());
    const std::string expected = Expanded(source);
    if (expected.size() > static_cast<size_t>(MaxFindLength)) {
        fuzz::Check(done == 0, "an expansion longer than 35 characters was accepted", source);
        for (size_t i = 0; i < Size; ++i) fuzz::Check(dest[i] == 0x7E, "a refused expansion wrote", source);
    } else {
        fuzz::Check(done == 1, "an expansion that fits was refused", source);
        fuzz::Check(std::string(dest.get(), strnlen(dest.get(), Size)) == expected, "wrong expansion", source);
    }
}

void SetField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

bool Terminated(const char* field, size_t size) { return strnlen(field, size) < size; }

// The rules an accepted findPattern obeys.
void CheckAccepted() {
    const SearchRequest& r = searchRequest;
    const std::string pattern(r.findPattern);
    fuzz::Check(!pattern.empty() && pattern.size() <= static_cast<size_t>(MaxFindLength), "accepted pattern length",
                pattern);
    const size_t bang = pattern.find('!');
    fuzz::Check(bang == std::string::npos || bang == pattern.size() - 1, "text after the rest marker kept", pattern);
    std::string expected = Expanded(r.findText);
    if (const size_t mark = expected.find('!'); mark != std::string::npos) expected.resize(mark + 1);
    fuzz::Check(pattern == expected, "the pattern is not the expansion of FIND", pattern + " / " + expected);
    for (char c : pattern) fuzz::Check(c < '0' || c > '9', "digit left in the pattern", pattern);
    fuzz::Check(CheckWordLengths(r.findPattern) == 1, "accepted a word longer than 15", pattern);
    if (r.multiWord) {
        fuzz::Check(r.fromLetters[0] != '\0', "multi-word search accepted without FROM letters");
        fuzz::Check(CountFindWords(r.findPattern) <= MaxFindWords, "accepted more than 15 words", pattern);
    }
    for (const char* p = r.includeLetters; *p != '\0'; ++p)
        fuzz::Check(std::strchr(r.excludeLetters, *p) == nullptr, "INCLUDE and EXCLUDE share a letter");
    if (r.fromLetters[0] != '\0') {
        // Every lower-case letter of FIND is spelled from FROM: once per lower-case copy, or any
        // number of times by an upper-case one.
        int lower[26] = {}, need[26] = {};
        bool upper[26] = {};
        for (const char* p = r.fromLetters; *p != '\0'; ++p) {
            if (*p >= 'a' && *p <= 'z') ++lower[*p - 'a'];
            if (*p >= 'A' && *p <= 'Z') upper[*p - 'A'] = true;
        }
        for (const char* p = r.findPattern; *p != '\0'; ++p)
            if (*p >= 'a' && *p <= 'z') ++need[*p - 'a'];
        for (int x = 0; x < 26; ++x)
            fuzz::Check(need[x] <= lower[x] || upper[x], "accepted a FIND letter that FROM does not hold", pattern);
    }
}

int failures = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!PlatformInit(Backend::Headless)) fuzz::Fail("the headless platform did not start");
    LoadProgramResources(appInstance);
    // A box with no answer left is counted, not fatal: the checks below look at the boxes.
    headless::SetFailureHandler([](const std::string&) { ++failures; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCutter in(data, size);
    const bool cancel = (in.byte() & 1) != 0;
    const std::string find = in.text(), from = in.text(), include = in.text(), exclude = in.text();
    CheckExpansion(std::string(reinterpret_cast<const char*>(in.body()), in.bodySize()).c_str());

    headless::Clear();
    failures = 0;
    std::memset(&searchRequest, 0x55, sizeof searchRequest);
    SetField(searchRequest.findText, sizeof searchRequest.findText, find);
    SetField(searchRequest.fromLetters, sizeof searchRequest.fromLetters, from);
    SetField(searchRequest.includeLetters, sizeof searchRequest.includeLetters, include);
    SetField(searchRequest.excludeLetters, sizeof searchRequest.excludeLetters, exclude);
    searchRequest.useAllFromLetters = 0;
    searchRequest.suppressPermutations = 0;
    TrimBlanks(searchRequest.findText);
    IsMultiWordFind(searchRequest.findText);
    headless::Answer(cancel ? IDCANCEL : IDOK);
    headless::Answer(IDOK);

    const int accepted = ValidateSearch(0);
    fuzz::Check(Terminated(searchRequest.findText, FindTextSize), "findText not ended inside its field");
    fuzz::Check(Terminated(searchRequest.findPattern, FindTextSize) || validationMessageId == IDS_FIND_TOO_LONG,
                "findPattern not ended inside its field");
    const size_t boxes = headless::Boxes().size();
    fuzz::Check(failures == 0 && boxes <= 2, "more boxes than answers", std::to_string(boxes));
    if (accepted == 1) {
        fuzz::Check(validationMessageId == 0 || validationMessageId == IDS_AFTER_REST_MARKER,
                    "accepted after a refusal");
        CheckAccepted();
    } else {
        fuzz::Check(accepted == 0, "unexpected answer of ValidateSearch");
        fuzz::Check(validationMessageId != 0 && boxes >= 1, "refused without a message");
    }
    return 0;
}
