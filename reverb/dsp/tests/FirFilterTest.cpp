// Partitioned convolution against a double-precision direct convolution.
#include "reverb/dsp/FirFilter.h"

#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorn::audio
{
namespace
{

using testing::absoluteSum;
using testing::convolve;
using testing::convolveAt;
using testing::randomSignal;
using testing::TestRandom;

// Runs `x` through `step` in blocks whose lengths cycle through `blocks`, and returns the
// concatenated output (`outChannels` channels).
Signal runBlocks(const Signal& x, const std::vector<int>& blocks, int outChannels,
                 const std::function<Signal(const Signal&)>& step)
{
    Signal y(outChannels, x.length(), 0.0f);
    int position = 0;
    // The last block is cut to what is left: 1100 samples with {500, 512} run as 500, 512 and 88.
    // `blocks` must not be empty, because the index is taken modulo its size, and its lengths must
    // be positive or the position would stop advancing.
    for (std::size_t i = 0; position < x.length(); ++i)
    {
        const int n = std::min(blocks[i % blocks.size()], x.length() - position);
        const Signal out = step(x.slice(position, n));
        EXPECT_EQ(out.channels(), outChannels);
        EXPECT_EQ(out.length(), n);
        y.write(position, out);
        position += n;
    }
    return y;
}

// The filter comes by reference and is not reset here, so its input history and pending tail
// output carry over from one call to the next. Tests that need a clean start call reset() or build
// a new filter.
Signal runFilter(FirFilter& filter, const Signal& x, const std::vector<int>& blocks)
{
    return runBlocks(x, blocks, x.channels(), [&](const Signal& b) { return filter.process(b); });
}

// Compares channel c of y with x (*) h at the given sample indices (all when empty).
void expectConvolution(const Signal& y, const Signal& x, const Signal& h, int c,
                       std::vector<int> indices = {})
{
    const float* xs = x.channelData(c);
    const float* hs = h.channelData(c);
    // Rounding error in a convolution sum scales with the sum of |h|, so the limit follows the
    // response; the constant keeps it above zero for very quiet ones.
    const double tolerance = 2e-6 * absoluteSum(hs, h.length()) + 1e-6;
    if (indices.empty())
    {
        for (int t = 0; t < x.length(); ++t)
            indices.push_back(t);
    }
    int failures = 0;
    for (const int t : indices)
    {
        const double expected = convolveAt(xs, x.length(), hs, h.length(), t);
        const double got = y.channelData(c)[t];
        // The counter sits behind the && and so advances on a mismatch alone. Every mismatch is
        // counted, but just the first five are printed, which keeps a broken filter from flooding
        // the log.
        if (std::fabs(got - expected) > tolerance && ++failures <= 5)
            ADD_FAILURE() << "channel " << c << " sample " << t << ": got " << got << ", expected "
                          << expected << " (tolerance " << tolerance << ")";
    }
    EXPECT_EQ(failures, 0);
}

// Every sample for short responses; the first block, random samples and the end for long ones.
std::vector<int> checkedSamples(int responseLength, int total, std::uint64_t seed)
{
    // An empty list makes expectConvolution check every sample. Above 1000 taps the direct sum
    // costs too much for that.
    if (responseLength <= 1000)
        return {};
    std::vector<int> indices;
    for (int t = 0; t < std::min(total, 600); ++t)
        indices.push_back(t);
    // The seed fixes the random picks, so a failure repeats on the next run. An index may appear
    // twice, which costs a second check and nothing else.
    TestRandom random(seed);
    for (int i = 0; i < 150; ++i)
        indices.push_back(random.below(total));
    for (int t = std::max(0, total - 50); t < total; ++t)
        indices.push_back(t);
    return indices;
}

TEST(FirFilterTest, PartitionSchedule)
{
    // The first 128 taps belong to no partition, hence the empty lists up to length 128. The final
    // partition shrinks to a power of two that covers the rest, with 2 as the smallest size
    // listed: 129 taps leave one tap and get size 2, 300 taps leave 44 after offset 256 and get
    // size 64.
    struct Case
    {
        int length;
        bool dense;
        std::vector<int> sizes;
        std::vector<int> offsets;
    };
    // In the plain schedule each partition starts at an offset equal to its own size, since 128 +
    // 128 = 256, 256 + 256 = 512 and so on. For 100000 taps the last one starts at 65536 and must
    // again be 65536 long, as 32768 would end at 98304.
    const std::vector<int> doubling = {128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
    std::vector<int> doublingOffsets;
    for (const int s : doubling)
        doublingOffsets.push_back(s);
    // clang-format off
    const Case cases[] = {
        {100, false, {}, {}},
        {128, false, {}, {}},
        {129, false, {2}, {128}},
        {256, false, {128}, {128}},
        {300, false, {128, 64}, {128, 256}},
        {1000, false, {128, 256, 512}, {128, 256, 512}},
        {100000, false, doubling, doublingOffsets},
        {100, true, {}, {}},
        {128, true, {}, {}},
        {129, true, {2}, {128}},
        {256, true, {128}, {128}},
        {300, true, {128, 64}, {128, 256}},
        {1000, true, {128, 256, 512}, {128, 256, 512}},
        {100000, true,
         {128, 256, 512, 1024, 2048, 1024, 4096, 8192, 16384, 32768, 16384, 32768},
         {128, 256, 512, 1024, 2048, 4096, 5120, 9216, 17408, 33792, 66560, 82944}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.length) + (c.dense ? " dense" : " plain"));
        // The static schedule and the partitions a filter really builds are both compared with the
        // table, so the two cannot drift apart.
        EXPECT_EQ(FirFilter::schedulePartitions(c.length, c.dense, 4), c.sizes);

        FirFilter filter;
        if (c.dense)
            filter.setDenseSchedule();
        // The schedule is chosen before the response is set, so that the partitions are laid out
        // by it.
        filter.setImpulseResponse(Signal(1, c.length, 0.5f));
        EXPECT_EQ(filter.partitionSizes(), c.sizes);
        EXPECT_EQ(filter.partitionOffsets(), c.offsets);
        // A partition of s taps at offset s or later can collect s input samples before its first
        // output is due. A smaller offset would need input that has not arrived yet, and the
        // filter could not stay free of latency.
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_GE(c.offsets[i], c.sizes[i]);
        if (!c.sizes.empty())
        {
            // The partitions may run past the response but must not stop short of it: 129 taps end
            // at 128 + 2 = 130, and 1000 taps at 1024.
            EXPECT_GE(c.offsets.back() + c.sizes.back(), c.length);
        }
    }
}

struct ResponseAndBlock
{
    int responseLength;
    int blockLength;
};

// Holds no state; it just carries the parameter pair, so each combination runs as a test of its
// own with a fresh filter.
class FirFilterConvolution : public ::testing::TestWithParam<ResponseAndBlock>
{
};

TEST_P(FirFilterConvolution, MatchesDirectConvolution)
{
    const auto [n, block] = GetParam();
    const Signal h = randomSignal(2, n, 11 + n, n / 3.0 + 1.0);
    // The input outlasts the response by at least 1437 samples and two full blocks, so the output
    // is also checked once every tap has input behind it. With 128 taps and blocks of 64 the run
    // is 1565 samples and ends in a block of 29.
    const int total = n + 2 * std::max(block, 700) + 37;
    const Signal x = randomSignal(2, total, 5);
    FirFilter filter(h);
    const Signal y = runFilter(filter, x, {block});
    const std::vector<int> indices = checkedSamples(n, total, 99);
    // Both channels are checked because each has its own response; a mix-up between them would
    // pass if the responses were alike.
    expectConvolution(y, x, h, 0, indices);
    expectConvolution(y, x, h, 1, indices);
}

std::vector<ResponseAndBlock> responseBlockGrid()
{
    // The lengths sit below, on and just above the 128 taps that need no partition, then reach
    // into longer schedules. The blocks mix powers of two with 7 and 500, which are not. Together
    // they make 8 * 7 = 56 tests.
    std::vector<ResponseAndBlock> grid;
    for (const int n : {1, 100, 128, 129, 300, 1000, 4800, 20000})
        for (const int block : {1, 7, 64, 128, 500, 512, 4096})
            grid.push_back({n, block});
    return grid;
}

INSTANTIATE_TEST_SUITE_P(ResponsesByBlocks, FirFilterConvolution,
                         ::testing::ValuesIn(responseBlockGrid()),
                         [](const ::testing::TestParamInfo<ResponseAndBlock>& p)
                         {
                             // GoogleTest requires unique names made of letters, digits and
                             // underscores; these read like taps300_block64.
                             return "taps" + std::to_string(p.param.responseLength) + "_block" +
                                    std::to_string(p.param.blockLength);
                         });

// An impulse at sample 0 gives h[0] at output sample 0: no latency whatever the block length.
TEST(FirFilterTest, ZeroLatency)
{
    const Signal h = randomSignal(1, 3000, 3);
    for (const int block : {1, 7, 64, 128, 500, 512, 4096})
    {
        SCOPED_TRACE(block);
        FirFilter filter(h);
        Signal impulse(1, block, 0.0f);
        impulse.mutableChannelData(0)[0] = 1.0f;
        // One call must deliver the result, since no later block follows to flush it. With a block
        // of 4096 the samples from 3000 on lie past the response and must be near zero.
        const Signal y = filter.process(impulse);
        for (int t = 0; t < block; ++t)
        {
            const float expected = t < h.length() ? h.channelData(0)[t] : 0.0f;
            ASSERT_NEAR(y.channelData(0)[t], expected, 1e-5f) << t;
        }
    }
}

// Head changes between the time-domain section and FFT heads of several sizes; tail partitions
// disabled under a large head and enabled again must not replay stale output.
TEST(FirFilterTest, BlockLengthSwitching)
{
    // The second sequence also outgrows the input buffer's initial headroom of 4096.
    const std::vector<std::vector<int>> sequences = {{500, 512, 500, 512, 300, 1024, 300, 37},
                                                     {9000, 128, 8192, 100}};
    for (const int n : {700, 5000})
    {
        const Signal h = randomSignal(1, n, 21, n / 2.0);
        // 3685 is the sum of the first sequence, so that one runs through at least three full
        // cycles and its switches recur with different history behind them.
        const Signal x = randomSignal(1, n + 3 * 3685, 8);
        // The reference does not depend on block lengths or schedule, so it is computed once per
        // response and shared by the runs below.
        const std::vector<double> expected =
            convolve(x.channelData(0), x.length(), h.channelData(0), n);
        const double tolerance = 2e-6 * absoluteSum(h.channelData(0), n) + 1e-6;
        for (const std::vector<int>& sequence : sequences)
        {
            for (const bool dense : {false, true})
            {
                SCOPED_TRACE(std::to_string(n) + (dense ? " dense " : " plain ") +
                             std::to_string(sequence.front()));
                FirFilter filter;
                if (dense)
                    filter.setDenseSchedule();
                filter.setImpulseResponse(h);
                const Signal y = runFilter(filter, x, sequence);
                // Every sample is compared, because stale or missing tail output after a switch
                // may touch just a short stretch.
                for (int t = 0; t < x.length(); ++t)
                    ASSERT_NEAR(y.channelData(0)[t], expected[static_cast<std::size_t>(t)],
                                tolerance)
                        << t;
            }
        }
    }
}

// A response change under an FFT head of 512: reused partitions 128 and 256 stay disabled (the
// head covers them), so after the old tail output has drained the output is x * newResponse.
TEST(FirFilterTest, LongerResponseWhileHeadActive)
{
    const Signal first = randomSignal(1, 1000, 31, 300.0);
    const Signal second = randomSignal(1, 3000, 32, 900.0);
    const Signal x = randomSignal(1, 512 * 20, 9);
    FirFilter filter(first);
    const int switchBlock = 8;
    int block = 0;
    const Signal y = runBlocks(x, {512}, 1,
                               [&](const Signal& b)
                               {
                                   // The post-increment makes the change fall before the ninth
                                   // block is processed, at sample 8 * 512 = 4096.
                                   if (block++ == switchBlock)
                                   {
                                       filter.setImpulseResponse(second);
                                       // Setting a response must not drop the active head; if it
                                       // did, the reused partitions would not be in the covered
                                       // state this test is about.
                                       EXPECT_EQ(filter.headSize(), 512);
                                   }
                                   return filter.process(b);
                               });
    std::vector<int> before;
    std::vector<int> after;
    for (int t = 0; t < switchBlock * 512; ++t)
        before.push_back(t);
    // The blocks from 4096 to 5119 go unchecked: the old 1000 taps carry input from before the
    // change up to sample 4095 + 999 = 5094. From 5120 on the new 3000 taps reach back to sample
    // 2121, so the check also proves that input history from before the change was kept.
    for (int t = (switchBlock + 2) * 512; t < x.length(); ++t)
        after.push_back(t);
    expectConvolution(y, x, first, 0, before);
    expectConvolution(y, x, second, 0, after);
}

// A much shorter response: the input capacity stays, so the history keeps its order and, once
// the old tail output has drained, the output is x * newResponse.
TEST(FirFilterTest, ShorterResponseKeepsHistoryInOrder)
{
    const Signal first = randomSignal(1, 20000, 35, 6000.0);
    const Signal second = randomSignal(1, 3000, 36, 900.0);
    const Signal x = randomSignal(1, 500 * 70, 37);
    FirFilter filter(first);
    int capacity = 0;
    // The change comes at sample 50 * 500 = 25000, later than the 20000 taps of the first
    // response, so the input history has been filled by then.
    const int switchBlock = 50;
    int block = 0;
    const Signal y = runBlocks(x, {500}, 1,
                               [&](const Signal& b)
                               {
                                   if (block++ == switchBlock)
                                   {
                                       // Read right before the change, so that the comparison
                                       // after the run shows whether the shorter response, or any
                                       // block after it, altered the buffer.
                                       capacity = filter.inputCapacity();
                                       filter.setImpulseResponse(second);
                                   }
                                   return filter.process(b);
                               });
    EXPECT_EQ(filter.inputCapacity(), capacity);
    std::vector<int> after;
    // The first 4096 samples after the change are left out for the old tail to drain; checking
    // starts at 29096 and goes on to the end at 35000.
    for (int t = switchBlock * 500 + 4096; t < x.length(); ++t)
        after.push_back(t);
    expectConvolution(y, x, second, 0, after);
}

TEST(FirFilterTest, ResetEqualsFreshFilter)
{
    const Signal h = randomSignal(2, 2500, 41, 800.0);
    const std::vector<int> blocks = {512, 300, 512, 1024, 64};
    FirFilter used(h);
    // This run leaves input history, pending tail output and a recent block length in the filter.
    // Whatever reset() failed to clear would leak into the second run as an echo of this signal.
    runFilter(used, randomSignal(2, 6000, 42), blocks);
    used.reset();
    FirFilter fresh(h);
    runFilter(fresh, randomSignal(2, 1536, 43), {512}); // same block length at the start
    fresh.reset();
    const Signal x = randomSignal(2, 6000, 44);
    // A filter that has seen no input sets the standard; it gets the same signal in the same
    // blocks as the one that was reset.
    FirFilter reference(h);
    const Signal expected = runFilter(reference, x, blocks);
    const Signal afterReset = runFilter(used, x, blocks);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < x.length(); ++t)
            ASSERT_NEAR(afterReset.channelData(c)[t], expected.channelData(c)[t], 1e-5f)
                << c << " " << t;
}

TEST(FirFilterTest, ProcessMatrixSumsConvolutionsOverInputChannels)
{
    // Response k holds the paths into output k, with channel c as the path from input c. Output 0
    // is therefore x0 * h00 + x1 * h01, where * is convolution. The responses share one length and
    // channel count, which setImpulseResponses demands.
    const std::vector<Signal> responses = {randomSignal(2, 700, 51, 200.0),
                                           randomSignal(2, 700, 52, 200.0)};
    const Signal x = randomSignal(2, 3000, 53);
    const std::vector<std::vector<int>> sequences = {{100}, {256}, {500, 512, 300, 1024, 37}};
    for (const std::vector<int>& blocks : sequences)
    {
        SCOPED_TRACE(blocks.front());
        FirFilter filter;
        filter.setImpulseResponses(responses);
        const Signal y =
            runBlocks(x, blocks, 2, [&](const Signal& b) { return filter.processMatrix(b); });
        for (int k = 0; k < 2; ++k)
        {
            const Signal& h = responses[static_cast<std::size_t>(k)];
            const std::vector<double> a =
                convolve(x.channelData(0), x.length(), h.channelData(0), h.length());
            const std::vector<double> b =
                convolve(x.channelData(1), x.length(), h.channelData(1), h.length());
            // Two convolutions add up in each output, so the limit rests on the absolute sums of
            // both paths.
            const double tolerance = 4e-6 * (absoluteSum(h.channelData(0), h.length()) +
                                             absoluteSum(h.channelData(1), h.length()));
            for (int t = 0; t < x.length(); ++t)
                ASSERT_NEAR(y.channelData(k)[t], a[t] + b[t], tolerance) << k << " " << t;
        }
    }
}

TEST(FirFilterTest, ProcessAllGivesOneOutputPerResponse)
{
    const std::vector<Signal> responses = {randomSignal(2, 900, 61, 300.0),
                                           randomSignal(2, 900, 62, 300.0),
                                           randomSignal(2, 900, 63, 300.0)};
    const Signal x = randomSignal(2, 3372, 64);
    FirFilter filter;
    filter.setImpulseResponses(responses);
    // Unlike processMatrix, nothing is summed over inputs: each response filters the stereo input
    // channel by channel and gives a stereo output of its own.
    std::vector<Signal> outputs(3, Signal(2, x.length(), 0.0f));
    int position = 0;
    // The lengths add up to exactly 3372, the input length. Nothing trims the last slice here, so
    // change both together.
    for (const int n : {128, 128, 77, 512, 512, 500, 1000, 515})
    {
        const std::vector<Signal> blockOut = filter.processAll(x.slice(position, n));
        // A fatal check, since the loop below indexes three entries.
        ASSERT_EQ(blockOut.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k)
            outputs[k].write(position, blockOut[k]);
        position += n;
    }
    ASSERT_EQ(position, x.length());
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        expectConvolution(outputs[k], x, responses[k], 0);
        expectConvolution(outputs[k], x, responses[k], 1);
    }
}

