#include "engine/user_dictionary_reader.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/files.h"
#include "engine/user_word_list.h"

namespace {

// The longest line text kept: the line read of the format is limited to 19 characters.
constexpr int LineLimit = 19;

bool IsWordLetter(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

UserDictionaryReader::UserDictionaryReader(const char* fileName, int16_t bufferSize)
    : DictionaryReader(fileName, bufferSize) {
    loadIndex();
}

UserDictionaryReader::UserDictionaryReader(const UserWordList& words) : DictionaryReader(DeferOpen{}) {
    if (openReaders > MaxOpenReaders) return;
    list = &words;
    inMemory = true;
}

int UserDictionaryReader::readNextWord() {
    if (list != nullptr) {
        while (nextWord < list->words.size()) {
            const UserWord& w = list->words[nextWord++];
            if (w.length < patternLength) continue;  // shorter than the pattern's fixed part
            std::memcpy(word, w.text, w.length);
            word[w.length] = ' ';
            std::memset(word + w.length + 1, 0, sizeof word - w.length - 1);
            currentLength = static_cast<int8_t>(w.length);
            return 1;
        }
        return 0;
    }
    if (file == nullptr) return 0;
    for (;;) {
        // One line, up to its CR, its LF or the end of the file: a lone CR ends a line as LF
        // does, and the LF of a CR LF then ends an empty line, which holds no word. Only the
        // first LineLimit characters are kept; `length` counts them all.
        char line[LineLimit + 1];
        int kept = 0;
        int length = 0;
        bool readAny = false;
        int c;
        while ((c = DosGetc(file)) != -1) {
            readAny = true;
            if (c == '\n' || c == '\r') break;
            if (kept < LineLimit) line[kept++] = static_cast<char>(c);
            ++length;
        }
        if (!readAny) return 0;

        if (length == 0 || line[0] == ' ') continue;  // empty line, or not a word
        if (length > MaxWordLength) continue;         // too long to be a word
        bool letters = true;
        for (int i = 0; i < length && letters; ++i) letters = IsWordLetter(line[i]);
        if (!letters) continue;
        if (length < patternLength) continue;  // shorter than the pattern's fixed part

        for (int i = 0; i < length; ++i) word[i] = line[i];
        word[length] = ' ';
        word[length + 1] = '\0';
        currentLength = static_cast<int8_t>(length);
        return 1;
    }
}

int UserDictionaryReader::takeFromPool() {
    remainingPool = *pool;
    for (int i = 0; word[i] != ' ' && word[i] != '\0'; ++i) {
        uint8_t& count = remainingPool.count[word[i] - 'a'];
        if (count == 0) return 0;
        --count;
        if (IsVowelLetter(word[i]) && remainingPool.vowels > 0) --remainingPool.vowels;
    }
    remainingPool.total = static_cast<uint8_t>(remainingPool.total - currentLength);
    return 1;
}

void UserDictionaryReader::seekSection(int16_t, char) {}

int UserDictionaryReader::isValid() {
    return 1;
}

void UserDictionaryReader::loadIndex() {}

int UserDictionaryReader::rewindFile() {
    if (file == nullptr) return -1;
    return DosSeek(file, 0, SEEK_SET);
}

bool UserDictionaryReader::readFailed() const {
    return file != nullptr && DosError(file) != 0;
}

void UserDictionaryReader::closeFile() {
    if (file != nullptr) DosClose(file);
    file = nullptr;
}
