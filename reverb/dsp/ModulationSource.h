// Slow modulation signal for a modulated delay: low-pass filtered Gaussian noise or a tone.
#pragma once

#include "reverb/dsp/IirFilter.h"
#include "reverb/dsp/NoiseGenerator.h"
#include "reverb/dsp/Signal.h"

namespace vorn::audio
{

class ModulationSource
{
public:
    static constexpr int toneMode = 1;
    static constexpr int noiseMode = 2;

    ModulationSource();

    void setFormat(int channels, double sampleRate);

    // mode: toneMode (a cosine at `rate` Hz starting at `phase` radians, [0, 2 pi)), noiseMode
    // (Gaussian noise low-passed at `rate` Hz, seeded from phase x 2^32), anything else silence.
    // The output stays within +-amplitude around `offset`. Needs setFormat first.
    void setup(int mode, float offset, float rate, float amplitude, float phase, float correlation);

    // channels x length. The tone's phase and the noise run on from block to block. Zeros while
    // no sample rate has been set.
    Signal generate(int length);
    // The same into `out` (at least channels() x length; std::invalid_argument otherwise).
    // Allocates nothing for lengths up to the last reserve.
    void generate(int length, Signal& out);
    // Sizes the working storage for blocks of up to maxLength samples. Allocates.
    void reserve(int maxLength);

    int channels() const { return channelCount; }
    // True when every channel of generate's output is the same.
    bool channelsIdentical() const { return mode != noiseMode || distinctChannels() <= 1; }

private:
    // Channels that differ: the noise channels all start from one seed, so with correlation 0
    // or 1 every channel is the same (1), otherwise channel 0 and the rest (2). The smoother
    // runs on these alone and the others are copies.
    int distinctChannels() const;

    int mode = noiseMode;
    IirFilter<double> smoother;
    Signal noiseScratch;
    DoubleSignal smoothScratch;
    NoiseGenerator noise;
    int channelCount = 0;
    double sampleRate = 0.0;
    float offset = 1.0f;
    float amplitude = 1.0f;
    float rate = 1.0f;
    float phase = 0.0f;
};

} // namespace vorn::audio
