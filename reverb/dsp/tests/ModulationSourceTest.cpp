// Modulation source: bounded filtered noise and a phase-continuous tone.
#include "reverb/dsp/ModulationSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorn::audio
{
namespace
{

// Takes a ModulationSource through format, setup and repeated generate calls and checks what comes
// back in each mode. Noise is judged by its peak and its RMS over many blocks, the tone sample by
// sample against a cosine, and an unrecognised mode against the constant offset. Setup follows the
// format in each test, and successive generate calls must continue one stream.
TEST(ModulationSourceTest, FilteredNoiseStaysWithinAmplitude)
{
    const double fs = 48000.0;
    const float amplitude = 0.003f;
    for (const float rate : {0.5f, 5.0f, 2000.0f})
    {
        SCOPED_TRACE(rate);
        ModulationSource source;
        source.setFormat(2, fs);
        source.setup(ModulationSource::noiseMode, 0.0f, rate, amplitude, 0.25f, 0.0f);
        double squares = 0.0;
        float peak = 0.0f;
        int count = 0;
        // 480 blocks of 500 are 240000 samples, or 5 s at 48 kHz. At 0.5 Hz that is just a few
        // slow swings, so the RMS limits below are wide.
        for (int block = 0; block < 480; ++block)
        {
            const Signal m = source.generate(500);
            ASSERT_EQ(m.channels(), 2);
            ASSERT_EQ(m.length(), 500);
            for (int c = 0; c < 2; ++c)
            {
                for (int n = 0; n < 500; ++n)
                {
                    const float v = m.channelData(c)[n];
                    ASSERT_LE(std::fabs(v), amplitude);
                    peak = std::max(peak, std::fabs(v));
                    squares += static_cast<double>(v) * v;
                    ++count;
                }
            }
        }
        // The deviation is chosen so that about 0.2 x amplitude remains after the low-pass.
        const double rms = std::sqrt(squares / count);
        EXPECT_GT(rms, 0.1 * amplitude);
        EXPECT_LT(rms, 0.35 * amplitude);
        EXPECT_GT(peak, 0.4f * amplitude);
    }
}

TEST(ModulationSourceTest, ToneContinuesItsPhaseAcrossBlocks)
{
    const double fs = 44100.0;
    ModulationSource source;
    source.setFormat(2, fs);
    source.setup(ModulationSource::toneMode, 0.01f, 3.0f, 0.5f, 1.0f, 0.0f);
    // Runs on across the blocks: a source that restarted its phase would already fail at n = 100,
    // the first sample of the second block.
    int n = 0;
    for (const int length : {100, 77, 1, 4000, 300})
    {
        const Signal m = source.generate(length);
        for (int j = 0; j < length; ++j, ++n)
        {
            const double expected =
                0.01 + 0.5 * std::cos(2.0 * std::numbers::pi * 3.0 * n / fs + 1.0);
            ASSERT_NEAR(m.channelData(0)[j], expected, 2e-5) << n;
            ASSERT_EQ(m.channelData(1)[j], m.channelData(0)[j]);
        }
    }
}

TEST(ModulationSourceTest, OtherModesGiveTheOffset)
{
    ModulationSource source;
    source.setFormat(1, 48000.0);
    // Mode 0 must ignore the amplitude of 0.5 and return 0.25 exactly.
    source.setup(0, 0.25f, 1.0f, 0.5f, 0.0f, 0.0f);
    const Signal m = source.generate(16);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(m.channelData(0)[j], 0.25f);
}

} // namespace
} // namespace vorn::audio
