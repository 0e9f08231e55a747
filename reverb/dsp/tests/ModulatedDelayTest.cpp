// Modulated delay: interpolation kernel, exact fixed delay at depth 0, delay bounds with depth.
#include "reverb/dsp/ModulatedDelay.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReferenceModulatedDelay.h"
#include "tools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;

Signal runDelay(ModulatedDelay& delay, const Signal& x, int block)
{
    Signal y(delay.channels(), x.length(), -99.0f);
    for (int position = 0; position < x.length(); position += block)
    {
        const int n = std::min(block, x.length() - position);
        const Signal out = delay.process(x.slice(position, n));
        EXPECT_EQ(out.channels(), delay.channels());
        EXPECT_EQ(out.length(), n);
        y.write(position, out);
    }
    return y;
}

TEST(ModulatedDelayTest, KernelTaps)
{
    const Signal kernel = ModulatedDelay::buildKernel();
    ASSERT_EQ(kernel.channels(), 1);
    ASSERT_EQ(kernel.length(), 15);
    const float* k = kernel.channelData(0);
    // From the centre out, at odd distances; even distances are exactly 0.
    const float odd[] = {0.61239f, -0.146707f, 0.0393f, -0.003461f};
    EXPECT_EQ(k[7], 1.0f);
    double sum = 0.0;
    for (int a = 1; a <= 7; ++a)
    {
        SCOPED_TRACE(a);
        EXPECT_EQ(k[7 - a], k[7 + a]); // symmetric
        if (a % 2 == 0)
            EXPECT_EQ(k[7 + a], 0.0f);
        else
            EXPECT_NEAR(k[7 + a], odd[a / 2], 5e-5f);
    }
    for (int i = 0; i < 15; ++i)
        sum += k[i];
    EXPECT_NEAR(sum, 2.00304, 1e-5);
}

// Depth 0 with centre 0: the shortest history (15 oversampled samples) and the interpolator's
// centre make an exact 11-sample delay, for block lengths on the direct and the FFT head.
TEST(ModulatedDelayTest, DepthZeroIsExactElevenSampleDelay)
{
    const Signal x = randomSignal(2, 3000, 81);
    for (const int block : {1, 7, 64, 500})
    {
        SCOPED_TRACE(block);
        ModulatedDelay delay;
        delay.prepare(2, 48000.0);
        EXPECT_EQ(delay.setParameters(0.0f, 0.0f, 1.0f, 0.0f, 0.0f), 0.0f);
        EXPECT_EQ(delay.historyLength(), 15);
        const Signal y = runDelay(delay, x, block);
        const float tolerance = block == 64 ? 1e-6f : 0.0f; // FFT head at 128 oversampled
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < x.length(); ++n)
            {
                const float expected = n < 11 ? 0.0f : x.channelData(c)[n - 11];
                ASSERT_NEAR(y.channelData(c)[n], expected, tolerance) << c << " " << n;
            }
    }
}

// With depth d the delay wanders between d and 3 d (plus the interpolator's 3.5 samples): an
// impulse shows up only inside that window, and the delay really moves.
TEST(ModulatedDelayTest, ModulatedDelayStaysWithinBounds)
{
    const double fs = 48000.0;
    const float depth = 0.002f; // 96 samples
    const int spacing = 600;
    const int impulses = 80;
    const double low = depth * fs - 1.0;
    const double high = 3.0 * depth * fs + 8.0;
    for (const int block : {64, 333})
    {
        SCOPED_TRACE(block);
        ModulatedDelay delay;
        delay.prepare(1, fs);
        EXPECT_FLOAT_EQ(delay.setParameters(0.0f, depth, 5.0f, 0.0f, 0.0f), depth);
        Signal x(1, spacing * impulses, 0.0f);
        for (int i = 0; i < impulses; ++i)
            x.mutableChannelData(0)[i * spacing] = 1.0f;
        const Signal y = runDelay(delay, x, block);
        double minCentroid = 1e9;
        double maxCentroid = -1e9;
        for (int i = 0; i < impulses; ++i)
        {
            double weight = 0.0;
            double moment = 0.0;
            float peak = 0.0f;
            for (int d = 0; d < spacing; ++d)
            {
                const float v = std::fabs(y.channelData(0)[i * spacing + d]);
                if (v > 1e-6f)
                {
                    EXPECT_GE(d, low) << "impulse " << i;
                    EXPECT_LE(d, high) << "impulse " << i;
                }
                weight += v;
                moment += v * d;
                peak = std::max(peak, v);
            }
            EXPECT_GT(peak, 0.3f) << "impulse " << i;
            minCentroid = std::min(minCentroid, moment / weight);
            maxCentroid = std::max(maxCentroid, moment / weight);
        }
        EXPECT_GT(maxCentroid - minCentroid, 5.0);
    }
}

