// Signal queue: front walk, peek, errors and a std::deque reference.
#include "reverb/dsp/SignalQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <string>

namespace vorn::audio
{
namespace
{

// channels x length block with sample (c, n) = 1000 c + start + n.
Signal block(int channels, int start, int length)
{
    Signal s(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int n = 0; n < length; ++n)
        {
            // When start advances by the previous length, blocks form one running count: block(2,
            // 0, 3) and block(2, 3, 5) give 0 to 7 on channel 0 and 1000 to 1007 on channel 1. A
            // value thus tells its channel and stream position.
            p[n] = 1000.0f * c + static_cast<float>(start + n);
        }
    }
    return s;
}

float at(const Signal& s, int c, int n)
{
    return s.channelData(c)[n];
}

TEST(SignalQueueTest, PopBeforeAnyBlockReturnsTheEmptySignalAndConsumesNothing)
{
    SignalQueue queue;
    queue.push(Signal());
    queue.push(Signal(2, 0));
    // Blocks without samples are not stored and do not fix the channel count, even when they carry
    // one, as the 2 x 0 block does.
    EXPECT_EQ(queue.channels(), -1);
    // With no channel count known yet, asking for four samples yields the empty Signal. Once
    // blocks have been seen, asking for too much throws instead.
    EXPECT_TRUE(queue.pop(4).isEmpty());
    EXPECT_TRUE(queue.peek(4).isEmpty());
    EXPECT_EQ(queue.queuedLength(), 0);
    EXPECT_EQ(queue.blockCount(), 0u);
}

TEST(SignalQueueTest, FrontWalkAcrossBlocks)
{
    SignalQueue queue;
    queue.push(block(2, 0, 3));
    queue.push(block(2, 3, 5));
    EXPECT_EQ(queue.channels(), 2);
    EXPECT_EQ(queue.queuedLength(), 8);

    // Takes all three samples of the first block and one of the second, which leaves one block, a
    // front offset of 1 and 8 - 4 = 4 samples.
    const Signal first = queue.pop(4);
    ASSERT_EQ(first.channels(), 2);
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(at(first, 0, n), n);
        EXPECT_EQ(at(first, 1, n), 1000 + n);
    }
    EXPECT_EQ(queue.blockCount(), 1u);
    EXPECT_EQ(queue.frontOffset(), 1);
    EXPECT_EQ(queue.queuedLength(), 4);

    // Taking exactly the rest of a block removes it at once.
    queue.skip(4);
    EXPECT_EQ(queue.blockCount(), 0u);
    EXPECT_EQ(queue.frontOffset(), 0);
    EXPECT_EQ(queue.queuedLength(), 0);

    // Mono blocks are accepted here although the queue held two-channel blocks before it was
    // drained.
    queue.push(block(1, 10, 4));
    queue.push(block(1, 14, 4));
    Signal out(1, 4);
    // The destination's length sets how much is read. Four samples are exactly the first block, so
    // that block goes and the offset stays 0.
    queue.read(out);
    EXPECT_EQ(queue.blockCount(), 1u);
    EXPECT_EQ(queue.frontOffset(), 0);
    EXPECT_EQ(at(out, 0, 3), 13.0f);
}

TEST(SignalQueueTest, PushedBlocksKeepTheirSamplesWhenTheOwnerWritesLater)
{
    SignalQueue queue;
    Signal owned = block(1, 0, 4);
    queue.push(owned);
    // Copy on write has to detach owned from any storage the queued block shares with it, or the
    // pop would return -1.
    owned.fill(-1.0f);
    const Signal out = queue.pop(4);
    EXPECT_EQ(at(out, 0, 3), 3.0f);
}

TEST(SignalQueueTest, PeekReadsWithoutConsumingAndZeroFillsPastTheContent)
{
    SignalQueue queue;
    queue.push(block(2, 0, 3));
    queue.push(block(2, 3, 3));
    // Leaves sample 2 of the first block and the whole second block. Peek offsets count from this
    // front, so offset 1 is sample 3.
    queue.skip(2);
    const Signal inside = queue.peek(1, 3); // samples 3, 4, 5
    EXPECT_EQ(at(inside, 1, 0), 1003.0f);
    EXPECT_EQ(at(inside, 0, 2), 5.0f);
    EXPECT_EQ(queue.queuedLength(), 4);

    // An offset of -5 reads from the front, as 0 would.
    const Signal fromStart = queue.peek(-5, 2);
    EXPECT_EQ(at(fromStart, 0, 0), 2.0f);

    const Signal past = queue.peek(2, 6); // samples 4, 5, then four past the end
    EXPECT_EQ(at(past, 0, 0), 4.0f);
    EXPECT_EQ(at(past, 1, 1), 1005.0f);
    for (int n = 2; n < 6; ++n)
    {
        EXPECT_EQ(at(past, 0, n), 0.0f) << n;
        EXPECT_EQ(at(past, 1, n), 0.0f) << n;
    }
    // Even a range wholly past the content comes back with the queue's two channels, filled with
    // zeros.
    const Signal beyond = queue.peek(100, 3);
    EXPECT_EQ(at(beyond, 1, 2), 0.0f);
}

