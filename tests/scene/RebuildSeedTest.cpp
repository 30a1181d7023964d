/*
 * Checks that SeedGivingNoiseSeed finds a seed for std::srand whose first std::rand() % 2000 is
 * the noise seed asked for, that the search leaves the caller's random sequence where it was, and
 * that numbers outside 0 to 1999 have no seed.
 */
#include "scene/RebuildSeed.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(RebuildSeed, TheSeedFoundGivesTheNoiseSeedOnItsFirstDraw)
{
    for (int noiseSeed : {0, 1, 677, 1584, 1999}) {
        const std::optional<unsigned> seed = SeedGivingNoiseSeed(noiseSeed);
        ASSERT_TRUE(seed.has_value()) << noiseSeed;
        std::srand(*seed);
        EXPECT_EQ(std::rand() % 2000, noiseSeed) << "seed " << *seed;
    }
}

TEST(RebuildSeed, TheProgramsOwnSequenceIsNotDisturbed)
{
    std::srand(42);
    const int first = std::rand();
    std::srand(42);
    SeedGivingNoiseSeed(1234);
    EXPECT_EQ(std::rand(), first);
}

TEST(RebuildSeed, NoiseSeedsOutsideTheRangeHaveNone)
{
    EXPECT_FALSE(SeedGivingNoiseSeed(-1).has_value());
    EXPECT_FALSE(SeedGivingNoiseSeed(2000).has_value());
}
