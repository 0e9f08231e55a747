// Level and size helpers against their defining formulas.
#include "reverb/dsp/LevelHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn::audio
{
namespace
{

TEST(LevelHelpersTest, PowersOfTwo)
{
    struct Case
    {
        // next is the smallest power not below n, and log2 rounds down, so 129 gives 256 and 7.
        // nearest resolves a tie downwards: 96 lies midway between 64 and 128 and gives 64, while
        // 97 gives 128. Zero yields 1, 0 and 0.
        int n, next, nearest, log2;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 0, 0},       {1, 1, 1, 0},      {2, 2, 2, 1},      {3, 4, 2, 1},
        {5, 8, 4, 2},       {6, 8, 4, 2},      {96, 128, 64, 6},  {97, 128, 128, 6},
        {100, 128, 128, 6}, {128, 128, 128, 7}, {129, 256, 128, 7},
        {1 << 30, 1 << 30, 1 << 30, 30},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next);
        EXPECT_EQ(nearestPowerOfTwo(c.n), c.nearest);
        EXPECT_EQ(integerLog2(c.n), c.log2);
    }
}

TEST(LevelHelpersTest, DecibelsAndDecay)
{
    EXPECT_FLOAT_EQ(gainToDb(1.0f), 0.0f);
    EXPECT_NEAR(gainToDb(0.5f), -6.0206f, 1e-4f);
    EXPECT_NEAR(dbToGain(6.0f), 1.99526f, 1e-5f);
    EXPECT_FLOAT_EQ(dbToGain(-20.0f), 0.1f);
    EXPECT_NEAR(dbToGain(gainToDb(0.3f)), 0.3f, 1e-6f);
    // The first argument is the time to fall by 60 dB, the second the elapsed time: 10^(-3 x 1 /
    // 2) = 0.031623, and after the full 2 it is 0.001.
    EXPECT_NEAR(decayGain(2.0f, 1.0f), 0.031623f, 1e-6f);
    EXPECT_NEAR(decayGain(2.0f, 2.0f), 0.001f, 1e-7f);
    EXPECT_FLOAT_EQ(decayGain(2.0f, 0.0f), 1.0f);
    EXPECT_EQ(gainToDb(0.0f), -std::numeric_limits<float>::infinity());
}

} // namespace
} // namespace vorn::audio
