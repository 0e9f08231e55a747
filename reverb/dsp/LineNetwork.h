// The reverb's feedback network: sixteen delay lines per internal channel, each with a loop
// gain, a decay shelf and a damping lowpass, mixed by a 16-point Walsh-Hadamard butterfly and
// fed back with a share of the input before and after a channel exchange.
#pragma once

#include "reverb/dsp/IirBank.h"
#include "reverb/dsp/IirCoefficients.h"
#include "reverb/dsp/Signal.h"

#include <array>
#include <vector>

namespace vorn::audio
{

// Not safe for concurrent use (the engine's tailLock guards it). Allocates only in prepare.
class LineNetwork
{
public:
    static constexpr int lineCount = 16;
    static constexpr int maxChannels = 4;

    // The lines' filters: loop gains, and per line the damping lowpass and the decay shelf
    // (applied only when asked, see process).
    struct Design
    {
        std::array<float, lineCount> gains{};
        std::array<double, lineCount> poles{};
        std::vector<IirCoefficients> damping;
        std::vector<IirCoefficients> shelves;
    };

    // `channels` internal channels (1, 2 or 4), line times in seconds, storage for rooms up to
    // the size factor maxSize. Allocates; the lines are empty until setSize.
    void prepare(int channels, double sampleRate, const std::array<float, lineCount>& lineTimes,
                 float maxSize);

    // Line lengths for the size factor S: line k of channel i holds
    // trunc(S x lineTimes[k] x fs x r^e) zeros (S x lineTimes[k] in single precision; r the
    // ratio of the first two line times to the power 1/channels; e = i for two channels, else
    // (i div 2) + 2 (i mod 2)). A size above the prepared one is served as the prepared one.
    // Allocates nothing.
    void setSize(float size);

    // New filters; the filters' states carry on (rounded to float, as IirFilter<float> does).
    void setDesign(const Design& design);

    // Every filter state to zero.
    void resetFilters();

    // out (channels x x.length()) = the network's output, line 15 after the butterfly, for the
    // input x; `shelves` applies the decay shelves. Any block length; allocates nothing.
    void process(const Signal& x, Signal& out, bool shelves);
    // The same on the plain loops whatever the code path: the reference the fast path equals
    // bit for bit.
    void processPlain(const Signal& x, Signal& out, bool shelves);

    int channels() const { return channelCount; }
    // Samples held by line `line` of internal channel `channel` (0 for an unused channel).
    int length(int channel, int line) const;
    float gain(int line) const { return gains[static_cast<std::size_t>(line)]; }
    // The pole p of line `line`'s damping lowpass ((1 - p) / (1 - p z^-1)) as last designed.
    double dampingPole(int line) const { return poles[static_cast<std::size_t>(line)]; }

private:
    // A ring of `length` samples, read and then written at `position`; the first `zeros`
    // samples read after setSize are silence.
    struct Line
    {
        float* data = nullptr;
        int capacity = 0;
        int length = 1;
        int position = 0;
        int zeros = 0;
    };

    static constexpr int maxLanes = lineCount * maxChannels;

    void run(const Signal& x, Signal& out, bool shelves, bool fast);
    void processLines(const float* const* x, float* const* out, int n, bool shelves, bool fast);
    Line& lineOf(int channel, int line)
    {
        return lines[static_cast<std::size_t>(line * channelCount + channel)];
    }

    int channelCount = 0;
    double rate = 0.0;
    std::array<float, lineCount> times{};
    std::array<float, lineCount> gains{};
    std::array<double, lineCount> poles{};
    // Per lane k x channels + i (line k of internal channel i): its ring, its loop gain, and
    // the lane and input channel that feed it.
    std::array<Line, maxLanes> lines;
    std::array<float, maxLanes> laneGains{};
    std::array<int, maxLanes> feedLane{};
    std::array<int, maxLanes> feedInput{};
    std::vector<float> memory;
    // Every line's output of the chunk being processed, per lane.
    std::vector<float> laneStorage;
    std::vector<float*> lanes;
    IirBank shelfBank;
    IirBank dampingBank;
};

} // namespace vorn::audio
