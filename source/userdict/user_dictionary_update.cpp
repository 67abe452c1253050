// The update of the user dictionary behind Add New Word (see new_word.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/search_state.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/windows.h"
#include "userdict/new_word.h"
#include "userdict/user_dictionary_reader.h"

namespace {

// String ids of the update's messages.
constexpr UINT TextExists = 2;
constexpr UINT TextFileError = 3;
constexpr UINT TextTempError = 4;
constexpr UINT TextReadOnly = 5;
constexpr UINT CaptionUpdateFailed = 6;
constexpr UINT TextBadWord = 9;
constexpr UINT TextWriteError = 10;
constexpr UINT TextBackupError = 11;
constexpr UINT TextReplaceError = 12;

constexpr int16_t CompressedBufferSize = 2048;

// What the old list holds, read straight from the file (not through a reader): the number of
// lines a reader delivers as words, and the lines that are neither words nor dropped.
struct ListContents {
    int32_t words = 0;
    std::vector<std::string> keptLines;
};

// Sorts one line (its bytes before the line feed) the way UserDictionaryReader reads it: the
// text before the first CR is a word when it is 1 to MaxWordLength letters a to z; an empty
// text or one that begins with a blank is no line at all (dropped by the update); anything
// else is a line to keep as it stands, without the CR that ended it.
void SortLine(std::string line, ListContents& contents) {
    const std::string text = line.substr(0, line.find('\r'));
    if (text.empty() || text[0] == ' ') return;
    if (IsUserDictionaryWord(text.c_str()) && text.size() == std::strlen(text.c_str())) {
        ++contents.words;
        return;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    contents.keptLines.push_back(std::move(line));
}

// Reads the whole list. False when it cannot be opened or read to its end.
bool ReadListContents(ListContents& contents) {
    DosFile* file = DosOpen(UserDictionaryFileName, "rb", UserDictionaryBufferSize);
    if (file == nullptr) return false;
    std::string line;
    char chunk[2048];
    size_t got;
    while ((got = DosRead(file, chunk, sizeof chunk)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                SortLine(line, contents);
                line.clear();
            } else {
                line.push_back(chunk[i]);
            }
        }
    }
    const bool ok = DosError(file) == 0;
    DosClose(file);
    if (!line.empty()) SortLine(line, contents);
    return ok;
}

// Copies the list byte for byte to the backup name; a backup that could not be written whole
// is removed, so that kestrum.bak is never a part of a list.
bool MakeBackup() {
    DosFile* source = DosOpen(UserDictionaryFileName, "rb", UserDictionaryBufferSize);
    if (source == nullptr) return false;
    DosFile* backup = DosOpen(UserDictionaryBackupName, "wb", UserDictionaryBufferSize);
    if (backup == nullptr) {
        DosClose(source);
        return false;
    }
    bool ok = true;
    char chunk[2048];
    size_t got;
    while ((got = DosRead(source, chunk, sizeof chunk)) > 0) {
        if (DosWrite(backup, chunk, got) != got) {
            ok = false;
            break;
        }
    }
    if (DosError(source) != 0) ok = false;
    DosClose(source);
    if (DosClose(backup) != 0) ok = false;
    if (!ok) DosRemove(UserDictionaryBackupName);
    return ok;
}

// Writes one word and its line end to the temporary file (text mode: CR LF).
bool WriteWord(DosFile* file, const char* w, int32_t& written) {
    if (DosPrintf(file, "%s\n", w) < 0) return false;
    ++written;
    return true;
}

// The list when the file vanished after the scans: the word alone, straight into a new
// "kestrum.usr" (there is nothing to lose). Removed again when it could not be written whole.
int16_t CreateWithWord(UserDictionaryReader* reader, const char* word) {
    reader->closeFile();
    DosFile* file = DosOpen(UserDictionaryFileName, "wt", UserDictionaryBufferSize);
    if (file == nullptr) return ADDWORD_FILE_ERROR;
    int32_t written = 0;
    bool ok = WriteWord(file, word, written);
    if (DosClose(file) != 0) ok = false;
    if (!ok) {
        DosRemove(UserDictionaryFileName);
        return ADDWORD_FILE_ERROR;
    }
    return ADDWORD_OK;
}

// The merge into the temporary file: every word the reader delivers, in file order, with the
// new word before the first word that sorts after it (longer, or as long and greater byte for
// byte), or last; then the kept lines. Answers ADDWORD_OK with `written` the words written,
// ADDWORD_ABORTED when the scan was stopped, ADDWORD_WRITE_ERROR when a write failed.
int16_t MergeInto(DosFile* temp, UserDictionaryReader* reader, const char* word,
                  const ListContents& contents, int32_t& written) {
    static const LetterPool noLetters = {};
    const size_t wordLength = std::strlen(word);
    bool placed = false;
    char w[MaxWordLength + 1];
    int code = reader->nextCandidate(w, "*", &noLetters, 0, 0);
    while (code == CandidateFound) {
        if (!placed) {
            const size_t length = std::strlen(w);
            if (length > wordLength || (length == wordLength && std::strcmp(word, w) < 0)) {
                if (!WriteWord(temp, word, written)) return ADDWORD_WRITE_ERROR;
                placed = true;
            }
        }
        if (!WriteWord(temp, w, written)) return ADDWORD_WRITE_ERROR;
        code = reader->nextCandidate(w, nullptr, nullptr, 0, 0);
    }
    // A stopped scan has not seen the whole list: what was written is not the list.
    if (code == CandidateStopped) return ADDWORD_ABORTED;
    if (!placed && !WriteWord(temp, word, written)) return ADDWORD_WRITE_ERROR;
    for (const std::string& line : contents.keptLines) {
        if (DosWrite(temp, line.data(), line.size()) != line.size() || DosPuts("\n", temp) < 0)
            return ADDWORD_WRITE_ERROR;
    }
    return ADDWORD_OK;
}

// The first word ever: an empty list to start from.
bool CreateEmptyList() {
    DosFile* created = DosOpen(UserDictionaryFileName, "wb");
    return created != nullptr && DosClose(created) == 0;
}

bool CanReadList() {
    DosFile* file = DosOpen(UserDictionaryFileName, "rb");
    if (file == nullptr) return false;
    DosClose(file);
    return true;
}

}  // namespace

