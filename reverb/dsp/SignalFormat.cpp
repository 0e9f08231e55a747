// Default channel layouts and format equality.
#include "reverb/dsp/SignalFormat.h"

namespace vorn::audio
{
namespace
{

// Builds the default speaker placement for a channel count and compares formats field by field.
// The constants are the building blocks that defaultLayout copies, in channel order, into each new
// SignalFormat.
constexpr ChannelDescriptor L{-1.0f, 1.0f, 0.0f, 0, -1.0f};
constexpr ChannelDescriptor R{1.0f, 1.0f, 0.0f, 0, -1.0f};
constexpr ChannelDescriptor C{0.0f, 1.0f, 0.0f, 0, -1.0f};
// Kind 2, not the position, is what identifies this channel.
constexpr ChannelDescriptor LFE{0.0f, 0.0f, 0.0f, 2, -1.0f};
constexpr ChannelDescriptor RL{-1.0f, -1.0f, 0.0f, 0, -1.0f};
constexpr ChannelDescriptor RR{1.0f, -1.0f, 0.0f, 0, -1.0f};
constexpr ChannelDescriptor SL{-1.0f, 0.0f, 0.0f, 0, -1.0f};
constexpr ChannelDescriptor SR{1.0f, 0.0f, 0.0f, 0, -1.0f};

std::vector<ChannelDescriptor> defaultLayout(int channels)
{
    switch (channels)
    {
    case 1:
        return {C};
    case 2:
        return {L, R};
    case 3:
        // Three channels mean stereo plus low-frequency; there is no centre.
        return {L, R, LFE};
    case 4:
        return {L, R, RL, RR};
    case 5:
        return {L, R, C, RL, RR};
    case 6:
        return {L, R, C, LFE, RL, RR};
    case 7:
        return {L, R, C, RL, RR, SL, SR};
    case 8:
        return {L, R, C, LFE, RL, RR, SL, SR};
    default:
        // The sign test keeps a negative count from becoming a huge size_t.
        return std::vector<ChannelDescriptor>(channels > 0 ? static_cast<std::size_t>(channels)
                                                           : 0u);
    }
}

} // namespace

bool operator==(const ChannelDescriptor& a, const ChannelDescriptor& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.kind == b.kind && a.w == b.w;
}

bool operator!=(const ChannelDescriptor& a, const ChannelDescriptor& b)
{
    return !(a == b);
}

// For counts of 0 or more, layout.size() equals channels.
SignalFormat::SignalFormat(int channelCount, double rate)
    : channels(channelCount), sampleRate(rate), layout(defaultLayout(channelCount))
{
}

bool operator==(const SignalFormat& a, const SignalFormat& b)
{
    // Vector equality compares sizes, then descriptors in order, so the same speakers in another
    // order make a different format.
    return a.channels == b.channels && a.sampleRate == b.sampleRate && a.layout == b.layout;
}

bool operator!=(const SignalFormat& a, const SignalFormat& b)
{
    return !(a == b);
}

} // namespace vorn::audio
