// Validation of the search form: the normalisation of FIND and each refusal in its order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "form/validation.h"
#include "engine/search_state.h"
#include "resources/string_ids.h"
#include "validation_fixture.h"

namespace {

// TrimBlanks works in place, so each case is copied into a writable buffer first. An input of
// nothing but blanks must come out empty, and blanks between words stay.
TEST(TrimBlanks, RemovesOnlyLeadingAndTrailingBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  cat dog  ", "cat dog"}, {"cat", "cat"}, {"    ", ""}, {"", ""},
        {"\tcat\t", "\tcat\t"},  // tabs are not blanks
        {" a", "a"},              {"a ", "a"},
    };
    for (const Case& c : cases) {
        char buffer[36];
        std::strcpy(buffer, c.in);
        TrimBlanks(buffer);
        EXPECT_STREQ(c.out, buffer) << "input [" << c.in << "]";
    }
}

// A blank counts when it stands between two words, so "cat " and "  cat" are single words, while a
// `!` makes the text multi-word even when it stands alone.
TEST(IsMultiWordFind, CountsWordsAndTheRestMarker) {
    struct Case {
        const char* text;
        int multi;
    } cases[] = {
        {"cat dog", 1}, {"cat", 0}, {"cat ", 0}, {"  cat", 0}, {"cat!", 1},
        {"!", 1},       {"", 0},    {"c?t   d", 1},
    };
    for (const Case& c : cases) {
        // The flag is preset to the opposite of the expected value, so the check below passes only
        // if the call itself writes it, for 0 as well as for 1.
        searchRequest.multiWord = static_cast<uint16_t>(1 - c.multi);
        EXPECT_EQ(c.multi, IsMultiWordFind(c.text)) << c.text;
        EXPECT_EQ(c.multi, searchRequest.multiWord) << c.text;
    }
}