bool IsUserDictionaryWord(const char* text) {
    if (text == nullptr) return false;
    const size_t length = strnlen(text, MaxWordLength + 1);
    if (length < 1 || length > static_cast<size_t>(MaxWordLength)) return false;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < 'a' || text[i] > 'z') return false;
    }
    return true;
}

int16_t UpdateUserDictionary(UserDictionaryReader* reader, const char* word) {
    // A word with other characters would be taken as a pattern by the scans, and break the
    // format of the file.
    if (!IsUserDictionaryWord(word)) return ADDWORD_BAD_WORD;
    static const LetterPool noLetters = {};
    char found[MaxWordLength + 1];
    // The reader's stream stands at the start of the list (it has no index to read).
    const bool listOpen = reader->rewindFile() == 0;

    // 1. The compressed dictionaries, in the order of the directory search.
    for (const std::string& name : DosFindFiles("*.vcb")) {
        CompressedDictionaryReader dictionary(name.c_str(), CompressedBufferSize);
        const int code = dictionary.nextCandidate(found, word, &noLetters, 0, 0);
        if (code == CandidateFound) return ADDWORD_EXISTS;
        if (code == CandidateStopped) return ADDWORD_ABORTED;
        // No file, or one that could not be read to its end (the reader has abandoned it and
        // said so): the word may be in it.
        if (code == CandidateNoFile || abortFlag == 1) return ADDWORD_FILE_ERROR;
    }

    // 2. The user dictionary itself. A stopped scan may not have reached the word.
    const int code = reader->nextCandidate(found, word, &noLetters, 0, 0);
    if (code == CandidateFound) return ADDWORD_EXISTS;
    if (code == CandidateStopped) return ADDWORD_ABORTED;

    // 3. No list any more: the word alone makes it.
    if (DosAccess(UserDictionaryFileName, 0) != 0) return CreateWithWord(reader, word);

    // 4. The list must be both readable and writable, and have been read.
    if (DosAccess(UserDictionaryFileName, 6) != 0) return ADDWORD_READ_ONLY;
    if (!listOpen) return ADDWORD_FILE_ERROR;
    ListContents contents;
    if (!ReadListContents(contents)) return ADDWORD_FILE_ERROR;

    // 5. The new list goes into the temporary file first.
    DosFile* temp = DosOpen(UserDictionaryTempName, "wt", UserDictionaryBufferSize);
    if (temp == nullptr) return ADDWORD_TEMP_ERROR;

    // 6 to 9. Rewind and merge.
    int32_t written = 0;
    int16_t result = reader->rewindFile() == 0 ? MergeInto(temp, reader, word, contents, written)
                                               : ADDWORD_FILE_ERROR;
    // 10. Close both files. The list read must have been the whole list: a failed read ends a
    // reader's words early, which would leave words out of the new list.
    const bool readFailed = reader->readFailed();
    reader->closeFile();
    if (DosClose(temp) != 0 && result == ADDWORD_OK) result = ADDWORD_WRITE_ERROR;
    if (result == ADDWORD_OK && (readFailed || written != contents.words + 1))
        result = ADDWORD_FILE_ERROR;
    if (result != ADDWORD_OK) {
        DosRemove(UserDictionaryTempName);
        return result;
    }

    // 11. The old list survives as the backup; then the new one takes its place in one step.
    if (!MakeBackup()) {
        DosRemove(UserDictionaryTempName);
        return ADDWORD_BACKUP_ERROR;
    }
    if (DosReplace(UserDictionaryTempName, UserDictionaryFileName) != 0) {
        DosRemove(UserDictionaryTempName);
        return ADDWORD_REPLACE_ERROR;
    }
    return ADDWORD_OK;
}

