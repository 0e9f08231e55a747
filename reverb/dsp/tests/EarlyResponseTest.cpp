// Early response synthesis, equaliser kernel and phase decorrelator of the reverb engine.
#include "reverb/dsp/EarlyResponse.h"
#include "reverb/dsp/PhaseDecorrelator.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vorn::audio
{
namespace
{

// First and last index with a non-zero sample in channel `channel` of s; (-1, -1) when none.
std::pair<int, int> extent(const Signal& s, int channel)
{
    int first = -1;
    int last = -1;
    for (int t = 0; t < s.length(); ++t)
    {
        if (s.channelData(channel)[t] != 0.0f)
        {
            if (first < 0)
                first = t;
            last = t;
        }
    }
    return {first, last};
}

TEST(RoomPatternTest, RecordCounts)
{
    const int counts[roomPatternCount] = {12, 14, 7, 6, 8, 11, 11, 8, 12, 20, 12};
    for (int p = 0; p < roomPatternCount; ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(static_cast<int>(roomPatternRecords(p).size()), counts[p]);
        // Times rise through every table.
        const auto records = roomPatternRecords(p);
        for (std::size_t i = 1; i < records.size(); ++i)
            EXPECT_GT(records[i].time, records[i - 1].time);
    }
    EXPECT_TRUE(roomPatternRecords(-1).empty());
    EXPECT_TRUE(roomPatternRecords(roomPatternCount).empty());
    EXPECT_EQ(roomPatternRecords(9).back().time, 50.0f);
    EXPECT_EQ(roomPatternRecords(10).back().time, 60.0f);
}

// With room size 0 (factor 1) and pattern 0 the first burst starts at 3 ms and the last one
// (30 ms, spread 4.9) runs for 4.9 x (0.3 + 3) ms; a rear output of a front input hears every
// reflection 3 x 6 = 18 ms later.
TEST(EarlyReflectionsTest, PlacementWithRoomSizeZero)
{
    constexpr double fs = 48000.0;
    EarlyResponseSettings settings;
    settings.roomSize = 0.0f;
    settings.roomPattern = 0;
    const SignalFormat quad(4, fs); // L, R, RL, RR
    const std::vector<Signal> r = earlyReflections(quad, quad, settings);
    ASSERT_EQ(r.size(), 4u);
    const float h = 0.003f; // burst unit at room size 0
    const int attack = static_cast<int>(static_cast<double>(4.9f * (h / 10.0f)) * fs);
    const int decay = static_cast<int>(static_cast<double>(4.9f * h) * fs);
    const int lastStart = static_cast<int>(30.0f * 0.001f * fs);
    const int rear = static_cast<int>(18.0f * 0.001f * fs);

    // Output L from input L: no front-to-back offset.
    const auto [first, last] = extent(r[0], 0);
    EXPECT_EQ(first, static_cast<int>(3.0f * 0.001f * fs));
    EXPECT_EQ(last, lastStart + attack + decay - 1);
    // Output RL from input L (d = 1): every reflection moves by L3 = 18 ms.
    const auto [rearFirst, rearLast] = extent(r[2], 0);
    EXPECT_NEAR(rearFirst, first + rear, 1);
    EXPECT_NEAR(rearLast, last + rear, 1);
    // Every response holds the longest reflection plus the largest offset.
    EXPECT_GT(r[2].length(), rearLast);
}

TEST(EarlyReflectionsTest, LowFrequencyChannelsGetNothing)
{
    const SignalFormat lrl(3, 48000.0); // L, R, LFE
    const std::vector<Signal> r = earlyReflections(lrl, lrl, EarlyResponseSettings{});
    ASSERT_EQ(r.size(), 3u);
    for (int o = 0; o < 3; ++o)
    {
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(::testing::Message() << "output " << o << " input " << i);
            const bool silent = o == 2 || i == 2;
            EXPECT_EQ(testing::peak(r[static_cast<std::size_t>(o)].channel(i)) == 0.0, silent);
        }
    }
}

// earlyLevel E lowers the reflection at time t by E x (1 - t / T) dB (T the pattern's last
// time), before the decay and each record's level: the earliest nearly E dB down, the last not
// at all. Pattern 2 at room size 0 has a stretch (5-10 ms) where only its first burst sounds and
// one (41.5-46.5 ms) where only its last one does; the noise is the same for both settings.
TEST(EarlyReflectionsTest, EarlyLevelSlope)
{
    constexpr double fs = 48000.0;
    const SignalFormat mono(1, fs);
    EarlyResponseSettings flat;
    flat.roomSize = 0.0f;
    flat.roomPattern = 2;
    EarlyResponseSettings sloped = flat;
    sloped.earlyLevel = -12.0f;
    const Signal a = earlyReflections(mono, mono, flat)[0];
    const Signal b = earlyReflections(mono, mono, sloped)[0];
    const float finalGain = std::pow(10.0f, -12.0f / 20.0f); // applied after equalisation

    auto ratioAt = [&](double ms)
    {
        const int t = static_cast<int>(ms * 0.001 * fs);
        return finalGain * b.channelData(0)[t] / a.channelData(0)[t];
    };
    for (double ms : {5.5, 7.0, 9.5})
        EXPECT_NEAR(ratioAt(ms), std::pow(10.0, -12.0 / 20.0 * (1.0 - 5.0 / 30.0)), 1e-4) << ms;
    for (double ms : {42.0, 44.0, 46.0})
        EXPECT_NEAR(ratioAt(ms), 1.0, 1e-4) << ms;
    // Below -24 dB the slope stops growing.
    EarlyResponseSettings deep = flat;
    deep.earlyLevel = -48.0f;
    EarlyResponseSettings limit = flat;
    limit.earlyLevel = -24.0f;
    EXPECT_EQ(testing::maxDifference(earlyReflections(mono, mono, deep)[0],
                                     earlyReflections(mono, mono, limit)[0]),
              0.0);
}

// A burst is the generator's noise under the envelope, times the side gain of each output.
TEST(MakeReflectionTest, EnvelopeAndSideGains)
{
    constexpr double fs = 48000.0;
    const SignalFormat stereo(2, fs);
    const float attack = 0.001f;
    const float decay = 0.004f;
    const int na = static_cast<int>(attack * fs);
    const int nb = static_cast<int>(decay * fs);
    const double e0 = std::pow(10.0f, -1.2f);
    struct Case
    {
        float side;
        double left, right; // gains at L and R for a source at L
    };
    for (const Case c :
         {Case{1.0f, std::sqrt(0.5), 0.0}, Case{-1.0f, 0.0, std::sqrt(0.5)}, Case{0.0f, 0.5, 0.5}})
    {
        SCOPED_TRACE(c.side);
        NoiseGenerator noise(2, 1.0f, 0.0f, 0);
        NoiseGenerator reference(2, 1.0f, 0.0f, 0);
        const Signal burst = makeReflection(stereo, stereo, 0, attack, decay, c.side, noise);
        const Signal raw = reference.generate(na + nb);
        ASSERT_EQ(burst.length(), na + nb);
        for (int n : {0, na / 2, na, na + nb / 2, na + nb - 1})
        {
            const double envelope = n < na ? e0 * std::pow(e0, -static_cast<double>(n) / na)
                                           : std::pow(e0, static_cast<double>(n - na) / nb);
            EXPECT_NEAR(burst.channelData(0)[n], raw.channelData(0)[n] * envelope * c.left, 1e-5)
                << n;
            EXPECT_NEAR(burst.channelData(1)[n], raw.channelData(1)[n] * envelope * c.right, 1e-5)
                << n;
        }
    }
}

// The kernel is the frequency-sampling design: its DFT equals the target magnitudes times the
// linear-phase term of a delay of K / 2 samples, (-1)^k.
TEST(EqualizerKernelTest, FrequencySamplingOracle)
{
    constexpr double fs = 48000.0;
    constexpr int K = 256;
    EqualizerSettings eq;
    eq.highPassFrequency = 300.0f;
    eq.lowShelfGain = 6.0f;
    eq.highShelfGain = -9.0f;
    eq.lowPassFrequency = 9000.0f;
    eq.lowPassSlope = 18.0f;
    const Signal kernel = makeEqualizerKernel(eq, fs, K, 2);
    ASSERT_EQ(kernel.channels(), 2);
    ASSERT_EQ(kernel.length(), K);
    const Signal target = equalizerMagnitudes(eq, fs, K / 2 + 1);
    const float* h = kernel.channelData(0);
    for (int j = 1; j < K / 2; ++j)
        EXPECT_NEAR(h[K / 2 + j], h[K / 2 - j], 1e-7) << j;
    for (int k = 0; k <= K / 2; ++k)
    {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < K; ++n)
            sum += static_cast<double>(h[n]) * std::polar(1.0, -2.0 * std::numbers::pi * k * n / K);
        const double expected = target.channelData(0)[k] * (k % 2 == 0 ? 1.0 : -1.0);
        EXPECT_NEAR(sum.real(), expected, 1e-5) << k;
        EXPECT_NEAR(sum.imag(), 0.0, 1e-5) << k;
    }
    EXPECT_EQ(testing::maxDifference(kernel.channel(0), kernel.channel(1)), 0.0);
    EXPECT_EQ(earlyKernelLength(44100.0), 2048);
    EXPECT_EQ(earlyKernelLength(48000.0), 2048);
    EXPECT_EQ(earlyKernelLength(96000.0), 4096);
}

