// Reverb engine: measured decay times of the tail against the decay parameters.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorn::audio
{
namespace
{

using testing::bandLimit;
using testing::impulse;
using testing::render;
using testing::schroederDecayTime;

// A modest rate keeps the renders short; 500-4000 Hz still lies well below its Nyquist.
constexpr double rate = 16000.0;

// Impulse response of the tail alone (no early reflections, wet only, no modulation, no
// damping unless the parameters set it), mono, `seconds` long, at `fs`.
Signal tailResponse(const testing::ParameterList& parameters, double seconds, double fs = rate)
{
    Reverberation engine;
    EXPECT_TRUE(engine.prepare(SignalFormat(1, fs), SignalFormat(1, fs)));
    testing::setParameters(engine, {{Reverberation::earlyOff, 1.0f},
                                    {Reverberation::wetOnly, 1.0f},
                                    {Reverberation::wetLevel, 0.0f},
                                    {Reverberation::modulationDepth, 0.0f},
                                    {Reverberation::dampingFrequency, 20000.0f}});
    testing::setParameters(engine, parameters);
    engine.reset();
    return render(engine, impulse(1, static_cast<int>(seconds * fs)), 1024);
}

// The lines' times in seconds before the room size factor.
double lineTime(int k)
{
    return 1.0 / (30.0 - k * 16.75 / 16.0);
}

// The damping pole of line k: s = sin(pi min(damping, fs / 2) / fs), p = 1 - s^((t_k / t_0)^sqrt
// s).
double dampingPole(double damping, double fs, int k)
{
    const double s = std::sin(std::numbers::pi * std::min(damping, fs / 2.0) / fs);
    return 1.0 - std::pow(s, std::pow(lineTime(k) / lineTime(0), std::sqrt(s)));
}

struct DecayCase
{
    float decay;
    double seconds; // render length: well past -35 dB
};

class DecayTimeTest : public ::testing::TestWithParam<DecayCase>
{
};

TEST_P(DecayTimeTest, T30FollowsDecayTime)
{
    const DecayCase c = GetParam();
    const Signal h = tailResponse({{Reverberation::decayTime, c.decay}}, c.seconds);
    const double t30 = schroederDecayTime(bandLimit(h, 0, rate, 500.0, 4000.0), rate);
    EXPECT_NEAR(t30, c.decay, 0.10 * c.decay);
}

INSTANTIATE_TEST_SUITE_P(Reverberation, DecayTimeTest,
                         ::testing::Values(DecayCase{1.0f, 1.5}, DecayCase{2.0f, 2.5},
                                           DecayCase{4.0f, 4.5}));

TEST(ReverbBassDecayTest, LowBandFollowsRatio)
{
    constexpr float decay = 1.0f;
    for (const float ratio : {50.0f, 200.0f})
    {
        SCOPED_TRACE(ratio);
        const Signal h = tailResponse({{Reverberation::decayTime, decay},
                                       {Reverberation::bassCrossover, 1000.0f},
                                       {Reverberation::bassDecayRatio, ratio}},
                                      ratio / 100.0 * decay * 1.3 + 0.2);
        const double low = schroederDecayTime(bandLimit(h, 0, rate, 50.0, 250.0), rate);
        const double high = schroederDecayTime(bandLimit(h, 0, rate, 2000.0, 6000.0), rate);
        EXPECT_NEAR(low, ratio / 100.0 * decay, 0.15 * ratio / 100.0 * decay);
        EXPECT_NEAR(high, decay, 0.15 * decay);
    }
}

TEST(ReverbDampingTest, PolesFollowTheFormula)
{
    for (const double fs : {44100.0, 48000.0, 96000.0})
        for (const float damping : {1000.0f, 4000.0f, 12000.0f, 20000.0f})
        {
            SCOPED_TRACE(::testing::Message() << fs << " Hz, damping " << damping);
            Reverberation engine;
            ASSERT_TRUE(engine.prepare(SignalFormat(2, fs), SignalFormat(2, fs)));
            engine.setParameter(Reverberation::dampingFrequency, damping, true);
            for (int k = 0; k < Reverberation::lineCount; ++k)
                EXPECT_NEAR(engine.getDampingPole(k), dampingPole(damping, fs, k), 1e-6) << k;
        }
}

// Above the crossover every pass through line k loses its share of the decay time and its
// damping lowpass's attenuation at f; across the network the losses average over the line
// lengths, so the decay time at f is 60 sum D / (60 sum D / T + sum_k L_k(f)) with L_k(f) the
// lowpass's loss in dB. Measured in a band around 8 kHz for a few damping frequencies; the low
// band keeps the decay time.
TEST(ReverbDampingTest, HighBandDecayFollowsTheDamping)
{
    constexpr double fs = 48000.0;
    constexpr float decay = 1.2f;
    constexpr double band = 8000.0;
    const double size = 1.0 + 4.0 * 30.0 / 100.0; // the default room
    const double omega = 2.0 * std::numbers::pi * band / fs;
    for (const float damping : {3000.0f, 6000.0f, 12000.0f})
    {
        SCOPED_TRACE(damping);
        double delays = 0.0;
        double losses = 0.0;
        for (int k = 0; k < Reverberation::lineCount; ++k)
        {
            const double p = dampingPole(damping, fs, k);
            const double magnitude = (1.0 - p) / std::sqrt(1.0 - 2.0 * p * std::cos(omega) + p * p);
            delays += size * lineTime(k);
            losses += -20.0 * std::log10(magnitude);
        }
        const double expected = 60.0 * delays / (60.0 * delays / decay + losses);
        const Signal h = tailResponse(
            {{Reverberation::decayTime, decay}, {Reverberation::dampingFrequency, damping}}, 1.6,
            fs);
        const double high = schroederDecayTime(bandLimit(h, 0, fs, 7000.0, 9000.0), fs);
        const double low = schroederDecayTime(bandLimit(h, 0, fs, 300.0, 600.0), fs);
        EXPECT_NEAR(high, expected, 0.1 * expected);
        EXPECT_NEAR(low, decay, 0.15 * decay);
    }
}

} // namespace
} // namespace vorn::audio