int16_t AddNewWord(const char* word, HWND dialog) {
    int16_t result;
    if (!IsUserDictionaryWord(word)) {
        result = ADDWORD_BAD_WORD;
    } else if (DosAccess(UserDictionaryFileName, 0) != 0 && !CreateEmptyList()) {
        // 1. The first word ever: the list is created empty, and could not be.
        result = ADDWORD_FILE_ERROR;
    } else if (!CanReadList()) {
        // A list that cannot be read cannot be checked or kept (and its reader would report
        // it as a dictionary of a search).
        result = ADDWORD_FILE_ERROR;
    } else {
        // 2, 3 and 5: the reader lives for the update.
        UserDictionaryReader reader(UserDictionaryFileName, UserDictionaryBufferSize);
        result = UpdateUserDictionary(&reader, word);
    }

    UINT text = 0;
    switch (result) {
        case ADDWORD_FILE_ERROR: text = TextFileError; break;
        case ADDWORD_EXISTS: text = TextExists; break;
        case ADDWORD_READ_ONLY: text = TextReadOnly; break;
        case ADDWORD_TEMP_ERROR: text = TextTempError; break;
        case ADDWORD_BAD_WORD: text = TextBadWord; break;
        case ADDWORD_WRITE_ERROR: text = TextWriteError; break;
        case ADDWORD_BACKUP_ERROR: text = TextBackupError; break;
        case ADDWORD_REPLACE_ERROR: text = TextReplaceError; break;
        default: break;
    }
    if (text != 0) {
        MessageBeep(static_cast<UINT>(-1));
        ShowMessage(dialog, text, CaptionUpdateFailed, MB_ICONSTOP);
    }
    return result;
}
