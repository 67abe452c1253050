// The update of the user dictionary behind Add New Word (see new_word.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compressed_dictionary_reader.h"
#include "engine/search_state.h"
#include "platform/kernel/files.h"
#include "platform/user/program.h"
#include "platform/windows.h"
#include "resources/string_ids.h"
#include "userdict/new_word.h"
#include "engine/user_dictionary_lines.h"
#include "engine/user_dictionary_reader.h"

namespace {

constexpr int16_t CompressedBufferSize = 2048;

// Bytes read or copied at a time; the stop flag is looked at, and the message loop given its
// turn, at least every YieldBytes, however long a line is.
constexpr size_t ChunkBytes = 16384;
constexpr long YieldBytes = 1L << 20;

// A line of the old list kept as it stands: where its text starts and how long it is (without
// its line end). Only the place is kept, so that a line of any length costs no memory.
struct KeptLine {
    long offset;
    long length;
};

// What the old list holds, read straight from its bytes: its words, sorted by length and then
// byte order without duplicates, and the lines that are neither words nor dropped.
struct ListContents {
    std::vector<std::string> words;
    std::vector<KeptLine> keptLines;

    bool holds(const std::string& w) const {
        return std::binary_search(words.begin(), words.end(), w, ListOrder);
    }
    static bool ListOrder(const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

// Hands control to the message loop as a scan's reader does, every wordsPerYield words and
// at least every YieldBytes bytes. False when the update is to stop (abortFlag: the program
// is closing, or kestrum-cli was interrupted).
class UpdateYield {
public:
    UpdateYield() : untilYield_(WordsUntilYield()) {}
    bool word() {
        ++wordsChecked;
        if (--untilYield_ != 0) return true;
        return yield();
    }
    bool bytes(size_t count) {
        bytes_ += static_cast<long>(count);
        if (abortFlag == 1) return false;
        if (bytes_ < YieldBytes) return true;
        return yield();
    }

private:
    bool yield() {
        bytes_ = 0;
        const bool stop = SearchYield() == 1;
        untilYield_ = WordsUntilYield();
        return !stop;
    }
    uint32_t untilYield_;
    long bytes_ = 0;
};

// Reads the whole list, in bounded steps. ADDWORD_OK, ADDWORD_FILE_ERROR when it cannot be
// opened or read to its end, ADDWORD_ABORTED when the update is to stop.
int16_t ReadListContents(ListContents& contents, UpdateYield& yield) {
    DosFile* file = DosOpen(UserDictionaryFileName, "rb", UserDictionaryBufferSize);
    if (file == nullptr) return ADDWORD_FILE_ERROR;
    struct Taking {
        ListContents& contents;
        UpdateYield& yield;
    } taking{contents, yield};
    UserDictionaryLines lines(
        [](const UserDictionaryLine& line, void* context) {
            Taking& t = *static_cast<Taking*>(context);
            if (line.kind == UserDictionaryLineKind::Other) t.contents.keptLines.push_back({line.offset, line.length});
            if (line.kind != UserDictionaryLineKind::Word) return true;
            t.contents.words.push_back(line.word);
            return t.yield.word();
        },
        &taking);
    char chunk[ChunkBytes];
    size_t got;
    bool going = true;
    while (going && (got = DosRead(file, chunk, sizeof chunk)) > 0)
        going = lines.take(chunk, got) && yield.bytes(got);
    const bool readFailed = DosError(file) != 0;
    DosClose(file);
    if (!going) return ADDWORD_ABORTED;
    if (readFailed) return ADDWORD_FILE_ERROR;
    if (!lines.finish()) return ADDWORD_ABORTED;
    std::sort(contents.words.begin(), contents.words.end(), ListContents::ListOrder);
    contents.words.erase(std::unique(contents.words.begin(), contents.words.end()), contents.words.end());
    return ADDWORD_OK;
}

bool WriteLine(DosFile* file, const char* text, size_t length) {
    return DosWrite(file, text, length) == length && DosWrite(file, "\r\n", 2) == 2;
}

// Writes the new list: every word of the old one and the new word, in the list's order, then
// the kept lines, copied from the old list byte for byte, each with a CR LF. ADDWORD_OK,
// ADDWORD_WRITE_ERROR, ADDWORD_FILE_ERROR (the old list could not be read again), or
// ADDWORD_ABORTED.
int16_t WriteNewList(DosFile* temp, const ListContents& contents, const std::string& word, UpdateYield& yield) {
    bool placed = false;
    for (const std::string& w : contents.words) {
        if (!placed && ListContents::ListOrder(word, w)) {
            if (!WriteLine(temp, word.data(), word.size())) return ADDWORD_WRITE_ERROR;
            placed = true;
        }
        if (!WriteLine(temp, w.data(), w.size())) return ADDWORD_WRITE_ERROR;
    }
    if (!placed && !WriteLine(temp, word.data(), word.size())) return ADDWORD_WRITE_ERROR;
    if (contents.keptLines.empty()) return ADDWORD_OK;

    DosFile* list = DosOpen(UserDictionaryFileName, "rb", UserDictionaryBufferSize);
    if (list == nullptr) return ADDWORD_FILE_ERROR;
    int16_t result = ADDWORD_OK;
    char chunk[ChunkBytes];
    for (const KeptLine& line : contents.keptLines) {
        if (DosSeek(list, line.offset, SEEK_SET) != 0) {
            result = ADDWORD_FILE_ERROR;
            break;
        }
        for (long left = line.length; left > 0 && result == ADDWORD_OK;) {
            const size_t want = static_cast<size_t>(std::min<long>(left, static_cast<long>(sizeof chunk)));
            const size_t got = DosRead(list, chunk, want);
            if (got != want) {
                result = ADDWORD_FILE_ERROR;  // shorter than when it was read: not the same list
            } else if (DosWrite(temp, chunk, got) != got) {
                result = ADDWORD_WRITE_ERROR;
            } else if (!yield.bytes(got)) {
                result = ADDWORD_ABORTED;
            }
            left -= static_cast<long>(got);
        }
        if (result != ADDWORD_OK) break;
        if (DosWrite(temp, "\r\n", 2) != 2) result = ADDWORD_WRITE_ERROR;
        if (result != ADDWORD_OK) break;
    }
    DosClose(list);
    return result;
}

// Copies the list byte for byte as the new backup. The copy is written beside kestrum.bak and
// takes its place in one step once it is whole and on the disk, so kestrum.bak is always the
// old backup or the new one, never a part of one.
bool MakeBackup(UpdateYield& yield) {
    DosFile* source = DosOpen(UserDictionaryFileName, "rb", UserDictionaryBufferSize);
    if (source == nullptr) return false;
    DosFile* backup = DosCreateReplacement(UserDictionaryBackupName, "wb", UserDictionaryBufferSize,
                                           UserDictionaryBackupTempName);
    if (backup == nullptr) {
        DosClose(source);
        return false;
    }
    bool ok = true;
    char chunk[ChunkBytes];
    size_t got;
    while (ok && (got = DosRead(source, chunk, sizeof chunk)) > 0)
        ok = DosWrite(backup, chunk, got) == got && yield.bytes(got);
    if (DosError(source) != 0) ok = false;
    DosClose(source);
    if (!ok) {
        DosDiscardReplacement(backup);
        return false;
    }
    return DosCommitReplacement(backup) == 0;
}

// The list when the file vanished after the scans: the word alone makes a new "kestrum.usr"
// (there is nothing to lose), put in place once it is on the disk.
int16_t CreateWithWord(UserDictionaryReader* reader, const char* word) {
    reader->closeFile();
    DosFile* file = DosCreateReplacement(UserDictionaryFileName, "wb", UserDictionaryBufferSize,
                                         UserDictionaryTempName);
    if (file == nullptr) return ADDWORD_FILE_ERROR;
    if (!WriteLine(file, word, std::strlen(word))) {
        DosDiscardReplacement(file);
        return ADDWORD_FILE_ERROR;
    }
    return DosCommitReplacement(file) == 0 ? ADDWORD_OK : ADDWORD_FILE_ERROR;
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
    reader->closeFile();

    // The whole list, as its bytes stand. A word the scan did not reach (after a lone CR, or in
    // a list out of order) is known all the same.
    UpdateYield yield;
    ListContents contents;
    int16_t result = ReadListContents(contents, yield);
    if (result != ADDWORD_OK) return result;
    if (contents.holds(word)) return ADDWORD_EXISTS;

    // 5. The new list goes into the temporary file first, beside the list (the target of a
    // link, so that the link stays a link).
    DosFile* temp = DosCreateReplacement(UserDictionaryFileName, "wb", UserDictionaryBufferSize,
                                         UserDictionaryTempName);
    if (temp == nullptr) return ADDWORD_TEMP_ERROR;

    // 6 to 10. The words in order, then the kept lines.
    result = WriteNewList(temp, contents, word, yield);
    if (result == ADDWORD_OK && DosFlush(temp) != 0) result = ADDWORD_WRITE_ERROR;
    if (result != ADDWORD_OK) {
        DosDiscardReplacement(temp);
        return result;
    }

    // 11. The old list survives as the backup; then the new one takes its place in one step.
    if (!MakeBackup(yield)) {
        DosDiscardReplacement(temp);
        return abortFlag == 1 ? ADDWORD_ABORTED : ADDWORD_BACKUP_ERROR;
    }
    const int committed = DosCommitReplacement(temp);
    if (committed == -1) return ADDWORD_WRITE_ERROR;
    if (committed == -2) return ADDWORD_REPLACE_ERROR;
    if (committed == -3) return ADDWORD_NOT_SYNCED;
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
        case ADDWORD_FILE_ERROR: text = IDS_USER_DICTIONARY_OPEN_ERROR; break;
        case ADDWORD_EXISTS: text = IDS_WORD_EXISTS; break;
        case ADDWORD_READ_ONLY: text = IDS_USER_DICTIONARY_READ_ONLY; break;
        case ADDWORD_TEMP_ERROR: text = IDS_TEMPORARY_OPEN_ERROR; break;
        case ADDWORD_BAD_WORD: text = IDS_BAD_NEW_WORD; break;
        case ADDWORD_WRITE_ERROR: text = IDS_TEMPORARY_WRITE_ERROR; break;
        case ADDWORD_BACKUP_ERROR: text = IDS_BACKUP_ERROR; break;
        case ADDWORD_REPLACE_ERROR: text = IDS_REPLACE_ERROR; break;
        case ADDWORD_NOT_SYNCED: text = IDS_NOT_SYNCED; break;
        default: break;
    }
    if (text != 0) {
        MessageBeep(static_cast<UINT>(-1));
        ShowMessage(dialog, text, IDS_UPDATE_FAILED_CAPTION, MB_ICONSTOP);
    }
    return result;
}
