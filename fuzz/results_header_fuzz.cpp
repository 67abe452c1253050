// Fuzz target: the results file header reader and the ASCII export that reads the whole file.
// The input is the whole results file (a saved "*.kst" file that View opens, or a damaged one).
//
// The reader must accept exactly the files with the signature and a usable record width, must
// count the records from the file's size, and must hand back texts that end inside their fields
// whatever the file held; decoding what it encoded must give the same header back. The export
// must refuse exactly what the reader refuses and write one line per whole record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/backends/headless.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "results/export.h"
#include "results/results_file.h"

namespace {

void CheckTexts(const ResultsHeader& h) {
    fuzz::Check(strnlen(h.findText, FindTextSize) < FindTextSize, "find text runs past its field");
    fuzz::Check(strnlen(h.fromLetters, FromLettersSize) < FromLettersSize, "FROM text runs past its field");
    fuzz::Check(strnlen(h.includeLetters, IncludeLettersSize) < IncludeLettersSize, "INCLUDE runs past its field");
    fuzz::Check(strnlen(h.excludeLetters, ExcludeLettersSize) < ExcludeLettersSize, "EXCLUDE runs past its field");
}

bool SameHeader(const ResultsHeader& a, const ResultsHeader& b) {
    return a.lineWidth == b.lineWidth && a.signature == b.signature && a.matchCount == b.matchCount &&
           a.wordsChecked == b.wordsChecked && std::strcmp(a.findText, b.findText) == 0 &&
           std::strcmp(a.fromLetters, b.fromLetters) == 0 &&
           std::strcmp(a.includeLetters, b.includeLetters) == 0 &&
           std::strcmp(a.excludeLetters, b.excludeLetters) == 0 &&
           a.useAllFromLetters == b.useAllFromLetters && a.suppressPermutations == b.suppressPermutations;
}

// Counts the report's lines and keeps the last one.
class CountingSink final : public ExportSink {
public:
    bool Write(const char* bytes, size_t count) override {
        for (size_t i = 0; i < count; ++i) lines += bytes[i] == '\n' ? 1 : 0;
        return true;
    }
    long lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!PlatformInit(Backend::Headless)) fuzz::Fail("the headless platform did not start");
    LoadProgramResources(appInstance);
    // The export's refusal is a message box; nobody answers it here.
    headless::SetFailureHandler([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("fuzz.kst", data, size);

    ResultsFileInfo info;
    std::memset(&info, 0x5A, sizeof info);
    const int code = ReadResultsHeader(path.c_str(), &info);
    fuzz::Check(code == ResultsReadOk || code == ResultsReadNotResults, "unexpected answer of the header reader",
                std::to_string(code));
    if (size < static_cast<size_t>(ResultsHeaderSize)) {
        fuzz::Check(code == ResultsReadNotResults, "a file shorter than a header was taken");
        return 0;
    }

    ResultsHeader decoded;
    DecodeResultsHeader(data, &decoded);
    CheckTexts(decoded);
    fuzz::Check((code == ResultsReadOk) == IsResultsHeader(decoded), "reader and header test disagree");
    if (code == ResultsReadOk) {
        fuzz::Check(info.header.signature == ResultsSignature, "accepted without the signature");
        fuzz::Check(info.header.lineWidth >= 1 && info.header.lineWidth <= MaxLineWidth, "accepted an unusable width");
        CheckTexts(info.header);
        fuzz::Check(SameHeader(info.header, decoded), "the reader's header differs from the decoded bytes");
        const long body = static_cast<long>(size) - ResultsHeaderSize;
        fuzz::Check(info.recordCount >= 0 && info.partialBytes >= 0 && info.partialBytes < info.header.lineWidth,
                    "record count out of range");
        fuzz::Check(static_cast<long>(info.recordCount) * info.header.lineWidth + info.partialBytes == body,
                    "records and partial bytes do not add up to the file");
    }

    // The export of the same file, as Save as ASCII and kestrum-cli run it.
    if (SetResultsFileName(path.c_str()) == nullptr) fuzz::Fail("scratch path too long");
    headless::Clear();
    exportCancelled = 0;
    exportedCount = 0;
    CountingSink sink;
    const int exported = ExportResultsToSink(0, sink, nullptr);
    fuzz::Check((exported == ExportDone) == (code == ResultsReadOk), "the export and the reader disagree");
    if (exported == ExportDone) {
        fuzz::Check(exportedCount == info.recordCount, "the export did not write every whole record",
                    std::to_string(exportedCount) + " of " + std::to_string(info.recordCount));
        fuzz::Check(sink.lines >= exportedCount, "fewer report lines than records");
    } else {
        fuzz::Check(headless::Boxes().size() == 1, "a refused export showed no message");
    }

    // Encoding a decoded header and decoding it again changes nothing.
    unsigned char again[ResultsHeaderSize];
    EncodeResultsHeader(decoded, again);
    ResultsHeader twice;
    DecodeResultsHeader(again, &twice);
    fuzz::Check(SameHeader(decoded, twice), "encode and decode do not agree");
    return 0;
}
