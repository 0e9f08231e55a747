// Multichannel delay line whose delay wanders slowly and randomly: the input is oversampled by
// 2 through a windowed-sinc interpolator and read back at a modulated fractional position.
#pragma once

#include "reverb/dsp/ModulationSource.h"
#include "reverb/dsp/Signal.h"

#include <cstdint>
#include <vector>

namespace vorn::audio
{

// Use: prepare, setParameters, then process per block. Not safe for concurrent use.
class ModulatedDelay
{
public:
    static constexpr int oversampling = 2;
    static constexpr int taps = 15;

    // Interpolation kernel: a sinc with its first zero at the input's Nyquist frequency under a
    // Hann window of taps + 2 points without its zero ends; taps at even distances from the
    // centre (other than the centre) are exactly 0. Mono, `taps` samples.
    static Signal buildKernel();

    // Stores the format, empties the history and loads the kernel for every channel. The
    // parameters must be set again afterwards; until then process returns silence.
    void prepare(int channels, double sampleRate);

    // centre and depth in seconds, rate in Hz; phase seeds the modulation noise; correlation
    // between channel 0 and the others. The history is lengthened with zeros or shortened at its
    // old end to max(taps, trunc(2 x sampleRate x (centre + 2 depth))) oversampled samples.
    // Returns the effective centre, max(centre, depth). The delay of output sample j is
    // (2 depth - m[j]) x sampleRate input samples plus 3.5 (interpolator), |m| <= depth.
    float setParameters(float centre, float depth, float rate, float phase, float correlation);

    // channels x in.length(): the delayed block. Zeros before setParameters. `in` needs at least
    // channels() channels (std::invalid_argument otherwise).
    Signal process(const Signal& in);
    // The same into `out` (at least channels() x in.length(); std::invalid_argument
    // otherwise). Allocates nothing once prepared.
    void process(const Signal& in, Signal& out);
    // The same on the plain loops whatever the code path: the reference the fast path equals
    // bit for bit.
    void processPlain(const Signal& in, Signal& out);

    // History refilled with zeros, interpolator reset.
    void reset();

    int channels() const { return channelCount; }
    double sampleRate() const { return rateHz; }
    int historyLength() const { return historySamples; }
    // Oversampled samples held between blocks (historyLength once the parameters are set).
    int queuedHistory() const { return parametersSet ? historySamples : 0; }

    // Longest chunk processed at once; longer blocks are processed in such chunks.
    static constexpr int chunkLimit = 4096;

private:
    void run(const Signal& in, Signal& out, bool fast);
    void processChunk(const Signal& in, int from, int length, Signal& out, bool fast);

    int channelCount = 0;
    double rateHz = 0.0;
    float centre = 0.0f;
    int historySamples = 0;
    // The interpolated, oversampled input: one ring of `ringSize` (a power of two) samples per
    // channel; `written` counts the samples written since the last reset.
    Signal ring;
    int ringSize = 0;
    std::int64_t written = 0;
    // Each channel's last taps / 2 input samples, oldest first, for the interpolator.
    Signal inputTail;
    // The kernel's taps at even positions (those that meet an input sample on even outputs).
    float evenTaps[taps / 2 + 1] = {};
    bool parametersSet = false;
    float depth = 0.0f;
    float rate = 0.0f;
    float correlation = 0.0f;
    ModulationSource modulation;
    // Working storage of one chunk.
    Signal modulationScratch;
    Signal evenScratch;
    Signal interleavedScratch;
    Signal fractionScratch;
    std::vector<int> positionScratch;
};

} // namespace vorn::audio
