// Fixed delay line on a signal queue, with a one-block raised-cosine crossfade when the delay
// changes.
#pragma once

#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalQueue.h"

namespace vorn::audio
{

template <typename T> class Delay;

template <> class Delay<float>
{
public:
    Delay() = default;
    virtual ~Delay() = default;

    // The block delayed by `delay` samples (output sample n is input sample n - delay). The
    // line primes itself with maxDelay zeros on the first block and whenever the channel count
    // changes. When delay differs from previousDelay the block crossfades from the old tap to
    // the new one along raised-cosine ramps; a block shorter than 2 samples switches straight
    // to the new tap. A delay above maxDelay reads the oldest sample. On an exception the
    // queue is left as it was.
    Signal process(const Signal& in);

    SignalQueue queue;
    // Channel count the queue was primed for; the owner sets 0 to force a new priming.
    int channels = 0;
    // Delay in samples, written by the owner.
    int delay = 0;
    // Delay of the previous block; the owner sets it equal to delay to skip the crossfade.
    int previousDelay = 0;
    // Priming length and largest usable delay, written by the owner.
    int maxDelay = 0;
};

} // namespace vorn::audio
