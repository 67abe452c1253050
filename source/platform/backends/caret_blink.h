// The caret's blinking in the desktop window: shown and hidden in turn, each for the caret blink
// time, while the window has the input focus; shown steadily for a whole period right after a key,
// a click or a move of the caret, so that it is seen where the user just typed; and shown
// steadily once nothing has been done for a while (StopAfterMs), so that an idle program
// stops waking up for it. Times are milliseconds on any clock that only goes forward.
#pragma once

#include <cstdint>

class CaretBlink {
public:
    static constexpr uint32_t StopAfterMs = 10000;

    // The time each phase lasts; 0 (or a time too long to show: -1 as an unsigned count) keeps
    // the caret steady.
    void setPeriod(uint32_t ms) { period_ = ms; }
    // A key, a click or a caret move: shown, and steady for a period from now.
    void restart(uint32_t now) {
        shown_ = true;
        since_ = now;
        lastInput_ = now;
    }
    void setFocus(bool focused, uint32_t now) {
        focused_ = focused;
        restart(now);
    }
    bool shown() const { return shown_; }
    bool blinking(uint32_t now) const {
        return focused_ && period_ > 0 && period_ < StopAfterMs && now - lastInput_ < StopAfterMs;
    }
    // Milliseconds until the caret changes (0: it is due now), or -1 while it stays as it is.
    int untilChange(uint32_t now) const {
        if (!blinking(now)) return shown_ ? -1 : 0;  // a caret left hidden is shown again at once
        const uint32_t due = since_ + period_;
        return now - since_ >= period_ ? 0 : static_cast<int>(due - now);
    }
    // Brings the caret up to `now`; answers whether it was shown or hidden by that.
    bool advance(uint32_t now) {
        if (!blinking(now)) {
            if (shown_) return false;
            shown_ = true;
            since_ = now;
            return true;
        }
        if (now - since_ < period_) return false;
        // A late wake-up flips once, from now, rather than catching up on the periods it missed.
        shown_ = !shown_;
        since_ = now;
        return true;
    }

private:
    uint32_t period_ = 500;
    bool focused_ = false;
    bool shown_ = true;
    uint32_t since_ = 0, lastInput_ = 0;
};
