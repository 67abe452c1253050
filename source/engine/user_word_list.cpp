#include "engine/user_word_list.h"

#include <algorithm>
#include <cstring>

#include "engine/dictionary_reader.h"
#include "platform/kernel/files.h"

int64_t userDictionaryOpens = 0;

namespace {

constexpr size_t ChunkSize = 64 * 1024;
constexpr size_t ChunksPerStep = 16;  // keepGoing is asked once a megabyte

bool IsWordLetter(char c) { return c >= 'a' && c <= 'z'; }

// One line as it is read: its first MaxWordLength characters are kept, its length is counted
// (a longer line is not a word, however long it is).
struct Line {
    char text[MaxWordLength + 1] = {};
    size_t length = 0;
    bool letters = true;

    void add(char c) {
        if (length < static_cast<size_t>(MaxWordLength)) text[length] = c;
        if (!IsWordLetter(c)) letters = false;
        ++length;
    }
    // Adds the word the line holds, if it is one.
    void end(std::vector<UserWord>& words, int64_t& skipped) {
        if (length >= 1 && length <= static_cast<size_t>(MaxWordLength) && letters) {
            UserWord w{};
            std::memcpy(w.text, text, length);
            w.length = static_cast<uint8_t>(length);
            for (size_t i = 0; i < length; ++i) {
                ++w.counts.n[text[i] - 'a'];
                if (IsVowelLetter(text[i])) ++w.vowels;
            }
            words.push_back(w);
        } else if (length > 0) {
            ++skipped;
        }
        length = 0;
        letters = true;
    }
};

}  // namespace

UserWordList::State LoadUserWordList(const char* path, UserWordList& list, bool (*keepGoing)()) {
    list.words.clear();
    list.linesSkipped = 0;
    std::memset(list.firstOfLength, 0, sizeof list.firstOfLength);

    DosEntry found = DosEntry::CannotOpen;
    DosFile* file = DosOpenRegular(path, ChunkSize, &found);
    if (file == nullptr) {
        list.state = (found == DosEntry::Missing || found == DosEntry::Directory) ? UserWordList::Missing
                                                                                   : UserWordList::Refused;
        return list.state;
    }
    ++userDictionaryOpens;

    static char chunk[ChunkSize];
    Line line;
    bool afterCarriageReturn = false;
    size_t chunks = 0;
    list.state = UserWordList::Loaded;
    for (;;) {
        const size_t got = DosRead(file, chunk, sizeof chunk);
        for (size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                // CR LF is one line end; the CR has ended the line already.
                if (!afterCarriageReturn) line.end(list.words, list.linesSkipped);
                afterCarriageReturn = false;
            } else if (c == '\r') {
                line.end(list.words, list.linesSkipped);
                afterCarriageReturn = true;
            } else {
                line.add(c);
                afterCarriageReturn = false;
            }
        }
        if (got < sizeof chunk) break;
        if (++chunks % ChunksPerStep == 0 && keepGoing != nullptr && !keepGoing()) {
            list.state = UserWordList::Stopped;
            break;
        }
    }
    if (list.state == UserWordList::Loaded && DosError(file) != 0) list.state = UserWordList::ReadFailed;
    DosClose(file);
    line.end(list.words, list.linesSkipped);  // a last line without its line end
    if (list.state != UserWordList::Loaded) {
        list.words.clear();
        return list.state;
    }

    // The order the search relies on, and each word once.
    auto before = [](const UserWord& a, const UserWord& b) {
        return a.length != b.length ? a.length < b.length : std::memcmp(a.text, b.text, sizeof a.text) < 0;
    };
    auto same = [](const UserWord& a, const UserWord& b) {
        return a.length == b.length && std::memcmp(a.text, b.text, sizeof a.text) == 0;
    };
    std::sort(list.words.begin(), list.words.end(), before);
    const size_t all = list.words.size();
    list.words.erase(std::unique(list.words.begin(), list.words.end(), same), list.words.end());
    list.linesSkipped += static_cast<int64_t>(all - list.words.size());

    uint32_t at = 0;
    for (int length = 1; length <= MaxWordLength + 1; ++length) {
        while (at < list.words.size() && list.words[at].length < length) ++at;
        list.firstOfLength[length] = at;
    }
    return list.state;
}
