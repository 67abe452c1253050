#include "engine/search_driver.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/compressed_dictionary_reader.h"
#include "engine/dictionary_bytes.h"
#include "engine/dictionary_format.h"
#include "engine/subsets.h"
#include "engine/words.h"
#include "engine/search_host.h"
#include "engine/user_dictionary_reader.h"
#include "engine/user_word_list.h"
#include "platform/files.h"

namespace {

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Adds one letter to a pool (count, total and vowels), leaving unlimited counts unlimited.
void AddLetter(LetterPool& pool, char letter) {
    if (!IsLowerLetter(letter)) return;
    uint8_t& count = pool.count[letter - 'a'];
    if (count != UnlimitedCount) ++count;
    if (pool.total != UnlimitedCount) ++pool.total;
    if (IsVowel(letter)) ++pool.vowels;
}

// The rest of the FIND words consist only of free words (`*`, blanks and `!`).
bool OnlyFreeWords(const char* rest) {
    for (const char* p = rest; *p != '\0'; ++p) {
        if (*p != '*' && *p != ' ' && *p != '!') return false;
    }
    return true;
}

// Counts a match and appends it as one record. The record width is chosen when the results
// file is created so that every match the request can produce fits it; a text that would not
// fit is never cut (that would list other words) and, not being written, is not counted, so
// that the header's count always equals the records. False when the results file takes no
// more records (a block that could not be written, the disk's free-space floor, the header's
// count full): the search ends there, and every level passes the stop up at once.
bool WriteMatch(const char* line) {
    SearchHost& host = CurrentSearchHost();
    if (std::strlen(line) > static_cast<size_t>(host.recordWidth())) return true;
    if (host.appendRecord(line) != 1) {
        abortFlag = 1;
        return false;
    }
    ++matchCount;
    if (host.recordsStopped()) {
        abortFlag = 1;
        return false;
    }
    return true;
}

// Levels of the search in progress, and the user dictionary. Nothing can change "kestrum.usr"
// while a search runs (Add New Word waits for the search and for every other instance), so the
// top level reads it once, and every level below takes its words from memory.
int searchDepth = 0;
bool userDictionaryExists = false;
UserWordList userWords;

// Between two megabytes of a huge user dictionary: the program's messages are seen, and a stop
// ends the reading.
bool KeepReadingUserDictionary() { return SearchYield() == 0; }

struct DepthGuard {
    // The readers of one search share the dictionaries' bytes (the scope of the top level
    // lasts for the whole search).
    DictionaryBytesScope sharedBytes;
    DepthGuard() {
        if (searchDepth++ == 0) {
            if (searchUserDictionaryOnce) {
                LoadUserWordList(CurrentSearchHost().userDictionaryName(), userWords, KeepReadingUserDictionary);
                userDictionaryExists = userWords.state != UserWordList::Missing;
            } else {
                userWords = UserWordList{};
                userDictionaryExists = DosAccess(CurrentSearchHost().userDictionaryName(), 0) == 0;
            }
        }
    }
    ~DepthGuard() { --searchDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// What one level knows while it draws candidates from its readers.
struct Level {
    HWND owner;
    const char* findRest;  // the FIND words after this level's
    const LetterPool* pool;
    const char* lineSoFar;
    size_t lineLength;
    int16_t restMarker;
    int orderedLevel;
};

// Handles one candidate of a level (`length` letters, `left` the pool after them); returns its
// candidate result (3: stop).
int16_t HandleCandidate(const Level& level, const char* candidate, int length, const LetterPool& left,
                        bool fromUserDictionary) {
    const SearchRequest& request = searchRequest;

    char line[SearchLineSize];
    if (level.lineLength + static_cast<size_t>(length) + 2 > sizeof line) return 0;
    std::memcpy(line, level.lineSoFar, level.lineLength);
    std::memcpy(line + level.lineLength, candidate, static_cast<size_t>(length));
    line[level.lineLength + static_cast<size_t>(length)] = ' ';
    line[level.lineLength + static_cast<size_t>(length) + 1] = '\0';

    if (request.multiWord == 1) {
        const LetterPool rest = left;
        int16_t m = 0;
        int16_t s = 0;
        if (level.orderedLevel == 1) {
            m = static_cast<int16_t>(length);
            if (!fromUserDictionary) s = static_cast<int16_t>(static_cast<unsigned char>(candidate[0]));
        }
        return SearchWords(level.owner, level.findRest, rest, line, level.restMarker, m, s);
    }

    // One-word search: a word that does not use every letter is passed over.
    if (request.useAllFromLetters == 1 && level.pool->total != 0 && level.pool->total != length) {
        return 0;
    }
    if (PassesIncludeExclude(candidate) == 0) return 0;
    return WriteMatch(line) ? 1 : 3;
}

// Draws every candidate of one reader for the level. Returns the level's result code for
// this reader: 3 when the search was stopped, else the last code of nextCandidate (or of the
// candidates, when nextCandidate never answered anything but 0).
int16_t DrawCandidates(const Level& level, DictionaryReader& reader, const char* findWord,
                       int16_t required, int16_t startLetter, bool fromUserDictionary,
                       bool& stopped) {
    char candidate[MaxWordLength + 1];
    int16_t candidateResult = 0;
    int code = reader.nextCandidate(candidate, findWord, level.pool, required, startLetter);
    while (code == CandidateFound) {
        candidateResult =
            HandleCandidate(level, candidate, reader.wordLength(), reader.leftOver(), fromUserDictionary);
        if (candidateResult == 3) break;
        code = reader.nextCandidate(candidate, nullptr, nullptr, 0, 0);
    }
    if (candidateResult == 3 || code == CandidateStopped) {
        stopped = true;
        return 3;
    }
    return static_cast<int16_t>(code != CandidateFound ? code : candidateResult);
}

// ---- Candidate lists ----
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
    void reserve(size_t n) {
        if (n <= capacity) return;
        capacity = n > 2 * capacity ? n : 2 * capacity;
        words.reset(new uint32_t[capacity]);
        size = 0;
    }
};

uint64_t levelsStarted = 0;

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
std::vector<std::unique_ptr<Depth>> depths;

[[gnu::noinline]] Depth& AddDepth(size_t depth) {
    while (depths.size() <= depth) depths.push_back(std::make_unique<Depth>());
    Depth& d = *depths[depth];
    if (d.lists.size() <= static_cast<size_t>(dictCount)) d.lists.resize(static_cast<size_t>(dictCount) + 1);
    return d;
}

inline Depth& DepthAt(size_t depth) {
    if (depth < depths.size()) {
        Depth& d = *depths[depth];
        if (d.lists.size() > static_cast<size_t>(dictCount)) return d;
    }
    return AddDepth(depth);
}

// The pool's counts as one 32-byte vector (a count above any word's is as good as any other).
struct alignas(32) PoolCounts {
    uint8_t n[32];
};
PoolCounts CountsOf(const LetterPool& pool) {
    PoolCounts p{};
    std::memcpy(p.n, pool.count, 26);
    return p;
}

// True when the word's counts are nowhere above the pool's.
inline bool Spellable(const LetterCounts& word, const PoolCounts& pool) {
#if defined(__SSE2__)
    const __m128i* w = reinterpret_cast<const __m128i*>(word.n);
    const __m128i* p = reinterpret_cast<const __m128i*>(pool.n);
    const __m128i over = _mm_or_si128(_mm_subs_epu8(_mm_load_si128(w), _mm_load_si128(p)),
                                      _mm_subs_epu8(_mm_load_si128(w + 1), _mm_load_si128(p + 1)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
#else
    for (int x = 0; x < 26; ++x) {
        if (word.n[x] > pool.n[x]) return false;
    }
    return true;
#endif
}

// The letters a pool holds, as a bit set (bit x for 'a' + x).
uint32_t LettersHeld(const LetterPool& pool) {
#if defined(__SSE2__)
    // Counts 0..15 and 10..25: two loads of 16 bytes inside the pool.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count + 10));
    const uint32_t empty = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
                           (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 10);
    return ~empty & ((1u << 26) - 1);
#else
    uint32_t letters = 0;
    for (int x = 0; x < 26; ++x) {
        if (pool.count[x] != 0) letters |= 1u << x;
    }
    return letters;
#endif
}

// True when `a` holds no letter more often than `b`.
bool NoMoreLetters(const LetterPool& a, const LetterPool& b) {
#if defined(__SSE2__)
    const __m128i over =
        _mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.count)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.count))),
                     _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.count + 10)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.count + 10))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
