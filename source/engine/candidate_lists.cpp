#include "engine/candidate_lists.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fast_search {

uint64_t levelsStarted = 0;
bool searchLetterSetsFirst = true;
bool searchCompactWalks = true;
uint64_t currentSearch = 0;
std::vector<std::unique_ptr<Depth>> depths;

[[gnu::noinline]] Depth& AddDepth(size_t depth) {
    while (depths.size() <= depth) depths.push_back(std::make_unique<Depth>());
    Depth& d = *depths[depth];
    if (d.lists.size() <= static_cast<size_t>(dictCount)) d.lists.resize(static_cast<size_t>(dictCount) + 1);
    return d;
}

// Marks a level as drawing from lists over `pool`, its walk starting at the shortest length
// (1..16) and the start letter.
void StartListing(ListedLevel& listed, const LetterPool& pool, int required, int16_t startLetter) {
    listed.listed = true;
    listed.pool = pool;
    listed.letters = LettersHeld(pool);
    int first = required > 1 ? required : 1;
    if (first > MaxWordLength) first = MaxWordLength + 1;
    listed.firstLength = first;
    listed.firstLetter = (startLetter >= 'a' && startLetter <= 'z') ? startLetter - 'a' : 0;
}

namespace {

// The letters in a set (inline: without a population count instruction in the target, the
// library's would be a call).
inline int LetterCount(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
}

// The words of `child` are among those of `parent`: its pool holds no letter more often, and
// its walk starts no earlier.
bool Within(const ListedLevel& child, const ListedLevel& parent) {
    if (!parent.listed || child.pool.total > parent.pool.total) return false;
    if (SectionOf(child.firstLength, child.firstLetter) < SectionOf(parent.firstLength, parent.firstLetter))
        return false;
    return NoMoreLetters(child.pool, parent.pool);
}

// Where a level's words begin and end in a table: its walk's first section, and the first
// word longer than its pool.
uint32_t FirstWord(const ListedLevel& level, const DecodedDictionary& table) {
    return table.sectionFirst[SectionOf(level.firstLength, level.firstLetter)];
}
uint32_t EndWord(const ListedLevel& level, const DecodedDictionary& table) {
    return level.pool.total >= MaxWordLength ? static_cast<uint32_t>(table.size())
                                             : table.firstOfLength[level.pool.total + 1];
}

// Keeps the words of `from` .. `to` (in order, up to the first at or after `end`) that the
// level's pool can spell. Written without a branch per word: each word is stored, and the
// list's end moves on past it only when it passes. Most words that fail hold a letter the pool
// has none of: a first pass drops them by their letter sets (four bytes a word), and only the
// words left have their counts compared (32 bytes a word).
void KeepSpellable(CandidateList& list, const uint32_t* from, const uint32_t* to, uint32_t end,
                   const DecodedDictionary& table, const LetterPool& letterPool) {
    list.clearWithRoomFor(static_cast<size_t>(to - from));
    const PoolCounts pool = CountsOf(letterPool);
    const LetterCounts* counts = table.counts.data();
    uint32_t* out = list.words.get();
    size_t n = 0;
    if (searchLetterSetsFirst) {
        const uint32_t* sets = table.letterSet.data();
        const uint32_t missing = ~LettersHeld(letterPool);
        const uint32_t* const stop = (to != from && to[-1] >= end) ? std::lower_bound(from, to, end) : to;
        const uint32_t* at = from;
        for (; stop - at >= 4; at += 4) {
            out[n] = at[0];
            n += (sets[at[0]] & missing) == 0 ? 1 : 0;
            out[n] = at[1];
            n += (sets[at[1]] & missing) == 0 ? 1 : 0;
            out[n] = at[2];
            n += (sets[at[2]] & missing) == 0 ? 1 : 0;
            out[n] = at[3];
            n += (sets[at[3]] & missing) == 0 ? 1 : 0;
        }
        for (; at != stop; ++at) {
            out[n] = *at;
            n += (sets[*at] & missing) == 0 ? 1 : 0;
        }
        size_t kept = 0;
        for (size_t k = 0; k < n; ++k) {
            out[kept] = out[k];
            kept += Spellable(counts[out[k]], pool) ? 1 : 0;
        }
        list.size = kept;
        return;
    }
    for (const uint32_t* at = from; at != to && *at < end; ++at) {
        out[n] = *at;
        n += Spellable(counts[*at], pool) ? 1 : 0;
    }
    list.size = n;
}

// A level whose shortest word is as long as its pool can only take words spelled from all of
// the pool: for it, the words of each table grouped by their letters.
struct AnagramIndex {
    const DecodedDictionary* table = nullptr;
    uint64_t search = 0;
    uint64_t mask = 0;
    struct Slot {
        uint64_t key = 0;  // the letters' key (0: empty slot)
        uint32_t from = 0;  // its words: words[from] .. words[to - 1]
        uint32_t to = 0;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> words;  // word numbers by key, in file order for each key
    // Bit (key >> 48) set for every key there is: most pools have no word of all their letters,
    // and this small set says so before the slots are looked at.
    std::vector<uint64_t> present;
    bool mayHold(uint64_t key) const {
        const uint64_t bit = key >> 48;
        return ((present[bit >> 6] >> (bit & 63)) & 1u) != 0;
    }
};
std::vector<AnagramIndex> anagramIndexes;  // by dictionary number

// A key of 26 letter counts (never 0); equal counts give equal keys.
uint64_t LettersKey(const uint8_t* counts) {
    uint64_t part[3];
    std::memcpy(part, counts, sizeof part);
    uint16_t last;
    std::memcpy(&last, counts + 24, sizeof last);
    uint64_t h = part[0] * 0x9E3779B97F4A7C15ull;
    h ^= std::rotl(part[1] * 0xC2B2AE3D27D4EB4Full, 21);
    h ^= std::rotl(part[2] * 0x165667B19E3779F9ull, 42);
    h ^= uint64_t{last} * 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h | 1;
}

[[gnu::noinline]] const AnagramIndex& MakeAnagramIndex(int dictionary, const DecodedDictionary& table) {
    if (anagramIndexes.size() <= static_cast<size_t>(dictionary))
        anagramIndexes.resize(static_cast<size_t>(dictionary) + 1);
    AnagramIndex& index = anagramIndexes[static_cast<size_t>(dictionary)];
    if (index.table == &table && index.search == currentSearch) return index;
    index.table = &table;
    index.search = currentSearch;
    const uint32_t count = static_cast<uint32_t>(table.size());
    std::vector<std::pair<uint64_t, uint32_t>> keyed(count);
    for (uint32_t i = 0; i < count; ++i) keyed[i] = {LettersKey(table.counts[i].n), i};
    std::sort(keyed.begin(), keyed.end());
    uint64_t slots = 2;
    while (slots < 2 * static_cast<uint64_t>(count) + 2) slots *= 2;
    index.mask = slots - 1;
    index.slots.assign(slots, AnagramIndex::Slot{});
    index.present.assign(size_t{1} << 10, 0);
    index.words.resize(count);
    for (uint32_t i = 0; i < count;) {
        uint32_t j = i;
        while (j < count && keyed[j].first == keyed[i].first) {
            index.words[j] = keyed[j].second;
            ++j;
        }
        uint64_t slot = keyed[i].first & index.mask;
        while (index.slots[slot].key != 0) slot = (slot + 1) & index.mask;
        index.slots[slot] = {keyed[i].first, i, j};
        const uint64_t bit = keyed[i].first >> 48;
        index.present[bit >> 6] |= uint64_t{1} << (bit & 63);
        i = j;
    }
    return index;
}

inline const AnagramIndex& AnagramsOf(int dictionary, const DecodedDictionary& table) {
    if (static_cast<size_t>(dictionary) < anagramIndexes.size()) {
        const AnagramIndex& index = anagramIndexes[static_cast<size_t>(dictionary)];
        if (index.table == &table && index.search == currentSearch) return index;
    }
    return MakeAnagramIndex(dictionary, table);
}

}  // namespace

bool HasAnagram(int dictionary, const DecodedDictionary& table, const LetterPool& pool) {
    const AnagramIndex& index = AnagramsOf(dictionary, table);
    const uint64_t key = LettersKey(pool.count);
    if (!index.mayHold(key)) return false;
    uint64_t slot = key & index.mask;
    while (index.slots[slot].key != 0 && index.slots[slot].key != key) slot = (slot + 1) & index.mask;
    return index.slots[slot].key != 0;
}

namespace {

// The words a walk reads in all depend only on the table, the letters the pool holds, the
// first section and the pool's size; levels with no candidate (most of them) take them from
// here. Entries are valid for one search (the tables live as long as it does) and one table:
// the key holds the table's dictionary number, and `search` the search's turn (knownWalkTurn,
// which moves on with each search). 16 bytes an entry keep 8,192 of them in 128 KB, the size
// of the table of 4,096 before (with more entries, 32,768 in 512 KB, a search on a busy
// machine that shares its caches was slower).
struct KnownWalk {
    uint64_t key = 0;
    uint32_t search = 0;
    uint32_t total = 0;
};
constexpr int KnownWalkBits = 13;
KnownWalk knownWalks[size_t{1} << KnownWalkBits];
uint32_t knownWalkTurn = 0;
uint64_t knownWalkSearch = 0;
// The cache before the one above (4,096 entries of the table's address and the search's
// number), kept as the plain way.
struct PlainKnownWalk {
    uint64_t key = 0;
    const DecodedDictionary* table = nullptr;
    uint64_t search = 0;
    uint64_t total = 0;
};
PlainKnownWalk plainKnownWalks[4096];

}  // namespace

// The list of the level at `depth` for dictionary `dictionary`, made now if it is not there:
// filtered from the parent level's list when the parent's words include this level's, else
// from the table.
const CandidateList& ListFor(size_t depth, int dictionary, const DecodedDictionary& table) {
    Depth& here = *depths[depth];
    CandidateList& list = here.lists[static_cast<size_t>(dictionary)];
    const ListedLevel& level = here.level;
    if (list.table == &table && list.level == level.number) return list;

    if (level.firstLength == level.pool.total) {
        // The words of exactly the pool's letters, from the first section on.
        list.table = &table;
        list.level = level.number;
        list.size = 0;
        const PoolCounts pool = CountsOf(level.pool);
        const AnagramIndex& index = AnagramsOf(dictionary, table);
        const uint64_t key = LettersKey(level.pool.count);
        if (!index.mayHold(key)) return list;
        uint64_t slot = key & index.mask;
        while (index.slots[slot].key != 0 && index.slots[slot].key != key) slot = (slot + 1) & index.mask;
        const AnagramIndex::Slot& found = index.slots[slot];
        if (found.key == 0) return list;
        const uint32_t first = FirstWord(level, table);
        list.clearWithRoomFor(found.to - found.from);
        for (uint32_t k = found.from; k < found.to; ++k) {
            const uint32_t w = index.words[k];
            if (w >= first && table.length[w] == level.pool.total && Spellable(table.counts[w], pool))
                list.words[list.size++] = w;
        }
        return list;
    }

    const CandidateList* source = nullptr;
    if (depth > 0 && Within(level, depths[depth - 1]->level)) source = &ListFor(depth - 1, dictionary, table);

    list.table = &table;
    list.level = level.number;
    list.size = 0;
    if (level.firstLength > MaxWordLength) return list;
    const uint32_t first = FirstWord(level, table);
    const uint32_t end = EndWord(level, table);
    if (source != nullptr) {
        // The parent's words from the first at or after this level's first word.
        const Depth& parent = *depths[depth - 1];
        const bool hinted = parent.hintList == dictionary && first >= parent.hintBound;
        const uint32_t* const last = source->begin() + source->size;
        const uint32_t* begin = std::lower_bound(source->begin() + (hinted ? parent.hintFrom : 0), last, first);
        KeepSpellable(list, begin, last, end, table, level.pool);
    } else {
        std::vector<uint32_t> all(end > first ? end - first : 0);
        for (uint32_t w = first; w < end; ++w) all[w - first] = w;
        KeepSpellable(list, all.data(), all.data() + all.size(), end, table, level.pool);
    }
    return list;
}

// The walk of a reader for `level` through `table`: for every section whose words it reads
// in full, how many words it has read before that section (in `before`), and the words it
// reads in all.
//
// Length by length: the walk reads every section of a letter the pool holds in full, and the
// first word of a section of another letter when it lands on it. It lands on the first
// section that holds words (at the first length, the first at or after the start letter),
// on the section after one it read in full, and after a section of another letter on the
// first section from the pool's next letter on. So such a section z is read when it is the
// first one, or when the pool holds a letter from the section that holds words before z up
// to z. At a length beyond the pool the walk reads the first word and ends; at the last
// length nothing follows.
uint64_t WalkSections(const ListedLevel& level, const DecodedDictionary& table, uint32_t (&before)[IndexEntries]) {
    if (level.firstLength > MaxWordLength) return 0;
    constexpr uint32_t AllLetters = (1u << 26) - 1;
    uint64_t read = 0;
    for (int length = level.firstLength; length <= MaxWordLength; ++length) {
        uint32_t held = table.lettersOfLength[length - 1];  // letters whose section holds words
        uint32_t pool = level.letters;
        if (length == level.firstLength) {
            const uint32_t from = ~((1u << level.firstLetter) - 1);
            held &= from;
            pool &= from;
        }
        if (held == 0) continue;
        if (length > level.pool.total) return read + 1;
        // The sections that follow a letter of the pool: right after it, or after a run of
        // letters without words (filled upward through them).
        const uint32_t next = (pool << 1) & AllLetters;
        uint32_t run = next & ~held;
        uint32_t through = ~held & AllLetters;
        run |= through & (run << 1);
        through &= through << 1;
        run |= through & (run << 2);
        through &= through << 2;
        run |= through & (run << 4);
        through &= through << 4;
        run |= through & (run << 8);
        through &= through << 8;
        run |= through & (run << 16);
        const uint32_t followers = (next & held) | ((run << 1) & held);
        const uint32_t others = held & ~pool & (followers | (held & (0u - held)));  // read one word each

        const uint32_t* const first = table.sectionFirst + SectionOf(length, 0);
        uint64_t full = 0;  // words of the pool's sections so far at this length
        for (uint32_t rest = held & pool; rest != 0; rest &= rest - 1) {
            const int letter = std::countr_zero(rest);
            before[SectionOf(length, letter)] =
                static_cast<uint32_t>(read + full + static_cast<uint64_t>(LetterCount(others & ((1u << letter) - 1))));
            full += first[letter + 1] - first[letter];
        }
        read += full + static_cast<uint64_t>(LetterCount(others));
    }
    return read;
}

uint64_t WalkTotal(uint32_t letters, int firstLength, int firstLetter, int poolTotal, int dictionary,
                   const DecodedDictionary& table) {
    if (knownWalkSearch == currentSearch && searchCompactWalks) {
        const uint64_t key = (static_cast<uint64_t>(dictionary) << 43) | (uint64_t{letters} << 17) |
                             (static_cast<uint64_t>(SectionOf(firstLength, firstLetter)) << 8) |
                             static_cast<uint64_t>(poolTotal);
        const KnownWalk& known = knownWalks[(key * 0x9E3779B97F4A7C15ull) >> (64 - KnownWalkBits)];
        if (known.key == key && known.search == knownWalkTurn) return known.total;
    }
    // Not known yet (or known the plain way): as for the level.
    ListedLevel level;
    level.letters = letters;
    level.firstLength = firstLength;
    level.firstLetter = firstLetter;
    level.pool.total = static_cast<uint8_t>(poolTotal);
    return WalkTotal(level, dictionary, table);
}

uint64_t WalkTotal(const ListedLevel& level, int dictionary, const DecodedDictionary& table) {
    uint32_t before[IndexEntries];
    if (!searchCompactWalks) {
        const uint64_t key = (uint64_t{level.letters} << 20) |
                             (static_cast<uint64_t>(SectionOf(level.firstLength, level.firstLetter)) << 8) |
                             level.pool.total;
        PlainKnownWalk& known = plainKnownWalks[(key * 0x9E3779B97F4A7C15ull) >> 52];
        if (known.key == key && known.table == &table && known.search == currentSearch) return known.total;
        known.key = key;
        known.table = &table;
        known.search = currentSearch;
        known.total = WalkSections(level, table, before);
        return known.total;
    }
    if (knownWalkSearch != currentSearch) {
        knownWalkSearch = currentSearch;
        if (++knownWalkTurn == 0) {
            // (Once in four thousand million searches: entries of an old turn could look new.)
            for (KnownWalk& k : knownWalks) k = KnownWalk{};
            knownWalkTurn = 1;
        }
    }
    // The letters (26 bits), the first section (9 bits), the pool's size (8 bits) and the
    // dictionary number (the 21 bits left).
    const uint64_t key = (static_cast<uint64_t>(dictionary) << 43) | (uint64_t{level.letters} << 17) |
                         (static_cast<uint64_t>(SectionOf(level.firstLength, level.firstLetter)) << 8) |
                         level.pool.total;
    KnownWalk& known = knownWalks[(key * 0x9E3779B97F4A7C15ull) >> (64 - KnownWalkBits)];
    if (known.key == key && known.search == knownWalkTurn) return known.total;
    const uint64_t total = WalkSections(level, table, before);
    if (dictionary >= (1 << 21) || total > UINT32_MAX) return total;
    known.key = key;
    known.search = knownWalkTurn;
    known.total = static_cast<uint32_t>(total);
    return total;
}


[[gnu::noinline]] bool CountWordsReadAndYield(uint64_t words) {
    uint32_t untilYield = WordsUntilYield();
    while (words >= untilYield) {
        wordsChecked += untilYield;
        words -= untilYield;
        if (SearchYield() == 1) return false;
        untilYield = WordsUntilYield();
    }
    wordsChecked += static_cast<int64_t>(words);
    NoteWordsUntilYield(untilYield - static_cast<uint32_t>(words));
    return true;
}

[[gnu::noinline]] const std::vector<uint32_t>& UserListForNow(size_t depth) {
    Depth& here = *depths[depth];
    const ListedLevel& level = here.level;
    here.userLevel = level.number;
    here.userList.clear();
    here.userShortest = 255;
    // The words no longer than the pool: most levels have few letters left, and none.
    const uint32_t end = level.pool.total >= MaxWordLength ? static_cast<uint32_t>(userWords.words.size())
                                                           : userWords.firstOfLength[level.pool.total + 1];
    if (end == 0) return here.userList;
    const std::vector<uint32_t>* source = nullptr;
    if (depth > 0) {
        const ListedLevel& parent = depths[depth - 1]->level;
        if (parent.listed && level.pool.total <= parent.pool.total && NoMoreLetters(level.pool, parent.pool)) {
            source = &UserListFor(depth - 1);
            if (source->empty() || source->front() >= end) return here.userList;
        }
    }
    const PoolCounts pool = CountsOf(level.pool);
    if (source != nullptr) {
        for (const uint32_t w : *source) {
            if (w >= end) break;
            if (Spellable(userWords.words[w].counts, pool)) here.userList.push_back(w);
        }
    } else {
        for (uint32_t w = 0; w < end; ++w) {
            if (Spellable(userWords.words[w].counts, pool)) here.userList.push_back(w);
        }
    }
    if (!here.userList.empty()) here.userShortest = userWords.words[here.userList.front()].length;
    return here.userList;
}

}  // namespace fast_search
