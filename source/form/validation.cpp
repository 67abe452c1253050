#include "form/validation.h"

#include <cstring>

#include "engine/search_state.h"
#include "platform/user/program.h"
#include "resources/string_ids.h"

UINT validationMessageId = 0;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// One refusal: the standard beep, then the message with the stop icon.
int Refuse(HWND owner, UINT textId) {
    validationMessageId = textId;
    MessageBeep(0);
    ShowMessage(owner, textId, IDS_INPUT_ERROR_CAPTION, MB_ICONSTOP | MB_OK);
    return 0;
}

// Calls f(begin, length) for each word (maximal run of non-blanks) of text.
template <typename F>
void ForEachWord(const char* text, F f) {
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        const char* begin = p;
        while (*p != '\0' && *p != ' ') ++p;
        f(begin, static_cast<size_t>(p - begin));
    }
}

}  // namespace

void TrimBlanks(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    if (lead > 0) std::memmove(text, text + lead, length - lead + 1);
}

int IsMultiWordFind(const char* text) {
    searchRequest.multiWord = 1;
    const char* p = text;
    while (*p == ' ') ++p;
    for (const char* q = p; *q != '\0'; ++q) {
        if (q[0] == ' ' && q[1] != '\0' && q[1] != ' ') return 1;
    }
    if (std::strchr(text, '!') != nullptr) return 1;
    searchRequest.multiWord = 0;
    return 0;
}

int ExpandFindDigits(const char* source, char* dest) {
    // First pass: the length of the result. A digit run's value is capped just above the
    // limit, so that an absurd count fails here instead of overflowing.
    long total = 0;
    for (const char* p = source; *p != '\0';) {
        if (IsDigit(*p)) {
            long value = 0;
            while (IsDigit(*p)) {
                value = value * 10 + (*p - '0');
                if (value > MaxFindLength) value = MaxFindLength + 1;
                ++p;
            }
            total += value;
        } else if (*p == ' ') {
            while (*p == ' ') ++p;
            total += 1;
        } else {
            ++p;
            total += 1;
        }
        if (total > MaxFindLength) return 0;
    }
    // Second pass: the writing; the first pass guarantees that it fits in 36 bytes.
    char* out = dest;
    for (const char* p = source; *p != '\0';) {
        if (IsDigit(*p)) {
            long value = 0;
            while (IsDigit(*p)) value = value * 10 + (*p++ - '0');
            for (long i = 0; i < value; ++i) *out++ = '?';
        } else if (*p == ' ') {
            while (*p == ' ') ++p;
            *out++ = ' ';
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
    return 1;
}

int CheckWordLengths(const char* pattern) {
    int ok = 1;
    ForEachWord(pattern, [&](const char* word, size_t length) {
        int letters = 0;
        for (size_t i = 0; i < length; ++i) {
            if (word[i] != '*' && word[i] != '!') ++letters;
        }
        if (letters > MaxWordLength) ok = 0;
    });
    return ok;
}

int CountFindWords(const char* pattern) {
    int count = 0;
    ForEachWord(pattern, [&](const char*, size_t) { ++count; });
    return count;
}

int HasUnlimitedLetter(const char* fromText) {
    for (const char* p = fromText; *p != '\0'; ++p) {
        if (IsUpper(*p)) return 1;
    }
    return 0;
}

int CheckFromLetters(HWND owner) {
    const SearchRequest& request = searchRequest;
    if (request.fromLetters[0] == '\0') return 1;
    char scratch[sizeof request.fromLetters];
    std::memcpy(scratch, request.fromLetters, sizeof scratch);
    scratch[sizeof scratch - 1] = '\0';

    for (const char* p = request.findPattern; *p != '\0'; ++p) {
        if (!IsLower(*p)) continue;
        char* found = std::strchr(scratch, *p);
        if (found != nullptr) {
            *found = '#';  // a lower-case letter serves once
            continue;
        }
        if (std::strchr(scratch, *p - 'a' + 'A') == nullptr) {
            return Refuse(owner, IDS_FIND_LETTER_NOT_IN_FROM);
        }
        // an upper-case letter stays and serves again
    }

    size_t positions = 0;
    for (const char* p = request.findPattern; *p != '\0' && *p != '!'; ++p) {
        if (IsLower(*p) || *p == '?') ++positions;
    }
    bool waived = HasUnlimitedLetter(request.fromLetters) == 1 && request.multiWord == 0;
    if (!waived && std::strlen(request.fromLetters) < positions) {
        return Refuse(owner, IDS_FIND_LONGER_THAN_FROM);
    }
    return 1;
}

int ValidateSearch(HWND owner) {
    SearchRequest& request = searchRequest;
    validationMessageId = 0;

    // 1. Digits and blanks; the length after expansion.
    if (ExpandFindDigits(request.findText, request.findPattern) == 0) {
        return Refuse(owner, IDS_FIND_TOO_LONG);
    }
    // 2. The length of each word.
    if (CheckWordLengths(request.findPattern) == 0) {
        return Refuse(owner, IDS_FIND_WORD_TOO_LONG);
    }
    // 3. Everything after the first `!` is dropped, after asking when it is more than blanks.
    if (char* mark = std::strchr(request.findPattern, '!'); mark != nullptr) {
        bool more = false;
        for (const char* p = mark + 1; *p != '\0'; ++p) {
            if (*p != ' ') more = true;
        }
        if (more) {
            validationMessageId = IDS_AFTER_REST_MARKER;
            int answer = ShowMessage(owner, IDS_AFTER_REST_MARKER, IDS_INVALID_PATTERN_CAPTION,
                                     MB_ICONQUESTION | MB_OKCANCEL);
            if (answer == IDCANCEL) return 0;
        }
        mark[1] = '\0';
    }
    // 4. INCLUDE and EXCLUDE must not share a letter.
    for (const char* p = request.includeLetters; *p != '\0'; ++p) {
        if (std::strchr(request.excludeLetters, *p) != nullptr) {
            return Refuse(owner, IDS_INCLUDE_EXCLUDE);
        }
    }
    // 5. A multi-word search spells its words from FROM.
    if (request.multiWord == 1 && request.fromLetters[0] == '\0') {
        return Refuse(owner, IDS_MULTIWORD_NEEDS_FROM);
    }
    // 6. FIND's letters and length against FROM (shows its own message).
    if (CheckFromLetters(owner) == 0) return 0;
    // 7. The number of words.
    if (request.multiWord == 1 && CountFindWords(request.findPattern) > MaxFindWords) {
        return Refuse(owner, IDS_TOO_MANY_WORDS);
    }
    // 8. Something to search for.
    if (request.findPattern[0] == '\0') {
        return Refuse(owner, IDS_NO_FIND);
    }
    return 1;
}
