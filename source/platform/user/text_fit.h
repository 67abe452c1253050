// Lines of text fitted to a width as a screen measures text, in the units of the measure: 1/
// TextUnitsPerCell of a cell as the backend measures, or the screen's own units (a desktop
// window's pixels), so that a screen of character cells (one cell a character) breaks and hits
// lines exactly as counting characters does, and a screen with a proportional font by the
// widths it draws.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The width of a text, in the measure's units.
using TextMeasure = std::function<int(const std::string&)>;
// One cell a character, in 1/TextUnitsPerCell of a cell.
int CharacterCells(const std::string& text);

// How many characters from `pos` make the next line of at most `room` units: all that are left
// when they fit; else up to the last blank with what comes before it fitting (the blank not
// taken); else, for a word wider than the room, as many characters as fit, at least one.
size_t FitLine(const std::string& text, size_t pos, int room, const TextMeasure& measure);

// The character of `text` that the point `at` units from its start lies on: -1 before the text,
// text.size() past its end.
int CharacterAt(const std::string& text, int at, const TextMeasure& measure);
