// The help file format: reading, its errors, the layout of topics, and the program's own help.
#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <string>

#include "platform/user/help_file.h"

namespace {

// Feeds help texts to HelpFile and checks the topics, the errors and the wrapped lines that come
// out. Parse or Load must succeed before the topics are used; LayoutHelpTopic then breaks one
// topic into display lines of a given width, with links carried along as column spans. Small texts
// written here pin down single rules, while the last tests load the program's own help from the
// source tree and check it as a whole. This sample mixes both kinds of line end and names topic 5
// before defining it, and both must be accepted.
const char* Sample =
    "#kestrum-help 1\r\n"
    "#; a comment\r\n"
    "#contents 5\r\n"
    "#topic 2 Second\n"
    "Back to the {contents|5}.\n"
    "#topic 5 Contents\n"
    "\n"
    "Read about {the second|2} topic\n"
    "and more.\n"
    "\n"
    "- an item\n"
    "  kept as written {{x}}\n"
    "## not a directive\n";

TEST(HelpFile, ReadsTopicsParagraphsAndLinks) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Parse(Sample)) << help.ErrorLine() << ": " << help.ErrorText();
    ASSERT_EQ(2u, help.Topics().size());
    const HelpTopic* contents = help.Contents();
    ASSERT_NE(nullptr, contents);
    EXPECT_EQ(5u, contents->context);
    EXPECT_EQ("Contents", contents->title);
    // Find gives a pointer into the list of topics, which keeps the order of the file.
    EXPECT_EQ(help.Find(2), &help.Topics()[0]);
    EXPECT_EQ(nullptr, help.Find(3));

    const auto& p = contents->paragraphs;
    // The five are the joined text, the blank, the item, the preformatted line and the "##" line.
    // The text splits into three runs, because a link always forms a run of its own.
    ASSERT_EQ(5u, p.size());  // the leading empty line is dropped
    EXPECT_EQ(HelpParagraph::Text, p[0].kind);
    ASSERT_EQ(3u, p[0].runs.size());
    EXPECT_EQ("Read about ", p[0].runs[0].text);
    EXPECT_TRUE(p[0].runs[1].isLink);
    EXPECT_EQ("the second", p[0].runs[1].text);
    EXPECT_EQ(2u, p[0].runs[1].target);
    EXPECT_EQ(" topic and more.", p[0].runs[2].text);  // lines of a paragraph are joined
    EXPECT_EQ(HelpParagraph::Blank, p[1].kind);
    EXPECT_EQ(HelpParagraph::Item, p[2].kind);
    EXPECT_EQ(HelpParagraph::Preformatted, p[3].kind);
    // Doubled braces stand for one literal brace, and the leading spaces that make a line
    // preformatted stay in its text.
    EXPECT_EQ("  kept as written {x}", p[3].runs[0].text);
    // A line that should begin with '#' is written with two, and the first is dropped.
    EXPECT_EQ("# not a directive", p[4].runs[0].text);
}

TEST(HelpFile, ContentsDefaultsToTheFirstTopic) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Parse("#kestrum-help 1\n#topic 9 Only\ntext\n#topic 3 Other\n"));
    // First means first in the file: 9 is chosen although 3 is the lower number.
    EXPECT_EQ(9u, help.Contents()->context);
}

TEST(HelpFile, ErrorsGiveTheirLine) {
    // A link or #contents that names a topic not in the file is reported at the line that names
    // it, not at the end of the file where its absence becomes certain. Context 0 is refused, and
    // so is 99999999999, which does not fit in 32 bits.
    struct Case {
        const char* text;
        int code;
        int line;
    } cases[] = {
        {"", HelpNotHelpFile, 1},
        {"[help]\n#topic 1 A\n", HelpNotHelpFile, 1},
        {"#kestrum-help 1\ntext first\n#topic 1 A\n", HelpBadLine, 2},
        {"#kestrum-help 1\n#topic 1 A\n#topic 1 B\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topic 0 Zero\n", HelpBadLine, 2},
        {"#kestrum-help 1\n#topic 12\n", HelpBadLine, 2},
        {"#kestrum-help 1\n#topic 99999999999 Big\n", HelpBadLine, 2},
        {"#kestrum-help 1\n#topic 1 A\nsee {there|2}\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topic 1 A\nsee {there}\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topic 1 A\nsee {there|x1}\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topic 1 A\nopen { brace\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topic 1 A\nclose } brace\n", HelpBadLine, 3},
        {"#kestrum-help 1\n#topics 1 A\n", HelpBadLine, 2},
        {"#kestrum-help 1\n#contents 4\n#topic 1 A\n", HelpBadLine, 2},
    };
    for (const Case& c : cases) {
        HelpFile help;
        EXPECT_EQ(c.code, help.Parse(c.text)) << c.text;
        EXPECT_EQ(c.line, help.ErrorLine()) << c.text;
        EXPECT_FALSE(help.ErrorText().empty());
        // Holds even when a good topic came before the bad line: a failed parse leaves no partial
        // result.
        EXPECT_TRUE(help.Topics().empty());
    }
    HelpFile help;
    EXPECT_EQ(HelpCannotOpen, help.Load("/nonexistent/kestrum.hlp"));
}

