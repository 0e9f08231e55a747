// The feedback network: its fast path equals the plain loops bit for bit, and its topology (which
// line feeds which, with what share of the input) and its damping filters show in the first
// arrival of an impulse on every line.
#include "reverb/dsp/LineNetwork.h"

#include "reverb/dsp/tests/ConvolutionReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace vorn::audio
{
namespace
{

using testing::randomSignal;
using testing::TestRandom;

std::array<float, LineNetwork::lineCount> lineTimes()
{
    std::array<float, LineNetwork::lineCount> times{};
    for (int k = 0; k < LineNetwork::lineCount; ++k)
        times[static_cast<std::size_t>(k)] =
            1.0f / (30.0f - static_cast<float>(k) * 16.75f / 16.0f);
    return times;
}

LineNetwork::Design design(float gain, double pole, double shelfGain)
{
    LineNetwork::Design d;
    for (int k = 0; k < LineNetwork::lineCount; ++k)
    {
        d.gains[static_cast<std::size_t>(k)] = gain * (1.0f - 0.01f * static_cast<float>(k));
        d.damping.push_back(onePoleLowpass(pole + 0.01 * k));
        d.shelves.push_back(highShelf(300.0 + 20.0 * k, shelfGain, 48000.0));
    }
    return d;
}

// Random blocks, a room change and a design change on the way, with and without shelves, for
// 1, 2 and 4 channels: the fast path gives exactly what the plain loops give.
TEST(LineNetworkTest, FastPathEqualsPlainLoops)
{
    for (const int channels : {1, 2, 4})
        for (const bool shelves : {false, true})
        {
            SCOPED_TRACE(std::to_string(channels) + (shelves ? " with shelves" : ""));
            LineNetwork fast;
            LineNetwork plain;
            for (LineNetwork* n : {&fast, &plain})
            {
                n->prepare(channels, 48000.0, lineTimes(), 5.0f);
                n->setSize(1.4f);
                n->setDesign(design(0.24f, 0.3, 0.7));
            }
            const Signal x = randomSignal(channels, 40000, 9);
            Signal a(channels, x.length(), 0.0f);
            Signal b(channels, x.length(), 0.0f);
            TestRandom random(10);
            for (int position = 0, block = 0; position < x.length(); ++block)
            {
                const int n = std::min(1 + random.below(3000), x.length() - position);
                if (block == 4)
                    for (LineNetwork* network : {&fast, &plain})
                        network->setDesign(design(0.2f, 0.5, 1.4));
                if (block == 9)
                    for (LineNetwork* network : {&fast, &plain})
                        network->setSize(2.0f);
                const Signal in = x.slice(position, n);
                Signal outA(channels, n);
                Signal outB(channels, n);
                fast.process(in, outA, shelves);
                plain.processPlain(in, outB, shelves);
                a.write(position, outA);
                b.write(position, outB);
                position += n;
            }
            for (int c = 0; c < channels; ++c)
                for (int t = 0; t < x.length(); ++t)
                    ASSERT_EQ(a.channelData(c)[t], b.channelData(c)[t]) << c << " " << t;
            EXPECT_GT(std::fabs(a.channelData(0)[x.length() - 1]), 0.0f);
        }
}

// An impulse on internal channel 0 reaches line k of channel c with 0.65 when c is 0 and 0.35
// when channel 0 is the line's exchange partner (two channels: the other one; four channels:
// the pair partner on odd lines and the front/rear partner on even lines). After its length the
// line comes out through the butterfly with the Hadamard sign of line 15, times its gain,
// through its damping lowpass ((1 - p) p^n). Every line has its own length, so every first
// arrival shows alone.
TEST(LineNetworkTest, FirstArrivalsShowTheTopology)
{
    for (const int channels : {1, 2, 4})
    {
        SCOPED_TRACE(channels);
        LineNetwork network;
        network.prepare(channels, 48000.0, lineTimes(), 5.0f);
        network.setSize(1.0f);
        // Small, so that the second passes (from twice the shortest line on, gain squared) stay
        // far below the first arrivals.
        const float gain = 1e-5f;
        constexpr double pole = 0.25;
        LineNetwork::Design d;
        for (int k = 0; k < LineNetwork::lineCount; ++k)
        {
            d.gains[static_cast<std::size_t>(k)] = gain;
            d.damping.push_back(onePoleLowpass(pole));
            d.shelves.push_back(highShelf(300.0, 1.0, 48000.0));
        }
        network.setDesign(d);
        const int total = 4000;
        Signal x(channels, total, 0.0f);
        x.mutableChannelData(0)[0] = 1.0f;
        Signal y(channels, total);
        network.process(x, y, false);

        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < LineNetwork::lineCount; ++k)
            {
                SCOPED_TRACE(::testing::Message() << "channel " << c << ", line " << k);
                int partner = c;
                if (channels == 2)
                    partner = c ^ 1;
                else if (channels == 4)
                    partner = k % 2 == 1 ? c ^ 1 : (c + 2) % 4;
                const double feed = (c == 0 ? 0.65 : 0.0) + (partner == 0 ? 0.35 : 0.0);
                const double sign =
                    __builtin_popcount(static_cast<unsigned>(k)) % 2 == 0 ? 1.0 : -1.0;
                const int arrival = network.length(c, k);
                ASSERT_LT(arrival + 2, total);
                for (int n = 0; n < 3; ++n)
                {
                    const double expected = sign * gain * feed * (1.0 - pole) * std::pow(pole, n);
                    EXPECT_NEAR(y.channelData(c)[arrival + n], expected, 1e-4 * gain) << n;
                }
            }
        // Nothing before the shortest line.
        for (int c = 0; c < channels; ++c)
            for (int t = 0; t < network.length(c, 0); ++t)
                ASSERT_EQ(y.channelData(c)[t], 0.0f) << c << " " << t;
    }
}

} // namespace
} // namespace vorn::audio