// A number becomes that many `?`, and 0 vanishes. The result may hold 35 characters: "a9b9c9d4"
// gives 4 letters and 31 marks and just fits, while "a9b9c9d5" would give 36 and is refused.
TEST(ExpandFindDigits, ExpandsCountsAndCollapsesBlanks) {
    struct Case {
        const char* in;
        int ok;
        const char* out;
    } cases[] = {
        {"c3t", 1, "c???t"},
        {"a0b", 1, "ab"},
        {"10", 1, "??????????"},
        {"cat   dog", 1, "cat dog"},
        {"a9b9c9d4", 1, "a?????????b?????????c?????????d????"},
        {"a9b9c9d5", 0, nullptr},
        {"36", 0, nullptr},
        {"a40000", 0, nullptr},
        {"99999999999999999999999999", 0, nullptr},  // a count that would overflow
        {"35", 1, "???????????????????????????????????"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char dest[36];
        // The filler shows what the call wrote: a refusal must leave the first byte as X, and an
        // accepted empty text must still put its terminator over it.
        std::memset(dest, 'X', sizeof dest);
        EXPECT_EQ(c.ok, ExpandFindDigits(c.in, dest)) << c.in;
        if (c.ok) {
            EXPECT_STREQ(c.out, dest) << c.in;
        } else {
            EXPECT_EQ('X', dest[0]) << "nothing written for " << c.in;
        }
    }
}

TEST(PatternWords, LengthsAndCounts) {
    const std::string fifteen(15, '?');
    EXPECT_EQ(1, CheckWordLengths(fifteen.c_str()));
    EXPECT_EQ(0, CheckWordLengths((fifteen + "?").c_str()));
    // The limit is 15 positions a word, and `*` is not one of them: this text has 30 characters
    // but 15 letters. The `!` in the next line is left out in the same way.
    EXPECT_EQ(1, CheckWordLengths("a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*"));
    EXPECT_EQ(1, CheckWordLengths("abcdefghijklmno!"));
    // Each word is measured, not just the first: "cat" passes, but the second word has 16 letters.
    EXPECT_EQ(0, CheckWordLengths("cat abcdefghijklmnop"));
    EXPECT_EQ(1, CheckWordLengths(""));

    EXPECT_EQ(0, CountFindWords(""));
    EXPECT_EQ(1, CountFindWords("!"));
    EXPECT_EQ(2, CountFindWords("cat dog"));
    // Counting goes on past the 15 words that ValidateSearch accepts; the refusal of a sixteenth
    // is its own check, tested below.
    EXPECT_EQ(16, CountFindWords("a b c d e f g h i j k l m n o p"));

    // An upper-case letter anywhere in the text marks an unlimited letter.
    EXPECT_EQ(1, HasUnlimitedLetter("aBc"));
    EXPECT_EQ(0, HasUnlimitedLetter("abc"));
}

// Each row fills the form, validates it, and names the one message expected (0: accepted).
struct FormCase {
    const char* find;
    const char* from;
    const char* include;
    const char* exclude;
    UINT message;
    const char* pattern;  // findPattern after an accepted validation
};

// Rows that break more than one rule fix the order of the checks: "cat dog" with an empty FROM
// must be reported as lacking FROM, not as having letters outside it. Moving a check in
// ValidateSearch can change the message of such a row even if every check still works.
TEST_F(ValidationTest, EachRefusalInItsOrder) {
    const FormCase cases[] = {
        {"c3t", "", "", "", 0, "c???t"},
        {"a9b9c9d5", "", "", "", IDS_FIND_TOO_LONG, nullptr},
        {"a40000", "", "", "", IDS_FIND_TOO_LONG, nullptr},
        {"abcdefghijklmnop", "", "", "", IDS_FIND_WORD_TOO_LONG, nullptr},
        {"???????????????", "", "", "", 0, "???????????????"},
        // INCLUDE/EXCLUDE overlap comes before any FROM check
        {"c?t", "xyz", "ab", "xb", IDS_INCLUDE_EXCLUDE, nullptr},
        {"c?t", "", "ab", "xy", 0, "c?t"},
        // a multi-word search needs FROM, before the FROM letter check
        {"cat dog", "", "", "", IDS_MULTIWORD_NEEDS_FROM, nullptr},
        {"aba", "aab", "", "", 0, "aba"},
        {"aaa", "aab", "", "", IDS_FIND_LETTER_NOT_IN_FROM, nullptr},
        {"aaab", "Ab", "", "", 0, "aaab"},  // unlimited A; length check waived
        {"ab??", "ab", "", "", IDS_FIND_LONGER_THAN_FROM, nullptr},
        {"ab*", "ab", "", "", 0, "ab*"},
        {"a b c d e f g h i j k l m n o p", "abcdefghijklmnop", "", "", IDS_TOO_MANY_WORDS,
         nullptr},
        {"a b c d e f g h i j k l m n o", "abcdefghijklmnop", "", "", 0,
         "a b c d e f g h i j k l m n o"},
        {"", "", "", "", IDS_NO_FIND, nullptr},
        {"!", "catdog", "", "", 0, "!"},
        {"??? !", "catdog", "", "", 0, "??? !"},
        {"abc!", "abc", "", "", 0, "abc!"},
        // a multi-word search does not waive the length check for an upper-case letter
        {"aa ?", "Ab", "", "", IDS_FIND_LONGER_THAN_FROM, nullptr},
    };
    for (const FormCase& c : cases) {
        Fill(c.find, c.from, c.include, c.exclude);
        // The answer is supplied for accepted rows too; the count of boxes below tells whether one
        // was really shown.
        AnswerNextBox(IDOK);
        int result = ValidateSearch(kOwner);
        SCOPED_TRACE(std::string("FIND [") + c.find + "] FROM [" + c.from + "]");
        EXPECT_EQ(c.message == 0 ? 1 : 0, result);
        EXPECT_EQ(c.message, validationMessageId);
        // One box for a refusal means that validation stops at the first failed check.
        ExpectBoxes(c.message == 0 ? 0u : 1u);
        if (c.message != 0) {
            ExpectLastBox(c.message, IDS_INPUT_ERROR_CAPTION, MB_ICONSTOP);
            EXPECT_EQ(1, beeps());
        } else {
            // Rows with a message hold a null pattern, so the comparison belongs in this branch.
            EXPECT_STREQ(c.pattern, searchRequest.findPattern);
            EXPECT_EQ(0, beeps());
        }
    }
}

TEST_F(ValidationTest, TextAfterTheRestMarkerIsAsked) {
    // OK: the search goes on with the pattern cut after the `!`.
    Fill("abc!def", "abcdef", "", "");
    AnswerNextBox(IDOK);
    EXPECT_EQ(1, ValidateSearch(kOwner));
    EXPECT_STREQ("abc!", searchRequest.findPattern);
    ExpectBoxes(1);
    // This is a question, not an error: it has its own caption, an OK/Cancel choice and no beep,
    // unlike the refusals above.
    ExpectLastBox(IDS_AFTER_REST_MARKER, IDS_INVALID_PATTERN_CAPTION, MB_ICONQUESTION | MB_OKCANCEL);
    EXPECT_EQ(0, beeps());

    // Cancel: refused without a beep and without a second message.
    Fill("abc! x", "abcx", "", "");
    AnswerNextBox(IDCANCEL);
    EXPECT_EQ(0, ValidateSearch(kOwner));
    ExpectBoxes(1);
    EXPECT_EQ(0, beeps());

    // Asked, answered OK, and then refused by a later check.
    Fill("abc!def", "", "", "");
    // Two answers are queued because two boxes follow: the question about the text after `!`, then
    // the error. The `!` makes the search multi-word, and FROM is empty.
    AnswerNextBox(IDOK);
    AnswerNextBox(IDOK);
    EXPECT_EQ(0, ValidateSearch(kOwner));
    ExpectBoxes(2);
    ExpectLastBox(IDS_MULTIWORD_NEEDS_FROM, IDS_INPUT_ERROR_CAPTION, MB_ICONSTOP);
}

TEST_F(ValidationTest, RefusalLeavesTheFormAlone) {
    Fill("  c3t  ", "cat", "", "");
    AnswerNextBox(IDOK);
    // The test trims the field itself before validating, so the text to be kept is "c3t" without
    // its blanks.
    TrimBlanks(searchRequest.findText);
    EXPECT_STREQ("c3t", searchRequest.findText);
    EXPECT_EQ(0, ValidateSearch(kOwner));  // 5 positions from 3 letters
    EXPECT_EQ(IDS_FIND_LONGER_THAN_FROM, validationMessageId);
    EXPECT_STREQ("c3t", searchRequest.findText);
    EXPECT_STREQ("cat", searchRequest.fromLetters);
}

}  // namespace
