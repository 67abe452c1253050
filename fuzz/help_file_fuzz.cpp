// Fuzz target: the help file reader and the layout of its topics. Byte 0 is the window width
// (1 to 128); the rest is the text of a help file (a damaged "kestrum.hlp").
//
// A refused file names a line of the text; an accepted one has only links to topics it holds,
// and every laid-out line fits the width with its links inside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/user/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCutter in(data, size);
    const int width = in.byte() % 128 + 1;
    const std::string text(reinterpret_cast<const char*>(in.body()), in.bodySize());
    int lines = 1;
    for (char c : text) lines += (c == '\n') ? 1 : 0;

    HelpFile help;
    const int code = help.Parse(text);
    if (code != HelpOk) {
        fuzz::Check(code == HelpNotHelpFile || code == HelpBadLine, "unexpected outcome", std::to_string(code));
        fuzz::Check(help.ErrorLine() >= 1 && help.ErrorLine() <= lines, "fault line outside the text",
                    std::to_string(help.ErrorLine()));
        fuzz::Check(!help.ErrorText().empty(), "fault without a message");
        fuzz::Check(help.Topics().empty(), "a refused file kept topics");
        return 0;
    }
    if (!help.Topics().empty()) fuzz::Check(help.Contents() != nullptr, "no contents topic");
    for (const HelpTopic& topic : help.Topics()) {
        fuzz::Check(help.Find(topic.context) == &topic, "topic not found by its context");
        for (const HelpParagraph& paragraph : topic.paragraphs)
            for (const HelpRun& run : paragraph.runs)
                if (run.isLink) fuzz::Check(help.Find(run.target) != nullptr, "link to a topic that does not exist");
        for (const HelpDisplayLine& line : LayoutHelpTopic(topic, width)) {
            // A list item's continuation is indented by two, and keeps one character of text
            // even in a window narrower than that.
            const size_t widest = static_cast<size_t>(width < 3 ? 3 : width);
            fuzz::Check(line.text.size() <= widest, "laid-out line wider than the window",
                        std::to_string(line.text.size()) + " > " + std::to_string(width));
            for (const HelpLinkSpan& span : line.links) {
                fuzz::Check(span.column >= 0 && span.length >= 0 &&
                                static_cast<size_t>(span.column + span.length) <= line.text.size(),
                            "link span outside its line");
                fuzz::Check(help.Find(span.target) != nullptr, "laid-out link to a missing topic");
            }
        }
    }
    return 0;
}
