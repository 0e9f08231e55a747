// Time-domain FIR over the first taps of one or more impulse responses.
#include "reverb/dsp/DirectFirSection.h"

#include "reverb/dsp/IppWrappers.h"

#include <stdexcept>

namespace vorn::audio
{

// Filters blocks in the time domain with one FIR state per pair of response and input channel,
// held in two parallel flat arrays; with 2 channels, response 1, channel 0 sits at index 2.
// setResponses builds or reloads these states and has to succeed before a block is processed. The
// delay line belongs to the input channel and is shared by every response, so both process methods
// run all responses against the same history and only then advance it.
IppsFIRSpec_32f* DirectFirSection::spec(int response, int channel) const
{
    return reinterpret_cast<IppsFIRSpec_32f*>(
        specs[static_cast<std::size_t>(response * channelCount + channel)].get());
}

Ipp8u* DirectFirSection::work(int response, int channel) const
{
    return buffers[static_cast<std::size_t>(response * channelCount + channel)].get();
}

void DirectFirSection::setResponses(const std::vector<Signal>& heads)
{
    // All shape checks come before the first change to a member, so rejected heads leave the
    // previous filter usable.
    if (heads.empty() || heads.front().channels() <= 0 || heads.front().length() <= 0)
        throw std::invalid_argument("DirectFirSection::setResponses: empty response");
    const int count = static_cast<int>(heads.size());
    const int newChannels = heads.front().channels();
    const int newTaps = heads.front().length();
    for (const Signal& h : heads)
    {
        if (h.channels() != newChannels || h.length() != newTaps)
            throw std::invalid_argument(
                "DirectFirSection::setResponses: responses differ in shape");
    }
    if (count != responses || newChannels != channelCount || newTaps != tapCount)
    {
        specs.clear();
        buffers.clear();
        // The shape drops to zero before the allocations and is set again only after they succeed.
        // If one throws, the object has no responses and the next call sees a different shape and
        // rebuilds.
        responses = 0;
        channelCount = 0;
        tapCount = 0;
        history = Signal(newChannels, newTaps, 0.0f);
        int specSize = 0;
        int bufferSize = 0;
        ipp::check(ippsFIRSRGetSize(newTaps, ipp32f, &specSize, &bufferSize));
        for (int i = 0; i < count * newChannels; ++i)
        {
            specs.emplace_back(ippsMalloc_8u(specSize));
            // A reported size of 0 still gets one byte, so every spec has a real buffer at the
            // same index.
            buffers.emplace_back(ippsMalloc_8u(bufferSize > 0 ? bufferSize : 1));
        }
        responses = count;
        channelCount = newChannels;
        tapCount = newTaps;
    }
    for (int r = 0; r < responses; ++r)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            const Signal& h = heads[static_cast<std::size_t>(r)];
            ipp::check(ippsFIRSRInit_32f(h.channelData(c), tapCount, ippAlgDirect, spec(r, c)));
        }
    }
}

void DirectFirSection::filterChannel(int response, int channel, const float* src, float* dst,
                                     int length)
{
    // The history holds one sample more than the kit reads, so the oldest is skipped: with 4 taps
    // it holds x[-4] to x[-1] and the delay line starts at x[-3].
    const float* delayLine = history.channelData(channel) + 1;
    ipp::check(ippsFIRSR_32f(src, dst, length, spec(response, channel), delayLine, nullptr,
                             work(response, channel)));
}

void DirectFirSection::updateHistory(const Signal& in)
{
    const int length = in.length();
    for (int c = 0; c < channelCount; ++c)
    {
        float* h = history.mutableChannelData(c);
        const float* src = in.channelData(c);
        // A block at least as long as the filter replaces the whole history: 4 taps and 6 samples
        // keep samples 2 to 5.
        if (length >= tapCount)
        {
            ipp::copy(src + length - tapCount, h, tapCount);
        }
        else
        {
            ipp::copy(h + length, h, tapCount - length);
            ipp::copy(src, h + tapCount - length, length);
        }
    }
}

void DirectFirSection::process(const Signal& in, std::vector<Signal>& outputs)
{
    const int length = in.length();
    for (int r = 0; r < responses; ++r)
    {
        Signal& out = outputs[static_cast<std::size_t>(r)];
        for (int c = 0; c < channelCount; ++c)
            filterChannel(r, c, in.channelData(c), out.mutableChannelData(c), length);
    }
    updateHistory(in);
}

void DirectFirSection::processMatrix(const Signal& in, Signal& output)
{
    const int length = in.length();
    output.clear();
    scratch.reserve(1, length);
    float* s = scratch.mutableChannelData(0);
    for (int r = 0; r < responses; ++r)
    {
        float* dst = output.mutableChannelData(r);
        for (int c = 0; c < channelCount; ++c)
        {
            // The filter overwrites its destination, so each channel goes through scratch before
            // being added to the sum.
            filterChannel(r, c, in.channelData(c), s, length);
            ipp::add(s, dst, dst, length);
        }
    }
    updateHistory(in);
}

void DirectFirSection::prime(const Signal& h)
{
    if (responses == 0 || h.channels() < channelCount)
        return;
    const int length = h.length();
    for (int c = 0; c < channelCount; ++c)
    {
        float* dst = history.mutableChannelData(c);
        const float* src = h.channelData(c);
        if (length < tapCount)
        {
            ipp::zero(dst, tapCount - length);
            ipp::copy(src, dst + tapCount - length, length);
        }
        else
        {
            ipp::copy(src + length - tapCount, dst, tapCount);
        }
    }
}

void DirectFirSection::clearHistory()
{
    if (!history.isEmpty())
        history.clear();
}

} // namespace vorn::audio
