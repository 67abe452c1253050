// The desktop window's caret blinking, on a clock of the test's own.
#include "platform/backends/caret_blink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the caret shows at each step of a run: '+' shown, '-' hidden.
std::string Phases(CaretBlink& caret, uint32_t from, uint32_t to, uint32_t step) {
    std::string seen;
    for (uint32_t now = from; now <= to; now += step) {
        caret.advance(now);
        seen += caret.shown() ? '+' : '-';
    }
    return seen;
}

TEST(CaretBlink, BlinksAtItsPeriodOnlyWithTheFocus) {
    CaretBlink caret;
    caret.setPeriod(500);
    caret.setFocus(false, 0);
    EXPECT_EQ(Phases(caret, 0, 2000, 250), "+++++++++");
    EXPECT_EQ(caret.untilChange(2000), -1);  // nothing to wake up for
    caret.setFocus(true, 2000);
    EXPECT_EQ(caret.untilChange(2000), 500);
    EXPECT_EQ(Phases(caret, 2000, 4000, 250), "++--++--+");
    // Losing the focus in a hidden phase shows it again, steadily.
    caret.advance(4500);
    ASSERT_FALSE(caret.shown());
    caret.setFocus(false, 4600);
    EXPECT_TRUE(caret.shown());
    EXPECT_EQ(caret.untilChange(5000), -1);
}

TEST(CaretBlink, AKeyOrAClickShowsItSteadilyForAPeriod) {
    CaretBlink caret;
    caret.setPeriod(500);
    caret.setFocus(true, 0);
    caret.advance(500);
    ASSERT_FALSE(caret.shown());
    caret.restart(700);
    EXPECT_TRUE(caret.shown());
    EXPECT_EQ(caret.untilChange(900), 300);
    EXPECT_EQ(Phases(caret, 900, 2000, 100), "+++-----++++");  // hidden from 1200 to 1600
}

TEST(CaretBlink, StopsShownAfterSecondsWithoutInputAndForPeriodsItCannotShow) {
    struct Case {
        const char* what;
        uint32_t period;
        uint32_t quietFor;  // since the last input
        bool blinks;
    };
    for (const Case& c : {Case{"just typed", 500, 100, true}, Case{"quiet a while", 500, CaretBlink::StopAfterMs - 1, true},
                          Case{"quiet too long", 500, CaretBlink::StopAfterMs, false},
                          Case{"no blink time", 0, 100, false}, Case{"an endless blink time", 0xFFFFFFFFu, 100, false}}) {
        SCOPED_TRACE(c.what);
        CaretBlink caret;
        caret.setPeriod(c.period);
        caret.setFocus(true, 1000);
        EXPECT_EQ(caret.blinking(1000 + c.quietFor), c.blinks);
    }
    // A caret hidden when the blinking stops is shown at once, then left alone.
    CaretBlink caret;
    caret.setPeriod(500);
    caret.setFocus(true, 0);
    for (uint32_t now = 500; now < CaretBlink::StopAfterMs; now += 500) caret.advance(now);  // hidden at 9500
    ASSERT_FALSE(caret.shown());
    const uint32_t later = CaretBlink::StopAfterMs + 1000;
    EXPECT_EQ(caret.untilChange(later), 0);
    EXPECT_TRUE(caret.advance(later));
    EXPECT_TRUE(caret.shown());
    EXPECT_EQ(caret.untilChange(later), -1);
}

}  // namespace
