// Reverb engine under what hosts and files throw at it: very long blocks, bad samples, extreme
// sample rates.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vorn::audio
{
namespace
{

using R = Reverberation;
using testing::randomSignal;
using testing::render;

// Root-mean-square of a - b relative to that of b, in dB.
double relativeDifferenceDb(const Signal& a, const Signal& b)
{
    double difference = 0.0;
    double reference = 0.0;
    for (int c = 0; c < b.channels(); ++c)
        for (int t = 0; t < b.length(); ++t)
        {
            const double d = static_cast<double>(a.channelData(c)[t]) - b.channelData(c)[t];
            difference += d * d;
            reference += static_cast<double>(b.channelData(c)[t]) * b.channelData(c)[t];
        }
    return 10.0 * std::log10(difference / reference);
}

// The factory default sound (decay 2.4 s, wet -12 dB), stereo, prepared for `block`.
std::unique_ptr<R> factoryDefault(double rate, int block)
{
    auto engine = std::make_unique<R>();
    engine->maxBlockSize = block;
    EXPECT_TRUE(engine->prepare(SignalFormat(2, rate), SignalFormat(2, rate)));
    testing::setParameters(*engine, {{R::decayTime, 2.4f}, {R::wetLevel, -12.0f}});
    engine->reset();
    return engine;
}

// Offline renders use long host blocks; the output must not depend on them.
TEST(ReverberationLongBlockTest, LongBlocksEqualShortOnes)
{
    for (const double rate : {48000.0, 96000.0})
    {
        // A second of noise, then the tail.
        Signal x(2, static_cast<int>(3 * rate), 0.0f);
        x.write(0, randomSignal(2, static_cast<int>(rate), 7));
        auto reference = factoryDefault(rate, 512);
        const Signal expected = render(*reference, x, 512);
        for (const int block : {8192, 16384})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, block " << block);
            auto engine = factoryDefault(rate, block);
            const double db = relativeDifferenceDb(render(*engine, x, block), expected);
            std::printf("rate %.0f block %d vs 512: %.1f dB\n", rate, block, db);
            EXPECT_LT(db, -100.0);
        }
    }
}

bool allFinite(const Signal& s)
{
    for (int c = 0; c < s.channels(); ++c)
        for (int t = 0; t < s.length(); ++t)
            if (!std::isfinite(s.channelData(c)[t]))
                return false;
    return true;
}

struct BadSampleCase
{
    int inputs;
    int outputs;
    int channel;
    float value;
};

// One NaN or infinite sample is silence: the output equals that of the same run with a 0 there,
// sample for sample, on every channel, before and after the bad sample.
TEST(ReverberationBadSampleTest, NonFiniteInputIsSilence)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const BadSampleCase cases[] = {
        {2, 2, 0, std::numeric_limits<float>::quiet_NaN()},
        {2, 2, 1, inf},
        {1, 1, 0, -inf},
        {1, 2, 0, std::numeric_limits<float>::quiet_NaN()},
        {6, 6, 4, inf},
        {2, 6, 1, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const BadSampleCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.inputs << " -> " << c.outputs << ", channel "
                                          << c.channel << ", " << c.value);
        const Signal clean = randomSignal(c.inputs, 24000, 17);
        Signal bad = clean;
        bad.mutableChannelData(c.channel)[5000] = c.value;
        Signal zeroed = clean;
        zeroed.mutableChannelData(c.channel)[5000] = 0.0f;
        auto make = [&c]
        {
            auto engine = std::make_unique<R>();
            EXPECT_TRUE(
                engine->prepare(SignalFormat(c.inputs, 48000.0), SignalFormat(c.outputs, 48000.0)));
            testing::setParameters(*engine, {{R::wetLevel, 0.0f}});
            engine->reset();
            return engine;
        };
        auto a = make();
        auto b = make();
        const Signal y = render(*a, bad, 512);
        const Signal expected = render(*b, zeroed, 512);
        EXPECT_TRUE(allFinite(y));
        EXPECT_EQ(testing::maxDifference(y, expected), 0.0);
        EXPECT_GT(testing::peak(y, 20000, 24000), 0.01);
    }
}

