// Delay line: the output is read from the queue and the new block before the block is pushed,
// so the queue changes only once everything else has succeeded.
#include "reverb/dsp/Delay.h"

#include <algorithm>

namespace vorn::audio
{
namespace
{

// Samples [start, start + length) of the queue's content followed by `in`; past the end zero.
Signal tap(const SignalQueue& queue, const Signal& in, int start, int length)
{
    const int queued = queue.queuedLength();
    start = std::max(start, 0);
    if (start >= queued)
    {
        // Entirely within (or beyond) the new block.
        Signal out(in.channels(), length, 0.0f);
        const int from = start - queued;
        const int taken = std::clamp(in.length() - from, 0, length);
        if (taken > 0)
        {
            out.write(0, in, from, from + taken);
        }
        return out;
    }
    Signal out = queue.peek(start, length);
    const int fromQueue = queued - start;
    if (fromQueue < length)
    {
        const int taken = std::min(length - fromQueue, in.length());
        out.write(fromQueue, in, 0, taken);
    }
    return out;
}

} // namespace

Signal Delay<float>::process(const Signal& in)
{
    if (in.channels() == 0)
    {
        channels = 0;
        queue.clear();
        return {};
    }
    const int length = in.length();
    const bool reprime = in.channels() != channels;
    SignalQueue primed(queue.blockLimit());
    if (reprime && maxDelay > 0)
    {
        primed.push(Signal(in.channels(), maxDelay, 0.0f));
    }
    const SignalQueue& source = reprime ? primed : queue;

    Signal out;
    const int newStart = maxDelay - delay;
    if (previousDelay == delay || length < 2)
    {
        out = tap(source, in, newStart, length);
    }
    else
    {
        Signal fadeOut = tap(source, in, maxDelay - previousDelay, length);
        fadeOut *= raisedCosineRamp(in.channels(), length, 1.0f, 0.0f);
        out = tap(source, in, newStart, length);
        out *= raisedCosineRamp(in.channels(), length, 0.0f, 1.0f);
        out += fadeOut;
    }

    // Commit: nothing below raises except push at the queue's block limit, which happens
    // before the queue changes.
    if (reprime)
    {
        primed.push(in);
        queue = std::move(primed);
        channels = in.channels();
    }
    else
    {
        queue.push(in);
    }
    queue.skip(length);
    previousDelay = delay;
    return out;
}

} // namespace vorn::audio