// A dense schedule whose last partition ends past the response, started from an empty input
// history right after reset: the oldest samples the last partition reads sit at the edge of the
// input buffer's capacity.
TEST(FirFilterTest, LongDenseResponseAfterReset)
{
    // The dense layout listed above for 100000 taps ends at 82944 + 32768 = 115712, so 115000 taps
    // nearly fill it and the last partition reads almost as far back as it can.
    const int n = 115000;
    const Signal h = randomSignal(1, n, 71, 30000.0);
    FirFilter filter;
    filter.setDenseSchedule();
    filter.setImpulseResponse(h);
    // Ten blocks of other input give reset() something to clear.
    runFilter(filter, randomSignal(1, 1280, 72), {128});
    filter.reset();
    const Signal x = randomSignal(1, n + 1200, 73);
    const Signal y = runFilter(filter, x, {128});
    EXPECT_GE(filter.partitionOffsets().back() + filter.partitionSizes().back(), n);
    // The buffer has to hold the oldest sample a tap can reach as well as the block being written,
    // here 115000 + 128.
    EXPECT_GE(filter.inputCapacity(), n + 128);
    std::vector<int> indices = checkedSamples(n, x.length(), 74);
    // The output of a partition first matters at its offset. The samples just before, on and after
    // each offset are added because an error of one sample at a seam could slip past the random
    // picks.
    for (const int offset : filter.partitionOffsets())
        for (const int d : {-1, 0, 1})
        {
            if (offset + d < x.length())
                indices.push_back(offset + d);
        }
    expectConvolution(y, x, h, 0, indices);
}

