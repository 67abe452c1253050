// The help file reader and the layout of topics (see help_file.h).
#include "platform/user/help_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/kernel/files.h"
#include "platform/user/screen.h"

namespace {

// Reads a help file's text into topics of paragraphs and runs, and lays one topic out as display
// lines with the link spans on them. Load gathers the bytes and hands them to Parse, which works
// line by line and notes the links it meets until all topics are known. Any failure goes through
// Fail, which empties the topics, so the object holds either a fully checked file or none. Layout
// is separate from parsing: it flattens a paragraph's runs into text with a link target per
// character, and Flow breaks that into lines. The measure passed in decides how much text fits on
// a line.
constexpr const char* Mark = "#kestrum-help 1";

// A link whose target is checked once every topic is known.
struct PendingLink {
    DWORD target;
    // Kept so that a link without a topic is reported at the line it was written on, long after
    // that line was read.
    int line;
};

// Reads digits from `pos` and leaves `pos` on the first character after them; callers check what
// stands there. Zero is refused, which leaves 0 free to mean "no contents topic" and "no link".
// `pos` may have moved even when the answer is false.
bool ParseContext(const std::string& s, size_t& pos, DWORD& value) {
    size_t start = pos;
    uint64_t n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        n = n * 10 + static_cast<uint64_t>(s[pos] - '0');
        // Checked after every digit, so the 64-bit sum stays far from overflowing however long the
        // number is.
        if (n > 0xFFFFFFFFu) return false;
        ++pos;
    }
    if (pos == start || n == 0) return false;
    value = static_cast<DWORD>(n);
    return true;
}

// Plain text is joined to a plain run before it, so two plain runs never stand side by side. Links
// are always added as runs of their own, even next to another link.
void AddText(std::vector<HelpRun>& runs, const std::string& text, bool isLink, DWORD target) {
    if (text.empty()) return;
    if (!isLink && !runs.empty() && !runs.back().isLink) {
        runs.back().text += text;
        return;
    }
    runs.push_back(HelpRun{text, isLink, target});
}

// Splits one line of text into runs. Answers false with `why` set when the line is malformed.
bool ParseRuns(const std::string& line, std::vector<HelpRun>& runs, std::vector<DWORD>& targets,
               std::string& why) {
    // Collects plain text until a link or the end of the line. "See {Open|12}." gives the runs
    // "See ", the link "Open" with target 12, and ".".
    std::string plain;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '}' ) {
            if (i + 1 < line.size() && line[i + 1] == '}') {
                plain += '}';
                ++i;
                continue;
            }
            why = "a '}' without its '{' (write \"}}\" for a brace)";
            return false;
        }
        if (c != '{') {
            plain += c;
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '{') {
            plain += '{';
            ++i;
            continue;
        }
        size_t bar = line.find('|', i + 1);
        size_t close = line.find('}', i + 1);
        // Both searches run to the end of the line, so a bar beyond the closing brace belongs to
        // something later: "{a} b|c" is refused here.
        if (bar == std::string::npos || close == std::string::npos || bar > close) {
            why = "a link must read {text|context}";
            return false;
        }
        std::string shown = line.substr(i + 1, bar - i - 1);
        if (shown.empty() || shown.find('{') != std::string::npos) {
            why = "a link needs a text without braces";
            return false;
        }
        size_t pos = bar + 1;
        DWORD target = 0;
        // The number must end exactly at the closing brace, so "{Open|12 }" is refused.
        if (!ParseContext(line, pos, target) || pos != close) {
            why = "a link's context must be a number from 1 to 4294967295";
            return false;
        }
        // The plain text before the link has to go in first to keep the runs in reading order.
        AddText(runs, plain, false, 0);
        plain.clear();
        AddText(runs, shown, true, target);
        targets.push_back(target);
        // The loop's own step then moves past the closing brace.
        i = close;
    }
    AddText(runs, plain, false, 0);
    return true;
}

}  // namespace

// Answers the code it was given, so that callers can clean up and return in one statement.
// Pointers got earlier from Find or Contents are invalid afterwards.
int HelpFile::Fail(int code, int line, const std::string& text) {
    topics_.clear();
    contents_ = 0;
    errorLine_ = line;
    errorText_ = text;
    return code;
}

int HelpFile::Load(const char* path) {
    DosFile* f = path ? DosOpen(path, "rb") : nullptr;
    if (!f) return Fail(HelpCannotOpen, 0, "the help file could not be opened");
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = DosRead(f, chunk, sizeof chunk)) > 0) text.append(chunk, got);
    // The read loop ends on 0 for whatever reason, so the error state tells a finished file from a
    // broken one. It must be asked before the file is closed.
    bool failed = DosError(f) != 0;
    DosClose(f);
    if (failed) return Fail(HelpCannotOpen, 0, "the help file could not be read");
    return Parse(text);
}

