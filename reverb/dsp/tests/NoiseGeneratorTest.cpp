// Gaussian noise generator: determinism, block-size independence and channel correlation.
#include "reverb/dsp/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::audio
{
namespace
{

// Checks that the noise stream is fixed by seed, deviation and correlation alone, however it is
// cut into blocks. The helper joins successive generate calls into one signal, so a split stream
// can be compared bit for bit with one made in a single call. Further tests cover the relation
// between channels, the statistics, and the restart that setup causes.
Signal generateInBlocks(NoiseGenerator& noise, int channels, const std::vector<int>& blocks)
{
    int total = 0;
    for (const int b : blocks)
        total += b;
    // The fill of -99 makes a sample that no block wrote stand out.
    Signal all(channels, total, -99.0f);
    int position = 0;
    for (const int b : blocks)
    {
        const Signal part = noise.generate(b);
        EXPECT_EQ(part.channels(), channels);
        EXPECT_EQ(part.length(), b);
        all.write(position, part);
        position += b;
    }
    return all;
}

TEST(NoiseGeneratorTest, OutputIsIndependentOfBlockSize)
{
    for (const float correlation : {0.0f, 0.3f, 1.0f})
    {
        SCOPED_TRACE(correlation);
        NoiseGenerator once(3, 1.5f, correlation, 77);
        NoiseGenerator split(3, 1.5f, correlation, 77);
        const Signal a = generateInBlocks(once, 3, {109});
        // 3 + 5 + 1 + 100 = 109, the length of the single block; the short odd blocks make the
        // generator stop and resume at uneven places.
        const Signal b = generateInBlocks(split, 3, {3, 5, 1, 100});
        for (int c = 0; c < 3; ++c)
            for (int n = 0; n < 109; ++n)
                ASSERT_EQ(a.channelData(c)[n], b.channelData(c)[n]) << c << " " << n;
    }
}

// Every channel starts from the same seed, so the channels agree at correlation 0 as at 1; in
// between each is (sqrt(c) + sqrt(1 - c)) x channel 0.
TEST(NoiseGeneratorTest, ChannelsShareTheSeed)
{
    struct Case
    {
        float correlation;
        float factor;
    };
    // For 0.25 the factor is 0.5 + 0.866 = 1.366, so these channels are louder than channel 0.
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.25f, 0.5f + std::sqrt(0.75f)}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.correlation);
        NoiseGenerator noise(4, 1.0f, k.correlation, 5);
        const Signal s = noise.generate(500);
        for (int c = 1; c < 4; ++c)
            for (int n = 0; n < 500; ++n)
                ASSERT_NEAR(s.channelData(c)[n], k.factor * s.channelData(0)[n], 1e-6f)
                    << c << " " << n;
    }
}

TEST(NoiseGeneratorTest, SeedDeviationAndRestart)
{
    NoiseGenerator noise(1, 2.0f, 0.0f, 0);
    const Signal first = noise.generate(20000);
    double sum = 0.0;
    double squares = 0.0;
    for (int n = 0; n < 20000; ++n)
    {
        sum += first.channelData(0)[n];
        squares += first.channelData(0)[n] * first.channelData(0)[n];
    }
    const double mean = sum / 20000.0;
    // The standard error of the mean is 2 / sqrt(20000) = 0.014, so 0.05 leaves about 3.5 of them.
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(squares / 20000.0 - mean * mean), 2.0, 0.06);

    noise.setup(1, 2.0f, 0.0f, 0); // restarts from the seed
    const Signal again = noise.generate(50);
    NoiseGenerator other(1, 2.0f, 0.0f, 1);
    const Signal different = other.generate(50);
    int equal = 0;
    for (int n = 0; n < 50; ++n)
    {
        EXPECT_EQ(again.channelData(0)[n], first.channelData(0)[n]);
        // Adds 1 for each equal sample; up to four chance matches between the seeds pass.
        equal += different.channelData(0)[n] == first.channelData(0)[n];
    }
    EXPECT_LT(equal, 5);

    NoiseGenerator none(0, 1.0f, 0.0f, 0);
    // Zero channels is a valid setup that yields an empty signal, not an exception.
    EXPECT_TRUE(none.generate(10).isEmpty());
    EXPECT_EQ(none.generate(10).channels(), 0);
}

} // namespace
} // namespace vorn::audio
