#include "engine/bang_chains.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/candidate_lists.h"
#include "engine/dictionary_bytes.h"
#include "engine/search_driver.h"
#include "engine/search_levels.h"
#include "engine/subsets.h"
#include "engine/words.h"

namespace fast_search {

uint64_t chainSearch = 0;  // the top level's number when chainTables were found complete
std::vector<const DecodedDictionary*> chainTables;  // by dictionary number; nullptr: no name
const DecodedDictionary* chainOnlyTable = nullptr;  // the one table, when there is one alone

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
    chainOnlyTable = nullptr;
    for (const DecodedDictionary* table : chainTables) {
        if (table == nullptr) continue;
        if (chainOnlyTable != nullptr) {
            chainOnlyTable = nullptr;
            break;
        }
        chainOnlyTable = table;
    }
    chainSearch = currentSearch;
    return true;
}

int16_t ChainLevel(size_t depth, const LetterPool& letterPool, char* line, size_t lineLength,
                   int16_t minLength, int16_t startLetter);
int16_t ChainMatch(char* line, size_t lineLength);
int16_t WalkedLevel(size_t depth, const LetterPool& pool, char* line, size_t lineLength, int16_t minLength,
                    int16_t startLetter);
int16_t KnownPoolLevel(size_t depth, const LetterPool& pool, char* line, size_t lineLength, int16_t minLength,
                       int16_t startLetter);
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

// Levels met again.
//
// Below a level of the run, what the search lists (every record, in order), the words it reads
// (between the records and in all) and the level's result depend on the level's pool, shortest
// length and start letter alone, as long as nothing from outside comes in: the readers that may
// be open at once are not all taken below it, the line has room for any answer it finds, and
// no yield falls inside it (a yield may stop the search). A long search meets the same few
// thousand small pools millions of times: the first time such a level walks, and what it
// listed is kept; the next time it lists that again, and counts the same words.

bool searchKnownPools = true;
int64_t levelsListedAgain = 0;

