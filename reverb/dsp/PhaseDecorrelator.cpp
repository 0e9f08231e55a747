// Phase spectra for the reverb's equaliser response.
#include "reverb/dsp/PhaseDecorrelator.h"

#include "reverb/dsp/LevelHelpers.h"
#include "reverb/dsp/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorn::audio
{

// Finds phases that, paired with a flat magnitude, gather a response's energy in a short window,
// by imposing the two constraints in turn on a block of noise. prepare runs this costly search and
// leaves behind the phases and an Fft set to their size. impulseResponse then only joins given
// magnitudes to those phases and transforms back once, so it depends on the state of the last
// prepare.
void PhaseDecorrelator::prepare(const SignalFormat& format, float duration, float slope)
{
    const int channels = format.channels;
    const double samples = static_cast<double>(duration) * format.sampleRate;
    // The transform of twice the response must fit the kit's largest.
    if (channels < 1 || !(samples >= 1.0) ||
        samples > static_cast<double>(1 << (ippMaxFftOrder - 1)))
        throw std::invalid_argument("PhaseDecorrelator::prepare: unusable format or duration");

    // The checks above run before any member changes and keep this cast in range. For 0.1 s at 48
    // kHz: 4800 samples, 16384 points, 8193 bins.
    responseLength = static_cast<int>(samples);
    points = nextPowerOfTwo(2 * responseLength);
    const int bins = points / 2 + 1;

    // Window: from max(2 slope, 0) + 1 falling linearly towards 1, zero after the response.
    Signal window(1, points, 0.0f);
    {
        float* w = window.mutableChannelData(0);
        // Slope 0.6 gives 2.2 falling to just above 1; a negative slope starts at 1 and rises
        // instead.
        const float top = std::max(2.0f * slope, 0.0f) + 1.0f;
        const float step = 2.0f * slope / static_cast<float>(responseLength);
        for (int n = 0; n < responseLength; ++n)
            w[n] = top - static_cast<float>(n) * step;
    }
    NoiseGenerator noise(channels, 1.0f, 0.0f, 1);
    const Signal start = noise.generate(points);

    // Channels that start from the same noise end with the same phases; the generator seeds
    // every channel alike, so the projection usually runs once and is copied.
    bool identical = true;
    for (int c = 1; c < channels && identical; ++c)
        identical =
            std::equal(start.channelData(0), start.channelData(0) + points, start.channelData(c));
    const int work = identical ? 1 : channels;
    Signal x = identical ? start.channel(0) : start;
    window = window.replicate(work);
    ComplexSignal spectrum(work, bins);

    fft.init(points);
    for (int i = 0; i < iterations; ++i)
    {
        fft.forward(x, spectrum);
        normalizeMagnitudes(spectrum);
        // The inverse is left unscaled: a positive factor changes no phase, and the next
        // normalisation removes it.
        fft.inverse(spectrum, x);
        x *= window;
    }
    // The loop ends on the window step, so these phases belong to a signal that is zero after the
    // response.
    fft.forward(x, spectrum);
    phases = identical ? phase(spectrum).replicate(channels) : phase(spectrum);
    samePhases = identical;
}

void PhaseDecorrelator::normalizeMagnitudes(ComplexSignal& spectrum)
{
    for (int c = 0; c < spectrum.channels(); ++c)
    {
        std::complex<float>* bins = spectrum.mutableChannelData(c);
        for (int k = 0; k < spectrum.length(); ++k)
        {
            const float re = bins[k].real();
            const float im = bins[k].imag();
            // A NaN magnitude also fails the comparison below and gives 1.
            const float magnitude = std::sqrt(re * re + im * im);
            // atan2(0, 0) is 0: a zero bin becomes 1.
            bins[k] = magnitude > 0.0f ? std::complex<float>(re / magnitude, im / magnitude)
                                       : std::complex<float>(1.0f, 0.0f);
        }
    }
}

Signal PhaseDecorrelator::impulseResponse(const Signal& magnitudes)
{
    if (phases.isEmpty())
        return Signal();
    if (magnitudes.channels() < 1 || magnitudes.length() != phases.length())
        throw std::invalid_argument("PhaseDecorrelator::impulseResponse: magnitudes need "
                                    "binCount() values");
    // With shared phases one inverse transform serves every channel and its result is copied.
    const int work = samePhases ? 1 : phases.channels();
    const ComplexSignal spectrum =
        polarToComplex(magnitudes.replicate(work), samePhases ? phases.channel(0) : phases);
    const Signal y = fft.inverse(spectrum);
    const int bins = phases.length();
    // Samples past the window are cut off, so the response meets the requested magnitudes only
    // approximately. The factor is one over the transform size: 2 * 8193 - 2 = 16384.
    const Signal response = y.slice(0, responseLength) * (1.0f / static_cast<float>(2 * bins - 2));
    return samePhases ? response.replicate(phases.channels()) : response;
}

} // namespace vorn::audio
