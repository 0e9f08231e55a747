// AC-3 source against ffmpeg's own decode of ffmpeg-made streams.
#include "decoder/AudioSourceA52.h"

#include <gtest/gtest.h>

#include "decoder/tests/AudioSourceTestSupport.h"

using namespace testsupport;

namespace
{
// Each parameter is one row of kCases: a stream decoded in one speaker mode, with the output
// expected from it. In the first row, mode 4 on the 5.1 stream gives output row 18 with 6 channels
// and mask 0x3F.
class A52Decode : public ::testing::TestWithParam<DecodeCase>
{
};

// The mono stream shows how the layout depends on the stream as well as on the mode: asked for
// modes 1 to 4 it gives row 10 with two channels, and its channel list {0, 0} sets both against
// the single reference channel.
TEST_P(A52Decode, MatchesFfmpegPerChannel)
{
    CAudioSourceA52 source;
    // An AC-3 frame holds six blocks of 256 samples, so each decoded frame gives 1536 samples per
    // channel.
    checkDecode(source, GetParam(), 1536);
}

// clang-format off
const DecodeCase kCases[] = {
    {"ac3_51_mode4", "ac3_51.ac3", 4, 18, 6, 0xFFFE, 0x3F, "ac3_51.native.s16", 6, {0, 1, 2, 3, 4, 5}, 1.0},
    {"ac3_51_mode3", "ac3_51.ac3", 3, 6, 4, 0xFFFE, 0x33, "ac3_51.quad.s16", 4, {0, 1, 2, 3}, 0},
    {"ac3_51_mode2", "ac3_51.ac3", 2, 10, 2, 1, 0, "ac3_51.dolby.s16", 2, {0, 1}, 0},
    {"ac3_51_mode1", "ac3_51.ac3", 1, 2, 2, 1, 0, "ac3_51.stereo.s16", 2, {0, 1}, 0},
    {"ac3_51_mode0", "ac3_51.ac3", 0, 1, 1, 1, 0, "ac3_51.mono.s16", 1, {0}, 0},
    // Modes outside 0-5 decode as stereo.
    {"ac3_51_mode9", "ac3_51.ac3", 9, 2, 2, 1, 0, "ac3_51.stereo.s16", 2, {0, 1}, 0},
    {"ac3_51_modeneg", "ac3_51.ac3", -1, 2, 2, 1, 0, "ac3_51.stereo.s16", 2, {0, 1}, 0},
    {"ac3_20_mode1", "ac3_20.ac3", 1, 2, 2, 1, 0, "ac3_20.native.s16", 2, {0, 1}, 1.0},
    {"ac3_20_mode4", "ac3_20.ac3", 4, 2, 2, 1, 0, "ac3_20.native.s16", 2, {0, 1}, 1.0},
    {"ac3_20_mode3", "ac3_20.ac3", 3, 2, 2, 1, 0, "ac3_20.native.s16", 2, {0, 1}, 1.0},
    {"ac3_20_mode2", "ac3_20.ac3", 2, 2, 2, 1, 0, "ac3_20.native.s16", 2, {0, 1}, 1.0},
    {"ac3_20_mode0", "ac3_20.ac3", 0, 1, 1, 1, 0, "ac3_20.mono.s16", 1, {0}, 0},
    {"ac3_10_mode0", "ac3_10.ac3", 0, 1, 1, 1, 0, "ac3_10.native.s16", 1, {0}, 1.0},
    {"ac3_10_mode3", "ac3_10.ac3", 3, 10, 2, 1, 0, "ac3_10.native.s16", 1, {0, 0}, 0},
    {"ac3_10_mode2", "ac3_10.ac3", 2, 10, 2, 1, 0, "ac3_10.native.s16", 1, {0, 0}, 0},
    // liba52 answers a mono stream asked for stereo or more with its Dolby layout.
    {"ac3_10_mode1", "ac3_10.ac3", 1, 10, 2, 1, 0, "ac3_10.native.s16", 1, {0, 0}, 0},
    {"ac3_10_mode4", "ac3_10.ac3", 4, 10, 2, 1, 0, "ac3_10.native.s16", 1, {0, 0}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Streams, A52Decode, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });
} // namespace
