// Multichannel delay line whose delay wanders slowly and randomly.
#include "reverb/dsp/ModulatedDelay.h"

#include "reverb/dsp/IppWrappers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vorn::audio
{

Signal ModulatedDelay::buildKernel()
{
    Signal kernel(1, taps);
    float* k = kernel.mutableChannelData(0);
    const double pi = std::numbers::pi;
    for (int i = 0; i < taps; ++i)
    {
        const int a = taps / 2 - i;
        if (a == 0)
        {
            k[i] = 1.0f;
        }
        else if (a % oversampling == 0)
        {
            k[i] = 0.0f; // zero of the sinc: keeps the original samples exact
        }
        else
        {
            const double x = a * (1.0 / oversampling) * pi;
            const double window = 0.5 - 0.5 * std::cos(2.0 * pi * (i + 1) / (taps + 1));
            k[i] = static_cast<float>(window * std::sin(x) / x);
        }
    }
    return kernel;
}

void ModulatedDelay::prepare(int channels, double sampleRate)
{
    if (channels <= 0)
        throw std::invalid_argument("ModulatedDelay::prepare: no channels");
    channelCount = channels;
    rateHz = sampleRate;
    modulation.setFormat(channels, sampleRate);
    history.clear();
    historySamples = 0;
    parametersSet = false;
    interpolator.setImpulseResponse(buildKernel().replicate(channels));
    interpolator.reset();
}

float ModulatedDelay::setParameters(float newCentre, float newDepth, float newRate, float phase,
                                    float newCorrelation)
{
    centre = std::max(newCentre, newDepth);
    depth = newDepth;
    rate = newRate;
    correlation = newCorrelation;
    parametersSet = true;
    const double span = static_cast<double>(centre) + 2.0 * static_cast<double>(depth);
    historySamples = std::max(taps, static_cast<int>(std::trunc(oversampling * rateHz * span)));
    modulation.setup(ModulationSource::noiseMode, 0.0f, rate, depth, phase, correlation);

    const int held = history.queuedLength();
    if (held < historySamples && channelCount > 0)
        history.push(Signal(channelCount, historySamples - held, 0.0f));
    else if (held > historySamples)
        history.skip(held - historySamples);
    return centre;
}

Signal ModulatedDelay::process(const Signal& in)
{
    const int length = in.length();
    if (channelCount == 0)
        return Signal();
    if (!parametersSet || length == 0)
        return Signal(channelCount, length, 0.0f);
    if (in.channels() < channelCount)
        throw std::invalid_argument("ModulatedDelay::process: too few input channels");

    const int upLength = length * oversampling;
    Signal up(channelCount, upLength);
    for (int c = 0; c < channelCount; ++c)
    {
        int phase = 0;
        ipp::sampleUp(in.channelData(c), length, up.mutableChannelData(c), oversampling, phase);
    }
    history.push(interpolator.process(up));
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
            if (!(u >= 0.0))
                u = 0.0;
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

void ModulatedDelay::reset()
{
    history.clear();
    if (channelCount > 0 && historySamples > 0)
        history.push(Signal(channelCount, historySamples, 0.0f));
    interpolator.reset();
}

} // namespace vorn::audio
