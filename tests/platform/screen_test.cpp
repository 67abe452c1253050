// The screen of cells: clipping, text read-back, and the runs of changed
// cells a backend sends.
#include "platform/user/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenCells, WritesAreClippedAndReadBack) {
    Screen screen(10, 3);
    EXPECT_EQ(4, screen.text(7, 0, "abcdef", DefaultAttr) + screen.text(-2, 1, "xyz", DefaultAttr));
    screen.put(10, 0, '!', DefaultAttr);
    screen.put(-1, 2, '!', DefaultAttr);
    EXPECT_EQ("       abc\nz\n", screen.toText());
    EXPECT_EQ(' ', screen.at(99, 99).ch);
    screen.fill(8, 1, 20, 5, '#', MakeAttr(ColourWhite, ColourBlue));
    EXPECT_EQ("z       ##", screen.rowText(1));
    EXPECT_EQ(ColourBlue, AttrBackground(screen.at(9, 2).attr));
}

TEST(ScreenCells, ChangesAreRunsSinceTheLastPresent) {
    Screen screen(8, 2);
    EXPECT_TRUE(screen.changed());
    ASSERT_EQ(2u, screen.changes().size());  // the first present sends everything
    screen.markPresented();
    EXPECT_FALSE(screen.changed());
    EXPECT_TRUE(screen.changes().empty());

    screen.text(1, 0, "ab", DefaultAttr);
    screen.put(5, 0, 'c', DefaultAttr);
    screen.put(0, 1, ' ', MakeAttr(ColourRed, ColourWhite));  // same character, new colour
    screen.put(7, 1, ' ', DefaultAttr);                       // no change at all
    auto changes = screen.changes();
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ(1, changes[0].x);
    EXPECT_EQ(2, changes[0].count);
    EXPECT_EQ(5, changes[1].x);
    EXPECT_EQ(1, changes[2].y);
    EXPECT_EQ(1, changes[2].count);
    screen.markPresented();

    screen.resize(4, 3);  // contents kept where they fit; everything is sent again
    EXPECT_EQ(" ab", screen.rowText(0).substr(0, 3));
    EXPECT_EQ(3u, screen.changes().size());
    screen.markPresented();
    screen.forceFullRedraw();
    EXPECT_EQ(3u, screen.changes().size());
}

TEST(ScreenCells, LineGraphicsHaveAsciiStandIns) {
    EXPECT_EQ('-', GlyphAscii(GlyphHorizontal));
    EXPECT_EQ('+', GlyphAscii(GlyphTopLeft));
    EXPECT_EQ('v', GlyphAscii(GlyphArrowDown));
    EXPECT_EQ('a', GlyphAscii('a'));
    EXPECT_EQ('?', GlyphAscii('\x7f'));
}

}  // namespace
