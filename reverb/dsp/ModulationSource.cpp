// Slow modulation signal for a modulated delay: low-pass filtered Gaussian noise or a tone.
#include "reverb/dsp/ModulationSource.h"

#include "reverb/dsp/IppWrappers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace vorn::audio
{

// Produces the modulation block by block: noise is scaled, low-passed in double and converted back
// to float, or a single tone is copied to every channel. setFormat must precede setup, which
// derives the noise level and filter from the stored rate and channel count. generate falls back
// to the constant offset when the mode, rate or channel counts do not fit.
ModulationSource::ModulationSource() : noise(1, 1.0f, 0.0f, std::rand()) {}

void ModulationSource::setFormat(int channels, double rateHz)
{
    channelCount = channels;
    sampleRate = rateHz;
}

int ModulationSource::distinctChannels() const
{
    // Read back from the noise generator, so the answer is current only after noise.setup.
    const float correlation = noise.correlation();
    return channelCount <= 1 || correlation == 0.0f || correlation == 1.0f
               ? std::min(channelCount, 1)
               : 2;
}

void ModulationSource::setup(int newMode, float newOffset, float newRate, float newAmplitude,
                             float newPhase, float correlation)
{
    mode = newMode;
    offset = newOffset;
    rate = newRate;
    amplitude = newAmplitude;
    phase = newPhase;

    // The low 32 bits of trunc(phase x 2^32).
    const double scaled = std::trunc(static_cast<double>(newPhase) * 4294967296.0);
    // Whole turns of 2^32 drop out, so phases 1.5 and 3.5 share a seed. The bound lies just under
    // 2^63, beyond which the integer conversion is undefined; such phases and non-finite ones get
    // seed 0.
    std::uint32_t seedBits = 0;
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.2e18)
        seedBits = static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled));
    const int seed = static_cast<int>(seedBits);

    // After the low-pass at `rate` the noise keeps a standard deviation of about 0.2.
    const float deviation =
        static_cast<float>(0.2 * std::sqrt(sampleRate / (2.0 * static_cast<double>(rate))));
    // Must run before distinctChannels below, which sizes the smoother from the new correlation.
    noise.setup(channelCount, deviation, correlation, seed);
    if (sampleRate > 0.0)
        smoother.setCoefficients(distinctChannels(), butterworthLowpass(rate, sampleRate));
}

void ModulationSource::reserve(int maxLength)
{
    noiseScratch.reserve(std::max(channelCount, 1), std::max(maxLength, 1));
    // Two is the most distinctChannels returns; the correlation may not be known yet when this is
    // called.
    smoothScratch.reserve(2, std::max(maxLength, 1));
}

Signal ModulationSource::generate(int length)
{
    Signal m(channelCount, std::max(length, 0));
    generate(length, m);
    return m;
}

void ModulationSource::generate(int length, Signal& out)
{
    if (length <= 0 || channelCount == 0)
        return;
    if (out.channels() < channelCount || out.length() < length)
        throw std::invalid_argument("ModulationSource::generate: output too small");
    const int distinct = distinctChannels();
    if (sampleRate > 0.0 && mode == toneMode)
    {
        // Run once per block, then copied: the member phase carries the tone into the next block.
        ipp::tone(amplitude, static_cast<float>(static_cast<double>(rate) / sampleRate), phase,
                  out.mutableChannelData(0), length);
        for (int c = 1; c < channelCount; ++c)
            ipp::copy(out.channelData(0), out.mutableChannelData(c), length);
    }
    else if (sampleRate > 0.0 && mode == noiseMode && smoother.channels() == distinct &&
             noise.channels() == channelCount)
    {
        noiseScratch.reserve(channelCount, length);
        smoothScratch.reserve(distinct, length);
        noise.generate(length, noiseScratch);
        for (int c = 0; c < distinct; ++c)
        {
            float* n = noiseScratch.mutableChannelData(c);
            ipp::mulScalar(n, amplitude, n, length);
            ipp::toDouble(n, smoothScratch.mutableChannelData(c), length);
        }
        smoother.process(smoothScratch, smoothScratch);
        for (int c = 0; c < channelCount; ++c)
        {
            // With four channels and distinct = 2 the sources are 0, 1, 1, 1. Ascending order
            // matters, as a source must be converted before it is copied.
            const int source = std::min(c, distinct - 1);
            if (c == source)
                ipp::toFloat(smoothScratch.channelData(c), out.mutableChannelData(c), length);
            else
                ipp::copy(out.channelData(source), out.mutableChannelData(c), length);
        }
    }
    else
    {
        for (int c = 0; c < channelCount; ++c)
            ipp::set(offset, out.mutableChannelData(c), length);
        // Leaves before the offset is added a second time.
        return;
    }
    for (int c = 0; c < channelCount; ++c)
    {
        float* m = out.mutableChannelData(c);
        // About five standard deviations for noise, so it seldom acts, but ModulatedDelay relies
        // on the bound to keep its read positions inside the history. Clamping comes before the
        // offset so that the range is centred on it.
        ipp::clamp(m, m, -amplitude, amplitude, length);
        if (offset != 0.0f)
        {
            for (int t = 0; t < length; ++t)
                m[t] = offset + m[t];
        }
    }
}

} // namespace vorn::audio
