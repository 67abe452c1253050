// Help files: the plain-text format of the help viewer and its reader.
//
// A help file is text (CR LF or LF lines). Its first line is "#kestrum-help 1". Then:
//   #contents N        the topic shown for the contents (HELP_INDEX); without it, the first topic
//   #topic N Title     starts the topic of context number N (1 to 4294967295) with its title
//   #; anything        a comment
//   ## text            a text line that starts with '#'
// Every other line belongs to the current topic:
//   - lines of text next to each other form one paragraph, flowed to the width of the window;
//   - an empty line ends a paragraph (and shows as an empty line);
//   - a line that starts with "- " is a list item: a paragraph of its own, flowed with its
//     continuation lines indented under its text;
//   - a line that starts with a blank is shown as it is written (examples, tables); one wider
//     than the window goes on in the lines below, indented two columns past its start.
// In any text, {shown text|N} is a link to the topic of context N; "{{" and "}}" stand for
// literal braces. Links to topics that do not exist, topics given twice and text before the first
// topic are errors, reported with their line number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/user/text_fit.h"

// Outcomes of reading a help file.
constexpr int HelpOk = 0;
constexpr int HelpCannotOpen = 1;   // the file could not be opened or read
constexpr int HelpNotHelpFile = 2;  // the first line is not the format's mark
constexpr int HelpBadLine = 3;      // a line breaks the rules above (see errorLine)

// A piece of a paragraph: plain text, or the text of a link and the context it leads to.
struct HelpRun {
    std::string text;
    bool isLink = false;
    DWORD target = 0;
};

struct HelpParagraph {
    enum Kind { Text, Item, Preformatted, Blank };
    Kind kind = Text;
    std::vector<HelpRun> runs;
};

struct HelpTopic {
    DWORD context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

// A link's place on a laid-out line.
struct HelpLinkSpan {
    int column = 0;
    int length = 0;
    DWORD target = 0;
};

struct HelpDisplayLine {
    std::string text;
    std::vector<HelpLinkSpan> links;
    bool asWritten = false;  // a line of a preformatted paragraph: laid out in cells, not measured
};

class HelpFile {
public:
    // Reads the help file at `path` (through the file services). Answers a Help* outcome; on
    // failure the file holds no topics.
    int Load(const char* path);
    // Reads help text held in memory.
    int Parse(const std::string& text);

    // The topic of `context`, or nullptr.
    const HelpTopic* Find(DWORD context) const;
    // The contents topic (nullptr only when there are no topics).
    const HelpTopic* Contents() const;
    const std::vector<HelpTopic>& Topics() const { return topics_; }

    // After a failure: the line (1-based) and what was wrong with it.
    int ErrorLine() const { return errorLine_; }
    const std::string& ErrorText() const { return errorText_; }

private:
    int Fail(int code, int line, const std::string& text);

    std::vector<HelpTopic> topics_;
    DWORD contents_ = 0;
    int errorLine_ = 0;
    std::string errorText_;
};

// Lays a topic's paragraphs out in lines of at most `width` characters, breaking at blanks (a
// word longer than the width is broken where it must be), with the place of each link on its
// line. A link broken over two lines gives a span on each.
std::vector<HelpDisplayLine> LayoutHelpTopic(const HelpTopic& topic, int width);
// The same with the paragraphs flowed to `width` cells as `measure` finds the text (units of
// 1/TextUnitsPerCell of a cell); preformatted lines are still laid out a character a cell, so
// that their columns stay under each other.
std::vector<HelpDisplayLine> LayoutHelpTopic(const HelpTopic& topic, int width, const TextMeasure& measure);
// The same with the paragraphs flowed to `room` in the units of `measure`, of which `unitsPerCell`
// make a character cell: preformatted lines take a character a cell, room / unitsPerCell of them.
std::vector<HelpDisplayLine> LayoutHelpTopicIn(const HelpTopic& topic, int room, int unitsPerCell,
                                               const TextMeasure& measure);