#else
    for (int x = 0; x < 26; ++x) {
        if (a.count[x] > b.count[x]) return false;
    }
    return true;
#endif
}

// `pool` less the letters of a word that can be spelled from it.
LetterPool PoolLeft(const LetterPool& pool, const LetterCounts& word, int length, int vowels) {
    LetterPool left = pool;
#if defined(__SSE2__)
    const __m128i low = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count)),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(word.n)));
    const __m128i high = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pool.count + 10)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.n + 10)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left.count), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left.count + 10), high);
#else
    for (int x = 0; x < 26; ++x) left.count[x] = static_cast<uint8_t>(pool.count[x] - word.n[x]);
#endif
    left.total = static_cast<uint8_t>(pool.total - length);
    left.vowels = static_cast<uint8_t>(pool.vowels - vowels);
    return left;
}

int SectionOf(int length, int letter) { return (length - 1) * 26 + letter; }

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
// list's end moves on past it only when it passes.
void KeepSpellable(CandidateList& list, const uint32_t* from, const uint32_t* to, uint32_t end,
                   const DecodedDictionary& table, const LetterPool& letterPool) {
    list.reserve(static_cast<size_t>(to - from));
    const PoolCounts pool = CountsOf(letterPool);
    const LetterCounts* counts = table.counts.data();
    uint32_t* out = list.words.get();
    size_t n = 0;
    for (const uint32_t* at = from; at != to && *at < end; ++at) {
        out[n] = *at;
        n += Spellable(counts[*at], pool) ? 1 : 0;
    }
    list.size = n;
}