TEST(ModulatedDelayTest, HistoryFollowsTheDepth)
{
    ModulatedDelay delay;
    delay.prepare(2, 48000.0);
    EXPECT_EQ(delay.queuedHistory(), 0);
    // Silence until the parameters are set.
    const Signal x = randomSignal(2, 256, 82);
    const Signal before = delay.process(x);
    ASSERT_EQ(before.channels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(before.channelData(c)[n], 0.0f);

    struct Step
    {
        float centre;
        float depth;
        int history;
    };
    // trunc(2 x 48000 x (max(centre, depth) + 2 depth)), at least 15, in double from the float
    // arguments (0.01f + 0.002f is just below 0.012).
    const Step steps[] = {{0.0f, 0.002f, 576},
                          {0.0f, 0.003f, 864},
                          {0.01f, 0.001f, 1151},
                          {0.0f, 0.0005f, 144},
                          {0.0f, 0.0f, 15}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.depth);
        delay.setParameters(s.centre, s.depth, 1.0f, 0.0f, 0.0f);
        EXPECT_EQ(delay.historyLength(), s.history);
        EXPECT_EQ(delay.queuedHistory(), s.history);
        delay.process(x.slice(0, 100));
        EXPECT_EQ(delay.queuedHistory(), s.history);
    }
    // prepare forgets the parameters again.
    delay.prepare(2, 48000.0);
    const Signal after = delay.process(x);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(after.channelData(1)[n], 0.0f);
}

TEST(ModulatedDelayTest, ResetEqualsFreshDelay)
{
    const Signal x = randomSignal(1, 2000, 83);
    ModulatedDelay used;
    used.prepare(1, 44100.0);
    used.setParameters(0.001f, 0.0f, 1.0f, 0.0f, 0.0f);
    runDelay(used, randomSignal(1, 1000, 84), 100);
    used.reset();
    ModulatedDelay fresh;
    fresh.prepare(1, 44100.0);
    fresh.setParameters(0.001f, 0.0f, 1.0f, 0.0f, 0.0f);
    const Signal a = runDelay(used, x, 100);
    const Signal b = runDelay(fresh, x, 100);
    for (int n = 0; n < x.length(); ++n)
        ASSERT_EQ(a.channelData(0)[n], b.channelData(0)[n]) << n;
}

// The read position of a sample must not depend on where its block starts: blocks of 32768
// give what blocks of 512 give, to float rounding of the interpolation alone.
TEST(ModulatedDelayTest, LongBlocksReadWhereShortOnesDo)
{
    const Signal x = randomSignal(1, 3 * 32768, 85);
    auto run = [&x](int block)
    {
        ModulatedDelay delay;
        delay.prepare(1, 96000.0);
        delay.setParameters(0.0f, 0.003f, 1.0f, 0.0f, 0.0f);
        return runDelay(delay, x, block);
    };
    const Signal a = run(512);
    const Signal b = run(32768);
    double worst = 0.0;
    for (int n = 0; n < x.length(); ++n)
        worst = std::max(worst,
                         static_cast<double>(std::fabs(a.channelData(0)[n] - b.channelData(0)[n])));
    EXPECT_LT(worst, 1e-5);
}

