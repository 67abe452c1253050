// Candidate lists: the fast path of a multi-word level whose FIND word is `*`.
//
// A level of a multi-word search whose FIND word is `*` draws, from a compressed dictionary,
// every word at or after the section (shortest length, start letter) that is no longer than
// its pool and can be spelled from it. A reader finds them by walking the file from that
// section: it reads every word of a section whose first letter the pool holds, reads one word
// of any other section it lands on and seeks past it, and stops at the first word longer than
// the pool (which it reads too). Every word read counts in wordsChecked.
//
// For a dictionary whose decoded words are well ordered (dictionary_bytes.h), the words a
// level can use are a subset of those its parent level could use (the pool only shrinks, the
// start only moves on), so each level filters its parent's list instead of walking the file,
// and works out from the sections alone how many words the walk would have read before each
// candidate and in all. It counts them (yielding where the walk would yield) and hands out the
// same candidates with the same left-over pools, so records and counts stay what the walk gives.

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dictionary_bytes.h"
#include "engine/dictionary_format.h"
#include "engine/dictionary_reader.h"
#include "engine/letter_vectors.h"
#include "engine/search_driver.h"
#include "engine/search_levels.h"
#include "engine/user_word_list.h"
#include "engine/words.h"

namespace fast_search {

// What a level that draws `*` with a pool of known size needs to make its lists.
struct ListedLevel {
    uint64_t number = 0;  // the level's number in this process (never 0)
    bool listed = false;  // the level draws `*` from a finite pool, so it may have lists
    LetterPool pool = {};
    uint32_t letters = 0;  // the letters the pool holds (bit x for 'a' + x)
    int firstLength = 0;  // the section the walk starts at: length (1..16) and letter (0..25)
    int firstLetter = 0;
};

struct CandidateList {
    const DecodedDictionary* table = nullptr;
    uint64_t level = 0;  // the number of the level it was made for
    // Word numbers of the table, in file order: `size` of them, room for `capacity`.
    std::unique_ptr<uint32_t[]> words;
    size_t size = 0;
    size_t capacity = 0;
    const uint32_t* begin() const { return words.get(); }
    // Empties the list and makes room for at least n words (the words it held are gone).
    void clearWithRoomFor(size_t n) {
        size = 0;
        if (n <= capacity) return;
        capacity = n > 2 * capacity ? n : 2 * capacity;
        words.reset(new uint32_t[capacity]);
    }
};

// Whether a list filtered from another drops the words with a letter the pool lacks before it
// compares the counts of the others (off: every word's counts compared).
extern bool searchLetterSetsFirst;

extern uint64_t levelsStarted;  // levels started in this process (each has its number)

// By depth (0 = the top level): the level in progress at that depth and its lists, one per
// dictionary number. Each depth keeps its place while deeper ones are added.
struct Depth {
    ListedLevel level;
    std::vector<CandidateList> lists;
    // While the level hands out a candidate of list `hintList`: the list's words before
    // position `hintFrom` all come before word `hintBound` (the first of the candidate's
    // section), so a lower level whose words begin at or after it need not look at them.
    int hintList = 0;
    size_t hintFrom = 0;
    uint32_t hintBound = 0;
    // The user dictionary's words the level's pool can spell (numbers into userWords.words, in
    // order), made for the level numbered `userLevel`.
    uint64_t userLevel = 0;
    std::vector<uint32_t> userList;
    uint8_t userShortest = 0;  // the length of its first (shortest) word; 255 when it is empty
};
extern std::vector<std::unique_ptr<Depth>> depths;

Depth& AddDepth(size_t depth);

inline Depth& DepthAt(size_t depth) {
    if (depth < depths.size()) {
        Depth& d = *depths[depth];
        if (d.lists.size() > static_cast<size_t>(dictCount)) return d;
    }
    return AddDepth(depth);
}

extern uint64_t currentSearch;  // the number of the top level of the search in progress

inline int SectionOf(int length, int letter) { return (length - 1) * 26 + letter; }

// Marks a level as drawing from lists over `pool`, its walk starting at the shortest length
// (1..16) and the start letter.
void StartListing(ListedLevel& listed, const LetterPool& pool, int required, int16_t startLetter);

// Whether some word of `table` (dictionary number `dictionary`) is spelled from exactly the
// pool's letters, or may be (a word whose letters hash alike).
bool HasAnagram(int dictionary, const DecodedDictionary& table, const LetterPool& pool);

// The list of the level at `depth` for dictionary `dictionary`, made now if it is not there:
// filtered from the parent level's list when the parent's words include this level's, else
// from the table.
const CandidateList& ListFor(size_t depth, int dictionary, const DecodedDictionary& table);

// The walk of a reader for `level` through `table`: for every section whose words it reads
// in full, how many words it has read before that section (in `before`), and the words it
// reads in all (see candidate_lists.cpp).
uint64_t WalkSections(const ListedLevel& level, const DecodedDictionary& table, uint32_t (&before)[IndexEntries]);
// The words the walk reads in all (remembered for the search in progress), `table` being
// dictionary number `dictionary`.
uint64_t WalkTotal(const ListedLevel& level, int dictionary, const DecodedDictionary& table);
// The same for a level of those letters and that size whose walk starts at that section.
uint64_t WalkTotal(uint32_t letters, int firstLength, int firstLetter, int poolTotal, int dictionary,
                   const DecodedDictionary& table);
// Whether WalkTotal remembers walks in its larger table of smaller entries (off: in the
// smaller table it had before).
extern bool searchCompactWalks;

// Counts `words` more words read, yielding wherever the reader would have (at every multiple
// of wordsPerYield). False when the search is to stop. Readers and lists keep one countdown to
// the next yield between them (yieldCountdown, dictionary_reader.h).
bool CountWordsReadAndYield(uint64_t words);
inline bool CountWordsRead(uint64_t words) {
    if (words < yieldCountdown.until(wordsChecked)) {
        wordsChecked += static_cast<int64_t>(words);
        return true;
    }
    return CountWordsReadAndYield(words);
}

// Draws the candidates of a listed level from `table` as a reader over it would (the pattern
// set up): counts the words the walk reads before each candidate (yielding where the reader
// would) and hands the candidate with its left-over pool to `take`, which answers 3 to stop.
// Returns 3 when stopped, else CandidateNoMore, the reader's last code.
template <typename Take>
int16_t DrawListed(size_t depth, int dictionary, const DecodedDictionary& table, bool& stopped, Take&& take) {
    Depth& here = *depths[depth];
    const ListedLevel& listed = here.level;
    ++levelsFromLists;
    uint32_t before[IndexEntries];
    const CandidateList& list = ListFor(depth, dictionary, table);
    const uint64_t total = list.size == 0 ? WalkTotal(listed, dictionary, table) : WalkSections(listed, table, before);
    const LetterPool& pool = listed.pool;
    uint64_t counted = 0;
    int lastSection = -1;
    for (size_t k = 0; k < list.size; ++k) {
        const uint32_t w = list.words[k];
        const int section = table.sectionOf[w];
        const int length = section / 26 + 1;
        const uint64_t upTo = uint64_t{before[section]} + (w - table.sectionFirst[section]) + 1;
        if (!CountWordsRead(upTo - counted)) {
            stopped = true;
            return 3;
        }
        counted = upTo;
        if (section != lastSection) {
            lastSection = section;
            here.hintFrom = k;
            here.hintBound = table.sectionFirst[section];
        }
        here.hintList = dictionary;
        const LetterPool left = PoolLeft(pool, table.counts[w], length, table.vowelCount[w]);
        const int16_t taken = take(table.text[w].data(), length, left);
        here.hintList = 0;
        if (taken == 3) {
            stopped = true;
            return 3;
        }
    }
    if (!CountWordsRead(total - counted)) {
        stopped = true;
        return 3;
    }
    return CandidateNoMore;
}

// The user dictionary as one more list.
//
// A reader over the user dictionary walks its words from the first, whatever the level's
// shortest length and start letter (the driver passes it neither): for `*` with a pool of
// known size it reads every word no longer than the pool and the first longer one, if there
// is one, and hands out those the pool can spell. A listed level takes the same candidates from
// a list filtered level by level, and counts the same words.

// The user dictionary's words the level at `depth` can spell, made now if they are not there:
// filtered from the parent level's list when the parent's pool holds this level's, else from
// all the words.
const std::vector<uint32_t>& UserListForNow(size_t depth);

inline const std::vector<uint32_t>& UserListFor(size_t depth) {
    Depth& here = *depths[depth];
    if (here.userLevel == here.level.number) return here.userList;
    return UserListForNow(depth);
}

// Draws the user dictionary's candidates of a listed level as a reader over it would (see
// above), handing each with its left-over pool to `take`, which answers 3 to stop. Returns 3
// when stopped, else CandidateNoMore.
template <typename Take>
int16_t DrawUserListed(size_t depth, bool& stopped, Take&& take) {
    const LetterPool pool = depths[depth]->level.pool;
    const std::vector<uint32_t>& list = UserListFor(depth);
    const size_t count = userWords.words.size();
    const uint32_t upTo = pool.total >= MaxWordLength ? static_cast<uint32_t>(count)
                                                      : userWords.firstOfLength[pool.total + 1];
    const uint64_t total = uint64_t{upTo} + (upTo < count ? 1 : 0);
    uint64_t counted = 0;
    // (The list stays as it is while its candidates are handed out: the levels below make lists
    // of their own depths.)
    for (size_t k = 0; k < list.size(); ++k) {
        const uint32_t w = list[k];
        if (!CountWordsRead(uint64_t{w} + 1 - counted)) {
            stopped = true;
            return 3;
        }
        counted = uint64_t{w} + 1;
        const UserWord& word = userWords.words[w];
        const LetterPool left = PoolLeft(pool, word.counts, word.length, word.vowels);
        if (take(word.text, static_cast<int>(word.length), left) == 3) {
            stopped = true;
            return 3;
        }
    }
    if (!CountWordsRead(total - counted)) {
        stopped = true;
        return 3;
    }
    return CandidateNoMore;
}

}  // namespace fast_search
