// Multichannel Gaussian noise with an adjustable correlation between channel 0 and the others.
#include "reverb/dsp/NoiseGenerator.h"

#include "reverb/dsp/IppStartup.h"
#include "reverb/dsp/IppWrappers.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vorn::audio
{

NoiseGenerator::NoiseGenerator()
{
    setup(1, 1.0f, 0.0f, std::rand());
}

NoiseGenerator::NoiseGenerator(int channels, float standardDeviation, float correlation, int seed)
{
    setup(channels, standardDeviation, correlation, seed);
}

void NoiseGenerator::setup(int channels, float standardDeviation, float correlation, int seed)
{
    if (channels < 0)
        throw std::invalid_argument("NoiseGenerator::setup: negative channel count");
    IppStartup::ensure();
    channelCount = 0;
    channelCorrelation = correlation;
    int size = 0;
    ipp::check(ippsRandGaussGetSize_32f(&size));
    // States of the same count are set up again in place.
    if (states.size() != static_cast<std::size_t>(channels))
    {
        states.clear();
        for (int k = 0; k < channels; ++k)
            states.emplace_back(static_cast<IppsRandGaussState_32f*>(ippMalloc(size)));
    }
    for (State& state : states)
        ipp::check(ippsRandGaussInit_32f(state.get(), 0.0f, standardDeviation,
                                         static_cast<unsigned int>(seed)));
    channelCount = channels;
}

void NoiseGenerator::draw(int channel, float* dst, int length)
{
    ipp::check(ippsRandGauss_32f(dst, length, states[static_cast<std::size_t>(channel)].get()));
}

Signal NoiseGenerator::generate(int length)
{
    if (channelCount == 0)
        return Signal();
    if (length <= 0)
        return Signal(channelCount, 0);
    Signal out(channelCount, length);
    generate(length, out);
    return out;
}

void NoiseGenerator::generate(int length, Signal& out)
{
    if (channelCount == 0 || length <= 0)
        return;
    if (out.channels() < channelCount || out.length() < length)
        throw std::invalid_argument("NoiseGenerator::generate: output too small");
    float* first = out.mutableChannelData(0);
    draw(0, first, length);
    if (channelCorrelation == 1.0f)
    {
        for (int k = 1; k < channelCount; ++k)
            ipp::copy(first, out.mutableChannelData(k), length);
        return;
    }
    // Every state starts from the same seed and gives as many values as state 0, so each
    // channel's own draw equals channel 0's: it is copied instead of drawn again.
    const float shared = std::sqrt(channelCorrelation);
    const float own = std::sqrt(1.0f - channelCorrelation);
    for (int k = 1; k < channelCount; ++k)
    {
        float* dst = out.mutableChannelData(k);
        ipp::copy(first, dst, length);
        if (channelCorrelation != 0.0f)
        {
            for (int n = 0; n < length; ++n)
                dst[n] = shared * first[n] + own * dst[n];
        }
    }
}

} // namespace vorn::audio
