// UserDictionaryReader: the DictionaryReader over the user's own word list, the plain-text file
// "kestrum.usr" in the working directory. Every search reads it after the compressed
// dictionaries; Add New Word extends it.
//
// File format: one word per line, each line ended by CR LF (the last line may lack it); a word
// is 1 to MaxWordLength lower-case letters a to z. Words are ordered by length, shortest first,
// and within one length by byte order; the search stops early because of that order. No
// header, no count, no index.
//
// Lines that are not words are passed over: an empty line, a line that begins with a blank,
// and lines that break the format (more than MaxWordLength characters, or any character other
// than a to z before the line end). A line ended by LF alone or by CR alone counts like one
// ended by CR LF (old line ends, or a CR inside a CR LF file: the text after it is a line).
// So `word` never holds more than MaxWordLength letters and the pool is only ever indexed by
// a to z.
#pragma once

#include <cstdint>

#include "engine/dictionary_reader.h"

struct UserWordList;

// The user dictionary's name and the stream buffer its readers use.
constexpr const char* UserDictionaryFileName = "kestrum.usr";
constexpr int16_t UserDictionaryBufferSize = 2048;

class UserDictionaryReader final : public DictionaryReader {
public:
    // Opens the file through the base (binary: the reader sees every CR). The file has no
    // index, so the stream stands at the start of the file afterwards.
    UserDictionaryReader(const char* fileName, int16_t bufferSize);
    // A reader over the words a search has read once (LoadUserWordList), which it hands out in
    // their order as a reader over a file in that order would: the same words, the same
    // counts. Counted among the open readers like any other; beyond MaxOpenReaders it has no
    // words and nextCandidate answers 1. The list must outlive the reader.
    explicit UserDictionaryReader(const UserWordList& words);
    // The reader hands out words (it has a file or a list).
    bool hasWords() const { return file != nullptr || inMemory; }

    // The next line that holds a word at least patternLength letters long: 1 with the word in
    // `word` (letters, one blank, terminator) and currentLength set; 0 at the end of the file,
    // on a read error, or with no open file.
    int readNextWord() override;
    // 1 when the word can be spelled from *pool, with remainingPool holding what is left (its
    // total less the word's length); 0 when it cannot. Never -1: there is no section to skip.
    int takeFromPool() override;
    // Nothing: the file has no sections, so reading goes on from where it stands.
    void seekSection(int16_t lengthIndex, char letter) override;
    // Always 1.
    int isValid() override;
    // Nothing: the file keeps nothing ahead of its words.
    void loadIndex() override;

    // For the update of Add New Word, which reads the whole file again before it replaces it:
    // moves the stream back to the start of the file (0 ok, -1 without a file or on failure),
    // tells whether a read of the stream has failed (a failed read ends the words early), and
    // closes the stream (the reader then has no file and yields no words).
    int rewindFile();
    bool readFailed() const;
    void closeFile();

private:
    const UserWordList* list = nullptr;
    uint32_t nextWord = 0;
};
