// Time-domain FIR over the first taps of one or more impulse responses: the zero-latency head
// of a partitioned convolution when the block length gives no FFT head.
#pragma once

#include "reverb/dsp/Signal.h"

#include "platform/ipp/Ipp.h"

#include <memory>
#include <vector>

namespace vorn::audio
{

class DirectFirSection
{
public:
    // heads: one Signal per response, all of one channel count and tap count (at least 1).
    // A change of count, channels or taps rebuilds everything and zeroes the history; otherwise
    // only the taps change and the history is kept.
    void setResponses(const std::vector<Signal>& heads);

    // outputs[r] (channels x in.length(), allocated by the caller) = input channel c filtered
    // by channel c of response r, for every response.
    void process(const Signal& in, std::vector<Signal>& outputs);

    // output (responseCount x in.length(), allocated by the caller): channel r = sum over input
    // channels c of input channel c filtered by channel c of response r.
    void processMatrix(const Signal& in, Signal& output);

    // Loads the delay lines from h, the input just before the next block: the last `taps`
    // samples of h, or h right-aligned over zeros when it is shorter. Nothing without responses.
    void prime(const Signal& h);

    // Zeroes every delay line.
    void clearHistory();

    int taps() const { return tapCount; }
    int channels() const { return channelCount; }
    int responseCount() const { return responses; }

private:
    struct KitFree
    {
        void operator()(Ipp8u* p) const { ippsFree(p); }
    };
    using KitBuffer = std::unique_ptr<Ipp8u, KitFree>;

    IppsFIRSpec_32f* spec(int response, int channel) const;
    Ipp8u* work(int response, int channel) const;
    void filterChannel(int response, int channel, const float* src, float* dst, int length);
    void updateHistory(const Signal& in);

    Signal scratch;
    std::vector<KitBuffer> specs;
    std::vector<KitBuffer> buffers;
    // Each input channel's most recent `taps` inputs, oldest first; the kit reads its last
    // taps - 1 as its delay line.
    Signal history;
    int channelCount = 0;
    int responses = 0;
    int tapCount = 0;
};

} // namespace vorn::audio
