// Phase spectra for the reverb's equaliser response.
#include "reverb/dsp/PhaseDecorrelator.h"

#include "reverb/dsp/LevelHelpers.h"
#include "reverb/dsp/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorn::audio
{

void PhaseDecorrelator::prepare(const SignalFormat& format, float duration, float slope)
{
    const int channels = format.channels;
    const double samples = static_cast<double>(duration) * format.sampleRate;
    if (channels < 1 || !(samples >= 1.0) || samples > 65536.0)
        throw std::invalid_argument("PhaseDecorrelator::prepare: unusable format or duration");

    responseLength = static_cast<int>(samples);
    points = nextPowerOfTwo(2 * responseLength);
    const int bins = points / 2 + 1;

    // Window: from max(2 slope, 0) + 1 falling linearly towards 1, zero after the response.
    Signal window(1, points, 0.0f);
    {
        float* w = window.mutableChannelData(0);
        const float top = std::max(2.0f * slope, 0.0f) + 1.0f;
        const float step = 2.0f * slope / static_cast<float>(responseLength);
        for (int n = 0; n < responseLength; ++n)
            w[n] = top - static_cast<float>(n) * step;
    }
    window = window.replicate(channels);

    NoiseGenerator noise(channels, 1.0f, 0.0f, 1);
    Signal x = noise.generate(points);
    const Signal ones(channels, bins, 1.0f);
    ComplexSignal spectrum(channels, bins);

    fft.init(points);
    for (int i = 0; i < iterations; ++i)
    {
        fft.forward(x, spectrum);
        fft.inverse(polarToComplex(ones, phase(spectrum)), x);
        x *= window;
    }
    fft.forward(x, spectrum);
    phases = phase(spectrum);
}

Signal PhaseDecorrelator::impulseResponse(const Signal& magnitudes)
{
    if (phases.isEmpty())
        return Signal();
    if (magnitudes.channels() < 1 || magnitudes.length() != phases.length())
        throw std::invalid_argument("PhaseDecorrelator::impulseResponse: magnitudes need "
                                    "binCount() values");
    const ComplexSignal spectrum =
        polarToComplex(magnitudes.replicate(phases.channels()), phases);
    const Signal y = fft.inverse(spectrum);
    const int bins = phases.length();
    return y.slice(0, responseLength) * (1.0f / static_cast<float>(2 * bins - 2));
}

} // namespace vorn::audio