TEST(HelpFile, LaysTopicsOutInTheWindowWidth) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Parse("#kestrum-help 1\n#topic 1 T\n"
                                 "one two {three four|2} five\n"
                                 "- item text that wraps\n"
                                 " pre formatted line that is long\n"
                                 "abcdefghijklmnop\n"
                                 "#topic 2 U\n"));
    // At width 12, "one two three" needs 13 columns and breaks before "three". The item goes on
    // two columns in, under its text. The preformatted line starts at column 1, so its rest starts
    // at column 3, where "formatted" just fits. The 16 letters have no space to break at and are
    // cut after 12. Topic 2 is there to give the link a target.
    auto lines = LayoutHelpTopic(*help.Find(1), 12);
    std::vector<std::string> texts;
    for (auto& l : lines) texts.push_back(l.text);
    // A preformatted line wider than the window goes on below, two columns past its start.
    EXPECT_EQ((std::vector<std::string>{"one two", "three four", "five", "- item text", "  that wraps", " pre",
                                        "   formatted", "   line that", "   is long", "abcdefghijkl", "mnop"}),
              texts);
    ASSERT_EQ(1u, lines[1].links.size());
    EXPECT_EQ(0, lines[1].links[0].column);
    EXPECT_EQ(10, lines[1].links[0].length);
    EXPECT_EQ(2u, lines[1].links[0].target);
    EXPECT_TRUE(lines[0].links.empty());

    // Narrower: the link is split over two lines, a span on each.
    lines = LayoutHelpTopic(*help.Find(1), 9);
    ASSERT_EQ("one two", lines[0].text);
    ASSERT_EQ("three", lines[1].text);
    // "three four" is 10 wide and no longer fits in 9, while "four five" fits exactly; the span
    // here covers just the 4 letters of "four", not the plain text after it.
    ASSERT_EQ("four five", lines[2].text);
    ASSERT_EQ(1u, lines[1].links.size());
    ASSERT_EQ(1u, lines[2].links.size());
    EXPECT_EQ(0, lines[2].links[0].column);
    EXPECT_EQ(4, lines[2].links[0].length);
}

// resources/kestrum.hlp of the source tree this test was built from.
std::string HelpSourcePath() {
    std::string here = __FILE__;
    // Strips the file name and then two directories, so /src/tests/platform/x.cpp becomes /src.
    // This needs __FILE__ to have a directory in front of tests.
    for (int up = 0; up < 3; ++up) here = here.substr(0, here.find_last_of('/'));
    return here + "/resources/kestrum.hlp";
}

TEST(HelpFile, TheProgramsHelpHasEveryTopicItIsAskedFor) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Load(HelpSourcePath().c_str()))
        << "line " << help.ErrorLine() << ": " << help.ErrorText();
    for (DWORD context : {1038u, 1032u, 1026u}) EXPECT_NE(nullptr, help.Find(context)) << context;
    // Every topic can be reached from the contents by following links.
    std::vector<DWORD> reached{help.Contents()->context};
    // The list grows while it is walked, so it is read by index and its size is checked again each
    // round. A target already listed is not added, which ends the walk when topics link in
    // circles. Find cannot return null here, since a file with a link to an absent topic does not
    // load.
    for (size_t i = 0; i < reached.size(); ++i)
        for (const auto& p : help.Find(reached[i])->paragraphs)
            for (const auto& r : p.runs)
                if (r.isLink && std::find(reached.begin(), reached.end(), r.target) == reached.end())
                    reached.push_back(r.target);
    // With no topic listed twice, equal counts mean that none was missed.
    EXPECT_EQ(help.Topics().size(), reached.size());
}

// The words of a topic's paragraphs, in order, and those of its laid-out lines.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    // Extraction skips any run of white space, so line breaks and indents added by the layout make
    // no difference to the comparison.
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// At the help window's width on an 80-column screen, and narrower, every line of the program's
// help fits and no word is cut: the laid-out lines hold the same words as the paragraphs.
TEST(HelpFile, TheProgramsHelpIsWrappedWhole) {
    HelpFile help;
    ASSERT_EQ(HelpOk, help.Load(HelpSourcePath().c_str()));
    for (int width : {73, 40}) {
        for (const HelpTopic& t : help.Topics()) {
            SCOPED_TRACE(t.title + " at " + std::to_string(width));
            std::string source, shown;
            for (const HelpParagraph& p : t.paragraphs) {
                // Runs are joined without a space, because a link may touch the punctuation after
                // it; the space after each paragraph keeps its last word apart from the next one.
                for (const HelpRun& r : p.runs) source += r.text;
                source += ' ';
            }
            for (const HelpDisplayLine& l : LayoutHelpTopic(t, width)) {
                EXPECT_LE(static_cast<int>(l.text.size()), width) << l.text;
                shown += l.text + ' ';
            }
            // A word cut by the layout would show up as two words here, and a lost or repeated one
            // would shift the rest.
            EXPECT_EQ(Words(shown), Words(source));
        }
    }
}

}  // namespace