// Filtering with an even-length kernel lands its centre one sample after the input sample.
TEST(EqualizerKernelTest, FilterWithKernelIsOneSampleLate)
{
    const Signal kernel = makeEqualizerKernel(EqualizerSettings{}, 48000.0, 64, 1);
    const Signal y = filterWithKernel(testing::impulse(1, 200, 0, 100), kernel);
    ASSERT_EQ(y.length(), 200);
    for (int t = 0; t < 200; ++t)
    {
        const int j = t - 100 + 31; // kernel tap reaching output t
        const float expected = j >= 0 && j < 64 ? kernel.channelData(0)[j] : 0.0f;
        EXPECT_NEAR(y.channelData(0)[t], expected, 1e-6) << t;
    }
    EXPECT_NEAR(y.channelData(0)[101], kernel.channelData(0)[32], 1e-6);
}

struct DecorrelatorCase
{
    double rate;
    int length;
    int bins;
};

class PhaseDecorrelatorTest : public ::testing::TestWithParam<DecorrelatorCase>
{
};

TEST_P(PhaseDecorrelatorTest, SizesAndFlatMagnitude)
{
    const DecorrelatorCase c = GetParam();
    PhaseDecorrelator d;
    d.prepare(SignalFormat(2, c.rate), 0.1f, 0.6f);
    EXPECT_EQ(d.length(), c.length);
    EXPECT_EQ(d.binCount(), c.bins);
    const Signal ir = d.impulseResponse(Signal(1, d.binCount(), 1.0f));
    ASSERT_EQ(ir.channels(), 2);
    ASSERT_EQ(ir.length(), c.length);
    // Every channel gets the same phases (one seed for all channels).
    EXPECT_EQ(testing::maxDifference(ir.channel(0), ir.channel(1)), 0.0);

    // The magnitude of the cut response, averaged over thirds of an octave, stays within 1 dB.
    const int n = d.transformSize();
    Signal padded(1, n, 0.0f);
    padded.write(0, ir.channel(0));
    Fft fft;
    ComplexSignal spectrum(1, n / 2 + 1);
    fft.forward(padded, spectrum);
    const double third = std::pow(2.0, 1.0 / 3.0);
    for (double f = 100.0; f * third < 0.45 * c.rate; f *= third)
    {
        const int lo = static_cast<int>(f * n / c.rate);
        const int hi = static_cast<int>(f * third * n / c.rate);
        double power = 0.0;
        for (int k = lo; k < hi; ++k)
            power += std::norm(spectrum.channelData(0)[k]);
        EXPECT_NEAR(10.0 * std::log10(power / (hi - lo)), 0.0, 1.0) << f;
    }
}

// The projection step agrees with its plain form, polarToComplex(1, phase(X)).
TEST(PhaseDecorrelatorStepTest, NormalizeMatchesPolarForm)
{
    const Signal re = testing::randomSignal(2, 257, 61);
    const Signal im = testing::randomSignal(2, 257, 62);
    ComplexSignal x(2, 257);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 257; ++k)
            x.mutableChannelData(c)[k] = {re.channelData(c)[k], im.channelData(c)[k]};
    x.mutableChannelData(1)[5] = 0.0f;
    const ComplexSignal reference = polarToComplex(Signal(2, 257, 1.0f), phase(x));
    PhaseDecorrelator::normalizeMagnitudes(x);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 257; ++k)
            EXPECT_LT(std::abs(x.channelData(c)[k] - reference.channelData(c)[k]), 1e-6f) << k;
}

INSTANTIATE_TEST_SUITE_P(Rates, PhaseDecorrelatorTest,
                         ::testing::Values(DecorrelatorCase{44100.0, 4410, 8193},
                                           DecorrelatorCase{48000.0, 4800, 8193},
                                           DecorrelatorCase{96000.0, 9600, 16385}));

} // namespace
} // namespace vorn::audio
