// A headless program with its own string table, and a search form to fill.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "form/validation.h"
#include "engine/search_state.h"
#include "platform/backends/headless.h"
#include "resources/program_resources.h"
#include "platform/windows.h"

// The texts the validation messages must show (text and caption ids), as the program words them.
inline const std::map<UINT, std::string>& ValidationStrings() {
    // Built on the first call and then shared by reference. Texts and captions sit in one map
    // under their ids, so a test that expects a new message needs its id added here first.
    static const std::map<UINT, std::string> strings = {
        {1, "One or more of your FIND patterns exceeded the word length maximum."},
        {64, "Kestrum will ignore any part of the FIND pattern defined after the ! wildcard. If "
             "you select OK Kestrum will continue its search but will ignore these "
             "characters.\n\nSelect CANCEL to edit your FIND field."},
        {65, "Invalid Pattern Warning"},
        {66, "You cannot Include and Exclude the same letter(s).\nPlease alter your entry."},
        {67, "Input Error"},
        {68, "Your FIND field exceeded the maximum permitted length of 35 characters.\n\nPlease "
             "Amend Your Entry"},
        {69, "Your FIND includes letters not found in your FROM field.\n\nThere can be no "
             "matches for this search definition."},
        {70, "Your FIND length exceeds that of the FROM field.\n\nThere can be no matches for "
             "this search definition."},
        {71, "Multiple Word Searches must contain an entry in the FROM field."},
        {75, "Your FIND pattern exceeds the maximum number of 15 words supported by "
             "Kestrum\n\nPlease Amend Your Entry."},
        {76, "You have not supplied a FIND pattern.\n\nPlease Amend Your Entry."},
    };
    return strings;
}

class ValidationTest : public ::testing::Test {
protected:
    static constexpr HWND kOwner = 0;

    // A failed platform start returns from here at once, so no resources are loaded and the test
    // body is skipped, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(PlatformInit(Backend::Headless));
        LoadProgramResources(appInstance);
        headless::Clear();
    }
    void TearDown() override {
        headless::Clear();
        PlatformShutdown();
    }

    // Fills the form as the main window would (multiWord follows FIND) and forgets the boxes
    // shown so far.
    void Fill(const char* find, const char* from, const char* include, const char* exclude) {
        headless::Clear();
        // Zeroing the whole request does two jobs: nothing carries over from an earlier Fill, and
        // the last byte of each field stays zero. The copies below stop one short of the field
        // size, and strncpy adds no terminator when it cuts a longer text.
        std::memset(&searchRequest, 0, sizeof searchRequest);
        std::strncpy(searchRequest.findText, find, FindTextSize - 1);
        std::strncpy(searchRequest.fromLetters, from, FromLettersSize - 1);
        std::strncpy(searchRequest.includeLetters, include, IncludeLettersSize - 1);
        std::strncpy(searchRequest.excludeLetters, exclude, ExcludeLettersSize - 1);
        // Called for its effect on the request, not its result, so it has to come after findText
        // is filled.
        IsMultiWordFind(searchRequest.findText);
        // Taken last as the baseline for beeps(): with 4 beeps counted here and 5 later, beeps()
        // gives 1.
        beepsBefore = headless::BeepCount();
    }
    void AnswerNextBox(int button) { headless::Answer(button); }

    int beeps() const { return headless::BeepCount() - beepsBefore; }

    void ExpectBoxes(size_t n) { EXPECT_EQ(n, headless::Boxes().size()); }
    // Checks only the newest box, and the flags must match exactly. With no box shown, the
    // assertion leaves this helper before back() is reached, but the calling test carries on. An
    // id absent from ValidationStrings makes at() throw.
    void ExpectLastBox(UINT textId, UINT captionId, UINT flags) {
        ASSERT_FALSE(headless::Boxes().empty());
        const headless::BoxRecord& box = headless::Boxes().back();
        EXPECT_EQ(ValidationStrings().at(textId), box.text);
        EXPECT_EQ(ValidationStrings().at(captionId), box.caption);
        EXPECT_EQ(flags, box.flags);
        EXPECT_EQ(kOwner, box.owner);
    }

private:
    int beepsBefore = 0;
};
