// Tests of the limiter engine: settings, latency, guard, ceiling on ffmpeg-made material.
#include "limiter/LimiterEngine.h"
#include "limiter/tests/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using vorn::limiter::LimiterEngine;
namespace fx = vorn::limiter::testing;

namespace
{

// Filled into both outputs before a run, so a frame the engine leaves unwritten shows up as 12345
// rather than as a plausible zero or an old sample.
constexpr float poison = 12345.0f;

// Drives an engine over whole signals in host-sized blocks.
struct Runner
{
    LimiterEngine engine;
    // The meters and the countdown live here rather than in run(), so they carry over from block
    // to block and from one run() call to the next. The guard test reads a meter between two runs.
    float inputPeaks[2] = {0.0f, 0.0f};
    float gainMeter = 0.0f;
    std::uint16_t countdown = 1000;

    // Nothing is reset here: a second call continues the same stream, which lets a test split a
    // signal into head and tail or change a setting in between. The block size must be above zero
    // or the loop would not advance, inR must be as long as inL, and the outputs must be other
    // vectors than the inputs because they are overwritten first.
    void run(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
             std::vector<float>& outR, int block)
    {
        outL.assign(inL.size(), poison);
        outR.assign(inR.size(), poison);
        for (std::size_t pos = 0; pos < inL.size(); pos += static_cast<std::size_t>(block))
        {
            // The last block is cut to what is left: 2000 frames in blocks of 64 make 31 full
            // blocks and one of 16.
            const int n = static_cast<int>(std::min<std::size_t>(block, inL.size() - pos));
            const float* in[2] = {inL.data() + pos, inR.data() + pos};
            float* out[2] = {outL.data() + pos, outR.data() + pos};
            engine.process(in, out, inputPeaks, gainMeter, countdown, n);
        }
    }
};

// Exact comparison without tolerance. It works because the steps passed in are powers of two, so
// the division only shifts the exponent and adds no rounding: 0.75 over 0.25 gives exactly 3,
// while 0.8 over 0.25 is not whole.
bool isMultipleOf(double x, double step)
{
    const double q = x / step;
    return q == std::floor(q);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings

struct RateCase
{
    // The rate handed to setSampleRate and the one the engine then reports; they differ when the
    // request is out of range.
    float requested;
    float stored;
    int lookahead;
    int shortWindow;
};

class EngineRateTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(EngineRateTest, DerivesWindowsAndCoefficients)
{
    const RateCase c = GetParam();
    LimiterEngine e;
    e.setSampleRate(c.requested);
    EXPECT_EQ(e.sampleRate(), c.stored);
    EXPECT_EQ(e.lookahead(), c.lookahead);
    // The static function gets the raw request, not the stored rate, so it has to apply the same
    // range rules as setSampleRate.
    EXPECT_EQ(LimiterEngine::lookaheadFor(c.requested), c.lookahead);
    EXPECT_EQ(e.shortWindow(), c.shortWindow);
    EXPECT_EQ(e.longWindow(), 6 * c.shortWindow);

    // Coefficients are rounded to fixed binary steps near their exact values.
    EXPECT_NEAR(e.attackRate(), 1.0 / (c.lookahead + 0.636965), std::ldexp(1.0, -23));
    EXPECT_TRUE(isMultipleOf(e.attackRate(), std::ldexp(1.0, -23)));
    // The factor is applied once per frame to the distance from the release goal. The exponent
    // means that distance shrinks to 1 % in rate / 100.65 frames, about 477 frames or 10 ms at 48
    // kHz.
    EXPECT_NEAR(e.fastRelease(), std::pow(0.01, 100.6500925 / c.stored), std::ldexp(1.0, -23));
    EXPECT_TRUE(isMultipleOf(e.fastRelease(), std::ldexp(1.0, -23)));
    // The same form with a longer time: 1 % is left after about 142 ms for the rise and about 1.4
    // s for the fall. The rise is rounded to a coarser step than the other coefficients, hence
    // 2^-21.
    EXPECT_NEAR(e.slowRise(), std::pow(0.01, 7.0534 / c.stored), std::ldexp(1.0, -21));
    EXPECT_TRUE(isMultipleOf(e.slowRise(), std::ldexp(1.0, -21)));
    EXPECT_NEAR(e.slowFall(), std::pow(0.01, 0.70534 / c.stored), std::ldexp(1.0, -23));
    // A factor of exactly 1 would freeze the slow envelope, since (w - v) x 1 + v is w again. The
    // highest rate comes closest: at 384 kHz the exact value is about 8.5e-6 below 1, some 71
    // steps of 2^-23.
    EXPECT_LT(e.slowFall(), 1.0f);
}

// A request of 5 Hz ends at 44100, while 1000 is raised to 2000 and 500000 lowered to 384000. The
// look-aheads in the table equal the stored rate / 800 rounded down: 44100 gives 55, 2000 gives 2.
INSTANTIATE_TEST_SUITE_P(Rates, EngineRateTest,
                         ::testing::Values(RateCase{5.0f, 44100.0f, 55, 89},
                                           RateCase{44100.0f, 44100.0f, 55, 89},
                                           RateCase{1000.0f, 2000.0f, 2, 4},
                                           RateCase{48000.0f, 48000.0f, 60, 97},
                                           RateCase{500000.0f, 384000.0f, 480, 778}));

TEST(EngineSettingsTest, ConstructionDefaults)
{
    LimiterEngine e;
    EXPECT_EQ(e.threshold(), 32.0f);
    // Levels are held on a scale where full scale is 32, so this default output gain is 31.90625 /
    // 32 = 0.99707, about 0.025 dB below full scale.
    EXPECT_EQ(e.outputGain(), 31.90625);
    EXPECT_EQ(e.sampleRate(), 44100.0f);
    EXPECT_EQ(e.lookahead(), 55);
    EXPECT_FALSE(e.ispEnabled);
}

// The level is 32 x 10^(dB / 20) rounded to a step of 2^-17: -6 dB becomes about 16.04. Being near
// the exact value and being a whole number of steps are checked separately, as either alone would
// let an unrounded or a wrong level pass.
TEST(EngineSettingsTest, ThresholdIsQuantisedInternalLevel)
{
    LimiterEngine e;
    e.setThreshold(0.0f);
    EXPECT_EQ(e.threshold(), 32.0f);
    for (float dB : {-0.1f, -6.0f, -17.3f, -30.0f})
    {
        e.setThreshold(dB);
        const double exact = 32.0 * std::pow(10.0, dB / 20.0);
        EXPECT_NEAR(e.threshold(), exact, std::ldexp(1.0, -17)) << dB;
        EXPECT_TRUE(isMultipleOf(e.threshold(), std::ldexp(1.0, -17))) << dB;
    }
}

struct OutputCase
{
    float dB;
    int k; // the product is taken with 2^k, so U is a multiple of 2^-(k-5)
};

class EngineOutputTest : public ::testing::TestWithParam<OutputCase>
{
};

// Truncation keeps the gain from ending above the requested level. At -6.5 dB the exact value is
// about 15.1408 and k = 16 gives a step of 2^-11, so the gain is 31008 / 2048 = 15.140625. The
// three checks together allow just that one multiple.
TEST_P(EngineOutputTest, GainIsTruncatedWithRangeScaling)
{
    const OutputCase c = GetParam();
    LimiterEngine e;
    e.setOutputLevel(c.dB);
    const double step = std::ldexp(1.0, -(c.k - 5));
    const double exact = 32.0 * std::pow(10.0, c.dB / 20.0);
    EXPECT_TRUE(isMultipleOf(e.outputGain(), step)) << c.dB;
    EXPECT_LE(e.outputGain(), exact);
    EXPECT_GT(e.outputGain(), exact - step);
}

// In these cases k grows by one for each halving of the level, about 6.02 dB, which keeps the
// relative precision similar at low levels. -5.9 and -6.5 dB lie on either side of the first
// change.
INSTANTIATE_TEST_SUITE_P(Levels, EngineOutputTest,
                         ::testing::Values(OutputCase{-0.5f, 15}, OutputCase{-5.9f, 15},
                                           OutputCase{-6.5f, 16}, OutputCase{-13.0f, 17},
                                           OutputCase{-20.0f, 18}, OutputCase{-27.0f, 19},
                                           OutputCase{-30.0f, 19}));

TEST(EngineSettingsTest, OutputCeilingCappedNearFullScale)
{
    LimiterEngine e;
    // Uncapped, these would give 32 and about 31.963, both above the cap of 31.90625. The -0.5 dB
    // case above stays below it and is not affected.
    for (float dB : {0.0f, -0.01f})
    {
        e.setOutputLevel(dB);
        EXPECT_EQ(e.outputGain(), 31.90625) << dB;
    }
}

// ---------------------------------------------------------------------------------------------
// Latency, block independence and the delay lines

struct LatencyCase
{
    float rate;
    bool isp;
    int block;
};

class EngineLatencyTest : public ::testing::TestWithParam<LatencyCase>
{
};

// With silence around one impulse, exactly one output frame may be non-zero, and its position is
// the latency. At 44.1 kHz that is 301 + 55 = 356, or 362 with ISP. The channels get different
// levels and signs so that swapped channels or separate gains would show.
TEST_P(EngineLatencyTest, ImpulseLeavesAfterLookahead)
{
    const LatencyCase c = GetParam();
    const std::size_t frames = 2000;
    // The longest delay tested is 480 frames, so the impulse leaves at frame 781 at the latest,
    // well inside the 2000 frames.
    const std::size_t at = 301;
    std::vector<float> inL(frames, 0.0f), inR(frames, 0.0f), outL, outR;
    inL[at] = 0.25f;
    inR[at] = -0.125f;

    Runner r;
    r.engine.setSampleRate(c.rate);
    r.engine.ispEnabled = c.isp;
    // ISP adds six frames because the detector's 12-tap interpolator works around a sample six
    // frames back, and the audio has to wait for it.
    const std::size_t delay = static_cast<std::size_t>(r.engine.lookahead() + (c.isp ? 6 : 0));
    r.run(inL, inR, outL, outR, c.block);

    for (std::size_t i = 0; i < frames; ++i)
    {
        if (i == at + delay)
        {
            EXPECT_GT(outL[i], 0.0f);
            EXPECT_LT(outR[i], 0.0f);
            EXPECT_NEAR(outR[i] / outL[i], -0.5, 1e-6); // one gain for both channels
        }
        else
        {
            ASSERT_EQ(outL[i], 0.0f) << "frame " << i;
            ASSERT_EQ(outR[i], 0.0f) << "frame " << i;
        }
    }
}

// The block sizes cover single frames, blocks shorter than the delay, and 4096, which takes the
// whole signal in one call.
INSTANTIATE_TEST_SUITE_P(
    RatesAndBlocks, EngineLatencyTest,
    ::testing::Values(LatencyCase{44100.0f, false, 64}, LatencyCase{44100.0f, true, 64},
                      LatencyCase{48000.0f, false, 1}, LatencyCase{48000.0f, true, 7},
                      LatencyCase{96000.0f, false, 511}, LatencyCase{96000.0f, true, 4096},
                      LatencyCase{2000.0f, true, 3}, LatencyCase{384000.0f, false, 4096}));

// The comparison is exact, so the engine's periodic work has to follow its own frame count and not
// the block boundaries. The reference is one call with all 48000 frames.
TEST(EngineBlockTest, OutputIndependentOfBlockSizeAndInPlace)
{
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.4f);
    const std::size_t frames = 48000;
    std::vector<float> inL(frames), inR(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // The level climbs from 0.2 to 2.2 every 9000 frames and then drops back. With the
        // threshold at -9 dB, about 0.355, the noise passes through quiet stretches, limiting and
        // sudden releases.
        const float swell = 0.2f + 2.0f * float(i % 9000) / 9000.0f; // crosses the threshold
        inL[i] = noise(rng) * swell;
        inR[i] = noise(rng) * swell * 0.5f;
    }
    for (bool isp : {false, true})
    {
        Runner ref;
        ref.engine.setThreshold(-9.0f);
        ref.engine.ispEnabled = isp;
        std::vector<float> refL, refR;
        ref.run(inL, inR, refL, refR, static_cast<int>(frames));

        for (int block : {1, 7, 64, 511, 4096})
        {
            Runner r;
            r.engine.setThreshold(-9.0f);
            r.engine.ispEnabled = isp;
            std::vector<float> outL, outR;
            r.run(inL, inR, outL, outR, block);
            ASSERT_EQ(outL, refL) << "block " << block;
            ASSERT_EQ(outR, refR) << "block " << block;
        }

        // In place: the host passes the same buffers for input and output.
        Runner r;
        r.engine.setThreshold(-9.0f);
        r.engine.ispEnabled = isp;
        // Copies, because the call overwrites its own input. Each input sample has to be read
        // before the output is written over it, or the result would differ from the reference.
        std::vector<float> bufL = inL, bufR = inR;
        const float* in[2] = {bufL.data(), bufR.data()};
        float* out[2] = {bufL.data(), bufR.data()};
        r.engine.process(in, out, r.inputPeaks, r.gainMeter, r.countdown, int(frames));
        EXPECT_EQ(bufL, refL);
        EXPECT_EQ(bufR, refR);
    }
}

// At 48 kHz the look-ahead is 60 frames, so an impulse at frame 10 of a 20-frame run is still
// inside the line when the run ends. If kept, it leaves at frame 50 of the silence that follows.
TEST(EngineBlockTest, SameRateKeepsLinesOtherRateClearsThem)
{
    std::vector<float> impulse(20, 0.0f), silence(200, 0.0f), outL, outR;
    impulse[10] = 0.5f;

    Runner keep;
    keep.engine.setSampleRate(48000.0f);
    keep.run(impulse, impulse, outL, outR, 20);
    keep.engine.setSampleRate(48000.0f); // no-op: the impulse is still in the line
    keep.run(silence, silence, outL, outR, 200);
    EXPECT_GT(*std::max_element(outL.begin(), outL.end()), 0.0f);

    Runner change;
    change.engine.setSampleRate(48000.0f);
    change.run(impulse, impulse, outL, outR, 20);
    const float envelope = change.engine.gainEnvelope();
    // The 200 frames of silence outlast the new look-ahead, so an impulse that survived the change
    // would reach the output and fail the check for zero.
    change.engine.setSampleRate(96000.0f); // lines cleared, envelope kept
    EXPECT_EQ(change.engine.gainEnvelope(), envelope);
    change.run(silence, silence, outL, outR, 200);
    EXPECT_EQ(*std::max_element(outL.begin(), outL.end()), 0.0f);
}

// Comparing the storage pointer shows a reallocation on a rate change or reset. The rates jump
// from largest to smallest and back up, so both growing and shrinking windows are tried.
TEST(EngineBlockTest, DelayLinesAllocatedOnceForLargestLookahead)
{
    LimiterEngine e;
    const float* storage = e.lineStorage();
    EXPECT_GE(e.lineCapacity(), static_cast<std::size_t>(LimiterEngine::maxLookahead));
    for (float rate : {384000.0f, 2000.0f, 192000.0f, 44100.0f, 500000.0f})
    {
        e.setSampleRate(rate);
        e.resetState();
        EXPECT_EQ(e.lineStorage(), storage);
    }
}

// ---------------------------------------------------------------------------------------------
// Guard against values the envelope cannot follow

struct GuardCase
{
    // Becomes the suffix of the test name, so it has to be unique and made of letters and digits.
    const char* name;
    float value;
    bool isp;
    // A huge finite value also reaches the interpolator's outer taps, whose small weights
    // bring it below the guard: the envelope then holds that peak like any other.
    bool recovers = true;
};

class EngineGuardTest : public ::testing::TestWithParam<GuardCase>
{
};

// The clean head is run first, then a tail whose frame 0 is the bad sample. That sample's slot is
// therefore outL[n], with n the full delay. The right channel is silenced there too, as both
// channels share one gain, but its meter has to keep showing its own level of about 0.25.
TEST_P(EngineGuardTest, BadSampleBecomesSilenceAndFullScaleMeter)
{
    const GuardCase c = GetParam();
    const std::size_t frames = 4000;
    const std::size_t at = 1500;
    std::vector<float> inL(frames), inR(frames), outL, outR;
    for (std::size_t i = 0; i < frames; ++i)
    {
        inL[i] = 0.3f * std::sin(0.05f * float(i));
        inR[i] = 0.25f * std::sin(0.031f * float(i));
    }

    Runner r;
    r.engine.setSampleRate(48000.0f);
    r.engine.ispEnabled = c.isp;
    const std::size_t n = static_cast<std::size_t>(r.engine.lookahead() + (c.isp ? 6 : 0));
    std::vector<float> headL(inL.begin(), inL.begin() + at), headR(inR.begin(), inR.begin() + at);
    r.run(headL, headR, outL, outR, 256);
    const float peakRBefore = r.inputPeaks[1];

    // One bad sample on the left only.
    inL[at] = c.value;
    std::vector<float> tailL(inL.begin() + at, inL.end()), tailR(inR.begin() + at, inR.end());
    r.run(tailL, tailR, outL, outR, 256);

    EXPECT_GE(r.inputPeaks[0], 1.0f) << "left meter shows full scale";
    EXPECT_LE(r.inputPeaks[1], 0.26f) << "right meter keeps its real level";
    // The meter holds a maximum over the runs, so it may not drop below what the head left in it.
    EXPECT_GE(r.inputPeaks[1], peakRBefore);
    EXPECT_EQ(outL[n], 0.0f);
    EXPECT_EQ(outR[n], 0.0f);
    for (std::size_t i = 0; i < outL.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "frame " << i;
        ASSERT_LE(std::fabs(outL[i]), 1.0f);
    }
    // In this case the envelope holds a huge peak, so the following signal is turned down too far
    // to be counted as loud.
    if (!c.recovers)
    {
        return;
    }
    // Processing carries on with the signal after the bad sample.
    const auto loudAfter = std::count_if(outL.begin() + long(n) + 100, outL.end(),
                                         [](float v) { return std::fabs(v) > 0.05f; });
    EXPECT_GT(loudAfter, 100);
}

// Only the huge finite value with ISP does not recover. An infinity stays infinite under every
// non-zero filter weight, but 1e38 x 0.0166 shrinks to about 1.7e36.
INSTANTIATE_TEST_SUITE_P(
    Values, EngineGuardTest,
    ::testing::Values(GuardCase{"NaN", std::numeric_limits<float>::quiet_NaN(), false},
                      GuardCase{"Inf", std::numeric_limits<float>::infinity(), false},
                      GuardCase{"NegInf", -std::numeric_limits<float>::infinity(), false},
                      GuardCase{"Huge", 1e38f, false},
                      GuardCase{"NaNIsp", std::numeric_limits<float>::quiet_NaN(), true},
                      GuardCase{"InfIsp", std::numeric_limits<float>::infinity(), true},
                      GuardCase{"HugeIsp", -1e38f, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Gain below the threshold and the ceiling on real material

TEST(EngineGainTest, QuietSignalRaisedByCeilingOverThreshold)
{
    const std::size_t frames = 96000;
    std::vector<float> in(frames), outL, outR;
    for (std::size_t i = 0; i < frames; ++i)
    {
        in[i] = 0.1f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 48000.0f); // -20 dBFS
    }
    Runner r;
    r.engine.setSampleRate(48000.0f);
    r.engine.setThreshold(-12.0f);
    r.engine.setOutputLevel(-1.0f);
    r.engine.resetState();
    r.run(in, in, outL, outR, 512);

    // With U at -1 dB and T at -12 dB this is 11 dB, a factor of about 3.55. The sine peaks at
    // 0.1, below the threshold of about 0.251, so it should get this gain throughout.
    const double maxGain = r.engine.outputGain() / r.engine.threshold(); // U / T
    const std::size_t n = static_cast<std::size_t>(r.engine.lookahead());
    // The first 0.1 s is skipped so that the envelope has settled before the gain is judged.
    for (std::size_t i = 4800; i + n < frames; ++i)
    {
        // Near the zero crossings the quotient would be dominated by rounding, so those samples
        // are not judged.
        if (std::fabs(in[i]) < 0.01f)
        {
            continue;
        }
        const double g = outL[i + n] / in[i];
        ASSERT_LE(g, maxGain * (1.0 + 1e-6)) << "frame " << i;
        // The envelope rests at the threshold times 1.0009765625, which makes the real gain about
        // 0.99902 of U / T. The lower bound of 0.999 leaves just enough room for that.
        ASSERT_GE(g, maxGain * 0.999) << "frame " << i;
    }
}

TEST(EngineGainTest, SilenceStaysSilentAndFinite)
{
    std::vector<float> zeros(5 * 48000, 0.0f), outL, outR;
    Runner r;
    r.engine.setSampleRate(48000.0f);
    r.run(zeros, zeros, outL, outR, 4096);
    for (float v : outL)
    {
        ASSERT_EQ(v, 0.0f);
    }
    // The gain is the output level divided by the envelope, so an envelope that sank towards zero
    // in a long silence would make the gain explode at the next sound.
    EXPECT_GE(r.engine.gainEnvelope(), r.engine.threshold() * 0.5f);
}

struct CeilingCase
{
    const char* name;
    const char* graph;
    float thresholdDb;
    float outputDb;
    bool isp;
    // Read only when isp is false: the material is then expected to exceed the ceiling between
    // samples.
    bool expectOvershootWithoutIsp;
};

class EngineCeilingTest : public ::testing::TestWithParam<CeilingCase>
{
};

// ffmpeg makes the material and measures the true peak of the result.
TEST_P(EngineCeilingTest, PeaksStayAtCeiling)
{
    const CeilingCase c = GetParam();
    fx::TempDir dir;
    // An empty path means the folder could not be used, and the later ffmpeg steps would have
    // nowhere to write.
    ASSERT_FALSE(dir.path().empty());
    fx::StereoSignal in;
    ASSERT_TRUE(fx::renderLavfi(dir, c.graph, 44100, 4.0, in)) << "ffmpeg failed: " << c.graph;

    Runner r;
    r.engine.setThreshold(c.thresholdDb);
    r.engine.setOutputLevel(c.outputDb);
    r.engine.ispEnabled = c.isp;
    r.engine.resetState();
    fx::StereoSignal out;
    out.sampleRate = in.sampleRate;
    r.run(in.left, in.right, out.left, out.right, 512);

    // Brings the gain from the internal scale, where full scale is 32, to the linear scale of the
    // samples: an output level of -12 dB gives about 0.251.
    const double ceiling = r.engine.outputGain() / 32.0;
    const float tolerance = 1e-6f;
    double samplePeak = 0.0;
    for (std::size_t i = 0; i < out.frames(); ++i)
    {
        ASSERT_LE(std::fabs(out.left[i]), ceiling + tolerance) << "left frame " << i;
        ASSERT_LE(std::fabs(out.right[i]), ceiling + tolerance) << "right frame " << i;
        // Only the left channel is recorded, which is enough for its one use: showing that the
        // material really reached the ceiling.
        samplePeak = std::max<double>(samplePeak, std::fabs(out.left[i]));
    }
    const double truePeak = fx::measureTruePeak(dir, out);
    ASSERT_GE(truePeak, 0.0) << "ffmpeg true-peak measurement failed";
    // The material drives the limiter. The interpolator errs on the high side near the top
    // of the band, so with it the true peak may stay somewhat below the ceiling.
    EXPECT_GT(c.isp ? truePeak : samplePeak, ceiling * (c.isp ? 0.8 : 0.95));
    // With ISP the true peak may pass the ceiling by 0.5 %, about 0.04 dB. Without it, an
    // overshoot beyond the same margin is demanded where the case says so, which proves that the
    // material has peaks between samples and that the ISP case is a real test.
    if (c.isp)
    {
        EXPECT_LE(truePeak, ceiling * 1.005);
    }
    else if (c.expectOvershootWithoutIsp)
    {
        EXPECT_GT(truePeak, ceiling * 1.005);
    }
}

namespace
{
constexpr const char* pinkGraph = "anoisesrc=color=pink:seed=11:amplitude=1:r=44100,"
                                  "volume=6dB,aformat=channel_layouts=stereo";
// Two high-pass stages leave mostly energy near the top of the band, where samples often miss the
// crest of the wave between them.
constexpr const char* highpassGraph = "anoisesrc=color=white:seed=5:amplitude=0.9:r=44100,"
                                      "highpass=f=9000:poles=2,highpass=f=9000,volume=9dB,"
                                      "aformat=channel_layouts=stereo";
// 11025 Hz is a quarter of the sample rate, so each cycle is sampled at four fixed points. With a
// phase of 0.7 the largest sample is cos(0.7) = 0.765 of the crest, so the 0.6 tone alone shows
// only about 0.459. The part after the bar is the right channel.
constexpr const char* tonesGraph = "aevalsrc=0.6*sin(2*PI*11025*t+0.7)+0.6*sin(2*PI*17000*t)|"
                                   "0.6*sin(2*PI*11025*t+0.2)+0.5*sin(2*PI*17000*t+1):s=44100";
} // namespace

// Each graph runs with and without ISP under the same levels. The last case repeats the tones with
// a much lower threshold and ceiling.
INSTANTIATE_TEST_SUITE_P(
    Material, EngineCeilingTest,
    ::testing::Values(CeilingCase{"PinkIsp", pinkGraph, 0.0f, 0.0f, true, false},
                      CeilingCase{"Pink", pinkGraph, 0.0f, 0.0f, false, false},
                      CeilingCase{"HighpassIsp", highpassGraph, -3.0f, -0.5f, true, false},
                      CeilingCase{"Highpass", highpassGraph, -3.0f, -0.5f, false, true},
                      CeilingCase{"TonesIsp", tonesGraph, -6.0f, 0.0f, true, false},
                      CeilingCase{"Tones", tonesGraph, -6.0f, 0.0f, false, true},
                      CeilingCase{"TonesLowCeilingIsp", tonesGraph, -20.0f, -12.0f, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The input meters carry the detector's peak, so they show the interpolator against a direct
// evaluation of the 12-tap, 4-phase filter.
TEST(EngineIspTest, DetectorPeakMatchesDirectInterpolation)
{
    // clang-format off
    static const double taps[12][4] = {
        {-0.0220665932, -0.0321273804, -0.0291595459, -0.0165920258},
        { 0.0420572758,  0.0604727268,  0.0530773401,  0.0285004377},
        {-0.0722944736, -0.10719502,   -0.0968155861, -0.0532443523},
        { 0.109519362,   0.165168524,   0.152565241,   0.0861662626},
        {-0.178005934,  -0.256623149,  -0.23108232,   -0.129134774},
        { 0.953251123,   0.787033796,   0.534685373,   0.251843691},
        { 0.251843691,   0.534685373,   0.787033796,   0.953251123},
        {-0.129134774,  -0.23108232,   -0.256623149,  -0.178005934},
        { 0.0861662626,  0.152565241,   0.165168524,   0.109519362},
        {-0.0532443523, -0.0968155861, -0.10719502,   -0.0722944736},
        { 0.0285004377,  0.0530773401,  0.0604727268,  0.0420572758},
        {-0.0165920258, -0.0291595459, -0.0321273804, -0.0220665932},
    };
    // clang-format on
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    LimiterEngine e;
    e.ispEnabled = true;
    std::vector<float> x;
    float gainMeter = 0.0f;
    std::uint16_t countdown = 0;
    for (int f = 0; f < 3000; ++f)
    {
        // The level switches between full and a tenth every 250 frames, so small peaks right after
        // large ones are checked too.
        const float s = dist(rng) * (f % 500 < 250 ? 1.0f : 0.1f);
        x.push_back(s);
        const float in[2] = {s, 0.0f};
        const float* ins[2] = {&in[0], &in[1]};
        float outL = 0.0f, outR = 0.0f;
        float* outs[2] = {&outL, &outR};
        float peaks[2] = {0.0f, 0.0f};
        // One frame per call with freshly zeroed meters, so the left meter holds this frame's
        // detector peak alone instead of a running maximum.
        e.process(ins, outs, peaks, gainMeter, countdown, 1);

        // newest sample at tap 0; before the start the history is zero
        auto at = [&](int back) { return f - back >= 0 ? double(x[std::size_t(f - back)]) : 0.0; };
        // The detector takes the largest of the sample six frames back and four points
        // interpolated between the samples five and six frames back. At frame 3 the sample itself
        // lies before the start and counts as zero, but the taps already see the newest four
        // samples.
        double expected = std::fabs(at(6));
        for (int p = 0; p < 4; ++p)
        {
            double v = 0.0;
            for (int t = 0; t < 12; ++t)
            {
                v += taps[t][p] * at(t);
            }
            expected = std::max(expected, std::fabs(v));
        }
        // The expected value is summed in double precision, so the tolerance covers the engine's
        // float rounding.
        ASSERT_NEAR(peaks[0], expected, 1e-5) << "frame " << f;
    }
}