int HelpFile::Parse(const std::string& text) {
    topics_.clear();
    contents_ = 0;
    errorLine_ = 0;
    errorText_.clear();

    std::vector<PendingLink> links;
    std::set<DWORD> known;
    int contentsLine = 0;
    bool inParagraph = false;  // the last paragraph may take more lines

    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        // A final newline does not start another line: "a\n" counts as one line, and an empty text
        // as none.
        if (nl == std::string::npos && start == text.size()) break;
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        // Without a final newline this becomes one past the size, which ends the loop.
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (number == 1) {
            if (line != Mark) return Fail(HelpNotHelpFile, 1, "not a help file of this program");
            continue;
        }
        // Skipped before anything else is looked at, so such a line counts in the numbering but
        // does not break up a paragraph around it.
        if (line.rfind("#;", 0) == 0) continue;
        if (!line.empty() && line[0] == '#' && line.rfind("##", 0) != 0) {
            size_t pos;
            DWORD context = 0;
            if (line.rfind("#topic ", 0) == 0) {
                pos = 7;
                if (!ParseContext(line, pos, context) || pos >= line.size() || line[pos] != ' ')
                    return Fail(HelpBadLine, number, "#topic needs a context number and a title");
                std::string title = line.substr(pos + 1);
                while (!title.empty() && title.front() == ' ') title.erase(title.begin());
                if (title.empty()) return Fail(HelpBadLine, number, "#topic needs a title");
                // The insert both records the number for the link check at the end and detects a
                // duplicate.
                if (!known.insert(context).second)
                    return Fail(HelpBadLine, number, "this context number already has a topic");
                topics_.push_back(HelpTopic{context, title, {}});
                inParagraph = false;
                continue;
            }
            if (line.rfind("#contents ", 0) == 0) {
                pos = 10;
                if (contents_ != 0) return Fail(HelpBadLine, number, "#contents is given twice");
                if (!ParseContext(line, pos, context) || pos != line.size())
                    return Fail(HelpBadLine, number, "#contents needs a context number");
                // The topic may come later in the file, so only the number and its line are kept
                // here and checked after the loop.
                contents_ = context;
                contentsLine = number;
                continue;
            }
            return Fail(HelpBadLine, number, "unknown directive (write \"##\" for a text line starting with '#')");
        }
        // Takes away one '#' of the two, so "##1" is shown as "#1".
        if (line.rfind("##", 0) == 0) line.erase(0, 1);

        bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (topics_.empty()) {
            if (blank) continue;
            return Fail(HelpBadLine, number, "text before the first #topic");
        }
        std::vector<HelpParagraph>& paragraphs = topics_.back().paragraphs;
        if (blank) {
            // Empty lines at the start of a topic and runs of them are kept as one.
            if (!paragraphs.empty() && paragraphs.back().kind != HelpParagraph::Blank)
                paragraphs.push_back(HelpParagraph{HelpParagraph::Blank, {}});
            inParagraph = false;
            continue;
        }
        std::vector<DWORD> targets;
        std::vector<HelpRun> runs;
        std::string why;
        HelpParagraph::Kind kind = HelpParagraph::Text;
        std::string body = line;
        if (line[0] == ' ' || line[0] == '\t') {
            kind = HelpParagraph::Preformatted;
        } else if (line.rfind("- ", 0) == 0) {
            kind = HelpParagraph::Item;
        }
        if (!ParseRuns(body, runs, targets, why)) return Fail(HelpBadLine, number, why);
        for (DWORD t : targets) links.push_back(PendingLink{t, number});

        // `inParagraph` is set only after a text or item paragraph was added to the current topic,
        // and a new topic or blank line clears it, so `back()` exists here. Plain lines below a "-
        // " item therefore continue that item.
        if (kind == HelpParagraph::Text && inParagraph) {
            // Continues the paragraph above, with a blank between the lines.
            std::vector<HelpRun>& into = paragraphs.back().runs;
            AddText(into, " ", false, 0);
            for (HelpRun& r : runs) AddText(into, r.text, r.isLink, r.target);
            continue;
        }
        // The "- " of an item stays in its runs. A preformatted line is closed at once, so the
        // next line always starts a paragraph.
        paragraphs.push_back(HelpParagraph{kind, std::move(runs)});
        inParagraph = kind != HelpParagraph::Preformatted;
    }
    // An empty text never enters the loop, so the check of the first line did not happen.
    if (number == 0) return Fail(HelpNotHelpFile, 1, "not a help file of this program");
    for (HelpTopic& t : topics_)
        while (!t.paragraphs.empty() && t.paragraphs.back().kind == HelpParagraph::Blank)
            t.paragraphs.pop_back();
    // Done last so that links may point forward to topics further down. The first bad link in file
    // order is the one reported.
    for (const PendingLink& l : links)
        if (!known.count(l.target))
            return Fail(HelpBadLine, l.line, "a link leads to context " + std::to_string(l.target) +
                                                 ", which has no topic");
    if (contents_ != 0 && !known.count(contents_))
        return Fail(HelpBadLine, contentsLine, "#contents names a context that has no topic");
    return HelpOk;
}

const HelpTopic* HelpFile::Find(DWORD context) const {
    for (const HelpTopic& t : topics_)
        if (t.context == context) return &t;
    return nullptr;
}

