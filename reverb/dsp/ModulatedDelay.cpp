// Multichannel delay line whose delay wanders slowly and randomly.
#include "reverb/dsp/ModulatedDelay.h"

#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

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

namespace
{

// History the ring holds without growing, in seconds of input (the reverb's deepest setting
// needs 0.09 s).
constexpr double reservedSeconds = 0.1;

} // namespace

void ModulatedDelay::prepare(int channels, double sampleRate)
{
    if (channels <= 0)
        throw std::invalid_argument("ModulatedDelay::prepare: no channels");
    channelCount = channels;
    rateHz = sampleRate;
    modulation.setFormat(channels, sampleRate);
    modulation.reserve(chunkLimit);
    modulationScratch = Signal(channels, chunkLimit, 0.0f);
    evenScratch = Signal(1, chunkLimit, 0.0f);
    interleavedScratch = Signal(1, oversampling * chunkLimit, 0.0f);
    fractionScratch = Signal(1, chunkLimit, 0.0f);
    positionScratch.assign(chunkLimit, 0);
    historySamples = 0;
    parametersSet = false;
    const Signal kernel = buildKernel();
    for (int j = 0; j <= taps / 2; ++j)
        evenTaps[j] = kernel.channelData(0)[2 * j];
    const double reserved = oversampling * sampleRate * reservedSeconds;
    ringSize = nextPowerOfTwo(static_cast<int>(std::min(reserved, 1.0e8)) +
                              2 * oversampling * chunkLimit + 4);
    ring = Signal(channels, ringSize, 0.0f);
    inputTail = Signal(channels, taps / 2 + chunkLimit, 0.0f);
    written = 0;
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
    const int previous = historySamples;
    historySamples = std::max(taps, static_cast<int>(std::trunc(oversampling * rateHz * span)));
    modulation.setup(ModulationSource::noiseMode, 0.0f, rate, depth, phase, correlation);
    if (channelCount == 0)
        return centre;

    const int needed = historySamples + 2 * oversampling * chunkLimit + 4;
    if (needed > ringSize)
    {
        // A history longer than the ring holds: a larger ring with the history in place.
        const int grown = nextPowerOfTwo(needed);
        Signal larger(channelCount, grown, 0.0f);
        for (int c = 0; c < channelCount; ++c)
            for (int k = 1; k <= previous; ++k)
                larger.mutableChannelData(c)[(written - k) & (grown - 1)] =
                    ring.channelData(c)[(written - k) & (ringSize - 1)];
        ring = std::move(larger);
        ringSize = grown;
    }
    // A longer history starts with zeros before the samples held so far.
    const int mask = ringSize - 1;
    for (int c = 0; c < channelCount; ++c)
    {
        float* r = ring.mutableChannelData(c);
        for (std::int64_t p = written - historySamples; p < written - previous; ++p)
            r[p & mask] = 0.0f;
    }
    return centre;
}

Signal ModulatedDelay::process(const Signal& in)
{
    if (channelCount == 0)
        return Signal();
    Signal out(channelCount, in.length());
    process(in, out);
    return out;
}

void ModulatedDelay::process(const Signal& in, Signal& out)
{
    const int length = in.length();
    if (channelCount == 0 || length == 0)
        return;
    if (in.channels() < channelCount || out.channels() < channelCount || out.length() < length)
        throw std::invalid_argument("ModulatedDelay::process: too few channels or samples");
    if (!parametersSet)
    {
        for (int c = 0; c < channelCount; ++c)
            ipp::zero(out.mutableChannelData(c), length);
        return;
    }
    for (int from = 0; from < length; from += chunkLimit)
        processChunk(in, from, std::min(chunkLimit, length - from), out);
}

void ModulatedDelay::processChunk(const Signal& in, int from, int length, Signal& out)
{
    constexpr int half = taps / 2; // input samples of history the interpolator needs
    const int mask = ringSize - 1;
    // The window starts historySamples before this chunk's interpolated samples.
    const std::int64_t base = written - historySamples;

    // Interpolation of the zero-stuffed input: an odd output meets only the centre tap (1) on
    // the input sample three before; an even one meets the even taps on the last eight inputs.
    float* even = evenScratch.mutableChannelData(0);
    float* interleaved = interleavedScratch.mutableChannelData(0);
    const int start = static_cast<int>(written & mask);
    const int first = std::min(oversampling * length, ringSize - start);
    for (int c = 0; c < channelCount; ++c)
    {
        float* x = inputTail.mutableChannelData(c);
        ipp::copy(in.channelData(c) + from, x + half, length);
        const float* current = x + half; // current[m - j] is the input j samples before m
        for (int m = 0; m < length; ++m)
            even[m] = 0.0f;
        for (int j = 0; j <= half; ++j)
        {
            const float tap = evenTaps[j];
            const float* shifted = current - j;
            for (int m = 0; m < length; ++m)
                even[m] += tap * shifted[m];
        }
        for (int m = 0; m < length; ++m)
        {
            interleaved[2 * m] = even[m];
            interleaved[2 * m + 1] = current[m - 3];
        }
        float* r = ring.mutableChannelData(c);
        ipp::copy(interleaved, r + start, first);
        ipp::copy(interleaved + first, r, oversampling * length - first);
        ipp::copy(x + length, x, half);
    }

    modulationScratch.reserve(channelCount, length);
    modulation.generate(length, modulationScratch);
    // Positions in double: in float the fraction would lose bits as j grows, so the output
    // would depend on how the host cuts the stream into blocks. Positions stay inside the
    // window by construction; the guards catch rounding at its last sample and a non-finite
    // modulation value. Channels with the same modulation share their positions.
    const double fs = static_cast<double>(static_cast<float>(rateHz));
    const double os = oversampling;
    const int lastIndex = oversampling * length + historySamples - 2;
    int* index = positionScratch.data();
    float* fraction = fractionScratch.mutableChannelData(0);
    for (int c = 0; c < channelCount; ++c)
    {
        const float* mc = modulationScratch.channelData(c);
        if (c == 0 || !modulation.channelsIdentical())
        {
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
                index[j] = static_cast<int>((base + i) & mask);
                fraction[j] = f;
            }
        }
        const float* w = ring.channelData(c);
        float* y = out.mutableChannelData(c) + from;
        for (int j = 0; j < length; ++j)
        {
            const float f = fraction[j];
            y[j] = (1.0f - f) * w[index[j]] + f * w[(index[j] + 1) & mask];
        }
    }
    written += oversampling * length;
}

void ModulatedDelay::reset()
{
    if (channelCount == 0)
        return;
    ring.clear();
    inputTail.clear();
    written = 0;
}

} // namespace vorn::audio