// Long host blocks: a power-of-two head of 8192, 16384 or 32768 ends inside a slice of the
// dense schedule ([5120, 9216), [9216, 17408), [17408, 33792)); every tap must still count
// exactly once. The response is sparse (random taps plus every tap around the head ends and the
// slice edges) so that the direct convolution stays cheap.
TEST(FirFilterTest, LongBlocksCoverEveryTapOnce)
{
    const int n = 70000;
    Signal h(1, n, 0.0f);
    TestRandom random(81);
    float* taps = h.mutableChannelData(0);
    for (int j = 0; j < n; j += 1 + random.below(60))
        taps[j] = static_cast<float>(random.next());
    // Each edge gets 80 nonzero taps, 40 on either side, so a tap lost or counted twice there is
    // sure to involve a nonzero value. The lowest index is 4056 and the highest 66599, both inside
    // the response.
    for (const int edge : {4096, 5120, 8192, 9216, 16384, 17408, 32768, 33792, 66560})
        for (int j = edge - 40; j < edge + 40; ++j)
            taps[j] = static_cast<float>(random.next());
    std::vector<std::pair<int, double>> sparse;
    for (int j = 0; j < n; ++j)
        if (taps[j] != 0.0f)
            sparse.emplace_back(j, taps[j]);

    const Signal x = randomSignal(1, n + 3 * 32768 + 11, 82);
    const float* xs = x.channelData(0);
    std::vector<double> expected(static_cast<std::size_t>(x.length()), 0.0);
    for (int t = 0; t < x.length(); ++t)
        for (const auto& [j, value] : sparse)
        {
            // The pairs are in ascending order of j, so the first tap that would need input from
            // before sample 0 ends the sum.
            if (j > t)
                break;
            expected[static_cast<std::size_t>(t)] += value * xs[t - j];
        }
    const double tolerance = 2e-6 * absoluteSum(taps, n);

    // The first three lengths are exact heads, the next three are not powers of two, and the last
    // sequence moves between large and small heads within one stream.
    const std::vector<std::vector<int>> sequences = {
        {8192}, {16384}, {32768}, {5000}, {12289}, {40000}, {8192, 1000, 16384, 32768, 777}};
    for (const bool dense : {false, true})
        for (const std::vector<int>& blocks : sequences)
        {
            SCOPED_TRACE(std::string(dense ? "dense " : "plain ") + std::to_string(blocks.front()) +
                         (blocks.size() > 1 ? " switching" : ""));
            FirFilter filter;
            if (dense)
                filter.setDenseSchedule();
            filter.setImpulseResponse(h);
            const Signal y = runFilter(filter, x, blocks);
            // Counting and keeping the worst error gives one message per run instead of one for
            // each of up to 168315 samples.
            int failures = 0;
            double worst = 0.0;
            for (int t = 0; t < x.length(); ++t)
            {
                const double e =
                    std::fabs(y.channelData(0)[t] - expected[static_cast<std::size_t>(t)]);
                worst = std::max(worst, e);
                if (e > tolerance)
                    ++failures;
            }
            EXPECT_EQ(failures, 0) << "largest error " << worst << ", tolerance " << tolerance;
        }
}

