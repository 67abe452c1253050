// Key and mouse decoding of the terminal backend (see terminal_input.h).
#define NCURSES_NOMACROS
#include "platform/backends/terminal_input.h"

#include <curses.h>

#include <string>

#include "platform/constants.h"

namespace {

struct Named {
    const char* base;
    WPARAM vk;
};

// Extended keys: the library names them "k" + base + a digit for the modifiers
// (2 shift, 3 alt, 4 shift+alt, 5 ctrl, 6 shift+ctrl, 7 alt+ctrl, 8 all three).
constexpr Named NamedKeys[] = {
    {"kUP", VK_UP},     {"kDN", VK_DOWN}, {"kLFT", VK_LEFT},  {"kRIT", VK_RIGHT}, {"kHOM", VK_HOME},
    {"kEND", VK_END},   {"kPRV", VK_PRIOR}, {"kNXT", VK_NEXT}, {"kIC", VK_INSERT}, {"kDC", VK_DELETE},
};

void SetKey(InputEvent& e, WPARAM vk, char ch, bool shift = false, bool ctrl = false) {
    e.kind = InputKind::Key;
    e.vk = vk;
    e.ch = ch;
    e.shift = shift;
    e.ctrl = ctrl;
}

// The key of a US keyboard that types `c`, and whether Shift is held for it.
bool PrintableKey(int c, WPARAM& vk, bool& shift) {
    shift = false;
    if (c >= 'a' && c <= 'z') {
        vk = static_cast<WPARAM>(c - 'a' + 'A');
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        vk = static_cast<WPARAM>(c);
        shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        vk = static_cast<WPARAM>(c);
        return true;
    }
    struct Punct {
        char plain, shifted;
        WPARAM vk;
    };
    static constexpr Punct punct[] = {
        {' ', 0, VK_SPACE},      {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS}, {',', '<', VK_OEM_COMMA},
        {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},   {'`', '~', VK_OEM_3},
        {'[', '{', VK_OEM_4},    {'\\', '|', VK_OEM_5},    {']', '}', VK_OEM_6},    {'\'', '"', VK_OEM_7},
        {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'}, {'5', '%', '5'},
        {'6', '^', '6'}, {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'}, {'0', ')', '0'},
    };
    for (const Punct& p : punct) {
        if (c == p.plain) {
            vk = p.vk;
            return true;
        }
        if (p.shifted && c == p.shifted) {
            vk = p.vk;
            shift = true;
            return true;
        }
    }
    return false;
}

}  // namespace

int Utf8Continuations(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

int TerminalCharacterCode(const std::string& bytes, bool utf8) {
    constexpr int Other = 0x80;
    if (bytes.empty()) return Other;
    const int lead = static_cast<unsigned char>(bytes[0]);
    if (!utf8) return lead >= 128 ? lead : Other;
    const int more = Utf8Continuations(lead);
    if (more == 0 || static_cast<int>(bytes.size()) != more + 1) return Other;
    long code = lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        const int b = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) return Other;
        code = (code << 6) | (b & 0x3F);
    }
    return code >= 0xA0 && code <= 0xFF ? static_cast<int>(code) : Other;
}

