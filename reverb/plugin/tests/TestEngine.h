// A small engine for the framework's tests: a parameter table, configurable latency, a pass-
// through (or gain) process, call counters and an exception on demand.
#pragma once

#include "reverb/dsp/BaseAudioProcessor.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace halvane::test
{

// Test double whose every entry point can be observed or steered from outside. The parameter calls
// go through check and then read or write the ranges table, and process builds its output from the
// input, the gain and the override fields. The counters and flags are public plain members, so a
// test sets them up before a call and reads them afterwards. None of them is synchronised.
class TestEngine : public vorn::audio::BaseAudioProcessor
{
public:
    struct Range
    {
        float minimum, maximum, value;
    };

    TestEngine()
        : ranges{{-96.0f, 0.0f, -6.0f},      // 0 dry level, dB
                 {-96.0f, 6.0f, -12.0f},     // 1 wet level, dB
                 {0.1f, 20.0f, 2.0f},        // 2 decay time, s
                 {0.0f, 1.0f, 0.0f},         // 3 a switch
                 {20.0f, 20000.0f, 1000.0f}} // 4 a frequency
    {
    }

    bool prepare(const vorn::audio::SignalFormat& in, const vorn::audio::SignalFormat& out) override
    {
        // Counted before the base class runs, so an attempt that the base refuses is counted too.
        ++prepareCount;
        return BaseAudioProcessor::prepare(in, out);
    }
    vorn::audio::LatencyInfo getLatency() override { return latency; }
    void getParameterRange(int index, float& minimum, float& maximum) override
    {
        check(index);
        minimum = ranges[static_cast<size_t>(index)].minimum;
        maximum = ranges[static_cast<size_t>(index)].maximum;
    }
    float getParameter(int index) override
    {
        check(index);
        return ranges[static_cast<size_t>(index)].value;
    }
    void setParameter(int index, float value, bool doUpdate) override
    {
        check(index);
        // The value is stored as given, without clamping to minimum and maximum: 30 for parameter
        // 2 stays 30 although its maximum is 20.
        ranges[static_cast<size_t>(index)].value = value;
        ++setCount;
        if (doUpdate)
            update();
    }
    void update() override { ++updateCount; }
    void reset() override { ++resetCount; }

    // Copies the input (channel c from input channel c, or silence) scaled by gain.
    vorn::audio::Signal process(const vorn::audio::Signal& input, bool bypassed) override
    {
        ++processCount;
        lastBypassed = bypassed;
        if (throwNext)
        {
            // Cleared before the throw, so one request fails exactly one call. processCount and
            // lastBypassed are already updated by then.
            throwNext = false;
            throw std::runtime_error("IPP exception: test failure");
        }
        // A negative override means "not set". Zero is a real override and gives a signal without
        // channels, or without samples for the length.
        const int channels =
            outputChannelsOverride >= 0 ? outputChannelsOverride : outputFormat.channels;
        const int length = outputLengthOverride >= 0 ? outputLengthOverride : input.length();
        // Zero-filled, so whatever the loops don't reach stays silent: with 2 input and 4 output
        // channels, channels 2 and 3 hold zeros.
        vorn::audio::Signal out(channels, length, 0.0f);
        for (int c = 0; c < channels && c < input.channels(); ++c)
            for (int i = 0; i < length && i < input.length(); ++i)
                out.mutableChannelData(c)[i] = input.channelData(c)[i] * gain;
        return out;
    }

    std::vector<Range> ranges;
    vorn::audio::LatencyInfo latency;
    float gain = 1.0f;
    bool throwNext = false;
    bool lastBypassed = false;
    int outputChannelsOverride = -1;
    int outputLengthOverride = -1;
    int prepareCount = 0;
    int resetCount = 0;
    int updateCount = 0;
    int setCount = 0;
    int processCount = 0;

private:
    void check(int index) const
    {
        if (index < 0 || index >= static_cast<int>(ranges.size()))
            throw std::out_of_range("Parameter index");
    }
};

} // namespace halvane::test
