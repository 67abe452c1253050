/*
 * Loads the user dictionary into memory: chunks of the file pass through UserDictionaryLines,
 * whose sink TakeLine turns each word line into a UserWord. The words are then sorted, stripped of
 * duplicates and indexed by length. Any outcome but Loaded leaves the word list empty.
 */
#include "engine/user_word_list.h"

#include <algorithm>
#include <cstring>

#include "engine/dictionary_reader.h"
#include "engine/user_dictionary_lines.h"
#include "platform/kernel/files.h"

int64_t userDictionaryOpens = 0;

namespace {

constexpr size_t ChunkSize = 64 * 1024;
constexpr size_t ChunksPerStep = 16;  // keepGoing is asked once a megabyte

// The splitter's lines as the search keeps them: each word with its letter counts; every other
// line that is not empty counted as skipped.
struct Collect {
    std::vector<UserWord>& words;
    int64_t& skipped;
};

bool TakeLine(const UserDictionaryLine& line, void* context) {
    Collect& into = *static_cast<Collect*>(context);
    if (line.kind != UserDictionaryLineKind::Word) {
        if (line.length > 0) ++into.skipped;
        return true;
    }
    // Zeroing matters: the tail of text must be zeros because the sort and the duplicate test
    // compare the whole array.
    UserWord w{};
    std::memcpy(w.text, line.word.data(), line.word.size());
    w.length = static_cast<uint8_t>(line.word.size());
    for (char c : line.word) {
        ++w.counts.n[c - 'a'];
        if (IsVowelLetter(c)) ++w.vowels;
    }
    into.words.push_back(w);
    return true;
}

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
    Collect into{list.words, list.linesSkipped};
    UserDictionaryLines lines(TakeLine, &into);
    size_t chunks = 0;
    list.state = UserWordList::Loaded;
    for (;;) {
        const size_t got = DosRead(file, chunk, sizeof chunk);
        lines.take(chunk, got);
        // A short read means the end of the file or a failed read; DosError tells them apart after
        // the loop, while the file is still open. A file under 1 MB leaves here before keepGoing
        // is asked.
        if (got < sizeof chunk) break;
        if (++chunks % ChunksPerStep == 0 && keepGoing != nullptr && !keepGoing()) {
            list.state = UserWordList::Stopped;
            break;
        }
    }
    if (list.state == UserWordList::Loaded && DosError(file) != 0) list.state = UserWordList::ReadFailed;
    DosClose(file);
    // May still append a word, so it has to run before the sort. After a stop or a failed read,
    // that word may be a cut-off fragment, and it is cleared with the rest.
    lines.finish();  // a last line without its line end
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
    // Words of length L occupy firstOfLength[L] up to firstOfLength[L + 1], hence the extra entry
    // past MaxWordLength. With word lengths 3, 3, 5, entries 1 to 3 are 0, entries 4 and 5 are 2,
    // and the rest are 3.
    for (int length = 1; length <= MaxWordLength + 1; ++length) {
        while (at < list.words.size() && list.words[at].length < length) ++at;
        list.firstOfLength[length] = at;
    }
    return list.state;
}
