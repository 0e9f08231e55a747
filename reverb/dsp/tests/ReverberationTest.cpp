// Reverb engine: parameters, prepare and routing, and block processing.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace vorn::audio
{
namespace
{

using R = Reverberation;
using testing::impulse;
using testing::maxDifference;
using testing::peak;
using testing::randomSignal;
using testing::render;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A stereo 48 kHz engine with the given parameters, reset.
std::unique_ptr<R> stereoEngine(const testing::ParameterList& parameters = {},
                                const SignalFormat& in = SignalFormat(2, 48000.0),
                                const SignalFormat& out = SignalFormat(2, 48000.0))
{
    auto engine = std::make_unique<R>();
    EXPECT_TRUE(engine->prepare(in, out));
    testing::setParameters(*engine, parameters);
    engine->reset();
    return engine;
}

// ---------------------------------------------------------------------------------------------
// Parameters

struct ParameterRow
{
    int index;
    float minimum;
    float maximum;
    float defaultValue;
};

TEST(ReverberationParametersTest, RangesAndDefaults)
{
    // clang-format off
    const ParameterRow table[] = {
        {R::dryLevel, -48, 18, 0},            {R::wetLevel, -48, 18, -15},
        {R::decayTime, 0.1f, 32, 2},          {R::bassDecayRatio, 20, 200, 100},
        {R::bassCrossover, 50, 20000, 250},   {R::dampingFrequency, 1000, 20000, 12000},
        {R::preDelay, 0, 500, 0},             {R::roomSize, 0, 100, 30},
        {R::width, 0, 100, 100},              {R::modulationRate, 0.1f, 5, 1},
        {R::modulationDepth, 0, 100, 20},     {R::earlyLevel, -48, 18, 0},
        {R::roomPattern, 0, 10, 2},           {R::highPassFrequency, 1, 5000, 10},
        {R::highPassSlope, 3, 24, 24},        {R::lowShelfFrequency, 20, 20000, 200},
        {R::lowShelfGain, -12, 12, 0},        {R::lowShelfSlope, 3, 24, 12},
        {R::highShelfFrequency, 20, 20000, 2000}, {R::highShelfGain, -12, 12, 0},
        {R::highShelfSlope, 3, 24, 12},       {R::lowPassFrequency, 200, 25000, 8000},
        {R::lowPassSlope, 3, 24, 6},          {R::wetOnly, 0, 1, 0},
        {R::earlyOnly, 0, 1, 0},              {R::earlyOff, 0, 1, 0},
    };
    // clang-format on
    ASSERT_EQ(std::size(table), static_cast<std::size_t>(R::parameterCount));
    R engine;
    for (std::size_t i = 0; i < std::size(table); ++i)
    {
        const ParameterRow& row = table[i];
        SCOPED_TRACE(row.index);
        EXPECT_EQ(row.index, static_cast<int>(i));
        float lo = 0.0f, hi = 0.0f;
        engine.getParameterRange(row.index, lo, hi);
        EXPECT_EQ(lo, row.minimum);
        EXPECT_EQ(hi, row.maximum);
        EXPECT_EQ(engine.getParameter(row.index), row.defaultValue);
    }
}

TEST(ReverberationParametersTest, NewEngineIsMono48k)
{
    R engine;
    EXPECT_EQ(engine.getInputFormat(), SignalFormat(1, 48000.0));
    EXPECT_EQ(engine.getOutputFormat(), SignalFormat(1, 48000.0));
    EXPECT_EQ(engine.getInternalChannels(), 1);
    EXPECT_FALSE(engine.isMultiChannel());
    EXPECT_TRUE(engine.isPrepared());
    EXPECT_EQ(engine.getParameter(R::roomPattern), 2.0f);
    EXPECT_EQ(engine.getLatency(), (LatencyInfo{0, 0, 1.0}));
    EXPECT_FALSE(engine.isResponseDirty());
    EXPECT_FALSE(engine.isEqualizerDirty());
}

struct SetterCase
{
    int index;
    float value;
    float stored;
};

TEST(ReverberationParametersTest, SetterRules)
{
    const SetterCase cases[] = {
        {R::roomPattern, 3.4f, 3.0f},
        {R::roomPattern, 3.6f, 4.0f},
        {R::roomPattern, 2.5f, 3.0f},
        {R::roomPattern, -7.0f, 0.0f},
        {R::roomPattern, 99.0f, 10.0f},
        {R::roomSize, 150.0f, 100.0f},
        {R::roomSize, -1.0f, 0.0f},
        {R::decayTime, 0.01f, 0.1f},
        {R::lowPassFrequency, 1e9f, 25000.0f},
        {R::dryLevel, -1e30f, -48.0f},
        {R::wetOnly, 0.5f, 0.0f},
        {R::wetOnly, 0.51f, 1.0f},
        {R::earlyOnly, 7.0f, 1.0f},
        {R::earlyOff, 0.2f, 0.0f},
        {R::width, 37.5f, 37.5f},
        {R::preDelay, std::numeric_limits<float>::infinity(), 500.0f},
    };
    R engine;
    for (const SetterCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.index << " <- " << c.value);
        engine.setParameter(c.index, c.value, false);
        EXPECT_EQ(engine.getParameter(c.index), c.stored);
    }
}

// NaN is ignored: nothing stored and no side effect, for every parameter; update still runs.
TEST(ReverberationParametersTest, NanIsIgnored)
{
    R engine;
    ASSERT_TRUE(engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
    const int line = engine.getLineLength(1, 15);
    const float gain = engine.getLineGain(3);
    const int delay = engine.getPreDelaySamples();
    for (int i = 0; i < R::parameterCount; ++i)
    {
        SCOPED_TRACE(i);
        const float before = engine.getParameter(i);
        engine.setParameter(i, nan, false);
        EXPECT_EQ(engine.getParameter(i), before);
        EXPECT_FALSE(engine.isResponseDirty());
        EXPECT_FALSE(engine.isEqualizerDirty());
    }
    EXPECT_EQ(engine.getLineLength(1, 15), line);
    EXPECT_EQ(engine.getLineGain(3), gain);
    EXPECT_EQ(engine.getPreDelaySamples(), delay);

    engine.setParameter(R::highShelfGain, 6.0f, false);
    EXPECT_TRUE(engine.isEqualizerDirty());
    engine.setParameter(R::highShelfGain, nan, true);
    EXPECT_EQ(engine.getParameter(R::highShelfGain), 6.0f);
    EXPECT_FALSE(engine.isEqualizerDirty());
    EXPECT_FALSE(engine.isResponseDirty());
    // Output stays finite.
    const Signal y = render(engine, randomSignal(2, 2048, 3), 256);
    EXPECT_TRUE(std::isfinite(peak(y)));
}

TEST(ReverberationParametersTest, UnchangedValueStillUpdates)
{
    R engine;
    engine.setParameter(R::lowPassFrequency, 8000.0f, false); // the default: nothing to do
    EXPECT_FALSE(engine.isEqualizerDirty());
    engine.setParameter(R::lowPassFrequency, 5000.0f, false);
    EXPECT_TRUE(engine.isEqualizerDirty());
    EXPECT_TRUE(engine.isResponseDirty());
    engine.setParameter(R::lowPassFrequency, 5000.0f, true);
    EXPECT_FALSE(engine.isEqualizerDirty());
    EXPECT_FALSE(engine.isResponseDirty());
}

// Which changes act at once and which wait for update.
TEST(ReverberationParametersTest, SideEffects)
{
    R engine;
    const int line = engine.getLineLength(0, 0);
    EXPECT_EQ(line, 3520); // 2.2 x (1/30 s) x 48 kHz
    engine.setParameter(R::roomSize, 0.0f, false);
    EXPECT_EQ(engine.getLineLength(0, 0), 1600);
    EXPECT_TRUE(engine.isResponseDirty());
    EXPECT_FALSE(engine.isEqualizerDirty());
    engine.update();
    EXPECT_FALSE(engine.isResponseDirty());

    const float gain = engine.getLineGain(0);
    engine.setParameter(R::decayTime, 8.0f, false);
    EXPECT_GT(engine.getLineGain(0), gain);
    EXPECT_NEAR(engine.getLineGain(0), std::pow(1000.0, -(1.0 / 30.0) / 8.0) / 4.0, 1e-6);
    EXPECT_TRUE(engine.isResponseDirty());

    engine.setParameter(R::wetLevel, 0.0f, false);
    engine.setParameter(R::width, 20.0f, false);
    engine.setParameter(R::earlyOnly, 1.0f, false);
    engine.update();
    EXPECT_FALSE(engine.isResponseDirty());
    EXPECT_FALSE(engine.isEqualizerDirty());
}

TEST(ReverberationParametersTest, IndexOutsideTableRaises)
{
    R engine;
    for (const int index : {-1, static_cast<int>(R::parameterCount), 1000})
    {
        SCOPED_TRACE(index);
        float lo = 5.0f, hi = 6.0f;
        try
        {
            engine.setParameter(index, 1.0f, true);
            FAIL() << "no exception";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "Parameter index");
        }
        EXPECT_THROW(engine.getParameter(index), std::out_of_range);
        EXPECT_THROW(engine.getParameterRange(index, lo, hi), std::out_of_range);
        EXPECT_EQ(lo, 5.0f);
        EXPECT_EQ(hi, 6.0f);
    }
    const R fresh;
    for (int i = 0; i < R::parameterCount; ++i)
        EXPECT_EQ(engine.getParameter(i), const_cast<R&>(fresh).getParameter(i));
    EXPECT_FALSE(engine.isResponseDirty());
}

// ---------------------------------------------------------------------------------------------
// prepare

struct RoutingCase
{
    int in;
    int out;
    int internal;
    bool multi;
};

TEST(ReverberationPrepareTest, Routing)
{
    const RoutingCase cases[] = {
        {1, 1, 1, false}, {2, 2, 2, false}, {2, 6, 4, true}, {6, 2, 2, true}, {1, 2, 2, true},
        {2, 1, 1, true},  {6, 6, 4, true},  {4, 4, 4, true}, {3, 3, 4, true},
    };
    R engine;
    for (const RoutingCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in << " -> " << c.out);
        ASSERT_TRUE(engine.prepare(SignalFormat(c.in, 44100.0), SignalFormat(c.out, 44100.0)));
        EXPECT_EQ(engine.getInternalChannels(), c.internal);
        EXPECT_EQ(engine.isMultiChannel(), c.multi);
        EXPECT_EQ(engine.getInputFormat(), SignalFormat(c.in, 44100.0));
        EXPECT_EQ(engine.getOutputFormat(), SignalFormat(c.out, 44100.0));
        const Signal y = engine.process(randomSignal(c.in, 300, 1), false);
        EXPECT_EQ(y.channels(), c.out);
        EXPECT_EQ(y.length(), 300);
        EXPECT_TRUE(std::isfinite(peak(y)));
    }
    // Equal stereo layouts: the dry path is the input itself.
    ASSERT_TRUE(engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
    engine.setParameter(R::earlyOnly, 1.0f, false);
    engine.setParameter(R::earlyOff, 1.0f, false);
    const Signal x = randomSignal(2, 64, 2);
    EXPECT_EQ(maxDifference(engine.process(x, false), x), 0.0);
}

// A rate that is unequal, not positive or not finite fails; the engine then gives silence of
// the output channel count until a prepare succeeds.
TEST(ReverberationPrepareTest, BadRatesFail)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> rates[] = {
        {44100.0, 48000.0},           {0.0, 0.0}, {-48000.0, -48000.0},
        {std::nan(""), std::nan("")}, {inf, inf},
    };
    for (const auto& [in, out] : rates)
    {
        SCOPED_TRACE(::testing::Message() << in << " / " << out);
        R engine;
        EXPECT_FALSE(engine.prepare(SignalFormat(2, in), SignalFormat(6, out)));
        EXPECT_FALSE(engine.isPrepared());
        engine.setParameter(R::roomSize, 80.0f, true);
        engine.setParameter(R::preDelay, 20.0f, true);
        engine.update();
        engine.reset();
        const Signal y = engine.process(randomSignal(2, 500, 4), false);
        ASSERT_EQ(y.channels(), 6);
        ASSERT_EQ(y.length(), 500);
        EXPECT_EQ(peak(y), 0.0);

        ASSERT_TRUE(engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
        EXPECT_TRUE(engine.isPrepared());
        // Values set while unprepared are applied by the successful prepare.
        EXPECT_EQ(engine.getPreDelaySamples(), 960);
        EXPECT_EQ(engine.getLineLength(0, 0), static_cast<int>(4.2f * (1.0f / 30.0f) * 48000.0));
        const Signal z = engine.process(impulse(2, 4096), false);
        EXPECT_GT(peak(z), 0.0);
    }
}

TEST(ReverberationPrepareTest, MalformedFormatsFail)
{
    R engine;
    SignalFormat short_layout(2, 48000.0);
    short_layout.layout.pop_back();
    EXPECT_FALSE(engine.prepare(short_layout, short_layout));
    EXPECT_FALSE(engine.prepare(SignalFormat(0, 48000.0), SignalFormat(0, 48000.0)));
    EXPECT_EQ(engine.process(Signal(0, 10), false).channels(), 0);
    ASSERT_TRUE(engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0)));
    EXPECT_THROW(engine.process(Signal(1, 10, 0.0f), false), std::invalid_argument);
}

