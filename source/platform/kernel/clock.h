// The clock of the layer, in a header of its own: code that only needs the time (the engine's
// yield throttle) takes it without the window types.
#pragma once

#include <cstdint>

// Milliseconds since the layer started (or virtual milliseconds).
uint32_t GetTickCount();
uint32_t GetCurrentTime();
struct TimeOfDay {
    int hour, minute, second, millisecond;
};
TimeOfDay GetTimeOfDay();
// The virtual clock starts at 0 ms, 12:00:00.000, and moves only when told to
// (or when the headless backend jumps to the next timer).
void UseVirtualClock(bool on);
bool UsingVirtualClock();
void AdvanceVirtualClock(uint32_t ms);