TEST(FirFilterTest, CallerErrorsRaise)
{
    // Without a response there is nothing to process, which counts as a wrong order of calls
    // (logic_error), while bad values raise invalid_argument.
    FirFilter empty;
    EXPECT_THROW(empty.process(Signal(1, 16, 0.0f)), std::logic_error);
    EXPECT_THROW(empty.setImpulseResponses({}), std::invalid_argument);
    // Responses set together must agree in length, and in the next check in channel count.
    EXPECT_THROW(empty.setImpulseResponses({Signal(1, 10, 1.0f), Signal(1, 11, 1.0f)}),
                 std::invalid_argument);
    EXPECT_THROW(empty.setImpulseResponses({Signal(1, 10, 1.0f), Signal(2, 10, 1.0f)}),
                 std::invalid_argument);
    FirFilter stereo(Signal(2, 300, 0.1f));
    EXPECT_THROW(stereo.process(Signal(1, 64, 0.0f)), std::invalid_argument);

    // Beyond the kit's largest FFT: refused, and the filter keeps its response.
    const Signal h = randomSignal(1, 700, 91);
    FirFilter filter(h);
    EXPECT_THROW(filter.setImpulseResponse(Signal(1, 1 << 21, 0.1f)), std::runtime_error);
    const Signal x = randomSignal(1, 2000, 92);
    // The refused call must leave the old response fully usable, so the output is still checked
    // against h, with blocks on both sides of 128.
    expectConvolution(runFilter(filter, x, {256, 100}), x, h, 0);
}

} // namespace
} // namespace vorn::audio