TEST(ReverberationPrepareTest, PreDelaySamples)
{
    R engine;
    EXPECT_EQ(engine.getPreDelayMaxSamples(), 24000);
    engine.setParameter(R::preDelay, 10.0f, false);
    EXPECT_EQ(engine.getPreDelaySamples(), 480);
    ASSERT_TRUE(engine.prepare(SignalFormat(2, 96000.0), SignalFormat(2, 96000.0)));
    EXPECT_EQ(engine.getPreDelayMaxSamples(), 48000);
    EXPECT_EQ(engine.getPreDelaySamples(), 960);
}

// ---------------------------------------------------------------------------------------------
// Processing

// 10 ms of pre-delay moves the whole early-only response by exactly 480 samples at 48 kHz.
TEST(ReverberationProcessTest, PreDelayShiftsOnsetBy480)
{
    const testing::ParameterList base = {{R::earlyOnly, 1.0f}, {R::wetOnly, 1.0f}};
    auto plain = stereoEngine(base);
    testing::ParameterList delayed = base;
    delayed.push_back({R::preDelay, 10.0f});
    auto late = stereoEngine(delayed);
    const Signal x = impulse(2, 16384, 0, 100);
    const Signal a = render(*plain, x, 512);
    const Signal b = render(*late, x, 512);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        for (int t = 0; t < 480; ++t)
            ASSERT_EQ(b.channelData(c)[t], 0.0f) << t;
        for (int t = 480; t < x.length(); ++t)
            ASSERT_EQ(b.channelData(c)[t], a.channelData(c)[t - 480]) << t;
    }
    // Before the impulse only the rounding noise of the block's transforms.
    EXPECT_LT(peak(a, 0, 100), 1e-9 * peak(a));
    EXPECT_GT(peak(a, 100, 200), 0.0);
}

