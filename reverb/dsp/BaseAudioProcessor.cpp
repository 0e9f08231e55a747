// Base behaviour of the processor interface.
#include "reverb/dsp/BaseAudioProcessor.h"

#include "reverb/dsp/IppStartup.h"

#include <stdexcept>

namespace vorn::audio
{

// Supplies the behaviour a derived block inherits when it overrides nothing: it stores the
// formats, reports zero latency and refuses parameter access.
bool operator==(const LatencyInfo& a, const LatencyInfo& b)
{
    // The ratio is compared exactly, without a tolerance, so 1.0 and 0.999 count as different
    // latencies.
    return a.bufferedSamples == b.bufferedSamples && a.latencySamples == b.latencySamples &&
           a.lengthRatio == b.lengthRatio;
}

BaseAudioProcessor::BaseAudioProcessor()
{
    IppStartup::ensure();
}

BaseAudioProcessor::~BaseAudioProcessor() = default;

bool BaseAudioProcessor::prepare(const SignalFormat& input, const SignalFormat& output)
{
    inputFormat = input;
    outputFormat = output;
    return true;
}

LatencyInfo BaseAudioProcessor::getLatency()
{
    return {0, 0, 1.0};
}

void BaseAudioProcessor::getParameterRange(int /*index*/, float& /*minimum*/, float& /*maximum*/)
{
    // Nothing is written to the two reference arguments, so a caller that catches this still holds
    // whatever range values it passed in.
    throw std::out_of_range("Parameter index");
}

float BaseAudioProcessor::getParameter(int /*index*/)
{
    throw std::out_of_range("Parameter index");
}

void BaseAudioProcessor::setParameter(int /*index*/, float /*value*/, bool /*doUpdate*/)
{
    throw std::out_of_range("Parameter index");
}

void BaseAudioProcessor::update() {}

void BaseAudioProcessor::reset() {}

} // namespace vorn::audio
