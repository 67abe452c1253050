#include "engine/subsets.h"

#include <cstdio>
#include <cstring>

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_writer.h"
#include "engine/search_driver.h"
#include "engine/search_host.h"
#include "engine/words.h"
#include "platform/kernel/files.h"

uint16_t subsetsBuilt = 0;
uint16_t readerBufferSize = OneWordReaderBufferSize;
char lastSubsetFrom[FromLettersSize] = "";

namespace {

constexpr int16_t SubsetSourceBufferSize = 5120;

constexpr const char* CannotCreateText =
    "Unable to create file for Dictionary Subset\n\n"
    "Please check that files of type '.{}' have not\n"
    "been set to 'READ ONLY'";
constexpr const char* SubsetErrorCaption = "Analysing Dictionaries";

int Fail(int outcome) {
    lastSubsetFrom[0] = '\0';
    return outcome;
}

// A subset that could not be written whole is not left behind to be searched.
int WriteFailed(DosFile* file, const char* name) {
    if (file != nullptr) DosDiscardReplacement(file);
    DosRemove(name);
    char text[200];
    std::snprintf(text, sizeof text,
                  "Unable to write the Dictionary Subset %s.\n\nPlease check that the disk is "
                  "not full.",
                  name);
    CurrentSearchHost().showStop(StopOwner::Progress, text, SubsetErrorCaption);
    return Fail(SubsetsCannotWrite);
}

}  // namespace

const char* SubsetFileName(int n) {
    static char name[24];
    // A multi-word search asks for the same names at every level: the last one is kept as it
    // was formatted (a caller may not change the buffer, which is const to it).
    static int lastNumber = 0;
    static ProgramInstance lastInstance = 0;
    static bool formatted = false;
    const ProgramInstance instance = CurrentSearchHost().instance();
    if (formatted && n == lastNumber && instance == lastInstance) return name;
    std::snprintf(name, sizeof name, "%X%d.{}", static_cast<unsigned>(instance), n);
    lastNumber = n;
    lastInstance = instance;
    formatted = true;
    return name;
}

int BuildSubsets(const char* fromLetters) {
    if (std::strcmp(fromLetters, lastSubsetFrom) == 0) return SubsetsReady;
    const LetterPool pool = BuildLetterPool(fromLetters);

    // The subsets follow the catalogue, so that subset n is always of catalogue entry n, the
    // dictionary the driver would otherwise read for that number.
    for (int n = 1; n <= dictCount; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "%s", SubsetFileName(n));
        DosRemove(name);

        CompressedDictionaryReader reader(CatalogueEntry(n), SubsetSourceBufferSize);
        if (abortFlag == 1) return Fail(SubsetsStopped);

        // Written whole beside its name and put in place when complete, so a half-written
        // subset is never searched. It is a scratch file, removed again when the program ends,
        // so it is not synced to the disk first.
        DosFile* file = DosCreateReplacement(name, "wb");
        if (file == nullptr) {
            CurrentSearchHost().showStop(StopOwner::Progress, CannotCreateText, SubsetErrorCaption);
            return Fail(SubsetsCannotWrite);
        }
        DictionaryWriter writer;
        if (writer.begin(file) != WriterOk) return WriteFailed(file, name);

        char word[MaxWordLength + 1];
        int code = reader.nextCandidate(word, "*", &pool, 0, 0);
        while (code == CandidateFound) {
            // A word the writer refuses (out of order in a damaged source) is left out.
            if (writer.writeWord(word) == WriterWriteFailed) return WriteFailed(file, name);
            code = reader.nextCandidate(word, nullptr, nullptr, 0, 0);
        }
        // Stopped, or the dictionary could not be read to its end (the reader said so).
        if (code == CandidateStopped || abortFlag == 1) {
            DosDiscardReplacement(file);
            return Fail(SubsetsStopped);
        }
        if (writer.finish() != WriterOk) return WriteFailed(file, name);
        if (DosCommitReplacement(file, DosDurability::Scratch) != 0) return WriteFailed(nullptr, name);
    }
    std::snprintf(lastSubsetFrom, sizeof lastSubsetFrom, "%s", fromLetters);
    return SubsetsReady;
}

void DeleteSubsetFiles() {
    for (int n = 1; n <= dictCount; ++n) {
        const char* name = SubsetFileName(n);
        if (DosAccess(name, 0) == 0) DosRemove(name);
    }
}
