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

} // namespace vorn::audio
