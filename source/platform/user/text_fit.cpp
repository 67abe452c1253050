#include "platform/user/text_fit.h"

#include "platform/user/screen.h"

int CharacterCells(const std::string& text) { return static_cast<int>(text.size()) * TextUnitsPerCell; }

size_t FitLine(const std::string& text, size_t pos, int room, const TextMeasure& measure) {
    if (pos >= text.size()) return 0;
    const size_t left = text.size() - pos;
    if (measure(text.substr(pos)) <= room) return left;
    // The widths of the prefixes grow with their length: the blanks are tried from the first,
    // until one has more before it than the room holds.
    size_t take = 0;
    for (size_t blank = text.find(' ', pos + 1); blank != std::string::npos; blank = text.find(' ', blank + 1)) {
        if (measure(text.substr(pos, blank - pos)) > room) break;
        take = blank - pos;
    }
    if (take > 0) return take;
    size_t fits = 1;
    while (fits < left && measure(text.substr(pos, fits + 1)) <= room) ++fits;
    return fits;
}

int CharacterAt(const std::string& text, int at, const TextMeasure& measure) {
    if (at < 0) return -1;
    for (size_t i = 0; i < text.size(); ++i)
        if (at < measure(text.substr(0, i + 1))) return static_cast<int>(i);
    return static_cast<int>(text.size());
}
