/*
 * Checks that platform::ToPackedBcd puts the tens digit in the high nibble and the units digit in
 * the low one, at both ends of 0 to 99 and around the step from 9 to 10.
 */
#include "platform/packed_bcd.h"

#include <gtest/gtest.h>

TEST(ToPackedBcd, TensInTheHighNibbleUnitsInTheLow)
{
    struct Case {
        unsigned value;
        uint8_t bcd;
    };
    for (const Case c :
         {Case{.value = 0, .bcd = 0x00}, Case{.value = 9, .bcd = 0x09}, Case{.value = 10, .bcd = 0x10},
          Case{.value = 59, .bcd = 0x59}, Case{.value = 99, .bcd = 0x99}}) {
        EXPECT_EQ(platform::ToPackedBcd(c.value), c.bcd) << c.value;
    }
}