namespace {

// Levels of more letters come again too seldom to be worth keeping (and the key below holds
// pools of at most 16 letters); of those of more than PlainKeptLetters only the ones that list
// nothing are kept.
constexpr int KeptLetters = 12;
constexpr int PlainKeptLetters = 10;  // (the plain way)
constexpr size_t KeptAnswersPerLevel = size_t{1} << 16;
constexpr size_t KeptBytesLimit = size_t{32} << 20;  // bytes of answers kept for one search

// A level's pool (at most 16 letters), shortest length and start letter as one number: from
// the top, a 1 bit, five bits for the pool's size n, 26 bits for the letters it holds, 16 bits
// in which the pool's letters in order each give (count - 1) 0 bits and a 1 bit (n bits in
// all, at the bottom of the 16), and five bits each for the shortest length and the start
// letter (0, or 1 .. 26). Different levels have different keys, none of them 0.
uint64_t KeyOf(const LetterPool& pool, int minLength, int startLetter) {
    const uint32_t held = LettersHeld(pool);
    uint32_t counts = 0;
    for (uint32_t rest = held; rest != 0; rest &= rest - 1) {
        const int c = pool.count[std::countr_zero(rest)];
        counts = (counts << c) | 1u;
    }
    const uint64_t start = startLetter >= 'a' && startLetter <= 'z' ? static_cast<uint64_t>(startLetter - 'a' + 1) : 0;
    return (uint64_t{1} << 63) | (static_cast<uint64_t>(pool.total & 31) << 58) | (uint64_t{held} << 32) |
           (uint64_t{counts & 0xFFFF} << 16) | (static_cast<uint64_t>(minLength & 31) << 5) | start;
}
uint64_t HashOf(uint64_t key) {
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// A level walked once with answers: its answers are knownAnswers[firstAnswer] onwards, their
// texts one after the other from knownText[firstText] on.
struct KnownLevel {
    int16_t result = 0;
    uint32_t firstAnswer = 0;
    uint32_t answers = 0;
    uint64_t words = 0;  // the words read below it in all
    size_t firstText = 0;
};
// An answer of a known level: the words read below the level since the answer before (or
// since the level began), and the length of its text after the level's line.
struct KnownAnswer {
    uint32_t words;
    uint32_t length;
};

uint64_t knownSearch = 0;
std::vector<KnownLevel> knownLevels;
// The known levels by key: open addressing, at most three quarters full (half full, they took
// twice the memory, and a busy machine's shared caches held less of them), 16 bytes a slot,
// so that a lookup touches one line of memory. Most levels met again listed nothing: the slot
// holds all there is to know of them (`level` NoAnswers + their result, `words` the words they
// read). Of the others `level` is their place in knownLevels. An empty slot has key 0.
constexpr uint32_t NoAnswers = uint32_t{1} << 31;
struct KnownSlot {
    uint64_t key;
    uint32_t words;
    uint32_t level;
};
std::vector<KnownSlot> knownSlots;
size_t knownCount = 0;  // slots taken

// The slot of the key (hash `h`): its level's, or the empty slot where it would go.
KnownSlot& SlotFor(uint64_t key, uint64_t h) {
    const size_t mask = knownSlots.size() - 1;
    size_t at = static_cast<size_t>(h) & mask;
    while (knownSlots[at].key != 0 && knownSlots[at].key != key) at = (at + 1) & mask;
    return knownSlots[at];
}

void AddKnown(const KnownSlot& slot) {
    ++knownCount;
    if (4 * knownCount > 3 * knownSlots.size()) {
        std::vector<KnownSlot> old(2 * knownSlots.size(), KnownSlot{});
        old.swap(knownSlots);
        for (const KnownSlot& s : old)
            if (s.key != 0) SlotFor(s.key, HashOf(s.key)) = s;
    }
    SlotFor(slot.key, HashOf(slot.key)) = slot;
}
std::vector<KnownAnswer> knownAnswers;
std::vector<char> knownText;

// While levels are being kept: every answer the run lists (its line after the first
// `heardFrom` characters) and wordsChecked when it was listed.
struct HeardAnswer {
    int64_t checked;
    uint32_t text;
    uint32_t length;
};
uint64_t chainAnswers = 0;  // answers the runs have listed
int keeping = 0;
size_t heardFrom = 0;
std::vector<HeardAnswer> heard;
std::vector<char> heardText;

// Lists the known level's answers after `line` again, counting the words read before each
// and after the last as its walk did (no yield among them: the caller made sure of it).
// `extra` words are read first (see KeptKey).
int16_t ListAgain(const KnownLevel& known, char* line, size_t lineLength, uint32_t extra) {
    ++levelsListedAgain;
    CountWordsRead(extra);
    uint64_t counted = 0;
    const KnownAnswer* answer = knownAnswers.data() + known.firstAnswer;
    const char* text = knownText.data() + known.firstText;
    for (uint32_t k = 0; k < known.answers; ++k, ++answer) {
        CountWordsRead(answer->words);
        counted += answer->words;
        std::memcpy(line + lineLength, text, answer->length);
        text += answer->length;
        line[lineLength + answer->length] = '\0';
        if (ChainMatch(line, lineLength + answer->length) == 3) return 3;
    }
    CountWordsRead(known.words - counted);
    return known.result;
}

}  // namespace

int16_t ChainMatch(char* line, size_t lineLength) {
    if (lineLength == 0) return 0;
    ++chainAnswers;
    if (keeping > 0) {
        heard.push_back({wordsChecked, static_cast<uint32_t>(heardText.size()),
                         static_cast<uint32_t>(lineLength - heardFrom)});
        heardText.insert(heardText.end(), line + heardFrom, line + lineLength);
    }
    return WriteMatch(line) ? 0 : 3;
}

bool searchKnownFromHeldLetter = true;
bool searchKeepLongerPools = true;

// The key under which a level of an ordered run is kept: that of the level from the first
// letter on that its pool holds. Only words of the pool's letters are listed, so the two levels
// list the same answers; with one table, a reader that starts at a section of a letter the
// pool lacks reads one word of the first section there that holds words, then goes on from
// the pool's next letter as the other level's reader starts (or, when the pool holds no later
// letter, from the next length). `extra` is set to the words read before that (0 or 1).
uint64_t KeptKey(const LetterPool& pool, int minLength, int16_t startLetter, uint32_t& extra) {
    extra = 0;
    if (!searchKnownFromHeldLetter || chainOnlyTable == nullptr || minLength < 1 || minLength > MaxWordLength ||
        startLetter < 'a' || startLetter > 'z')
        return KeyOf(pool, minLength, startLetter);
    const int letter = startLetter - 'a';
    const uint32_t fromLetter = ~((1u << letter) - 1) & ((1u << 26) - 1);
    const uint32_t held = LettersHeld(pool) & fromLetter;
    if ((held & (1u << letter)) != 0) return KeyOf(pool, minLength, startLetter);
    const uint32_t sections = chainOnlyTable->lettersOfLength[minLength - 1];
    if (held == 0) {
        // (Not when the next length takes words of all the pool's letters: no such level is kept.)
        if (minLength + 1 >= pool.total) return KeyOf(pool, minLength, startLetter);
        extra = (sections & fromLetter) != 0 ? 1 : 0;
        return KeyOf(pool, minLength + 1, 0);
    }
    const int next = std::countr_zero(held);
    extra = (sections & fromLetter & ((1u << next) - 1)) != 0 ? 1 : 0;
    return KeyOf(pool, minLength, static_cast<int16_t>('a' + next));
}

int16_t KnownPoolLevel(size_t depth, const LetterPool& pool, char* line, size_t lineLength, int16_t minLength,
                       int16_t startLetter) {
    // A level that can only take words of all its letters finds them (most often none) in the
    // tables' anagram index at once: keeping it would cost more than walking it. Below the
    // level: at most one more reader open for each letter of the pool, and answers at most two
    // characters longer for each.
    const int keptLetters = searchKeepLongerPools ? KeptLetters : PlainKeptLetters;
    if (pool.total > keptLetters || minLength == pool.total || openReaders + pool.total + 1 > MaxOpenReaders ||
        lineLength + 2 * static_cast<size_t>(pool.total) + 2 > SearchLineSize)
        return WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);
    if (knownSearch != currentSearch) {
        knownSearch = currentSearch;
        knownLevels.clear();
        knownSlots.assign(size_t{1} << 12, KnownSlot{});
        knownCount = 0;
        knownAnswers.clear();
        knownText.clear();
    }
    uint32_t extra = 0;
    const uint64_t key = KeptKey(pool, minLength, startLetter, extra);
    const KnownSlot& found = SlotFor(key, HashOf(key));
    if (found.key != 0) {
        if (found.level & NoAnswers) {
            if (abortFlag == 0 && uint64_t{found.words} + extra < WordsUntilYield()) {
                ++levelsListedAgain;
                CountWordsRead(uint64_t{found.words} + extra);
                return static_cast<int16_t>(found.level & 0xFFFF);
            }
        } else {
            const KnownLevel& known = knownLevels[found.level];
            if (abortFlag == 0 && known.words + extra < WordsUntilYield())
                return ListAgain(known, line, lineLength, extra);
        }
        return WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);
    }
    if (pool.total > PlainKeptLetters) {
        // A level of more letters is kept only when it lists nothing (as most do): the answers
        // of one that lists some would be kept again and again with the levels below it.
        const uint64_t answersBefore = chainAnswers;
        const int64_t checked = wordsChecked;
        const int16_t result = WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);
        const uint64_t words = static_cast<uint64_t>(wordsChecked - checked) - extra;
        if (result != 3 && chainAnswers == answersBefore && words <= UINT32_MAX)
            AddKnown({key, static_cast<uint32_t>(words), NoAnswers | static_cast<uint16_t>(result)});
        return result;
    }
    if (knownText.size() + sizeof(KnownAnswer) * knownAnswers.size() >= KeptBytesLimit)
        return WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);

    // Met for the first time: walked, and what it listed kept.
    if (keeping == 0) {
        heardFrom = lineLength;
        heard.clear();
        heardText.clear();
    }
    ++keeping;
    const size_t from = heard.size();
    const int64_t checked = wordsChecked;
    const int16_t result = WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);
    --keeping;
    if (result == 3 || heard.size() - from > KeptAnswersPerLevel) return result;
    // (What is kept is the walk from the key's start letter: without the extra words.)
    const uint64_t words = static_cast<uint64_t>(wordsChecked - checked) - extra;
    if (heard.size() == from && words <= UINT32_MAX) {
        AddKnown({key, static_cast<uint32_t>(words), NoAnswers | static_cast<uint16_t>(result)});
        return result;
    }
    KnownLevel known;
    known.words = words;
    known.firstText = knownText.size();
    known.firstAnswer = static_cast<uint32_t>(knownAnswers.size());
    known.answers = static_cast<uint32_t>(heard.size() - from);
    known.result = result;
    const size_t skip = lineLength - heardFrom;
    int64_t last = checked + extra;
    for (size_t k = from; k < heard.size(); ++k) {
        const HeardAnswer& h = heard[k];
        if (h.checked - last > int64_t{UINT32_MAX}) {
            // (Too many words between two answers to keep: never for the pools kept.)
            knownAnswers.resize(known.firstAnswer);
            knownText.resize(known.firstText);
            return result;
        }
        knownAnswers.push_back({static_cast<uint32_t>(h.checked - last), h.length - static_cast<uint32_t>(skip)});
        last = h.checked;
        const char* text = heardText.data() + h.text;
        knownText.insert(knownText.end(), text + skip, text + h.length);
    }
    AddKnown({key, 0, static_cast<uint32_t>(knownLevels.size())});
    knownLevels.push_back(known);
    return result;
}

