// Decoding of terminal keys and mouse reports into the layer's input events.
#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/constants.h"
#include "platform/backends/terminal_input.h"

namespace {

// One row of the key table: the first three fields are what the terminal delivers, the rest what
// the decoded event must hold.
struct KeyCase {
    int code;
    // Identifies keys above KEY_MAX, whose codes ncurses assigns at run time. The final digit less
    // one is a set of modifier bits, 1 Shift, 2 Alt and 4 Ctrl: kRIT6 gives 5, so Shift and Ctrl.
    const char* name;
    // True when an Escape came just before the key, which then counts as Alt held down.
    bool alt;
    // The key of a US keyboard that types the character, so '?' and '/' share VK_OEM_2 and '!' is
    // the '1' key with Shift.
    WPARAM vk;
    // Zero for keys that type nothing. Ctrl with a letter keeps its control code: 'V' is 0x56,
    // less 0x40 is 22.
    char ch;
    bool shift, ctrl, altOut;
};

// Function keys come in banks of twelve, one bank for each set of modifiers: KEY_F(28) is 2 * 12 +
// 4, so F4 in the Ctrl bank, and KEY_F(61) is 5 * 12 + 1, so F1 with Shift and Alt. Codes 9, 13
// and 27 could also be Ctrl with I, M or [, but they decode as Tab, Return and Escape without
// Ctrl.
TEST(TerminalInput, KeysBecomeVirtualKeysWithTheirModifiers) {
    const KeyCase cases[] = {
        {'a', "", false, 'A', 'a', false, false, false},
        {'Q', "", false, 'Q', 'Q', true, false, false},
        {'7', "", false, '7', '7', false, false, false},
        {'?', "", false, VK_OEM_2, '?', true, false, false},
        {'/', "", false, VK_OEM_2, '/', false, false, false},
        {'!', "", false, '1', '!', true, false, false},
        {'*', "", false, '8', '*', true, false, false},
        {' ', "", false, VK_SPACE, ' ', false, false, false},
        {'\r', "", false, VK_RETURN, '\r', false, false, false},
        {'\t', "", false, VK_TAB, '\t', false, false, false},
        {KEY_BTAB, "", false, VK_TAB, 0, true, false, false},
        {127, "", false, VK_BACK, '\b', false, false, false},
        {KEY_BACKSPACE, "", false, VK_BACK, '\b', false, false, false},
        {27, "", false, VK_ESCAPE, 27, false, false, false},
        {3, "", false, 'C', 3, false, true, false},     // Ctrl+C
        {22, "", false, 'V', 22, false, true, false},   // Ctrl+V
        {KEY_F(1), "", false, VK_F1, 0, false, false, false},
        {KEY_F(13), "", false, VK_F1, 0, true, false, false},
        {KEY_F(28), "", false, VK_F4, 0, false, true, false},
        {KEY_F(48), "", false, VK_F12, 0, true, true, false},
        {KEY_F(52), "", false, VK_F4, 0, false, false, true},  // Alt+F4 closes the window
        {KEY_F(61), "", false, VK_F1, 0, true, false, true},
        {KEY_F(4), "", true, VK_F4, 0, false, false, true},    // Escape, then F4
        {KEY_DC, "", false, VK_DELETE, 0, false, false, false},
        {KEY_HOME, "", false, VK_HOME, 0, false, false, false},
        {KEY_FIND, "", false, VK_HOME, 0, false, false, false},
        {KEY_SELECT, "", false, VK_END, 0, false, false, false},
        {KEY_PPAGE, "", false, VK_PRIOR, 0, false, false, false},
        {KEY_NPAGE, "", false, VK_NEXT, 0, false, false, false},
        {KEY_UP, "", false, VK_UP, 0, false, false, false},
        {KEY_SLEFT, "", false, VK_LEFT, 0, true, false, false},
        {KEY_MAX + 1, "kDN5", false, VK_DOWN, 0, false, true, false},
        {KEY_MAX + 2, "kRIT6", false, VK_RIGHT, 0, true, true, false},
        {KEY_MAX + 3, "kUP3", false, VK_UP, 0, false, false, true},
        {'f', "", true, 'F', 'f', false, false, true},       // Alt+F: a mnemonic
        {' ', "", true, VK_SPACE, ' ', false, false, true},  // Alt+Space: the system menu
        {KEY_DOWN, "", true, VK_DOWN, 0, false, false, true},
        {0xE9, "", false, VK_OEM_8, '\xE9', false, false, false},  // beyond ASCII: the filters judge it
        {0x80, "", false, VK_OEM_8, '\x80', false, false, false},
    };
    for (const KeyCase& c : cases) {
        // A new event for each row, so no field carries over from the row before.
        InputEvent e;
        ASSERT_TRUE(DecodeTerminalKey(c.code, c.name, c.alt, e)) << c.code << " " << c.name;
        EXPECT_EQ(InputKind::Key, e.kind);
        EXPECT_EQ(c.vk, e.vk) << c.code << " " << c.name;
        EXPECT_EQ(c.ch, e.ch) << c.code << " " << c.name;
        EXPECT_EQ(c.shift, e.shift) << c.code << " " << c.name;
        EXPECT_EQ(c.ctrl, e.ctrl) << c.code << " " << c.name;
        EXPECT_EQ(c.altOut, e.alt) << c.code << " " << c.name;
    }
    InputEvent e;
    // A name that matches no known key is refused even though it ends in a modifier digit.
    EXPECT_FALSE(DecodeTerminalKey(KEY_MAX + 4, "kFOO5", false, e));
    EXPECT_EQ(InputKind::None, e.kind);
}

TEST(TerminalInput, ASecondPressSoonAtTheSamePlaceIsADoubleClick) {
    TerminalMouse mouse;
    InputEvent e;
    mouse.press(0, 5, 6, 1000, e);
    EXPECT_EQ(InputKind::MouseDown, e.kind);
    EXPECT_EQ(5, e.x);
    EXPECT_EQ(6, e.y);
    ASSERT_TRUE(mouse.release(0, 5, 6, e));
    EXPECT_EQ(InputKind::MouseUp, e.kind);
    // 200 ms after the first press with the same button in the same cell, so the two make a pair.
    mouse.press(0, 5, 6, 1200, e);
    EXPECT_EQ(InputKind::MouseDouble, e.kind);
    ASSERT_TRUE(mouse.release(0, 5, 6, e));
    mouse.press(0, 5, 6, 1300, e);  // a third press begins a new pair
    EXPECT_EQ(InputKind::MouseDown, e.kind);
    mouse.release(0, 5, 6, e);

    // Each row breaks just one condition of a double click against a first press of button 0 at
    // (5, 6) at time 1300. The last two come only 100 ms later, so time cannot be what rules them
    // out.
    struct Case {
        const char* what;
        uint8_t button;
        int x;
        uint32_t at;
    } notDouble[] = {
        {"too late", 0, 5, 1300 + TerminalMouse::DoubleClickMs + 1},
        {"elsewhere", 0, 6, 1400},
        {"other button", 1, 5, 1400},
    };
    for (const Case& c : notDouble) {
        // A new mouse for each row, so the only earlier press is the one made here.
        TerminalMouse m;
        m.press(0, 5, 6, 1300, e);
        m.release(0, 5, 6, e);
        m.press(c.button, c.x, 6, c.at, e);
        EXPECT_EQ(InputKind::MouseDown, e.kind) << c.what;
        EXPECT_EQ(c.button, e.button) << c.what;
    }
    EXPECT_FALSE(mouse.release(1, 0, 0, e));  // a release of a button that is not down
}

TEST(TerminalInput, DraggingReportsMovesWithTheButton) {
    TerminalMouse mouse;
    InputEvent e;
    mouse.press(0, 10, 1, 0, e);
    EXPECT_TRUE(mouse.anyDown());
    // The move is given no button; the event must name the one held since the press.
    mouse.move(14, 3, e);
    EXPECT_EQ(InputKind::MouseMove, e.kind);
    EXPECT_EQ(14, e.x);
    EXPECT_EQ(3, e.y);
    EXPECT_EQ(0, e.button);
    // The release is accepted away from where the press was made, as a drag ends elsewhere.
    ASSERT_TRUE(mouse.release(0, 14, 3, e));
    EXPECT_FALSE(mouse.anyDown());
}

// Every character beyond ASCII reaches the program as a code of 128 or more, one key for the
// whole sequence, whatever the terminal's character set.
TEST(TerminalInput, CharactersBeyondAsciiBecomeOneCodeOf128OrMore) {
    struct Case {
        const char* bytes;
        bool utf8;
        // The Latin-1 code where there is a printable one, else 0x80 for everything. C3 A9 gives 3
        // * 64 + 0x29 = 0xE9; C2 85 gives 0x85, a control code, and so becomes 0x80.
        int code;
    };
    const Case cases[] = {
        {"\xC3\xA9", true, 0xE9},          // é
        {"\xC3\xBC", true, 0xFC},          // ü
        {"\xC2\xA0", true, 0xA0},          // no-break space
        {"\xE2\x82\xAC", true, 0x80},      // € has no Latin-1 code
        {"\xF0\x9F\x98\x80", true, 0x80},  // nor has an emoji
        {"\xC2\x85", true, 0x80},          // a C1 control
        {"\xC3", true, 0x80},              // cut short
        {"\xC3\x41", true, 0x80},          // broken
        {"\xA9", true, 0x80},              // a stray continuation byte
        {"\xE9", false, 0xE9},             // an 8-bit character set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(TerminalCharacterCode(c.bytes, c.utf8), c.code);
    }
    // How many bytes must still be read after a lead byte to complete its character; 0 for a byte
    // that cannot lead one.
    EXPECT_EQ(Utf8Continuations(0xC3), 1);
    EXPECT_EQ(Utf8Continuations(0xE2), 2);
    EXPECT_EQ(Utf8Continuations(0xF0), 3);
    EXPECT_EQ(Utf8Continuations(0xC0), 0);  // never leads a valid sequence
    EXPECT_EQ(Utf8Continuations(0xA9), 0);
}

}  // namespace
