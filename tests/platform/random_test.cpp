#include <gtest/gtest.h>

#include "platform/platform.h"

// The generator must repeat a seeded sequence exactly, so that a simulated
// run (seeded from virtual time) is reproducible.
TEST(Random, SeededSequenceRepeatsAndStaysInRange)
{
    platform::SeedRandom(42);
    int first[8];
    for (int& v : first) {
        v = platform::Random();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    platform::SeedRandom(42);
    for (int v : first) EXPECT_EQ(platform::Random(), v);
}

TEST(Random, MatchesTheCLibraryPortableGenerator)
{
    platform::SeedRandom(1);
    EXPECT_EQ(platform::Random(), 16838);
    EXPECT_EQ(platform::Random(), 5758);
    EXPECT_EQ(platform::Random(), 10113);
}
