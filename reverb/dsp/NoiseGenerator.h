// Multichannel Gaussian noise with an adjustable correlation between channel 0 and the others.
#pragma once

#include "reverb/dsp/Signal.h"

#include "platform/ipp/Ipp.h"

#include <memory>
#include <vector>

namespace vorn::audio
{

// The stream depends only on the seed and the standard deviation, never on how it is cut into
// blocks: generate(3) then generate(5) equals generate(8). Not safe for concurrent use.
class NoiseGenerator
{
public:
    // 1 channel, standard deviation 1, correlation 0, seed from std::rand.
    NoiseGenerator();
    NoiseGenerator(int channels, float standardDeviation, float correlation, int seed);
    NoiseGenerator(NoiseGenerator&&) noexcept = default;
    NoiseGenerator& operator=(NoiseGenerator&&) noexcept = default;
    virtual ~NoiseGenerator() = default;

    // Restarts every channel from `seed`: all channels share it, so they start from the same
    // sequence (with correlation 0 they still agree sample for sample). correlation in [0, 1]:
    // channel k = sqrt(correlation) x channel 0 + sqrt(1 - correlation) x its own draw.
    void setup(int channels, float standardDeviation, float correlation, int seed);

    // The next `length` values of every channel; the empty Signal when there are no channels.
    Signal generate(int length);
    // The same into `out`, which needs at least channels() channels and `length` samples
    // (std::invalid_argument otherwise). Allocates nothing.
    void generate(int length, Signal& out);

    int channels() const { return channelCount; }
    float correlation() const { return channelCorrelation; }

private:
    struct KitFree
    {
        void operator()(void* p) const { ippFree(p); }
    };
    using State = std::unique_ptr<IppsRandGaussState_32f, KitFree>;

    void draw(int channel, float* dst, int length);

    std::vector<State> states;
    int channelCount = 0;
    float channelCorrelation = 0.0f;
};

} // namespace vorn::audio
