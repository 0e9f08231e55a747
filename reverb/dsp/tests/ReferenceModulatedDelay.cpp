// The modulated delay and its modulation source as they were (the reference).
#include "reverb/dsp/tests/ReferenceModulatedDelay.h"

#include "reverb/dsp/IppWrappers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace vorn::audio::testing
{

// Computes a modulated delay in plain steps, as a yardstick for the fast one. Each block is
// upsampled with zeros, interpolated by a short windowed sinc and queued behind the history; each
// output sample is then read at a fractional position moved by low-passed noise or a tone. Call
// prepare, then setParameters, then process: until parameters are set the output is silence.
// Between blocks the queue holds exactly historySamples samples per channel, which setParameters,
// process and reset all maintain.
ReferenceModulationSource::ReferenceModulationSource() : noise(1, 1.0f, 0.0f, std::rand()) {}

void ReferenceModulationSource::setFormat(int channels, double rateHz)
{
    channelCount = channels;
    sampleRate = rateHz;
}

// Needs setFormat first, since deviation and filter depend on the sample rate. Each call restarts
// the noise from the seed derived from the phase.
void ReferenceModulationSource::setup(int newMode, float newOffset, float newRate,
                                      float newAmplitude, float newPhase, float correlation)
{
    mode = newMode;
    offset = newOffset;
    rate = newRate;
    amplitude = newAmplitude;
    phase = newPhase;

    // The low 32 bits of trunc(phase x 2^32).
    const double scaled = std::trunc(static_cast<double>(newPhase) * 4294967296.0);
    std::uint32_t seedBits = 0;
    // The limit lies just below 2^63, beyond which the cast would be undefined. Phase 0.25 gives
    // 1073741824, -0.25 wraps to 3221225472, and 1.0 gives 0, the same seed as phase 0.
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

Signal ReferenceModulationSource::generate(int length)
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
        // Filtered in double because a cutoff far below the sample rate puts the poles close to 1,
        // where float rounding builds up.
        m = toFloat(smoother.process(toDouble(n)));
    }
    else
    {
        // Also reached when setFormat changed the channel count and setup has not run since.
        return Signal(channelCount, length, offset);
    }
    // Clamped before the offset is added, so the result stays within offset ± amplitude.
    m = clamp(m, -amplitude, amplitude);
    if (offset != 0.0f)
        m += Signal(channelCount, length, offset);
    return m;
}

Signal ReferenceModulatedDelay::buildKernel()
{
    Signal kernel(1, taps);
    float* k = kernel.mutableChannelData(0);
    const double pi = std::numbers::pi;
    for (int i = 0; i < taps; ++i)
    {
        const int a = taps / 2 - i;
        if (a == 0)
        {
            // The limit of sin(x) / x, which would be 0 / 0 here.
            k[i] = 1.0f;
        }
        else if (a % oversampling == 0)
        {
            k[i] = 0.0f; // zero of the sinc: keeps the original samples exact
        }
        else
        {
            const double x = a * (1.0 / oversampling) * pi;
            // Using i + 1 and taps + 1 puts the window's zeros just outside the kernel, so the end
            // taps count. With 15 taps and oversampling 2, a = 1 gives 0.9619 x 0.6366 = 0.6124.
            const double window = 0.5 - 0.5 * std::cos(2.0 * pi * (i + 1) / (taps + 1));
            k[i] = static_cast<float>(window * std::sin(x) / x);
        }
    }
    return kernel;
}

void ReferenceModulatedDelay::prepare(int channels, double sampleRate)
{
    if (channels <= 0)
        throw std::invalid_argument("ReferenceModulatedDelay::prepare: no channels");
    channelCount = channels;
    rateHz = sampleRate;
    modulation.setFormat(channels, sampleRate);
    history.clear();
    historySamples = 0;
    parametersSet = false;
    interpolator.setImpulseResponse(buildKernel().replicate(channels));
    interpolator.reset();
}

float ReferenceModulatedDelay::setParameters(float newCentre, float newDepth, float newRate,
                                             float phase, float newCorrelation)
{
    // At least the depth, so centre plus a modulation of -depth never points before the window.
    centre = std::max(newCentre, newDepth);
    depth = newDepth;
    rate = newRate;
    correlation = newCorrelation;
    parametersSet = true;
    const double span = static_cast<double>(centre) + 2.0 * static_cast<double>(depth);
    historySamples = std::max(taps, static_cast<int>(std::trunc(oversampling * rateHz * span)));
    modulation.setup(ReferenceModulationSource::noiseMode, 0.0f, rate, depth, phase, correlation);

    // Brings the queue to the new length: from 576 to 864 it appends 288 zeros, from 1151 to 144
    // it drops the 1007 oldest samples.
    const int held = history.queuedLength();
    if (held < historySamples && channelCount > 0)
        history.push(Signal(channelCount, historySamples - held, 0.0f));
    else if (held > historySamples)
        history.skip(held - historySamples);
    return centre;
}

Signal ReferenceModulatedDelay::process(const Signal& in)
{
    const int length = in.length();
    if (channelCount == 0)
        return Signal();
    if (!parametersSet || length == 0)
        return Signal(channelCount, length, 0.0f);
    if (in.channels() < channelCount)
        throw std::invalid_argument("ReferenceModulatedDelay::process: too few input channels");

    const int upLength = length * oversampling;
    Signal up(channelCount, upLength);
    for (int c = 0; c < channelCount; ++c)
    {
        int phase = 0;
        ipp::sampleUp(in.channelData(c), length, up.mutableChannelData(c), oversampling, phase);
    }
    history.push(interpolator.process(up));
    // The window is the old history followed by the new block; the skip then returns the queue to
    // historySamples. A block of 100 at oversampling 2 with 576 held gives a window of 776.
    const Signal window = history.peek(upLength + historySamples);
    history.skip(upLength);

    const Signal m = modulation.generate(length);
    // Positions in double: in float the fraction would lose bits as j grows, so the output
    // would depend on how the host cuts the stream into blocks.
    const double fs = static_cast<double>(static_cast<float>(rateHz));
    const double os = oversampling;
    // Positions stay inside the window by construction; the guards catch rounding at its last
    // sample and a non-finite modulation value.
    const int lastIndex = window.length() - 2;
    Signal out(channelCount, length);
    for (int c = 0; c < channelCount; ++c)
    {
        const float* w = window.channelData(c);
        const float* mc = m.channelData(c);
        float* y = out.mutableChannelData(c);
        for (int j = 0; j < length; ++j)
        {
            double u = (static_cast<double>(mc[j] + centre) * fs + j) * os;
            // The negated test also sends NaN to 0.
            if (!(u >= 0.0))
                u = 0.0;
            // Default for positions at or past the last sample: f = 1 reads exactly w[lastIndex +
            // 1]. Converting to int after the range check avoids an undefined cast.
            int i = lastIndex;
            float f = 1.0f;
            if (u < static_cast<double>(lastIndex + 1))
            {
                i = static_cast<int>(u);
                f = static_cast<float>(u - i);
            }
            y[j] = (1.0f - f) * w[i] + f * w[i + 1];
        }
    }
    return out;
}

// Keeps the parameters and refills the history with zeros, so process can follow at once.
void ReferenceModulatedDelay::reset()
{
    history.clear();
    if (channelCount > 0 && historySamples > 0)
        history.push(Signal(channelCount, historySamples, 0.0f));
    interpolator.reset();
}

} // namespace vorn::audio::testing
