// Stream description: channel count, sample rate and the placement of each channel.
#pragma once

#include <vector>

namespace vorn::audio
{

// Placement of one channel (plain data, fields in this order).
struct ChannelDescriptor
{
    float x = 0.0f; // -1 left, +1 right, 0 centre
    float y = 0.0f; // +1 front, -1 rear, 0 side
    float z = 0.0f; // height: 1 for the top layer
    int kind = 3;   // 0 speaker, 1 mono, 2 low-frequency channel, 3 not set
    float w = -1.0f;
};

// Fields compared as floats (a NaN is never equal) and kind as an int.
bool operator==(const ChannelDescriptor& a, const ChannelDescriptor& b);
bool operator!=(const ChannelDescriptor& a, const ChannelDescriptor& b);

struct SignalFormat
{
    int channels = 0;
    double sampleRate = 0.0;
    std::vector<ChannelDescriptor> layout;

    // 0 channels, sample rate 0, empty layout.
    SignalFormat() = default;

    // Default placement for 1 to 8 channels (C; L R; L R LFE; L R RL RR; L R C RL RR;
    // L R C LFE RL RR; L R C RL RR SL SR; L R C LFE RL RR SL SR); any other count gets that many
    // unset descriptors. A negative count gives an empty layout.
    SignalFormat(int channels, double sampleRate);
};

// Equal channel count, sample rate and layout.
bool operator==(const SignalFormat& a, const SignalFormat& b);
bool operator!=(const SignalFormat& a, const SignalFormat& b);

} // namespace vorn::audio
