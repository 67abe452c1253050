#include "platform/kernel/little_endian.h"

#include <gtest/gtest.h>

// The file formats' byte order, whatever the machine's: low byte first, no alignment needed.
TEST(LittleEndian, NumbersAndTheirBytes) {
    struct Case {
        uint32_t value;
        uint8_t bytes[4];
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {170260, {0x14, 0x99, 0x02, 0x00}},  // the results file's signature
        {1560, {0x18, 0x06, 0, 0}},          // a dictionary's validity mark
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x80000001u, {0x01, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        uint8_t buffer[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        PutLE32(buffer + 1, c.value);  // at an odd address, and touching only its four bytes
        EXPECT_EQ(buffer[0], 0xAA);
        EXPECT_EQ(buffer[5], 0xAA);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[1 + i], c.bytes[i]) << i;
        EXPECT_EQ(GetLE32(c.bytes), c.value);

        const auto low = static_cast<uint16_t>(c.value);
        PutLE16(buffer + 1, low);
        EXPECT_EQ(buffer[1], c.bytes[0]);
        EXPECT_EQ(buffer[2], c.bytes[1]);
        EXPECT_EQ(buffer[3], c.bytes[2]);  // left as PutLE32 wrote it
        EXPECT_EQ(GetLE16(c.bytes), low);
    }
}
