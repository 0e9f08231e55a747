// Reverb engine: measured decay times of the tail against the decay parameters.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ReverbTestSupport.h"

#include <gtest/gtest.h>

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
// damping), mono, `seconds` long.
Signal tailResponse(const testing::ParameterList& parameters, double seconds)
{
    Reverberation engine;
    EXPECT_TRUE(engine.prepare(SignalFormat(1, rate), SignalFormat(1, rate)));
    testing::setParameters(engine, {{Reverberation::earlyOff, 1.0f},
                                    {Reverberation::wetOnly, 1.0f},
                                    {Reverberation::wetLevel, 0.0f},
                                    {Reverberation::modulationDepth, 0.0f},
                                    {Reverberation::dampingFrequency, 20000.0f}});
    testing::setParameters(engine, parameters);
    engine.reset();
    return render(engine, impulse(1, static_cast<int>(seconds * rate)), 1024);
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

} // namespace
} // namespace vorn::audio
