// Interface of every signal-processing block: prepare with formats, latency, parameters by
// index, update, reset and block processing.
#pragma once

#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalFormat.h"

namespace vorn::audio
{

// Result of getLatency. The caller reports bufferedSamples + latencySamples to the host.
struct LatencyInfo
{
    // Samples by which process's output may run behind its input; the caller pre-fills its
    // output queue with that many zeros.
    int bufferedSamples = 0;
    // Further latency in samples.
    int latencySamples = 0;
    // Ratio of output length to input length; not read by any caller.
    double lengthRatio = 1.0;
};

bool operator==(const LatencyInfo& a, const LatencyInfo& b);

// Derived objects are shared (std::make_shared) and destroyed through the virtual destructor.
// Calling order: set maxBlockSize, prepare (whenever a format differs from getInputFormat /
// getOutputFormat), getLatency, reset, then process once per block. Parameter operations may
// come from other threads; implementations guard their own state. The interface takes no lock.
class BaseAudioProcessor
{
public:
    // Ensures the vector kit's start-up (and flush-to-zero on the constructing thread).
    BaseAudioProcessor();
    virtual ~BaseAudioProcessor();

    // Copies both formats and returns true. An override stores them the same way.
    virtual bool prepare(const SignalFormat& input, const SignalFormat& output);
    // {0, 0, 1.0} unless overridden.
    virtual LatencyInfo getLatency();
    // The base has no parameters: each of the three raises std::out_of_range("Parameter index")
    // for every index, before anything is stored.
    virtual void getParameterRange(int index, float& minimum, float& maximum);
    virtual float getParameter(int index);
    // With doUpdate a derived class calls update() after storing.
    virtual void setParameter(int index, float value, bool doUpdate);
    // Applies recalculations that parameter changes left pending; the base does nothing.
    virtual void update();
    // Clears processing state (delay lines, filter histories); the base does nothing.
    virtual void reset();
    // One block: the result has the output format's channel count and, with bufferedSamples 0,
    // the input's length. Kit errors ("IPP exception: ...") pass out to the caller.
    virtual Signal process(const Signal& input, bool bypassed) = 0;

    SignalFormat getInputFormat() const { return inputFormat; }
    SignalFormat getOutputFormat() const { return outputFormat; }

    // Largest block length the caller will pass to process; -1 until the caller sets it
    // (before prepare). Read by derived classes in reset.
    int maxBlockSize = -1;

protected:
    SignalFormat inputFormat;
    SignalFormat outputFormat;
};

} // namespace vorn::audio