bool DecodeTerminalKey(int code, const std::string& name, bool alt, InputEvent& event) {
    InputEvent e;
    e.alt = alt;
    if (code >= 0 && code < 256) {
        WPARAM vk;
        bool shift;
        switch (code) {
        case '\r':
        case '\n': SetKey(e, VK_RETURN, '\r'); break;
        case '\t': SetKey(e, VK_TAB, '\t'); break;
        case 8:
        case 127: SetKey(e, VK_BACK, '\b'); break;
        case 27: SetKey(e, VK_ESCAPE, 27); break;
        case 0: SetKey(e, VK_SPACE, 0, false, true); break;  // Ctrl+Space
        case 28: SetKey(e, VK_OEM_5, 28, false, true); break;
        case 29: SetKey(e, VK_OEM_6, 29, false, true); break;
        case 30: SetKey(e, '6', 30, true, true); break;
        case 31: SetKey(e, VK_OEM_MINUS, 31, true, true); break;
        default:
            if (code >= 1 && code <= 26) {
                // Ctrl with a letter: the control character, as the classic keyboard makes it.
                SetKey(e, static_cast<WPARAM>('A' + code - 1), static_cast<char>(code), false, true);
            } else if (code < 128 && PrintableKey(code, vk, shift)) {
                SetKey(e, vk, static_cast<char>(code), shift);
            } else if (code >= 128) {
                // No key of the US keyboard: it types its character, for the fields to judge.
                SetKey(e, VK_OEM_8, static_cast<char>(code));
            } else {
                return false;
            }
        }
        // With Alt held a control character types nothing; a printable key keeps its character,
        // which the layer turns into a system character (mnemonics).
        if (alt && e.vk != VK_ESCAPE) e.ch = e.ch >= 32 ? e.ch : 0;
        event = e;
        return true;
    }
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        // Twelve keys for each set of modifiers: plain, shift, ctrl, ctrl+shift, alt, and
        // alt+shift (of which terminals name only the first three).
        int n = code - KEY_F(1), set = n / 12;
        SetKey(e, static_cast<WPARAM>(VK_F1 + n % 12), 0, set % 2 == 1, set == 2 || set == 3);
        e.alt = alt || set >= 4;
        event = e;
        return true;
    }
    switch (code) {
    case KEY_UP: SetKey(e, VK_UP, 0); break;
    case KEY_DOWN: SetKey(e, VK_DOWN, 0); break;
    case KEY_LEFT: SetKey(e, VK_LEFT, 0); break;
    case KEY_RIGHT: SetKey(e, VK_RIGHT, 0); break;
    case KEY_SR: SetKey(e, VK_UP, 0, true); break;
    case KEY_SF: SetKey(e, VK_DOWN, 0, true); break;
    case KEY_SLEFT: SetKey(e, VK_LEFT, 0, true); break;
    case KEY_SRIGHT: SetKey(e, VK_RIGHT, 0, true); break;
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1: SetKey(e, VK_HOME, 0); break;
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1: SetKey(e, VK_END, 0); break;
    case KEY_SHOME: SetKey(e, VK_HOME, 0, true); break;
    case KEY_SEND: SetKey(e, VK_END, 0, true); break;
    case KEY_PPAGE:
    case KEY_A3: SetKey(e, VK_PRIOR, 0); break;
    case KEY_NPAGE:
    case KEY_C3: SetKey(e, VK_NEXT, 0); break;
    case KEY_SPREVIOUS: SetKey(e, VK_PRIOR, 0, true); break;
    case KEY_SNEXT: SetKey(e, VK_NEXT, 0, true); break;
    case KEY_IC: SetKey(e, VK_INSERT, 0); break;
    case KEY_SIC: SetKey(e, VK_INSERT, 0, true); break;
    case KEY_DC: SetKey(e, VK_DELETE, 0); break;
    case KEY_SDC: SetKey(e, VK_DELETE, 0, true); break;
    case KEY_BACKSPACE: SetKey(e, VK_BACK, '\b'); break;
    case KEY_ENTER: SetKey(e, VK_RETURN, '\r'); break;
    case KEY_BTAB: SetKey(e, VK_TAB, 0, true); break;
    case KEY_B2: SetKey(e, VK_CLEAR, 0); break;
    default: {
        for (const Named& k : NamedKeys) {
            size_t n = std::char_traits<char>::length(k.base);
            if (name.size() == n + 1 && name.compare(0, n, k.base) == 0 && name[n] >= '2' && name[n] <= '8') {
                int m = name[n] - '1';  // bit 0 shift, bit 1 alt, bit 2 ctrl
                SetKey(e, k.vk, 0, (m & 1) != 0, (m & 4) != 0);
                e.alt = alt || (m & 2) != 0;
                event = e;
                return true;
            }
        }
        return false;
    }
    }
    event = e;
    return true;
}

void TerminalMouse::press(uint8_t button, int x, int y, uint32_t now, InputEvent& event) {
    if (button > 1) button = 1;
    InputEvent e;
    e.button = button;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    bool isDouble = havePress_ && !lastWasDouble_ && lastButton_ == button && lastX_ == x &&
                    lastY_ == y && now - lastTime_ <= DoubleClickMs;
    e.kind = isDouble ? InputKind::MouseDouble : InputKind::MouseDown;
    // A third press starts a new pair rather than making a second double click.
    lastWasDouble_ = isDouble;
    havePress_ = true;
    lastButton_ = button;
    lastX_ = x;
    lastY_ = y;
    lastTime_ = now;
    down_[button] = true;
    event = e;
}

bool TerminalMouse::release(uint8_t button, int x, int y, InputEvent& event) {
    if (button > 1) button = 1;
    if (!down_[button]) return false;
    down_[button] = false;
    InputEvent e;
    e.kind = InputKind::MouseUp;
    e.button = button;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    event = e;
    return true;
}

void TerminalMouse::move(int x, int y, InputEvent& event) {
    InputEvent e;
    e.kind = InputKind::MouseMove;
    e.button = down_[0] ? 0 : 1;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    // A move with no button down also changes what a later press pairs with.
    if (!anyDown() && (x != lastX_ || y != lastY_)) havePress_ = false;
    event = e;
}
