// DTS source against ffmpeg's own decode of ffmpeg-made streams.
#include "decoder/AudioSourceDTS.h"

#include <gtest/gtest.h>

#include "decoder/tests/AudioSourceTestSupport.h"

using namespace testsupport;

namespace
{
// Rows have the same layout as in the AC-3 test, but the two sources number their output rows
// differently: six channels are row 19 here and row 18 there.
class DTSDecode : public ::testing::TestWithParam<DecodeCase>
{
};

// Modes 1 and 2 both end in row 2 for the 5.1 stream, where the AC-3 source has a separate row 10
// for mode 2. Mode 7 is out of range and also gives stereo.
TEST_P(DTSDecode, MatchesFfmpegPerChannel)
{
    CAudioSourceDTS source;
    // These streams have 512 samples per channel in a frame, a third of an AC-3 frame, so the same
    // checker needs the other length.
    checkDecode(source, GetParam(), 512);
}

// libdca's stereo downmix is not normalised: front, centre and surround at full level.
// clang-format off
const DecodeCase kCases[] = {
    {"dts_51_mode4", "dts_51.dts", 4, 19, 6, 0xFFFE, 0x3F, "dts_51.native.s16", 6, {0, 1, 2, 3, 4, 5}, 1.0},
    {"dts_51_mode3", "dts_51.dts", 3, 8, 4, 0xFFFE, 0x33, "dts_51.quad.s16", 4, {0, 1, 2, 3}, 1.0},
    {"dts_51_mode2", "dts_51.dts", 2, 2, 2, 1, 0, "dts_51.stereo.s16", 2, {0, 1}, 1.0},
    {"dts_51_mode1", "dts_51.dts", 1, 2, 2, 1, 0, "dts_51.stereo.s16", 2, {0, 1}, 1.0},
    {"dts_51_mode0", "dts_51.dts", 0, 0, 1, 1, 0, "dts_51.mono.s16", 1, {0}, 0},
    {"dts_51_mode7", "dts_51.dts", 7, 2, 2, 1, 0, "dts_51.stereo.s16", 2, {0, 1}, 1.0},
    {"dts_20_mode1", "dts_20.dts", 1, 2, 2, 1, 0, "dts_20.native.s16", 2, {0, 1}, 1.0},
    {"dts_20_mode4", "dts_20.dts", 4, 2, 2, 1, 0, "dts_20.native.s16", 2, {0, 1}, 1.0},
    {"dts_20_mode3", "dts_20.dts", 3, 2, 2, 1, 0, "dts_20.native.s16", 2, {0, 1}, 1.0},
    {"dts_20_mode2", "dts_20.dts", 2, 2, 2, 1, 0, "dts_20.native.s16", 2, {0, 1}, 1.0},
    {"dts_20_mode0", "dts_20.dts", 0, 0, 1, 1, 0, "dts_20.mono.s16", 1, {0}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Streams, DTSDecode, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });
} // namespace