// Against the reference (the interpolator on FirFilter, the history on a SignalQueue), over
// rates, depths, channel counts, block lengths and a depth change on the way: equal to float
// rounding (the two interpolate with other summation orders).
TEST(ModulatedDelayTest, EqualsReference)
{
    struct Case
    {
        int channels;
        double rate;
        float depth;
        float modulationRate;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {2, 48000.0, 0.0006f, 1.0f, {512}},      {1, 44100.0, 0.003f, 0.3f, {1, 37, 300}},
        {4, 96000.0, 0.0012f, 5.0f, {64, 4096}}, {2, 48000.0, 0.03f, 0.1f, {9000, 7}},
        {2, 48000.0, 0.0f, 1.0f, {128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.channels << " channels, " << c.rate << " Hz, depth " << c.depth);
        ModulatedDelay delay;
        testing::ReferenceModulatedDelay reference;
        delay.prepare(c.channels, c.rate);
        reference.prepare(c.channels, c.rate);
        delay.setParameters(0.0f, c.depth, c.modulationRate, 0.0f, 0.0f);
        reference.setParameters(0.0f, c.depth, c.modulationRate, 0.0f, 0.0f);
        const Signal x = randomSignal(c.channels, 40000, 86);
        double worst = 0.0;
        std::size_t next = 0;
        for (int position = 0; position < x.length();)
        {
            const int n = std::min(c.blocks[next++ % c.blocks.size()], x.length() - position);
            if (position >= 20000 && position - n < 20000)
            {
                delay.setParameters(0.0f, c.depth * 0.5f, c.modulationRate, 0.0f, 0.0f);
                reference.setParameters(0.0f, c.depth * 0.5f, c.modulationRate, 0.0f, 0.0f);
            }
            const Signal in = x.slice(position, n);
            const Signal a = delay.process(in);
            const Signal b = reference.process(in);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int t = 0; t < n; ++t)
                    worst = std::max(worst, static_cast<double>(std::fabs(a.channelData(ch)[t] -
                                                                          b.channelData(ch)[t])));
            position += n;
        }
        EXPECT_LT(worst, 2e-6);
    }
}

// The AVX2 loops round exactly as the plain ones: over block lengths around their vector
// widths, shared and distinct modulation per channel, and a depth change on the way.
TEST(ModulatedDelayTest, FastPathEqualsPlainLoops)
{
    if (vorn::ipp::codePath() != vorn::ipp::CodePath::Avx2Fma)
        GTEST_SKIP() << "no AVX2 on this processor";
    for (const float correlation : {0.0f, 0.6f})
    {
        SCOPED_TRACE(correlation);
        ModulatedDelay fast;
        ModulatedDelay plain;
        for (ModulatedDelay* d : {&fast, &plain})
        {
            d->prepare(2, 48000.0);
            d->setParameters(0.001f, 0.004f, 2.0f, 0.25f, correlation);
        }
        const Signal x = randomSignal(2, 30000, 88);
        const int blocks[] = {1, 3, 4, 7, 8, 9, 37, 64, 512, 4100};
        Signal a(2, 4100);
        Signal b(2, 4100);
        int next = 0;
        for (int position = 0; position < x.length();)
        {
            const int n = std::min(blocks[next++ % 10], x.length() - position);
            if (position >= 15000 && position - n < 15000)
                for (ModulatedDelay* d : {&fast, &plain})
                    d->setParameters(0.0f, 0.002f, 5.0f, 0.25f, correlation);
            const Signal in = x.slice(position, n);
            fast.process(in, a);
            plain.processPlain(in, b);
            for (int ch = 0; ch < 2; ++ch)
                for (int t = 0; t < n; ++t)
                    ASSERT_EQ(a.channelData(ch)[t], b.channelData(ch)[t])
                        << ch << " " << position + t;
            position += n;
        }
    }
}

TEST(ModulatedDelayTest, BlocksAllocateNothing)
{
    ModulatedDelay delay;
    delay.prepare(4, 48000.0);
    delay.setParameters(0.0f, 0.03f, 0.1f, 0.0f, 0.0f);
    const Signal x = randomSignal(4, 9000, 87);
    std::vector<Signal> slices;
    for (const int n : {1, 37, 512, 4096, 9000})
        slices.push_back(x.slice(0, n));
    Signal out(4, 9000);
    vorn::testing::AllocationCounter counter;
    for (const Signal& s : slices)
        delay.process(s, out);
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace vorn::audio
