// The one search request and the search state of the running program.
#include "engine/search_state.h"

#include "platform/kernel/clock.h"

SearchRequest searchRequest = {};

int64_t wordsChecked = 0;
int32_t matchCount = 0;
uint16_t abortFlag = 0;
uint8_t pauseState = 0;
SearchTime searchStartTime = {};

SearchTime GetSearchTime() {
    // The platform clock counts milliseconds; the throttle wants seconds and milliseconds.
    const uint32_t now = GetTickCount();
    SearchTime t;
    t.seconds = static_cast<int32_t>(now / 1000u);
    t.milliseconds = static_cast<int32_t>(now % 1000u);
    return t;
}

int32_t ElapsedMilliseconds(const SearchTime& from, const SearchTime& to) {
    // Signed 32-bit arithmetic as the throttle defines it, without overflow traps.
    const uint32_t seconds = static_cast<uint32_t>(to.seconds) - static_cast<uint32_t>(from.seconds);
    const uint32_t ms = seconds * 1000u +
                        (static_cast<uint32_t>(to.milliseconds) - static_cast<uint32_t>(from.milliseconds));
    return static_cast<int32_t>(ms);
}
