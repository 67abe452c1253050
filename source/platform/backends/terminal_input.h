// Decoding of what the terminal sends into the layer's input events: key codes of the terminal
// library (characters, KEY_* codes and the names of extended keys such as "kDN5"), and mouse
// reports (button presses, releases and motion) with the double click found by time and place.
// Kept apart from the terminal itself so that the rules can be tested without one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backends/backend.h"

// Turns one key the terminal library read into a key event. `code` is a character (0-255) or a
// KEY_* code; `name` is the library's name for codes it knows only by name (ctrl and alt forms of
// the arrows and of Home, End, Page Up, Page Down, Insert, Delete), else empty. `alt` is set when
// the key came after a lone Escape (the terminal's way of sending Alt). A code from 128 to 255 is
// a character beyond ASCII (TerminalCharacterCode) and types itself. Answers false for a code
// that stands for no key of ours (the event is then left alone).
bool DecodeTerminalKey(int code, const std::string& name, bool alt, InputEvent& event);

// Characters beyond ASCII. The terminal sends them in the user's character set: one byte in an
// 8-bit set, a sequence of two to four bytes in UTF-8. The number of bytes that follow a UTF-8
// lead byte (0 for a byte that leads no sequence).
int Utf8Continuations(int lead);
// The code the layer types for the bytes of one such character: the byte itself in an 8-bit set;
// in UTF-8 the character's Latin-1 code when it has one, and 0x80 for any other character or a
// broken sequence. Either way a code of 128 or more, which the program's filters see (and refuse
// with a beep) instead of losing the key.
int TerminalCharacterCode(const std::string& bytes, bool utf8);

// The mouse as the terminal reports it: which buttons are down, where the last press was, and
// when, so that a second press soon after at the same place is a double click.
class TerminalMouse {
public:
    static constexpr uint32_t DoubleClickMs = 500;

    // A press of `button` (0 left, 1 right) at (x, y) at time `now`: fills a MouseDown, or a
    // MouseDouble when it completes a double click.
    void press(uint8_t button, int x, int y, uint32_t now, InputEvent& event);
    // A release; answers false when that button was not down (a stray report).
    bool release(uint8_t button, int x, int y, InputEvent& event);
    void move(int x, int y, InputEvent& event);
    bool anyDown() const { return down_[0] || down_[1]; }

private:
    bool down_[2] = {false, false};
    bool havePress_ = false;
    bool lastWasDouble_ = false;
    uint8_t lastButton_ = 0;
    int lastX_ = -1, lastY_ = -1;
    uint32_t lastTime_ = 0;
};
