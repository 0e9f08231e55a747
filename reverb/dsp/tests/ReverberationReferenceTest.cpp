// The engine against the reference engine (the block path as it was before it was made
// allocation-free), over formats, rates, switches and host block lengths.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/tests/ConvolutionReference.h"
#include "reverb/dsp/tests/ReferenceReverberation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vorn::audio
{
namespace
{

using R = Reverberation;
using Settings = std::vector<std::pair<int, float>>;

struct ReferenceCase
{
    const char* name;
    int inputs;
    int outputs;
    double rate;
    Settings settings;
    std::vector<int> blocks;
    double seconds;
    // Settings changed halfway through (gain ramps, the pre-delay's crossfade).
    Settings changes;
};

// Runs `x` through either engine in blocks of `block`, with `changes` applied before the block
// that contains the middle of the input.
template <typename Engine> Signal renderWith(const ReferenceCase& c, const Signal& x, int block)
{
    Engine engine;
    engine.maxBlockSize = block;
    EXPECT_TRUE(engine.prepare(SignalFormat(c.inputs, c.rate), SignalFormat(c.outputs, c.rate)));
    for (const auto& [index, value] : c.settings)
        engine.setParameter(index, value, false);
    engine.update();
    engine.reset();
    Signal y(c.outputs, x.length(), 0.0f);
    bool changed = false;
    for (int position = 0; position < x.length();)
    {
        const int n = std::min(block, x.length() - position);
        if (!changed && position + n > x.length() / 2)
        {
            for (const auto& [index, value] : c.changes)
                engine.setParameter(index, value, false);
            engine.update();
            changed = true;
        }
        const Signal slice = x.slice(position, n);
        y.write(position, engine.process(slice, false));
        position += n;
    }
    return y;
}

// Largest difference relative to the reference's peak, and the difference's level in dB
// relative to the reference's.
std::pair<double, double> compare(const Signal& y, const Signal& reference)
{
    double peak = 0.0;
    double worst = 0.0;
    double difference = 0.0;
    double energy = 0.0;
    for (int c = 0; c < reference.channels(); ++c)
        for (int t = 0; t < reference.length(); ++t)
        {
            const double r = reference.channelData(c)[t];
            const double d = y.channelData(c)[t] - r;
            peak = std::max(peak, std::fabs(r));
            worst = std::max(worst, std::fabs(d));
            difference += d * d;
            energy += r * r;
        }
    const double db = difference > 0.0 ? 10.0 * std::log10(difference / energy) : -999.0;
    return {worst / peak, db};
}

class ReverberationReferenceTest : public ::testing::TestWithParam<ReferenceCase>
{
};

// The bound: every sample within 1e-5 of the reference's peak. The convolutions are computed
// with other partitions than the reference's, so their float rounding differs (about 1e-7 of
// the peak); the parts outside them run the same arithmetic.
TEST_P(ReverberationReferenceTest, EqualsReferenceWithinRounding)
{
    const ReferenceCase& c = GetParam();
    const int length = static_cast<int>(c.seconds * c.rate);
    // A burst of noise, then its tail.
    Signal x(c.inputs, length, 0.0f);
    x.write(0, testing::randomSignal(c.inputs, length / 3, 29));
    for (const int block : c.blocks)
    {
        SCOPED_TRACE(block);
        const Signal reference = renderWith<testing::ReferenceReverberation>(c, x, block);
        const Signal y = renderWith<R>(c, x, block);
        const auto [relative, db] = compare(y, reference);
        std::printf("%s block %d: largest difference %.2e of the peak, %.1f dB\n", c.name, block,
                    relative, db);
        EXPECT_LE(relative, 1e-5);
    }
}

const Settings factory = {{R::decayTime, 2.4f}, {R::wetLevel, -12.0f}};
const Settings noModulation = {
    {R::decayTime, 2.4f}, {R::wetLevel, -12.0f}, {R::modulationDepth, 0.0f}};
// Shelves in the lines, damping low, the equaliser's gains, width, pre-delay, another room.
const Settings coloured = {
    {R::decayTime, 1.5f},           {R::bassDecayRatio, 160.0f}, {R::bassCrossover, 400.0f},
    {R::dampingFrequency, 4000.0f}, {R::roomSize, 60.0f},        {R::roomPattern, 9.0f},
    {R::earlyLevel, -9.0f},         {R::lowShelfGain, 4.0f},     {R::highShelfGain, -5.0f},
    {R::lowPassFrequency, 6000.0f}, {R::width, 40.0f},           {R::preDelay, 12.0f},
    {R::wetLevel, -3.0f},           {R::modulationDepth, 60.0f}, {R::modulationRate, 2.5f}};
const Settings earlyOnly = {{R::wetLevel, 0.0f}, {R::earlyOnly, 1.0f}, {R::wetOnly, 1.0f}};
const Settings tailOnly = {{R::wetLevel, 0.0f}, {R::earlyOff, 1.0f}, {R::modulationDepth, 0.0f}};
const Settings automation = {
    {R::wetLevel, 0.0f}, {R::dryLevel, -20.0f}, {R::preDelay, 30.0f}, {R::width, 70.0f}};

INSTANTIATE_TEST_SUITE_P(
    Engine, ReverberationReferenceTest,
    ::testing::Values(
        ReferenceCase{"stereo48", 2, 2, 48000.0, factory, {512, 1, 37, 4096}, 0.5, {}},
        ReferenceCase{"stereo48NoModulation", 2, 2, 48000.0, noModulation, {512, 37}, 0.5, {}},
        ReferenceCase{"mono44", 1, 1, 44100.0, factory, {512, 1, 4096}, 0.5, {}},
        ReferenceCase{"monoToStereo48", 1, 2, 48000.0, coloured, {256}, 0.5, {}},
        ReferenceCase{"surround48", 6, 6, 48000.0, factory, {512, 37}, 0.4, {}},
        ReferenceCase{"stereoToSurround96", 2, 6, 96000.0, factory, {512, 4096}, 0.4, {}},
        ReferenceCase{"stereo96Coloured", 2, 2, 96000.0, coloured, {512, 37}, 0.4, {}},
        ReferenceCase{"stereo96EarlyOnly", 2, 2, 96000.0, earlyOnly, {512, 1}, 0.3, {}},
        ReferenceCase{"stereo44TailOnly", 2, 2, 44100.0, tailOnly, {512, 4096}, 0.5, {}},
        ReferenceCase{"surround44TailOnly", 6, 6, 44100.0, tailOnly, {37}, 0.4, {}},
        ReferenceCase{"stereo48Automation", 2, 2, 48000.0, factory, {512, 37}, 0.5, automation}),
    [](const ::testing::TestParamInfo<ReferenceCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace vorn::audio
