// Magnitude designers against their defining values and analytic second-order responses.
#include "reverb/dsp/MagnitudeDesigners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace vorn::audio
{
namespace
{

// A local conversion keeps the expected values independent of the library's own level helpers.
float gainToDbRef(float gain)
{
    return 20.0f * std::log10(gain);
}

float valueAt(const Signal& curve, int index)
{
    return curve.channelData(0)[index];
}

// Runs a designer on a one-element frequency list and checks that the curve has one channel and
// one value before reading it.
float single(const std::function<Signal(const std::vector<float>&)>& designer, float frequency)
{
    const Signal curve = designer({frequency});
    EXPECT_EQ(curve.channels(), 1);
    EXPECT_EQ(curve.length(), 1);
    return valueAt(curve, 0);
}

TEST(MagnitudeDesignersTest, ValuesAtDefiningFrequencies)
{
    using V = const std::vector<float>&;
    struct Case
    {
        std::string name;
        // The lambdas fix a designer's other parameters, leaving a function of the frequency list,
        // so designers with different signatures fit one table.
        std::function<Signal(V)> designer;
        float frequency;
        float expected;
        // A tolerance of 0 demands the exact value, used where a curve must be precisely 0 or 1,
        // such as a band-stop at its centre or a shelf of 0 dB.
        float tolerance;
    };
    // Converts 6 dB to a gain of about 1.9953; the cut at the centre must give its reciprocal,
    // about 0.5012.
    const float sixDb = std::pow(10.0f, 6.0f / 20.0f);
    // clang-format off
    const Case cases[] = {
        {"peak boost at centre", [](V f) { return peakMagnitude(f, 6, 1000, 1, 2); }, 1000, sixDb, 1e-5f},
        {"peak cut at centre", [](V f) { return peakMagnitude(f, -6, 1000, 1, 2); }, 1000, 1 / sixDb, 1e-5f},
        {"peak far below", [](V f) { return peakMagnitude(f, 6, 1000, 1, 2); }, 1, 1, 1e-3f},
        {"peak far above", [](V f) { return peakMagnitude(f, 6, 1000, 1, 2); }, 1e6f, 1, 1e-3f},
        {"peak gain 0", [](V f) { return peakMagnitude(f, 0, 1000, 1, 2); }, 1000, 1, 0},
        {"band-pass at centre", [](V f) { return bandPassMagnitude(f, 500, 2, 4); }, 500, 1, 0},
        {"band-pass at 0 Hz", [](V f) { return bandPassMagnitude(f, 500, 2, 4); }, 0, 0, 0},
        {"band-stop at centre", [](V f) { return bandStopMagnitude(f, 500, 2, 4); }, 500, 0, 0},
        {"band-stop at 0 Hz", [](V f) { return bandStopMagnitude(f, 500, 2, 4); }, 0, 1, 0},
        {"high-pass at corner", [](V f) { return highPassMagnitude(f, 200, 2, 0); }, 200, 0.70711f, 1e-5f},
        {"high-pass at 0 Hz", [](V f) { return highPassMagnitude(f, 200, 2, 0); }, 0, 0, 0},
        {"high-pass below 0 Hz", [](V f) { return highPassMagnitude(f, 200, 2, 0); }, -5, 0, 0},
        {"high-pass far above", [](V f) { return highPassMagnitude(f, 200, 4, 0); }, 2e5f, 1, 1e-5f},
        {"low-pass at 0 Hz", [](V f) { return lowPassMagnitude(f, 8000, 3, 0); }, 0, 1, 0},
        {"low-pass at corner", [](V f) { return lowPassMagnitude(f, 8000, 2, 0); }, 8000, 0.70711f, 1e-5f},
        {"high shelf 0 dB", [](V f) { return highShelfMagnitude(f, 0, 2000, 2, 3); }, 2000, 1, 0},
        {"low shelf 0 dB", [](V f) { return lowShelfMagnitude(f, 0, 2000, 2, 3); }, 2000, 1, 0},
        {"+6 dB high shelf above", [](V f) { return highShelfMagnitude(f, 6, 2000, 2, 0); }, 2e6f, 1.9953f, 1e-4f},
        {"+6 dB high shelf below", [](V f) { return highShelfMagnitude(f, 6, 2000, 2, 0); }, 2, 1, 1e-5f},
        {"-6 dB high shelf above", [](V f) { return highShelfMagnitude(f, -6, 2000, 2, 0); }, 2e6f, 1 / 1.9953f, 1e-4f},
        {"+6 dB low shelf below", [](V f) { return lowShelfMagnitude(f, 6, 100, 2, 0); }, 0, 1.9953f, 1e-4f},
        {"+6 dB low shelf above", [](V f) { return lowShelfMagnitude(f, 6, 100, 2, 0); }, 1e5f, 1, 1e-5f},
        {"-6 dB low shelf below", [](V f) { return lowShelfMagnitude(f, -6, 100, 2, 0); }, 0, 1 / 1.9953f, 1e-4f},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(single(c.designer, c.frequency), c.expected, c.tolerance);
    }
}

// Far from the corner or centre every skirt falls by its nominal dB per octave.
TEST(MagnitudeDesignersTest, SkirtSlopes)
{
    using V = const std::vector<float>&;
    // The check multiplies octaveSteps by 6.02 dB in every case. Low-pass slope 4 expects -24.08
    // dB per octave; band-pass order 4 expects +12.04 dB below its centre, because the order is
    // shared between its two skirts.
    struct Case
    {
        std::string name;
        std::function<Signal(V)> designer;
        float frequency;   // the octave measured is frequency .. 2 x frequency
        float octaveSteps; // of 20 log10(2) = 6.02 dB (pass skirts) or half that (band skirts)
    };
    // clang-format off
    const Case cases[] = {
        {"low-pass slope 1", [](V f) { return lowPassMagnitude(f, 100, 1, 0); }, 1e5f, -1},
        {"low-pass slope 4", [](V f) { return lowPassMagnitude(f, 100, 4, 0); }, 1e5f, -4},
        {"high-pass slope 2", [](V f) { return highPassMagnitude(f, 10000, 2, 0); }, 10, 2},
        {"high-pass slope 3, resonant", [](V f) { return highPassMagnitude(f, 10000, 3, 6); }, 10, 3},
        {"band-pass order 2 above", [](V f) { return bandPassMagnitude(f, 100, 1, 2); }, 1e5f, -1},
        {"band-pass order 4 below", [](V f) { return bandPassMagnitude(f, 10000, 1, 4); }, 1, 2},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both points lie at least a factor of 500 from the corner or centre, where the curve is
        // close enough to its straight asymptote for the 0.01 dB tolerance.
        const Signal curve = c.designer({c.frequency, 2 * c.frequency});
        // Upper over lower frequency, so a falling skirt gives a negative slope and a rising one a
        // positive slope.
        const float slope = 20.0f * std::log10(valueAt(curve, 1) / valueAt(curve, 0));
        EXPECT_NEAR(slope, c.octaveSteps * 20.0f * std::log10(2.0f), 0.01f);
    }
}

// Slope 2 is the second-order response with Q = 10^(R/20) / sqrt 2.
TEST(MagnitudeDesignersTest, SecondOrderPassMatchesAnalyticResponse)
{
    const float corner = 1000.0f;
    std::vector<float> frequencies;
    // Equal ratios spread the points evenly over the octaves on both sides of the corner.
    for (float f = 10.0f; f < 30000.0f; f *= 1.25f)
        frequencies.push_back(f);
    for (const float resonanceDb : {0.0f, 3.0f, 12.0f})
    {
        SCOPED_TRACE(resonanceDb);
        // A resonance of 0 dB gives Q = 0.7071, the Butterworth case; 12 dB gives 3.981 x 0.7071 =
        // 2.815.
        const double q = std::pow(10.0, resonanceDb / 20.0) / std::sqrt(2.0);
        const Signal low = lowPassMagnitude(frequencies, corner, 2, resonanceDb);
        const Signal high = highPassMagnitude(frequencies, corner, 2, resonanceDb);
        for (std::size_t j = 0; j < frequencies.size(); ++j)
        {
            const double w = frequencies[j] / corner;
            // Magnitude of 1 / (1 - w^2 + j w / Q). At w = 1 the real part vanishes and the value
            // is Q itself, so a resonance raises the corner by exactly its dB. The high-pass has
            // the same denominator with w^2 on top.
            const double lowRef = 1.0 / std::hypot(1.0 - w * w, w / q);
            const double highRef = w * w / std::hypot(1.0 - w * w, w / q);
            // The tolerance grows with the reference above 1, so the resonant peak is judged by
            // relative error.
            EXPECT_NEAR(valueAt(low, static_cast<int>(j)), lowRef, 1e-5 * std::max(1.0, lowRef));
            EXPECT_NEAR(valueAt(high, static_cast<int>(j)), highRef, 1e-5 * std::max(1.0, highRef));
        }
    }
}

TEST(MagnitudeDesignersTest, CutsAreExactInversesOfBoosts)
{
    // The points at 999 and 1001 Hz sit close beside the centre, and the outer ones reach the
    // skirts, so the inverse relation is tested along the whole curve.
    const std::vector<float> frequencies = {20, 150, 999, 1000, 1001, 4000, 19000};
    const Signal peakUp = peakMagnitude(frequencies, 9, 1000, 0.5f, 3);
    const Signal peakDown = peakMagnitude(frequencies, -9, 1000, 0.5f, 3);
    const Signal shelfUp = highShelfMagnitude(frequencies, 9, 1000, 2, 2);
    const Signal shelfDown = highShelfMagnitude(frequencies, -9, 1000, 2, 2);
    for (int j = 0; j < static_cast<int>(frequencies.size()); ++j)
    {
        // Gains of +9 and -9 dB at the same frequency must multiply to 1, as 2.818 x 0.3548 does;
        // this holds without knowing the curve's shape.
        EXPECT_NEAR(valueAt(peakUp, j) * valueAt(peakDown, j), 1.0f, 1e-6f);
        EXPECT_NEAR(valueAt(shelfUp, j) * valueAt(shelfDown, j), 1.0f, 1e-6f);
    }
}

// extraDb raises a resonance at the corner: the shelf overshoots its final gain near the corner
// but by no more than extraDb.
TEST(MagnitudeDesignersTest, ShelfExtraLiftsOvershootNearCorner)
{
    std::vector<float> frequencies;
    // Steps of 2 percent are fine enough that the sampled maximum lies close to the true peak.
    for (float f = 100.0f; f < 40000.0f; f *= 1.02f)
        frequencies.push_back(f);
    const Signal plain = highShelfMagnitude(frequencies, 6, 2000, 2, 0);
    const Signal lifted = highShelfMagnitude(frequencies, 6, 2000, 2, 4);
    float plainMax = 0.0f;
    float liftedMax = 0.0f;
    for (int j = 0; j < plain.length(); ++j)
    {
        plainMax = std::max(plainMax, valueAt(plain, j));
        liftedMax = std::max(liftedMax, valueAt(lifted, j));
    }
    // Without extra lift the shelf may not pass its final gain of 10^(6/20) = 1.9953.
    EXPECT_LE(plainMax, 1.9953f + 1e-4f);
    // The peak has to clear the final 6 dB by more than 0.5 dB to count as overshoot, and its
    // ceiling is 6 + 4 = 10 dB.
    EXPECT_GT(gainToDbRef(liftedMax), 6.5f);
    EXPECT_LE(gainToDbRef(liftedMax), 10.0f + 1e-3f);
}

} // namespace
} // namespace vorn::audio