TEST(SignalQueueTest, TakingMoreThanQueuedRaisesAndConsumesNothing)
{
    SignalQueue queue;
    queue.push(block(2, 0, 3));
    queue.push(block(2, 3, 2));
    queue.skip(1);
    // 3 + 2 - 1 = 4 samples are queued, so a length of 5 is one too many.
    Signal tooLong(2, 5);
    EXPECT_THROW(queue.read(tooLong), std::logic_error);
    EXPECT_THROW((void)queue.pop(5), std::logic_error);
    EXPECT_THROW(queue.skip(5), std::logic_error);
    EXPECT_THROW(queue.skip(-1), std::invalid_argument);
    Signal tooManyChannels(3, 2);
    EXPECT_THROW(queue.read(tooManyChannels), std::invalid_argument);
    // The failed calls must leave length and offset as they were, so the check has to come before
    // any block is consumed.
    EXPECT_EQ(queue.queuedLength(), 4);
    EXPECT_EQ(queue.frontOffset(), 1);
    EXPECT_EQ(at(queue.pop(4), 0, 0), 1.0f);

    // An empty queue that has seen blocks.
    EXPECT_THROW((void)queue.pop(1), std::logic_error);
}

TEST(SignalQueueTest, GrowthLimitRaisesListTooLongAndKeepsTheQueue)
{
    // The limit counts blocks, not samples: three blocks of two samples fill this queue.
    SignalQueue queue(3);
    for (int i = 0; i < 3; ++i)
    {
        queue.push(block(1, 2 * i, 2));
    }
    try
    {
        queue.push(block(1, 6, 2));
        FAIL() << "no exception at the limit";
    }
    catch (const std::length_error& e)
    {
        EXPECT_STREQ(e.what(), "list<T> too long");
    }
    EXPECT_EQ(queue.queuedLength(), 6);
    EXPECT_EQ(queue.blockCount(), 3u);
    queue.skip(2); // a consumed block makes room
    EXPECT_NO_THROW(queue.push(block(1, 6, 2)));
    // Samples 2 to 7 remain after the skip, so the last one comes from the block pushed after the
    // failure.
    EXPECT_EQ(at(queue.pop(6), 0, 5), 7.0f);
    EXPECT_GT(SignalQueue::defaultMaxBlocks, 100000u);
}

TEST(SignalQueueTest, RandomPushAndPopLengthsMatchADeque)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> length(0, 70);
    SignalQueue queue;
    // One deque per channel mirrors the samples still queued. Values stay below 2000 * 70 + 1000 =
    // 141000, which float holds exactly, so exact comparison works.
    std::deque<float> reference[2];
    int produced = 0;
    for (int step = 0; step < 2000; ++step)
    {
        if (length(rng) % 2 == 0)
        {
            const int n = length(rng);
            queue.push(block(2, produced, n));
            for (int i = 0; i < n; ++i)
            {
                reference[0].push_back(static_cast<float>(produced + i));
                reference[1].push_back(1000.0f + static_cast<float>(produced + i));
            }
            produced += n;
        }
        else
        {
            // Capped at what is queued, so pop never throws here. Lengths of 0 do occur, for
            // pushes as well as pops.
            const int n = std::min(length(rng), static_cast<int>(reference[0].size()));
            // The offset of 0 to 7 lets peek run past the end although n is capped: with 5 queued,
            // n = 5 and offset 3, the last three samples must be zero.
            const int offset = length(rng) % 8;
            const Signal look = queue.peek(offset, n);
            for (int i = 0; i < n && !look.isEmpty(); ++i)
            {
                const std::size_t index = static_cast<std::size_t>(offset + i);
                const float expected = index < reference[1].size() ? reference[1][index] : 0.0f;
                ASSERT_EQ(at(look, 1, i), expected) << "peek step " << step;
            }
            const Signal out = queue.pop(n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(at(out, 0, i), reference[0].front()) << "step " << step;
                ASSERT_EQ(at(out, 1, i), reference[1].front()) << "step " << step;
                reference[0].pop_front();
                reference[1].pop_front();
            }
        }
        ASSERT_EQ(queue.queuedLength(), static_cast<int>(reference[0].size()));
    }
}

} // namespace
} // namespace vorn::audio