bool searchWordlessAtOnce = true;

// A level that can only take words of all its letters, when no dictionary has a word of
// exactly those letters (most such pools): each reader it would open walks its sections and
// hands out nothing, so the walks' words are counted and no list is made. NotWordless when
// some dictionary may have such a word: the level is to be walked.
constexpr int16_t NotWordless = -1;
int16_t WordlessLevel(const LetterPool& pool, int16_t startLetter) {
    for (int i = 1; i <= dictCount; ++i) {
        const DecodedDictionary* table = chainTables[static_cast<size_t>(i)];
        if (table != nullptr && HasAnagram(i, *table, pool)) return NotWordless;
    }
    // (The walk as StartListing sets it up.)
    const uint32_t letters = LettersHeld(pool);
    const int firstLength = pool.total > MaxWordLength ? MaxWordLength + 1 : (pool.total > 1 ? pool.total : 1);
    const int firstLetter = (startLetter >= 'a' && startLetter <= 'z') ? startLetter - 'a' : 0;
    int16_t result = 0;
    for (int i = 1; i <= dictCount; ++i) {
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
        ++levelsFromLists;
        const bool stop = !CountWordsRead(WalkTotal(letters, firstLength, firstLetter, pool.total, i, *table));
        --openReaders;
        if (stop || abortFlag == 1) return 3;
        result = CandidateNoMore;
    }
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
    if (pool.total == 0) return ChainMatch(line, lineLength);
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

    if (minLength == pool.total && searchWordlessAtOnce && !userDictionaryExists) {
        const int16_t result = WordlessLevel(pool, startLetter);
        if (result != NotWordless) return result;
    }
    if (searchKnownPools) return KnownPoolLevel(depth, pool, line, lineLength, minLength, startLetter);
    return WalkedLevel(depth, pool, line, lineLength, minLength, startLetter);
}

int16_t WalkedLevel(size_t depth, const LetterPool& pool, char* line, size_t lineLength, int16_t minLength,
                    int16_t startLetter) {
    ListedLevel* listed = &DepthAt(depth).level;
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


}  // namespace fast_search
