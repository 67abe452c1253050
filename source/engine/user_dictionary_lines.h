// The lines of a user dictionary as every reader of the file sees them (a search's word list,
// the update of Add New Word, kestrum-cli words), taken from the file's bytes in any number of
// pieces, with only a few bytes of the line held at a time, so that a line of any length costs
// no memory.
//
// A line ends at LF, at CR LF, and at a CR alone (old line ends, or a CR inside a CR LF file):
// nothing after a lone CR belongs to the line before it. Each line is one of:
//   Word     its text is 1 to MaxWordLength letters a to z;
//   Dropped  empty, or begins with a blank: not a line of the list (the update drops it);
//   Other    anything else ("Zebra", "cat ", a line in UTF-8, a very long line): not a word,
//            and kept as it stands by the update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/search_state.h"

enum class UserDictionaryLineKind { Word, Dropped, Other };

struct UserDictionaryLine {
    UserDictionaryLineKind kind;
    long offset;       // of its first byte in the file
    long length;       // bytes, without the line end
    std::string word;  // the word, for a Word line
};

class UserDictionaryLines {
public:
    // Called once for each line, in file order; answers false to stop the splitting.
    using Sink = bool (*)(const UserDictionaryLine& line, void* context);
    UserDictionaryLines(Sink sink, void* context) : sink_(sink), context_(context) {}

    // Takes the next `count` bytes of the file. False once the sink has asked to stop.
    bool take(const char* bytes, size_t count);
    // Ends the last line when the file does not end with a line end. False when the sink
    // asked to stop.
    bool finish();

private:
    bool endLine();

    Sink sink_;
    void* context_;
    char head_[MaxWordLength + 1] = {};
    long length_ = 0;    // bytes of the line so far, without its line end
    long start_ = 0;     // offset of the line's first byte
    long position_ = 0;  // offset of the byte being taken
    bool afterCarriageReturn_ = false;
};
