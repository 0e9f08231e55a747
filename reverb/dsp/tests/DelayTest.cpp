// Delay line: x[n - d] over random block lengths, the crossfade of a delay change, one-sample
// blocks and exception safety.
#include "reverb/dsp/Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::audio
{
namespace
{

// Input sample n of channel c: a deterministic non-zero sequence.
float input(int c, int n)
{
    // The channel number shifts the sine's phase, so swapped channels show, and the slope keeps
    // samples one sine period apart from being equal.
    return static_cast<float>(std::sin(0.01 * n + c) + 0.001 * n);
}

// Passing the running position as start makes consecutive blocks continue one sequence.
Signal inputBlock(int channels, int start, int length)
{
    Signal s(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int n = 0; n < length; ++n)
        {
            p[n] = input(c, start + n);
        }
    }
    return s;
}

// Expected output of an ideal delay: silence until the first input arrives, so n = 5 with d = 10
// gives 0.
float delayed(int c, int n, int d)
{
    return n - d >= 0 ? input(c, n - d) : 0.0f;
}

// delay may exceed maxDelay; the pair 250/100 expects an effective delay of 100.
struct DelayCase
{
    int delay;
    int maxDelay;
};

class DelayLengthTest : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(DelayLengthTest, RandomBlockLengthsGiveTheDelayedInput)
{
    const DelayCase c = GetParam();
    Delay<float> line;
    line.maxDelay = c.maxDelay;
    line.delay = c.delay;
    // Equal old and new delays keep the first block free of a crossfade.
    line.previousDelay = c.delay;
    const int effective = std::min(c.delay, c.maxDelay);
    // Seeding from the case makes its block lengths repeatable.
    std::mt19937 rng(static_cast<unsigned>(c.delay * 7 + c.maxDelay));
    // The lower bound 0 brings in empty blocks, which must still return two channels.
    std::uniform_int_distribution<int> length(0, 300);
    int position = 0;
    while (position < 3000)
    {
        const int n = length(rng);
        const Signal out = line.process(inputBlock(2, position, n));
        ASSERT_EQ(out.channels(), 2);
        ASSERT_EQ(out.length(), n);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                // Exact equality is right here, since a steady delay moves samples without
                // arithmetic.
                ASSERT_EQ(out.channelData(ch)[i], delayed(ch, position + i, effective))
                    << "delay " << c.delay << " sample " << position + i;
            }
        }
        position += n;
        // The queue keeps maxDelay samples of history whatever the delay in use, so a later change
        // to a longer delay finds its input.
        ASSERT_EQ(line.queue.queuedLength(), c.maxDelay);
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayLengthTest,
                         ::testing::Values(DelayCase{0, 0}, DelayCase{0, 100}, DelayCase{37, 100},
                                           DelayCase{100, 100}, DelayCase{250, 100},
                                           DelayCase{480, 24000}),
                         [](const auto& param)
                         {
                             // GoogleTest names must be unique and hold only letters, digits and
                             // underscores, as in d37_max100.
                             std::string name = "d";
                             name += std::to_string(param.param.delay);
                             name += "_max";
                             name += std::to_string(param.param.maxDelay);
                             return name;
                         });

TEST(DelayTest, DelayChangeIsTheRaisedCosineCrossfadeOfOldAndNewTaps)
{
    for (int blockLength : {2, 7, 64, 511})
    {
        Delay<float> line;
        line.maxDelay = 200;
        line.delay = 40;
        line.previousDelay = 40;
        (void)line.process(inputBlock(2, 0, 300));
        // previousDelay stays 40, and that difference starts the crossfade. The 300 samples
        // already fed exceed maxDelay, so both taps read real input: sample 300 blends inputs 260
        // and 150.
        line.delay = 150;
        const Signal out = line.process(inputBlock(2, 300, blockLength));
        const Signal down = raisedCosineRamp(1, blockLength, 1.0f, 0.0f);
        const Signal up = raisedCosineRamp(1, blockLength, 0.0f, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockLength; ++i)
            {
                const int n = 300 + i;
                // Exactly the product of each tap with its ramp, summed in float.
                const float oldPart = delayed(ch, n, 40) * down.channelData(0)[i];
                const float newPart = delayed(ch, n, 150) * up.channelData(0)[i];
                EXPECT_EQ(out.channelData(ch)[i], newPart + oldPart)
                    << "block " << blockLength << " sample " << i;
                // Checks the ramps against the formula itself, independently of raisedCosineRamp.
                // For 64 samples the rise is 0 at i = 0 and 0.5 at i = 32, and stays just short of
                // 1 at i = 63; only the next block is purely on the new tap.
                const double rise = 0.5 - 0.5 * std::cos(std::numbers::pi * i / blockLength);
                const double analytic =
                    (1.0 - rise) * delayed(ch, n, 40) + rise * delayed(ch, n, 150);
                EXPECT_NEAR(out.channelData(ch)[i], analytic, 1e-5);
            }
        }
        EXPECT_EQ(out.channelData(0)[0], delayed(0, 300, 40)) << "starts on the old tap";
        EXPECT_EQ(line.previousDelay, 150);
        // The next block is on the new tap alone.
        const Signal next = line.process(inputBlock(2, 300 + blockLength, 5));
        EXPECT_EQ(next.channelData(1)[4], delayed(1, 300 + blockLength + 4, 150));
        EXPECT_EQ(line.queue.queuedLength(), 200);
    }
}