// Falls back to the first topic when the file names no contents; null only when there are no
// topics.
const HelpTopic* HelpFile::Contents() const {
    if (topics_.empty()) return nullptr;
    const HelpTopic* t = contents_ ? Find(contents_) : nullptr;
    return t ? t : &topics_.front();
}

namespace {

// Emits `text` (with the link target of each character, 0 for none) as display lines of at most
// `width` units as `measure` finds them (`unitsPerCell` of them a cell), the first starting at
// column `firstIndent`, the others at `indent` (blanks of the line's own text).
void Flow(const std::string& text, const std::vector<DWORD>& linkOf, const std::vector<bool>& isLink,
          int width, int unitsPerCell, int firstIndent, int indent, const TextMeasure& measure, bool asWritten,
          std::vector<HelpDisplayLine>& out) {
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        int lead = first ? firstIndent : indent;
        const std::string blanks(static_cast<size_t>(lead), ' ');
        const int indented = measure(blanks);
        // When the indent uses up the whole width, one cell is still offered.
        int room = width > indented ? width - indented : unitsPerCell;
        if (!first)
            while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) break;
        // The loop moves on only by `take`, so FitLine has to answer at least 1 here.
        size_t take = FitLine(text, pos, std::max(room, 1), measure);
        HelpDisplayLine line;
        line.asWritten = asWritten;
        line.text = blanks;
        // Blanks at the break are left off the shown line, but `pos` still passes over them below.
        size_t end = pos + take;
        while (end > pos && text[end - 1] == ' ') --end;
        for (size_t i = pos; i < end; ++i) {
            if (isLink[i]) {
                int column = static_cast<int>(line.text.size());
                // Extends the span while the link goes on without a gap; neighbouring links with
                // the same target become one span. A link broken over two lines gets a span on
                // each, as every line starts with no spans. Columns count the indent.
                if (!line.links.empty() && line.links.back().target == linkOf[i] &&
                    line.links.back().column + line.links.back().length == column &&
                    i > 0 && isLink[i - 1])
                    ++line.links.back().length;
                else
                    line.links.push_back(HelpLinkSpan{column, 1, linkOf[i]});
            }
            line.text += text[i];
        }
        out.push_back(std::move(line));
        pos += take;
        first = false;
    }
}

}  // namespace

std::vector<HelpDisplayLine> LayoutHelpTopic(const HelpTopic& topic, int width) {
    return LayoutHelpTopic(topic, width, CharacterCells);
}

std::vector<HelpDisplayLine> LayoutHelpTopic(const HelpTopic& topic, int width, const TextMeasure& measure) {
    // Turns cells into the units of `measure`: at 64 units a cell, 80 cells become 5120.
    return LayoutHelpTopicIn(topic, std::max(width, 1) * TextUnitsPerCell, TextUnitsPerCell, measure);
}

std::vector<HelpDisplayLine> LayoutHelpTopicIn(const HelpTopic& topic, int room, int unitsPerCell,
                                               const TextMeasure& measure) {
    std::vector<HelpDisplayLine> out;
    // The two limits, in this order, prevent a division by zero and make `width` at least 1, which
    // the indents below rely on.
    unitsPerCell = std::max(unitsPerCell, 1);
    room = std::max(room, unitsPerCell);
    // Preformatted lines: a character a cell, as many cells as the room holds.
    const int width = room / unitsPerCell;
    const TextMeasure cells = [unitsPerCell](const std::string& text) {
        return static_cast<int>(text.size()) * unitsPerCell;
    };
    for (const HelpParagraph& p : topic.paragraphs) {
        if (p.kind == HelpParagraph::Blank) {
            out.emplace_back();
            continue;
        }
        // The three run in step, one entry per character, so Flow can look up the link of any
        // position after the runs are joined.
        std::string text;
        std::vector<DWORD> linkOf;
        std::vector<bool> isLink;
        for (const HelpRun& r : p.runs) {
            text += r.text;
            linkOf.insert(linkOf.end(), r.text.size(), r.target);
            isLink.insert(isLink.end(), r.text.size(), r.isLink);
        }
        if (p.kind == HelpParagraph::Preformatted) {
            // Shown as written where it fits; a line wider than the window goes on in the next
            // lines, under its own start and two columns further in.
            size_t lead = text.find_first_not_of(' ');
            if (lead == std::string::npos) lead = text.size();
            const int indent = static_cast<int>(lead);
            // The leading blanks are cut from all three alike and come back through the indents.
            // With 4 blanks and 20 cells, the first line starts at column 4 and the others at 6;
            // both are held to `width - 1` so that a cell is left for text.
            Flow(text.substr(lead), std::vector<DWORD>(linkOf.begin() + static_cast<long>(lead), linkOf.end()),
                 std::vector<bool>(isLink.begin() + static_cast<long>(lead), isLink.end()), width * unitsPerCell,
                 unitsPerCell, std::min(indent, width - 1), std::min(indent + 2, width - 1), cells, true, out);
            continue;
        }
        // Further lines of an item start at column 2, under the text after its "- ".
        Flow(text, linkOf, isLink, room, unitsPerCell, 0, p.kind == HelpParagraph::Item ? 2 : 0, measure, false, out);
    }
    return out;
}
