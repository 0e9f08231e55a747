// The modulated delay and its modulation source as they were before their block path was made
// allocation-free: the interpolator on FirFilter, the history on a SignalQueue, every block a
// new Signal. Kept unchanged as the reference the library's versions are compared with.
#pragma once

#include "reverb/dsp/FirFilter.h"
#include "reverb/dsp/IirFilter.h"
#include "reverb/dsp/NoiseGenerator.h"
#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalQueue.h"

namespace vorn::audio::testing
{

class ReferenceModulationSource
{
public:
    static constexpr int toneMode = 1;
    static constexpr int noiseMode = 2;

    ReferenceModulationSource();

    void setFormat(int channels, double sampleRate);

    // mode: toneMode (a cosine at `rate` Hz starting at `phase` radians, [0, 2 pi)), noiseMode
    // (Gaussian noise low-passed at `rate` Hz, seeded from phase x 2^32), anything else silence.
    // The output stays within +-amplitude around `offset`. Needs setFormat first.
    void setup(int mode, float offset, float rate, float amplitude, float phase, float correlation);

    // channels x length. The tone's phase and the noise run on from block to block. Zeros while
    // no sample rate has been set.
    Signal generate(int length);

    int channels() const { return channelCount; }

private:
    int mode = noiseMode;
    IirFilter<double> smoother;
    NoiseGenerator noise;
    int channelCount = 0;
    double sampleRate = 0.0;
    float offset = 1.0f;
    float amplitude = 1.0f;
    float rate = 1.0f;
    float phase = 0.0f;
};

// Use: prepare, setParameters, then process per block. Not safe for concurrent use.
class ReferenceModulatedDelay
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

    // History refilled with zeros, interpolator reset.
    void reset();

    int channels() const { return channelCount; }
    double sampleRate() const { return rateHz; }
    int historyLength() const { return historySamples; }
    // Oversampled samples held between blocks (historyLength once the parameters are set).
    int queuedHistory() const { return history.queuedLength(); }

private:
    int channelCount = 0;
    double rateHz = 0.0;
    float centre = 0.0f;
    int historySamples = 0;
    SignalQueue history;
    FirFilter interpolator;
    bool parametersSet = false;
    float depth = 0.0f;
    float rate = 0.0f;
    float correlation = 0.0f;
    ReferenceModulationSource modulation;
};

} // namespace vorn::audio::testing
