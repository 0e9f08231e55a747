// Slow modulation signal for a modulated delay: low-pass filtered Gaussian noise or a tone.
#include "reverb/dsp/ModulationSource.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vorn::audio
{

ModulationSource::ModulationSource() : noise(1, 1.0f, 0.0f, std::rand()) {}

void ModulationSource::setFormat(int channels, double rateHz)
{
    channelCount = channels;
    sampleRate = rateHz;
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
    std::uint32_t seedBits = 0;
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.2e18)
        seedBits = static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled));
    const int seed = static_cast<int>(seedBits);

    // After the low-pass at `rate` the noise keeps a standard deviation of about 0.2.
    const float deviation =
        static_cast<float>(0.2 * std::sqrt(sampleRate / (2.0 * static_cast<double>(rate))));
    noise.setup(channelCount, deviation, correlation, seed);
    if (sampleRate > 0.0)
        smoother.setCoefficients(channelCount, butterworthLowpass(rate, sampleRate));
}

Signal ModulationSource::generate(int length)
{
    Signal m;
    if (sampleRate > 0.0 && mode == toneMode)
    {
        m = toneSignal(channelCount, length, sampleRate, amplitude, rate, phase);
    }
    else if (sampleRate > 0.0 && mode == noiseMode && smoother.channels() == channelCount &&
             noise.channels() == channelCount)
    {
        const Signal n = noise.generate(length) * amplitude;
        m = toFloat(smoother.process(toDouble(n)));
    }
    else
    {
        return Signal(channelCount, length, offset);
    }
    m = clamp(m, -amplitude, amplitude);
    if (offset != 0.0f)
        m += Signal(channelCount, length, offset);
    return m;
}

} // namespace vorn::audio