struct BlockCase
{
    const char* name;
    int fixed;     // reference block length
    int randomMax; // 0: second run with blocks of `other`; else random lengths 1..randomMax
    int other;
    float modulationDepth;
    int length;
    // Relative tolerance: the modulated delay reads at float positions counted from the block
    // start, so its rounding depends a little on where blocks begin.
    double tolerance;
};

class ReverberationBlockTest : public ::testing::TestWithParam<BlockCase>
{
};

// The output does not depend on how the host cuts the stream into blocks.
TEST_P(ReverberationBlockTest, IndependentOfBlockLength)
{
    const BlockCase c = GetParam();
    const testing::ParameterList parameters = {
        {R::modulationDepth, c.modulationDepth}, {R::wetLevel, 0.0f}, {R::roomSize, 10.0f}};
    auto a = stereoEngine(parameters);
    auto b = stereoEngine(parameters);
    const Signal x = randomSignal(2, c.length, 11);
    const Signal ya = render(*a, x, c.fixed);
    testing::TestRandom random(5);
    const Signal yb = c.randomMax > 0
                          ? render(*b, x, [&](int) { return 1 + random.below(c.randomMax); })
                          : render(*b, x, c.other);
    EXPECT_LT(maxDifference(ya, yb), c.tolerance * peak(ya));
    EXPECT_GT(peak(ya), 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Reverberation, ReverberationBlockTest,
    ::testing::Values(BlockCase{"random", 512, 4096, 0, 0.0f, 30000, 2e-5},
                      BlockCase{"randomModulated", 512, 4096, 0, 60.0f, 30000, 5e-4},
                      BlockCase{"longBlocks", 10000, 0, 500, 0.0f, 30000, 2e-5},
                      BlockCase{"longBlocksModulated", 10000, 0, 500, 20.0f, 30000, 5e-4},
                      BlockCase{"singleSamples", 4096, 0, 1, 20.0f, 3000, 5e-4}),
    [](const ::testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

// The dry signal is sample-aligned and nothing wet comes before the input.
TEST(ReverberationProcessTest, DryPathAlignedAndCausal)
{
    for (const int pattern : {2, 5}) // pattern 5 has a reflection at 0 ms
    {
        SCOPED_TRACE(pattern);
        auto full =
            stereoEngine({{R::roomPattern, static_cast<float>(pattern)}, {R::dryLevel, -6.0f}});
        auto wet = stereoEngine({{R::roomPattern, static_cast<float>(pattern)},
                                 {R::dryLevel, -6.0f},
                                 {R::wetOnly, 1.0f}});
        const Signal x = impulse(2, 8192, 1, 3000);
        const Signal a = render(*full, x, 256);
        const Signal b = render(*wet, x, 256);
        // Nothing before the impulse but the rounding noise of the block's transforms.
        EXPECT_LT(peak(a, 0, 3000), 1e-9);
        EXPECT_LT(peak(b, 0, 3000), 1e-9);
        const float dry = std::pow(10.0f, -6.0f / 20.0f);
        for (int t = 0; t < x.length(); ++t)
        {
            EXPECT_NEAR(a.channelData(1)[t] - b.channelData(1)[t], t == 3000 ? dry : 0.0f, 1e-6)
                << t;
            EXPECT_NEAR(a.channelData(0)[t], b.channelData(0)[t], 1e-6) << t;
        }
        EXPECT_GT(peak(b), 1e-3);
    }
}

// Silence gate: decay 0.1 s gives a limit of 0.2 s, after which the routed input comes back
// without gain; the frozen tail shows whether a block was gated.
class ReverberationSilenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = stereoEngine({{R::decayTime, 0.1f}, {R::dryLevel, -6.0f}});
        // A loud start fills the tail.
        engine->process(randomSignal(2, 4800, 9), false);
    }

    // Silent blocks until just past the limit.
    void waitOut(bool bypassed)
    {
        for (int i = 0; i < 11; ++i)
            engine->process(Signal(2, 960, 0.0f), bypassed);
    }

    std::unique_ptr<R> engine;
};

TEST_F(ReverberationSilenceTest, GatedAfterLimit)
{
    waitOut(false);
    EXPECT_NEAR(engine->getSilenceTime(), 0.22f, 1e-5);
    // Below the threshold (also large negative values only just under it) is still silent.
    Signal quiet(2, 480, 2.5e-6f);
    quiet.mutableChannelData(1)[7] = -2.5e-6f;
    const Signal y = engine->process(quiet, false);
    EXPECT_EQ(maxDifference(y, quiet), 0.0); // routed input, no dry gain
}

TEST_F(ReverberationSilenceTest, NegativeBlockIsNotSilent)
{
    waitOut(false);
    engine->setParameter(R::wetOnly, 1.0f, false);
    // A loud block with no positive sample: processed, so a fully wet setting does not leak it.
    const Signal x(2, 480, -0.5f);
    const Signal y = engine->process(x, false);
    EXPECT_EQ(engine->getSilenceTime(), 0.0f);
    EXPECT_GT(maxDifference(y, x), 0.1);
}

TEST_F(ReverberationSilenceTest, SampleAboveThresholdRestarts)
{
    waitOut(false);
    Signal x(2, 480, 0.0f);
    x.mutableChannelData(0)[100] = 1e-3f;
    const Signal y = engine->process(x, false);
    EXPECT_EQ(engine->getSilenceTime(), 0.0f);
    // Processed again: the dry gain (-6 dB) applies instead of the routed input at unity.
    EXPECT_NEAR(y.channelData(0)[100], 0.5e-3f, 2e-5f);
}

TEST_F(ReverberationSilenceTest, BypassAdvancesTimer)
{
    waitOut(true);
    const Signal y = engine->process(Signal(2, 480, 0.0f), false);
    EXPECT_EQ(peak(y), 0.0); // gated: the frozen tail stays frozen
    // A bypassed loud block restarts the timer: the next silent block runs the tail.
    const Signal loud = randomSignal(2, 480, 4);
    EXPECT_EQ(maxDifference(engine->process(loud, true), loud), 0.0);
    EXPECT_EQ(engine->getSilenceTime(), 0.0f);
    EXPECT_GT(peak(engine->process(Signal(2, 480, 0.0f), false)), 1e-4);
}

// Stereo in, 5.1 out, tail only: LFE silent, centre = sqrt(0.5) (L + R) of the wet signal, the
// rear outputs get the rear internal channels.
TEST(ReverberationProcessTest, StereoToSurround)
{
    auto engine = stereoEngine({{R::earlyOff, 1.0f}, {R::wetOnly, 1.0f}, {R::wetLevel, 0.0f}},
                               SignalFormat(2, 48000.0), SignalFormat(6, 48000.0));
    const Signal x = randomSignal(2, 12000, 21, 2000.0);
    const Signal y = render(*engine, x, 1000);
    ASSERT_EQ(y.channels(), 6); // L R C LFE RL RR
    EXPECT_EQ(peak(y.channel(3)), 0.0);
    const double level = peak(y);
    EXPECT_GT(level, 0.01);
    for (int t = 0; t < y.length(); ++t)
    {
        const double expected =
            std::sqrt(0.5) * (y.channelData(0)[t] + static_cast<double>(y.channelData(1)[t]));
        ASSERT_NEAR(y.channelData(2)[t], expected, 1e-5 * level) << t;
    }
    EXPECT_GT(peak(y.channel(4)), 0.1 * level);
    EXPECT_GT(maxDifference(y.channel(0), y.channel(4)), 0.01 * level);

    // With the dry path: L and R carry the input, C and the rears do not.
    auto dry = stereoEngine({{R::earlyOff, 1.0f}, {R::earlyOnly, 1.0f}}, SignalFormat(2, 48000.0),
                            SignalFormat(6, 48000.0));
    const Signal d = dry->process(x.slice(0, 512), false);
    EXPECT_EQ(maxDifference(d.channel(0), x.slice(0, 512).channel(0)), 0.0);
    EXPECT_EQ(maxDifference(d.channel(1), x.slice(0, 512).channel(1)), 0.0);
    for (const int c : {2, 3, 4, 5})
        EXPECT_EQ(peak(d.channel(c)), 0.0) << c;
}

TEST(ReverberationProcessTest, LowFrequencyChannelsGetNoEarlyResponse)
{
    const SignalFormat lrl(3, 48000.0); // L, R, LFE
    auto engine =
        stereoEngine({{R::earlyOnly, 1.0f}, {R::wetOnly, 1.0f}, {R::wetLevel, 0.0f}}, lrl, lrl);
    EXPECT_EQ(peak(render(*engine, impulse(3, 6000, 2), 1000)), 0.0);
    const Signal y = render(*engine, impulse(3, 6000, 0), 1000);
    EXPECT_EQ(peak(y.channel(2)), 0.0);
    EXPECT_GT(peak(y.channel(0)), 1e-3);
}

// Width 0: every speaker output carries the channel sum times sqrt(1/N).
TEST(ReverberationProcessTest, WidthZero)
{
    const testing::ParameterList base = {{R::wetOnly, 1.0f}, {R::wetLevel, 0.0f}};
    auto wide = stereoEngine(base);
    testing::ParameterList narrowList = base;
    narrowList.push_back({R::width, 0.0f});
    auto narrow = stereoEngine(narrowList);
    const Signal x = randomSignal(2, 6000, 8, 1500.0);
    const Signal a = render(*wide, x, 600);
    const Signal b = render(*narrow, x, 600);
    for (int t = 0; t < a.length(); ++t)
    {
        const float m = (a.channelData(0)[t] + a.channelData(1)[t]) * std::sqrt(0.5f);
        ASSERT_NEAR(b.channelData(0)[t], m, 1e-6) << t;
        ASSERT_EQ(b.channelData(1)[t], b.channelData(0)[t]) << t;
    }
}

// A wet-level change glides over exactly one block along the raised-cosine ramp; a one-sample
// block switches at once.
TEST(ReverberationProcessTest, GainChangeRampsOverOneBlock)
{
    const testing::ParameterList base = {{R::wetOnly, 1.0f}, {R::wetLevel, 0.0f}};
    auto reference = stereoEngine(base);
    auto ramped = stereoEngine({{R::wetOnly, 1.0f}});
    const Signal x = randomSignal(2, 3 * 512 + 1, 12, 800.0);
    const float start = std::pow(10.0f, -15.0f / 20.0f);

    const Signal a0 = reference->process(x.slice(0, 512), false);
    const Signal b0 = ramped->process(x.slice(0, 512), false);
    EXPECT_LT(maxDifference(b0, a0 * start), 1e-6);

    ramped->setParameter(R::wetLevel, 0.0f, false);
    const Signal a1 = reference->process(x.slice(512, 512), false);
    const Signal b1 = ramped->process(x.slice(512, 512), false);
    const Signal ramp = raisedCosineRamp(2, 512, start, 1.0f);
    EXPECT_LT(maxDifference(b1, a1 * ramp), 1e-6);

    const Signal a2 = reference->process(x.slice(1024, 512), false);
    const Signal b2 = ramped->process(x.slice(1024, 512), false);
    EXPECT_EQ(maxDifference(b2, a2), 0.0);

    // One sample with a change: the new gain at once, no exception.
    ramped->setParameter(R::wetLevel, -6.0f, false);
    reference->setParameter(R::wetLevel, -6.0f, false);
    reference->setParameter(R::wetLevel, 0.0f, false);
    Signal b3;
    ASSERT_NO_THROW(b3 = ramped->process(x.slice(1536, 1), false));
    const Signal a3 = reference->process(x.slice(1536, 1), false);
    EXPECT_NEAR(b3.channelData(0)[0], a3.channelData(0)[0] * std::pow(10.0f, -6.0f / 20.0f), 1e-7);
}

// Switches: early-only plus early-off is the full wet signal; both together are silence;
// wet-only at -48 dB is almost silent.
TEST(ReverberationProcessTest, SwitchCombinations)
{
    const Signal x = randomSignal(2, 9000, 30, 1200.0);
    auto run = [&x](const testing::ParameterList& switches)
    {
        testing::ParameterList p = {{R::wetOnly, 1.0f}, {R::wetLevel, 0.0f}};
        p.insert(p.end(), switches.begin(), switches.end());
        auto engine = stereoEngine(p);
        return render(*engine, x, 700);
    };
    const Signal full = run({});
    const Signal early = run({{R::earlyOnly, 1.0f}});
    const Signal tail = run({{R::earlyOff, 1.0f}});
    const Signal none = run({{R::earlyOnly, 1.0f}, {R::earlyOff, 1.0f}});
    EXPECT_LT(maxDifference(full, early + tail), 1e-5 * peak(full));
    EXPECT_GT(peak(early), 0.01 * peak(full));
    EXPECT_GT(peak(tail), 0.01 * peak(full));
    EXPECT_EQ(peak(none), 0.0);
    const Signal quiet = run({{R::wetLevel, -48.0f}});
    EXPECT_LT(maxDifference(quiet, full * std::pow(10.0f, -48.0f / 20.0f)), 1e-6);
    EXPECT_LT(peak(quiet), 0.01 * peak(x));
    // Without wet-only and with both parts off the output is the dry input.
    auto dryOnly = stereoEngine({{R::earlyOnly, 1.0f}, {R::earlyOff, 1.0f}});
    EXPECT_EQ(maxDifference(render(*dryOnly, x, 700), x), 0.0);
}

// The early response's absolute level through the engine: for an impulse on the left input, the
// energy at each output is what the room pattern gives, burst by burst (independent unit noise:
// the amplitudes and side gains squared times the envelope's energy, times the equaliser
// kernel's energy, times the early level), whatever the pattern, room and early level. The
// noise makes each burst's energy vary by a few per cent; a wrong gain anywhere on the way is
// a factor, not a few per cent.
TEST(ReverberationProcessTest, EarlyResponseLevel)
{
    constexpr double fs = 48000.0;
    struct Case
    {
        int pattern;
        float roomSize;
        float earlyLevel;
    };
    for (const Case c : {Case{9, 100.0f, 0.0f}, Case{2, 30.0f, -12.0f}, Case{6, 60.0f, 6.0f},
                         Case{0, 50.0f, -6.0f}})
    {
        SCOPED_TRACE(::testing::Message() << "pattern " << c.pattern << ", room " << c.roomSize
                                          << ", early level " << c.earlyLevel);
        auto engine = stereoEngine({{R::earlyOnly, 1.0f},
                                    {R::wetOnly, 1.0f},
                                    {R::wetLevel, 0.0f},
                                    {R::roomPattern, static_cast<float>(c.pattern)},
                                    {R::roomSize, c.roomSize},
                                    {R::earlyLevel, c.earlyLevel}});
        const auto records = roomPatternRecords(c.pattern);
        const double size = 1.0 + 4.0 * c.roomSize / 100.0;
        const double h = 0.003 * size;
        const double decay = 2.0;
        double latest = 0.0;
        for (const auto& r : records)
            latest = std::max(latest, static_cast<double>(r.time));
        const double e = std::max(static_cast<double>(c.earlyLevel), -24.0);
        const double q = std::pow(1000.0, -1.0 / (decay * 1000.0)) *
                         std::pow(std::pow(10.0, -e / 20.0), 1.0 / (latest * size));
        const double e0 = std::pow(10.0, -1.2);
        double same = 0.0;
        double opposite = 0.0;
        for (const auto& r : records)
        {
            const int na = static_cast<int>(r.spread * h / 10.0 * fs);
            const int nb = static_cast<int>(r.spread * h * fs);
            double envelope = 0.0;
            for (int n = 0; n < na; ++n)
                envelope += std::pow(e0 * std::pow(e0, -static_cast<double>(n) / na), 2.0);
            for (int j = 0; j < nb; ++j)
                envelope += std::pow(std::pow(e0, static_cast<double>(j) / nb), 2.0);
            const double amplitude =
                std::pow(q, size * r.time) * 0.01 * std::pow(10.0, r.level / 20.0);
            same += amplitude * amplitude * 0.25 * (1.0 + r.side) * envelope;
            opposite += amplitude * amplitude * 0.25 * (1.0 - r.side) * envelope;
        }
        const Signal kernel =
            makeEqualizerKernel(EqualizerSettings{}, fs, earlyKernelLength(fs), 1);
        double kernelEnergy = 0.0;
        for (int t = 0; t < kernel.length(); ++t)
            kernelEnergy +=
                static_cast<double>(kernel.channelData(0)[t]) * kernel.channelData(0)[t];
        const double scale = std::pow(10.0, c.earlyLevel / 10.0) * kernelEnergy;

        const Signal y = render(*engine, impulse(2, 40000), 512);
        auto energy = [&y](int channel)
        {
            double sum = 0.0;
            for (int t = 0; t < y.length(); ++t)
                sum += static_cast<double>(y.channelData(channel)[t]) * y.channelData(channel)[t];
            return sum;
        };
        EXPECT_NEAR(energy(0) / (same * scale), 1.0, 0.15);
        EXPECT_NEAR(energy(1) / (opposite * scale), 1.0, 0.15);
    }
}

// reset empties the tail: afterwards the engine answers like a new one.
TEST(ReverberationProcessTest, ResetEqualsFreshEngine)
{
    // Without modulation: its noise source runs on through a reset.
    auto used = stereoEngine({{R::wetLevel, 0.0f}, {R::modulationDepth, 0.0f}});
    render(*used, randomSignal(2, 7000, 40), 512);
    used->reset();
    auto fresh = stereoEngine({{R::wetLevel, 0.0f}, {R::modulationDepth, 0.0f}});
    const Signal x = randomSignal(2, 5000, 41);
    const Signal a = render(*used, x, 512);
    const Signal b = render(*fresh, x, 512);
    EXPECT_LT(maxDifference(a, b), 1e-6 * peak(b));
}

} // namespace
} // namespace vorn::audio