// A one-sample ramp would hold only its starting point, the old tap, so such a block is expected
// to take the new delay at once.
TEST(DelayTest, OneSampleBlocksWithAChangeSwitchStraightToTheNewDelay)
{
    Delay<float> line;
    line.maxDelay = 50;
    line.delay = 10;
    line.previousDelay = 10;
    int position = 0;
    for (; position < 30; ++position)
    {
        (void)line.process(inputBlock(1, position, 1));
    }
    // The repeated 3 covers a block without a change. The last step, at position 33 with delay 49,
    // reaches before the first input and expects the silence the line was primed with.
    for (int d : {20, 3, 3, 49})
    {
        line.delay = d;
        Signal out;
        ASSERT_NO_THROW(out = line.process(inputBlock(1, position, 1)));
        EXPECT_EQ(out.channelData(0)[0], delayed(0, position, d));
        EXPECT_EQ(line.previousDelay, d);
        EXPECT_EQ(line.queue.queuedLength(), 50);
        ++position;
    }
    // A zero-length block with a change records it as well.
    line.delay = 5;
    EXPECT_EQ(line.process(Signal(1, 0)).length(), 0);
    EXPECT_EQ(line.previousDelay, 5);
    EXPECT_EQ(line.queue.queuedLength(), 50);
}

// With delay equal to maxDelay, the first 100 outputs after each priming come entirely from the
// zeros put in the queue, so leftover history would show up as non-zero samples.
TEST(DelayTest, ChannelChangeOrForcedPrimingStartsFromSilence)
{
    Delay<float> line;
    line.maxDelay = 100;
    line.delay = 100;
    line.previousDelay = 100;
    const Signal first = line.process(inputBlock(1, 0, 150));
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(first.channelData(0)[i], 0.0f) << i;
    }
    EXPECT_EQ(first.channelData(0)[100], input(0, 0));
    EXPECT_EQ(line.channels, 1);

    const Signal stereo = line.process(inputBlock(2, 0, 120));
    EXPECT_EQ(line.channels, 2);
    EXPECT_EQ(stereo.channels(), 2);
    EXPECT_EQ(stereo.channelData(1)[99], 0.0f);
    EXPECT_EQ(stereo.channelData(1)[100], input(1, 0));

    // No block here has 0 channels, so the next one counts as a channel change. Without it, sample
    // 9 would be input 29 of the previous stereo block instead of 0.
    line.channels = 0; // the owner forces a new priming
    const Signal again = line.process(inputBlock(2, 0, 10));
    EXPECT_EQ(again.channelData(0)[9], 0.0f);
    EXPECT_EQ(line.queue.queuedLength(), 100);
}

TEST(DelayTest, AFailureLeavesTheQueueAndDelayUnchanged)
{
    Delay<float> line;
    line.maxDelay = 64;
    line.delay = 10;
    line.previousDelay = 10;
    (void)line.process(inputBlock(1, 0, 64)); // primed: the zero block and this block queued
    // A queue at its block limit refuses the next push after the output has been computed.
    line.queue = [&]
    {
        // One block of 64 samples fills both the limit of 1 block and the line's maxDelay, so the
        // queue looks normally primed but its next push raises std::length_error.
        SignalQueue limited(1);
        limited.push(inputBlock(1, 0, 64));
        return limited;
    }();
    // A pending change lets the test see whether the failed call recorded it: previousDelay must
    // still be 10, so a retry would crossfade again.
    line.delay = 20;
    EXPECT_THROW((void)line.process(inputBlock(1, 64, 32)), std::length_error);
    EXPECT_EQ(line.queue.queuedLength(), 64);
    EXPECT_EQ(line.queue.blockCount(), 1u);
    EXPECT_EQ(line.previousDelay, 10) << "the crossfade was not consumed";
}

} // namespace
} // namespace vorn::audio