// A finite sample big enough to overflow the network: the output stays finite, the state
// starts again from silence, and the reverb goes on sounding (it neither mutes nor stays
// non-finite until a reset).
TEST(ReverberationBadSampleTest, OverflowClearsTheStateAndGoesOn)
{
    for (const float dryDb : {0.0f, 18.0f})
    {
        SCOPED_TRACE(dryDb);
        auto make = [dryDb]
        {
            auto engine = std::make_unique<R>();
            EXPECT_TRUE(engine->prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
            testing::setParameters(*engine, {{R::wetLevel, 0.0f}, {R::dryLevel, dryDb}});
            engine->reset();
            return engine;
        };
        const Signal clean = randomSignal(2, 96000, 23);
        Signal huge = clean;
        huge.mutableChannelData(0)[4000] = 3e38f;
        huge.mutableChannelData(1)[4001] = -3e38f;
        auto a = make();
        auto b = make();
        const Signal y = render(*a, huge, 512);
        const Signal expected = render(*b, clean, 512);
        EXPECT_TRUE(allFinite(y));
        // The last half second: the same level as without the huge samples.
        auto energy = [](const Signal& s)
        {
            double e = 0.0;
            for (int c = 0; c < s.channels(); ++c)
                for (int t = 72000; t < 96000; ++t)
                    e += static_cast<double>(s.channelData(c)[t]) * s.channelData(c)[t];
            return e;
        };
        EXPECT_NEAR(energy(y) / energy(expected), 1.0, 0.2);
    }
}

struct ExtremeBassCase
{
    double rate;
    float crossover;
    float bassRatio;
    float roomSize;
    float decay;
    int noiseSeconds;
};

// Short decays with the bass decaying at a fifth or twice the rate, in large rooms, at rates
// where the lines' shelves turn extreme (gain ratios from 1e-12 to past the float range between
// the bands, poles within 1e-9 of the unit circle). The network stays stable: its output stays
// finite and bounded, the overflow guard never fires, and a second after the input stops the
// tail has decayed by more than 60 dB.
TEST(ReverberationStabilityTest, ExtremeBassDecaysStayStable)
{
    const ExtremeBassCase cases[] = {
        {8000.0, 50.0f, 20.0f, 100.0f, 0.1f, 2},    {8000.0, 3600.0f, 20.0f, 50.0f, 0.1f, 2},
        {44100.0, 1283.0f, 20.0f, 100.0f, 0.1f, 2}, {48000.0, 20000.0f, 20.0f, 40.0f, 0.1f, 2},
        {48000.0, 50.0f, 20.0f, 100.0f, 0.1f, 2},   {48000.0, 50.0f, 200.0f, 100.0f, 0.1f, 2},
        {96000.0, 61.0f, 200.0f, 100.0f, 0.1f, 2},  {192000.0, 50.0f, 180.0f, 75.0f, 0.1f, 2},
        {384000.0, 50.0f, 150.0f, 75.0f, 0.1f, 2},  {768000.0, 50.0f, 180.0f, 100.0f, 0.42f, 4},
    };
    for (const ExtremeBassCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, crossover " << c.crossover
                                          << ", bass ratio " << c.bassRatio << ", room "
                                          << c.roomSize << ", decay " << c.decay);
        R engine;
        engine.maxBlockSize = 4096;
        ASSERT_TRUE(engine.prepare(SignalFormat(2, c.rate), SignalFormat(2, c.rate)));
        testing::setParameters(engine, {{R::decayTime, c.decay},
                                        {R::bassDecayRatio, c.bassRatio},
                                        {R::bassCrossover, c.crossover},
                                        {R::roomSize, c.roomSize},
                                        {R::dryLevel, -48.0f},
                                        {R::wetLevel, 0.0f},
                                        {R::earlyLevel, -48.0f}});
        engine.reset();
        const int second = static_cast<int>(c.rate);
        const int stop = c.noiseSeconds * second;
        Signal x(2, stop + second, 0.0f);
        x.write(0, randomSignal(2, stop, 5));
        const Signal y = render(engine, x, 4096);
        EXPECT_EQ(engine.getOverflowResets(), 0);
        EXPECT_TRUE(allFinite(y));
        const double level = testing::peak(y, 0, stop);
        EXPECT_LT(level, 10.0);
        EXPECT_LT(testing::peak(y, stop + 3 * second / 4, stop + second), 1e-3 * level);
    }
}

// Every rate up to 768 kHz is served with every parameter at its extreme: the largest room with
// the longest pattern, the longest decay and pre-delay. The dry signal passes and the wet one
// sounds.
TEST(ReverberationRateTest, HighRatesServeEveryParameter)
{
    for (const double rate : {176400.0, 384000.0, 768000.0})
    {
        SCOPED_TRACE(rate);
        R engine;
        engine.maxBlockSize = 4096;
        ASSERT_TRUE(engine.prepare(SignalFormat(2, rate), SignalFormat(2, rate)));
        for (const int pattern : {9, 10})
        {
            SCOPED_TRACE(pattern);
            ASSERT_NO_THROW(testing::setParameters(engine, {{R::roomSize, 100.0f},
                                                            {R::roomPattern, pattern},
                                                            {R::decayTime, 32.0f},
                                                            {R::preDelay, 500.0f},
                                                            {R::wetLevel, 0.0f}}));
            EXPECT_FALSE(engine.isResponseDirty());
            EXPECT_FALSE(engine.isEqualizerDirty());
        }
        engine.reset();
        const int total = static_cast<int>(0.6 * rate);
        const Signal y = render(engine, testing::impulse(2, total), 4096);
        EXPECT_TRUE(allFinite(y));
        EXPECT_FLOAT_EQ(y.channelData(0)[0], 1.0f); // dry at 0 dB; the wet part waits 500 ms
        EXPECT_GT(testing::peak(y, static_cast<int>(0.5 * rate) + 1, total), 1e-3);
    }
}

// A rate the engine cannot serve is refused with false, never an exception, and leaves the
// engine unprepared (silent) until a prepare succeeds.
TEST(ReverberationRateTest, UnservableRatesAreRefused)
{
    for (const double rate : {0.5, 768001.0, 1.0e7, 1.0e12})
    {
        SCOPED_TRACE(rate);
        R engine;
        bool accepted = true;
        ASSERT_NO_THROW(accepted = engine.prepare(SignalFormat(2, rate), SignalFormat(2, rate)));
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(engine.isPrepared());
        EXPECT_EQ(testing::peak(engine.process(randomSignal(2, 64, 3), false)), 0.0);
        ASSERT_TRUE(engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
        EXPECT_GT(testing::peak(engine.process(randomSignal(2, 64, 3), false)), 0.1);
    }
}

} // namespace
} // namespace vorn::audio