uint64_t currentSearch = 0;  // the number of the top level of the search in progress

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

const AnagramIndex& AnagramsOf(int dictionary, const DecodedDictionary& table) {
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
        list.reserve(found.to - found.from);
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

// The words a walk reads in all depend only on the table, the letters the pool holds, the
// first section and the pool's size; levels with no candidate (most of them) take them from
// here. Entries are valid for one search (the tables live as long as it does).
struct KnownWalk {
    uint64_t key = 0;
    const DecodedDictionary* table = nullptr;
    uint64_t search = 0;
    uint64_t total = 0;
};
KnownWalk knownWalks[4096];

uint64_t WalkTotal(const ListedLevel& level, const DecodedDictionary& table) {
    const uint64_t key = (uint64_t{level.letters} << 20) |
                         (static_cast<uint64_t>(SectionOf(level.firstLength, level.firstLetter)) << 8) |
                         level.pool.total;
    KnownWalk& known = knownWalks[(key * 0x9E3779B97F4A7C15ull) >> 52];
    if (known.key == key && known.table == &table && known.search == currentSearch) return known.total;
    uint32_t before[IndexEntries];
    known.key = key;
    known.table = &table;
    known.search = currentSearch;
    known.total = WalkSections(level, table, before);
    return known.total;
}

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
    const uint64_t total = list.size == 0 ? WalkTotal(listed, table) : WalkSections(listed, table, before);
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

// ---- The user dictionary as one more list ----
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

// ---- Runs of `!` levels ----
//
// Below a level of the `!` run every level is one more `!` level, decided by its pool, its
// shortest length and its start letter alone. Once every dictionary of the search is decoded
// and well ordered and there is no user dictionary, such a level needs no reader: it does here
// what SearchWords would do for it (the same squeeze, matches, dead ends, reader limit and
// codes), with the line built in one buffer shared by the run.

uint64_t chainSearch = 0;  // the top level's number when chainTables were found complete
std::vector<const DecodedDictionary*> chainTables;  // by dictionary number; nullptr: no name

bool ChainReady() {
    if (chainSearch == currentSearch) return true;
    // A user dictionary that cannot be read abandons the search where a reader would; one read
    // from its file at every level has no list.
    if (userDictionaryExists && (!searchUserDictionaryOnce || userWords.state != UserWordList::Loaded)) return false;
    chainTables.assign(static_cast<size_t>(dictCount) + 1, nullptr);
    for (int i = 1; i <= dictCount; ++i) {
        const char* name = subsetsBuilt == 1 ? SubsetFileName(i) : CatalogueEntry(i);
        if (name == nullptr) continue;
        SharedDictionaryFile* shared = FindSharedDictionary(name);
        if (shared == nullptr || !shared->loaded) return false;
        const DecodedDictionary* table = DecodedWords(*shared);
        if (table == nullptr || !table->wellOrdered) return false;
        chainTables[static_cast<size_t>(i)] = table;
    }
    chainSearch = currentSearch;
    return true;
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

int16_t ChainLevel(size_t depth, const LetterPool& letterPool, char* line, size_t lineLength,
                   int16_t minLength, int16_t startLetter);
bool UserWordsFit(size_t depth, const LetterPool& pool);
int16_t UserWalkOnly(const LetterPool& pool);

// A `!` level with fewer letters than the shortest word it wants: the walk of each dictionary
// reads the first word it lands on, if there is one, and ends.
int16_t ShortLevel(int minLength, int startLetter) {
    int16_t result = 0;
    const int section = minLength > MaxWordLength ? IndexEntries : SectionOf(minLength, 0) +
        ((startLetter >= 'a' && startLetter <= 'z') ? startLetter - 'a' : 0);
    for (int i = 1; i <= dictCount; ++i) {
        const DecodedDictionary* table = chainTables[static_cast<size_t>(i)];
        if (table == nullptr) continue;
        if (openReaders + 1 > MaxOpenReaders) {
            if (abortFlag == 1) return 3;
            result = CandidateNoFile;
            continue;
        }
        ++openReaders;
        const bool stop = section < IndexEntries && table->nonEmptyFrom[section] < IndexEntries &&
                          !CountWordsRead(1);
        --openReaders;
        if (stop) return 3;
        result = CandidateNoMore;
        if (abortFlag == 1) return 3;
    }
    return result;
}

// A candidate of a `!` level handed to the next `!` level of the run. A word of the user
// dictionary passes its length on, never its first letter.
int16_t ChainCandidate(size_t depth, char* line, size_t lineLength, const char* candidate, int length,
                       const LetterPool& left, bool fromUserDictionary) {
    if (lineLength + static_cast<size_t>(length) + 2 > SearchLineSize) return 0;
    const bool ordered = searchRequest.suppressPermutations == 1;
    const int16_t start =
        static_cast<int16_t>(ordered && !fromUserDictionary ? static_cast<unsigned char>(candidate[0]) : 0);
    if (ordered && left.total != 0 && left.total < length &&
        (!userDictionaryExists || !UserWordsFit(depth, left))) {
        // The next level (no squeeze: fewer letters than its shortest word) without the line:
        // its dictionaries read one word each, and its user dictionary, if there is one, has
        // no word for it.
        if (searchRequest.fromLetters[0] != '\0' && left.vowels == 0) return 1;
        const int16_t result = ShortLevel(length, start);
        if (result == 3 || !userDictionaryExists) return result;
        return UserWalkOnly(left);
    }
    // The candidate's text has room for MaxWordLength + 1 characters: copied 16 at a time where
    // the line has room for them (the blank and terminator then go in their places).
    if (lineLength + 16 <= SearchLineSize)
        std::memcpy(line + lineLength, candidate, 16);
    else
        std::memcpy(line + lineLength, candidate, static_cast<size_t>(length));
    line[lineLength + static_cast<size_t>(length)] = ' ';
    line[lineLength + static_cast<size_t>(length) + 1] = '\0';
    return ChainLevel(depth + 1, left, line, lineLength + static_cast<size_t>(length) + 1,
                      static_cast<int16_t>(ordered ? length : 0), start);
}

// Whether some word of the user dictionary can be spelled from `pool`, a part of the pool of the
// level at `depth` (so that its words are among that level's).
bool UserWordsFit(size_t depth, const LetterPool& pool) {
    const std::vector<uint32_t>& list = UserListFor(depth);
    if (depths[depth]->userShortest > pool.total) return false;
    const PoolCounts counts = CountsOf(pool);
    for (const uint32_t w : list) {
        const UserWord& word = userWords.words[w];
        if (word.length > pool.total) break;
        if (Spellable(word.counts, counts)) return true;
    }
    return false;
}

// The user dictionary's turn at a level of the run that has no word in it for `pool`: the
// reader it would open reads its words no longer than the pool, and the first longer one.
int16_t UserWalkOnly(const LetterPool& pool) {
    ++openReaders;
    if (openReaders > MaxOpenReaders) {
        --openReaders;
        if (abortFlag == 1) return 3;
        return CandidateNoFile;
    }
    const size_t count = userWords.words.size();
    const uint32_t upTo = pool.total >= MaxWordLength ? static_cast<uint32_t>(count)
                                                      : userWords.firstOfLength[pool.total + 1];
    const bool stop = !CountWordsRead(uint64_t{upTo} + (upTo < count ? 1 : 0));
    --openReaders;
    if (stop || abortFlag == 1) return 3;
    return CandidateNoMore;
}

// The user dictionary's turn at a level of the run, after its dictionaries (`result` their
// last code): the reader it would open, beyond the limit without words.
int16_t ChainUserStep(size_t depth, char* line, size_t lineLength, int16_t result) {
    ++openReaders;
    if (openReaders > MaxOpenReaders) {
        --openReaders;
        if (abortFlag == 1) return 3;
        return CandidateNoFile;
    }
    if (UserListFor(depth).empty()) {
        // No word for this level: the walk's count alone.
        const LetterPool& pool = depths[depth]->level.pool;
        const size_t count = userWords.words.size();
        const uint32_t upTo = pool.total >= MaxWordLength ? static_cast<uint32_t>(count)
                                                          : userWords.firstOfLength[pool.total + 1];
        const bool stop = !CountWordsRead(uint64_t{upTo} + (upTo < count ? 1 : 0));
        --openReaders;
        if (stop || abortFlag == 1) return 3;
        return CandidateNoMore;
    }
    bool stopped = false;
    result = DrawUserListed(depth, stopped, [&](const char* candidate, int length, const LetterPool& left) {
        return ChainCandidate(depth, line, lineLength, candidate, length, left, true);
    });
    --openReaders;
    if (stopped || abortFlag == 1) return 3;
    return result;
}

int16_t ChainLevel(size_t depth, const LetterPool& letterPool, char* line, size_t lineLength,
                   int16_t minLength, int16_t startLetter) {
    const LetterPool& pool = letterPool;
    if (minLength != 0) {
        const int d = pool.total - minLength;
        if (d > 0 && d < minLength) {
            minLength = pool.total;
            startLetter = 0;
        }
    }
    if (pool.total == 0) {
        if (lineLength == 0) return 0;
        return WriteMatch(line) ? 0 : 3;
    }
    if (searchRequest.fromLetters[0] != '\0' && pool.vowels == 0) return 1;

    ListedLevel* listed = nullptr;
    if (pool.total < minLength) {
        if (!userDictionaryExists) return ShortLevel(minLength, startLetter);
        // The dictionaries read one word each; the user dictionary, which takes no shortest
        // length, still has words for this level.
        listed = &DepthAt(depth).level;
        listed->number = ++levelsStarted;
        StartListing(*listed, pool, minLength, startLetter);
        const int16_t result = ShortLevel(minLength, startLetter);
        if (result == 3) return 3;
        return ChainUserStep(depth, line, lineLength, result);
    }

    listed = &DepthAt(depth).level;
    listed->number = ++levelsStarted;
    StartListing(*listed, pool, minLength, startLetter);

    bool stopped = false;
    int16_t result = 0;
    for (int i = 1; i <= dictCount && !stopped; ++i) {
        const DecodedDictionary* table = chainTables[static_cast<size_t>(i)];
        if (table == nullptr) continue;
        // The reader this level would open: beyond the limit it gets no file.
        ++openReaders;
        if (openReaders > MaxOpenReaders) {
            --openReaders;
            if (abortFlag == 1) return 3;
            result = CandidateNoFile;
            continue;
        }
        result = DrawListed(depth, i, *table, stopped,
                            [&](const char* candidate, int length, const LetterPool& left) {
                                return ChainCandidate(depth, line, lineLength, candidate, length, left, false);
                            });
        --openReaders;
        if (abortFlag == 1) return 3;
    }
    if (stopped) return 3;
    if (userDictionaryExists) return ChainUserStep(depth, line, lineLength, result);
    return result;
}

}  // namespace

bool searchCandidateLists = true;
bool searchUserDictionaryOnce = true;
int64_t levelsFromLists = 0;

int IsVowel(char letter) { return IsVowelLetter(letter) ? 1 : 0; }

bool SearchHadDictionary() {
    if (userDictionaryExists && (!searchUserDictionaryOnce || userWords.state == UserWordList::Loaded)) return true;
    for (int i = 1; i <= dictCount; ++i) {
        // (A subset is made from its dictionary: the dictionary is what was, or was not, read.)
        const char* name = CatalogueEntry(i);
        if (name == nullptr) continue;
        // A usable dictionary starts with its whole index, whose first entry is where the
        // index ends (what a reader's isValid asks).
        DosFile* file = DosOpen(name, "rb");
        if (file == nullptr) continue;
        unsigned char index[IndexBytes];
        const bool whole = DosRead(file, index, sizeof index) == sizeof index;
        DosClose(file);
        if (whole && GetLE32(index) == IndexBytes) return true;
    }
    return false;
}

LetterPool BuildLetterPool(const char* text) {
    LetterPool pool{};
    for (const char* p = text; *p != '\0'; ++p) {
        const char ch = *p;
        char lc;
        if (IsLowerLetter(ch)) {
            lc = ch;
        } else if (IsUpperLetter(ch)) {
            lc = static_cast<char>(ch - 'A' + 'a');
        } else {
            continue;
        }
        uint8_t& count = pool.count[lc - 'a'];
        if (count != UnlimitedCount) {
            if (IsUpperLetter(ch)) {
                pool.total = UnlimitedCount;
                count = UnlimitedCount;
            } else {
                ++count;
                if (pool.total != UnlimitedCount) ++pool.total;
            }
        }
        if (IsVowel(lc)) ++pool.vowels;
    }
    return pool;
}

const char* FromMinusFind() {
    static char rest[FromLettersSize];
    std::memcpy(rest, searchRequest.fromLetters, sizeof rest);
    rest[sizeof rest - 1] = '\0';
    for (const char* p = searchRequest.findPattern; *p != '\0'; ++p) {
        char* found = std::strchr(rest, *p);
        if (found != nullptr) std::memmove(found, found + 1, std::strlen(found + 1) + 1);
    }
    return rest;
}

LetterPool StartingPool() {
    if (searchRequest.multiWord == 1) return BuildLetterPool(FromMinusFind());
    return BuildLetterPool(searchRequest.fromLetters);
}

int PassesIncludeExclude(const char* word) {
    const SearchRequest& request = searchRequest;
    if (request.includeLetters[0] != '\0') {
        char copy[MaxWordLength + 1];
        std::strncpy(copy, word, sizeof copy - 1);
        copy[sizeof copy - 1] = '\0';
        for (const char* x = request.includeLetters; *x != '\0'; ++x) {
            char* found = std::strchr(copy, *x);
            if (found == nullptr) return 0;
            *found = '#';  // a letter named twice must occur twice
        }
    }
    if (request.excludeLetters[0] != '\0' && std::strpbrk(word, request.excludeLetters) != nullptr) {
        return 0;
    }
    return 1;
}

int RequiredLength(const LetterPool& pool, const char* findWord, int useAll) {
    const bool fromGiven = searchRequest.fromLetters[0] != '\0';
    int fixed = 0;
    bool star = false;
    for (const char* p = findWord; *p != '\0'; ++p) {
        if (*p == '*') {
            star = true;
        } else {
            ++fixed;
        }
    }
    if (fromGiven && pool.total != UnlimitedCount && fixed > pool.total) return -1;
    if (useAll == 1 && fromGiven) {
        if (pool.total == 0 || pool.total > MaxWordLength || pool.total == UnlimitedCount) return -1;
        if (!star && static_cast<int>(std::strlen(findWord)) < pool.total) return -1;
    }
    return useAll == 1 ? pool.total : 0;
}

int16_t SearchWords(HWND owner, const char* findRest, LetterPool letterPool,
                    const char* lineSoFar, int16_t restMarker, int16_t minLength,
                    int16_t startLetter) {
    const DepthGuard depth;
    if (searchDepth == 1 && userWords.state == UserWordList::Stopped) return 3;
    const SearchRequest& request = searchRequest;
    // This level's place among the listed levels: not listed until it says so below.
    const size_t depthIndex = static_cast<size_t>(searchDepth - 1);
    ListedLevel& listed = DepthAt(depthIndex).level;
    listed.number = ++levelsStarted;
    if (depthIndex == 0) currentSearch = levelsStarted;
    listed.listed = false;
    int useAll = request.useAllFromLetters;

    // This level's FIND word, and the words after it.
    char findWord[FindTextSize];
    size_t wordLength = 0;
    while (findRest[wordLength] != '\0' && findRest[wordLength] != ' ' &&
           wordLength < sizeof findWord - 1) {
        findWord[wordLength] = findRest[wordLength];
        ++wordLength;
    }
    findWord[wordLength] = '\0';
    const char* rest = findRest + wordLength;
    while (*rest != '\0' && *rest != ' ') ++rest;  // (a word never exceeds the buffer)
    while (*rest == ' ') ++rest;

    if (restMarker == 0 && std::strchr(findWord, '!') != nullptr) restMarker = 1;
    if (restMarker == 1) {
        std::strcpy(findWord, "*");
        useAll = 1;
    }
    int orderedLevel = 0;
    if (request.suppressPermutations == 1 &&
        (restMarker == 1 || (std::strcmp(findWord, "*") == 0 && OnlyFreeWords(rest)))) {
        orderedLevel = 1;
    }
    const bool lastWord = *rest == '\0' && restMarker == 0;

    // The letters for this word: what is left, plus the word's own reserved letters.
    LetterPool pool = letterPool;
    if (request.multiWord == 1) {
        for (const char* p = findWord; *p != '\0'; ++p) AddLetter(pool, *p);
    }

    // Permutation squeeze: too few letters left for two more words of the ordered length.
    if (minLength != 0) {
        const int d = pool.total - minLength;
        if (d > 0 && d < minLength) {
            minLength = pool.total;
            startLetter = 0;
        }
    }

    // A complete match. A line without any word is no match (the letters of a lone `!` word
    // that FROM held entirely leave nothing to list).
    const size_t lineLength = std::strlen(lineSoFar);
    if ((restMarker == 1 && pool.total == 0) || (findWord[0] == '\0' && useAll == 0) ||
        (findWord[0] == '\0' && useAll == 1 && pool.total == 0)) {
        if (lineLength == 0) return 0;
        return WriteMatch(lineSoFar) ? 0 : 3;
    }

    // Dead end: letters left but none of them a vowel, or none left at all.
    if (request.fromLetters[0] != '\0' && (pool.total == 0 || pool.vowels == 0)) return 1;

    int required = 0;
    if (lastWord) {
        required = RequiredLength(pool, findWord, useAll);
        if (required == -1) return 0;
    }
    if (required < minLength) required = minLength;
    if (request.suppressPermutations == 1 && lastWord && required != minLength) startLetter = 0;

    const Level level{owner, rest, &pool, lineSoFar, lineLength, restMarker, orderedLevel};
    // A multi-word level that draws `*` from a pool of known size can take its candidates
    // from lists (see above) wherever a dictionary's words are decoded and well ordered.
    if (searchCandidateLists && request.multiWord == 1 && std::strcmp(findWord, "*") == 0 &&
        pool.total != 0 && pool.total != UnlimitedCount) {
        StartListing(listed, pool, required, startLetter);
    }

    bool stopped = false;
    int16_t result = 0;
    for (int i = 1; i <= dictCount && !stopped; ++i) {
        const char* name = subsetsBuilt == 1 ? SubsetFileName(i) : CatalogueEntry(i);
        if (name == nullptr) continue;
        CompressedDictionaryReader reader(name, static_cast<int16_t>(readerBufferSize));
        if (abortFlag == 1) return 3;
        const DecodedDictionary* table = nullptr;
        if (listed.listed && reader.readsSharedBytes()) {
            SharedDictionaryFile* shared = FindSharedDictionary(name);
            if (shared != nullptr) table = DecodedWords(*shared);
            if (table != nullptr && !table->wellOrdered) table = nullptr;
        }
        if (table != nullptr) {
            const int code = reader.beginPattern(findWord, &pool, static_cast<int16_t>(required), startLetter);
            if (code != CandidateFound) {
                result = static_cast<int16_t>(code);
            } else if (restMarker == 1 && ChainReady()) {
                // The levels below are a run of `!` levels.
                char line[SearchLineSize];
                std::memcpy(line, lineSoFar, lineLength + 1);
                result = DrawListed(depthIndex, i, *table, stopped,
                                    [&](const char* candidate, int length, const LetterPool& left) {
                                        return ChainCandidate(depthIndex, line, lineLength, candidate, length, left,
                                                              false);
                                    });
            } else {
                result = DrawListed(depthIndex, i, *table, stopped,
                                    [&](const char* candidate, int length, const LetterPool& left) {
                                        return HandleCandidate(level, candidate, length, left, false);
                                    });
            }
        } else {
            result = DrawCandidates(level, reader, findWord, static_cast<int16_t>(required),
                                    startLetter, false, stopped);
        }
        // A dictionary that could not be read to its end has abandoned the search (checked
        // here, before the next reader of a new search level could clear the flag).
        if (abortFlag == 1) return 3;
    }
    if (stopped) return 3;

    if (userDictionaryExists && !searchUserDictionaryOnce) {
        // The file read again by a reader of its own at this level.
        UserDictionaryReader reader(CurrentSearchHost().userDictionaryName(),
                                    CurrentSearchHost().userDictionaryBufferSize());
        if (abortFlag == 1) return 3;
        result = DrawCandidates(level, reader, findWord, 0, 0, true, stopped);
        if (stopped) return 3;
        if (reader.readFailed()) {
            CurrentSearchHost().cannotOpenDictionary(false);
            abortFlag = 1;
            return 3;
        }
    } else if (userDictionaryExists) {
        if (userWords.state != UserWordList::Loaded) {
            // Not a file that can be read (a FIFO, a device), or a read error before its end
            // (its later words would never be seen): the search is abandoned as for a
            // dictionary that cannot be opened (130, caption 129).
            CurrentSearchHost().cannotOpenDictionary(false);
            abortFlag = 1;
            return 3;
        }
        UserDictionaryReader reader(userWords);
        if (abortFlag == 1) return 3;
        if (listed.listed && reader.hasWords()) {
            result = DrawUserListed(depthIndex, stopped, [&](const char* candidate, int length, const LetterPool& left) {
                return HandleCandidate(level, candidate, length, left, true);
            });
        } else {
            result = DrawCandidates(level, reader, findWord, 0, 0, true, stopped);
        }
        if (stopped) return 3;
    }
    return result;
}
