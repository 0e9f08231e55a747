// Default channel layouts and layout equality.
#include "reverb/dsp/SignalFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorn::audio
{
namespace
{

// Checks the layout that SignalFormat derives from a channel count, and the equality of layouts
// and whole formats. The descriptors declared here fill a table of expected layouts, which the
// first test compares field by field, without relying on operator==. The second test then checks
// the equality operators themselves by changing one field at a time in copies of the stereo
// default.
const ChannelDescriptor L{-1, 1, 0, 0, -1};
const ChannelDescriptor R{1, 1, 0, 0, -1};
const ChannelDescriptor C{0, 1, 0, 0, -1};
const ChannelDescriptor LFE{0, 0, 0, 2, -1};
const ChannelDescriptor RL{-1, -1, 0, 0, -1};
const ChannelDescriptor RR{1, -1, 0, 0, -1};
const ChannelDescriptor SL{-1, 0, 0, 0, -1};
const ChannelDescriptor SR{1, 0, 0, 0, -1};
const ChannelDescriptor unset{0, 0, 0, 3, -1};

TEST(SignalFormatTest, DefaultLayoutsForOneToNineChannels)
{
    // Row index is the channel count minus one, so five channels read row 4, {L, R, C, RL, RR}.
    // Order within a row matters because descriptors are compared by position. Nine channels have
    // no arrangement, yet the layout still holds nine entries.
    const std::vector<std::vector<ChannelDescriptor>> expected = {
        {C},
        {L, R},
        {L, R, LFE},
        {L, R, RL, RR},
        {L, R, C, RL, RR},
        {L, R, C, LFE, RL, RR},
        {L, R, C, RL, RR, SL, SR},
        {L, R, C, LFE, RL, RR, SL, SR},
        std::vector<ChannelDescriptor>(9, unset),
    };
    for (int channels = 1; channels <= 9; ++channels)
    {
        const SignalFormat format(channels, 48000.0);
        EXPECT_EQ(format.channels, channels);
        EXPECT_EQ(format.sampleRate, 48000.0);
        // Has to be an ASSERT: the loop below indexes the layout up to channels - 1, so a wrong
        // size must end the test first.
        ASSERT_EQ(format.layout.size(), static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            const ChannelDescriptor& d = format.layout[static_cast<std::size_t>(c)];
            const ChannelDescriptor& e =
                expected[static_cast<std::size_t>(channels - 1)][static_cast<std::size_t>(c)];
            EXPECT_TRUE(d.x == e.x && d.y == e.y && d.z == e.z && d.kind == e.kind && d.w == e.w)
                << channels << " channels, descriptor " << c;
        }
    }
    const ChannelDescriptor byDefault;
    EXPECT_TRUE(byDefault.kind == 3 && byDefault.w == -1.0f && byDefault.x == 0.0f);
    const SignalFormat empty;
    EXPECT_EQ(empty.channels, 0);
    EXPECT_EQ(empty.sampleRate, 0.0);
    EXPECT_TRUE(empty.layout.empty());
    // Zero and negative counts give an empty layout, not an exception.
    EXPECT_TRUE(SignalFormat(0, 44100.0).layout.empty());
    EXPECT_TRUE(SignalFormat(-2, 44100.0).layout.empty());
}

TEST(SignalFormatTest, LayoutEqualityComparesEveryFieldAndNaNIsNeverEqual)
{
    const SignalFormat stereo(2, 48000.0);
    std::vector<ChannelDescriptor> layout = stereo.layout;
    EXPECT_TRUE(layout == stereo.layout);
    layout[1].kind = 1; // kind alone differs
    EXPECT_FALSE(layout == stereo.layout);
    EXPECT_TRUE(layout != stereo.layout);

    std::vector<ChannelDescriptor> withNaN = stereo.layout;
    // NaN is unequal to itself, so a layout holding it differs even from itself. A shortcut by
    // address or by raw bytes would break this.
    withNaN[0].w = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(stereo.layout == std::vector<ChannelDescriptor>{L});

    SignalFormat other = stereo;
    EXPECT_TRUE(other == stereo);
    other.sampleRate = 44100.0;
    EXPECT_FALSE(other == stereo);
    other = stereo;
    other.layout[0].z = 1.0f;
    EXPECT_TRUE(other != stereo);
}

} // namespace
} // namespace vorn::audio
