/*
 * Splits a byte stream into lines: take consumes the bytes, and at each line end endLine sorts the
 * line into a kind and hands it to the sink. The state between calls sits in members, so a piece
 * may stop anywhere, even between a CR and its LF. Call finish after the last take.
 */
#include "engine/user_dictionary_lines.h"

bool UserDictionaryLines::take(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, ++position_) {
        const char c = bytes[i];
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (c == '\n') {  // the LF of a CR LF: the line has ended at its CR
                start_ = position_ + 1;
                continue;
            }
        }
        if (c == '\r' || c == '\n') {
            if (!endLine()) return false;
            afterCarriageReturn_ = c == '\r';
            start_ = position_ + 1;
            continue;
        }
        // Bytes past the sixteenth are counted but not stored. Such a length already exceeds
        // MaxWordLength, so endLine never reads letters beyond head_.
        if (length_ < static_cast<long>(sizeof head_)) head_[length_] = c;
        ++length_;
    }
    return true;
}

bool UserDictionaryLines::finish() {
    return length_ == 0 || endLine();
}

bool UserDictionaryLines::endLine() {
    UserDictionaryLine line{UserDictionaryLineKind::Other, start_, length_, {}};
    length_ = 0;
    if (line.length == 0 || head_[0] == ' ') {
        line.kind = UserDictionaryLineKind::Dropped;
    } else if (line.length <= MaxWordLength) {
        bool letters = true;
        for (long i = 0; letters && i < line.length; ++i) letters = head_[i] >= 'a' && head_[i] <= 'z';
        if (letters) {
            line.kind = UserDictionaryLineKind::Word;
            line.word.assign(head_, static_cast<size_t>(line.length));
        }
    }
    return sink_(line, context_);
}
